// A windowed view following the writes to its table, wherever they come from.
#include "connection/db_error.h"
#include "datasets/read_errors.h"
#include "datasets/windowed_view.h"

#include <algorithm>

namespace core {

// Tells the grids of more rows.
void WindowedView::growKnown(int rows) {
    if (rows <= view_.known.rows()) return;
    beginInsertRows({}, view_.known.rows(), rows - 1);
    view_.known = view_.known.withRows(rows);
    endInsertRows();
}

void WindowedView::follow() {
    if (state_ == State::Inactive) return;
    if (follower_.changedSinceLastLook()) view_.stale = true;
    if (view_.stale) reread();
}

// The table changed: the current row is found again by its rowid where the query still
// selects it, else the row now at its place; the count is taken again where the grids
// knew it. Nothing held is let go of until all this has been read.
void WindowedView::reread() {
    WindowRows& rows = view_.rows;
    const bool counted = view_.known.counted();
    const int known = view_.known.rows();
    rows.forgetCounts();
    std::optional<DataRow> row;
    int index = -1;
    if (cur_ >= 0) {
        row = rows.byRowid(view_.current.rowid);
        if (row) {
            index = rows.positionOf(*row);
        } else {
            row = rows.firstAfter(view_.current);
            if (row && rows.positionOf(*row) == cur_) {
                index = cur_;
            } else {
                row = rows.readAt(cur_);
                if (row) index = cur_;
            }
        }
    } else {
        row = rows.readAt(0);
        if (row) index = 0;
    }
    // Where the table's tally answers, the whole list is counted as cheaply as the rows
    // the grids knew of.
    const bool countsAtOnce = rows.countsAtOnce();
    qint64 total = 0;
    if (counted || (cur_ >= 0 && !row) || (countsAtOnce && known > 0)) total = rows.countNow();
    if (!row && total > 0) {
        row = rows.readAt(static_cast<int>(total - 1));
        if (row) index = static_cast<int>(total - 1);
    }
    int n = 0;
    if (counted) n = static_cast<int>(total);
    else if (known > 0) n = countsAtOnce ? static_cast<int>(std::min<qint64>(total, known)) : rows.countUpTo(known);

    const int oldCur = cur_;
    const qint64 oldRowid = view_.current.rowid;
    rows.forget();
    if (counted) rows.setKnownCount(total);
    else if (n < known) rows.setKnownCount(n);
    cur_ = row ? index : -1;
    view_.current = row ? std::move(*row) : DataRow{};
    if (cur_ >= 0) {
        try {
            rows.holdAround(view_.current, cur_);
        } catch (const DbError&) {
            // only a cache: the grids read the block when they show it
        }
    }
    eof_ = bof_ = cur_ < 0;
    view_.stale = false;
    errors().succeeded();
    tellViews(std::max(n, cur_ + 1));
    if (cur_ != oldCur || view_.current.rowid != oldRowid) emit afterScroll();
}

// The grids keep their place: told of rows added or gone at the end, and of every row's
// values changed, never reset.
void WindowedView::tellViews(int rows) {
    const int known = view_.known.rows();
    if (rows > known) {
        beginInsertRows({}, known, rows - 1);
        view_.known = view_.known.withRows(rows);
        endInsertRows();
    } else if (rows < known) {
        beginRemoveRows({}, rows, known - 1);
        view_.known = view_.known.withRows(rows);
        endRemoveRows();
    }
    if (view_.known.rows() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(view_.known.rows() - 1, columnCount() - 1));
}

}  // namespace core
