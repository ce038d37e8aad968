#include "datasets/command.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QSqlDatabase>

namespace core {

int Command::execute(const QVariantList& values) {
    if (!QSqlDatabase::contains(connection_))
        throw DbError(QStringLiteral("The database connection %1 is not open.").arg(connection_));
    history_ << text_;
    return execSql(QSqlDatabase::database(connection_, false), text_, values);
}

}  // namespace core
