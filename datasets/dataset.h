#pragma once
// The cursor the windows use over one table or query, and the table model that grids
// bind to: record navigation, fields by name, Locate, filter and sort, the edit calls.
// Two kinds implement it, and the kind decides how the rows are held:
//   StaticTable (static_table.h) runs its query once and keeps every row in memory (the
//     small tables), read again after another program's commit; its rows can be edited,
//     appended and deleted, written back by rowid.
//   WindowedView (windowed_view.h) is a read-only view of a table that grows without
//     bound (the log): it holds a few blocks of rows, answers counts, Locate and
//     navigation with SQL, and follows every write to its table from anywhere.
// This class holds what both have: the query's text, the columns, the current row's
// place, the filter and the sort, and the navigation built on what each kind answers.
//
// Thread: the GUI thread only, as the connection it reads through and the grids bound
// to it.
// SQL: open, requery, the navigation calls (first, last, next, prior, setRecNo, recNo,
// currentRowId, recordCount, isEmpty, locate), setFilter, setFiltered and setSort on an
// open data set, post and remove may run SQL; a static table runs it only to open,
// re-query, post and remove (and, from the event loop, to read again after another
// connection's commit). No other method runs SQL, but the model's data(), which may
// read a block of a windowed view into its cache.
// Throws: DbError from the calls that may run SQL, from a call on a closed data set or
// in the wrong state, for an unknown field and from an edit of a read-only data set. The
// model methods and fetchAll throw nothing: a row that cannot be read shows empty and
// the error is shown once (ReadErrors).
// Lifetime: every answer is a value; nothing returned points into the data set.
#include "datasets/data_row.h"
#include "datasets/filter_expression.h"
#include "datasets/query_shape.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class QSqlRecord;

namespace core {

class ReadErrors;
struct ColumnInfo;

class DataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

    ~DataSet() override;

    // A data set over a whole table ("COUNTY"), in the table's stored order.
    void setTableName(const QString& table);
    QString tableName() const { return table_; }
    // A data set over a query; the values bind to its '?' placeholders in order.
    // A "select * from <table> ..." query can be edited like the table (a static table).
    void setSql(const QString& sql, const QVariantList& values = {});
    QString sql() const { return sql_; }
    QVariantList sqlValues() const { return sqlValues_; }

    // Whether the rows are read a block at a time as they are needed (a windowed view)
    // rather than all at open.
    virtual bool windowed() const = 0;
    // Rows of the data set held in memory at this moment.
    virtual int rowsInMemory() const = 0;
    // Their row numbers, in order (every row of a static table); what a grid may
    // measure without reading from the database.
    virtual std::vector<int> rowsHeld() const = 0;

    void setConnectionName(const QString& name) { connection_ = name; }
    QString connectionName() const { return connection_; }

    // Runs the query and stands on its first row. A query the kind cannot read throws
    // DbError, and the data set stays closed.
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    // Runs the query again and stands on the first row. When the query fails (DbError),
    // an open data set keeps everything it held (rows, row, counts) and tells its views
    // nothing.
    void requery();

    // Filter text; applied while filtering is on. Changing either moves to the first row.
    void setFilter(const QString& text);
    QString filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // Client-side order: field names separated by ',' or ';' (empty: stored order).
    void setSort(const QString& fields);
    QString sort() const { return sortText_; }

    // Navigation over the rows that pass the filter. A windowed view first follows the
    // writes made since it last answered (and throws DbError when it cannot read).
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // On a windowed view the rows are counted with SQL, once per change of the table; the
    // grids are told of every row from then on. A read that fails is shown once and the
    // rows known are answered.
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
    // The same by the field's index (fieldIndex()), for readers that look it up once.
    // Throws on an index out of range.
    QVariant valueAt(int field) const;
    // The value as text; null gives an empty text.
    QString text(const QString& field) const;
    int fieldWidth(const QString& field) const;

    // Moves to the first row whose fields (names separated by ';') equal the values.
    // Returns false and stays put when none does.
    bool locate(const QString& fields, const QVariantList& values, int options = NoOptions);

