/*
 * Runs the program's startup work against the delivered database, an older-shaped database built
 * in place, and fixture databases altered to lack indexes or columns or to refuse writes. Each
 * test makes its own temporary program folder, runs runStartupWork on a new data module and then
 * reads the file, the statement history in Comm1 or the folders. An up-to-date file must get no
 * statement in the history, while an old file is widened, given its later columns, indexes and
 * schema version, and has its modes and county names rewritten. A failing step must throw DbError,
 * leave the file as it was and stop the steps after it. The last tests cover working folders, an
 * interrupted backup of the program folder and the module's own backup.
 */
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "countydb/schema.h"
#include "countydb/startup.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Column names in table order, so whole lists can be compared.
QStringList columnNames(const QSqlDatabase& db, const QString& table) {
    QStringList out;
    for (const auto& c : core::tableColumns(db, table)) out << c.name;
    return out;
}

// A database in the shape older versions of the program left behind: county 16 wide,
// none of the later columns, BPSK modes and the old county names.
void buildOldShape(const QString& path) {
    // Empty builds the file from nothing; every table and row below is made by hand.
    testsupport::FixtureDb f(path, testsupport::FixtureDb::Empty);
    f.exec("CREATE TABLE COUNTY (sigla VARCHAR(2), county VARCHAR(16), state VARCHAR(20), w VARCHAR(1),"
           " call VARCHAR(20), data VARCHAR(10), city VARCHAR(30), mode VARCHAR(10), band VARCHAR(5),"
           " x1 INTEGER, y1 INTEGER)")
        .exec("CREATE INDEX county_key ON COUNTY (sigla, county)")
        .exec("CREATE TABLE LOG (call VARCHAR(20), data VARCHAR(10), orai VARCHAR(5), mode VARCHAR(10), band VARCHAR(5),"
              " city VARCHAR(30), name VARCHAR(30), rstr VARCHAR(3), rsts VARCHAR(3), sigla VARCHAR(2),"
              " county VARCHAR(20), inv VARCHAR(1), ric VARCHAR(1), adds VARCHAR(1))")
        .exec("CREATE TABLE WAS (state VARCHAR(20), sigla VARCHAR(2), T INTEGER, W INTEGER, C INTEGER, R INTEGER,"
              " compl VARCHAR(1), last VARCHAR(20), nexttolast VARCHAR(20), x1 INTEGER, y1 INTEGER)")
        .exec("CREATE TABLE INFO (CALL VARCHAR(12), toolbar VARCHAR(1), statusbar VARCHAR(1), ctyT INTEGER,"
              " ctyW INTEGER, ctyC INTEGER, ctyR INTEGER)")
        .exec("INSERT INTO INFO VALUES ('I2ABC', 'Y', 'Y', 0, 0, 0, 0)")
        .exec("CREATE TABLE AWARD (award VARCHAR(10), CTYREQ INTEGER, STREQ INTEGER, number VARCHAR(20), data DATE,"
              " call VARCHAR(16), name VARCHAR(40))")
        .exec("CREATE TABLE DXC (coun VARCHAR(40))");
    // Unworked rows ('*') get an empty call, the others K1AA.
    const auto county = [&](const char* sigla, const char* name, const char* w, const char* mode) {
        f.insert("COUNTY", {{"sigla", sigla}, {"county", name}, {"state", "X"}, {"w", w}, {"mode", mode}, {"call", w[0] == '*' ? "" : "K1AA"}});
    };
    // Cases the upgrade must handle: DE KALB turns the renames on, and BPSK appears in two letter
    // cases.
    county("GA", "DE KALB", "C", "BPSK");
    county("MO", "ST LOUIS", "W", "CW");
    county("MO", "ST LOUIS CITY", "*", "");
    county("TX", "FORT BENT", "C", "Bpsk");
    county("NY", "ALBANY", "*", "");
    // The AL row names a county the table lacks, so the rename must leave it alone.
    f.log({{"call", "K1AA"}, {"sigla", "GA"}, {"county", "DE KALB"}, {"mode", "bpsk"}});
    f.log({{"call", "K1AA"}, {"sigla", "AL"}, {"county", "DE KALB"}, {"mode", "CW"}});
}

