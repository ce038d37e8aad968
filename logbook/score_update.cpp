/*
 * Reads and recounts the county award scores. storedScores reads the WAS rows in rowid order.
 * updateScores starts from those rows, zeroes their counts, tallies every COUNTY row by its
 * state's code, then writes each state and the INFO totals. totalsOf sums a list of states;
 * displayName formats names for the grids. Every query goes through run, so a database failure
 * surfaces as core::DbError.
 */
#include "logbook/score_update.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace logbook {

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    // Forward-only, because every result here is read once from start to end.
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw core::DbError(q.lastError().text());
    return q;
}

}  // namespace

std::vector<StateScore> storedScores(const QSqlDatabase& db) {
    std::vector<StateScore> out;
    QSqlQuery q = run(db, QStringLiteral("SELECT sigla, state, T, W, C, R, last, nexttolast FROM was ORDER BY rowid"));
    while (q.next()) {
        StateScore s;
        s.sigla = q.value(0).toString();
        s.state = q.value(1).toString();
        s.T = q.value(2).toInt();
        s.W = q.value(3).toInt();
        s.C = q.value(4).toInt();
        s.R = q.value(5).toInt();
        s.last = q.value(6).toString();
        s.nexttolast = q.value(7).toString();
        out.push_back(s);
    }
    return out;
}

std::vector<StateScore> updateScores(const QSqlDatabase& db, const std::function<void(int)>& progress) {
    std::vector<StateScore> states = storedScores(db);
    // Keyed by upper-case code, so county rows match their state whatever the case. If a code
    // appears twice in WAS, the later row takes the counts.
    std::map<QString, size_t> bySigla;
    for (size_t i = 0; i < states.size(); ++i) {
        StateScore& s = states[i];
        s.T = s.W = s.C = s.R = 0;
        s.last.clear();
        s.nexttolast.clear();
        bySigla[s.sigla.toUpper()] = i;
    }
    // One pass over every county, in stored order within each state.
    std::map<size_t, std::vector<QString>> remaining;
    QSqlQuery q = run(db, QStringLiteral("SELECT sigla, county, w FROM county ORDER BY rowid"));
    while (q.next()) {
        const auto it = bySigla.find(q.value(0).toString().toUpper());
        // A county whose code matches no WAS row is counted nowhere.
        if (it == bySigla.end()) continue;
        StateScore& s = states[it->second];
        const QString w = q.value(2).toString().toUpper();
        ++s.T;
        if (w == QLatin1String("W") || w == QLatin1String("C")) ++s.W;
        // A county that is not confirmed ("W", "*" or empty) is a remaining one. Its name is kept,
        // up to three per state, in COUNTY rowid order.
        if (w == QLatin1String("C")) ++s.C;
        else if (remaining[it->second].size() < 3) remaining[it->second].push_back(q.value(1).toString());
    }
    // The writes are committed only after every WAS row and the INFO row are written.
    core::Transaction t(db);
    for (size_t i = 0; i < states.size(); ++i) {
        StateScore& s = states[i];
        s.R = s.T - s.C;
        // R counts exactly the non-"C" counties, so remaining holds at least min(R, 3) names. With
        // T = 5 and C = 3, R = 2: last is the first remaining county and nexttolast the second.
        if (s.R == 1 || s.R == 2) {
            s.last = remaining[i][0];
            if (s.R == 2) s.nexttolast = remaining[i][1];
        }
        core::execSql(db,
                      QStringLiteral("UPDATE was SET W=?, C=?, R=?, T=?, last=?, nexttolast=?, compl=? WHERE sigla=?"),
                      {s.W, s.C, s.R, s.T, s.last, s.nexttolast, s.R == 0 ? QStringLiteral("Y") : QStringLiteral("N"), s.sigla});
        // With 50 states, i = 24 reports (25 * 100) / 50 = 50.
        if (progress) progress(static_cast<int>((i + 1) * 100 / states.size()));
    }
    const ScoreTotals total = totalsOf(states);
    // ctyT is written as R + C, which equals the summed T because each state's R is T - C.
    core::execSql(db, QStringLiteral("UPDATE info SET ctyW=?, ctyC=?, ctyR=?, ctyT=?"), {total.W, total.C, total.R, total.R + total.C});
    t.commit();
    return states;
}

ScoreTotals totalsOf(const std::vector<StateScore>& states) {
    ScoreTotals t;
    for (const StateScore& s : states) {
        t.T += s.T;
        t.W += s.W;
        t.C += s.C;
        t.R += s.R;
    }
    return t;
}

QString displayName(const QString& name) {
    // "NEW YORK" becomes "New york"; an empty name stays empty.
    return name.isEmpty() ? name : name.left(1) + name.mid(1).toLower();
}

}  // namespace logbook
