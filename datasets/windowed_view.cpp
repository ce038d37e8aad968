/*
 * Opens a read-only, windowed data set over a query that can be read a block at a time. readQuery
 * checks the query's shape and builds a whole new View with its WindowRows, column list and first
 * row, then swaps it in within one model reset and starts following the table. filterAndSort turns
 * the filter and sort into SQL on the rows, and rebuildView applies them again to the open view.
 * The navigation methods move cur_ and the copied current row, and grow the rows the grids know of
 * so that cur_ stays below rowCount. Changes throw, and a delete is followed like any other write.
 */
#include "datasets/windowed_view.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlRecord>
#include <algorithm>

namespace core {

// The follower's changed signal reaches onTableChanged, which follows the writes only while a grid
// is connected.
WindowedView::WindowedView(const QString& connectionName, QObject* parent) : DataSet(connectionName, parent) {
    connect(&follower_, &ChangeFollower::changed, this, &WindowedView::onTableChanged);
}

WindowedView::~WindowedView() = default;

void WindowedView::setWindowSize(int blockRows, int maxBlocks) {
    // The blocks are set when the view opens, so an open view is closed first. Sizes are clamped:
    // setWindowSize(0, 1) gives 1 row per block and 2 blocks.
    if (isActive()) close();
    blockRows_ = std::max(1, blockRows);
    maxBlocks_ = std::max(2, maxBlocks);
}

// The current row is kept apart from the blocks, so it adds one when there is one.
int WindowedView::rowsInMemory() const { return view_.rows.rowsInMemory() + (cur_ >= 0 ? 1 : 0); }

std::vector<int> WindowedView::rowsHeld() const { return view_.rows.rowsHeld(view_.known.rows()); }

// Only the columns and the first block are read when it opens: the rows are read as they
// are needed.
void WindowedView::readQuery() {
    // A query that is not pageable is refused with its reason and the query text before anything
    // is read.
    const QueryShape shape = queryShape();
    if (!shape.pageable())
        throw DbError(QStringLiteral("This list cannot be read a block at a time: %1.").arg(shape.notPageable), queryText());
    const QSqlDatabase database = db();
    View next;
    WindowRows& rows = next.rows;
    rows.setQuery(connectionName(), shape.table, shape.where, shape.orderBy, queryValues());
    rows.setBlocks(blockRows_, maxBlocks_);
    const std::vector<ColumnInfo> declared = tableColumns(database, shape.table);
    Columns columns;
    {
        // The column names come from the record of the rows' own column SQL, bound with the same
        // values, and are matched to the table's declared columns.
        CachedQuery cached(database, rows.columnsSql());
        cached.exec(rows.queryValues());
        columns = columnsOf(cached->record(), 1, declared);
    }
    // Each order-by field must be a column, matched caseless; otherwise DbError, with the old view
    // still in place.
    for (const QString& f : shape.orderBy)
        if (!columns.names.contains(f, Qt::CaseInsensitive)) throw DbError(QStringLiteral("Unknown sort field: %1").arg(f));
    rows.setFields(columns.names);
    // Only the first order field's declared collation counts: the rows are told whether it is
    // NOCASE.
    for (const ColumnInfo& c : declared)
        if (!shape.orderBy.isEmpty() && c.name.compare(shape.orderBy.front(), Qt::CaseInsensitive) == 0)
            rows.setFirstOrderFieldNocase(c.collation.compare(QStringLiteral("NOCASE"), Qt::CaseInsensitive) == 0);
    filterAndSort(rows, columns.names);
    // Rows that WindowRows reads are queued through noteRowsRead and announced later from the
    // event loop.
    rows.rowsRead = [this](int first, int last) { noteRowsRead(first, last); };
    const DataRow* first = rows.rowAt(0);
    if (first) next.current = *first;
    // One row is known when the first row exists, and none when the result is empty.
    next.known = KnownRows::some(first ? 1 : 0);

    // Everything above can throw and leaves the old view as it was; from here the new view
    // replaces it within a single reset.
    beginResetModel();
    view_ = std::move(next);
    takeColumns(std::move(columns));
    cur_ = view_.known.rows() > 0 ? 0 : -1;
    // An empty result leaves no current row, with both eof_ and bof_ set.
    if (cur_ < 0) eof_ = bof_ = true;
    // Only an inactive view becomes Browse; any other state is kept.
    if (state_ == State::Inactive) state_ = State::Browse;
    follower_.follow(database, shape.table);
    endResetModel();
    emit afterScroll();
}

void WindowedView::clearRows() {
    view_ = View{};
    follower_.stop();
    // Clearing the queue means a pending announceRowsRead finds nothing to emit.
    rowsToAnnounce_.clear();
}

void WindowedView::filterAndSort(WindowRows& rows, const QStringList& fields) const {
    QString sql;
    QVariantList values;
    // Without a filter, the empty SQL and the empty value list clear any filter set before.
    if (filtered()) {
        sql = filterExpression().toSql(
            [&fields](const QString& f) {
                // Maps a filter field to the column's own spelling, caseless; a field that is not
                // a column gives a null string.
                for (const QString& n : fields)
                    if (n.compare(f, Qt::CaseInsensitive) == 0) return n;
                return QString();
            },
            &values);
    }
    rows.setFilter(sql, values);
    rows.setSortFields(sortFields());
}

void WindowedView::rebuildView() {
    beginResetModel();
    try {
        filterAndSort(view_.rows, fieldNames());
    } catch (...) {
        view_.rows.setFilter(QString(), {});
        endResetModel();
        throw;
    }
    // The filter may change which rows are selected, so the known rows start again from none.
    view_.known = KnownRows();
    view_.stale = false;
    follower_.look();
    endResetModel();
}

int WindowedView::countRows() {
    const int n = static_cast<int>(view_.rows.count());
    // Once counted, the grids are told of every row (they still read only what they show).
    if (state_ == State::Browse) {
        // For example, with 128 known and a count of 1000, rows 128 to 999 are inserted and all
        // 1000 are marked counted. Outside Browse the grids are not told.
        if (n > view_.known.rows()) {
            beginInsertRows({}, view_.known.rows(), n - 1);
            view_.known = KnownRows::all(n);
            endInsertRows();
        } else {
            view_.known = KnownRows::all(view_.known.rows());
        }
    }
    return n;
}

void WindowedView::standOn(int index) {
    // A negative index or a row that cannot be read leaves no current row (cur_ -1); growKnown
    // then does nothing.
    const DataRow* r = index >= 0 ? view_.rows.rowAt(index) : nullptr;
    cur_ = r ? index : -1;
    view_.current = r ? *r : DataRow{};
    if (cur_ >= view_.known.rows()) growKnown(cur_ + 1);
}

bool WindowedView::standOnFirstMatch(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) {
    QStringList columns;
    // Fields are column indexes into fieldNames().
    for (int k : fields) columns << fieldNames()[k];
    std::optional<DataRow> found = view_.rows.findFirst(columns, values, partial, caseless);
    if (!found) return false;
    // Its place is one count over an index range; its block is read around it.
    const int index = view_.rows.positionOf(*found);
    view_.rows.holdAround(*found, index);
    cur_ = index;
    view_.current = std::move(*found);
    if (cur_ >= view_.known.rows()) growKnown(cur_ + 1);
    return true;
}

// The rowid argument is not used: the row's place is found again from the copied current row.
void WindowedView::standOnAgain(qint64) {
    const int index = view_.rows.positionOf(view_.current);
    view_.rows.holdAround(view_.current, index);
    growKnown(index + 1);
    cur_ = index;
}

// Its own write is followed as any other: the row now at the deleted one's place.
void WindowedView::removed() { follow(); }

void WindowedView::edit() {
    ensureActive();
    // Only Browse throws; in any other active state edit returns quietly.
    if (state_ != State::Browse) return;
    throw DbError(QStringLiteral("This data set cannot be modified."));
}

void WindowedView::append() {
    ensureBrowse();
    throw DbError(QStringLiteral("This data set cannot be modified."));
}

void WindowedView::setValue(const QString&, const QVariant&) {
    ensureActive();
    // setValue goes through edit, so it throws in Browse.
    edit();
}

void WindowedView::post() { ensureActive(); }

QString WindowedView::positionSql(qint64 rowid, QVariantList* binds) {
    // An unknown rowid gives an empty QString; the before count is not used.
    const std::optional<DataRow> row = view_.rows.byRowid(rowid);
    qint64 before = 0;
    return row ? view_.rows.positionSql(*row, binds, &before) : QString();
}

}  // namespace core
