// The statements and column lists a connection keeps between opens of its data sets.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QSqlDriver>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

// How often the statements of the connection whose text contains part and also ran,
// summed over the statements that exist now.
int runsOf(const QSqlDatabase& db, const char* part, const char* also = "") {
    int runs = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handleOf(db), nullptr); s; s = sqlite3_next_stmt(handleOf(db), s))
        if (std::strstr(sqlite3_sql(s), part) && std::strstr(sqlite3_sql(s), also)) runs += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
    return runs;
}

// Counts the statements run on a connection whose text starts with a prefix.
class StatementCounter {
public:
    StatementCounter(const QSqlDatabase& db, const char* prefix) : handle_(handleOf(db)), prefix_(prefix) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCounter::seen, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int seen(unsigned, void* self, void* statement, void*) {
        auto* c = static_cast<StatementCounter*>(self);
        if (std::strncmp(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)), c->prefix_, std::strlen(c->prefix_)) == 0)
            ++c->count;
        return 0;
    }
    sqlite3* handle_;
    const char* prefix_;
};

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info({{"CALL", "I2ABC"}})
            .county("NY", "ALBANY", {{"w", "W"}, {"call", "K2AA"}})
            .county("NY", "ALLEGANY")
            .county("NJ", "ATLANTIC")
            .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"county", "ALBANY"}, {"sigla", "NY"}})
            .log({{"call", "W2BB"}, {"data", "03/04/2021"}, {"county", "ALLEGANY"}, {"sigla", "NY"}});
        f.close();
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        dm->openDataSets();
    }

    // Opens Qcty on the counties of a state, as the county field does at every key.
    void countiesOf(const QString& state) {
        dm->Qcty.close();
        dm->Qcty.setSql(QStringLiteral("SELECT * FROM County WHERE SIGLA = ? order by state, county"), {state});
        dm->Qcty.open();
    }
    // Opens Qlog on one call's QSOs and finds the call, as the call field does.
    bool findCall(const QString& call) {
        dm->Qlog.close();
        dm->Qlog.setSql(QStringLiteral("SELECT * FROM log WHERE call = ? order by data"), {call});
        dm->Qlog.open();
        return dm->Qlog.locate(QStringLiteral("call"), {call});
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
};

TEST_F(StatementCacheTest, OpensOfTheSameQueryReuseItsStatementAndTheTablesColumns) {
    const QSqlDatabase db = dm->database();
    StatementCounter tableInfo(db, "PRAGMA table_info");
    const char* text = "FROM County WHERE SIGLA = ";
    countiesOf("NY");
    EXPECT_EQ(dm->Qcty.recordCount(), 2);
    countiesOf("NJ");
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("county"), "ATLANTIC");
    countiesOf("NY");
    // One statement ran three times with its three values; the columns were read at most
    // once (the data module's opening may have read them already).
    EXPECT_EQ(runsOf(db, text), 3);
    EXPECT_LE(tableInfo.count, 1);

    ASSERT_TRUE(findCall("W2BB"));
    ASSERT_FALSE(findCall("K2A"));
    ASSERT_TRUE(findCall("K2AA"));
    EXPECT_EQ(dm->Qlog.text("county"), "ALBANY");
    EXPECT_EQ(runsOf(db, "FROM \"log\" WHERE (call = ", ") LIMIT 0"), 3);
}

TEST_F(StatementCacheTest, KeptStatementsHoldNoReadTransactionOpen) {
    // The data sets have read (a windowed locate and count among them) and stand open.
    countiesOf("NY");
    ASSERT_TRUE(findCall("K2AA"));
    EXPECT_EQ(dm->Qlog.recordCount(), 1);
    dm->log.last();

    // Another connection can take the write lock at once, and the database can be copied
    // by VACUUM INTO.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("county.db").toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE INFO SET CALL='K9ZZ'; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    EXPECT_NO_THROW(core::execSql(dm->database(), "VACUUM INTO ?", {folder.file("copy.db")}));
}

TEST_F(StatementCacheTest, ASchemaChangeIsSeenByTheNextOpen) {
    countiesOf("NY");
    ASSERT_FALSE(dm->Qcty.hasField("NOTE"));
    core::execSql(dm->database(), "ALTER TABLE COUNTY ADD COLUMN NOTE VARCHAR(5) COLLATE NOCASE DEFAULT ''");
    countiesOf("NY");
    ASSERT_TRUE(dm->Qcty.hasField("NOTE"));
    EXPECT_EQ(dm->Qcty.fieldWidth("NOTE"), 5);
    dm->Qcty.setValue("NOTE", "TOO LONG");
    EXPECT_THROW(dm->Qcty.post(), core::DbError);  // the new column's width is enforced
    dm->Qcty.cancel();

    // The same name on a connection opened again: nothing of the old one is used.
    dm->disconnectDatabase();
    dm->connectDatabase();
    dm->openDataSets();
    countiesOf("NJ");
    EXPECT_EQ(dm->Qcty.text("county"), "ATLANTIC");
    EXPECT_EQ(dm->Qcty.fieldWidth("NOTE"), 5);
}

TEST_F(StatementCacheTest, AStatementInUseIsNotLentTwice) {
    const QString sql = QStringLiteral("SELECT county FROM COUNTY WHERE sigla = ? ORDER BY county");
    core::CachedQuery outer(dm->database(), sql);
    outer.exec({"NY"});
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->value(0).toString(), "ALBANY");
    {
        core::CachedQuery inner(dm->database(), sql);
        inner.exec({"NJ"});
        ASSERT_TRUE(inner->next());
        EXPECT_EQ(inner->value(0).toString(), "ATLANTIC");
    }
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(outer->value(0).toString(), "ALLEGANY");
    EXPECT_THROW(core::CachedQuery(dm->database(), "SELECT nothing FROM nowhere"), core::DbError);
}

}  // namespace
