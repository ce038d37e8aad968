#pragma once
// A static cursor over one table or query: opening it runs the query once and keeps
// the rows in memory with their rowid. It offers record navigation, fields by name,
// Locate, filters, client-side sort, edit/append/delete written back by rowid, and
// is the table model that grids bind to.
#include "core/filter_expression.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace core {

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

    void setConnectionName(const QString& name) { connection_ = name; }
    QString connectionName() const { return connection_; }

    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    // Runs the query again and stands on the first row.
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
    int recordCount() const { return static_cast<int>(view_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const { return cur_; }  // 0-based; -1 when empty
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

signals:
    // After every move to another row (and after open, first and last).
    void afterScroll();

private:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };

    QSqlDatabase db() const;
    void ensureActive() const;
    void ensureBrowse() const;
    void load();
    void rebuildView();
    void setCurrent(int index, bool forceSignal);
    const Row* currentRow() const;
    bool editable() const { return !baseTable_.isEmpty(); }
    void checkWidths(const QVector<QVariant>& values) const;
    QVariant fieldValueFor(const Row& row, const QString& field, bool* known) const;

    QString connection_;
    QString table_;
    QString sql_;
    QVariantList sqlValues_;
    QString baseTable_;       // the table written to by post/remove; empty: read only
    QStringList fields_;
    std::vector<int> widths_;
    std::vector<Row> rows_;
    std::vector<int> view_;   // indexes into rows_ after filter and sort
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
};

}  // namespace core
