/*
 * Checks the database file the program ships with, as installed into a fresh temporary program
 * folder and opened through the data module for each test. The tests read single values through
 * the fixture's query helper, the module's data sets or the column lists of tables. They cover the
 * county and state tables of the award, the spellings the county names are stored in, the station,
 * award and country rows, and the columns an upgrade would add.
 */
#include "countydb/data_module.h"
#include "connection/database.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

class DeliveredDb : public ::testing::Test {
protected:
    void SetUp() override {
        // Installs the file before connectDatabase runs, so the connection opens the delivered
        // database.
        folder.installDeliveredDatabase();
        dm.connectDatabase();
    }
    // Returns the single value of a query on the module's connection; the values fill the ?
    // placeholders in order.
    QVariant value(const QString& sql, const QVariantList& values = {}) {
        return core::queryValue(dm.database(), sql, values);
    }
    // Members are destroyed in reverse order, so dm and its connection go before the folder
    // holding the file.
    testsupport::TempProgramFolder folder;
    core::TDm dm;
};

TEST_F(DeliveredDb, HoldsEveryCountyOfTheAwardOnce) {
    EXPECT_EQ(value("select count(*) from county").toInt(), 3077);
    // The distinct count equals the total, so no (sigla, county) pair appears twice.
    EXPECT_EQ(value("select count(*) from (select distinct sigla, county from county)").toInt(), 3077);
    // Every county starts unworked ('*') and not fixed ('N').
    EXPECT_EQ(value("select count(*) from county where w<>'*' or qsl_fixed<>'N'").toInt(), 0);
    EXPECT_EQ(value("select max(length(county)) from county").toInt(), 20);
    EXPECT_EQ(value("select count(*) from was").toInt(), 50);
    EXPECT_EQ(value("select sum(T) from was").toInt(), 3077);
    // Each state's T must equal its own county rows, so the sum above cannot hide two errors that
    // cancel.
    EXPECT_EQ(value("select count(*) from was w where T <> (select count(*) from county c where c.sigla=w.sigla)").toInt(), 0);
    EXPECT_EQ(value("select count(*) from county where sigla='AK'").toInt(), 4);
    // Nothing worked yet: each state's whole count remains.
    EXPECT_EQ(value("select count(*) from was where W <> 0 or C <> 0 or R <> T").toInt(), 0);
}

TEST_F(DeliveredDb, NamesAreInTheirStoredForms) {
    const std::vector<std::pair<const char*, const char*>> present = {
        {"MO", "ST. LOUIS CITY"}, {"MO", "ST. LOUIS"}, {"MD", "BALTIMORE CITY"}, {"MD", "BALTIMORE"},
        {"VA", "JAMES CITY"},     {"NM", "DONA ANA"},  {"FL", "MIAMI-DADE"},     {"MT", "LEWIS AND CLARK"},
        {"MD", "PRINCE GEORGE'S"}, {"MO", "STE. GENEVIEVE"}, {"LA", "ST. JOHN THE BAPTIST"}, {"LA", "DESOTO"},
        {"GA", "DEKALB"},         {"AK", "FIRST SOUTHEASTERN"}, {"AK", "FOURTH CENTRAL"}, {"HI", "KALAWAO"},
    };
    // Each pair must be found exactly once; the county name goes into the failure message.
    for (const auto& [sigla, county] : present)
        EXPECT_EQ(value("select count(*) from county where sigla=? and county=?", {sigla, county}).toInt(), 1) << county;
    // Spellings that must not be stored, such as Georgia's spaced DE KALB, which the startup
    // upgrade renames to DEKALB.
    const std::vector<std::pair<const char*, const char*>> absent = {
        {"VA", "ALEXANDRIA"}, {"VA", "RICHMOND CITY"}, {"NV", "CARSON CITY"}, {"AK", "NOME"}, {"GA", "DE KALB"},
    };
    for (const auto& [sigla, county] : absent)
        EXPECT_EQ(value("select count(*) from county where sigla=? and county=?", {sigla, county}).toInt(), 0) << county;
    // The WAS table holds 50 states, and DC has no county rows either.
    EXPECT_EQ(value("select count(*) from county where sigla='DC'").toInt(), 0);
}

TEST_F(DeliveredDb, StationRowAwardLevelsAndCountries) {
    // Opens the module's data sets on the connection SetUp made, before any of them is read.
    dm.openDataSets();
    EXPECT_EQ(dm.info.recordCount(), 1);
    EXPECT_EQ(dm.info.text("CALL"), "");
    EXPECT_EQ(dm.info.text("LOTW_VALID"), "N");
    EXPECT_EQ(dm.info.text("toolbar"), "Y");
    EXPECT_EQ(dm.info.text("statusbar"), "Y");
    // A fresh install reads "Worked: 0/3077" before its first score.
    for (const auto& [field, total] : std::vector<std::pair<const char*, int>>{{"ctyT", 3077}, {"ctyW", 0}, {"ctyC", 0}, {"ctyR", 3077}})
        EXPECT_EQ(dm.info.value(field).toInt(), total) << field;
    EXPECT_EQ(dm.award.recordCount(), 7);
    // ASSERT, so the two reads below run only on the located USA-3077 row.
    ASSERT_TRUE(dm.award.locate("award", {"USA-3077"}));
    EXPECT_EQ(dm.award.value("CTYREQ").toInt(), 3077);
    EXPECT_EQ(dm.award.value("STREQ").toInt(), 50);
    EXPECT_GT(dm.dxc.recordCount(), 300);
    EXPECT_TRUE(dm.dxc.locate("coun", {"United States"}));
    EXPECT_TRUE(dm.was.locate("sigla", {"NY"}));
    EXPECT_EQ(dm.was.text("state"), "NEW YORK");
    EXPECT_EQ(dm.was.text("compl"), "N");
}

TEST_F(DeliveredDb, CountyIsTheSecondColumnAndUpgradeColumnsAreInCapitals) {
    const auto cols = core::tableColumns(dm.database(), "COUNTY");
    ASSERT_GE(cols.size(), 2u);
    // Index 1 is checked by position: the county name must be the second column, 20 wide, matching
    // the longest stored name.
    EXPECT_EQ(cols[1].name, "county");
    EXPECT_EQ(cols[1].width, 20);
    QStringList names;
    for (const auto& c : cols) names << c.name;
    for (const char* upper : {"EQSL", "LOTW", "UTC", "RSTR", "RSTS", "QSL_FIXED"}) EXPECT_TRUE(names.contains(upper)) << upper;
    QStringList infoNames;
    for (const auto& c : core::tableColumns(dm.database(), "INFO")) infoNames << c.name;
    EXPECT_TRUE(infoNames.contains("LOTW_VALID"));
}

}  // namespace
