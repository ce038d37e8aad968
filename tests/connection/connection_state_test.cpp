// What a connection keeps goes with the connection: closed by closeDatabase, closed by Qt
// alone, or left open when the process exits.
#include "connection/change_follower.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "connection/table_tally.h"
#include "countydb/schema.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

const QString kName = QStringLiteral("state_test");
const QString kOther = QStringLiteral("state_test_other");

// A database file of the program's shape whose log has rows enough for a background read
// of its counts to take a moment.
QString makeDatabase(const testsupport::TempProgramFolder& folder, int logRows = 3000) {
    const QString path = folder.file(QStringLiteral("county.db"));
    testsupport::FixtureDb f(path);
    f.info();
    for (const QString& s : core::logIndexStatements()) f.exec(s);
    f.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO log (call, county, sigla, adds) "
                          "SELECT 'K' || i, CASE i % 3 WHEN 0 THEN 'KENT' WHEN 1 THEN 'ESSEX' ELSE 'ALBANY' END, "
                          "CASE i % 2 WHEN 0 THEN 'NY' ELSE 'NJ' END, 'S' FROM n"),
           {logRows});
    f.close();
    return path;
}

// How many statements of the connection exist whose text contains part.
int statementsWith(const QSqlDatabase& db, const char* part) {
    sqlite3* h = core::sqliteHandle(db);
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (std::strstr(sqlite3_sql(s), part)) ++n;
    return n;
}

// ---- A process that exits with its connection open ----

struct ExitCase {
    bool transaction;   // a Transaction open, with a write in it, at exit
    bool keepDatabase;  // the caller still holds a QSqlDatabase of the connection at exit
    bool holders;       // a follower, the tally and a statement lent out still held at exit
};

// Opens the connection as the program does (the log counted per state and county, read in
// the background), uses it, and exits without closing it.
[[noreturn]] void openUseAndExit(const ExitCase& c) {
    testsupport::TempProgramFolder folder;
    const QString file = makeDatabase(folder);
    QSqlDatabase db = core::openDatabaseFile(file, kName);
    if (!core::TableTally::start(db, QStringLiteral("LOG"), {QStringLiteral("sigla"), QStringLiteral("county")})) std::_Exit(3);
    core::TableTally::of(db, QStringLiteral("LOG"))->readInBackground();
    QCoreApplication::processEvents();  // the background read starts
    {
        core::CachedQuery q(db, QStringLiteral("SELECT count(*) FROM log WHERE sigla = ?"));
        q.exec({QStringLiteral("NY")});
        if (!q->next() || q->value(0).toInt() != 1500) std::_Exit(4);
    }
    {
        core::ChangeFollower follower;  // a data set that followed the log, closed since
        follower.follow(db, QStringLiteral("LOG"));
        core::execSql(db, QStringLiteral("UPDATE log SET county = 'ORANGE' WHERE rowid = 1"));
        follower.changedSinceLastLook();
    }
    std::optional<core::Transaction> transaction;
    if (c.transaction) {
        transaction.emplace(db);
        core::execSql(db, QStringLiteral("INSERT INTO log (call, county, sigla, adds) VALUES ('W1AW', 'KENT', 'NY', 'S')"));
    }
    // As a data set still open at exit would hold them (std::exit destroys none of these).
    core::ChangeFollower follower;
    std::shared_ptr<core::TableTally> tally;
    std::optional<core::CachedQuery> lent;
    if (c.holders) {
        follower.follow(db, QStringLiteral("LOG"));
        tally = core::TableTally::of(db, QStringLiteral("LOG"));
        lent.emplace(db, QStringLiteral("SELECT call FROM log ORDER BY call"));
        lent->exec();
        lent->query().next();
    }
    if (!c.keepDatabase && !c.transaction && !c.holders) db = QSqlDatabase();
    // The folder goes now: nothing removes it after exit. SQLite keeps its open files.
    QDir(folder.path()).removeRecursively();
    std::exit(0);
}

class ExitWithConnectionOpen : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitWithConnectionOpen, EndsWithoutAnErrorUnderTheSanitizers) {
    // The child is this test program started again to run this test alone, not a fork of a
    // process that has run other tests (and may have threads).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openUseAndExit(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Connection, ExitWithConnectionOpen,
                         ::testing::Values(ExitCase{false, false, false}, ExitCase{false, true, false}, ExitCase{true, true, false},
                                           ExitCase{true, true, true}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.transaction ? "InATransaction" : "NoTransaction") +
                                    (info.param.keepDatabase ? "DatabaseHeld" : "DatabaseLetGo") +
                                    (info.param.holders ? "WithHolders" : "");
                         });

