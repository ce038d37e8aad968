#pragma once
// The tables of county.db as the program uses them today, and the seed rows that
// the delivered database starts with.
// Used by the start-up upgrade and the build tool that makes the delivered database, on
// the calling thread's own connection. createSchema and loadSeed run SQL and throw DbError;
// readCsv throws DbError on a bad seed file; the lists returned live for the program.
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace core {

// The database's user_version once its log is indexed (and its modes up to date).
constexpr int kSchemaVersion = 1;
// The CREATE statements of every table and index, in order.
QStringList schemaStatements();
// The indexes of LOG (created only where missing).
QStringList logIndexStatements();
// Creates every table and index on an empty database, at kSchemaVersion.
void createSchema(const QSqlDatabase& db);
// Fills a freshly created database with the delivered rows, read from the seed
// files in dataDir (counties.csv, states.csv, dxc.txt) plus the fixed award levels
// and the empty station row. Runs in one transaction.
void loadSeed(const QSqlDatabase& db, const QString& dataDir);

// Reads a seed file in CSV form: a header row, no quoted fields; one map per row.
// Throws DbError on a missing or empty file or a row of another width.
std::vector<QMap<QString, QString>> readCsv(const QString& path);

struct AwardLevel {
    const char* award;
    int counties;
    int states;
};
// The seven award levels with the counties and states each requires.
const std::vector<AwardLevel>& awardLevels();

}  // namespace core
