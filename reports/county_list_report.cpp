/*
 * Builds the county list's title text from the chosen scores and defines its county row: a name, a
 * call and a small empty label, in 11-pixel MS Sans Serif. CountyReportBase calls back through the
 * overrides below. Before each row is printed, the row's fonts are reset and then shrunk so that a
 * long name fits its column.
 */
#include "reports/county_list_report.h"

#include "reportengine/report_painter.h"

namespace reports {

namespace {

// For 12 of 58 this gives "Worked: 12/58 Tot. (" then percentText's result and " %)".
QString scorePart(const QString& word, int value, int total) {
    return word + QString::number(value) + QStringLiteral("/") + QString::number(total) + QStringLiteral(" Tot. (")
           + percentText(value, total) + QStringLiteral(" %)");
}

QString fullScore(const QString& head, const Score& s) {
    return head + scorePart(QStringLiteral("Worked: "), s.worked, s.total) + QStringLiteral(", ")
           + scorePart(QStringLiteral("Confirmed: "), s.confirmed, s.total) + QStringLiteral(", ")
           + scorePart(QStringLiteral("Not Confirmed: "), s.notConfirmed, s.total) + QStringLiteral("  ");
}

}  // namespace

QString countyListTitle(const ReportChoice& c) {
    // The all-states page ignores the status filter and shows all three parts of the overall
    // score. A single state shows only the part its filter names, with the word and no colon.
    if (c.allStatesPage()) return fullScore(QStringLiteral("  All Counties: "), c.allStates);
    const Score& s = c.state;
    switch (c.status) {
        case StatusFilter::All:
            return fullScore(QStringLiteral("  ") + c.stateCaption + QStringLiteral("'s Counties: "), s);
        case StatusFilter::Worked:
            return QStringLiteral("  ") + c.stateCaption + QStringLiteral(" Counties: ")
                   + scorePart(QStringLiteral("Worked "), s.worked, s.total) + QStringLiteral("  ");
        case StatusFilter::Confirmed:
            return QStringLiteral("  ") + c.stateCaption + QStringLiteral(" Counties: ")
                   + scorePart(QStringLiteral("Confirmed "), s.confirmed, s.total) + QStringLiteral("  ");
        case StatusFilter::NotConfirmed:
            return QStringLiteral("  ") + c.stateCaption + QStringLiteral(" Counties: ")
                   + scorePart(QStringLiteral("Not Confirmed "), s.notConfirmed, s.total) + QStringLiteral("  ");
    }
    // Reached only by a status outside the four cases, giving an empty title.
    return {};
}

TReport1::TReport1(ReportChoice choice, QString connection)
    : CountyReportBase(Kind::CountyList, std::move(choice), std::move(connection)) {
    report_.title = QStringLiteral("County list");
    build();
}

QString TReport1::titleLine() const { return countyListTitle(choice_); }

void TReport1::buildCountyLine(Band& b) {
    const FontSpec small = FontSpec::pixels(QStringLiteral("MS Sans Serif"), 11);
    b.dataField(QStringLiteral("QRDBText2"), countySource_, QStringLiteral("COUNTY"), 0, 1, small)
        .geometry.setSize({108, 14});
    b.dataField(QStringLiteral("QRDBText1"), countySource_, QStringLiteral("CALL"), 110, 1, small)
        .geometry.setSize({58, 14});
    b.label(QStringLiteral("QRLeqsl"), QString(), 170, 1, small).geometry.setSize({14, 14});
}

void TReport1::countyLineBeforePrint(Band& b) {
    b.item(QStringLiteral("QRDBText1")).enabled = choice_.withCalls;
    // A name too long for its column is printed smaller rather than over the call.
    for (const char* name : {"QRDBText2", "QRDBText1"}) {
        Item& field = b.item(QString::fromLatin1(name));
        // Reset to full size first, because fitting only shrinks: a short name after a long one
        // would otherwise stay small.
        field.font = FontSpec::pixels(QStringLiteral("MS Sans Serif"), 11);
        fitFontToWidth(field);
    }
}

}  // namespace reports
