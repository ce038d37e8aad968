#include "connection/connection_state.h"

#include "connection/change_follower.h"
#include "connection/database.h"
#include "connection/raw_sqlite.h"
#include "connection/sql_extensions.h"
#include "connection/table_tally.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <sqlite3.h>

namespace core {

// The collation's user data: SQLite deletes it as the connection closes, and tells the state
// it points to, if any; the state lets go of it first when it is taken down another way.
struct ConnectionState::CloseWatch {
    ConnectionState* state;
};

namespace {

// For a process that ends without destroying its QCoreApplication (std::exit): the
// connections still open are taken down before Qt's list of connections is destroyed. Made
// once a connection exists, so after that list, and so destroyed before it.
struct TakeDownAtExit {
    // Deleting a QSqlQuery needs a static object of Qt's own (once it is destroyed, Qt leaves
    // the query's result undeleted): made here first, it is destroyed after this one.
    TakeDownAtExit() { const QSqlQuery touch(static_cast<QSqlResult*>(nullptr)); }
    TakeDownAtExit(const TakeDownAtExit&) = delete;
    TakeDownAtExit& operator=(const TakeDownAtExit&) = delete;
    ~TakeDownAtExit() { ConnectionState::takeDownEveryConnection(); }
};

void takeDownAtExit() {
    // The QCoreApplication destructor runs its routines in the reverse order of their
    // addition: added (again) after Qt's own, which closes the connections, this one runs
    // before it.
    qRemovePostRoutine(ConnectionState::takeDownEveryConnection);
    qAddPostRoutine(ConnectionState::takeDownEveryConnection);
    static const TakeDownAtExit atExit;
}

}  // namespace

ConnectionState::ConnectionState(QSqlDriver* driver, sqlite3* handle) : QObject(driver), handle_(handle) {
    setObjectName(QStringLiteral("ConnectionState"));
}

ConnectionState::~ConnectionState() {
    // Deleted with its driver, which closed the connection first: where SQLite told of the
    // close, all is down already. Where it did not, an extended connection is still open
    // (its close failed) and is taken down as such; any other is taken as closed.
    takeDown(closeWatch_ != nullptr);
}

ConnectionState* ConnectionState::find(const QSqlDriver* driver) {
    return driver ? driver->findChild<ConnectionState*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ConnectionState* ConnectionState::of(const QSqlDatabase& db) {
    ConnectionState* s = find(db.driver());
    if (!s || s->exited_) return nullptr;
    sqlite3* const h = sqliteHandle(db);
    if (h != s->handle_) {
        // Closed, and perhaps opened again, without closeDatabase and unseen (a connection
        // that is not extended cannot tell): what was kept belongs to the old handle.
        s->takeDown(false);
        s->handle_ = h;
    }
    return s->handle_ ? s : nullptr;
}

ConnectionState* ConnectionState::obtain(const QSqlDatabase& db) {
    if (ConnectionState* s = of(db)) return s;
    sqlite3* const h = sqliteHandle(db);
    QSqlDriver* const driver = db.driver();
    if (!h || find(driver) || driver->thread() != QThread::currentThread()) return nullptr;
    takeDownAtExit();
    return new ConnectionState(driver, h);
}

void ConnectionState::release(const QSqlDatabase& db) {
    ConnectionState* s = find(db.driver());
    if (!s) return;
    s->takeDown(s->handle_ && sqliteHandle(db) == s->handle_);
    delete s;
}

void ConnectionState::takeDownEveryConnection() {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        ConnectionState* s = find(db.driver());
        if (!s) continue;
        s->takeDown(s->handle_ && sqliteHandle(db) == s->handle_);
        s->exited_ = true;
    }
}

void ConnectionState::takeDown(bool open) {
    sqlite3* const h = handle_;
    if (!h) return;
    handle_ = nullptr;
    // Nothing of the connection or the application calls into this object any more.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    if (closeWatch_) {
        closeWatch_->state = nullptr;
        closeWatch_ = nullptr;
    }
    if (open && hooked_) {
        sqlite3_preupdate_hook(h, nullptr, nullptr);
        sqlite3_rollback_hook(h, nullptr, nullptr);
    }
    // The connection waits by a plain busy timeout again.
    if (open && busyHandled_) sqlite3_busy_timeout(h, busyTimeout_);
    busyHandled_ = false;
    hooked_ = false;
    // The tallies: their background reads stopped (waited for), then let go of.
    for (const std::shared_ptr<TableTally>& t : tallies_) t->detach();
    tallies_.clear();
    // The write counter: whoever still holds it sees one change more, and no signal.
    if (changes_) changes_->detach();
    changes_.reset();
    // The kept statements finalised (Qt's driver finalised them already where the
    // connection closed); those lent out go on with their CachedQuery.
    statements_.reset();
    transactionOpen_ = false;
}

