#pragma once
// The rows of a static table: every row of its query read into memory once, with the
// view of them that passes the filter, in the order of the sort.
// Not thread-safe (the GUI thread, as its table). load() steps through a query it is
// handed; nothing else runs SQL. rebuild() throws DbError when the filter names a field
// the rows lack. A row pointer from at() is valid until the next load, clear, swap,
// rebuild, append or remove.
#include "datasets/data_row.h"
#include "datasets/filter_expression.h"

#include <QSqlQuery>
#include <QStringList>
#include <vector>

namespace core {

class StaticRows {
public:
    // Reads every row of a run query; withRowid: its first column is the rowid.
    void load(QSqlQuery& q, int fieldCount, bool withRowid);
    void clear();
    void swap(StaticRows& other) noexcept;
    // The first rows of a's view up to end, then those of b's view from from on: copies, in
    // this order, as a view of their own.
    static StaticRows joined(const StaticRows& a, int end, const StaticRows& b, int from);

    // Chooses the rows that pass the filter (when given) and puts them in the order of
    // the fields (indexes into the values; stable).
    void rebuild(const FilterExpression* filter, const QStringList& fields, const std::vector<int>& sortFields);

    int size() const { return static_cast<int>(view_.size()); }
    const DataRow* at(int index) const;
    DataRow* at(int index);
    // The view index of the row with this rowid; -1 when not in the view.
    int indexOf(qint64 rowid) const;
    // The first row of the view whose fields match the values as Locate matches them.
    int findFirst(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) const;

    // A row written back: replaced in place, appended at the end of the view, or removed.
    void replace(int index, DataRow row);
    void append(DataRow row);
    void remove(int index);
    int held() const { return static_cast<int>(rows_.size()); }

private:
    std::vector<DataRow> rows_;
    std::vector<int> view_;  // indexes into rows_
};

}  // namespace core
