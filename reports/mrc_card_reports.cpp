#include "reports/mrc_card_reports.h"

#include "countydb/bands.h"
#include "reportengine/report_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace reports {

namespace {

const QColor kFrame(0x62, 0x62, 0x62);
constexpr double kCardWidth = 491;
// The rules between the QSO columns.
constexpr double kColumnRules[] = {88, 129, 167, 211, 246, 291, 332};

FontSpec arial(int px, bool bold = false) { return FontSpec::pixels(QStringLiteral("Arial"), px, bold); }

// The room of a card column starting at left: up to the next column rule.
double fieldWidth(double left) {
    for (double x : kColumnRules)
        if (x > left) return x - left - 2;
    return kCardWidth - 4 - left;
}

// A card's page: the paper as it stands in portrait, how it prints, equal margins.
PageSetup cardPage(double paperWidth, double paperLength, Orientation orientation, double margin) {
    PageSetup p;
    p.paperWidth = paperWidth;
    p.paperLength = paperLength;
    p.orientation = orientation;
    p.topMargin = p.bottomMargin = p.leftMargin = p.rightMargin = margin;
    return p;
}
// The horizontal cards print on 210 x 100 mm, the vertical one on 148 x 105 mm.
PageSetup horizontalPage() { return cardPage(210, 100, Orientation::Portrait, 10); }
PageSetup verticalPage() { return cardPage(105, 148, Orientation::Landscape, 9); }

constexpr double kHeadingHeight = 98;
constexpr double kLineHeight = 18;
constexpr double kFooterHeight = 45;

// The height of the card: from the heading at the top margin down to the foot of the
// signature band at the bottom margin.
double cardHeight(const PageSetup& page) {
    return mmToPixels(page.pageHeight() - page.topMargin - page.bottomMargin);
}

// The card's frame and its eight QSO lines, drawn with the heading like the card window
// draws them on its blank card: a card with fewer QSOs is as closed as a full one, its
// sides running unbroken from the heading down to the signature band.
void cardFrame(Band& head, const PageSetup& page) {
    const double bottom = cardHeight(page) - 1;  // the signature band's bottom line
    head.rule(QStringLiteral("FrameTop"), ShapeKind::HorizontalLine, QRectF(0, 0, kCardWidth, 0), kFrame);
    head.rule(QStringLiteral("FrameLeft"), ShapeKind::VerticalLine, QRectF(0, 0, 0, bottom), kFrame);
    head.rule(QStringLiteral("FrameRight"), ShapeKind::VerticalLine, QRectF(kCardWidth, 0, 0, bottom), kFrame);
    const double linesTop = kHeadingHeight;
    const double linesBottom = linesTop + kMrcQsosPerCard * kLineHeight;
    int n = 0;
    // The column rules join those of the heading's column heads.
    for (double x : kColumnRules)
        head.rule(QStringLiteral("Rule%1").arg(++n), ShapeKind::VerticalLine,
                  QRectF(x, linesTop - 1, 0, linesBottom - linesTop + 1), kFrame);
    for (int i = 0; i < kMrcQsosPerCard; ++i)
        head.rule(QStringLiteral("RuleUnder%1").arg(i + 1), ShapeKind::HorizontalLine,
                  QRectF(0, linesTop + kLineHeight * i + kLineHeight - 1, kCardWidth, 0), kFrame);
}

QImage drawMrcHeadingPicture() {
    QImage img(static_cast<int>(kCardWidth), 97, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x20, 0x60);
    QFont f(QStringLiteral("Arial"));
    const auto font = [&](int px, bool bold) {
        f.setPixelSize(px);
        f.setBold(bold);
        p.setFont(f);
    };
    // A caption that ends just before its blank, and the blank's line.
    const auto blank = [&](const QString& caption, int x, int y, int end) {
        p.setPen(ink);
        p.drawText(QRect(0, y, x - 4, 16), Qt::AlignRight | Qt::AlignVCenter, caption);
        p.setPen(kFrame);
        p.drawLine(x, y + 17, end, y + 17);
    };

    font(11, true);
    p.setPen(ink);
    // Clear of the card's top edge, as on the drawn cards.
    p.drawText(QRect(8, 4, 200, 13), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Confirming 2way QSO"));
    font(12, false);
    blank(QStringLiteral("FROM ARS"), 118, 16, 262);
    blank(QStringLiteral("TO ARS"), 318, 16, 484);
    font(10, false);
    blank(QStringLiteral("MARAC#"), 62, 52, 122);
    blank(QStringLiteral("USA-CA#"), 198, 52, 258);
    blank(QStringLiteral("2nd Time#"), 326, 52, 384);
    blank(QStringLiteral("3rd Time"), 436, 52, 484);

    // The column heads, between the rules of the QSO lines below.
    p.setPen(kFrame);
    p.drawLine(0, 76, static_cast<int>(kCardWidth), 76);
    for (double x : kColumnRules) p.drawLine(QPointF(x, 76), QPointF(x, 97));
    font(11, true);
    p.setPen(ink);
    const struct {
        const char* text;
        int x;
    } heads[] = {{"DATE", 24}, {"UTC", 96}, {"MHz", 136}, {"Mode", 176}, {"RST", 216}, {"ST", 300}, {"County", 340}};
    for (const auto& h : heads) p.drawText(QRect(h.x, 79, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, h.text);
    font(9, false);
    p.drawText(QRect(252, 79, 40, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("I was"));
    return img;
}

}  // namespace

// Drawn once: every card made afterwards shares the picture.
QImage mrcHeadingPicture() {
    static const QImage picture = drawMrcHeadingPicture();
    return picture;
}

MrcCardReport::~MrcCardReport() = default;

MrcCardReport::MrcCardReport(MrcChoice choice, QString connection, const PageSetup& page, double shift)
    : choice_(std::move(choice)), connection_(std::move(connection)), rows_(connection_) {
    report_.title = QStringLiteral("MRC print preview");
    report_.page = page;
    report_.font = arial(11);
    report_.master = &source_;
    report_.beforePrint = [this] { QuickRepBeforePrint(); };

    Band& head = report_.addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), kHeadingHeight);
    head.picture(QStringLiteral("QRImage1"), mrcHeadingPicture(), QRectF(0, 0, kCardWidth, 97), true);
    head.dataField(QStringLiteral("QRDBText1"), source_, QStringLiteral("CALL"), 120, 14, arial(16, true));
    head.label(QStringLiteral("InfoCall"), choice_.stationCall, 320, 14, arial(16, true));
    head.label(QStringLiteral("InfoAward"), choice_.award, 200, 55, arial(11));
    cardFrame(head, page);

    Band& line = report_.addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kLineHeight);
    line.beforePrint = [this](BandEvent& e) { DetailBand1BeforePrint(e); };
    const struct {
        const char* name;
        const char* field;  // empty: a label the band's hook fills
        double left;
        int px;
    } fields[] = {
        {"QRDBText2", "DATA", 24, 11}, {"QRDBText3", "UTC", 96, 11},   {"band", "", 136, 11},
        {"QRDBText4", "MODE", 176, 11}, {"QRDBText5", "RSTR", 216, 11}, {"Stat", "", 252, 9},
        {"QRDBText6", "SIGLA", 300, 11}, {"QRDBText7", "COUNTY", 340, 11},
    };
    for (const auto& f : fields) {
        const QString name = QString::fromLatin1(f.name);
        if (*f.field)
            line.dataField(name, source_, QString::fromLatin1(f.field), f.left, 2, arial(f.px)).geometry.setWidth(fieldWidth(f.left));
        else
            line.label(name, QString(), f.left, f.px == 9 ? 4 : 2, arial(f.px));
    }

