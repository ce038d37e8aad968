#pragma once
// The COUNTY and LOG tables as an import writes them: every county and every logged
// QSO key held in memory, so that a record finds its county and its QSO without a
// search of the table, and prepared statements that write one row by its rowid.
// Values wider than their column are cut to the column's width.
#include "adif/import_rules.h"
#include "adif/sqlite_statement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace adif {

// Text fields of a row type written to the columns of one table, with the widths
// the table declares for them.
template <typename Row>
class TextColumns {
public:
    struct Column {
        const char* name;
        QString Row::*field;
    };
    TextColumns(const QSqlDatabase& db, const QString& table, std::vector<Column> columns);
    // The row with every value cut to its column's width.
    Row fitted(Row row) const;
    // Adds to cut each column, with its width, whose value the row holds wider than the
    // column; a column already listed is not listed again.
    void addOverWidth(const Row& row, std::vector<std::pair<QString, int>>& cut) const;
    // "name=?, name=?" and "name, name" for the statements.
    QString assignments() const;
    QString names() const;
    int size() const { return static_cast<int>(columns_.size()); }
    // Binds the row's values from the given placeholder on; returns the next one.
    int bind(SqliteStatement& statement, const Row& row, int first = 0) const;
    // Whether the current result row holds, from the given column on, the row's values
    // letter for letter (none of them NULL).
    bool holds(const SqliteStatement& statement, int first, const Row& row) const;

private:
    std::vector<Column> columns_;
    std::vector<int> widths_;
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
    // The row whose state code and county equal the given ones (without regard to case)
    // or, when there is none, of its normalised name (NormaliseCountyName), which then
    // replaces county; nullptr for neither. The pointer stays valid while the table lives.
    CountyRow* findNormalised(const QString& sigla, QString& county);
    // The same as the index of the row (-1 for neither), with the name found. Reads only
    // what the table never changes once made: safe on another thread meanwhile.
    int resolve(const QString& sigla, const QString& county, QString* found) const;
    CountyRow& row(int index) { return rows_[static_cast<size_t>(index)]; }
    // The columns whose width the QSO's values exceed, added to cut.
    void addOverWidth(const CountyQso& qso, std::vector<std::pair<QString, int>>& cut) const;
    // Writes the QSO and the letters into the row, in the database and in memory.
    void writeQso(CountyRow& row, const CountyQso& qso, const CountyUpdate& letters);
    // Back to never worked: QSO fields empty, w "*", no marks, not fixed.
    void resetToNeverWorked(CountyRow& row);
    // Drops the LoTW mark only.
    void dropLotwMark(CountyRow& row);

private:
    void update(CountyRow& row, const CountyQso& qso, const QString& w, const QString& eqsl, const QString& lotw,
                const QString& qslFixed);

    TextColumns<CountyQso> columns_;
    std::vector<CountyRow> rows_;
    QHash<QString, int> index_;
    std::unique_ptr<SqliteStatement> updateQso_;
    std::unique_ptr<SqliteStatement> updateLotw_;
};

// One QSO of the LOG table.
struct LogRow {
    QString call, data, band, mode, city, sigla, name, county, orai, rstr, rsts, inv, ric;
};

// The calls, dates and counties LOG holds, as a Bloom filter: a key it has not been given
// is surely not in the log; one it may hold is looked for in the log. Keys compare as the
// columns do: letters A to Z without regard to case, every other character as it is.
class LogKeyFilter {
public:
    // The keys of every row of LOG, made with room for twice the given number of rows.
    LogKeyFilter(const QSqlDatabase& db, qint64 rows);
    // No key yet, with room for the given number.
    explicit LogKeyFilter(qint64 capacity);
    // The key of a row, as mayHold and add take it.
    static quint64 hashOf(const LogRow& row);
    bool mayHold(quint64 key) const;
    void add(quint64 key);
    qint64 keys() const { return keys_; }
    // Holds more keys than it was made for: it answers "may hold" too often.
    bool full() const { return keys_ > capacity_; }

private:
    void addHash(quint64 hash);
    void make(qint64 capacity);
    std::vector<quint64> bits_;
    quint64 mask_ = 0;
    qint64 keys_ = 0;
    qint64 capacity_ = 0;
};