TEST(Startup, UpToDateDatabaseIsOpenedWithoutAWritingStatement) {
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    core::TDm dm;
    core::runStartupWork(dm);
    // An empty history means no writing statement was sent; on failure the statements are printed
    // one per line.
    EXPECT_TRUE(dm.Comm1.history().isEmpty()) << dm.Comm1.history().join('\n').toStdString();
    for (const QString& f : core::workingFolders()) EXPECT_TRUE(QDir(folder.file(f)).exists()) << f.toStdString();
    EXPECT_TRUE(dm.cty.isActive() && dm.log.isActive() && dm.Qlog.isActive() && dm.award.isActive());
}

TEST(Startup, OldShapeIsUpgradedWithItsDataIntact) {
    testsupport::TempProgramFolder folder;
    buildOldShape(folder.file("county.db"));
    core::TDm dm;
    core::runStartupWork(dm);
    const QSqlDatabase db = dm.database();

    const auto cols = core::tableColumns(db, "COUNTY");
    EXPECT_EQ(cols[1].name, "county");
    EXPECT_EQ(cols[1].width, 20);
    // The old columns keep their places and the upgrade columns follow in this order.
    EXPECT_EQ(columnNames(db, "COUNTY"),
              QStringList({"sigla", "county", "state", "w", "call", "data", "city", "mode", "band", "x1", "y1", "EQSL",
                           "LOTW", "UTC", "RSTR", "RSTS", "QSL_FIXED"}));
    EXPECT_TRUE(columnNames(db, "INFO").contains("LOTW_VALID"));
    EXPECT_EQ(core::queryValue(db, "select LOTW_VALID from info").toString(), "N");
    EXPECT_EQ(core::queryValue(db, "select count(*) from county").toInt(), 5);
    // The index of the old file survives the rebuild of the county table.
    EXPECT_EQ(core::queryValue(db, "select count(*) from sqlite_master where type='index' and name='county_key'").toInt(), 1);
    // Confirmed counties whose marks hold no value are fixed; the rest are not.
    EXPECT_EQ(core::queryValue(db, "select group_concat(county, '|') from (select county from county where qsl_fixed='S' order by county)").toString(),
              "DEKALB|FORT BEND");
    // Of the five rows, DEKALB and FORT BEND are confirmed ('C') and fixed; ST LOUIS ('W') and the
    // two '*' rows are the three left 'N'.
    EXPECT_EQ(core::queryValue(db, "select count(*) from county where qsl_fixed='N'").toInt(), 3);
    // Two county rows, BPSK and Bpsk, become PSK31; in the log only the GA row (bpsk) does, as the
    // AL row is CW.
    EXPECT_EQ(core::queryValue(db, "select count(*) from county where mode='PSK31'").toInt(), 2) << "BPSK in any case";
    EXPECT_EQ(core::queryValue(db, "select count(*) from log where mode='PSK31'").toInt(), 1);

    // A second start finds nothing left to do.
    dm.disconnectDatabase();
    core::TDm again;
    core::runStartupWork(again);
    // An empty history on the second run shows the upgrade left nothing half done.
    EXPECT_TRUE(again.Comm1.history().isEmpty());
}

QStringList logIndexes(const QSqlDatabase& db) {
    // group_concat gives NULL over no rows, which reads as an empty string; SkipEmptyParts then
    // gives an empty list rather than one empty name.
    return core::queryValue(db, "select group_concat(name, '|') from (select name from sqlite_master"
                                " where type='index' and tbl_name='LOG' order by name)")
        .toString()
        .split('|', Qt::SkipEmptyParts);
}

TEST(Startup, LogLookupsAreIndexedWhereTheIndexesAreMissing) {
    const QStringList all = {"log_call_data_county", "log_county_call", "log_sigla_county_call"};
    {
        testsupport::TempProgramFolder folder;
        buildOldShape(folder.file("county.db"));
        core::TDm dm;
        core::runStartupWork(dm);
        EXPECT_EQ(logIndexes(dm.database()), all);
        // The schema version is stored in user_version once the steps are done.
        EXPECT_EQ(core::queryValue(dm.database(), "PRAGMA user_version").toInt(), core::kSchemaVersion);
        EXPECT_EQ(core::queryValue(dm.database(), "select count(*) from log").toInt(), 2);
    }
    {
        testsupport::TempProgramFolder folder;
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            // Drops one of the three log indexes from the fixture's database.
            f.info().exec("DROP INDEX log_county_call");
        }
        core::TDm dm;
        core::runStartupWork(dm);
        EXPECT_EQ(logIndexes(dm.database()), all);
        // All three CREATE INDEX statements are sent, though only one index was missing.
        EXPECT_EQ(dm.Comm1.history().filter("CREATE INDEX").size(), 3);
    }
}