    // Editing, on a static table over one table (anything else throws DbError).
    virtual void edit() = 0;
    virtual void append() = 0;
    virtual void setValue(const QString& field, const QVariant& value) = 0;
    // Writes the edit buffer back: an UPDATE of exactly the current row, or an INSERT.
    // A text longer than its column's declared width throws DbError and writes nothing.
    virtual void post() = 0;
    virtual void cancel() = 0;
    // Deletes exactly the current row, by its rowid (a windowed view too).
    void remove();

    // QAbstractTableModel.
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Tells the grids of every row (a windowed view counts them): a grid asked for its
    // end (End, Ctrl+End, the scroll bar dragged down) reaches the last row at once.
    virtual void fetchAll() noexcept {}

signals:
    // After every move to another row (and after open, first and last).
    void afterScroll();
    // A windowed view read these rows from the database (for a grid to widen its
    // columns). Sent from the event loop after the read, never from inside a model's
    // answer or a paint; the rows may have left memory again by then.
    void rowsRead(int first, int last);

protected:
    DataSet(const QString& connectionName, QObject* parent);

    // The columns of an open query: names and declared text widths (0: none).
    struct Columns {
        QStringList names;
        std::vector<int> widths;
    };
    // The columns of a run query from its first'th column on, with the widths the table
    // declares.
    static Columns columnsOf(const QSqlRecord& record, int first, const std::vector<ColumnInfo>& declared);

    // What each kind does. Any of these but currentRow, currentValue and writableTable may
    // run SQL (a static table only in readQuery) and throw DbError.
    // Reads the query into new rows and takes them in place of those held only once all
    // of it was read (resetting the model then), standing on the first row; the state
    // becomes Browse when it was Inactive. Throws DbError, leaving everything as it was.
    virtual void readQuery() = 0;
    // Lets go of the rows (close, inside the model's reset).
    virtual void clearRows() = 0;
    // Chooses and orders the rows again after the filter or the sort changed, resetting
    // the model. Throws DbError (an unknown field).
    virtual void rebuildView() = 0;
    // Follows the writes made since the data set last answered (a windowed view); throws
    // DbError when it cannot read.
    virtual void catchUp() {}
    virtual bool hasRow(int index) = 0;
    // Every row, counted; the grids are told of all of them.
    virtual int countRows() = 0;
    virtual bool noRows() = 0;
    // Makes the row at index the current one (-1: none); cur_ is -1 afterwards when the
    // row is not there.
    virtual void standOn(int index) = 0;
    // Makes the first row whose fields match the values (as Locate matches them) the
    // current one; false, staying put, when none does.
    virtual bool standOnFirstMatch(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) = 0;
    // After the order changed: the current row (rowid) at its place in the new order.
    virtual void standOnAgain(qint64 rowid) = 0;
    // The current row as last read; nullptr when there is none. Valid until the next
    // call that moves, reads again or closes.
    virtual const DataRow* currentRow() const = 0;
    // A field of the current row (of the edit buffer while editing).
    virtual QVariant currentValue(int field) const;
    // The table that remove() deletes from; empty when the data set is read only.
    virtual QString writableTable() const = 0;
    // The current row was deleted from the table.
    virtual void removed() = 0;

    QSqlDatabase db() const;
    QueryShape queryShape() const;
    // The query as a message names it.
    QString queryText() const { return table_.isEmpty() ? sql_ : table_; }
    // The values bound to the query's placeholders.
    QVariantList queryValues() const { return table_.isEmpty() ? sqlValues_ : QVariantList(); }
    void takeColumns(Columns columns);
    int widthAt(int field) const { return widths_[static_cast<size_t>(field)]; }
    const FilterExpression& filterExpression() const { return filterExpr_; }
    const QStringList& sortFields() const { return sortFields_; }
    void ensureActive() const;
    void ensureBrowse() const;
    // Stands on a row (-1: none) that the caller knows is there; afterScroll when the
    // current row changed (always when forced).
    void moveTo(int index, bool forceSignal);
    qint64 currentRowid() const;
    ReadErrors& errors() const { return *errors_; }

    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;

private:
    QString connection_;
    QString table_;
    QString sql_;
    QVariantList sqlValues_;
    QStringList fields_;
    std::vector<int> widths_;

    QString filterText_;
    FilterExpression filterExpr_;
    bool filtered_ = false;
    QString sortText_;
    QStringList sortFields_;
    std::unique_ptr<ReadErrors> errors_;
};

}  // namespace core