// Writes QSOs into LOG, finding the row of the same QSO through the index on call,
// date and county. Once an import has looked up more QSOs than an eighth of the log's
// rows, the keys of the log are read into a LogKeyFilter, so that a new QSO is written
// without a search of the log (kept as long as no other connection writes the database;
// keys written past the room it was made with go into another filter, twice as large,
// rather than having the log read again).
class LogWriter {
public:
    explicit LogWriter(const QSqlDatabase& db);
    ~LogWriter();
    // Rewrites the row with the same call, date, band, mode, state code and county
    // (without regard to case), or appends a new one; adds is "S" either way. A row
    // that already holds these values is left as it is. Returns true when a row was
    // appended.
    bool write(const LogRow& row);
    // The transaction of the writes so far was committed; the next writes are in another.
    void transactionEnded() { verified_ = false; }
    // The columns whose width the row's values exceed, added to cut.
    void addOverWidth(const LogRow& row, std::vector<std::pair<QString, int>>& cut) const;
    // For tests: whether the keys of the log are held.
    bool keysHeld() const { return !filters_.empty(); }

private:
    bool filterUsable();
    bool filterMayHold(quint64 key) const;
    void append(const LogRow& row, std::optional<quint64> key);

    QSqlDatabase db_;
    TextColumns<LogRow> keyColumns_;
    TextColumns<LogRow> otherColumns_;
    // The log's keys as read, then, once a filter is full, the keys added since in another
    // twice as large: a key may be in the log where any of them may hold it.
    std::vector<std::unique_ptr<LogKeyFilter>> filters_;
    std::unique_ptr<SqliteStatement> dataVersion_;
    qint64 filterVersion_ = -1;  // the database's data_version when the filter was last known right
    bool verified_ = false;      // since then in the same write transaction
    qint64 lookups_ = 0;         // searches of the log since the filter was let go of
    qint64 logRows_ = -1;        // an estimate of the log's rows
    std::unique_ptr<SqliteStatement> find_;
    std::unique_ptr<SqliteStatement> insert_;
    std::unique_ptr<SqliteStatement> update_;      // every field
    std::unique_ptr<SqliteStatement> updateRest_;  // the fields outside the key, when the key is stored as written
};

// The fields of the ADIF file whose values filled the columns listed by addOverWidth
// (QTH for city, TIME_ON for orai and utc, ...), each with the width of the first
// column it filled.
std::vector<std::pair<QString, int>> adifFieldsOf(const std::vector<std::pair<QString, int>>& columns);

// SQLite's page cache of the connection, made large enough for an import that
// writes rows under random keys into large indexes, and set back afterwards, the memory
// it took given back to the system.
class ImportPageCache {
public:
    static constexpr int kKibibytes = 64 * 1024;
    explicit ImportPageCache(const QSqlDatabase& db);
    ~ImportPageCache();
    ImportPageCache(const ImportPageCache&) = delete;
    ImportPageCache& operator=(const ImportPageCache&) = delete;

private:
    QSqlDatabase db_;
    qint64 before_ = 0;
};

// One QSO of the temporary table MY_PASS, a county row of the selective import.
struct PassRow {
    QString county, call, data, city, band, mode, utc, sigla, state, w, rstr, rsts, eqsl, lotw;
};

class PassTableWriter {
public:
    // The table must exist.
    explicit PassTableWriter(const QSqlDatabase& db);
    void append(const PassRow& row);
    // The columns whose width the row's values exceed, added to cut.
    void addOverWidth(const PassRow& row, std::vector<std::pair<QString, int>>& cut) const;

private:
    TextColumns<PassRow> columns_;
    std::unique_ptr<SqliteStatement> insert_;
};

}  // namespace adif
