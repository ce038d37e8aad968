#pragma once
// A cursor over one table or query, with its rows' rowids: record navigation, fields by
// name, Locate, filters and sort; and the table model that grids bind to.
// A static data set runs its query once and keeps every row in memory (the small
// tables); its rows can be edited, appended and deleted, written back by rowid.
// A windowed one (a table that grows without bound, such as the log) is a view: it keeps
// only the rows the cursor and the grids need, a few blocks at a time, answers counts,
// Locate and navigation with SQL, and follows every write to its table from anywhere
// (see ChangeFollower). It holds its current row by rowid. Nothing is written through
// it but a delete of its current row, by rowid.
// The parts: StaticRows (the static rows), WindowRows (the windowed rows and their SQL),
// ChangeFollower (the writes to the table), and the model methods in dataset_model.cpp.
#include "connection/change_follower.h"
#include "datasets/data_row.h"
#include "datasets/filter_expression.h"
#include "datasets/static_rows.h"
#include "datasets/window_rows.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace core {

class ReadErrors;

class DataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

    explicit DataSet(const QString& connectionName, QObject* parent = nullptr);
    ~DataSet() override;

    // A data set over a whole table ("COUNTY"), in the table's stored order.
    void setTableName(const QString& table);
    QString tableName() const { return table_; }
    // A data set over a query; the values bind to its '?' placeholders in order.
    // A plain "select * from <table> ..." query can be edited like the table.
    void setSql(const QString& sql, const QVariantList& values = {});
    QString sql() const { return sql_; }
    QVariantList sqlValues() const { return sqlValues_; }

    // Windowed or static (the default); takes effect at the next open. A windowed data set
    // over a query needs a plain "select * from <table> [where ...] [order by <fields>]";
    // any other query is read whole.
    void setWindowed(bool on);
    bool windowed() const { return windowed_; }
    // A windowed data set's rows per block and the blocks it holds at most (the defaults
    // suit the log); takes effect at the next open.
    void setWindowSize(int blockRows, int maxBlocks);
    // Rows of the data set held in memory at this moment.
    int rowsInMemory() const;
    // Their row numbers, in order (every row of a static data set); what a grid may
    // measure without reading from the database.
    std::vector<int> rowsHeld() const;

    void setConnectionName(const QString& name) { connection_ = name; }
    QString connectionName() const { return connection_; }

    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    // Runs the query again and stands on the first row. When the query fails (DbError),
    // an open data set keeps the rows and the row it had.
    void requery();

    // Filter text; applied while filtering is on. Changing either moves to the first row.
    void setFilter(const QString& text);
    QString filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // Client-side order: field names separated by ',' or ';' (empty: stored order).
    void setSort(const QString& fields);
    QString sort() const { return sortText_; }

    // Navigation over the rows that pass the filter. A windowed data set first follows
    // the writes made since it last answered (and throws DbError when it cannot read).
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // On a windowed data set the rows are counted with SQL, once per change of the table;
    // the grids are told of every row from then on.
    int recordCount();
    bool isEmpty();
    int recNo();  // 0-based; -1 when empty
    void setRecNo(int index);
    qint64 currentRowId();

    QStringList fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const;  // -1 when unknown
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    // Value of a field of the current row as last read (the edit buffer while editing).
    // Throws on an unknown field.
    QVariant value(const QString& field) const;
    // The value as text; null gives an empty text.
    QString text(const QString& field) const;
    int fieldWidth(const QString& field) const;

    // Moves to the first row whose fields (names separated by ';') equal the values.
    // Returns false and stays put when none does.
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);

    // Editing, on a static data set only (a windowed one throws DbError).
    void edit();
    void append();
    void setValue(const QString& field, const QVariant& value);
    // Writes the edit buffer back: an UPDATE of exactly the current row, or an INSERT.
    // A text longer than its column's declared width throws DbError and writes nothing.
    void post();
    void cancel();
    // Deletes exactly the current row, by its rowid.
    void remove();

    // QAbstractTableModel. None of these throws: a row that cannot be read shows empty,
    // and the error is shown once (see dataset_model.cpp).
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A windowed data set tells its grids the rows it knows of and hands them more as
    // they scroll; a static one knows every row from the start.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Tells the grids of every row (a windowed data set counts them): a grid asked for
    // its end (End, Ctrl+End, the scroll bar dragged down) reaches the last row at once.
    void fetchAll() noexcept;

    // The SQL that finds a row's place in a windowed data set, for a test to ask SQLite
    // how it runs it.
    QString positionSql(qint64 rowid, QVariantList* binds);

signals:
    // After every move to another row (and after open, first and last).
    void afterScroll();
    // A windowed data set read these rows from the database (for a grid to widen its
    // columns; they may have left memory again by the time it is told).
    void rowsRead(int first, int last);

private:
    QSqlDatabase db() const;
    void ensureActive() const;
    void ensureBrowse() const;
    void load();
    void loadWindowed(const QString& table, const QString& where, const QStringList& order);
    void rebuildView();
    void moveTo(int index, bool forceSignal);
    const DataRow* currentRow() const;
    bool editable() const { return !baseTable_.isEmpty() && !windowActive_; }
    void checkWidths(const QVector<QVariant>& values) const;
    bool hasRow(int index);
    int totalRows();
    bool noRows();
    bool hasViews() const;

    // Windowed data sets: following the table's writes. follow() reads again where the
    // table changed since the data set last answered (throws DbError, keeping what it
    // held); tellViews() tells the grids of the rows now known.
    void follow();
    void reread();
    void tellViews(int rows);
    void growKnown(int rows);
    void onTableChanged() noexcept;

    QString connection_;
    QString table_;
    QString sql_;
    QVariantList sqlValues_;
    QString baseTable_;  // the table written to by post/remove; empty: read only
    QStringList fields_;
    std::vector<int> widths_;
    StaticRows rows_;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    QVector<QVariant> buffer_;
    std::vector<bool> changed_;

    QString filterText_;
    FilterExpression filterExpr_;
    bool filtered_ = false;
    QString sortText_;
    QStringList sortFields_;

    int blockRows_ = 128;
    int maxBlocks_ = 8;
    bool windowed_ = false;      // asked for
    bool windowActive_ = false;  // in force for the open query
    mutable WindowRows window_;  // a cache of the rows read
    DataRow curRow_;             // the current row of a windowed data set
    int known_ = 0;              // rows the grids are told of
    bool counted_ = false;       // ... every row, counted
    bool stale_ = false;         // the table changed since the rows were read
    ChangeFollower follower_;
    std::unique_ptr<ReadErrors> errors_;
};

}  // namespace core
