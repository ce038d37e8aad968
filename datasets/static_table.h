#pragma once
// A static table: a data set that runs its query once and keeps every row in memory,
// with its rowid (the small tables: station, counties, states, countries, awards, and
// the county queries). It opens any query. Over a "select * from <table> ..." query or a
// whole table its rows can be edited, appended and deleted, each written back by rowid;
// over any other query it is read only. A plain query's rows of equal keys come in the
// order of their rowids, as a windowed view has them.
//
// Thread: the GUI thread only. SQL: open and requery (the query), post and remove (one
// statement each); nothing else, the model's methods included. Throws: DbError from
// those and from the checks DataSet names; the model methods throw nothing. Its answers
// are values, as DataSet says.
#include "datasets/dataset.h"
#include "datasets/static_rows.h"

namespace core {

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
    // The rows chosen by the filter, in the order of the sort fields. Throws DbError for
    // an unknown field.
    void choose(StaticRows& rows, const QStringList& fields) const;
    bool editable() const { return !table_.isEmpty(); }
    void checkWidths(const QVector<QVariant>& values) const;

    StaticRows rows_;
    QString table_;  // the table written to by post and remove; empty: read only
    QVector<QVariant> buffer_;
    std::vector<bool> changed_;
};

}  // namespace core
