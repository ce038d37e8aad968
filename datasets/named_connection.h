#pragma once
// The database connection a data set reads through, by its name.
// GUI thread only (Qt's connections belong to the thread that made them). Runs no SQL.
#include <QSqlDatabase>
#include <QString>

namespace core {

// The named connection, without opening it; throws DbError when no such connection is open.
QSqlDatabase namedConnection(const QString& name);

}  // namespace core
