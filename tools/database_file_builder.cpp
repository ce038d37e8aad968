/*
 * Builds a database file for a command-line tool. runDatabaseFileTool checks for exactly two
 * arguments, then hands buildDatabaseFile the tool's fill, with the tool's name as the connection
 * name. buildDatabaseFile runs fillFile on a temporary file beside the output and moves it into
 * place only when filling succeeded. fillFile owns the SQLite connection from adding to removing,
 * so no connection of that name survives a run.
 */
#include "tools/database_file_builder.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QFile>
#include <cstdio>
#include <exception>

namespace tools {

namespace {

// Fills and compacts the database file on a connection of its own, closed and removed
// again however the filling ends.
void fillFile(const QString& connectionName, const QString& file, const FillDatabase& fill) {
    // The failure is held rather than thrown at once, so that db goes out of scope and closes
    // before removeDatabase runs; removing a connection while a QSqlDatabase handle to it still
    // exists leaves it in use.
    std::exception_ptr failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        try {
            // A failed open goes through the same catch, so even a file that cannot be created
            // still has its connection removed.
            if (!db.open()) throw core::DbError(QStringLiteral("cannot create ") + file);
            fill(db);
            core::execSql(db, QStringLiteral("VACUUM"));
        } catch (...) {
            failure = std::current_exception();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Whatever was caught is rethrown unchanged, DbError or not, but only after the connection is
    // gone.
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void buildDatabaseFile(const QString& connectionName, const QString& out, const FillDatabase& fill) {
    const QString tmp = out + QStringLiteral(".tmp");
    // A temporary file left by an earlier run is deleted, so the fill starts on an empty database.
    QFile::remove(tmp);
    try {
        fillFile(connectionName, tmp, fill);
        // The old output is removed first because QFile::rename does not replace an existing file.
        QFile::remove(out);
        if (!QFile::rename(tmp, out)) throw core::DbError(QStringLiteral("cannot write ") + out);
    } catch (const core::DbError&) {
        QFile::remove(tmp);
        throw;
    }
}

int runDatabaseFileTool(const DatabaseFileTool& tool, int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s <output file>\n", tool.name, tool.inputArgument);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        buildDatabaseFile(QString::fromLatin1(tool.name), out, [&](const QSqlDatabase& db) { tool.fill(db, input); });
    } catch (const core::DbError& e) {
        std::fprintf(stderr, "%s: %s\n", tool.name, qPrintable(e.message()));
        return 1;
    }
    return 0;
}

}  // namespace tools
