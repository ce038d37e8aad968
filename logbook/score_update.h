#pragma once
// The score of the county award: per state (WAS) and in total (INFO), recounted from
// the counties' status letters.
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace logbook {

struct StateScore {
    QString sigla;
    QString state;
    int T = 0;  // counties of the state
    int W = 0;  // worked, confirmed included
    int C = 0;  // confirmed
    int R = 0;  // still to confirm: T - C
    QString last;        // when one or two are left to confirm
    QString nexttolast;  // when two are left
};

struct ScoreTotals {
    int T = 0, W = 0, C = 0, R = 0;
};

// Recounts every state of WAS (in table order) from COUNTY with its own queries and
// writes WAS and the INFO totals in one transaction. progress receives 0..100.
// Throws core::DbError; nothing is written then.
std::vector<StateScore> updateScores(const QSqlDatabase& db, const std::function<void(int)>& progress = {});
// The stored scores of every state, in table order.
std::vector<StateScore> storedScores(const QSqlDatabase& db);
ScoreTotals totalsOf(const std::vector<StateScore>& states);

// A name as the score grids show it: the first character kept, the rest lower case.
QString displayName(const QString& name);

}  // namespace logbook