    Band& foot = report_.addBand(BandKind::PageFooter, QStringLiteral("PageFooterBand1"), kFooterHeight);
    foot.label(QStringLiteral("QRLabel1"), QStringLiteral("Signature  ______________________________"), 192, 10,
               arial(13));
    foot.rule(QStringLiteral("FrameBottom"), ShapeKind::HorizontalLine, QRectF(0, kFooterHeight - 1, kCardWidth, 0),
              kFrame);

    if (shift != 0)
        for (const auto& b : report_.bands())
            for (const auto& i : b->items()) i->geometry.translate(shift, 0);
}

LaidOutReport MrcCardReport::layOut() { return reports::layOut(report_); }

void MrcCardReport::QuickRepBeforePrint() {
    CardRow = 0;
    // The sides reach the signature band of the page the card is printed on.
    Band& head = *report_.band(BandKind::PageHeader);
    for (const char* side : {"FrameLeft", "FrameRight"})
        head.item(QString::fromLatin1(side)).geometry.setHeight(cardHeight(report_.page) - 1);
    const SqlText q = mrcQuery(choice_);
    rows_.close();
    rows_.setSql(q.sql, q.values);
    rows_.open();
}

void MrcCardReport::DetailBand1BeforePrint(BandEvent& event) {
    ++CardRow;
    event.band.item(QStringLiteral("band")).text = core::BandaToMhz(source_.text(QStringLiteral("band")));
    event.band.item(QStringLiteral("Stat")).text = mrcLayoutStatus(source_.text(QStringLiteral("call")));
    // A value too long for its column is printed smaller rather than into the next one.
    for (const char* name : {"QRDBText2", "QRDBText3", "QRDBText4", "QRDBText5", "QRDBText6", "QRDBText7"}) {
        Item& field = event.band.item(QString::fromLatin1(name));
        field.font = arial(11);
        fitFontToWidth(field);
    }
    // Eight QSOs to a card: the ninth starts the next card.
    if (CardRow == kMrcQsosPerCard + 1) {
        CardRow = 1;
        event.newPage = true;
    }
}

TQuickReport18::TQuickReport18(MrcChoice choice, QString connection)
    : MrcCardReport(std::move(choice), std::move(connection), horizontalPage(), 0) {}

TQuickReport19::TQuickReport19(MrcChoice choice, QString connection)
    : MrcCardReport(std::move(choice), std::move(connection), verticalPage(), 0) {}

TQuickReport20::TQuickReport20(MrcChoice choice, QString connection)
    : MrcCardReport(std::move(choice), std::move(connection), horizontalPage(), 230) {}

}  // namespace reports
