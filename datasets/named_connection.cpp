/*
 * Returns the connection registered under the name, unopened, or throws DbError when there is
 * none.
 */
#include "datasets/named_connection.h"

#include "connection/db_error.h"

namespace core {

QSqlDatabase namedConnection(const QString& name) {
    if (!QSqlDatabase::contains(name)) throw DbError(QStringLiteral("The database connection %1 is not open.").arg(name));
    return QSqlDatabase::database(name, false);
}

}  // namespace core
