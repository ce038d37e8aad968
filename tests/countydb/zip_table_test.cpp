// The delivered ZIP code table: every county of the award is reached, every row
// names a county the lookups can use, and the table answers read-only.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "countydb/zip_table.h"
#include "support/temp_program_folder.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class ZipTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.installDeliveredDatabase();
        folder.installZipTable();
        dm.connectDatabase();
        core::execSql(dm.database(), "ATTACH DATABASE ? AS zt", {folder.file("zipcodes.db")});
    }
    QStringList column(const QString& sql) {
        QSqlQuery q(dm.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList values;
        while (q.next()) values << q.value(0).toString();
        return values;
    }
    testsupport::TempProgramFolder folder;
    core::TDm dm;
};

TEST_F(ZipTableTest, EveryCountyOfTheAwardIsTheFirstCountyOfAZipCode) {
    // Counties no ZIP code gives first, with the reason: none today.
    const QStringList unreached = {};
    EXPECT_EQ(column("SELECT c.sigla || ' ' || c.county FROM county c WHERE NOT EXISTS"
                     " (SELECT 1 FROM zt.ZIPCODE z WHERE z.sigla = c.sigla AND z.county = c.county"
                     "  AND z.rowid = (SELECT min(rowid) FROM zt.ZIPCODE f WHERE f.zip = z.zip))"
                     " ORDER BY 1"),
              unreached);
}

struct ZipRowsCase {
    const char* zip;
    const char* sigla;
    const char* place;
    QStringList counties;  // the code's rows in order: its county first, then the others it reaches
};

TEST_F(ZipTableTest, ZipCodesGiveTheCountiesTheyLieIn) {
    const ZipRowsCase cases[] = {
        // Post-office-box codes that had a county they do not touch.
        {"93619", "CA", "CLOVIS", {"FRESNO"}},
        {"28271", "NC", "CHARLOTTE", {"MECKLENBURG"}},
        {"33112", "FL", "MIAMI", {"MIAMI-DADE"}},
        {"72260", "AR", "LITTLE ROCK", {"PULASKI"}},
        {"72643", "AR", "LEAD HILL", {"BOONE"}},  // was put in Missouri
        {"30164", "GA", "ROME", {"FLOYD"}},
        {"79942", "TX", "EL PASO", {"EL PASO"}},
        {"96049", "CA", "REDDING", {"SHASTA"}},
        {"53702", "WI", "MADISON", {"DANE"}},
        {"79105", "TX", "AMARILLO", {"POTTER"}},
        {"94972", "CA", "VALLEY FORD", {"SONOMA"}},
        // A county the code does not touch: replaced.
        {"75036", "TX", "FRISCO", {"DENTON"}},
        {"45435", "OH", "DAYTON", {"GREENE"}},
        {"20109", "VA", "MANASSAS", {"PRINCE WILLIAM"}},
        // The county where most of the code's people live first, the others by their share,
        // counties where none of them live last.
        {"77494", "TX", "KATY", {"FORT BEND", "WALLER", "HARRIS"}},
        {"30317", "GA", "ATLANTA", {"DEKALB", "FULTON"}},
        {"34714", "FL", "CLERMONT", {"LAKE", "POLK", "OSCEOLA"}},
        {"75098", "TX", "WYLIE", {"COLLIN", "ROCKWALL", "DALLAS"}},
        {"57108", "SD", "SIOUX FALLS", {"LINCOLN", "MINNEHAHA"}},
        {"39837", "GA", "COLQUITT", {"MILLER", "BAKER", "DECATUR", "EARLY", "SEMINOLE"}},
        {"39854", "GA", "GEORGETOWN", {"QUITMAN", "CLAY", "STEWART"}},
        // An independent city takes part as a county does.
        {"22030", "VA", "FAIRFAX", {"FAIRFAX", "FAIRFAX CITY"}},
        {"22302", "VA", "ALEXANDRIA", {"ALEXANDRIA CITY", "FAIRFAX", "ARLINGTON"}},
        // A county newer than the crosswalk's county list: first where it was, and a row
        // where its share gives it people.
        {"80023", "CO", "BROOMFIELD", {"BROOMFIELD", "ADAMS"}},
        {"80020", "CO", "BROOMFIELD", {"BROOMFIELD", "BOULDER", "JEFFERSON", "ADAMS"}},
        {"80021", "CO", "BROOMFIELD", {"JEFFERSON", "BROOMFIELD", "BOULDER"}},
        // Without shares (a post-office-box code): the order of the place's other codes.
        {"60567", "IL", "NAPERVILLE", {"DUPAGE", "WILL"}},
        // A Washington code of an office in Virginia: its county, without Washington as its place.
        {"20301", "VA", "", {"ARLINGTON"}},
        // As before.
        {"90210", "CA", "BEVERLY HILLS", {"LOS ANGELES"}},
        {"06103", "CT", "HARTFORD", {"HARTFORD"}},
        {"99501", "AK", "ANCHORAGE", {"THIRD SOUTHCENTRAL"}},
        {"63101", "MO", "SAINT LOUIS", {"ST. LOUIS CITY"}},
        {"21201", "MD", "BALTIMORE", {"BALTIMORE CITY"}},
        {"22301", "VA", "ALEXANDRIA", {"ALEXANDRIA CITY"}},
        {"89701", "NV", "CARSON CITY", {"CARSON CITY", "DOUGLAS"}},
        {"20001", "DC", "WASHINGTON", {""}},
        {"59601", "MT", "HELENA", {"LEWIS AND CLARK", "JEFFERSON"}},
    };
    const core::ZipTable table;
    ASSERT_TRUE(table.isOpen());
    for (const ZipRowsCase& c : cases) {
        SCOPED_TRACE(c.zip);
        QStringList counties;
        for (const core::ZipPlace& p : table.placesOfZip(c.zip)) {
            EXPECT_EQ(p.sigla, c.sigla);
            EXPECT_EQ(p.place, c.place);
            counties << p.county;
        }
        EXPECT_EQ(counties, c.counties);
    }
}

