// Builds the delivered zipcodes.db from its seed file:
//   makezipdb <data/zipcodes.csv> <output file>
#include "countydb/zip_table.h"
#include "tools/database_file_builder.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tools::runDatabaseFileTool({"makezipdb", "<seed file>", core::buildZipTable}, argc, argv);
}
