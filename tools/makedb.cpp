// Builds the delivered county.db from the schema and the seed files:
//   makedb <data folder> <output file>
#include "countydb/schema.h"
#include "tools/database_file_builder.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tools::runDatabaseFileTool({"makedb", "<data folder>",
                                       [](const QSqlDatabase& db, const QString& dataDir) {
                                           core::createSchema(db);
                                           core::loadSeed(db, dataDir);
                                       }},
                                      argc, argv);
}
