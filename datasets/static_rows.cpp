/*
 * rows_ holds every row read, in the query's order, and view_ holds indexes into rows_ for the
 * rows that pass the filter, in sort order. size(), at(), indexOf() and findFirst() all go through
 * view_. load() empties view_, so the rows are not seen until rebuild() runs. append() and
 * remove() keep the two vectors in step between rebuilds.
 */
#include "datasets/static_rows.h"

#include <algorithm>

namespace core {

void StaticRows::load(QSqlQuery& q, int fieldCount, bool withRowid) {
    rows_.clear();
    view_.clear();
    const int first = withRowid ? 1 : 0;
    while (q.next()) {
        DataRow r;
        // Without a rowid column, a row's place in the read stands in as its rowid (0, 1, 2 and so
        // on), so indexOf() still finds it.
        r.rowid = withRowid ? q.value(0).toLongLong() : static_cast<qint64>(rows_.size());
        r.values.resize(fieldCount);
        // With a rowid, column 0 is skipped and each value is read from one column further on.
        for (int i = 0; i < fieldCount; ++i) r.values[i] = q.value(i + first);
        rows_.push_back(std::move(r));
    }
}

void StaticRows::clear() {
    rows_.clear();
    view_.clear();
}

void StaticRows::swap(StaticRows& other) noexcept {
    rows_.swap(other.rows_);
    view_.swap(other.view_);
}

StaticRows StaticRows::joined(const StaticRows& a, int end, const StaticRows& b, int from) {
    StaticRows out;
    // Negative counts are clamped to zero. For example, end 3 with 10 rows in b from 4 reserves 3
    // + 6 = 9 rows.
    out.rows_.reserve(static_cast<size_t>(std::max(end, 0) + std::max(b.size() - from, 0)));
    for (int i = 0; i < end; ++i) out.rows_.push_back(*a.at(i));
    for (int i = from; i < b.size(); ++i) out.rows_.push_back(*b.at(i));
    out.view_.resize(out.rows_.size());
    // The joined rows are already in the order wanted, so the view is the identity 0..n-1.
    for (size_t i = 0; i < out.view_.size(); ++i) out.view_[i] = static_cast<int>(i);
    return out;
}

void StaticRows::rebuild(const FilterExpression* filter, const QStringList& fields, const std::vector<int>& sortFields) {
    view_.clear();
    view_.reserve(rows_.size());
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (filter) {
            const DataRow& r = rows_[i];
            // The filter asks for fields by name, matched without regard to case. A name not among
            // the fields answers known = false with an empty value.
            const auto valueOf = [&](const QString& f, bool* known) {
                for (int k = 0; k < fields.size(); ++k)
                    if (fields[k].compare(f, Qt::CaseInsensitive) == 0) {
                        *known = true;
                        return r.values[k];
                    }
                *known = false;
                return QVariant();
            };
            if (!filter->matches(valueOf)) continue;
        }
        view_.push_back(i);
    }
    if (sortFields.empty()) return;
    // A stable sort keeps rows whose keys are all equal in the order they were read. A tie on
    // every field returns false.
    std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
        for (int k : sortFields) {
            const int c = sortCompare(rows_[a].values[k], rows_[b].values[k]);
            if (c != 0) return c < 0;
        }
        return false;
    });
}

const DataRow* StaticRows::at(int index) const {
    return index >= 0 && index < size() ? &rows_[view_[index]] : nullptr;
}

DataRow* StaticRows::at(int index) { return index >= 0 && index < size() ? &rows_[view_[index]] : nullptr; }

int StaticRows::indexOf(qint64 rowid) const {
    for (int i = 0; i < size(); ++i)
        if (rows_[view_[i]].rowid == rowid) return i;
    return -1;
}

int StaticRows::findFirst(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) const {
    for (int i = 0; i < size(); ++i) {
        const DataRow& r = rows_[view_[i]];
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k) {
            // A null wanted value is matched as empty text.
            const QVariant& want = values[static_cast<int>(k)];
            all = locateMatches(r.values[fields[k]], isNullValue(want) ? QString() : want.toString(), partial, caseless);
        }
        if (all) return i;
    }
    return -1;
}

void StaticRows::replace(int index, DataRow row) {
    if (DataRow* r = at(index)) *r = std::move(row);
}

void StaticRows::append(DataRow row) {
    rows_.push_back(std::move(row));
    // The appended row goes to the end of the view whatever the filter or sort, until the next
    // rebuild.
    view_.push_back(static_cast<int>(rows_.size()) - 1);
}

void StaticRows::remove(int index) {
    if (index < 0 || index >= size()) return;
    const int rowIndex = view_[index];
    // Erasing from rows_ shifts every later row down by one, so each view entry above the removed
    // index is lowered. For example, removing stored row 2 turns entries 3 and 4 into 2 and 3.
    rows_.erase(rows_.begin() + rowIndex);
    view_.erase(view_.begin() + index);
    for (int& v : view_)
        if (v > rowIndex) --v;
}

}  // namespace core
