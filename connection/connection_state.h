#pragma once
// Everything the program keeps for one open SQLite connection, in one object that lives and
// dies with the connection: the kept statements and column lists (StatementCache), whether a
// Transaction is open, the program's extensions (SQL functions and collation, the pre-update
// and rollback hooks), the write counter (TableChanges) with the question to other
// connections when a window of the program becomes active, and the tallies (TableTally) with
// their background reads.
//
// The object is a child of the connection's QSqlDriver, found from any QSqlDatabase of the
// connection; there is no list of connections of its own. It is taken down, in this order:
// its hooks unset and the application's event filter removed (nothing of the connection
// calls into it any more), the tallies' background reads stopped and the tallies detached,
// the write counter detached (a data set still holding it sees one change more, and no
// signal), the kept statements finalised (those lent out go on with their CachedQuery), the
// transaction forgotten. That happens
//   - in closeDatabase, before the connection closes (release);
//   - when the connection closes any other way (QSqlDatabase::close, removeDatabase, Qt's
//     own clean-up of the connections left open, which the QCoreApplication destructor and
//     the end of the process run): SQLite tells it as it closes, through the collation's
//     destructor, and nothing then touches the closed handle;
//   - at exit, for every connection still open: before Qt's clean-up, from a routine of the
//     QCoreApplication destructor, and from the destruction of static objects when the
//     process ends without it (std::exit); SQLite's own journal undoes a transaction left
//     open. No SQL is run then. (Qt closes and deletes the driver of a connection left open
//     only where no QSqlDatabase of it is held any more: in the QCoreApplication destructor,
//     or as its list of connections is destroyed; a connection still held is never closed,
//     and this take-down is all that happens to it.)
// The busy timeout of an extended connection is waited by a busy handler of the state: once a
// statement has waited the whole timeout in vain (another program holds the database), the
// statements that follow in the same turn of the event loop give up at once, so that one
// click or key costs one timeout, not one per statement; the next turn waits again. A
// message box shown meanwhile (an event loop inside that turn) is part of the same turn. A
// connection that meets no lock waits normally, however many statements it runs.
//
// A connection opened elsewhere (not through openDatabaseFile) gets a state on first use, for
// its statements and transactions only; a close by hand is seen there at the next use.
//
// Threads: GUI thread only (the thread of the connection's driver), like the connection.
// SQL: checkedStatements runs PRAGMA data_version and schema_version (never waiting for a
// lock); extend registers functions and hooks and, with adoptBusyTimeout, runs PRAGMA
// busy_timeout; taking down runs none (it unsets hooks and
// finalises statements). Nothing here throws.
// Lifetimes: the state (from of and obtain) lives as long as the connection's driver at
// most, and is deleted by closeDatabase: use it within the call that found it, never keep
// it. What it shares (the write counter, the tallies) outlives it safely, detached.
#include "connection/statement_cache.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlDriver;
struct sqlite3;

namespace core {

class TableChanges;
class TableTally;

class ConnectionState : public QObject {
    Q_OBJECT
public:
    // The state of an open SQLite connection; nullptr for any other connection, for one that
    // has none yet, and at exit once taken down.
    static ConnectionState* of(const QSqlDatabase& db);
    // The same, made on first use for an open SQLite connection.
    static ConnectionState* obtain(const QSqlDatabase& db);
    // Takes the connection's state down while the connection is still open, and deletes it;
    // closeDatabase does so before it closes the connection.
    static void release(const QSqlDatabase& db);
    // Takes down the state of every connection still open; at exit (see above).
    static void takeDownEveryConnection();

    // The SQLite handle the state is kept for; nullptr once taken down.
    sqlite3* handle() const { return handle_; }

    // Registers the program's SQL functions and collation (sql_extensions.h), sets the
    // pre-update and rollback hooks, starts counting writes (TableChanges) and asking other
    // connections when a window of the program becomes active. Again on the same connection:
    // nothing.
    void extend();

    // The connection's busy timeout, in milliseconds, waited by the state's busy handler (see
    // above); set by openDatabaseFile, and again after a PRAGMA busy_timeout run by execSql.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeout_; }
    // Takes the plain busy timeout the connection has now (set as it opened, or by a PRAGMA
    // busy_timeout, which replaced the state's handler): the state's handler waits it from
    // here on. Runs PRAGMA busy_timeout.
    void adoptBusyTimeout();

    // The kept statements, emptied first where the schema may have changed: this connection
    // changed it, another connection committed, or checkSchema. Runs PRAGMA data_version and
    // PRAGMA schema_version without waiting for another connection's lock.
    StatementCache& checkedStatements(bool checkSchema);
    // The kept statements as they are.
    StatementCache& statements() { return statements_; }
    // A statement of this connection changes the schema: its kept column lists are read
    // again before they are used.
    void noteSchemaChange() { statements_.ownSchemaChange = true; }

    // Whether a Transaction is open on the connection (nested ones join it).
    bool transactionOpen() const { return transactionOpen_; }
    void setTransactionOpen(bool open) { transactionOpen_ = open; }

    // The write counter of an extended connection; nullptr for any other.
    const std::shared_ptr<TableChanges>& changes() const { return changes_; }
    // The tally of the table (without regard to case), nullptr if none.
    std::shared_ptr<TableTally> tally(const QString& table) const;
    // A tally started on the connection (TableTally::start): its rows are reported to it.
    void addTally(std::shared_ptr<TableTally> tally);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CloseWatch;

    ConnectionState(QSqlDriver* driver, sqlite3* handle);
    ~ConnectionState() override;
    static ConnectionState* find(const QSqlDriver* driver);
    // Takes everything down (see above). open: the handle is still the connection's, and
    // the hooks are unset on it; else the connection closed and the handle is not touched.
    void takeDown(bool open);
    static void onRowChanging(void* self, sqlite3* handle, int op, const char* database, const char* table, long long, long long);
    static void onRollback(void* self);
    static void onClosed(void* watch);
    static int onBusy(void* self, int count);
    // Statements wait again once the event loop that gave up takes its next turn.
    void endBusyTurnLater(int delayMs);

    sqlite3* handle_ = nullptr;
    bool exited_ = false;
    bool transactionOpen_ = false;
    bool hooked_ = false;
    bool busyHandled_ = false;     // the busy handler is the state's
    int busyTimeout_ = 0;
    qint64 busySince_ = 0;         // when the statement waiting now met the lock (steady clock, ms)
    bool busyGaveUp_ = false;      // a statement waited in vain in this turn of the event loop
    int busyGaveUpLevel_ = 0;      // the level of the event loop it did so in
    CloseWatch* closeWatch_ = nullptr;  // owned by SQLite, which deletes it as the connection closes
    StatementCache statements_;
    std::shared_ptr<TableChanges> changes_;
    std::vector<std::shared_ptr<TableTally>> tallies_;
};

}  // namespace core
