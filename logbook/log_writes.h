#pragma once
// The reads and writes the logging window's panels make on LOG and COUNTY by SQL, apart
// from the widgets: Save's new QSO, and the modify panel's finding, rewriting, passing and
// deleting of a county's QSO. GUI thread, on the data module's connection. Every function
// runs SQL and throws DbError when the database refuses; nothing returned refers to the
// database afterwards.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace logbook {

// A QSO as LOG stores it (its columns by their stored names).
struct LogRow {
    QString call, data, orai, city, name, mode, band, sigla, county, rstr, rsts;
    QString inv = QStringLiteral("N");  // "S": the county was worked before
    QString ric = QStringLiteral("N");  // "S": a card was received
};

// Runs work in one transaction (joining one already open): committed when work returns,
// rolled back when it throws. Throws DbError when the transaction cannot begin or commit.
void inOneTransaction(const QSqlDatabase& db, const std::function<void()>& work);

// Adds the QSO to LOG, marked as added by hand, unless a QSO of the same call, date, mode,
// band, time, state and county is already there.
void addToLogUnlessThere(const QSqlDatabase& db, const LogRow& qso);

// The rowid of the county's QSO in LOG: the one of the same call, date, band, mode and
// time, else the only one of that call on that date; -1 when there is none or several.
qint64 findLogRow(const QSqlDatabase& db, const QString& call, const QString& sigla, const QString& county,
                  const QString& data, const QString& band, const QString& mode, const QString& utc);
// The operator's name stored with a QSO of LOG.
QString nameOfLogRow(const QSqlDatabase& db, qint64 rowid);
// Rewrites what the modify panel changes of a QSO of LOG: call, date, time, QTH, mode,
// band, name and reports.
void rewriteLogRow(const QSqlDatabase& db, qint64 rowid, const LogRow& qso);
// Marks a QSO of LOG as confirmed by a card received, or not.
void setCardReceived(const QSqlDatabase& db, qint64 rowid, bool received);
void deleteLogRow(const QSqlDatabase& db, qint64 rowid);
// Writes fields (column names to values) into the COUNTY row of the state and county.
void updateCountyRow(const QSqlDatabase& db, const QString& sigla, const QString& county, const QVariantMap& fields);

}  // namespace logbook
