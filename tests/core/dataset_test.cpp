/*
 * Checks the module's data sets against a small county database written fresh for each test. The
 * tests cover a filter that hides issued awards, LIKE patterns, filter with sort, locate options,
 * navigation flags, an edit of one of two identical rows, refused posts, append and delete through
 * a query, bound values, and two grids over one data set. Each result is compared with what the
 * fixture wrote or with a count by plain SQL.
 */
#include "core/data_module.h"
#include "core/database.h"
#include "core/db_error.h"
#include "core/grid_columns.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using core::DataSet;

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture = std::make_unique<testsupport::FixtureDb>(folder.file("county.db"));
        // Award numbers are empty, null, a word and digits, and only the first two count as not
        // issued below. The two log rows match in every given field, which the post test relies
        // on.
        fixture->info({{"CALL", "I2ABC"}})
            .county("NY", "ALBANY", {{"w", "W"}, {"call", "K2AA"}})
            .county("NY", "ALLEGANY", {{"w", "C"}, {"call", "W2BB"}})
            .county("NJ", "ATLANTIC")
            .county("MO", "ST. LOUIS CITY", {{"w", "C"}, {"call", "AB1C"}})
            .award("USA-500", 500, 0, {{"number", ""}})
            .award("USA-1000", 1000, 25, {{"number", QVariant()}})
            .award("USA-1500", 1500, 45, {{"number", "Claimed"}})
            .award("USA-2000", 2000, 50, {{"number", "1234"}})
            .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"county", "ALBANY"}, {"name", "JOE"}})
            .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"county", "ALBANY"}, {"name", "JOE"}});
        fixture->close();
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        dm->openDataSets();
    }

    // Walks from the first row to eof, so the data set is left past its last row; an empty data
    // set gives an empty list.
    QStringList column(DataSet& d, const QString& field) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) out << d.text(field);
        return out;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<testsupport::FixtureDb> fixture;
    std::unique_ptr<core::TDm> dm;
};

TEST_F(DataSetTest, AwardShowsOnlyLevelsNotIssued) {
    // While filtered, only the levels whose number is empty or null show; with the filter off, all
    // four rows come back.
    EXPECT_EQ(column(dm->award, "award"), QStringList({"USA-500", "USA-1000"}));
    dm->award.setFiltered(false);
    EXPECT_EQ(dm->award.recordCount(), 4);
}

TEST_F(DataSetTest, LikeStarOnStatusSelectsOnlyNeverWorkedCounties) {
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where w like ?", {"*"});
    dm->Qcty.open();
    // ATLANTIC is the one county written without a w value, and the only row the star pattern is
    // expected to give.
    EXPECT_EQ(column(dm->Qcty, "county"), QStringList({"ATLANTIC"}));
}

TEST_F(DataSetTest, FilterAndSortAsTheStartWindowUsesThem) {
    dm->cty.setFilter("w='C'");
    dm->cty.setSort("call");
    // w='C' keeps ALLEGANY and ST. LOUIS CITY, and sorting by call puts AB1C before W2BB; clearing
    // both brings back all four.
    EXPECT_EQ(column(dm->cty, "call"), QStringList({"AB1C", "W2BB"}));
    dm->cty.setSort("");
    dm->cty.setFilter("");
    EXPECT_EQ(dm->cty.recordCount(), 4);
}

TEST_F(DataSetTest, LocateOnFieldListsWithAndWithoutOptions) {
    DataSet& c = dm->cty;
    EXPECT_TRUE(c.locate("county;sigla", {"ALLEGANY", "NY"}));
    EXPECT_EQ(c.text("call"), "W2BB");
    EXPECT_FALSE(c.locate("county;sigla", {"ALLEGANY", "NJ"}));
    EXPECT_EQ(c.text("call"), "W2BB") << "a failed locate keeps the current row";
    // AL also starts ALLEGANY, but ALBANY is written first, so the partial match stops there.
    EXPECT_TRUE(c.locate("county", {"AL"}, DataSet::PartialKey));
    EXPECT_EQ(c.text("county"), "ALBANY");
    EXPECT_FALSE(c.locate("county", {"albany"}));
    EXPECT_TRUE(c.locate("county", {"albany"}, DataSet::CaseInsensitive));
    // With both options, the lower-case prefix finds ST. LOUIS CITY, whose state is MO.
    EXPECT_TRUE(c.locate("county", {"st. l"}, DataSet::CaseInsensitive | DataSet::PartialKey));
    EXPECT_EQ(c.text("sigla"), "MO");
}

