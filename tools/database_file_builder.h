#pragma once
// The work the tools that build a delivered database file share: the command line
// "<tool> <input> <output file>", the database filled in a temporary file beside the
// output and compacted, then put in the output's place only when all of it worked.
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tools {

// Fills a new, empty database. Throws core::DbError when it cannot.
using FillDatabase = std::function<void(const QSqlDatabase& db)>;

// Builds the database file out: fills a new database in out + ".tmp" on a connection
// of the given name, compacts it, and renames it over out. On failure it throws
// core::DbError, leaves out as it was and removes the temporary file; the connection
// is gone either way.
void buildDatabaseFile(const QString& connectionName, const QString& out, const FillDatabase& fill);

// One tool: its name (the start of its messages and its connection's name), its input
// argument as the usage line shows it, and how it fills the database from that input.
struct DatabaseFileTool {
    const char* name;
    const char* inputArgument;
    std::function<void(const QSqlDatabase& db, const QString& input)> fill;
};

// The tool's main, run on its command line under an application object: 0 when the
// output was written; 1 when building failed, the reason on stderr; 2, with the usage
// line on stderr, when the command line does not hold exactly the input and the output.
int runDatabaseFileTool(const DatabaseFileTool& tool, int argc, char** argv);

}  // namespace tools
