// The MRC card window: how many cards it draws and which buttons it shows, the drawn
// card, the bitmaps it saves and the card it prints.
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "mrc_fixture.h"
#include "reports/mrc_card_window.h"
#include "support/scripted_messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace reports;

// Each test gets the MRC fixture's database plus three captures: shell opens are collected in
// opened, printed reports in printed, and message boxes go through boxes, which returns whatever
// answer() scripted instead of waiting for a click.
class MrcCardWindowTest : public reportstest::MrcFixture {
protected:
    void SetUp() override {
        MrcFixture::SetUp();
        // The handler records the target and returns true, so the window's "explore it" step
        // counts as successful without opening a file manager.
        core::setShellOpenHandler([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override {
        // The handler's lambda captures this, so it is reset before the fixture goes away;
        // otherwise a later shell open would write into a destroyed list.
        core::setShellOpenHandler({});
        MrcFixture::TearDown();
    }

    // The window over the QSOs of K9XYZ, shown; printing goes to printed.
    std::unique_ptr<TForm21> showWindow() {
        // The print callback keeps a copy of each laid-out report and returns printerChosen, so a
        // test sets printerChosen to false to make the printer dialog count as cancelled.
        auto w = std::make_unique<TForm21>(mrcChoice("K9XYZ"), connection(), nullptr,
                                           [this](const LaidOutReport& r, QWidget*) {
                                               printed.push_back(r);
                                               return printerChosen;
                                           });
        w->show();
        return w;
    }
    // findChild matches on object name and returns null when no child has that name.
    static QPushButton* button(TForm21& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Prefix "mrc" matches mrc1 but not Bmrc1 because startsWith is anchored at the start.
    // isHidden rather than isVisible makes the answer independent of the parent window's own
    // visibility, and sorting makes it independent of the order children were created in.
    static QStringList visible(TForm21& w, const char* prefix) {
        QStringList out;
        for (QWidget* c : w.findChildren<QWidget*>())
            if (c->objectName().startsWith(QString::fromLatin1(prefix)) && !c->isHidden()) out << c->objectName();
        out.sort();
        return out;
    }
    QStringList savedFiles() const {
        // Only regular files are listed, sorted by name, so a folder inside MRCs never shows up as
        // a saved bitmap.
        return QDir(folder.file("MRCs")).entryList(QDir::Files, QDir::Name);
    }

    testsupport::ScriptedMessages boxes;
    QStringList opened;
    std::vector<LaidOutReport> printed;
    bool printerChosen = true;
};

// Whether the date column of QSO line i holds any ink.
bool lineDrawn(const QImage& card, int i) {
    const int top = mrcCardLineTop(i);
    for (int y = top; y < top + 14; ++y)
        for (int x = 24; x < 98; ++x)
            if (card.pixelColor(x, y) != Qt::white) return true;
    return false;
}

// With 9 QSOs the first card takes 8 and the second takes 1. The first QSO's call is K9XYZ/M, yet
// CardCall is expected to be K9XYZ, so the card call has the mobile suffix removed.
TEST_F(MrcCardWindowTest, NineQsosGiveTwoCardsTheSecondWithOneQso) {
    work(9, [](int i) { return QString::fromLatin1(i == 1 ? "K9XYZ/M" : "K9XYZ"); });
    auto w = showWindow();
    EXPECT_EQ(w->windowTitle(), "MRC print preview");
    EXPECT_EQ(visible(*w, "Bmrc"), QStringList({"Bmrc1", "Bmrc2"}));
    EXPECT_EQ(visible(*w, "mrc"), QStringList({"mrc1"}));
    EXPECT_EQ(w->CardCall, "K9XYZ");

    const QImage& one = w->card(1);
    // Each card is 504 by 306 pixels, the size that printing later converts to millimetres.
    EXPECT_EQ(one.size(), QSize(504, 306));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(lineDrawn(one, i)) << i;
    EXPECT_TRUE(lineDrawn(w->card(2), 0));
    EXPECT_FALSE(lineDrawn(w->card(2), 1));
    // card(3) is asked for beyond the two cards and is expected to come back without a first QSO
    // line.
    EXPECT_FALSE(lineDrawn(w->card(3), 0));

    // A card button shows its card alone.
    button(*w, "Bmrc2")->click();
    EXPECT_EQ(visible(*w, "mrc"), QStringList({"mrc2"}));
    button(*w, "Bmrc1")->click();
    EXPECT_EQ(visible(*w, "mrc"), QStringList({"mrc1"}));
    // With 40 QSOs or fewer, no maximum box is shown.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MrcCardWindowTest, MoreThanFortyQsosFillFiveCardsAfterTheMaximumBox) {
    // work() rewrites counties 1 to n in the same database on each pass, so the 64 pass also
    // covers the 41 already written.
    for (int n : {41, 64}) {
        SCOPED_TRACE(n);
        work(n, [](int) { return QStringLiteral("K9XYZ"); });
        boxes.clear();
        // The answer is scripted before the window is shown because the maximum box comes up while
        // the window opens.
        boxes.answer(core::mrOk);
        auto w = showWindow();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().text, "You reached the maximum number of printable MRC.\r"
                                     "Only up to 40 QSOs will be printed on 5 MRC.\rWrite the restant manually");
        EXPECT_EQ(boxes.last().type, core::mtInformation);
        EXPECT_EQ(visible(*w, "Bmrc"), QStringList({"Bmrc1", "Bmrc2", "Bmrc3", "Bmrc4", "Bmrc5"}));
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(lineDrawn(w->card(5), i)) << i;
    }
    // The fifth card holds QSOs 33 to 40.
    std::vector<MrcRow> rows = readMrcRows(mrcChoice("K9XYZ"), connection());
    // Row index 32 is zero-based, so the fifth card starts at QSO 33. work() formats the day from
    // i, so the rows run "33/01/2023" to "40/01/2023" even though these are not real dates.
    const MrcCard fifth = mrcCard(rows, 32, "K1ABC/4", "");
    ASSERT_EQ(fifth.rows.size(), 8u);
    EXPECT_EQ(fifth.rows.front().data, "33/01/2023");
    EXPECT_EQ(fifth.rows.back().data, "40/01/2023");
}

TEST_F(MrcCardWindowTest, SavingTwoCardsWritesTwoBitmapsAndOffersTheFolder) {
    // The /W5 suffix is removed, so the files are named after K9XYZ.
    work(9, [](int) { return QStringLiteral("K9XYZ/W5"); });
    auto w = showWindow();
    // A yes to the explore question passes the MRCs program folder to the shell open handler.
    boxes.answer(core::mrYes);
    button(*w, "Button1")->click();
    EXPECT_EQ(savedFiles(), QStringList({"K9XYZ_MRC1.bmp", "K9XYZ_MRC2.bmp"}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, "A Bitmap image of these MRC (K9XYZ_MRC[#].bmp) has been saved\rin the folder\r" +
                                     QDir::toNativeSeparators(folder.file("MRCs")) + "\rWould you like to explore it?");
    EXPECT_EQ(boxes.last().type, core::mtInformation);
    EXPECT_EQ(boxes.last().buttons, core::TMsgDlgButtons({core::mbYes, core::mbNo}));
    EXPECT_EQ(boxes.last().defaultButton, core::mbNo);
    EXPECT_EQ(opened, QStringList({core::programPath("MRCs")}));

    // The bitmap is the card as drawn, at 24 bits a pixel.
    QFile file(folder.file("MRCs/K9XYZ_MRC2.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // In a BMP file the bits-per-pixel field starts at byte 28 of the header, so reading the first
    // 30 bytes is enough to check it.
    const QByteArray head = file.read(30);
    EXPECT_EQ(static_cast<unsigned char>(head[28]), 24);
    const QImage saved(file.fileName());
    // Both images are converted to RGB888 so only the pixels are compared and not the in-memory
    // format.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB888), w->card(2).convertToFormat(QImage::Format_RGB888));
}

TEST_F(MrcCardWindowTest, OneCardWritesOnlyTheFirstBitmapAndAsksInTheSingular) {
    // A call whose base keeps a "/" is saved under a name the file system accepts.
    work(1, [](int) { return QStringLiteral("K9XYZ/KH6"); });
    QDir().mkpath(folder.file("MRCs"));
    QFile stale(folder.file("MRCs/K9XYZ_KH6_MRC1.bmp"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    auto w = showWindow();
    // A single card shows no card buttons.
    EXPECT_TRUE(visible(*w, "Bmrc").isEmpty());
    // A no to the question leaves opened empty.
    boxes.answer(core::mrNo);
    button(*w, "Button1")->click();
    EXPECT_EQ(savedFiles(), QStringList({"K9XYZ_KH6_MRC1.bmp"}));
    EXPECT_EQ(QImage(folder.file("MRCs/K9XYZ_KH6_MRC1.bmp")).size(), QSize(504, 306));
    // The singular text names the actual file instead of the "[#]" pattern used for several cards.
    EXPECT_EQ(boxes.last().text, "A Bitmap image of this MRC (K9XYZ_KH6_MRC1.bmp) has been saved\rin the folder\r" +
                                     QDir::toNativeSeparators(folder.file("MRCs")) + "\rWould you like to explore it?");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MrcCardWindowTest, ABitmapThatCannotBeWrittenIsReportedAndNothingIsOffered) {
    work(9, [](int) { return QStringLiteral("K9XYZ"); });
    // The second bitmap's name is taken by a folder.
    QDir().mkpath(folder.file("MRCs/K9XYZ_MRC2.bmp"));
    auto w = showWindow();
    boxes.answer(core::mrOk);
    button(*w, "Button1")->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().type, core::mtError);
    EXPECT_EQ(boxes.last().text, "The bitmap could not be written:\r"
                                     + QDir::toNativeSeparators(folder.file("MRCs/K9XYZ_MRC2.bmp")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MrcCardWindowTest, PrintSendsTheShownCardAtItsSize) {
    // 20 QSOs make three cards. The third card is shown and then printed.
    work(20, [](int) { return QStringLiteral("K9XYZ"); });
    auto w = showWindow();
    button(*w, "Bmrc3")->click();
    button(*w, "Button2")->click();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].pages.size(), 1u);
    const PlacedItem& card = printed[0].pages[0].items.at(0);
    EXPECT_EQ(card.kind, PlacedItem::Kind::Picture);
    EXPECT_EQ(card.image, w->card(3));
    // The picture keeps the card's pixel size converted to millimetres and must fit within the
    // page width.
    EXPECT_NEAR(card.rect.width(), pixelsToMm(504), 1e-9);
    EXPECT_NEAR(card.rect.height(), pixelsToMm(306), 1e-9);
    EXPECT_LE(card.rect.right(), printed[0].page.pageWidth());

    // A cancelled printer dialog prints nothing and says nothing.
    printerChosen = false;
    button(*w, "Button2")->click();
    // The callback runs even when the dialog is cancelled, so printed grows to two entries, but no
    // box is shown.
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MrcCardWindowTest, TheBitmapPositionShowsTheWindowModallyUntilClosed) {
    work(2, [](int) { return QStringLiteral("K9XYZ"); });
    bool sawWindow = false;
    // The single-shot timer fires only once the modal loop started by previewMrcCards is
    // processing events. It finds the window as the active modal widget and clicks Button3 to
    // close it, so the call can return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TForm21*>(QApplication::activeModalWidget());
        sawWindow = w != nullptr;
        if (w) button(*w, "Button3")->click();
    });
    int after = 0;
    EXPECT_TRUE(previewMrcCards(MrcPosition::Bitmap, mrcChoice("K9XYZ"), connection(), nullptr, [&] { ++after; }));
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(after, 1);
}

}  // namespace
