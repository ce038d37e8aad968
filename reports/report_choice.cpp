/*
 * Fills a ReportChoice from the database: the station row and the all-states score come from INFO,
 * then, on a state tab, that state's score comes from WAS. A failed prepare or exec throws
 * core::DbError.
 */
#include "reports/report_choice.h"

#include "connection/db_error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace reports {

namespace {

// The first row of a query with bound values; false when there is none.
bool firstRow(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql)) throw core::DbError(q.lastError().text());
    // Values are bound by position, in the order of the ? marks.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw core::DbError(q.lastError().text());
    return q.next();
}

Score scoreOf(const QSqlQuery& q) {
    // The score takes the first four columns in order, so both queries list them as total, worked,
    // confirmed and then the fourth.
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
}

}  // namespace

void readStationAndScores(const QString& connection, ReportChoice& choice) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (firstRow(q,
                 QStringLiteral("SELECT ctyT, ctyW, ctyC, ctyR, CALL, Name, address, town, country, email FROM INFO"),
                 {})) {
        choice.allStates = scoreOf(q);
        choice.station = {q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                          q.value(7).toString(), q.value(8).toString(), q.value(9).toString()};
    }
    // The state score is reset first, so the all-states tab or a state with no WAS row gets a
    // default score rather than one left from an earlier read.
    choice.state = {};
    if (!choice.allStatesPage()
        && firstRow(q, QStringLiteral("SELECT T, W, C, R FROM WAS WHERE sigla = ?"), {choice.stateCode}))
        choice.state = scoreOf(q);
}

}  // namespace reports