TEST_F(DataSetTest, NavigationSetsEofAndBofAndSignalsMoves) {
    DataSet& c = dm->cty;
    QSignalSpy spy(&c, &DataSet::afterScroll);
    c.first();
    EXPECT_TRUE(c.bof());
    c.next();
    c.next();
    c.next();
    EXPECT_FALSE(c.eof());
    c.next();
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.recNo(), 3);
    EXPECT_EQ(spy.count(), 4);  // first, then three real moves
    // A filter that selects nothing sets eof and bof together, and fields then read as empty text.
    c.setFilter("sigla='TX'");
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.bof());
    EXPECT_EQ(c.text("county"), "");
}

TEST_F(DataSetTest, PostChangesExactlyOneOfTwoIdenticalLogRows) {
    DataSet& l = dm->log;
    ASSERT_TRUE(l.locate("call;data;county", {"K2AA", "01/02/2020", "ALBANY"}));
    // Locate stands on the first of the equal rows, and post must write only that one: one MARY,
    // one JOE, and MARY first once re-read.
    l.edit();
    l.setValue("name", "MARY");
    l.post();
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where name='MARY'").toInt(), 1);
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where name='JOE'").toInt(), 1);
    dm->Qlog.requery();
    EXPECT_EQ(column(dm->Qlog, "name"), QStringList({"MARY", "JOE"}));
}

TEST_F(DataSetTest, OverLongValueIsRefusedAndNothingIsStored) {
    DataSet& c = dm->cty;
    ASSERT_TRUE(c.locate("county", {"ATLANTIC"}));
    c.edit();
    // The call value alone is valid, but the whole post is refused, so after cancel neither the
    // file nor the data set holds it.
    c.setValue("call", "K2AA");
    c.setValue("UTC", "12.345");  // five characters at most
    EXPECT_THROW(c.post(), core::DbError);
    c.cancel();
    EXPECT_EQ(core::queryValue(dm->database(), "select call from county where county='ATLANTIC'").toString(), "");
    EXPECT_EQ(c.text("call"), "");

    // The same refusal on an append drops the new row, and the log keeps its two rows.
    dm->log.append();
    dm->log.setValue("call", "K2AA");
    dm->log.setValue("county", "THIS NAME IS FAR TOO LONG");
    EXPECT_THROW(dm->log.post(), core::DbError);
    dm->log.cancel();
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log").toInt(), 2);
}

TEST_F(DataSetTest, AppendAndDeleteThroughAQuery) {
    DataSet& q = dm->Qlog;
    q.append();
    q.setValue("call", "N0XYZ");
    q.setValue("county", "ATLANTIC");
    q.post();
    // After post, the query stands on the new row and counts it; remove then deletes one of the
    // two K2AA rows from the file.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.text("call"), "N0XYZ");
    ASSERT_TRUE(q.locate("call", {"K2AA"}));
    q.remove();
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log").toInt(), 2);
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(DataSetTest, QueryValuesAreBoundNotSpliced) {
    dm->Qcty.close();
    // The quote and OR clause are bound as one text to compare, so no county matches. The
    // lower-case pattern then matches because SQLite's LIKE ignores ASCII case.
    dm->Qcty.setSql("select * from county where county like ?", {"ST. L%' OR '1'='1"});
    dm->Qcty.open();
    EXPECT_EQ(dm->Qcty.recordCount(), 0);
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where county like ?", {"st. l%"});
    dm->Qcty.open();
    EXPECT_EQ(dm->Qcty.text("county"), "ST. LOUIS CITY");
}

}  // namespace

namespace {

TEST_F(DataSetTest, TwoGridsShowOneDataSetWithTheirOwnTitles) {
    QTableView first, second;
    // Each grid keeps its own titles, order and width while the data set's headers stay field
    // names; fields not listed are hidden in that grid.
    core::showInGrid(&first, &dm->log, {{"sigla", "ST."}, {"call", "CALL", 60}});
    core::showInGrid(&second, &dm->log, {{"call", "CALL"}, {"sigla", "State"}});
    const int sigla = dm->log.fieldIndex("sigla");
    EXPECT_EQ(first.model()->headerData(sigla, Qt::Horizontal).toString(), "ST.");
    EXPECT_EQ(second.model()->headerData(sigla, Qt::Horizontal).toString(), "State");
    EXPECT_EQ(dm->log.headerData(sigla, Qt::Horizontal).toString(), "sigla");
    EXPECT_EQ(first.horizontalHeader()->visualIndex(sigla), 0);
    EXPECT_EQ(second.horizontalHeader()->visualIndex(sigla), 1);
    EXPECT_TRUE(first.isColumnHidden(dm->log.fieldIndex("name")));
    dm->log.requery();  // a re-query keeps each arrangement
    EXPECT_TRUE(first.isColumnHidden(dm->log.fieldIndex("name")));
    // The log has two rows, so last lands on row 1.
    dm->log.last();
    EXPECT_EQ(first.selectionModel()->selectedRows().value(0).row(), 1) << "the grid follows the current row";
}

}  // namespace
