#pragma once
// What the county reports take from the logging window: the state tab, the status
// filter, the county list option, the LoTW switch, and the station and its scores as
// the database holds them.
#include <QDate>
#include <QString>
#include <QVariantList>

namespace reports {

// The print panel's status options: "All", "Worked", "Confirmed", "Not Confirmed".
enum class StatusFilter { All, Worked, Confirmed, NotConfirmed };

// The INFO fields the report titles print.
struct Station {
    QString call;
    QString name;
    QString address;
    QString town;
    QString country;
    QString email;
};

// Counties in total, worked, confirmed and not confirmed (INFO ctyT..ctyR or WAS T..R).
struct Score {
    int total = 0;
    int worked = 0;
    int confirmed = 0;
    int notConfirmed = 0;
};

struct ReportChoice {
    QString stateCode;     // empty on the all-states tab; else its two-letter code
    QString stateCaption;  // the tab's caption: "AllStates" or the state's name
    StatusFilter status = StatusFilter::All;
    bool withCalls = true;   // county list: "With Calls" or "Without Calls"
    bool lotwValid = false;  // LoTW confirmations count
    Station station;
    Score allStates;  // from INFO
    Score state;      // from the chosen state's WAS row
    QDate printDate;  // invalid: today

    bool allStatesPage() const { return stateCode.isEmpty(); }
};

// Fills the station, the all-states score from INFO and, on a state tab, the state's
// score from its WAS row. Throws core::DbError when the database cannot be read.
void readStationAndScores(const QString& connection, ReportChoice& choice);

}  // namespace reports

namespace reports {

// An SQL text with the values bound to its '?' placeholders, in order.
struct SqlText {
    QString sql;
    QVariantList values;
};

}  // namespace reports
