// A static table following the commits of other connections and programs: its rows read
// again from the event loop, the grids told only of the rows that changed.
#include "connection/change_follower.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "datasets/read_errors.h"
#include "datasets/static_table.h"

#include <algorithm>

namespace core {

namespace {

// Whether two rows show the same: the same values (a null and an empty text apart), and
// over one table the same row.
bool sameRow(const DataRow& a, const DataRow& b, bool keyed) {
    if (keyed && a.rowid != b.rowid) return false;
    if (a.values.size() != b.values.size()) return false;
    for (int i = 0; i < a.values.size(); ++i) {
        const QVariant& x = a.values[i];
        const QVariant& y = b.values[i];
        if (isNullValue(x) != isNullValue(y)) return false;
        if (!isNullValue(x) && x != y) return false;
    }
    return true;
}

}  // namespace

// The counter is the connection's: a connection opened again has a new one. The commits
// seen before the rows were read are in them.
void StaticTable::watchCommits(const QSqlDatabase& db) {
    std::shared_ptr<TableChanges> changes = TableChanges::of(db);
    if (changes != changes_) {
        disconnect(changesLink_);
        changes_ = std::move(changes);
        if (changes_) changesLink_ = connect(changes_.get(), &TableChanges::changed, this, &StaticTable::followLater);
    }
    seenCommits_ = changes_ ? changes_->otherCommits() : 0;
}

void StaticTable::stopWatching() {
    disconnect(changesLink_);
    changes_.reset();
}

bool StaticTable::commitsUnseen() const { return changes_ && changes_->otherCommits() != seenCommits_; }

// The counter tells of every write of the connection; only another's commit is followed.
void StaticTable::followLater() {
    if (followScheduled_ || !commitsUnseen()) return;
    followScheduled_ = true;
    QMetaObject::invokeMethod(this, &StaticTable::followNow, Qt::QueuedConnection);
}

void StaticTable::followNow() noexcept {
    followScheduled_ = false;
    // An open edit is never lost: post and cancel look again.
    if (state_ != State::Browse || !commitsUnseen()) return;
    try {
        Read read = readRows(db());
        seenCommits_ = changes_ ? changes_->otherCommits() : seenCommits_;
        takeAgain(std::move(read));
        errors().succeeded();
    } catch (const DbError& e) {
        errors().failed(dbErrorInWords(e, QStringLiteral("another program's changes could not be shown")));
    } catch (const std::exception& e) {
        errors().failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
}

// The grids keep their place and their current row: the rows equal at the start and at the
// end stay, those between are told of as changed, and only the difference in their number as
// inserted or removed (after them; on each side of the current row where it is among them).
// New columns reset the grids, as a first read does.
void StaticTable::takeAgain(Read read) {
    const bool keyed = !read.table.isEmpty();
    const int oldCur = cur_;
    const qint64 oldRowid = currentRowid();
    int next = -1;
    if (oldCur >= 0 && keyed && !table_.isEmpty()) next = read.rows.indexOf(oldRowid);
    if (next < 0 && read.rows.size() > 0) next = std::clamp(oldCur, 0, read.rows.size() - 1);

    if (read.columns.names != fieldNames() || read.table != table_) {
        takeWhole(read);
        moveTo(next, true);
        return;
    }

    const int oldRows = rows_.size();
    const int newRows = read.rows.size();
    int same = 0;
    while (same < oldRows && same < newRows && sameRow(*rows_.at(same), *read.rows.at(same), keyed)) ++same;
    int sameEnd = 0;
    while (sameEnd < oldRows - same && sameEnd < newRows - same &&
           sameRow(*rows_.at(oldRows - 1 - sameEnd), *read.rows.at(newRows - 1 - sameEnd), keyed))
        ++sameEnd;
    const int oldMiddle = oldRows - same - sameEnd;
    const int newMiddle = newRows - same - sameEnd;
    const bool keptAmongChanged = keyed && oldCur >= same && oldCur < same + oldMiddle && next >= same &&
                                  next < same + newMiddle && read.rows.at(next)->rowid == oldRowid;
    if (keptAmongChanged) {
        // The current row stays among the rows that changed: those after it and those before
        // it are told of apart, so that the grids' current row is this one all along.
        const DataRow held = *rows_.at(oldCur);
        StaticRows between = StaticRows::joined(rows_, oldCur + 1, read.rows, next + 1);
        replaceRows(oldCur + 1, same + oldMiddle - oldCur - 1, same + newMiddle - next - 1, between);
        replaceRows(same, oldCur - same, next - same, read.rows);
        if (!sameRow(held, *rows_.at(next), true)) emit dataChanged(index(next, 0), index(next, columnCount() - 1));
    } else {
        replaceRows(same, oldMiddle, newMiddle, read.rows);
    }

    cur_ = next;
    if (cur_ < 0) eof_ = bof_ = true;
    else if (oldCur < 0) eof_ = bof_ = false;
    // Without a key, the row at the current place is another one where its values may have
    // changed, or rows came or went before it.
    bool moved = cur_ != oldCur;
    if (keyed) moved = moved || currentRowid() != oldRowid;
    else moved = moved || (cur_ >= same && (cur_ < same + newMiddle || newMiddle != oldMiddle));
    if (moved) emit afterScroll();
}

void StaticTable::replaceRows(int at, int held, int count, StaticRows& rows) {
    if (count > held) {
        beginInsertRows({}, at + held, at + count - 1);
        rows_.swap(rows);
        endInsertRows();
    } else if (count < held) {
        beginRemoveRows({}, at + count, at + held - 1);
        rows_.swap(rows);
        endRemoveRows();
    } else {
        rows_.swap(rows);
    }
    const int changed = std::min(held, count);
    if (changed > 0) emit dataChanged(index(at, 0), index(at + changed - 1, columnCount() - 1));
}

}  // namespace core
