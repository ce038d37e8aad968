#pragma once
// The work done once at start: connect, open the data sets, bring an older database up
// to the current tables, rename counties to their current spellings and create the
// working folders.
// GUI thread, once, before the windows show. Everything here runs SQL on the data module's
// connection and throws DbError (a failing step leaves the tables as they were).
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

class TDm;

// The working folders beside the program, in the order they are created.
const QStringList& workingFolders();
// Creates the missing working folders (existing ones and their contents are kept).
void createWorkingFolders();

// Runs the nine upgrade steps in order; each step that is needed runs in one
// transaction, so a failing step leaves the tables as they were. Throws DbError.
void upgradeSchema(TDm& dm);

struct CountyRename {
    const char* sigla;
    const char* oldName;
    const char* newName;
};
// The county renames, in the order they are applied.
const std::vector<CountyRename>& countyRenames();
// Renames the county of a state (and that state's log rows of it); does nothing when
// the old name is not there.
void RenameCounty(TDm& dm, const QString& sigla, const QString& oldName, const QString& newName);
// Applies every rename when the database still holds a county "DE KALB".
void migrateCountyNames(TDm& dm);

// The whole start-up sequence: connect, open every data set, upgrade, migrate, first
// row of cty, working folders, and the end of a backup replacement in OLDVERSION that
// was cut short. Throws DbError naming the file when the database
// cannot be opened, or the failing step's error.
void runStartupWork(TDm& dm);

}  // namespace core
