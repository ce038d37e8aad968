/*
 * Checks how core::TDm::connectDatabase meets the database file in a temporary program folder: a
 * missing file or one that is not a database throws core::DbError and leaves dm unconnected, while
 * a file named in other case is still found and its data sets open.
 */
#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(OpenDatabase, MissingFileGivesAnErrorNamingItAndCreatesNothing) {
    testsupport::TempProgramFolder folder;
    core::TDm dm;
    try {
        dm.connectDatabase();
        FAIL() << "opened a database that does not exist";
    } catch (const core::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("county.db"))) << e.message().toStdString();
    }
    EXPECT_FALSE(dm.connected());
    // An empty folder shows the failed open left no file of any kind behind.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(OpenDatabase, FileThatIsNotADatabaseGivesAnError) {
    testsupport::TempProgramFolder folder;
    QFile f(folder.file("county.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of one repeated letter has no SQLite header, so it cannot be read as a database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    core::TDm dm;
    EXPECT_THROW(dm.connectDatabase(), core::DbError);
    EXPECT_FALSE(dm.connected());
}

TEST(OpenDatabase, FileNameIsFoundWithoutRegardToCase) {
    testsupport::TempProgramFolder folder;
    const QString db = folder.installDeliveredDatabase();
    // On a case-sensitive file system the lower-case name no longer matches, so the open must
    // search without regard to case.
    ASSERT_TRUE(QFile::rename(db, folder.file("COUNTY.DB")));
    core::TDm dm;
    dm.connectDatabase();
    dm.openDataSets();
    EXPECT_EQ(dm.cty.recordCount(), 3077);
}

}  // namespace
