#pragma once
// The program's folder: where county.db, Calls.dat, the working folders and the
// import reports live. It is the executable's folder; tests point it elsewhere.
#include <QString>

namespace core {

// The program's folder, without a trailing separator.
QString programFolder();
// Tests (and only tests) run the program in another folder.
void setProgramFolder(const QString& folder);
// folder + "/" + name, where an existing entry whose name differs only in case
// is used in place of name (file names are matched without regard to case).
QString resolvePath(const QString& folder, const QString& name);
// resolvePath(programFolder(), name).
QString programPath(const QString& name);

}  // namespace core
