#pragma once
// What the program adds to each of its SQLite connections: the comparisons of its filters,
// of Locate and of its data sets' sort as SQL functions and a collation, so that SQL
// selects and orders rows exactly as the in-memory code does; and a count of the rows
// written to each table, so that data sets holding rows of a table know when to read
// them again.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <memory>

struct sqlite3;

namespace core {

// Registers on the connection:
//   filter_compare(value, op, literal)          filterCompare (filter_expression.h)
//   filter_like(value, pattern, negate)         filterLike
//   locate_match(value, wanted, partial, caseless)  locateMatches
//   collation SORTTEXT                          sortCompare, for texts
// and starts counting its writes (TableChanges). Done by openDatabaseFile; doing it again
// on the same connection does nothing.
void extendConnection(const QSqlDatabase& db);
// Stops counting a connection's writes; before it closes.
void releaseConnection(const QSqlDatabase& db);

// The writes to the tables of one connection.
class TableChanges : public QObject {
    Q_OBJECT
public:
    // The counter of an extended connection; nullptr for any other.
    static std::shared_ptr<TableChanges> of(const QSqlDatabase& db);

    // Goes up with every row inserted, updated or deleted in the table through this
    // connection, by any statement (a trigger's too), and with every rollback. A write
    // that SQLite does not report row by row (a DELETE without WHERE) counts for every
    // table.
    quint64 changesTo(const QString& table) { return changesToKey(key(table)); }
    // The same for a table named by its key (see key()), which the callers asking at
    // every read keep rather than build each time.
    quint64 changesToKey(const QByteArray& tableKey);
    static QByteArray key(const QString& table) { return table.toLower().toUtf8(); }

    // For the hooks only.
    explicit TableChanges(sqlite3* handle);
    void rowWritten(const char* table);
    void rolledBack();
    void detach() { handle_ = nullptr; }

signals:
    // Sent through the event loop after writes: once for all the writes made meanwhile.
    void changed();

private:
    void schedule();

    sqlite3* handle_;
    QHash<QByteArray, quint64> counts_;
    quint64 everything_ = 0;   // rollbacks and unreported writes
    quint64 hooked_ = 0;       // rows reported by the update hook
    quint64 seenHooked_ = 0;
    qint64 seenTotal_ = 0;     // SQLite's own count of changed rows
    bool scheduled_ = false;
};

}  // namespace core