// ---- Closing ----

class ConnectionStateTest : public ::testing::Test {
protected:
    void SetUp() override { file = makeDatabase(folder, 300); }
    void TearDown() override {
        core::closeDatabase(kOther);
        core::closeDatabase(kName);
    }
    static QSqlDatabase db(const QString& name = kName) { return QSqlDatabase::database(name, false); }
    // Opens the connection as the program does, with the log's tally read in the background.
    std::shared_ptr<core::TableTally> openWithTally(const QString& name = kName) {
        core::openDatabaseFile(file, name);
        if (!core::TableTally::start(db(name), "LOG", {"sigla", "county"})) return nullptr;
        auto tally = core::TableTally::of(db(name), "LOG");
        tally->readInBackground();
        QCoreApplication::processEvents();  // the read starts
        return tally;
    }

    testsupport::TempProgramFolder folder;
    QString file;
};

TEST_F(ConnectionStateTest, CloseDatabaseTakesDownEverythingTheConnectionKept) {
    const std::shared_ptr<core::TableTally> tally = openWithTally();
    ASSERT_TRUE(tally);
    ASSERT_TRUE(tally->usable());
    const std::shared_ptr<core::TableChanges> changes = core::TableChanges::of(db());
    ASSERT_TRUE(changes);
    core::ChangeFollower follower;
    follower.follow(db(), "LOG");
    QSignalSpy told(&follower, &core::ChangeFollower::changed);
    const QString sql = QStringLiteral("SELECT call FROM log WHERE sigla = ? ORDER BY call");
    { core::CachedQuery q(db(), sql); q.exec({"NY"}); }  // kept by the connection
    auto lent = std::make_unique<core::CachedQuery>(db(), sql);  // still lent out at close
    lent->exec({"NJ"});
    ASSERT_TRUE(lent->query().next());
    // A write not yet told through the event loop when the connection closes.
    core::execSql(db(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 1");

    core::closeDatabase(kName);
    EXPECT_FALSE(tally->reading());
    EXPECT_FALSE(tally->usable());
    EXPECT_FALSE(tally->ready());
    EXPECT_EQ(changes->listeners(), 1);  // the follower still holds the counter...
    EXPECT_TRUE(follower.changedSinceLastLook());  // ...which counts the close as a change
    EXPECT_FALSE(follower.changedSinceLastLook());
    lent.reset();  // given back after its connection closed

    // The same name on a new connection: nothing of the old one is used or told.
    const std::shared_ptr<core::TableTally> second = openWithTally();
    ASSERT_TRUE(second);
    EXPECT_NE(second, tally);
    EXPECT_NE(core::TableChanges::of(db()), changes);
    EXPECT_EQ(statementsWith(db(), "FROM log WHERE sigla"), 0);  // a fresh statement cache
    {
        core::CachedQuery q(db(), sql);
        q.exec({"NJ"});
        EXPECT_TRUE(q->next());
    }
    EXPECT_EQ(statementsWith(db(), "FROM log WHERE sigla"), 1);
    const quint64 before = changes->changesTo("LOG");
    core::execSql(db(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 2");
    {
        core::Transaction t(db());  // not joined to a transaction of the old connection
        core::execSql(db(), "DELETE FROM log WHERE rowid = 3");
    }  // rolled back
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 0);
    EXPECT_EQ(changes->changesTo("LOG"), before);
    EXPECT_FALSE(follower.changedSinceLastLook());
    EXPECT_EQ(core::queryValue(db(), "SELECT count(*) FROM log WHERE rowid = 3").toInt(), 1);
}

TEST_F(ConnectionStateTest, AConnectionOfTheSameNameStartsWithoutTheOldTransaction) {
    core::openDatabaseFile(file, kName);
    std::optional<core::Transaction> open;
    open.emplace(db());
    core::execSql(db(), "DELETE FROM log");
    core::closeDatabase(kName);  // rolls the transaction back with the connection
    open.reset();

    core::openDatabaseFile(file, kName);
    {
        core::Transaction t(db());
        core::execSql(db(), "DELETE FROM log WHERE rowid = 1");
        t.commit();
    }
    // Another connection sees the commit: the transaction above was not joined to one left
    // open.
    core::openDatabaseFile(file, kOther);
    EXPECT_EQ(core::queryValue(db(kOther), "SELECT count(*) FROM log").toInt(), 299);
}

// A connection that Qt closes by itself (removeDatabase without closeDatabase, as Qt does
// for every connection left at exit) takes down what it kept as it closes.
TEST_F(ConnectionStateTest, AConnectionQtClosesAloneTakesItsStateDown) {
    const std::shared_ptr<core::TableTally> tally = openWithTally();
    ASSERT_TRUE(tally);
    core::ChangeFollower follower;
    follower.follow(db(), "LOG");
    const std::shared_ptr<core::TableChanges> changes = core::TableChanges::of(db());
    { core::CachedQuery q(db(), "SELECT count(*) FROM log"); q.exec(); }
    core::execSql(db(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 1");
    QSignalSpy told(&follower, &core::ChangeFollower::changed);

    QSqlDatabase::removeDatabase(kName);
    EXPECT_FALSE(tally->reading());
    EXPECT_FALSE(tally->usable());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(follower.changedSinceLastLook());
    follower.checkOthers();  // asks nothing of a connection that is gone
    EXPECT_FALSE(follower.changedSinceLastLook());
}

// The same for a connection closed by hand and opened again on the same driver.
TEST_F(ConnectionStateTest, AConnectionClosedByHandLeavesNothingForTheNextOpen) {
    const std::shared_ptr<core::TableTally> tally = openWithTally();
    ASSERT_TRUE(tally);
    const std::shared_ptr<core::TableChanges> changes = core::TableChanges::of(db());
    { core::CachedQuery q(db(), "SELECT count(*) FROM log"); q.exec(); }
    QSqlDatabase d = db();
    d.close();
    EXPECT_FALSE(tally->usable());
    EXPECT_FALSE(core::TableChanges::of(d));
    ASSERT_TRUE(d.open());
    EXPECT_FALSE(core::TableChanges::of(d));
    EXPECT_FALSE(core::TableTally::of(d, "LOG"));
    core::CachedQuery q(d, "SELECT count(*) FROM log");
    q.exec();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 300);
}

// Each table's count of writes goes up by exactly the rows written to it, however the rows
// of tables follow one another: a trigger's row after each row of its statement, and rows of
// tables made meanwhile, many enough for the counts to be stored anew.
TEST_F(ConnectionStateTest, EachTablesWritesAreCountedRowByRow) {
    core::openDatabaseFile(file, kName);
    const std::shared_ptr<core::TableChanges> changes = core::TableChanges::of(db());
    ASSERT_TRUE(changes);
    core::execSql(db(), "CREATE TABLE seen (call TEXT)");
    core::execSql(db(), "CREATE TRIGGER log_seen AFTER UPDATE ON log BEGIN INSERT INTO seen VALUES (new.call); END");
    const auto written = [&](const QString& table) { return changes->changesTo(table) - changes->untracked(); };
    const quint64 log = written("LOG");
    const quint64 seen = written("seen");
    core::execSql(db(), "UPDATE log SET county = 'ORANGE' WHERE rowid <= 10");
    EXPECT_EQ(written("log") - log, 10u);
    EXPECT_EQ(written("SEEN") - seen, 10u);
    for (int i = 0; i < 100; ++i) {
        core::execSql(db(), QStringLiteral("CREATE TABLE t%1 (x)").arg(i));
        core::execSql(db(), QStringLiteral("INSERT INTO t%1 VALUES (1), (2)").arg(i));
        core::execSql(db(), "INSERT INTO log (call) VALUES ('W1')");
    }
    EXPECT_EQ(written("Log") - log, 110u);
    EXPECT_EQ(written("seen") - seen, 10u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(written(QStringLiteral("T%1").arg(i)), 2u) << i;
}

// A window of the program becoming active asks each connection whether another program
// committed meanwhile.
TEST_F(ConnectionStateTest, AnActivatedWindowAsksEveryConnection) {
    core::openDatabaseFile(file, kName);
    core::openDatabaseFile(file, kOther);
    core::ChangeFollower first, second;
    first.follow(db(kName), "LOG");
    second.follow(db(kOther), "LOG");
    QSignalSpy firstTold(&first, &core::ChangeFollower::changed);
    QSignalSpy secondTold(&second, &core::ChangeFollower::changed);
    first.checkOthers();  // the commits seen so far
    second.checkOthers();
    QCoreApplication::processEvents();

    sqlite3* elsewhere = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &elsewhere), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(elsewhere, "UPDATE log SET county = 'ORANGE' WHERE rowid = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(elsewhere);
    EXPECT_EQ(firstTold.count(), 0);

    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(firstTold.count(), 1);
    EXPECT_EQ(secondTold.count(), 1);

    // A closed connection is no longer asked.
    core::closeDatabase(kOther);
    QCoreApplication::processEvents();
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &elsewhere), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(elsewhere, "UPDATE log SET county = 'KENT' WHERE rowid = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(elsewhere);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(firstTold.count(), 2);
    EXPECT_EQ(secondTold.count(), 1);
}

}  // namespace
