// A windowed data set following the writes to its table, wherever they come from.
#include "datasets/dataset.h"

#include "connection/db_error.h"
#include "datasets/read_errors.h"

#include <QMetaMethod>
#include <algorithm>

namespace core {

bool DataSet::hasViews() const {
    static const QMetaMethod reset = QMetaMethod::fromSignal(&QAbstractItemModel::modelReset);
    return isSignalConnected(reset);
}

// Tells the grids of more rows (a windowed data set only).
void DataSet::growKnown(int rows) {
    if (!windowActive_ || rows <= known_) return;
    beginInsertRows({}, known_, rows - 1);
    known_ = rows;
    endInsertRows();
}

void DataSet::follow() {
    if (!windowActive_ || state_ == State::Inactive) return;
    if (follower_.changedSinceLastLook()) stale_ = true;
    if (stale_) reread();
}

// The table changed: the current row is found again by its rowid where the query still
// selects it, else the row now at its place; the count is taken again where the grids
// knew it. Nothing held is let go of until all this has been read.
void DataSet::reread() {
    window_.forgetCounts();
    std::optional<DataRow> row;
    int index = -1;
    if (cur_ >= 0) {
        row = window_.byRowid(curRow_.rowid);
        if (row) {
            index = window_.positionOf(*row);
        } else {
            row = window_.firstAfter(curRow_);
            if (row && window_.positionOf(*row) == cur_) {
                index = cur_;
            } else {
                row = window_.readAt(cur_);
                if (row) index = cur_;
            }
        }
    } else {
        row = window_.readAt(0);
        if (row) index = 0;
    }
    // Where the table's tally answers, the whole list is counted as cheaply as the rows
    // the grids knew of.
    const bool countsAtOnce = window_.countsAtOnce();
    qint64 total = -1;
    if (counted_ || (cur_ >= 0 && !row) || (countsAtOnce && known_ > 0)) total = window_.countNow();
    if (!row && total > 0) {
        row = window_.readAt(static_cast<int>(total - 1));
        if (row) index = static_cast<int>(total - 1);
    }
    int rows = 0;
    if (counted_) rows = static_cast<int>(total);
    else if (known_ > 0) rows = countsAtOnce ? static_cast<int>(std::min<qint64>(total, known_)) : window_.countUpTo(known_);

    const int oldCur = cur_;
    const qint64 oldRowid = curRow_.rowid;
    window_.forget();
    if (counted_ && total >= 0) window_.setKnownCount(total);
    else if (rows < known_) window_.setKnownCount(rows);
    cur_ = row ? index : -1;
    curRow_ = row ? std::move(*row) : DataRow{};
    if (cur_ >= 0) {
        try {
            window_.holdAround(curRow_, cur_);
        } catch (const DbError&) {
            // only a cache: the grids read the block when they show it
        }
    }
    eof_ = bof_ = cur_ < 0;
    stale_ = false;
    errors_->succeeded();
    tellViews(std::max(rows, cur_ + 1));
    if (cur_ != oldCur || curRow_.rowid != oldRowid) emit afterScroll();
}

// The grids keep their place: told of rows added or gone at the end, and of every row's
// values changed, never reset.
void DataSet::tellViews(int rows) {
    if (rows > known_) {
        beginInsertRows({}, known_, rows - 1);
        known_ = rows;
        endInsertRows();
    } else if (rows < known_) {
        beginRemoveRows({}, rows, known_ - 1);
        known_ = rows;
        endRemoveRows();
    }
    if (known_ > 0 && !fields_.isEmpty()) emit dataChanged(index(0, 0), index(known_ - 1, columnCount() - 1));
}

}  // namespace core