TEST_F(ZipTableTest, EveryRowNamesACountyOfItsStateOrAnIndependentCity) {
    // Outside the award: Virginia's independent cities, Carson City, and DC without a county.
    EXPECT_EQ(column("SELECT DISTINCT z.sigla || ' ' || z.county FROM zt.ZIPCODE z WHERE NOT EXISTS"
                     " (SELECT 1 FROM county c WHERE c.sigla = z.sigla AND c.county = z.county)"
                     " AND NOT (z.sigla = 'VA' AND z.county LIKE '% CITY')"
                     " AND NOT (z.sigla = 'NV' AND z.county = 'CARSON CITY')"
                     " AND NOT (z.sigla = 'DC' AND z.county = '')"),
              QStringList());
    EXPECT_EQ(column("SELECT county FROM zt.ZIPCODE WHERE zip = '22314'"), QStringList{"ALEXANDRIA CITY"});
    EXPECT_EQ(column("SELECT count(*) FROM zt.ZIPCODE WHERE length(zip) <> 5 OR zip GLOB '*[^0-9]*'"), QStringList{"0"});
    EXPECT_EQ(column("SELECT count(*) FROM zt.ZIPCODE WHERE place <> upper(place)"), QStringList{"0"});
}

TEST_F(ZipTableTest, LooksCodesAndPlacesUp) {
    const core::ZipTable table;
    ASSERT_TRUE(table.isOpen());
    const auto beverly = table.placesOfZip("90210");
    ASSERT_EQ(beverly.size(), 1u);
    EXPECT_EQ(beverly[0].place, "BEVERLY HILLS");
    EXPECT_EQ(beverly[0].sigla, "CA");
    EXPECT_EQ(beverly[0].county, "LOS ANGELES");
    EXPECT_TRUE(table.placesOfZip("00000").empty());
    EXPECT_EQ(table.countiesOfPlace("MA", "boston"), (QStringList{"SUFFOLK", "MIDDLESEX", "NORFOLK"}));
    EXPECT_TRUE(table.countiesOfPlace("CA", "BOSTON").isEmpty());
    // Short forms as typed: the table's spelling first, the few places written short as they are.
    EXPECT_EQ(table.countiesOfTypedPlace("MN", "st paul").value(0), "RAMSEY");
    EXPECT_EQ(table.countiesOfTypedPlace("IL", "Mt Zion"), QStringList{"MACON"});
}

TEST(ZipTable, MissingOrForeignFileIsNotOpen) {
    testsupport::TempProgramFolder folder;
    EXPECT_FALSE(core::ZipTable().isOpen());
    QFile f(folder.file("zipcodes.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    const core::ZipTable table;
    EXPECT_FALSE(table.isOpen());
    EXPECT_TRUE(table.placesOfZip("90210").empty());
}

TEST(ZipTable, TypedCitiesTakeTheTablesSpelling) {
    const std::pair<const char*, const char*> cases[] = {
        {"  beverly   hills ", "BEVERLY HILLS"}, {"St Louis", "SAINT LOUIS"}, {"ST. PAUL", "SAINT PAUL"},
        {"Ft Worth", "FORT WORTH"}, {"mt. vernon", "MOUNT VERNON"}, {"ST", "ST"}, {"STOCKTON", "STOCKTON"},
        {"EAST ST LOUIS", "EAST SAINT LOUIS"},
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(core::ZipTablePlaceName(typed), stored) << typed;
}

}  // namespace
