/*
 * Builds the banded report that the county list and the log sheet share. The master source walks
 * the WAS states, and each state opens a group. That group's header hook re-queries the state's
 * counties for the sub-detail, and its footer prints the state's totals from the same WAS row.
 * Values that differ between the two reports come once from designOf by kind. Derived reports call
 * build() from their own constructor, since build() calls the pure virtual county-line builder;
 * the print-time hooks then fill the legend, the title memo and each county line's letter and
 * colour.
 */
#include "reports/county_report_base.h"

#include "reports/report_pictures.h"

#include <QLocale>
#include <cmath>

namespace reports {

// The letter is set only for a confirmed county: X by default, E when eQSL also confirms it, else
// L for LoTW, with eQSL winning when both are marked. E.g. w "C", eqsl "", lotw "X", lotwValid
// false gives "L" in grey.
CountyMark countyMark(const QString& w, const QString& eqsl, const QString& lotw, bool lotwValid) {
    CountyMark m;
    if (w == QLatin1String("C")) {
        m.letter = QStringLiteral("X");
        if (eqsl == QLatin1String("X"))
            m.letter = QStringLiteral("E");
        else if (lotw == QLatin1String("X"))
            m.letter = QStringLiteral("L");
    }
    // The colour is chosen apart from the letter, and the grey test runs last so it overrides red
    // or green.
    m.color = Qt::black;
    if (w == QLatin1String("W")) m.color = colours::green;
    if (w == QLatin1String("C")) m.color = colours::red;
    // A LoTW confirmation that does not count at the moment shows as such.
    if (lotw == QLatin1String("X") && !lotwValid) m.color = colours::grey;
    return m;
}

QString percentText(int value, int total) {
    // A new database has no totals before its first score update.
    const double v = total == 0 ? 0.0 : static_cast<double>(value) / total * 100.0;
    // Decimals are cut so that at most four significant digits remain. E.g. 2 of 3 gives 66.666…,
    // two integer digits, two decimals, 66.67. 10 of 7 gives 142.857…, three integer digits, one
    // decimal, 142.9, still printed as 142.90.
    int decimals = 2;
    // Zero skips the logarithm, which has no finite value there.
    if (v != 0) {
        const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
        decimals = std::min(2, 4 - integerDigits);
    }
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(v * scale) / scale;
    // Always formatted with two decimals and a dot, which is then swapped for the locale's
    // separator.
    QString s = QString::number(rounded, 'f', 2);
    s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return s;
}

QString legendText(bool lotwValid) {
    return lotwValid ? QStringLiteral("X by paper QSL, E by E-QSL, L by LOTW")
                     : QStringLiteral("X by paper QSL, E by E-QSL");
}

// was_ and counties_ are built on connection_ after it has been moved in; this holds because
// members initialise in declaration order and connection_ is declared before them.
CountyReportBase::CountyReportBase(Kind kind, ReportChoice choice, QString connection)
    : choice_(std::move(choice)),
      connection_(std::move(connection)),
      was_(connection_),
      counties_(connection_),
      kind_(kind),
      design_(designOf(kind)) {}

CountyReportBase::Design CountyReportBase::designOf(Kind kind) {
    const bool list = kind == Kind::CountyList;
    Design d;
    // A4 portrait; the county list in four columns, the log sheet in two.
    d.page.topMargin = d.page.bottomMargin = list ? 7 : 10;
    d.page.leftMargin = list ? 6 : 5;
    d.page.rightMargin = list ? 7 : 5;
    d.page.columns = list ? 4 : 2;
    d.page.columnGap = 0;
    d.base = FontSpec::pixels(QStringLiteral("Arial"), list ? 13 : 11);
    d.titleColour = list ? colours::red : colours::grey;
    d.memoFont = FontSpec::pixels(QStringLiteral("Arial"), list ? 12 : 19);
    d.memoBackground = list ? QColor(0xDB, 0xDB, 0xDB) : QColor(0xE5, 0xE5, 0xE5);
    // letterLabel, lotwSwatch and lotwLabel are item names that QuickRepBeforePrint looks up
    // again, so each must match the name build() gives the item.
    d.letterLabel = list ? QStringLiteral("bylab") : QStringLiteral("ByLab");
    d.lotwSwatch = list ? QStringLiteral("QRShape11") : QStringLiteral("QRShape9");
    d.lotwLabel = list ? QStringLiteral("qrlabel8") : QStringLiteral("QRLabel8");
    d.stateFont = FontSpec::pixels(QStringLiteral("Arial"), list ? 13 : 11, true);
    d.lineHeight = list ? 16 : 14;
    return d;
}

// Placeholders and values are appended in step, so each ? binds to the value added with it; the
// sigla is always the first.
SqlText CountyReportBase::countyQuery(const QString& sigla) const {
    const bool list = kind_ == Kind::CountyList;
    // Only the fields the county lines print: the reports read every county of the USA.
    QStringList lines{QStringLiteral("SELECT county, call, city, band, mode, data, w, eqsl, lotw FROM County"),
                      QStringLiteral("WHERE SIGLA = ?")};
    QVariantList values{sigla};
    switch (choice_.status) {
        case StatusFilter::All: break;
        // Any mark other than "*" counts as worked, so confirmed counties are included too.
        case StatusFilter::Worked:
            lines << QStringLiteral("and w <> ?");
            values << QStringLiteral("*");
            break;
        case StatusFilter::Confirmed:
            lines << QStringLiteral("and w LIKE ?");
            values << QStringLiteral("C");
            break;
        case StatusFilter::NotConfirmed:
            // The county list means never worked; the log sheet also counties only worked.
            lines << (list ? QStringLiteral("and w LIKE ?") : QStringLiteral("and w <> ?"));
            values << (list ? QStringLiteral("*") : QStringLiteral("C"));
            break;
    }
    // Only the log sheet sorts; the county list query gets no ORDER BY.
    if (!list) lines << QStringLiteral("order by state, County");
    return {lines.join(QLatin1Char('\n')), values};
}

CountyReportBase::~CountyReportBase() = default;

LaidOutReport CountyReportBase::layOut() { return reports::layOut(report_); }

// Sets the report options, then adds the bands top to bottom: title, state group header, county
// sub-detail, group footer, page footer. Last, it ties the group to the WAS row's STATE and the
// sub-detail to the county source.
void CountyReportBase::build() {
    const Design& d = design_;
    report_.page = d.page;
    report_.font = d.base;
    report_.printDate = choice_.printDate;
    report_.firstPageHeader = true;
    report_.lastPageFooter = true;
    report_.printIfEmpty = true;
    report_.master = &wasSource_;
    // The hooks capture this, so the object must not move; copying is deleted for that reason.
    report_.beforePrint = [this] { QuickRepBeforePrint(); };

    // Page widths come in millimetres and are converted so the rules can span the printable width
    // or one column.
    const double pageWidth = mmToPixels(report_.page.printableWidth());
    const double columnWidth = mmToPixels(report_.page.columnWidth());

    // Title: picture, station, print date, the summary between two rules, the legend.
    title_ = &report_.addBand(BandKind::Title, QStringLiteral("TitleBand2"), 206);
    title_->beforePrint = [this](BandEvent& e) { TitleBand2BeforePrint(e); };
    title_->picture(QStringLiteral("QRImage1"), titlePicture(), QRectF(0, 4, 200, 142), true);
    FontSpec titleFont = FontSpec::pixels(QStringLiteral("Comic Sans MS"), 27, true);
    title_->label(QStringLiteral("TitleLabel"), QStringLiteral("Vozaza Rozazar"), 215, 2, titleFont).color =
        d.titleColour;
    Item& call = title_->label(QStringLiteral("InfoCall"), choice_.station.call, 215, 38,
                               FontSpec::pixels(QStringLiteral("Arial"), 19, true));
    call.color = colours::blue;
    const struct {
        const char* name;
        QString text;
        double top;
    } lines[] = {
        {"InfoName", choice_.station.name, 62},    {"InfoAddress", choice_.station.address, 78},
        {"InfoTown", choice_.station.town, 94},    {"InfoCountry", choice_.station.country, 110},
        {"InfoEmail", choice_.station.email, 126},
    };
    for (const auto& l : lines)
        title_->label(QString::fromLatin1(l.name), l.text, 215, l.top, d.base).geometry.setSize({220, 16});
    title_->systemData(QStringLiteral("QRSysData1"), SystemField::Date, 215, 142, d.base);

    const double legend = 440;
    title_->rule(QStringLiteral("QRShape3"), ShapeKind::Rectangle, QRectF(legend, 40, 10, 10), Qt::black).brush =
        colours::red;
    title_->rule(QStringLiteral("QRShape4"), ShapeKind::Rectangle, QRectF(legend, 56, 10, 10), Qt::black).brush =
        colours::green;
    title_->picture(QStringLiteral("QRImage2"), legendPicture(), QRectF(legend + 14, 36, 140, 37), true);
    // Built with the legend for a LoTW that does not count; QuickRepBeforePrint replaces the text
    // and shows or hides the grey swatch and its label for the actual choice.
    title_->label(d.letterLabel, legendText(false), legend, 80, d.base).color = colours::navy;
    title_->rule(d.lotwSwatch, ShapeKind::Rectangle, QRectF(legend, 100, 10, 10), Qt::black).brush = colours::grey;
    title_->label(d.lotwLabel, QStringLiteral("L confirmed by LOTW (not valid at the moment)"), legend + 14, 98, d.base)
        .color = colours::navy;

    title_->rule(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, QRectF(0, 160, pageWidth, 0), colours::navy);
    title_->rule(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, QRectF(0, 202, pageWidth, 0), colours::navy);
    Item& memo = title_->memo(QStringLiteral("QRMcoun"), QRectF(0, 164, pageWidth, 34), d.memoFont);
    memo.font.underline = true;
    memo.color = colours::navy;
    memo.background = d.memoBackground;

    // One group per state, its name between navy rules.
    group_ = &report_.addBand(BandKind::GroupHeader, QStringLiteral("QRGroup1"), 21);
    group_->beforePrint = [this](BandEvent& e) { QRGroup1BeforePrint(e); };
    // Four rules box the state name, one pixel narrower than the column so the right side stays
    // inside it.
    group_->rule(QStringLiteral("QRShape5"), ShapeKind::HorizontalLine, QRectF(0, 1, columnWidth - 1, 0),
                 colours::navy);
    group_->rule(QStringLiteral("QRShape6"), ShapeKind::HorizontalLine, QRectF(0, 19, columnWidth - 1, 0),
                 colours::navy);
    group_->rule(QStringLiteral("QRShape7"), ShapeKind::VerticalLine, QRectF(0, 1, 0, 18), colours::navy);
    group_->rule(QStringLiteral("QRShape8"), ShapeKind::VerticalLine, QRectF(columnWidth - 1, 1, 0, 18), colours::navy);
    group_->dataField(QStringLiteral("QRDBText3"), wasSource_, QStringLiteral("STATE"), 8, 3, d.stateFont).color =
        colours::blue;

    countyBand_ = &report_.addBand(BandKind::SubDetail, QStringLiteral("QRSubDetail1"), d.lineHeight);
    countyBand_->beforePrint = [this](BandEvent& e) { QRSubDetail1BeforePrint(e); };
    // This pure virtual call is valid only because build() runs from the derived constructor.
    buildCountyLine(*countyBand_);

    // Height 0 is a placeholder that buildGroupFooter replaces per kind.
    groupFooter_ = &report_.addBand(BandKind::GroupFooter, QStringLiteral("QRBand1"), 0);
    buildGroupFooter(*groupFooter_);

    pageFooter_ = &report_.addBand(BandKind::PageFooter, QStringLiteral("PageFooterBand1"), 20);
    pageFooter_->label(QStringLiteral("QRLabel2"), QStringLiteral("Page"), pageWidth / 2 - 30, 4, d.base);
    pageFooter_->systemData(QStringLiteral("QRSysData2"), SystemField::PageNumber, pageWidth / 2 + 4, 4, d.base);

    // A new group starts whenever the STATE value of the master row changes.
    report_.addGroup([this] { return wasSource_.value(QStringLiteral("STATE")); }, group_, groupFooter_);
    report_.addSubDetail(*countyBand_, countySource_);
}

void CountyReportBase::buildGroupFooter(Band& b) {
    const bool list = kind_ == Kind::CountyList;
    const struct {
        const char* word;
        const char* field;
        double wordLeft;
        double fieldLeft;
    } totals[] = {
        {list ? "Tot.:" : "Total:", "T", list ? 2. : 8., list ? 30. : 44.},
        {list ? "Wor.:" : "Worked:", "W", list ? 62. : 100., list ? 94. : 146.},
        {list ? "Con.:" : "Confirmed:", "C", list ? 124. : 200., list ? 156. : 262.},
    };
    for (int k = 0; k < 3; ++k) {
        b.label(QStringLiteral("QRLabel%1").arg(3 + k), QString::fromLatin1(totals[k].word), totals[k].wordLeft, 2,
                design_.base);
        // T, W and C are fields of the current WAS row, not counted from the county rows.
        b.dataField(QStringLiteral("QRDBText%1").arg(4 + k), wasSource_, QString::fromLatin1(totals[k].field),
                    totals[k].fieldLeft, 2, design_.base);
    }
    b.height = list ? 18 : 30;
    // Only the log sheet gets a dashed line under the totals, hence its footer of 30 rather than
    // 18.
    if (!list) b.label(QStringLiteral("QRLabel7"), QString(94, QLatin1Char('-')), 8, 15, design_.base);
}

// Runs before each lay-out, so WAS is read then, not at construction: all states for the
// all-states page, else only the chosen sigla.
void CountyReportBase::QuickRepBeforePrint() {
    was_.close();
    if (choice_.allStatesPage())
        was_.setSql(QStringLiteral("SELECT * FROM WAS"));
    else
        was_.setSql(QStringLiteral("SELECT * FROM WAS WHERE sigla = ?"), {choice_.stateCode});
    was_.open();

    title_->item(design_.letterLabel).text = legendText(choice_.lotwValid);
    // When LoTW counts, the grey "not valid" swatch and label are hidden.
    title_->item(design_.lotwSwatch).enabled = !choice_.lotwValid;
    title_->item(design_.lotwLabel).enabled = !choice_.lotwValid;
}

void CountyReportBase::TitleBand2BeforePrint(BandEvent& event) {
    event.band.item(QStringLiteral("QRMcoun")).setLines({titleLine()});
}

void CountyReportBase::QRGroup1BeforePrint(BandEvent&) {
    // Each state group re-runs the county query with that state's sigla; the table is closed
    // before its SQL is replaced.
    const SqlText q = countyQuery(wasSource_.text(QStringLiteral("sigla")));
    counties_.close();
    counties_.setSql(q.sql, q.values);
    counties_.open();
}

void CountyReportBase::QRSubDetail1BeforePrint(BandEvent& event) {
    Band& b = event.band;
    const CountyMark m = countyMark(countySource_.text(QStringLiteral("w")), countySource_.text(QStringLiteral("eqsl")),
                                    countySource_.text(QStringLiteral("lotw")), choice_.lotwValid);
    Item& letter = b.item(QStringLiteral("QRLeqsl"));
    // An empty letter disables the item, so an unconfirmed county prints no letter.
    letter.enabled = !m.letter.isEmpty();
    letter.text = m.letter;
    b.item(QStringLiteral("QRDBText2")).color = m.color;
    // The derived hook runs last, after the shared letter and colour are set.
    countyLineBeforePrint(b);
}

}  // namespace reports
