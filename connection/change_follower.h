#pragma once
// How the data sets hear of writes to their table, wherever they come from.
// TableChanges counts the writes of one connection per table (SQLite's update hook, its
// rollback hook, and a ROLLBACK TO reported by the savepoint that ran it) and the commits
// of other connections and processes (PRAGMA data_version, asked at most once per turn of
// the event loop, when a data set is about to answer). A ChangeFollower is one data set's
// view of them: whether its table changed since it last looked, and a signal after writes.
//
// Each extended connection's state (connection_state.h) owns its counter: it sets the hooks
// that feed it, asks it when a window of the program becomes active (an event filter of its
// own on the application), and detaches it when the connection closes. A counter held after
// that (by a data set, a follower) still answers: the close counted as one change more, no
// further change is counted, and it sends no signal any more.
//
// Threads: GUI thread only, like the connection. No call throws. The calls that may run SQL
// are named: checkOtherConnections (PRAGMA busy_timeout and data_version, never waiting for a
// lock), and through it checkAllConnections, ChangeFollower::changedSinceLastLook and
// checkOthers; the others read counts kept in memory (and SQLite's count of changed rows).
#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSqlDatabase>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace core {

class TableChanges : public QObject {
    Q_OBJECT
public:
    // The counter of an open extended connection; nullptr for any other. The counter lives
    // as long as its holders; it follows the connection until the connection closes.
    static std::shared_ptr<TableChanges> of(const QSqlDatabase& db);
    // A connection's ROLLBACK TO (SQLite's rollback hook does not see it): the savepoint
    // wrapper reports it here. Runs no SQL.
    static void rolledBackTo(const QSqlDatabase& db);

    // Goes up with every row inserted, updated or deleted in the table through this
    // connection, by any statement (a trigger's too), with every rollback, and with every
    // commit of another connection that PRAGMA data_version has shown. A write that SQLite
    // does not report row by row (a DELETE without WHERE) counts for every table.
    quint64 changesTo(const QString& table) { return changesToKey(key(table)); }
    quint64 changesToKey(const QByteArray& tableKey);
    static QByteArray key(const QString& table) { return table.toLower().toUtf8(); }
    // Asks whether another connection committed, once per turn of the event loop. It does
    // not wait for a lock: while another holds the database, it asks again at the next turn.
    // Runs PRAGMA busy_timeout and PRAGMA data_version on the connection, whose busy timeout
    // is 0 meanwhile and given back afterwards (raw_sqlite.h BusyTimeoutOff). Nothing once the
    // connection closed.
    void checkOtherConnections();
    // The same question asked now, whether or not it was asked in this turn: after a read
    // that must come from the state seen when the turn's question was asked.
    void checkOtherConnectionsNow();
    // Commits of other connections seen so far.
    quint64 otherCommits() const { return otherCommits_; }
    // Bumped wherever the writes cannot be told row by row: a rollback, a ROLLBACK TO, a
    // commit of another connection, rows changed unreported.
    quint64 untracked() const { return everything_; }
    // Rows reported written by statements themselves (not by their triggers).
    quint64 directRows() const { return direct_; }
    // Receivers of changed(), for tests.
    int listeners() const;

    // Asks every open extended connection (checkOtherConnections), as a window of the program
    // becoming active does; the connections are those Qt lists, their counters those their
    // states hold.
    static void checkAllConnections();

    // For the connection's state only (connection_state.h).
    explicit TableChanges(sqlite3* handle);
    ~TableChanges() override;
    void rowWritten(const char* table, bool direct);
    void rolledBack();
    // The connection closes: counts one change more (nothing held is taken as current),
    // sends no signal from now on, and never touches the handle again.
    void detach();

signals:
    // Sent through the event loop after writes: once for all the writes made meanwhile; not
    // once the connection closed.
    void changed();

private:
    void schedule();

    sqlite3* handle_;  // nullptr once the connection closed
    qint64 seenDataVersion_ = -1;
    bool checkedThisTurn_ = false;
    quint64 otherCommits_ = 0;
    std::unordered_map<QByteArray, quint64> counts_;  // by key(table); never erased from
    // The tables written last, as SQLite names them, with their counts in counts_ (whose
    // entries stay where they are), so that a row finds its table's count without a key made.
    struct Recent {
        QByteArray table;
        quint64* count;
    };
    std::vector<Recent> recent_;
    size_t nextRecent_ = 0;  // the entry to give up next once recent_ is full
    quint64 everything_ = 0;   // rollbacks, other connections' commits and unreported writes
    quint64 hooked_ = 0;       // rows reported by the pre-update hook
    quint64 direct_ = 0;       // of them, those written by a statement itself
    quint64 seenHooked_ = 0;
    qint64 seenTotal_ = 0;     // SQLite's own count of changed rows
    bool scheduled_ = false;
};

// One data set's view of the writes to its table. It connects to the connection's
// counter once, however often the data set is opened again. It holds the counter (shared)
// until stop or another follow: after the connection closed, it sees the close as one
// change and then nothing more.
class ChangeFollower : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Follows the table on the connection from now on.
    void follow(const QSqlDatabase& db, const QString& table);
    void stop();
    // Whether the table changed since the last call (or follow); asks other connections
    // first (at most once per turn of the event loop).
    bool changedSinceLastLook();
    // Takes the present count as seen (after the data set read its rows again).
    void look();
    // Asks whether another connection committed (once per turn of the event loop); a
    // commit seen sends changed() from the event loop. For a grid about to show rows, from
    // its const model methods. It is const because nothing of this follower changes (not
    // even what it has seen): what changes is the connection's, through the counter it
    // points to, which counts the commit, and the connection's busy timeout, set to 0 for
    // the question and given back.
    void checkOthers() const;
    // The same question asked now, even when it was asked in this turn (after a read that
    // must come from the state the turn began with). Runs the same SQL.
    void checkOthersNow() const;

signals:
    void changed();

private:
    std::shared_ptr<TableChanges> changes_;
    QMetaObject::Connection link_;
    QByteArray key_;
    quint64 seen_ = 0;
};

}  // namespace core
