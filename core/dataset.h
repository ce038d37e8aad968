#pragma once
// A cursor over one table or query, with its rows' rowids. It offers record navigation,
// fields by name, Locate, filters, sort, edit/append/delete written back by rowid, and
// is the table model that grids bind to.
// A static data set runs its query once and keeps every row in memory (the small
// tables). A windowed one (a table that grows without bound, such as the log) keeps
// only the rows the cursor and the grids need, a few blocks at a time, and answers
// counts, Locate and navigation with SQL; its grids fetch rows as they are shown.
#include "core/filter_expression.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace core {

class TableChanges;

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

    // Navigation over the rows that pass the filter.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // On a windowed data set the first call counts the rows with SQL.
    int recordCount() const;
    bool isEmpty() const;
    int recNo() const;  // 0-based; -1 when empty
    void setRecNo(int index);
    qint64 currentRowId() const;

    QStringList fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const;  // -1 when unknown
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    // Value of a field of the current row (the edit buffer while editing). Throws on an unknown field.
    QVariant value(const QString& field) const;
    // The value as text; null gives an empty text.
    QString text(const QString& field) const;
    int fieldWidth(const QString& field) const;

    // Moves to the first row whose fields (names separated by ';') equal the values.
    // Returns false and stays put when none does.
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);

    void edit();
    void append();
    void setValue(const QString& field, const QVariant& value);
    // Writes the edit buffer back: an UPDATE of exactly the current row, or an INSERT.
    // A text longer than its column's declared width throws DbError and writes nothing.
    void post();
    void cancel();
    // Deletes exactly the current row.
    void remove();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A windowed data set tells its grids the rows it knows of and hands them more as
    // they scroll; a static one knows every row from the start.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // After every move to another row (and after open, first and last).
    void afterScroll();
    // A windowed data set read these rows from the database (for a grid to widen its
    // columns; they may have left memory again by the time it is told).
    void rowsRead(int first, int last);

private:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };

    QSqlDatabase db() const;
    void ensureActive() const;
    void ensureBrowse() const;
    void load();
    void swapOpenState(DataSet& other);
    void rebuildView();
    void setCurrent(int index, bool forceSignal);
    // A windowed data set's move to a row already read.
    void setCurrentRow(int index, Row row, bool forceSignal);
    const Row* currentRow() const;
    bool editable() const { return !baseTable_.isEmpty(); }
    void checkWidths(const QVector<QVariant>& values) const;
    QVariant fieldValueFor(const Row& row, const QString& field, bool* known) const;

    // Static/windowed primitives over the rows that pass the filter, in order.
    bool hasRow(int index) const;
    int totalRows() const;  // runs a count on a windowed data set the first time
    bool noRows() const;
    const Row* rowAt(int index) const;

    // Windowed data sets.
    struct OrderTerm {
        QString field;
        bool sortText = false;  // a field of setSort, ordered as the in-memory sort does
    };
    struct Block {
        int number = 0;
        std::vector<Row> rows;
        quint64 used = 0;
    };
    bool parseWindowedQuery(const QString& table, const QString& rest);
    QString windowWhere(const QString& extra) const;
    std::vector<OrderTerm> orderTerms() const;
    QString windowOrder(bool reversed = false) const;
    QVariantList windowValues(const QVariantList& extra) const;
    Row readRow(const class QSqlQuery& q) const;
    std::vector<Row> windowSelect(const QString& extra, const QVariantList& extraValues, const QString& tail,
                                  bool reversed = false) const;
    std::vector<Row> readBlock(int number) const;
    qint64 windowCount(const QString& extra, const QVariantList& extraValues) const;
    QString keyCondition(const Row& row, bool after, QVariantList* binds) const;
    int positionOf(const Row& row) const;
    // The SQL of a Locate: match decides; narrow holds for every matching row but those
    // that others holds (both lists of conditions the indexes may serve).
    struct MatchSql {
        QStringList match, narrow, others;
        QVariantList matchBinds, narrowBinds, otherBinds;
    };
    MatchSql matchCondition(const QStringList& names, const QVariantList& values, int options) const;
    bool findFirst(const QString& fields, const QVariantList& values, int options, Row* found) const;
    void forgetBlocks() const;
    void growKnown(int rows);
    void resetWindow();
    // Following the table's changes: catchUp lets go of what the data set holds when
    // its table changed; resolveCurrent finds the current row again; updateViews takes
    // the grids' count again and resets them. sync does all three; syncQuietly, for the
    // const answers that grids ask for while painting, tells the grids later.
    void catchUp() const;
    void markChanged(qint64 keepRowid) const;
    void resolveCurrent() const;
    void updateViews(bool forceSignal = false);
    void afterOwnWrite(qint64 keepRowid, bool forceSignal);
    void sync();
    void syncQuietly() const;
    bool hasViews() const;

    QString connection_;
    QString table_;
    QString sql_;
    QVariantList sqlValues_;
    QString baseTable_;       // the table written to by post/remove; empty: read only
    QStringList fields_;
    std::vector<int> widths_;
    std::vector<Row> rows_;
    std::vector<int> view_;   // indexes into rows_ after filter and sort
    // Mutable: a windowed data set finds its current row again after a change when asked.
    mutable int cur_ = -1;
    mutable bool eof_ = true;
    mutable bool bof_ = true;
    State state_ = State::Inactive;
    QVector<QVariant> buffer_;
    std::vector<bool> changed_;

    QString filterText_;
    FilterExpression filterExpr_;
    bool filtered_ = false;
    QString sortText_;
    QStringList sortFields_;

    int blockRows_ = 128;
    size_t maxBlocks_ = 8;
    bool windowed_ = false;       // asked for
    bool windowActive_ = false;   // in force for the open query
    QString windowTable_;
    QByteArray windowTableKey_;  // windowTable_ as the write counter names it
    QString windowWhere_;         // the query's condition, without WHERE
    QStringList windowOrder_;     // the query's order fields; rowid breaks ties
    QString filterSql_;           // the filter in force, as SQL
    QVariantList filterValues_;
    mutable qint64 total_ = -1;   // rows of the query; -1 until counted
    int known_ = 0;               // rows the grids are told of
    mutable std::vector<Block> blocks_;
    mutable quint64 useClock_ = 0;
    mutable Row curRow_;          // the current row of a windowed data set
    mutable bool curLoaded_ = false;
    std::shared_ptr<TableChanges> changes_;  // the writes to the connection's tables
    QMetaObject::Connection changesLink_;
    mutable quint64 seenChanges_ = 0;
    mutable bool curPending_ = false;   // the current row is to be found again
    mutable qint64 pendingRowid_ = -1;  // ... by this rowid where it is still there
    mutable bool viewsPending_ = false; // the grids are to be told of the change
    mutable bool countedBefore_ = false;  // the rows had been counted before the change
};

}  // namespace core