TEST(Startup, AFailingIndexStepLeavesTheLogAsItWas) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        // A name that the last index of the step cannot take: the step fails as a whole,
        // the indexes made before it included.
        f.info().exec("DROP INDEX log_sigla_county_call").exec("PRAGMA user_version = 0");
        // A view takes the name log_county_call, so creating that index fails.
        f.exec("DROP INDEX log_call_data_county").exec("DROP INDEX log_county_call").exec("CREATE VIEW log_county_call AS SELECT 1");
    }
    core::TDm dm;
    EXPECT_THROW(core::runStartupWork(dm), core::DbError);
    // No index is left, the ones made earlier in the failing step included.
    EXPECT_TRUE(logIndexes(dm.database()).isEmpty());
    EXPECT_EQ(core::queryValue(dm.database(), "PRAGMA user_version").toInt(), 0);
    EXPECT_TRUE(dm.log.isActive());
}

TEST(Startup, PaperConfirmationsAreProtectedWhateverTheMarksHold) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        // Dropping QSL_FIXED makes the startup add and fill it again.
        f.info().exec("ALTER TABLE COUNTY DROP COLUMN QSL_FIXED");
        // ALBANY has empty marks and ALLEGANY NULL ones, so both are fixed; BRONX and BROOME carry
        // a mark, and CAYUGA is only worked ('W').
        f.county("NY", "ALBANY", {{"w", "C"}, {"EQSL", ""}, {"LOTW", ""}})
            .county("NY", "ALLEGANY", {{"w", "C"}, {"EQSL", QVariant()}, {"LOTW", QVariant()}})
            .county("NY", "BRONX", {{"w", "C"}, {"EQSL", "X"}, {"LOTW", ""}})
            .county("NY", "BROOME", {{"w", "C"}, {"EQSL", ""}, {"LOTW", "X"}})
            .county("NY", "CAYUGA", {{"w", "W"}});
    }
    core::TDm dm;
    core::runStartupWork(dm);
    const QSqlDatabase db = dm.database();
    EXPECT_EQ(core::queryValue(db, "select group_concat(county, '|') from (select county from county where qsl_fixed='S' order by county)").toString(),
              "ALBANY|ALLEGANY");
}

TEST(Startup, FailingStepLeavesTheSchemaAsItWas) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info().exec("ALTER TABLE COUNTY DROP COLUMN QSL_FIXED").county("NY", "ALBANY", {{"w", "C"}});
        // The trigger aborts every update of COUNTY, so filling QSL_FIXED fails after the column
        // was added.
        f.exec("CREATE TRIGGER refuse BEFORE UPDATE ON COUNTY BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    core::TDm dm;
    EXPECT_THROW(core::runStartupWork(dm), core::DbError);
    // The added column is rolled back with the failing step.
    EXPECT_FALSE(columnNames(dm.database(), "COUNTY").contains("QSL_FIXED"));
    EXPECT_TRUE(dm.cty.isActive());
    EXPECT_FALSE(QDir(folder.file("FILETXT")).exists()) << "the steps after the failing one do not run";
}

TEST(Startup, RenamesRunWhenDeKalbIsLeftAndCarryTheLog) {
    testsupport::TempProgramFolder folder;
    buildOldShape(folder.file("county.db"));
    core::TDm dm;
    core::runStartupWork(dm);
    const QSqlDatabase db = dm.database();
    // ST LOUIS gets its period, FORT BENT becomes FORT BEND and DE KALB becomes DEKALB; the rows
    // of other states are untouched.
    EXPECT_EQ(core::queryValue(db, "select group_concat(sigla || ':' || county, '|') from (select * from county order by sigla, county)").toString(),
              "GA:DEKALB|MO:ST. LOUIS|MO:ST. LOUIS CITY|NY:ALBANY|TX:FORT BEND");
    // Only Georgia's log rows are renamed: the Alabama row names a county the table lacks.
    EXPECT_EQ(core::queryValue(db, "select group_concat(sigla || ':' || county, '|') from (select * from log order by sigla)").toString(),
              "AL:DE KALB|GA:DEKALB");
}

