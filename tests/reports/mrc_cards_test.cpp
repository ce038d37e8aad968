// The MRC cards: the station's base call and the calls that do not share it, the QSOs
// the call search selects, and the three banded card layouts as they lay out.
#include "connection/database.h"
#include "mrc_fixture.h"
#include "reports/mrc_card_reports.h"
#include "reports/report_commands.h"
#include "support/scripted_messages.h"

#include "reportengine/report_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace reports;
using reportstest::MrcFixture;

TEST(MrcBaseCall, PortableMobileAndAreaSuffixesAreRemoved) {
    const struct {
        const char* call;
        const char* base;
    } cases[] = {
        {"K1AB", "K1AB"},         {"K1AB/P", "K1AB"},     {"K1AB/M", "K1AB"},   {"K1AB/4", "K1AB"},
        {"K1AB/0", "K1AB"},       {"K1AB/W4", "K1AB"},    {"K1AB/W0", "K1AB"},  {"K1AB/P/4", "K1AB"},
        {"K1AB/M/W9", "K1AB"},    {"W4/K1AB", "W4/K1AB"}, {"K1AB/p", "K1AB/p"}, {"K1AB/MM", "K1ABM"},
        {"K1AB/4/4", "K1AB/4"},  // only the first of each
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mrcBaseCall(c.call), c.base) << c.call;
}

TEST(MrcBaseCall, CallsOfOtherStationsAreListedForTheQuestion) {
    // The suffixed calls of the first call's station raise no question.
    EXPECT_TRUE(mrcDifferingCalls({"K1AB/P", "K1AB", "K1AB/M", "K1AB/4", "K1AB/W4"}).isEmpty());
    EXPECT_TRUE(mrcDifferingCalls({}).isEmpty());
    EXPECT_EQ(mrcDifferingCalls({"K1AB", "K1ABC", "K1AD", "K1AB/M", "W9XX"}), QStringList({"K1AD", "W9XX"}));
    // The base call comes from the first call, so a longer first call finds the shorter ones.
    EXPECT_EQ(mrcDifferingCalls({"K1ABC/M", "K1AB", "K1ABC"}), QStringList({"K1AB"}));

    EXPECT_EQ(mrcDifferingCallsQuestion("K1AB", {"K1AD", "W9XX"}),
              "First call selected is K1AB\rIt seems that all calls do not match with your search\r"
              "Possible different calls: \rK1AD\rW9XX\rDo yoy want to continue?");
}

TEST(MrcStatus, LayoutsAndDrawnCardsMarkTheStationStatus) {
    const struct {
        const char* call;
        const char* layout;
        const char* card;
    } cases[] = {
        {"K1AB/P", "Portable", "/P"}, {"K1AB/M", "Mobile", "/M"}, {"K1AB", "Fixed", "Fix."},
        {"K1AB/4", "Fixed", "Fix."},  {"K1AB/p", "Fixed", "Fix."},
        // Both marks: the layouts look for "/M" first, the drawn cards for "/P".
        {"K1AB/P/M", "Mobile", "/P"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mrcLayoutStatus(c.call), c.layout) << c.call;
        EXPECT_EQ(mrcCardStatus(c.call), c.card) << c.call;
    }
}

TEST(MrcCardCount, EightQsosToACardAndFiveCardsAtMost) {
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {8, 1},  {9, 2},  {16, 2},  {17, 3},
                                         {24, 3}, {25, 4}, {33, 5}, {40, 5}, {41, 5}, {1001, 5}};
    for (auto [qsos, cards] : cases) EXPECT_EQ(mrcCardCount(qsos), cards) << qsos;
}

TEST(MrcBitmapName, CharactersThatCannotStandInAFileNameBecomeUnderscores) {
    EXPECT_EQ(mrcBitmapName("K1AB", 1), "K1AB_MRC1.bmp");
    EXPECT_EQ(mrcBitmapName("W4/K1AB", 5), "W4_K1AB_MRC5.bmp");
    EXPECT_EQ(mrcBitmapName("K1AB/MM", 2), "K1AB_MM_MRC2.bmp");
    EXPECT_EQ(mrcBitmapName("A\\B:C*D?E\"F<G>H|I\tJ", 3), "A_B_C_D_E_F_G_H_I_J_MRC3.bmp");
}

