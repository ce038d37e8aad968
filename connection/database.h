#pragma once
// Opening the SQLite database file and small helpers over one connection:
// statements with bound values, transactions, and the columns a table declares.
//
// Threads: GUI thread only (the thread that opened the connection), except bindable,
// declaredWidth and copyDatabaseFile, which any thread may call.
// SQL: every call that takes a QSqlDatabase may run SQL on it (a CachedQuery, tableColumns
// and a Transaction also ask PRAGMA schema_version or data_version without waiting for a
// lock); sqliteHandle, forgetCachedStatements, bindable and declaredWidth run none.
// Errors: DbError where a function says it throws; functions that say nothing throw nothing.
// What the connection keeps (statements, column lists, write counter, tallies) lives in its
// ConnectionState (connection_state.h) and goes with the connection.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;

namespace core {

// The SQLite handle of an open connection; nullptr for any other. Valid while the
// connection stays open: closeDatabase (or any close) ends it. Runs no SQL.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Opens an existing database file read-write under the given connection name, closing a
// connection of that name first (closeDatabase), and extends it (sql_extensions.h): the
// program's SQL functions, the write counter, and the state that holds what the connection
// keeps. Never creates a file: a missing or unreadable file throws DbError naming it.
// Runs SQL (a probe read, PRAGMA foreign_keys).
QSqlDatabase openDatabaseFile(const QString& path, const QString& connectionName);
// Closes and removes the named connection if it exists. What it kept is taken down first,
// in order (ConnectionState): hooks unset, background reads stopped, tallies and write
// counter detached (holders see no signal from them any more), kept statements finalised;
// a transaction still open is rolled back by the close. Then QSqlDatabase's removeDatabase.
// Throws nothing.
void closeDatabase(const QString& connectionName);
// Copies the database file source into a new file target through SQLite's online
// backup, on a connection of its own: the copy holds what was committed, whatever the
// program's connections are doing. An existing target is replaced. False, with the
// reason in error, when the copy could not be made (no target file is left then).
// Any thread; throws nothing.
bool copyDatabaseFile(const QString& source, const QString& target, QString* error = nullptr);

// The value as it is bound to a statement: a null text becomes an empty text, so that
// texts are never stored as NULL by accident (an invalid QVariant still means NULL).
QVariant bindable(const QVariant& value);

// Runs one statement with positional values; throws DbError on failure.
// Returns the number of rows changed.
int execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Runs a query expected to return one value (or none: invalid QVariant); throws DbError on
// failure.
QVariant queryValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// A prepared statement of the connection, reused by the text of its SQL: a statement
// run again and again (the queries of the data sets, at every keystroke) is parsed and
// planned once. Each connection keeps its most recently used statements; they are
// dropped when the schema changes and when the connection closes. The statement is
// lent for the lifetime of this object and reset when it is given back, so that no
// kept statement holds a read transaction open. A statement still lent out is not lent
// twice: a second user of the same text gets one of its own. Dropped while lent (the
// connection closed), the statement stays this object's, finalised where the connection
// closed: exec then throws.
class CachedQuery {
public:
    // Throws DbError when the SQL cannot be prepared.
    CachedQuery(const QSqlDatabase& db, const QString& sql);
    ~CachedQuery();
    CachedQuery(const CachedQuery&) = delete;
    CachedQuery& operator=(const CachedQuery&) = delete;

    // Binds the values to the placeholders in order and runs the statement; throws
    // DbError on failure.
    void exec(const QVariantList& values = {});
    // The statement; the reference lives as long as this CachedQuery, its rows until the
    // next exec.
    QSqlQuery& query() { return *query_; }
    QSqlQuery* operator->() { return query_; }

private:
    QSqlDatabase db_;
    QString sql_;
    QSqlQuery* query_ = nullptr;  // the kept statement, or own_
    std::unique_ptr<QSqlQuery> own_;  // a statement not kept, or dropped by the connection while lent here
};
// Statements kept for the named connection at most.
constexpr int kCachedStatements = 48;
// Drops the statements and column lists kept for the named connection (statements lent
// out stay with their CachedQuery). Runs no SQL; throws nothing.
void forgetCachedStatements(const QString& connectionName);

struct ColumnInfo {
    QString name;
    QString declaredType;  // as written in the schema, e.g. "VARCHAR(20)"
    int width = 0;         // declared text width, 0 when none
    QString collation;     // the column's collating sequence ("NOCASE", "BINARY")
};
// The columns of a table in their order; empty when the table does not exist. They are
// read once per table and kept with the connection's statements until the schema changes.
// Returned by value. Throws DbError for a table name that is not a plain identifier, a
// connection that is not open, or a schema that cannot be read.
std::vector<ColumnInfo> tableColumns(const QSqlDatabase& db, const QString& table);
// Width in brackets of a declared type such as "VARCHAR(20)", 0 when none.
int declaredWidth(const QString& declaredType);
// Names of the user tables (system tables excluded); throws DbError on failure.
QStringList userTables(const QSqlDatabase& db);
// True when the database has a user table of that name (without regard to case); throws
// DbError on failure.
bool TableExists(const QSqlDatabase& db, const QString& table);

// A transaction that rolls back unless committed. Nested use joins the outer one (the
// connection's state knows whether one is open). The constructor throws DbError when the
// transaction cannot begin, commit when it cannot commit (it is rolled back then). A
// transaction whose connection closed meanwhile rolls nothing back on another connection
// of the same name.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    void ended();

    QSqlDatabase db_;
    sqlite3* handle_ = nullptr;  // the connection it began on
    bool owner_ = false;
    bool done_ = false;
};

// A savepoint that is rolled back to unless released; the data sets are told of the
// rollback. The name is an identifier of the caller's (quoted here). The constructor,
// release and rollback throw DbError on failure; the destructor throws nothing.
class Savepoint {
public:
    Savepoint(const QSqlDatabase& db, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();
    void rollback();

private:
    QSqlDatabase db_;
    QString name_;
    bool done_ = false;
};

}  // namespace core
