/*
 * Wraps the logging window's SQL on the LOG and COUNTY tables in small functions; every value goes
 * in as a bound parameter through core::queryValue and core::execSql. LOG rows are addressed by
 * rowid. findLogRow yields the rowid that nameOfLogRow, rewriteLogRow, setCardReceived and
 * deleteLogRow take. inOneTransaction lets a caller group several of these writes.
 */
#include "logbook/log_writes.h"

#include "connection/database.h"
#include "connection/sql_text.h"

#include <QStringList>

namespace logbook {

void inOneTransaction(const QSqlDatabase& db, const std::function<void()>& work) {
    core::Transaction t(db);
    // commit is reached only when work returns; if work throws, the exception leaves with t
    // uncommitted.
    work();
    t.commit();
}

void addToLogUnlessThere(const QSqlDatabase& db, const LogRow& q) {
    const bool known = core::queryValue(db,
                                        QStringLiteral("SELECT count(*) FROM log WHERE call=? AND data=? AND mode=? AND band=?"
                                                       " AND orai=? AND sigla=? AND county=?"),
                                        {q.call, q.data, q.mode, q.band, q.orai, q.sigla, q.county})
                           .toInt() > 0;
    // Name, QTH, reports and the inv and ric marks are not part of the key, so a QSO differing
    // only in those counts as already there and is not added.
    if (known) return;
    core::execSql(db,
                  QStringLiteral("INSERT INTO log (call, data, city, name, mode, band, sigla, county, inv, ric, rstr, rsts, adds, orai)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?)"),
                  {q.call, q.data, q.city, q.name, q.mode, q.band, q.sigla, q.county, q.inv, q.ric, q.rstr, q.rsts, q.orai});
}

qint64 findLogRow(const QSqlDatabase& db, const QString& call, const QString& sigla, const QString& county,
                  const QString& data, const QString& band, const QString& mode, const QString& utc) {
    // ORDER BY rowid makes the lowest rowid win when several rows match exactly. No matching row
    // gives an invalid value, which the next line tests.
    const QVariant exact = core::queryValue(db,
                                            QStringLiteral("SELECT rowid FROM log WHERE call=? AND sigla=? AND county=? AND data=?"
                                                           " AND band=? AND mode=? AND orai=? ORDER BY rowid"),
                                            {call, sigla, county, data, band, mode, utc});
    if (exact.isValid()) return exact.toLongLong();
    // Without its time, band and mode the QSO is known only when it is the one of that day.
    const QVariantList key{call, sigla, county, data};
    // For example, two QSOs of one call, state and county on the same date but on different bands
    // give a count of 2, hence -1. No row gives 0, also -1.
    if (core::queryValue(db, QStringLiteral("SELECT count(*) FROM log WHERE call=? AND sigla=? AND county=? AND data=?"), key).toInt() != 1)
        return -1;
    // The count was exactly 1 just before, so this reads the one row of that call, state, county
    // and date.
    return core::queryValue(db, QStringLiteral("SELECT rowid FROM log WHERE call=? AND sigla=? AND county=? AND data=?"), key).toLongLong();
}

QString nameOfLogRow(const QSqlDatabase& db, qint64 rowid) {
    return core::queryValue(db, QStringLiteral("SELECT name FROM log WHERE rowid=?"), {rowid}).toString();
}

void rewriteLogRow(const QSqlDatabase& db, qint64 rowid, const LogRow& q) {
    // State, county, inv, ric and the added mark are left as they were; only the panel's editable
    // columns are written.
    core::execSql(db, QStringLiteral("UPDATE log SET call=?, data=?, orai=?, city=?, mode=?, band=?, name=?, rstr=?, rsts=? WHERE rowid=?"),
                  {q.call, q.data, q.orai, q.city, q.mode, q.band, q.name, q.rstr, q.rsts, rowid});
}

void setCardReceived(const QSqlDatabase& db, qint64 rowid, bool received) {
    // The same "S" and "N" values that LogRow's ric defaults to.
    core::execSql(db, QStringLiteral("UPDATE log SET ric=? WHERE rowid=?"), {received ? QStringLiteral("S") : QStringLiteral("N"), rowid});
}

void deleteLogRow(const QSqlDatabase& db, qint64 rowid) {
    core::execSql(db, QStringLiteral("DELETE FROM log WHERE rowid=?"), {rowid});
}

void updateCountyRow(const QSqlDatabase& db, const QString& sigla, const QString& county, const QVariantMap& fields) {
    QStringList sets;
    QVariantList values;
    // QVariantMap iterates in key order, so each SET entry and its value are appended in step. For
    // example, keys "QSL" and "call" give "QSL"=?,"call"=? with values QSL's then call's, and
    // sigla and county are bound last for the WHERE.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        sets << core::quoteIdent(it.key()) + QStringLiteral("=?");
        values << it.value();
    }
    values << sigla << county;
    core::execSql(db, QStringLiteral("UPDATE county SET %1 WHERE sigla=? AND county=?").arg(sets.join(',')), values);
}

}  // namespace logbook
