/*
 * Runs the command's text on its named connection; the text is listed in history even when it
 * throws.
 */
#include "datasets/command.h"

#include "connection/database.h"
#include "datasets/named_connection.h"

namespace core {

int Command::execute(const QVariantList& values) {
    const QSqlDatabase db = namedConnection(connection_);
    history_ << text_;
    return execSql(db, text_, values);
}

}  // namespace core
