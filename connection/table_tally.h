#pragma once
// The rows of a table counted per value of a few of its columns (the log's QSOs per
// state and county), for one connection: read from the index that holds those columns,
// in the background once the program runs, then kept up to date from the rows SQLite
// reports written through the connection (before each row is written), so that counting
// a list of the log does not pass over the log. The counts are let go of where the
// connection cannot tell what changed: a rollback, a ROLLBACK TO, a commit of another
// connection, a statement undone after its rows were reported, a change of the table's
// columns; they are read again in the background as soon as the connection's counter of
// writes tells of such a change (TableChanges::changed), or when next asked for. Nothing
// tells which rows another connection changed, so its commit costs one pass over the index
// that holds the columns, which every list counted from the tally then waits for (ready)
// rather than counting over the table itself.
//
// The counts are a table of the connection named after the table with "_tally" added: the
// tallied columns, then rows_counted. A condition on the tallied columns holds for a row
// exactly where it holds for the row's values there, so it is tested once per value.
//
// The connection's state (connection_state.h) holds its tallies, hands them the rows its
// pre-update hook reports, and detaches them when the connection closes: a tally held after
// that (by a data set's rows) is no longer usable (ready and upToDate say false, covers says
// false, its table of counts is gone with the connection), and its background read has been
// stopped and waited for.
//
// Threads: GUI thread only, every member, except the background read's own work, which runs
// on a thread of its own started by readInBackground. That thread shares with the GUI thread
// exactly: the Background record (an atomic stop flag the GUI thread sets and the read
// tests between rows and in its busy handler, the std::thread the GUI thread joins, the
// answer the thread leaves there before it ends, read by the GUI thread only after joining
// it, and, under a mutex, whether the read ended or waits for another's lock), and a weak
// pointer to the tally, which the thread only copies into the call it posts.
// It reads the file on an SQLite connection of its own, from copies of the SQL texts and
// column names made on the GUI thread, and tells of its answer by a queued call to the
// application object, which runs on the GUI thread and takes the counts only if the tally
// still exists, the read is still its own and nothing was written meanwhile. The GUI thread
// never waits for the thread except to stop it, to take its answer (stopBackground, joined:
// from ready, arrived, detach and the destructor) or, in ready, to wait for counts it will
// take; and the thread never touches the tally, the program's connection or its handle.
//
// SQL on the program's connection: start (PRAGMA table_info and encoding, registering the
// table of counts), ready (PRAGMA table_info and encoding, and one pass over the table's index
// where the counts were let go of), covers (prepares probe statements, once per condition); upToDate asks PRAGMA
// data_version (TableChanges::checkOtherConnections). rowChanging reads the row the hook
// reports. readInBackground runs none there: its reads are on its own connection.
// Errors: ready throws DbError when the table cannot be read; nothing else throws.
// Lifetimes: of gives a shared tally, safe to hold past the connection's close; it is the
// connection's until the connection closes, and usable() says whether it still is. rows()
// gives a snapshot that stays valid while held.
#include <QHash>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace core {

class TableChanges;

class TableTally : public std::enable_shared_from_this<TableTally> {
public:
    // Counts the rows of the table on an extended connection per value of the columns;
    // false where the table or a column is missing, or the connection is not extended.
    // Doing it again for the same table does nothing.
    static bool start(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    // The tally of the table on the connection; nullptr if none.
    static std::shared_ptr<TableTally> of(const QSqlDatabase& db, const QString& table);

    // The table of counts, as SQL names it (a plain name, not quoted).
    QString source() const;
    // The table counted, as start was given it.
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    // Whether the SQL condition (as after WHERE, over the table) reads no column of the
    // table but the tallied ones and calls no function but those whose result follows
    // from their arguments alone. Then the condition may be tested on the table of counts.
    bool covers(const QString& condition);
    // Makes the counts up to date, reading them again where they were let go of; false
    // if the tally can no longer be used (the connection was released). A background read
    // under way is waited for and its counts taken, where they will be (nothing was written
    // since it began); else it is stopped and the counts are read here, in one pass over
    // the table's index. Throws DbError when the table cannot be read.
    bool ready();
    // Whether the counts are up to date, without reading the table here: where they were
    // let go of, they are read in the background and the answer is false (the caller
    // counts the table itself meanwhile).
    bool upToDate();
    // Reads the counts on a connection and a thread of its own, from the event loop's next
    // turn on, so that the first count asked for need not wait for them; a value of the
    // first column at a time, so that a write waits for a short read at most. They are
    // taken when they arrive only if no connection committed while they were read, this
    // connection wrote nothing meanwhile and holds no transaction open.
    void readInBackground();

    // For tests: whether counts are held, and whether a background read is under way (from
    // readInBackground until its answer is taken or it is stopped); the passes begun over
    // the table to read the counts (here or in the background).
    bool held() const { return valid_; }
    bool reading() const { return background_ != nullptr; }
    int passes() const { return passes_; }

    // For the connection's state and its hooks only.
    TableTally(std::shared_ptr<TableChanges> changes, QString table, QStringList columns);
    ~TableTally();
    const QByteArray& tableName() const { return tableUtf8_; }
    // A row about to be inserted, deleted or updated (SQLite's operation code).
    void rowChanging(sqlite3* handle, int op);
    // The connection closes: the background read is stopped (waited for), the counts let
    // go of, and the handle never touched again.
    void detach();
    // The rows of the table of counts: each tallied column's value, encoded, and its count.
    struct Row {
        std::string key;
        long long rows = 0;
    };
    std::shared_ptr<const std::vector<Row>> rows();
    const QString& declaration() const { return declaration_; }
    bool usable() const { return handle_ != nullptr; }

private:
    void letGo() { valid_ = false; }
    void adjust(const std::string& key, long long by);
    void readAgain();
    bool resolve();
    QByteArray readSql() const;
    // What this connection has done to the database, as far as the counts go.
    struct Stamp {
        long long total = 0;
        unsigned long long direct = 0, untracked = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    void take(const Stamp& stamp);
    using Counts = std::unordered_map<std::string, long long>;
public:
    // The table's columns as a background read found them.
    struct Shape {
        QByteArray table;
        QStringList names;  // the tallied ones
        std::vector<int> indexes;
        int tableColumns = 0;
    };
    struct Answer {
        Counts counts;
        Shape shape;
    };

private:
    struct Background;
    void arrived(const std::shared_ptr<Background>& background);
    void stopBackground();
    // Waits for the background read under way where its counts will be taken; whether
    // they were.
    bool awaitBackground();

    std::shared_ptr<TableChanges> changes_;
    sqlite3* handle_ = nullptr;
    QString table_;
    QByteArray tableUtf8_;
    QStringList columns_;
    std::vector<int> indexes_;  // the tallied columns' places in the table
    int tableColumns_ = 0;
    bool utf8_ = false;  // the database holds its texts as UTF-8
    QString declaration_;
    bool valid_ = false;
    Counts counts_;
    std::shared_ptr<Background> background_;
    std::shared_ptr<const std::vector<Row>> rows_;  // made from counts_ when asked
    std::string before_, after_;  // keys of the row being written, kept to save allocations
    Stamp seen_;
    int passes_ = 0;
    QMetaObject::Connection onChange_;  // to the connection's counter of writes
    QHash<QString, bool> covered_;
};

}  // namespace core
