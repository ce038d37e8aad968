#pragma once
// The rows of a plain query over one table that grows without bound (the log), read a
// block at a time: the paging, counting and Locate SQL of a windowed view, and the
// blocks it holds (RowBlocks). Its order is the view's sort fields (as the in-memory
// sort orders them), then the query's ORDER BY fields; rowid breaks ties.
//
// GUI thread only. Every method that reads rows or counts them runs SQL on the
// connection and throws DbError when the database refuses; the setters, held(),
// knownCount() and the rows-held answers run none. The const methods that run SQL change
// nothing the object holds; the ones that may consult the table's tally (and so read its
// counts, or wait for their read) are not const. A row pointer from held() or rowAt() is valid as
// RowBlocks says: until the next call that may read a block (rowAt, holdAround) or let
// go of the blocks (forget, the setters).
#include "datasets/data_row.h"
#include "datasets/row_blocks.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core {

class TableTally;

class WindowRows {
public:
    void setQuery(const QString& connection, const QString& table, const QString& where, const QStringList& order,
                  const QVariantList& values);
    void setFields(const QStringList& fields) { fields_ = fields; }
    void setFilter(const QString& sql, const QVariantList& values);
    void setSortFields(const QStringList& fields);
    void setBlocks(int rows, int maxBlocks);
    int blockRows() const { return blocks_.blockRows(); }
    // The first field of the query's order compares without regard to ASCII case (a
    // column declared COLLATE NOCASE): a row's place may then be found from the rows
    // counted per value of that field.
    void setFirstOrderFieldNocase(bool on) { firstNocase_ = on; }
    const QString& table() const { return table_; }
    const QStringList& orderFields() const { return order_; }
    // The SQL that gives the columns of the query without reading a row.
    QString columnsSql() const;
    QVariantList queryValues() const { return values_ + filterValues_; }

    // Lets go of the rows and the counts held (the table changed, or the query did).
    void forget();
    // Lets go of the counts per value only (before the rows are found again).
    void forgetCounts() { groups_.reset(); }
    // Lets go of the blocks only (rows read from a state newer than the view's).
    void forgetBlocks() { blocks_.clear(); }
    // Rows of the query: counted once, then kept until forget; countNow always asks.
    qint64 count();
    qint64 countNow();
    // The rows of the query, where they were counted or the end of the list was read.
    std::optional<qint64> knownCount() const { return count_; }
    void setKnownCount(qint64 n) { count_ = n; }
    // Rows of the query, up to limit.
    int countUpTo(int limit) const;
    // Whether the rows are counted without passing over them (from the table's tally,
    // made up to date first).
    bool countsAtOnce() { return tally() != nullptr; }
    bool isEmpty();
    // The row at index where its block is held (no SQL); nullptr otherwise.
    const DataRow* held(int index);
    // The row at index, nullptr past the end; reads its block when it is not held.
    const DataRow* rowAt(int index);
    // The row at index read alone, not kept (its block is not read).
    std::optional<DataRow> readAt(int index);
    // The row with this rowid where the query selects it.
    std::optional<DataRow> byRowid(qint64 rowid) const;
    // The first row that comes after the row in the order.
    std::optional<DataRow> firstAfter(const DataRow& row) const;
    // The row's index: the rows that come before it, counted over an index range.
    int positionOf(const DataRow& row);
    // The SQL of positionOf; its count comes after the rows counted in before.
    QString positionSql(const DataRow& row, QVariantList* binds, qint64* before);
    // Holds the block of the row at index, read around the row from the index (a Locate
    // lands far from any block held).
    void holdAround(const DataRow& row, int index);
    // The first row whose fields (table columns) match the values as Locate matches them.
    std::optional<DataRow> findFirst(const QStringList& fields, const QVariantList& values, bool partial, bool caseless);

    // Row numbers held, below a limit, in order; rows held in memory. No SQL.
    std::vector<int> rowsHeld(int below) const { return blocks_.rowsHeld(below); }
    int rowsInMemory() const { return blocks_.rowsInMemory(); }
    // Told of every block read: its first and last row. Called inside rowAt and
    // holdAround, before they return.
    std::function<void(int, int)> rowsRead;

private:
    struct Term {
        QString expr;  // the quoted column, with its collation for a sort field
        int field = -1;
    };
    struct Cond {
        QString sql;
        QVariantList binds;
    };
    QSqlDatabase db() const;
    std::vector<Term> terms() const;
    QString condition(const QString& extra) const;
    QString where(const QString& extra) const;
    // The table's tally where it answers the query's condition (and holds field, if
    // given), up to date: where its counts were let go of, the read of them already under
    // way is waited for, else they are read now (one pass over the table's index). A list
    // the tally answers is thus never counted over the table, whatever else follows the
    // same change: the table is passed over once, by the tally. The whole table is
    // counted by SQLite (without a test per row) rather than waited for. Throws DbError.
    TableTally* tally(const QString& field = QString());
    QString order(bool reversed, const QString& rowid = QStringLiteral("rowid")) const;
    std::vector<Cond> relativeTo(const DataRow& row, bool after, size_t start = 0, QStringList prefix = {},
                                 QVariantList prefixBinds = {}) const;
    QString countSql(const std::vector<Cond>& conds, QVariantList* binds) const;
    // The rows of the query counted per value of its first order field, in its order;
    // read once (from the table's tally, else one pass over the list, as a count) and kept
    // until forget.
    struct Group {
        QVariant value;
        qint64 rows = 0;
    };
    const std::vector<Group>* groups();
    static QString joinAnd(const QStringList& parts);
    DataRow readRow(const class QSqlQuery& q) const;
    std::vector<DataRow> select(const Cond& extra, qint64 limit, qint64 offset, bool reversed) const;
    std::vector<DataRow> selectAny(const std::vector<Cond>& conds, qint64 limit, bool reversed) const;
    int countInRange(const Cond& range, int limit) const;
    std::optional<DataRow> firstInRange(const Cond& range, const Cond& extra) const;
    std::vector<DataRow> readBlock(int number);
    const std::vector<Group>* groupsAtHand();
    std::optional<DataRow> rowByGroups(qint64 index, qint64 limit, bool* pastTheEnd);
    void keep(int number, std::vector<DataRow> rows);

    QString connection_;
    QString table_;
    QString where_;
    QStringList order_;
    QVariantList values_;
    QStringList fields_;
    QStringList sortFields_;
    QString filterSql_;
    QVariantList filterValues_;
    std::optional<qint64> count_;
    bool firstNocase_ = false;
    std::shared_ptr<TableTally> tally_;
    std::optional<std::vector<Group>> groups_;
    RowBlocks blocks_;
};

}  // namespace core
