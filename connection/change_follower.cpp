#include "connection/change_follower.h"

#include "connection/connection_state.h"
#include "connection/raw_sqlite.h"

#include <QSqlDatabase>
#include <QTimer>
#include <cstring>
#include <sqlite3.h>

namespace core {

// Starting from SQLite's present total keeps rows changed before the counter existed from counting
// as unreported.
TableChanges::TableChanges(sqlite3* handle) : handle_(handle), seenTotal_(sqlite3_total_changes64(handle)) {}

TableChanges::~TableChanges() = default;

std::shared_ptr<TableChanges> TableChanges::of(const QSqlDatabase& db) {
    const ConnectionState* state = ConnectionState::of(db);
    return state ? state->changes() : nullptr;
}

void TableChanges::checkAllConnections() {
    for (const QString& name : QSqlDatabase::connectionNames())
        if (const std::shared_ptr<TableChanges> changes = of(QSqlDatabase::database(name, false))) changes->checkOtherConnections();
}

void TableChanges::detach() {
    if (!handle_) return;
    handle_ = nullptr;
    ++everything_;
}

int TableChanges::listeners() const { return receivers(SIGNAL(changed())); }

quint64 TableChanges::changesToKey(const QByteArray& tableKey) {
    if (handle_) {
        // Rows that SQLite changed without reporting them one by one.
        const qint64 total = sqlite3_total_changes64(handle_);
        if (total != seenTotal_) {
            // If the total rose by 5 while the hook reported 3 rows, 2 went unreported, and since
            // their table is unknown every key's sum goes up.
            if (static_cast<quint64>(total - seenTotal_) > hooked_ - seenHooked_) {
                ++everything_;
                schedule();
            }
            seenTotal_ = total;
            seenHooked_ = hooked_;
        }
    }
    const auto it = counts_.find(tableKey);
    // A table with 4 hooked rows and 2 untracked changes gives 6; an unseen table gives just the
    // untracked count.
    return (it == counts_.end() ? 0 : it->second) + everything_;
}

void TableChanges::checkOtherConnections() {
    if (!handle_ || checkedThisTurn_) return;
    checkedThisTurn_ = true;
    QTimer::singleShot(0, this, [this] { checkedThisTurn_ = false; });
    checkOtherConnectionsNow();
}

void TableChanges::checkOtherConnectionsNow() {
    if (!handle_) return;
    qint64 version = -1;
    {
        const BusyTimeoutOff noWait(handle_);
        version = pragmaInteger(handle_, "PRAGMA data_version");
    }
    if (version < 0) return;  // locked by another: seen at a later turn
    // The first successful reading only sets the baseline; later differences count as commits of
    // others.
    if (seenDataVersion_ >= 0 && version != seenDataVersion_) {
        ++everything_;
        ++otherCommits_;
        schedule();
    }
    seenDataVersion_ = version;
}

void TableChanges::rowWritten(const char* table, bool direct) {
    quint64* count = nullptr;
    for (const Recent& r : recent_)
        if (std::strcmp(table, r.table.constData()) == 0) {
            count = r.count;
            break;
        }
    if (!count) {
        static constexpr size_t kRecent = 8;
        const QByteArray name(table);
        // The pointer stays valid because unordered_map never moves its nodes and counts_ is never
        // erased from.
        count = &counts_[name.toLower()];
        // Past 8 tables, slots are overwritten in turn; recent_ matches SQLite's spelling exactly,
        // counts_ by lowercase.
        if (recent_.size() < kRecent) recent_.push_back({name, count});
        else recent_[nextRecent_++ % kRecent] = {name, count};
    }
    ++*count;
    ++hooked_;
    if (direct) ++direct_;
    schedule();
}

void TableChanges::rolledBack() {
    ++everything_;
    schedule();
}

void TableChanges::rolledBackTo(const QSqlDatabase& db) {
    if (const auto changes = of(db)) changes->rolledBack();
}

void TableChanges::schedule() {
    // One queued emission covers every write until it runs.
    if (scheduled_ || !handle_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            if (handle_) emit changed();  // not after the connection closed
        },
        Qt::QueuedConnection);
}

void ChangeFollower::follow(const QSqlDatabase& db, const QString& table) {
    const std::shared_ptr<TableChanges> changes = TableChanges::of(db);
    // Reconnects only for a different counter, so repeated follows keep a single connection.
    if (changes != changes_) {
        disconnect(link_);
        changes_ = changes;
        if (changes_) link_ = connect(changes_.get(), &TableChanges::changed, this, &ChangeFollower::changed);
    }
    key_ = TableChanges::key(table);
    // The baseline is taken here, so only later writes report a change.
    look();
}

void ChangeFollower::stop() {
    disconnect(link_);
    changes_.reset();
}

bool ChangeFollower::changedSinceLastLook() {
    if (!changes_) return false;
    changes_->checkOtherConnections();
    const quint64 now = changes_->changesToKey(key_);
    if (now == seen_) return false;
    seen_ = now;
    return true;
}

void ChangeFollower::checkOthers() const {
    if (changes_) changes_->checkOtherConnections();
}

void ChangeFollower::checkOthersNow() const {
    if (changes_) changes_->checkOtherConnectionsNow();
}

void ChangeFollower::look() {
    if (changes_) seen_ = changes_->changesToKey(key_);
}

}  // namespace core
