/*
 * Builds the log sheet on the shared county report. After build() it adds its own county line
 * (county, letter, call, city, band, mode, date) and can switch to a one-column text layout.
 * Before each line it resets and fits the fonts so every field stays in its stretch.
 */
#include "reports/log_sheet_report.h"

#include "reports/print_panel.h"
#include "reportengine/report_painter.h"

#include <string_view>

namespace reports {

// E.g. 14 characters gives 7 points, 16 gives 6.
double logSheetCountyPoints(const QString& county) {
    if (county.size() > 15) return 6;
    if (county.size() > 12) return 7;
    return 8;
}

TReplog::TReplog(ReportChoice choice, QString connection, LogSheetLayout layout)
    : CountyReportBase(Kind::LogSheet, std::move(choice), std::move(connection)) {
    report_.title = QStringLiteral("LOG Sheet");
    build();
    // The text layout only moves items that build() created, so it must come after it.
    if (layout == LogSheetLayout::Text) useTextLayout();
}

void TReplog::useTextLayout() {
    // One column, the fields spread out so that each gets its own stretch of the line.
    const struct {
        const char* item;
        double left;
    } lefts[] = {{"QRDBText3", 100},  {"QRLeqsl", 150},    {"QRDBText1", 170}, {"QRDBText13", 240},
                 {"QRDBText14", 265}, {"QRDBText15", 300}, {"QRDBText11", 370}};
    report_.page.columns = 1;
    // QRDBText3 is the group header's state field; the others come from buildCountyLine.
    for (const auto& l : lefts) report_.findItem(QString::fromLatin1(l.item))->geometry.moveLeft(l.left);
    pageFooter_->enabled = false;
}

QString TReplog::titleLine() const {
    const int n = countySetCount(connection_, choice_.stateCode, choice_.status);
    return QStringLiteral("  ") + countLineText(choice_.allStatesPage(), choice_.stateCaption, choice_.status, n)
           + QStringLiteral("   ");
}

void TReplog::buildCountyLine(Band& b) {
    const FontSpec base = design_.base;
    const FontSpec small = FontSpec::pixels(QStringLiteral("Arial"), 9);
    const struct {
        const char* name;
        const char* field;
        double left;
        double width;
        const FontSpec& font;
    } fields[] = {
        {"QRDBText2", "COUNTY", 5, 92, base},  {"QRDBText1", "CALL", 110, 54, small},
        {"QRDBText11", "CITY", 165, 94, base}, {"QRDBText13", "BAND", 261, 22, base},
        {"QRDBText14", "MODE", 284, 33, base}, {"QRDBText15", "DATA", 318, 58, base},
    };
    for (const auto& f : fields)
        b.dataField(QString::fromLatin1(f.name), countySource_, QString::fromLatin1(f.field), f.left, 1, f.font)
            .geometry.setSize({f.width, 13});
    b.label(QStringLiteral("QRLeqsl"), QString(), 98, 1, small).geometry.setSize({10, 13});
}

void TReplog::countyLineBeforePrint(Band& b) {
    // Each field keeps to its own stretch of the line: a text too long for it is printed
    // in a smaller font.
    for (const char* name : {"QRDBText1", "QRDBText11", "QRDBText13", "QRDBText14", "QRDBText15"}) {
        Item& field = b.item(QString::fromLatin1(name));
        // Each font is reset before fitting, so a size shrunk for one long value does not carry
        // over to the next line.
        field.font = name == std::string_view("QRDBText1") ? FontSpec::pixels(QStringLiteral("Arial"), 9) : design_.base;
        fitFontToWidth(field);
    }
    Item& county = b.item(QStringLiteral("QRDBText2"));
    county.font = design_.base;
    // The size from the name's length replaces the base size before the final width fit.
    county.font.pointSize = logSheetCountyPoints(countySource_.text(QStringLiteral("COUNTY")));
    fitFontToWidth(county);
}

}  // namespace reports
