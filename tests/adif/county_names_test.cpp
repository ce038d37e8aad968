// County names as loggers write them, turned into the stored spelling.
#include "adif/county_names.h"
#include "core/alaska.h"
#include "core/data_module.h"
#include "core/database.h"
#include "support/temp_program_folder.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using adif::NormaliseCountyName;

TEST(CountyNames, Normalise) {
    const std::pair<const char*, const char*> cases[] = {
        {"ST CLAIR", "ST. CLAIR"},
        {"SAINT CLAIR", "ST. CLAIR"},
        {"ST. CLAIR", "ST. CLAIR"},
        {"SAINT CLAIR COUNTY", "SAINT CLAIR COUNTY"},  // only whole names are replaced
        {"SAINT MARY'S", "ST. MARY'S"},
        {"ST LOUIS CITY", "ST. LOUIS CITY"},
        {"ST GENEVIEVE", "STE. GENEVIEVE"},
        {"SAINTE GENEVIEVE", "STE. GENEVIEVE"},
        {"MC HENRY", "MCHENRY"},
        {"MAC HENRY", "MCHENRY"},
        {"MCHENRY", "MCHENRY"},
        {"E. BATON ROUGE", "EAST BATON ROUGE"},
        {"E.CARROLL", "EAST CARROLL"},
        {"W.FELICIANA", "WEST FELICIANA"},
        {"DADE", "MIAMI-DADE"},
        {"LEWIS & CLARK", "LEWIS AND CLARK"},
        {"DE KALB", "DEKALB"},
        {"PRINCE GEORGES", "PRINCE GEORGE'S"},
        {"LA MOURE", "LAMOURE"},
        {"KETCHIKAN GATEWAY", "FIRST SOUTHEASTERN"},
        {"PRINCE OF WALES-HYDER", "FIRST SOUTHEASTERN"},
        {"FAIRBANKS NORTH STAR", "FOURTH CENTRAL"},
        {"MATANUSKA-SUSITNA", "THIRD SOUTHCENTRAL"},
        {"BRISTOL BAY", "THIRD SOUTHCENTRAL"},
        {"NOME BETHEL", "FOURTH CENTRAL"},  // the group listed last wins
        {"st clair", "st clair"},          // the comparison is exact
        {"MIDDLESEX", "MIDDLESEX"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseCountyName(in), QString(out)) << in;
}

TEST(CountyNames, TableHoldsTheKnownSpellings) {
    const auto& table = adif::countyNameReplacements();
    EXPECT_EQ(table.size(), 112u);
    QSet<QString> written;
    for (const auto& [from, to] : table) written.insert(from);
    EXPECT_EQ(written.size(), 112);
}

TEST(CountyNames, EveryNameProducedIsADeliveredCounty) {
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    core::TDm dm;
    dm.connectDatabase();
    QStringList produced;
    for (const auto& [from, to] : adif::countyNameReplacements()) produced << NormaliseCountyName(from);
    for (const core::AlaskaDistrict& d : core::alaskaDistricts())
        for (const QString& word : d.markers) produced << NormaliseCountyName(word);
    for (const QString& name : produced)
        EXPECT_GE(core::queryValue(dm.database(), "select count(*) from county where county=?", {name}).toInt(), 1)
            << name.toStdString();
}

}  // namespace
