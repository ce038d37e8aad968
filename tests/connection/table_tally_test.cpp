// The log's rows counted per state and county: after any write, from this connection or
// another, kept or undone, the counts are those of a count over the log made then; and a
// condition is answered from them only where it reads nothing else of a row.
#include "connection/change_follower.h"
#include "connection/database.h"
#include "datasets/windowed_view.h"
#include "connection/db_error.h"
#include "countydb/schema.h"
#include "connection/table_tally.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kMain = QStringLiteral("tally");
const QString kOther = QStringLiteral("tally_other");

class TableTallyTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info();
            for (const QString& s : core::logIndexStatements()) f.exec(s);
            core::Transaction t(f.db());
            const char* counties[] = {"KENT", "Kent", "ESSEX", "ALBANY", "KENT"};
            for (int i = 0; i < 40; ++i)
                f.log({{"call", QStringLiteral("K%1").arg(i)}, {"county", counties[i % 5]}, {"sigla", i % 3 ? "NY" : "ny"}});
            f.log({{"call", "N0NULL"}, {"county", QVariant()}, {"sigla", "NY"}});
            t.commit();
        }
        core::openDatabaseFile(folder.file("county.db"), kMain);
        core::openDatabaseFile(folder.file("county.db"), kOther);
        ASSERT_TRUE(core::TableTally::start(db(), "LOG", {"sigla", "county"}));
        tally = core::TableTally::of(db(), "log");
        ASSERT_TRUE(tally);
    }
    void TearDown() override {
        tally.reset();
        core::closeDatabase(kOther);
        core::closeDatabase(kMain);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(kMain, false); }
    QSqlDatabase other() const { return QSqlDatabase::database(kOther, false); }

    // Rows as text, one per line, of a query.
    static QStringList rows(const QSqlDatabase& db, const QString& sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i) r << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << r.join('|');
        }
        return out;
    }

    // The counts, exactly as stored (case kept), against a count over the log now.
    void expectExact(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(tally->ready());
        EXPECT_EQ(rows(db(), "SELECT sigla, county, rows_counted FROM log_tally "
                             "ORDER BY sigla COLLATE BINARY, county COLLATE BINARY"),
                  rows(db(), "SELECT sigla, county, count(*) FROM log GROUP BY sigla COLLATE BINARY, county COLLATE BINARY "
                             "ORDER BY sigla COLLATE BINARY, county COLLATE BINARY"));
    }

    testsupport::TempProgramFolder folder;
    std::shared_ptr<core::TableTally> tally;
};