void ConnectionState::extend() {
    if (!handle_ || changes_) return;
    auto* watch = new CloseWatch{this};
    if (registerSqlFunctions(handle_, watch, &ConnectionState::onClosed))
        closeWatch_ = watch;
    else
        delete watch;  // SQLite does not call the destructor of a collation it refused
    changes_ = std::make_shared<TableChanges>(handle_);
    sqlite3_preupdate_hook(handle_, &ConnectionState::onRowChanging, this);
    sqlite3_rollback_hook(handle_, &ConnectionState::onRollback, this);
    hooked_ = true;
    adoptBusyTimeout();
    // A window of the program becoming active: another program may have changed the
    // database meanwhile.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void ConnectionState::setBusyTimeout(int milliseconds) {
    if (!handle_) return;
    busyTimeout_ = std::max(0, milliseconds);
    sqlite3_busy_handler(handle_, &ConnectionState::onBusy, this);
    busyHandled_ = true;
}

void ConnectionState::adoptBusyTimeout() {
    if (!handle_) return;
    setBusyTimeout(static_cast<int>(pragmaInteger(handle_, "PRAGMA busy_timeout", 0)));
}

int ConnectionState::onBusy(void* self, int count) {
    auto* s = static_cast<ConnectionState*>(self);
    if (s->busyGaveUp_ || waitingOff() || s->busyTimeout_ <= 0) return 0;
    using namespace std::chrono;
    const qint64 now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    if (count == 0) s->busySince_ = now;
    const qint64 left = s->busySince_ + s->busyTimeout_ - now;
    if (left <= 0) {
        // Waited in vain: nothing more waits before the event loop's next turn.
        s->busyGaveUp_ = true;
        s->busyGaveUpLevel_ = QThread::currentThread()->loopLevel();
        s->endBusyTurnLater(0);
        return 0;
    }
    // Short naps first, as SQLite's own timeout takes them.
    static constexpr int kNaps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int nap = count < int(std::size(kNaps)) ? kNaps[count] : 100;
    sqlite3_sleep(static_cast<int>(std::min<qint64>(nap, left)));
    return 1;
}

void ConnectionState::endBusyTurnLater(int delayMs) {
    QTimer::singleShot(delayMs, this, [this] {
        // A box shown meanwhile (an event loop inside the one that gave up) belongs to the
        // same click or key: the turn ends once that loop has returned.
        if (QThread::currentThread()->loopLevel() > busyGaveUpLevel_) endBusyTurnLater(50);
        else busyGaveUp_ = false;
    });
}

bool ConnectionState::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::ApplicationActivate || event->type() == QEvent::WindowActivate) && changes_)
        changes_->checkOtherConnections();
    return QObject::eventFilter(watched, event);
}

StatementCache& ConnectionState::checkedStatements(bool checkSchema) {
    StatementCache& c = statements_;
    // The schema is read again only where it may have changed: a statement of this
    // connection changed it, or another connection committed; a kept statement that Qt
    // prepared for other columns is never used.
    if (changes_) changes_->checkOtherConnections();
    const quint64 commits = changes_ ? changes_->otherCommits() : 0;
    if (!changes_ || checkSchema || c.schemaVersion < 0 || c.ownSchemaChange || commits != c.otherCommits) {
        qint64 version = -1;
        {
            const BusyTimeoutOff noWait(handle_);
            version = pragmaInteger(handle_, "PRAGMA schema_version");
        }
        if (c.schemaVersion != version || version < 0) {
            c.drop();
            c.schemaVersion = version;
        }
        c.ownSchemaChange = false;
        c.otherCommits = commits;
    }
    return c;
}

std::shared_ptr<TableTally> ConnectionState::tally(const QString& table) const {
    for (const std::shared_ptr<TableTally>& t : tallies_)
        if (t->table().compare(table, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

void ConnectionState::addTally(std::shared_ptr<TableTally> tally) { tallies_.push_back(std::move(tally)); }

// Every row about to be inserted, updated or deleted, by a statement or its triggers.
void ConnectionState::onRowChanging(void* self, sqlite3* handle, int op, const char* database, const char* table, long long,
                                    long long) {
    auto* s = static_cast<ConnectionState*>(self);
    if (!s->changes_) return;
    s->changes_->rowWritten(table, sqlite3_preupdate_depth(handle) == 0);
    if (std::strcmp(database, "main") != 0) return;
    for (const std::shared_ptr<TableTally>& t : s->tallies_)
        if (sqlite3_stricmp(t->tableName().constData(), table) == 0) t->rowChanging(handle, op);
}

void ConnectionState::onRollback(void* self) {
    if (const std::shared_ptr<TableChanges>& changes = static_cast<ConnectionState*>(self)->changes_) changes->rolledBack();
}

void ConnectionState::onClosed(void* watch) {
    auto* w = static_cast<CloseWatch*>(watch);
    ConnectionState* s = w->state;
    delete w;
    if (!s) return;
    s->closeWatch_ = nullptr;
    s->takeDown(false);  // inside sqlite3_close: the handle is not touched
}

}  // namespace core
