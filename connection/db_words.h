#pragma once
// A refusal of the database as a user is told it: what happened, what was not done and
// what to do, in words; never the statement nor the database driver's own texts.
// Any thread. Runs no SQL (it looks at the database's folder on disk); throws nothing.
#include <QString>

namespace core {

class DbError;

// The error in words. notDone says what was not done ("the QSO was not saved"), and may
// be empty when the caller says it itself. Another program holding the database, a full
// disk, a database or a folder that cannot be written (SQLite writes its journal beside
// the database), a file that cannot be opened, a damaged file and a disk error each have
// their own words; any other error gives its reason's first line without the driver's
// tail, then what was not done.
QString dbErrorInWords(const DbError& error, const QString& notDone);

}  // namespace core
