/*
 * Draws the award application form as a picture and builds two title-band reports on it.
 * TQuickReport14 puts the print date, the INFO row's fields and two labels over the form's blanks.
 * TQuickReport15 prints the bare form. The blanks are drawn at the band positions of
 * TQuickReport14's fields less the picture's offset in the band, so the printed text lands on the
 * lines. Before printing, TQuickReport14 reopens INFO at its first row, and its title band's hook
 * fills in the award level and the state count.
 */
#include "reports/award_application_report.h"

#include "connection/database.h"

#include <QFont>
#include <QPainter>
#include <QSqlDatabase>

namespace reports {

namespace {

const QColor kInk(0x20, 0x20, 0x60);

// A caption that ends just before a blank at (x, y) of the picture, and the blank's line.
void blank(QPainter& p, const QString& caption, int x, int y, int lineEnd) {
    // The caption is right-aligned in a 16-pixel-high row that ends 4 pixels left of x. The line
    // runs along that row's bottom from x to lineEnd. For Date, at(96, 104) gives x 87 and y 64,
    // so the caption ends at 83 and the line lies at y 79 from 87 to 300.
    p.drawText(QRect(0, y, x - 4, 16), Qt::AlignRight | Qt::AlignVCenter, caption);
    p.drawLine(x, y + 15, lineEnd, y + 15);
}

FontSpec arial(int px, bool bold = false) { return FontSpec::pixels(QStringLiteral("Arial"), px, bold); }

// The form picture's place in its band.
constexpr int kPictureLeft = 9;
constexpr int kPictureTop = 40;

}  // namespace

QImage applicationFormPicture() {
    QImage img(699, 896, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.drawRect(QRectF(3, 3, 693, 890));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(22);
    p.setFont(f);
    p.drawText(QRect(0, 10, 699, 28), Qt::AlignCenter, QStringLiteral("USA-CA AWARD APPLICATION"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 38, 699, 16), Qt::AlignCenter, QStringLiteral("United States of America Counties Award"));

    // Each blank starts where the report prints into it (band position less the picture's).
    p.setPen(QPen(kInk, 1));
    // Maps a band position into the picture by subtracting (9, 40). The lineEnd values in the
    // table are already picture x positions and are not mapped.
    const auto at = [](int bandX, int bandY) { return QPoint(bandX - kPictureLeft, bandY - kPictureTop); };
    const struct {
        const char* caption;
        QPoint where;
        int lineEnd;
    } blanks[] = {
        {"Date:", at(96, 104), 300},
        {"Name:", at(104, 129), 660},
        {"Call:", at(112, 150), 230},
        {"Address:", at(152, 177), 660},
        {"Town:", at(144, 201), 395},
        {"Country:", at(240, 225), 420},
        {"ZIP:", at(472, 226), 660},
        {"Award applied for:", at(448, 248), 660},
        {"Confirmed counties:", at(136, 265), 300},
        {"States:", at(442, 265), 560},
    };
    for (const auto& b : blanks) blank(p, QString::fromLatin1(b.caption), b.where.x(), b.where.y(), b.lineEnd);
    // Lines for the other calls and the e-mail, whose captions the report prints as labels. The
    // first starts at picture x 311 and lies at y 128.
    p.drawLine(at(320, 153).x(), at(0, 153).y() + 15, 660, at(0, 153).y() + 15);
    p.drawLine(at(464, 200).x(), at(0, 200).y() + 15, 660, at(0, 200).y() + 15);

    // The applicant's statement and signature, and the custodian's box.
    const int top = 300;
    p.drawText(QRect(30, top, 639, 80), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("I apply for the award named above and certify that the contacts listed in the "
                              "enclosed county listing were made by me, in accordance with the rules of the award, "
                              "and that the confirmations are in my possession."));
    p.drawLine(380, top + 140, 660, top + 140);
    p.drawText(QRect(380, top + 144, 280, 16), Qt::AlignCenter, QStringLiteral("Signature of the applicant"));
    p.drawLine(30, top + 140, 300, top + 140);
    p.drawText(QRect(30, top + 144, 270, 16), Qt::AlignCenter, QStringLiteral("Place and date"));

    // The five custodian lines start at y 610 and go down in steps of 48, so the last is at 802,
    // inside the box's bottom at 860.
    const QRect box(30, 560, 639, 300);
    p.drawRect(box);
    f.setBold(true);
    p.setFont(f);
    p.drawText(box.adjusted(10, 8, -10, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("For the custodian's use"));
    f.setBold(false);
    p.setFont(f);
    const char* lines[] = {"Application received:", "Listing checked:", "Award number:", "Date issued:",
                           "Custodian's signature:"};
    int y = box.top() + 50;
    for (const char* l : lines) {
        blank(p, QString::fromLatin1(l), 200, y, 600);
        y += 48;
    }
    return img;
}

// The hooks capture this, so the object must stay at one address until layout ends. info_ is built
// from connection_, which is declared before it.
TQuickReport14::TQuickReport14(ApplicationChoice choice, QString connection)
    : choice_(std::move(choice)), connection_(std::move(connection)), info_(connection_) {
    report_.title = QStringLiteral("Award application");
    report_.font = arial(13);
    report_.printDate = choice_.printDate;
    report_.master = &infoSource_;
    report_.beforePrint = [this] { QuickRepBeforePrint(); };

    Band& t = report_.addBand(BandKind::Title, QStringLiteral("TitleBand1"), 982);
    t.beforePrint = [this](BandEvent& e) { TitleBand1BeforePrint(e); };
    // Placed at the offset the picture's blanks were drawn against, so each field below uses the
    // same band x and y as its blank.
    t.picture(QStringLiteral("QRImage1"), applicationFormPicture(), QRectF(kPictureLeft, kPictureTop, 699, 896), false);
    t.systemData(QStringLiteral("QRSysData1"), SystemField::Date, 96, 104, arial(13));
    t.dataField(QStringLiteral("QRDBText2"), infoSource_, QStringLiteral("Name"), 104, 129, arial(13));
    t.dataField(QStringLiteral("QRDBText1"), infoSource_, QStringLiteral("CALL"), 112, 150, arial(16, true)).color =
        QColor(0x00, 0x00, 0xFF);
    t.label(QStringLiteral("QRLabel2"), QStringLiteral("Other calls:"), 248, 152, arial(13));
    const int otherLefts[] = {320, 384, 448, 512};
    // The other calls come from columns call1 to call4 into QRDBText9 to QRDBText12, 64 pixels
    // apart.
    for (int k = 0; k < 4; ++k)
        t.dataField(QStringLiteral("QRDBText%1").arg(9 + k), infoSource_, QStringLiteral("call%1").arg(k + 1),
                    otherLefts[k], 153, arial(13));
    t.dataField(QStringLiteral("QRDBText3"), infoSource_, QStringLiteral("address"), 152, 177, arial(13));
    t.dataField(QStringLiteral("QRDBText4"), infoSource_, QStringLiteral("town"), 144, 201, arial(13));
    t.label(QStringLiteral("QRLabel1"), QStringLiteral("e-mail:"), 416, 200, arial(13));
    t.dataField(QStringLiteral("QRDBText8"), infoSource_, QStringLiteral("email"), 464, 200, arial(13));
    t.dataField(QStringLiteral("QRDBText5"), infoSource_, QStringLiteral("country"), 240, 225, arial(13));
    t.dataField(QStringLiteral("QRDBText6"), infoSource_, QStringLiteral("zip"), 472, 226, arial(13));
    // Empty here; TitleBand1BeforePrint sets it to the award level, and sets the label named was
    // to the state count.
    t.label(QStringLiteral("QRLabel10"), QString(), 448, 248, arial(13, true));
    t.dataField(QStringLiteral("QRDBText7"), infoSource_, QStringLiteral("ctyC"), 136, 265, arial(13, true));
    t.label(QStringLiteral("was"), QString(), 442, 265, arial(13));
}

// Qualified, because an unqualified layOut here would name this member itself.
LaidOutReport TQuickReport14::layOut() { return reports::layOut(report_); }

// Closing and reopening reloads INFO each time the report prints; first() is skipped when the
// table is empty.
void TQuickReport14::QuickRepBeforePrint() {
    info_.close();
    info_.setTableName(QStringLiteral("INFO"));
    info_.open();
    if (!info_.isEmpty()) info_.first();
}

// The title band's hook, so the texts it sets replace the two labels' empty captions; the query's
// placeholder is bound to 0.
void TQuickReport14::TitleBand1BeforePrint(BandEvent& event) {
    // The states with at least one confirmed county.
    const int states = core::queryValue(QSqlDatabase::database(connection_, false),
                                        QStringLiteral("SELECT COUNT(*) FROM WAS WHERE C > ?"), {0})
                           .toInt();
    event.band.item(QStringLiteral("was")).text = QString::number(states);
    event.band.item(QStringLiteral("QRLabel10")).text = choice_.awardLevel;
}

// The blank form alone: it has no data source and no hooks, and the picture sits at (10, 32) in a
// 960-pixel band rather than TQuickReport14's (9, 40) and 982.
TQuickReport15::TQuickReport15() {
    report_.title = QStringLiteral("Application form");
    report_.font = arial(13);
    Band& t = report_.addBand(BandKind::Title, QStringLiteral("TitleBand1"), 960);
    t.picture(QStringLiteral("QRImage1"), applicationFormPicture(), QRectF(10, 32, 699, 896), false);
}

LaidOutReport TQuickReport15::layOut() { return reports::layOut(report_); }

}  // namespace reports
