#include "connection/change_follower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <set>
#include <sqlite3.h>

namespace core {

namespace {

std::set<TableChanges*>& liveCounters() {
    static std::set<TableChanges*> s;
    return s;
}

// A window of the program becoming active: the user may have changed the database
// elsewhere meanwhile.
class ActivationWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ApplicationActivate || event->type() == QEvent::WindowActivate)
            TableChanges::checkAllConnections();
        return false;
    }
};

void watchActivation() {
    static QObject* watch = nullptr;
    if (watch || !QCoreApplication::instance()) return;
    watch = new ActivationWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
    QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
}

}  // namespace

TableChanges::TableChanges(sqlite3* handle) : handle_(handle), seenTotal_(sqlite3_total_changes64(handle)) {
    liveCounters().insert(this);
    watchActivation();
}

void TableChanges::checkAllConnections() {
    for (TableChanges* c : liveCounters()) c->checkOtherConnections();
}

TableChanges::~TableChanges() {
    detach();
    liveCounters().erase(this);
}

void TableChanges::detach() {
    if (dataVersion_) sqlite3_finalize(dataVersion_);
    if (busyTimeout_) sqlite3_finalize(busyTimeout_);
    dataVersion_ = busyTimeout_ = nullptr;
    handle_ = nullptr;
}

int TableChanges::listeners() const { return receivers(SIGNAL(changed())); }

quint64 TableChanges::changesToKey(const QByteArray& tableKey) {
    if (handle_) {
        // Rows that SQLite changed without reporting them one by one.
        const qint64 total = sqlite3_total_changes64(handle_);
        if (total != seenTotal_) {
            if (static_cast<quint64>(total - seenTotal_) > hooked_ - seenHooked_) {
                ++everything_;
                schedule();
            }
            seenTotal_ = total;
            seenHooked_ = hooked_;
        }
    }
    return counts_.value(tableKey) + everything_;
}

void TableChanges::checkOtherConnections() {
    if (!handle_ || checkedThisTurn_) return;
    checkedThisTurn_ = true;
    QTimer::singleShot(0, this, [this] { checkedThisTurn_ = false; });
    if (!dataVersion_ && sqlite3_prepare_v2(handle_, "PRAGMA data_version", -1, &dataVersion_, nullptr) != SQLITE_OK) {
        dataVersion_ = nullptr;
        return;
    }
    if (!busyTimeout_ && sqlite3_prepare_v2(handle_, "PRAGMA busy_timeout", -1, &busyTimeout_, nullptr) != SQLITE_OK) {
        busyTimeout_ = nullptr;
        return;
    }
    // The connection's own busy timeout is given back afterwards.
    const int timeout = sqlite3_step(busyTimeout_) == SQLITE_ROW ? sqlite3_column_int(busyTimeout_, 0) : 0;
    sqlite3_reset(busyTimeout_);
    sqlite3_busy_timeout(handle_, 0);
    const int rc = sqlite3_step(dataVersion_);
    const qint64 version = rc == SQLITE_ROW ? sqlite3_column_int64(dataVersion_, 0) : -1;
    sqlite3_reset(dataVersion_);
    sqlite3_busy_timeout(handle_, timeout);
    if (version < 0) return;  // locked by another: seen at a later turn
    if (seenDataVersion_ >= 0 && version != seenDataVersion_) {
        ++everything_;
        ++otherCommits_;
        schedule();
    }
    seenDataVersion_ = version;
}

void TableChanges::rowWritten(const char* table, bool direct) {
    QByteArray key(table);
    ++counts_[key.toLower()];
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
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void ChangeFollower::follow(const QSqlDatabase& db, const QString& table) {
    const std::shared_ptr<TableChanges> changes = TableChanges::of(db);
    if (changes != changes_) {
        disconnect(link_);
        changes_ = changes;
        if (changes_) link_ = connect(changes_.get(), &TableChanges::changed, this, &ChangeFollower::changed);
    }
    key_ = TableChanges::key(table);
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

void ChangeFollower::look() {
    if (changes_) seen_ = changes_->changesToKey(key_);
}

}  // namespace core
