/*
 * Turns the chosen county's status letter and the ticked confirmation boxes into what a
 * hand-logged QSO shows, decides and writes. decideSave picks the step Save takes and the text of
 * its question or message. storeQuestion builds the last question before storing. countyStatusFor
 * gives the status fields that go into the county row. timeTextProblem checks the typed time. The
 * functions keep no state and depend on no call order.
 */
#include "logbook/qso_entry.h"

#include "countydb/date_time_format.h"

#include <QRegularExpression>

namespace logbook {

// Only the three exact letters "*", "W" and "C" give a text; any other value, including empty or
// lower case, gives an empty text.
QString countyStatusText(const QString& w) {
    if (w == QLatin1String("*")) return QStringLiteral("New County!");
    if (w == QLatin1String("W")) return QStringLiteral("Worked County!");
    if (w == QLatin1String("C")) return QStringLiteral("Confirmed County!");
    return {};
}

// A ticked LoTW box counts only when lotwCounts is true. For example, with a "W" county, only LoTW
// ticked and lotwCounts false, anyBox is false and the result is AskWorked.
SaveDecision decideSave(const CountyRow& county, const ConfirmBoxes& boxes, bool lotwCounts) {
    const bool lotwTicked = lotwCounts && boxes.lotw;
    const bool anyBox = boxes.paper || boxes.eqsl || lotwTicked;
    if (county.w == QLatin1String("W")) {
        if (anyBox) return {SaveStep::Go, {}};
        return {SaveStep::AskWorked,
                county.county + QStringLiteral(" County has been already Worked!") + '\r' + QStringLiteral("Do You like to log any way?")};
    }
    if (county.w == QLatin1String("C")) {
        // Later checks override earlier ones. A row with eqsl "X" and lotw "X" reads "confirmed by
        // LOTW" when lotwCounts is true and "confirmed by eQSL" when it is false.
        QString kind = QStringLiteral("confirmed by paper QSL");
        if (county.eqsl == QLatin1String("X")) kind = QStringLiteral("confirmed by eQSL");
        if (lotwCounts && county.lotw == QLatin1String("X")) kind = QStringLiteral("confirmed by LOTW");
        const QString text = county.county + QStringLiteral(" County has been already ") + kind + '\r' + QStringLiteral("by ") +
                             county.call + QStringLiteral(" on ") + county.mode + QStringLiteral(", ") + county.band +
                             QStringLiteral("M, ") + county.data + '\r';
        if (anyBox) return {SaveStep::AskConfirmed, text + QStringLiteral("Do You like to log this call any way?")};
        return {SaveStep::ShowConfirmed, text};
    }
    // A new county is logged with no question; any letter other than "W", "C" or "*" stores
    // nothing.
    if (county.w == QLatin1String("*")) return {SaveStep::Go, {}};
    return {SaveStep::Nothing, {}};
}

// The last ticked box in the order paper, eQSL, LoTW decides the text; all three ticked gives
// "Confirmed by LOTW". lotw is read as passed, with no lotwCounts check here.
QString confirmKindText(const ConfirmBoxes& boxes) {
    QString kind = QStringLiteral("Worked");
    if (boxes.paper) kind = QStringLiteral("Confirmed by paper QSL");
    if (boxes.eqsl) kind = QStringLiteral("Confirmed by eQSL");
    if (boxes.lotw) kind = QStringLiteral("Confirmed by LOTW");
    return kind;
}

QString storeQuestion(const QString& call, const QString& county, const QString& state, const ConfirmBoxes& boxes) {
    return QStringLiteral("You are going to store ") + '\r' + call + QStringLiteral(" in ") + county + QStringLiteral(" County - ") +
           state + '\r' + '\r' + QStringLiteral("- ") + confirmKindText(boxes) + QStringLiteral(" -") + '\r' + '\r' +
           QStringLiteral("Is that OK?");
}

// Same order as confirmKindText, last box wins: paper and eQSL ticked gives "C" with eqsl "X" and
// lotw cleared. With no box ticked, w becomes "W" and both optionals stay empty, so the row's eQSL
// and LoTW marks are kept.
CountyStatusWrite countyStatusFor(const ConfirmBoxes& boxes) {
    CountyStatusWrite s;
    s.w = QStringLiteral("W");
    if (boxes.paper) {
        // The marks describe the QSO the row holds: a paper card is neither eQSL nor LoTW.
        s.w = QStringLiteral("C");
        s.eqsl = QString();
        s.lotw = QString();
    }
    if (boxes.eqsl) {
        s.w = QStringLiteral("C");
        s.eqsl = QStringLiteral("X");
        s.lotw = QString();
    }
    if (boxes.lotw) {
        s.w = QStringLiteral("C");
        s.eqsl = QString();
        s.lotw = QStringLiteral("X");
    }
    // "S" when the fix box is ticked, otherwise "N".
    s.qslFixed = boxes.fix ? QStringLiteral("S") : QStringLiteral("N");
    return s;
}

QString timeTextProblem(const QString& time) {
    // A time shorter than five characters after trimming, or one with any blank, gets the format
    // message, not the "not a valid time" message.
    if (time.trimmed().size() < 5 || time.contains(' ')) return QStringLiteral("Invalid input value: time format hh.mm!");
    // The pattern must match the whole text: exactly two digits, a dot, two digits.
    // core::parseTime must also give a valid time; "12:30" passes the first check but fails here.
    static const QRegularExpression shape(QStringLiteral("\\A\\d\\d\\.\\d\\d\\z"));
    if (!shape.match(time).hasMatch() || !core::parseTime(time).isValid()) return time + QStringLiteral(" is not a valid time!");
    return {};
}

}  // namespace logbook