// Whether the rectangle holds dark ink (the card's own frame is light).
bool inked(const QImage& card, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(card.pixel(x, y)) < 96) return true;
    return false;
}

TEST(MrcDrawnCard, BothCallsStandOnTheirBlanksInsideTheCard) {
    MrcCard card{"K9XYZ", "WB9ABC/4", "1234", {}};
    const QImage drawn = drawMrcCard(card);
    EXPECT_EQ(drawn.size(), QSize(kMrcCardWidth, kMrcCardHeight));
    EXPECT_EQ(drawn.depth(), 24);
    EXPECT_TRUE(inked(drawn, {100, 32, 40, 20}));
    EXPECT_TRUE(inked(drawn, {325, 32, 40, 20}));
    // Nothing runs past the table's right edge.
    EXPECT_FALSE(inked(drawn, {482, 0, kMrcCardWidth - 482, kMrcCardHeight}));
    // No QSO lines on a card without QSOs.
    EXPECT_FALSE(inked(drawn, {24, mrcCardLineTop(0), 70, 14}));
}

TEST(MrcDrawnCard, NoUnderscoreIsLeftUnderTheCalls) {
    // The line "FROM ARS ___  TO ARS ___" is written in 9 pt Verdana at y 38: its letters
    // stand on the baseline, so any ink below it is an underscore the blanks left.
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(9);
    const QFontMetrics fm(f);
    const int below = 38 + fm.ascent() + 1;
    const QRect underscores(22, below, 480 - 22, 38 + fm.height() - below);
    for (const char* call : {"K4ABC", "W1AW", ""}) {
        const QImage drawn = drawMrcCard(MrcCard{"K4ABC", call, "1234", {}});
        for (int x = underscores.left(); x <= underscores.right(); ++x)
            ASSERT_FALSE(inked(drawn, {x, underscores.top(), 1, underscores.height()})) << "ink at x " << x << " under " << call;
    }
}

using MrcSelectionTest = MrcFixture;

TEST_F(MrcSelectionTest, WorkedCountiesWhoseCallBeginsWithTheSearchByCall) {
    const char* calls[] = {"K9XYZ/P", "K9XYZ", "K9XY", "K9XYZ/M", "N9ZZ", "K9XYZ"};
    work(6, [&](int i) { return QString::fromLatin1(calls[i - 1]); });
    // Confirmed QSOs of the station are not selected.
    core::execSql(dm->database(), "UPDATE COUNTY SET w = ? WHERE county = ?", {"C", "TEXAS COUNTY 01"});
    core::execSql(dm->database(), "UPDATE COUNTY SET w = ?, call = ? WHERE sigla = ? AND county = ?",
                  {"W", "K9XYZ", "NY", "ALBANY"});

    const auto selected = [&](const MrcChoice& c) {
        QStringList out;
        for (const MrcRow& r : readMrcRows(c, connection())) out << r.call + " " + r.sigla + " " + r.county;
        return out;
    };
    // One call's counties in the grid's order: by state name, then county.
    EXPECT_EQ(selected(mrcChoice("k9xyz")),
              QStringList({"K9XYZ NY ALBANY", "K9XYZ TX TEXAS COUNTY 02", "K9XYZ TX TEXAS COUNTY 06",
                           "K9XYZ/M TX TEXAS COUNTY 04"}));
    MrcChoice texas = mrcChoice("K9XY");
    texas.stateCode = "TX";
    EXPECT_EQ(selected(texas), QStringList({"K9XY TX TEXAS COUNTY 03", "K9XYZ TX TEXAS COUNTY 02",
                                            "K9XYZ TX TEXAS COUNTY 06", "K9XYZ/M TX TEXAS COUNTY 04"}));
    // The grid's wildcards, and a quote that is only a character of the call.
    EXPECT_EQ(selected(mrcChoice("K?X*/M")), QStringList({"K9XYZ/M TX TEXAS COUNTY 04"}));
    EXPECT_TRUE(selected(mrcChoice("K9'X")).isEmpty());

    const MrcChoice station = mrcChoice("");
    EXPECT_EQ(station.stationCall, "K1ABC/4");
    EXPECT_EQ(station.award, "USA-CA 1234");
}

