#pragma once
// What the program adds to each of its SQLite connections: the comparisons of its filters,
// of Locate and of its data sets' sort as SQL functions and a collation, so that SQL
// selects and orders rows exactly as the in-memory code does. The connection's state
// (connection_state.h) registers them, with the hooks that count the rows written to each
// table.
//
// Threads: GUI thread only, on the program's connections; the functions themselves run
// inside the statements of the connection that calls them. Registering runs no SQL
// statement. Nothing here throws. The registrations last as long as the connection.
#include <QSqlDatabase>

struct sqlite3;

namespace core {

// Registers on the connection:
//   filter_compare(value, op, literal)          filterCompare (value_compare.h)
//   filter_like(value, pattern, negate)         filterLike
//   locate_match(value, wanted, partial, caseless)  locateMatches
//   collation SORTTEXT                          sortCompare, for texts
// The collation carries closeWatch: SQLite hands it to onClosed as the connection closes
// (or as SORTTEXT is registered again). False, with onClosed not called, where SQLite
// refused the collation.
bool registerSqlFunctions(sqlite3* handle, void* closeWatch, void (*onClosed)(void*));

// Registers the above on an open connection and starts counting its writes (TableChanges)
// and tallying (TableTally): ConnectionState::extend. Done by openDatabaseFile; doing it
// again on the same connection does nothing.
void extendConnection(const QSqlDatabase& db);
// Takes down what the connection keeps (ConnectionState::release); closeDatabase does it
// before it closes the connection.
void releaseConnection(const QSqlDatabase& db);

}  // namespace core