TEST(Startup, NoRenamesWithoutDeKalb) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        // One county row and no GA DE KALB row, so the rename step must not run.
        f.info().county("MO", "ST LOUIS");
    }
    core::TDm dm;
    core::runStartupWork(dm);
    EXPECT_EQ(core::queryValue(dm.database(), "select county from county").toString(), "ST LOUIS");
}

TEST(Startup, ExistingWorkingFoldersKeepTheirContents) {
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    // A folder that already exists, holding a file the startup must not remove.
    ASSERT_TRUE(QDir().mkpath(folder.file("MAPS")));
    QFile keep(folder.file("MAPS/NY.bmp"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("map");
    keep.close();
    core::TDm dm;
    core::runStartupWork(dm);
    EXPECT_TRUE(QFile::exists(folder.file("MAPS/NY.bmp")));
    // OLDVERSION is among the working folders and is created when missing.
    EXPECT_TRUE(QDir(folder.file("OLDVERSION")).exists());
}

TEST(Startup, FinishesABackupOfTheProgramFolderThatWasCutShort) {
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    // Stopped after the old backup was moved aside, before the new one took its place.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(folder.file(name)).path());
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The .old copy also holds a file that the .part copy lacks.
    write("OLDVERSION/VERS_3.5.old/Calls.dat", "old");
    write("OLDVERSION/VERS_3.5.old/keep/inner.txt", "kept");
    write("OLDVERSION/VERS_3.5.part/Calls.dat", "new");
    core::TDm dm;
    core::runStartupWork(dm);
    // Only VERS_3.5 is left: both the .old and .part folders are gone.
    EXPECT_EQ(QDir(folder.file("OLDVERSION")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"VERS_3.5"}));
    QFile calls(folder.file("OLDVERSION/VERS_3.5/Calls.dat"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // Calls.dat comes from the .part copy, not the .old one.
    EXPECT_EQ(calls.readAll(), "new");
    // The file found only in the .old copy is still present.
    EXPECT_TRUE(QFile::exists(folder.file("OLDVERSION/VERS_3.5/keep/inner.txt")));
}

TEST(Backup, CopyHoldsTheLiveDataAndDataSetsAreOpenAgain) {
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    core::TDm dm;
    core::runStartupWork(dm);
    // A change made after startup, which the backup copy must hold.
    core::execSql(dm.database(), "UPDATE county SET w='W', call='K1AA' WHERE sigla='NY' AND county='ALBANY'");
    // A filter and a move to the last row, to see how the data sets stand after the backup.
    dm.cty.setFilter("sigla='NY'");
    dm.cty.last();
    // A copy left by an earlier version under another spelling is replaced, not kept beside.
    ASSERT_TRUE(QDir(folder.path()).mkpath("BACKUP"));
    // A copy under an upper-case name, which the backup must replace.
    ASSERT_TRUE(QFile::copy(folder.file("county.db"), folder.file("BACKUP/COUNTY.db")));
    dm.backup();
    // The copy bears the live file's name: copied into the program folder, it replaces it.
    EXPECT_EQ(QDir(folder.file("BACKUP")).entryList(QDir::Files), QStringList({"county.db"}));
    for (core::DataSet* d : std::initializer_list<core::DataSet*>{&dm.info, &dm.cty, &dm.was, &dm.dxc, &dm.award, &dm.Qcty, &dm.Qlog, &dm.log})
        EXPECT_TRUE(d->isActive());
    // After the backup cty stands on its first row, while the filter still keeps the 62 NY rows.
    EXPECT_EQ(dm.cty.recNo(), 0);
    EXPECT_EQ(dm.cty.recordCount(), 62) << "the filter stays in force";
    {
        // A separate named connection reads the copy; the handle goes out of scope at the end of
        // the block, before removeDatabase is called.
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "backup-copy");
        copy.setDatabaseName(folder.file("BACKUP/county.db"));
        ASSERT_TRUE(copy.open());
        EXPECT_EQ(core::queryValue(copy, "select count(*) from county").toInt(), 3077);
        EXPECT_EQ(core::queryValue(copy, "select call from county where sigla='NY' and county='ALBANY'").toString(), "K1AA");
        copy.close();
    }
    QSqlDatabase::removeDatabase("backup-copy");
    // No temp.db is left in the backup folder.
    EXPECT_FALSE(QFile::exists(folder.file("BACKUP/temp.db")));
}

}  // namespace