using MrcLayoutTest = MrcFixture;

// The item's left and top in layout pixels from the page's top-left margins.
QPointF placeOf(const PlacedItem& i, double margin) {
    return {mmToPixels(i.rect.left() - margin), mmToPixels(i.rect.top() - margin)};
}

TEST_F(MrcLayoutTest, HorizontalLeftCardsHoldEightQsosEach) {
    const char* bands[] = {"6", "160", "20", "80", "2", "40", "10", "12", "30"};
    // By call: seven plain QSOs, then the mobile, then the portable one.
    work(9, [](int i) { return QString::fromLatin1(i == 8 ? "K9XYZ/M" : i == 9 ? "K9XYZ/P" : "K9XYZ"); },
         [&](int i) { return QString::fromLatin1(bands[i - 1]); });
    TQuickReport18 cards(mrcChoice("K9XYZ"), connection());
    const LaidOutReport r = cards.layOut();

    EXPECT_EQ(r.title, "MRC print preview");
    EXPECT_DOUBLE_EQ(r.page.pageWidth(), 210);
    EXPECT_DOUBLE_EQ(r.page.pageHeight(), 100);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0].all("QRDBText2").size(), 8u);
    EXPECT_EQ(r.pages[1].all("QRDBText2").size(), 1u);

    // Each card's heading: the call of its first QSO, the station, the award number.
    const LaidOutPage& one = r.pages[0];
    EXPECT_EQ(one.find("QRDBText1")->text, "K9XYZ");
    EXPECT_EQ(r.pages[1].find("QRDBText1")->text, "K9XYZ/P");
    EXPECT_EQ(one.find("InfoCall")->text, "K1ABC/4");
    EXPECT_EQ(one.find("InfoAward")->text, "USA-CA 1234");
    EXPECT_TRUE(one.find("QRDBText1")->font.bold);
    EXPECT_EQ(one.find("QRDBText1")->font, FontSpec::pixels("Arial", 16, true));

    const struct {
        const char* item;
        double left, top;
    } places[] = {
        {"QRImage1", 0, 0},       {"QRDBText1", 120, 14},   {"InfoCall", 320, 14},  {"InfoAward", 200, 55},
        {"QRDBText2", 24, 100},   {"QRDBText3", 96, 100},   {"band", 136, 100},     {"QRDBText4", 176, 100},
        {"QRDBText5", 216, 100},  {"Stat", 252, 102},       {"QRDBText6", 300, 100}, {"QRDBText7", 340, 100},
        // The footer stands at the bottom of the card's page.
        {"QRLabel1", 192, mmToPixels(80) - 45 + 10},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.item);
        const PlacedItem* i = one.find(p.item);
        ASSERT_TRUE(i);
        EXPECT_NEAR(placeOf(*i, 10).x(), p.left, 1e-6);
        EXPECT_NEAR(placeOf(*i, 10).y(), p.top, 1e-6);
    }
    EXPECT_EQ(one.find("QRLabel1")->text, "Signature  ______________________________");

    // The QSO lines, 18 pixels apart: date, MHz (decimal comma), status.
    const auto dates = r.all("QRDBText2");
    const auto mhz = r.all("band");
    const auto stat = r.all("Stat");
    const char* expectedMhz[] = {"50", "1,8", "14", "3,5", "144", "7", "28", "24", "10"};
    for (size_t k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(dates[k]->text, QStringLiteral("%1/01/2023").arg(k + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(mhz[k]->text, expectedMhz[k]);
        EXPECT_EQ(stat[k]->text, k == 7 ? "Mobile" : k == 8 ? "Portable" : "Fixed");
        EXPECT_NEAR(placeOf(*dates[k], 10).y(), 100 + 18 * static_cast<double>(k % 8), 1e-6);
    }
    EXPECT_EQ(r.all("QRDBText7")[0]->text, "TEXAS COUNTY 01");
    EXPECT_EQ(r.all("QRDBText6")[0]->text, "TX");
    EXPECT_EQ(r.all("QRDBText5")[0]->text, "59");
}

TEST_F(MrcLayoutTest, RightCardStandsFurtherRightAndVerticalCardOnItsOwnPage) {
    work(17, [](int) { return QStringLiteral("K9XYZ"); });
    TQuickReport18 left(mrcChoice("K9XYZ"), connection());
    TQuickReport20 right(mrcChoice("K9XYZ"), connection());
    TQuickReport19 vertical(mrcChoice("K9XYZ"), connection());
    const LaidOutReport l = left.layOut();
    const LaidOutReport r = right.layOut();
    const LaidOutReport v = vertical.layOut();

    // 17 QSOs: three cards in every layout.
    for (const LaidOutReport* each : {&l, &r, &v}) {
        ASSERT_EQ(each->pages.size(), 3u);
        EXPECT_EQ(each->pages[2].all("QRDBText2").size(), 1u);
    }
    // Every item of the right card stands 230 pixels right of the left card's.
    EXPECT_EQ(r.page.pageWidth(), l.page.pageWidth());
    for (size_t p = 0; p < l.pages.size(); ++p) {
        ASSERT_EQ(r.pages[p].items.size(), l.pages[p].items.size());
        for (size_t k = 0; k < l.pages[p].items.size(); ++k) {
            const PlacedItem& a = l.pages[p].items[k];
            const PlacedItem& b = r.pages[p].items[k];
            SCOPED_TRACE(a.name.toStdString());
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.text, a.text);
            EXPECT_NEAR(b.rect.left() - a.rect.left(), pixelsToMm(230), 1e-9);
            EXPECT_DOUBLE_EQ(b.rect.top(), a.rect.top());
        }
    }
    // The vertical card: 148 x 105 mm landscape, 9 mm margins.
    EXPECT_EQ(v.page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(v.page.pageWidth(), 148);
    EXPECT_DOUBLE_EQ(v.page.pageHeight(), 105);
    EXPECT_NEAR(placeOf(*v.pages[0].find("QRDBText7"), 9).x(), 340, 1e-6);
    EXPECT_NEAR(placeOf(*v.pages[0].find("QRDBText7"), 9).y(), 100, 1e-6);
    // The whole card fits inside the vertical page's margins.
    for (const PlacedItem& i : v.pages[0].items) EXPECT_LE(i.rect.right(), 148 - 9 + 1e-6) << i.name.toStdString();
}

// A page of the laid-out cards as the preview paints it, two image pixels to a layout pixel.
class PaintedCard {
public:
    PaintedCard(const LaidOutReport& r, int page) : page_(r.page) {
        image_ = QImage(qRound(mm(r.page.pageWidth())), qRound(mm(r.page.pageHeight())), QImage::Format_RGB32);
        image_.setDotsPerMeterX(qRound(kScale * kPixelsPerInch / 0.0254));
        image_.setDotsPerMeterY(qRound(kScale * kPixelsPerInch / 0.0254));
        image_.fill(Qt::white);
        QPainter p(&image_);
        paintPage(p, r.pages[static_cast<size_t>(page)]);
    }
    // Whether there is ink within two image pixels of the card's point (x, y), given
    // in layout pixels from the card's top left.
    bool inkNear(double x, double y, int reach = 2) const {
        const int cx = qRound(mm(page_.leftMargin) + kScale * x);
        const int cy = qRound(mm(page_.topMargin) + kScale * y);
        for (int py = cy - reach; py <= cy + reach; ++py)
            for (int px = cx - reach; px <= cx + reach; ++px)
                if (image_.valid(px, py) && qGray(image_.pixel(px, py)) < 170) return true;
        return false;
    }
    // The first row (layout pixels from the card's top) at or below from with ink
    // between the card's x0 and x1.
    double firstInkRow(double from, double x0, double x1) const {
        const int top = qRound(mm(page_.topMargin) + kScale * from);
        for (int py = top; py < image_.height(); ++py)
            for (int px = qRound(mm(page_.leftMargin) + kScale * x0); px <= qRound(mm(page_.leftMargin) + kScale * x1); ++px)
                if (qGray(image_.pixel(px, py)) < 170) return (py - mm(page_.topMargin)) / kScale;
        return -1;
    }

private:
    static constexpr double kScale = 2;
    double mm(double millimetres) const { return kScale * mmToPixels(millimetres); }
    PageSetup page_;
    QImage image_;
};

TEST_F(MrcLayoutTest, EveryCardIsClosedFromItsHeadingToItsSignatureWhateverItsQsos) {
    // Like the card window's cards: the frame runs unbroken down both sides to the
    // signature band, all eight lines are ruled, and the title stands clear of the top.
    for (int n = 1; n <= 9; ++n) {
        work(n, [](int) { return QStringLiteral("K9XYZ"); });
        TQuickReport18 horizontal(mrcChoice("K9XYZ"), connection());
        TQuickReport19 vertical(mrcChoice("K9XYZ"), connection());
        for (MrcCardReport* layout : {static_cast<MrcCardReport*>(&horizontal), static_cast<MrcCardReport*>(&vertical)}) {
            const LaidOutReport r = layout->layOut();
            ASSERT_EQ(r.pages.size(), n <= 8 ? 1u : 2u);
            const PaintedCard card(r, static_cast<int>(r.pages.size()) - 1);
            const double height = mmToPixels(r.page.pageHeight() - r.page.topMargin - r.page.bottomMargin);
            SCOPED_TRACE(QStringLiteral("%1 QSOs on a %2 mm page").arg(n).arg(r.page.pageHeight()).toStdString());
            for (double y = 1; y < height - 1; y += 0.5) {
                ASSERT_TRUE(card.inkNear(0, y)) << "left side broken at " << y;
                ASSERT_TRUE(card.inkNear(491, y)) << "right side broken at " << y;
            }
            for (int line = 0; line < kMrcQsosPerCard; ++line) {
                EXPECT_TRUE(card.inkNear(60, 98 + 18 * line + 17)) << "line " << line + 1 << " not ruled";
                EXPECT_TRUE(card.inkNear(88, 98 + 18 * line + 9)) << "line " << line + 1 << " without column rules";
            }
            // Below the top edge (its line and the pixel its smoothing touches) the
            // title leaves a gap of a few pixels.
            EXPECT_GE(card.firstInkRow(1.5, 4, 110), 4.5);
        }
    }
}

TEST_F(MrcLayoutTest, PreviewPicksTheLayoutAndRunsTheAfterPreview) {
    work(3, [](int) { return QStringLiteral("K9XYZ"); });
    reportstest::RecordedPreviews previews;
    int after = 0;
    const MrcPosition positions[] = {MrcPosition::HorizontalLeft, MrcPosition::Vertical, MrcPosition::HorizontalRight};
    for (MrcPosition p : positions)
        EXPECT_TRUE(previewMrcCards(p, mrcChoice("K9XYZ"), connection(), nullptr, [&] { ++after; }));
    ASSERT_EQ(previews.shown.size(), 3u);
    EXPECT_EQ(after, 3);
    EXPECT_DOUBLE_EQ(previews.shown[0].page.pageHeight(), 100);
    EXPECT_DOUBLE_EQ(previews.shown[1].page.pageHeight(), 105);
    EXPECT_GT(previews.shown[2].pages[0].find("QRDBText2")->rect.left(),
              previews.shown[0].pages[0].find("QRDBText2")->rect.left());
    EXPECT_FALSE(previews.cursorWhileShown[0]);

    // A database that cannot be read: an error box, no preview, and the clock still restarts.
    testsupport::ScriptedMessages boxes;
    boxes.answer(core::mrOk);
    EXPECT_FALSE(previewMrcCards(MrcPosition::HorizontalLeft, mrcChoice("K9XYZ"), "no such connection", nullptr,
                                 [&] { ++after; }));
    EXPECT_EQ(previews.shown.size(), 3u);
    EXPECT_EQ(after, 4);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().type, core::mtError);
}

}  // namespace
