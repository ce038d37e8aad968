/*
 * readRows() runs the query into a Read value, so nothing held changes if it throws. readQuery()
 * then passes that value to takeWhole(), which swaps the rows in and resets the grids. choose()
 * applies the filter and the sort fields to a set of rows, and rebuildView() runs it again over
 * the rows held. cur_ is an index into the view of rows_, and the model's methods answer from that
 * same view.
 */
#include "datasets/static_table.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace core {

StaticTable::StaticTable(const QString& connectionName, QObject* parent) : DataSet(connectionName, parent) {}

StaticTable::~StaticTable() = default;

std::vector<int> StaticTable::rowsHeld() const {
    std::vector<int> out(static_cast<size_t>(rows_.size()));
    // Every row of the view is in memory, so the rows held are simply 0 to size() - 1.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int>(i);
    return out;
}

// The text run for the query: over one table its rowid comes first (what post and remove
// write by) and a plain query's rows of equal keys come in the order of their rowids.
StaticTable::Read StaticTable::readRows(const QSqlDatabase& database) const {
    const QueryShape shape = queryShape();
    QString text = sql();
    // A plain one-table query is rebuilt with rowid added as the last key. For example, an order
    // by name becomes ORDER BY "name",rowid, so rows with equal names come in rowid order.
    if (shape.oneTable() && shape.pageable()) {
        QStringList by;
        for (const QString& f : shape.orderBy) by << quoteIdent(f);
        by << QStringLiteral("rowid");
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2%3 ORDER BY %4")
                   .arg(rowIdColumn(), shape.tableAsWritten,
                        shape.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + shape.where, by.join(','));
    } else if (shape.oneTable()) {
        // Any other one-table query keeps its own text after the table and gains only the rowid
        // column in front.
        text = QStringLiteral("SELECT rowid AS %1, * FROM %2 %3").arg(rowIdColumn(), shape.tableAsWritten, shape.afterTable);
    }

    CachedQuery cached(database, text);
    cached.exec(queryValues());
    QSqlQuery& q = cached.query();
    // Over one table the leading rowid column is left out of the columns and read as each row's
    // rowid.
    const int first = shape.oneTable() ? 1 : 0;
    Read read;
    // The table's own column information is looked up only when there is a single table.
    read.columns = columnsOf(q.record(), first, shape.oneTable() ? tableColumns(database, shape.table) : std::vector<ColumnInfo>());
    read.rows.load(q, static_cast<int>(read.columns.names.size()), first == 1);
    // choose() may throw for an unknown sort field; it still works only on the Read value, before
    // anything held is touched.
    choose(read.rows, read.columns.names);
    read.table = shape.table;
    return read;
}

// Everything is read before any of what is held is let go of.
void StaticTable::readQuery() {
    const QSqlDatabase database = db();
    Read read = readRows(database);
    takeWhole(read);
    watchCommits(database);
    // Opens on the first row, or on none when the query returned nothing.
    moveTo(noRows() ? -1 : 0, true);
}

// New columns reach the grids before the rows (two resets): a grid's headers measure their
// sections when the columns change, and would otherwise measure every row with them.
void StaticTable::takeWhole(Read& read) {
    const bool newColumns = read.columns.names != fieldNames();
    beginResetModel();
    // When the columns changed, the old rows are dropped inside the first reset, so the grids meet
    // the new columns with no rows to measure.
    if (newColumns) rows_.clear();
    else rows_.swap(read.rows);
    table_ = read.table;
    takeColumns(std::move(read.columns));
    cur_ = -1;
    if (state_ == State::Inactive) state_ = State::Browse;
    endResetModel();
    if (newColumns) {
        beginResetModel();
        rows_.swap(read.rows);
        endResetModel();
    }
}

void StaticTable::clearRows() {
    stopWatching();
    rows_.clear();
    table_.clear();
    buffer_.clear();
    changed_.clear();
}

void StaticTable::choose(StaticRows& rows, const QStringList& fields) const {
    std::vector<int> sortIndexes;
    for (const QString& f : sortFields()) {
        const auto at = std::find_if(fields.begin(), fields.end(), [&f](const QString& n) { return n.compare(f, Qt::CaseInsensitive) == 0; });
        if (at == fields.end()) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
        sortIndexes.push_back(static_cast<int>(at - fields.begin()));
    }
    // The filter applies only while filtering is on and its expression is not empty.
    const bool useFilter = filtered() && !filterExpression().isEmpty();
    rows.rebuild(useFilter ? &filterExpression() : nullptr, fields, sortIndexes);
}

void StaticTable::rebuildView() {
    beginResetModel();
    // The model reset is always ended, even when choose() throws, so each begin stays paired with
    // an end.
    try {
        choose(rows_, fieldNames());
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool StaticTable::standOnFirstMatch(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) {
    const int found = rows_.findFirst(fields, values, partial, caseless);
    if (found < 0) return false;
    cur_ = found;
    return true;
}

// A rowid no longer in the view falls back to the first row.
void StaticTable::standOnAgain(qint64 rowid) { cur_ = std::max(rows_.indexOf(rowid), 0); }

QVariant StaticTable::currentValue(int field) const {
    // While an edit or insert is open, values come from the edit buffer rather than the stored
    // row.
    if (state_ == State::Edit || state_ == State::Insert) return buffer_[field];
    return DataSet::currentValue(field);
}

int StaticTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

QVariant StaticTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const DataRow* r = rows_.at(index.row());
    if (!r) return {};
    const QVariant& v = r->values[index.column()];
    // A null value is shown as empty text.
    return isNullValue(v) ? QVariant(QString()) : v;
}

}  // namespace core
