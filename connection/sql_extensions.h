#pragma once
// What the program adds to each of its SQLite connections: the comparisons of its filters,
// of Locate and of its data sets' sort as SQL functions and a collation, so that SQL
// selects and orders rows exactly as the in-memory code does; and a count of the rows
// written to each table, so that data sets holding rows of a table know when to read
// them again.
#include "connection/change_follower.h"

#include <QSqlDatabase>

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

}  // namespace core
