#pragma once
// The COUNTY and LOG tables as an import writes them: every county and every logged
// QSO key held in memory, so that a record finds its county and its QSO without a
// search of the table, and prepared statements that write one row by its rowid.
// Values wider than their column are cut to the column's width.
#include "adif/import_rules.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <vector>

namespace adif {

// The declared text widths of a table's columns.
class ColumnWidths {
public:
    ColumnWidths(const QSqlDatabase& db, const QString& table);
    // text cut to the column's width (unchanged when the column declares none).
    QString fit(const QString& column, const QString& text) const;

private:
    QHash<QString, int> widths_;  // by lower-case column name
};

// One county row as the import sees it.
struct CountyRow : CountyStatus {
    qint64 rowid = 0;
    QString sigla;
    QString county;
    QString data;
    QString mode;
    QString band;
};

// The QSO written into a county row.
struct CountyQso {
    QString call, data, utc, band, mode, rstr, rsts, city;
};

class CountyTable {
public:
    explicit CountyTable(const QSqlDatabase& db);
    // The row whose state code and county equal the given ones (without regard to
    // case); nullptr when there is none. The pointer stays valid while the table lives.
    CountyRow* find(const QString& sigla, const QString& county);
    // Writes the QSO and the letters into the row, in the database and in memory.
    void writeQso(CountyRow& row, const CountyQso& qso, const CountyUpdate& letters);
    // Back to never worked: QSO fields empty, w "*", no marks, not fixed.
    void resetToNeverWorked(CountyRow& row);
    // Drops the LoTW mark only.
    void dropLotwMark(CountyRow& row);

private:
    void update(CountyRow& row, const CountyQso& qso, const QString& w, const QString& eqsl, const QString& lotw,
                const QString& qslFixed);

    QSqlDatabase db_;
    ColumnWidths widths_;
    std::vector<CountyRow> rows_;
    QHash<QString, int> index_;
    QSqlQuery updateQso_;
    QSqlQuery updateLotw_;
};

// One QSO of the LOG table.
struct LogRow {
    QString call, data, band, mode, city, sigla, name, county, orai, rstr, rsts, inv, ric;
};

class LogWriter {
public:
    explicit LogWriter(const QSqlDatabase& db);
    // Rewrites the row with the same call, date, band, mode, state code and county
    // (without regard to case), or appends a new one; adds is "S" either way.
    // Returns true when a row was appended.
    bool write(const LogRow& row);

private:
    static QString keyOf(const LogRow& row);

    QSqlDatabase db_;
    ColumnWidths widths_;
    QHash<QString, qint64> rowids_;
    QSqlQuery insert_;
    QSqlQuery update_;
};

}  // namespace adif