TEST_F(TableTallyTest, CountsAreThoseOfTheLogAfterEveryWriteKeptOrUndone) {
    expectExact("read first");
    core::execSql(db(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.log WHEN new.call = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const struct {
        const char* step;
        std::function<void()> write;
    } steps[] = {
        {"insert of a value in another case",
         [&] { core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W1', 'kent', 'NY')"); }},
        {"update of the case alone", [&] { core::execSql(db(), "UPDATE log SET county = 'essex' WHERE rowid = 3"); }},
        {"update of another column", [&] { core::execSql(db(), "UPDATE log SET call = 'W2' WHERE county = 'ALBANY'"); }},
        {"update to null and from null",
         [&] { core::execSql(db(), "UPDATE log SET county = CASE WHEN county IS NULL THEN 'ALBANY' ELSE NULL END WHERE rowid IN (4, 41)"); }},
        {"delete", [&] { core::execSql(db(), "DELETE FROM log WHERE rowid IN (1, 2, 7)"); }},
        {"a statement undone after some of its rows, in a transaction kept",
         [&] {
             core::Transaction t(db());
             EXPECT_THROW(core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W3', 'ESSEX', 'NY'), "
                                              "('W4', 'ORANGE', 'NY'), ('BAD', 'ESSEX', 'NY')"),
                          core::DbError);
             t.commit();
         }},
        {"a transaction rolled back",
         [&] {
             core::Transaction t(db());
             core::execSql(db(), "DELETE FROM log WHERE county = 'KENT'");
             EXPECT_TRUE(tally->ready());  // counted inside, then undone
         }},
        {"a savepoint rolled back to, a write before it kept",
         [&] {
             core::Transaction t(db());
             core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W5', 'ORANGE', 'NY')");
             {
                 core::Savepoint s(db(), "inner");
                 core::execSql(db(), "UPDATE log SET sigla = 'VT' WHERE county = 'ESSEX'");
                 EXPECT_TRUE(tally->ready());
             }
             t.commit();
         }},
        {"insert, update and delete of texts not ASCII, empty texts and numbers",
         [&] {
             core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W8', 'DOÑA ANA', 'NM'), ('W9', 'Doña Ana', 'NM'), "
                                 "('W10', '', 'NY'), ('W11', 12, 'NY'), ('W12', 1.5, 'NY'), ('W13', 'MATANUSKA-SUSITNA 🏔', 'AK')");
             core::execSql(db(), "UPDATE log SET county = 'DOÑA ANA' WHERE call IN ('W9', 'W10')");
             core::execSql(db(), "UPDATE log SET sigla = 'NÝ' WHERE call IN ('W11', 'W13')");
             core::execSql(db(), "DELETE FROM log WHERE call IN ('W8', 'W12')");
         }},
        {"another connection's write", [&] { core::execSql(other(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 10"); }},
        {"a new column, then a write", [&] {
             core::execSql(db(), "ALTER TABLE log ADD COLUMN extra TEXT");
             core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W6', 'KENT', 'NY')");
         }},
        {"every row deleted", [&] { core::execSql(db(), "DELETE FROM log"); }},
    };
    for (const auto& s : steps) {
        s.write();
        QCoreApplication::processEvents();  // the next turn looks for other connections' commits
        expectExact(s.step);
    }
}

TEST_F(TableTallyTest, AConditionIsAnsweredFromTheCountsOnlyWhereItReadsNothingElse) {
    core::execSql(db(), "INSERT INTO county (sigla, county) VALUES ('NY', 'KENT')");
    const struct {
        const char* condition;
        bool covered;
    } cases[] = {
        {"", true},
        {"county LIKE '%EN%'", true},
        {"sigla = 'NY' AND county GLOB 'K*'", true},  // case counts: the values are kept as stored
        {"county IS NULL", true},
        {"county IN (SELECT county FROM county)", true},
        {"filter_like(county, '*e*', 0)", true},
        {"call = 'K1'", false},
        {"\"call\" = 'K1'", false},
        {"rowid > 2", false},
        {"random() > 0", false},
        {"log.county = 'KENT'", false},
        {"county = (SELECT max(call) FROM log)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(tally->covers(c.condition), c.covered);
        if (!c.covered) continue;
        ASSERT_TRUE(tally->ready());
        const QString where = QString(c.condition).isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.condition;
        EXPECT_EQ(core::queryValue(db(), "SELECT coalesce(sum(rows_counted), 0) FROM log_tally" + where).toLongLong(),
                  core::queryValue(db(), "SELECT count(*) FROM log" + where).toLongLong());
    }
}

// Counts read on a thread of their own are taken where this connection wrote nothing
// meanwhile; else they are read again here when asked.
TEST_F(TableTallyTest, CountsReadInTheBackgroundAreTakenOnlyWhereNothingWasWrittenMeanwhile) {
    const auto settle = [](const core::TableTally& t) {
        for (int i = 0; i < 500 && t.reading(); ++i) QTest::qWait(10);
        EXPECT_FALSE(t.reading());
    };
    tally->readInBackground();
    settle(*tally);
    EXPECT_TRUE(tally->held());
    expectExact("read in the background");

    ASSERT_TRUE(core::TableTally::start(other(), "LOG", {"sigla", "county"}));
    const std::shared_ptr<core::TableTally> second = core::TableTally::of(other(), "LOG");
    second->readInBackground();
    QCoreApplication::processEvents();  // the read starts
    ASSERT_TRUE(second->reading());
    const int passes = second->passes();
    core::execSql(other(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 5");
    settle(*second);
    // The read begun before the write is not taken. The write itself has the counts read
    // again, so they may be held by then, but only from a read begun after it.
    EXPECT_TRUE(!second->held() || second->passes() > passes);
    ASSERT_TRUE(second->ready());
    EXPECT_EQ(rows(other(), "SELECT sigla, county, rows_counted FROM log_tally ORDER BY sigla COLLATE BINARY, county COLLATE BINARY"),
              rows(other(), "SELECT sigla, county, count(*) FROM log GROUP BY sigla COLLATE BINARY, county COLLATE BINARY "
                            "ORDER BY sigla COLLATE BINARY, county COLLATE BINARY"));
}

// Counts asked for while they are read in the background come from that read: the log is
// passed over once, not read again here.
TEST_F(TableTallyTest, CountsAskedForDuringTheBackgroundReadWaitForIt) {
    tally->readInBackground();
    QCoreApplication::processEvents();  // the read starts
    ASSERT_TRUE(tally->reading());
    const int passes = tally->passes();
    ASSERT_TRUE(tally->ready());
    EXPECT_EQ(tally->passes(), passes);
    EXPECT_FALSE(tally->reading());
    expectExact("taken from the background read");
    QCoreApplication::processEvents();  // the thread's own word of its answer comes late
    EXPECT_TRUE(tally->held());

    // A read that began before this connection wrote is not waited for: its counts would not
    // be taken.
    core::execSql(other(), "UPDATE log SET county = 'ORANGE' WHERE rowid = 6");
    core::TableChanges::checkAllConnections();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tally->reading());
    core::execSql(db(), "INSERT INTO log (call, county, sigla) VALUES ('W7', 'KENT', 'NY')");
    expectExact("read here after a write of its own");
}

// Another connection's commit has the counts read again once, in the background, as soon as
// the connection sees it, without a list asking for them.
TEST_F(TableTallyTest, AnotherConnectionsCommitHasTheCountsReadAgainAtOnce) {
    ASSERT_TRUE(tally->ready());
    const int passes = tally->passes();
    core::execSql(other(), "DELETE FROM log WHERE county = 'ALBANY'");
    QCoreApplication::processEvents();  // a later turn, which looks at other connections again
    core::TableChanges::checkAllConnections();
    QCoreApplication::processEvents();  // the connection tells of the commit
    EXPECT_TRUE(tally->reading());
    for (int i = 0; i < 500 && tally->reading(); ++i) QTest::qWait(10);
    EXPECT_TRUE(tally->held());
    EXPECT_EQ(tally->passes(), passes + 1);
    expectExact("after another connection's delete");
    EXPECT_EQ(tally->passes(), passes + 1);
}

// A database that holds its texts as UTF-16: the rows written are counted as those read.
TEST(TableTallyEncodingTest, CountsOfADatabaseOfUtf16TextsAreExact) {
    testsupport::TempProgramFolder folder;
    const QString file = folder.file("utf16.db");
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "PRAGMA encoding = 'UTF-16le'; CREATE TABLE log (call TEXT, county TEXT, sigla TEXT);"
                               "CREATE INDEX log_place ON log (sigla, county);"
                               "INSERT INTO log VALUES ('K1', 'DOÑA ANA', 'NM'), ('K2', 'KENT', 'NY');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    core::openDatabaseFile(file, kMain);
    {
        const QSqlDatabase db = QSqlDatabase::database(kMain, false);
        ASSERT_TRUE(core::TableTally::start(db, "LOG", {"sigla", "county"}));
        const std::shared_ptr<core::TableTally> tally = core::TableTally::of(db, "LOG");
        ASSERT_TRUE(tally->ready());
        core::execSql(db, "INSERT INTO log VALUES ('K3', 'DOÑA ANA', 'NM'), ('K4', 'Kent', 'NY')");
        core::execSql(db, "UPDATE log SET county = 'KENT' WHERE call = 'K4'");
        core::execSql(db, "DELETE FROM log WHERE call = 'K2'");
        ASSERT_TRUE(tally->upToDate());  // every write followed, nothing read again
        const QString order = QStringLiteral(" ORDER BY sigla COLLATE BINARY, county COLLATE BINARY");
        QSqlQuery counted(db), grouped(db);
        ASSERT_TRUE(counted.exec("SELECT sigla, county, rows_counted FROM log_tally" + order));
        ASSERT_TRUE(grouped.exec("SELECT sigla, county, count(*) FROM log GROUP BY sigla, county" + order));
        QStringList a, b;
        while (counted.next()) a << counted.value(0).toString() + '|' + counted.value(1).toString() + '|' + counted.value(2).toString();
        while (grouped.next()) b << grouped.value(0).toString() + '|' + grouped.value(1).toString() + '|' + grouped.value(2).toString();
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, QStringList({"NM|DOÑA ANA|2", "NY|KENT|1"}));
    }
    core::closeDatabase(kMain);
}

// A list of the log counted from the counts: no statement passes over the log.
TEST_F(TableTallyTest, AWindowedListIsCountedFromTheCounts) {
    core::WindowedView list(kMain);
    list.setWindowSize(4, 2);  // the list is longer than the rows read at once
    list.setSql("select * from log where county like ? order by county, call", {"%EN%"});
    ASSERT_TRUE(tally->ready());
    QStringList run;
    sqlite3* h = *static_cast<sqlite3* const*>(db().driver()->handle().constData());
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) {
            static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
            return 0;
        },
        &run);
    list.open();
    const int n = list.recordCount();
    list.last();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    EXPECT_EQ(n, core::queryValue(db(), "SELECT count(*) FROM log WHERE county LIKE '%EN%'").toInt());
    EXPECT_EQ(list.recNo(), n - 1);
    EXPECT_FALSE(run.filter("log_tally").isEmpty()) << run.join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(run.filter(QRegularExpression("count\\(\\*\\) FROM \"log\"", QRegularExpression::CaseInsensitiveOption)).isEmpty())
        << run.join('\n').toStdString();
    list.close();
}

}  // namespace
