#pragma once
// A static table: a data set that runs its query once and keeps every row in memory,
// with its rowid (the small tables: station, counties, states, countries, awards, and
// the county queries). It opens any query. Over a "select * from <table> ..." query or a
// whole table its rows can be edited, appended and deleted, each written back by rowid;
// over any other query it is read only. A plain query's rows of equal keys come in the
// order of their rowids, as a windowed view has them.
//
// It follows the commits of other connections and programs: once its connection has seen
// one (PRAGMA data_version, asked when a window of the program becomes active and where the
// log's views ask, see change_follower.h), it reads its query again from the event loop,
// never inside a caller's turn. It stays on its current row (by rowid over one table, else
// at its place) and tells the grids only of the rows that changed: no reset unless the
// columns changed. While an edit or insert is open it waits, and reads again after post or
// cancel. A read that fails keeps every row held and is shown once (ReadErrors); it is tried
// again at the connection's next write or commit seen. Writes through its own connection
// are not followed: what changes them is read by requery, as before.
//
// Thread: the GUI thread only. SQL: open and requery (the query), post and remove (one
// statement each), and the reading again above, from the event loop; nothing else, the
// model's methods included. Throws: DbError from those and from the checks DataSet names;
// the model methods and the reading again throw nothing. Its answers are values, as
// DataSet says.
#include "datasets/dataset.h"
#include "datasets/static_rows.h"

#include <QMetaObject>
#include <memory>

namespace core {

class TableChanges;

class StaticTable : public DataSet {
    Q_OBJECT
public:
    explicit StaticTable(const QString& connectionName, QObject* parent = nullptr);
    ~StaticTable() override;

    bool windowed() const override { return false; }
    int rowsInMemory() const override { return rows_.held(); }
    std::vector<int> rowsHeld() const override;

    void edit() override;
    void append() override;
    void setValue(const QString& field, const QVariant& value) override;
    void post() override;
    void cancel() override;

    // QAbstractTableModel: every row is known from the start.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    void readQuery() override;
    void clearRows() override;
    void rebuildView() override;
    bool hasRow(int index) override { return index >= 0 && index < rows_.size(); }
    int countRows() override { return rows_.size(); }
    bool noRows() override { return rows_.size() == 0; }
    void standOn(int index) override { cur_ = index; }
    bool standOnFirstMatch(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) override;
    void standOnAgain(qint64 rowid) override;
    const DataRow* currentRow() const override { return rows_.at(cur_); }
    QVariant currentValue(int field) const override;
    QString writableTable() const override { return table_; }
    void removed() override;

private:
    // The query's rows as read, before the table takes them.
    struct Read {
        Columns columns;
        StaticRows rows;
        QString table;       // the one table read (rowids are its keys); empty: a plain query
    };
    // Runs the query and reads every row; throws DbError, changing nothing held.
    Read readRows(const QSqlDatabase& database) const;
    // Takes the rows read, and their columns, in place of those held, resetting the grids;
    // open (Browse) from then on, with no current row.
    void takeWhole(Read& read);
    // Following other connections' commits (static_table_follow.cpp).
    void watchCommits(const QSqlDatabase& db);
    void stopWatching();
    bool commitsUnseen() const;
    void followLater();
    void followNow() noexcept;
    // Takes rows read again in place of those held, keeping the current row.
    void takeAgain(Read read);
    // Takes rows in place of those held where the rows [at, at + held) became count rows,
    // telling the grids: the first of them changed, the others inserted or removed.
    void replaceRows(int at, int held, int count, StaticRows& rows);

    // The rows chosen by the filter, in the order of the sort fields. Throws DbError for
    // an unknown field.
    void choose(StaticRows& rows, const QStringList& fields) const;
    bool editable() const { return !table_.isEmpty(); }
    void checkWidths(const QVector<QVariant>& values) const;

    StaticRows rows_;
    QString table_;  // the table written to by post and remove; empty: read only
    QVector<QVariant> buffer_;
    std::vector<bool> changed_;

    std::shared_ptr<TableChanges> changes_;  // the connection's counter, while open
    QMetaObject::Connection changesLink_;
    quint64 seenCommits_ = 0;                // other connections' commits the rows hold
    bool followScheduled_ = false;
};

}  // namespace core
