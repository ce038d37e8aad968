// The windowed view as the table model of its grids. No method here lets an exception
// out: a row that cannot be read shows empty and the error is shown once (ReadErrors).
// The const ones emit nothing: what they find out (a block read, the table changed) is
// acted on from the event loop.
#include "connection/db_error.h"
#include "datasets/read_errors.h"
#include "datasets/windowed_view.h"

#include <QMetaMethod>
#include <algorithm>

namespace core {

int WindowedView::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : view_.known.rows(); }

// A row whose block is not held is read only when the table has not changed since the
// rows were read, and kept only when nothing changed while it was read: otherwise it would
// come from a newer state than the one rowCount() answers. It shows empty then, and the
// rows are read again at the next turn.
QVariant WindowedView::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Another program's commit is looked for once per turn; it shows at the next turn.
    follower_.checkOthers();
    const int row = index.row();
    const DataRow* r = nullptr;
    if (row == cur_ && cur_ >= 0) {
        r = &view_.current;
    } else if (const DataRow* held = view_.rows.held(row)) {
        r = held;
    } else if (!errors().holdingOff()) {
        try {
            if (changedSinceRead()) {
                followLater();
            } else {
                r = view_.rows.rowAt(row);
                errors().succeeded();
                // Another program may have committed since this turn's question: then the
                // block may hold its rows, and is not shown.
                follower_.checkOthersNow();
                if (changedSinceRead()) {
                    view_.rows.forgetBlocks();
                    r = nullptr;
                    followLater();
                }
            }
        } catch (const DbError& e) {
            errors().failed(e);
        } catch (const std::exception& e) {
            errors().failed(QString::fromLocal8Bit(e.what()));
        }
    }
    if (!r) return {};
    const QVariant& v = r->values[index.column()];
    return isNullValue(v) ? QVariant(QString()) : v;
}

bool WindowedView::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || state_ == State::Inactive || view_.known.counted()) return false;
    const std::optional<qint64> total = view_.rows.knownCount();
    return !total || view_.known.rows() < *total;
}

void WindowedView::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || errors().holdingOff()) return;
    try {
        follow();
        if (!canFetchMore(parent)) return;
        // Reads the block that holds the first row the grids do not know of yet; a short
        // block tells where the rows end.
        const int known = view_.known.rows();
        if (!hasRow(known) && !view_.rows.knownCount()) view_.rows.setKnownCount(known);
        const int blockRows = view_.rows.blockRows();
        const int blockEnd = (known / blockRows + 1) * blockRows;
        const std::optional<qint64> total = view_.rows.knownCount();
        growKnown(total ? static_cast<int>(std::min<qint64>(blockEnd, *total)) : blockEnd);
        errors().succeeded();
    } catch (const DbError& e) {
        errors().failed(e);
    }
}

void WindowedView::fetchAll() noexcept {
    if (state_ != State::Browse || errors().holdingOff()) return;
    try {
        follow();
        countRows();
        errors().succeeded();
    } catch (const DbError& e) {
        errors().failed(e);
    } catch (...) {
    }
}

bool WindowedView::changedSinceRead() const {
    if (!view_.stale && follower_.changedSinceLastLook()) view_.stale = true;
    return view_.stale;
}

// Posted, not emitted: the reading again runs at the next turn, and tells the views.
void WindowedView::followLater() const {
    if (followScheduled_) return;
    followScheduled_ = true;
    QMetaObject::invokeMethod(const_cast<WindowedView*>(this), &WindowedView::followNow, Qt::QueuedConnection);
}

void WindowedView::followNow() noexcept {
    followScheduled_ = false;
    followQuietly();
}

// From the event loop, where no caller can be told: a read that fails is shown once.
void WindowedView::followQuietly() noexcept {
    if (state_ == State::Inactive) return;
    try {
        follow();
        errors().succeeded();
    } catch (const DbError& e) {
        errors().failed(e);
    } catch (...) {
    }
}

void WindowedView::noteRowsRead(int first, int last) const {
    if (rowsToAnnounce_.empty())
        QMetaObject::invokeMethod(const_cast<WindowedView*>(this), &WindowedView::announceRowsRead, Qt::QueuedConnection);
    rowsToAnnounce_.emplace_back(first, last);
}

// Rows the grids are not told of are not announced.
void WindowedView::announceRowsRead() noexcept {
    std::vector<std::pair<int, int>> read;
    read.swap(rowsToAnnounce_);
    for (const auto& [first, last] : read) {
        const int end = std::min(last, view_.known.rows() - 1);
        if (end >= first) emit rowsRead(first, end);
    }
}

bool WindowedView::hasViews() const {
    static const QMetaMethod reset = QMetaMethod::fromSignal(&QAbstractItemModel::modelReset);
    return isSignalConnected(reset);
}

// A view that no grid shows follows the writes when it is next asked.
void WindowedView::onTableChanged() noexcept {
    if (hasViews()) followQuietly();
}

}  // namespace core
