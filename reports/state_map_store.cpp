/*
 * Reads a state's COUNTY rows for the map window and writes the map's totals into its WAS row,
 * both on the named connection, which is looked up without being opened.
 */
#include "reports/state_map_store.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace reports {

std::vector<MapCounty> readStateCounties(const QString& connection, const QString& code) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(QStringLiteral("SELECT sigla, county, w, call, x1, y1 FROM COUNTY WHERE sigla = ? ORDER BY county")))
        throw core::DbError(q.lastError().text());
    q.addBindValue(code);
    if (!q.exec()) throw core::DbError(q.lastError().text());
    std::vector<MapCounty> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().toUpper(),
                       q.value(3).toString(), q.value(4).toInt(), q.value(5).toInt()});
    return out;
}

void writeStateTotals(const QString& connection, const QString& code, int total, const MapColouring& c) {
    core::execSql(QSqlDatabase::database(connection, false),
                  QStringLiteral("UPDATE WAS SET W = ?, C = ?, R = ?, T = ? WHERE sigla = ?"),
                  {c.worked + c.confirmed, c.confirmed, total - c.confirmed, total, code});
}

}  // namespace reports
