// County names as loggers write them, turned into the stored spelling.
#include "adif/county_names.h"
#include "adif/selective_import.h"
#include "import_fixture.h"
#include "countydb/alaska.h"
#include "countydb/data_module.h"
#include "connection/database.h"
#include "support/temp_program_folder.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using adif::NormaliseCountyName;

// Each pair is a logger spelling and the expected stored spelling; input case does not matter,
// spaces and dots around ST, MC and E/W are dropped or added, and Alaska boroughs map to district
// groups. The empty string stays empty.
TEST(CountyNames, Normalise) {
    const std::pair<const char*, const char*> cases[] = {
        {"ST CLAIR", "ST. CLAIR"},
        {"SAINT CLAIR", "ST. CLAIR"},
        {"ST. CLAIR", "ST. CLAIR"},
        {"SAINT CLAIR COUNTY", "ST. CLAIR COUNTY"},  // SAINT anywhere; the table takes whole names only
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
        {"st clair", "ST. CLAIR"},
        {"MIDDLESEX", "MIDDLESEX"},
        {"", ""},
    };
    // Streaming the input after a failed EXPECT_EQ names the case that failed, since all cases
    // share one assertion.
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseCountyName(in), QString(out)) << in;
}

// Spellings found in real exports of other programs.
TEST(CountyNames, SpellingsOfRealExports) {
    const std::pair<const char*, const char*> cases[] = {
        {"DOÑA ANA", "DONA ANA"},
        {"Doña Ana", "DONA ANA"},
        {"SAINT MARYS", "ST. MARY'S"},
        {"ST MARYS", "ST. MARY'S"},
        {"ST. MARYS", "ST. MARY'S"},
        {"SAINT LUCIE", "ST. LUCIE"},
        {"Saint  Lucie", "ST. LUCIE"},
        {"SAINT JOHNS", "ST. JOHNS"},
        {"SAINT GENEVIEVE", "STE. GENEVIEVE"},
        {"PRINCE GEORGES", "PRINCE GEORGE'S"},
        {"Prince Georges", "PRINCE GEORGE'S"},
        {"QUEEN ANNES", "QUEEN ANNE'S"},
        {"QUEEN ANNE\u2019S", "QUEEN ANNE'S"},
        {"OBRIEN", "O'BRIEN"},
        {"Mc Henry", "MCHENRY"},
        {"de kalb", "DEKALB"},
        {"Matanuska-Susitna", "THIRD SOUTHCENTRAL"},
        {"ST. MARY", "ST. MARY"},
    };
    // The inputs are decoded explicitly as UTF-8 because some hold non-ASCII letters and a
    // typographic apostrophe, which must become the plain stored form.
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseCountyName(QString::fromUtf8(in)), QString(out)) << in;
}

TEST(CountyNames, EveryStoredNameStaysAsItIs) {
    // The delivered database is installed into a temporary folder before TDm connects, so the test
    // reads the real county table without touching a user's files.
    testsupport::TempProgramFolder folder;
    folder.installDeliveredDatabase();
    core::TDm dm;
    dm.connectDatabase();
    QSqlQuery q(dm.database());
    ASSERT_TRUE(q.exec("SELECT county FROM county"));
    QSet<QString> replaced;
    // Only the left-hand spellings are collected, so a stored name that is itself a key of the
    // table can be told apart below.
    for (const auto& [from, to] : adif::countyNameReplacements()) replaced.insert(from);
    int names = 0;
    while (q.next()) {
        const QString name = q.value(0).toString();
        ++names;
        // commonCountySpelling must leave every stored name unchanged, whereas NormaliseCountyName
        // may change one, as checked next.
        EXPECT_EQ(adif::commonCountySpelling(name), name);
        // Only a whole-name replacement (DADE) or the Alaska rule, which looks for borough
        // words anywhere, changes a stored name; the import looks a name up as written
        // first and never gets there.
        if (NormaliseCountyName(name) != name) {
            EXPECT_TRUE(!core::AlaskaDistrictOf(name).isEmpty() || replaced.contains(name)) << name.toStdString();
        }
    }
    // Pins the row count of the delivered county table, so a changed database fails here too.
    EXPECT_EQ(names, 3077);
}

// Both imports find the county of a spelling of another program.
TEST(CountyNames, BothImportsFindExportedSpellings) {
    // The second record is written with a raw non-UTF-8 byte in CNTY, so the bytes are built as a
    // QByteArray rather than as one QString.
    const QByteArray records = QByteArray(adiftest::qso({{"CNTY", "NM,DOÑA ANA"}, {"CALL", "K5UTF"}}).toUtf8()) +
                               "<CALL:5>K5LAT<DXCC:3>291<CNTY:11>NM,Do\xF1" "a Ana<BAND:3>20M<MODE:2>CW"
                               "<QSO_DATE:8>20240105<TIME_ON:4>1432<EOR>\n" +
                               adiftest::qso({{"CNTY", "MD, Saint Marys"}, {"CALL", "K3SM"}}).toUtf8() +
                               adiftest::qso({{"CNTY", "MD,QUEEN ANNES"}, {"CALL", "K3QA"}}).toUtf8() +
                               adiftest::qso({{"CNTY", "IA,OBRIEN"}, {"CALL", "K0OB"}}).toUtf8() +
                               adiftest::qso({{"CNTY", "FL,SAINT LUCIE"}, {"CALL", "K4SL"}}).toUtf8();
    const std::pair<const char*, const char*> stored[] = {
        {"NM", "DONA ANA"}, {"MD", "ST. MARY'S"}, {"MD", "QUEEN ANNE'S"}, {"IA", "O'BRIEN"}, {"FL", "ST. LUCIE"}};

    adiftest::ImportFixture automatic(adiftest::ImportFixture::DeliveredDatabase);
    automatic.open();
    // writeAdif only supplies a path. The file is reopened WriteOnly, which truncates it, and the
    // raw bytes are written. The inner scope closes the file so its contents are flushed before
    // the import reads it.
    const QString path = automatic.writeAdif(QString());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(records);
    }
    adif::AutomaticImportSetup setup;
    setup.dataModule = &automatic.dm;
    const adif::ImportCounters n = adif::runAutomaticImport(path, automatic.host, setup);
    // The value in Latin-1 is listed as read so.
    EXPECT_EQ(automatic.errorLines(), QStringList({"K5LAT        20   CW      05/01/2024 14.32 - CNTY is not UTF-8 text and "
                                                   "was read as Latin-1, "}));
    EXPECT_EQ(n.modified, 5);
    EXPECT_EQ(n.left, 1);  // the second QSO of DONA ANA, in Latin-1
    // Both NM records name DONA ANA, and the county keeps the call of the UTF-8 one, K5UTF.
    EXPECT_EQ(automatic.county("NM", "DONA ANA")["call"].toString(), "K5UTF");
    ASSERT_EQ(automatic.logRows().size(), 6u);
    // Row 1 is the Latin-1 record, and its log row still holds the normalised spelling.
    EXPECT_EQ(automatic.logRows()[1]["county"].toString(), "DONA ANA");
    // Each target spelling must end up with a call in the county table, proving that every
    // exported variant found its county.
    for (const auto& [sigla, county] : stored) EXPECT_FALSE(automatic.county(sigla, county)["call"].toString().isEmpty()) << county;

    adiftest::ImportFixture selective(adiftest::ImportFixture::DeliveredDatabase);
    selective.open();
    adif::SelectiveReadSetup read;
    read.db = selective.dm.database();
    read.onlyNeeded = true;
    // All six records are read into the pass table, including the Latin-1 one.
    EXPECT_EQ(adif::readIntoPassTable(records, read), 6);
    QStringList listed;
    for (const adif::PassCounty& c : adif::passCounties(read.db)) listed << c.text();
    // The two DONA ANA records yield one entry, so five counties are listed, ordered by sigla and
    // then county.
    EXPECT_EQ(listed, QStringList({"FL - ST. LUCIE", "IA - O'BRIEN", "MD - QUEEN ANNE'S", "MD - ST. MARY'S", "NM - DONA ANA"}));
    // Every log row's sigla and county must resolve to an existing county row.
    for (const auto& row : selective.logRows()) EXPECT_TRUE(selective.county(row["sigla"].toString(), row["county"].toString()).size() > 0);
}

TEST(CountyNames, TableHoldsTheKnownSpellings) {
    const auto& table = adif::countyNameReplacements();
    // Pins the table size. Comparing it with the set size below shows that no source spelling
    // appears twice.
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
    // The table's source spellings and each Alaska marker word are run through the full
    // normaliser, so the check covers the whole pipeline's output and not just the table's
    // right-hand side.
    for (const auto& [from, to] : adif::countyNameReplacements()) produced << NormaliseCountyName(from);
    for (const core::AlaskaDistrict& d : core::alaskaDistricts())
        for (const QString& word : d.markers) produced << NormaliseCountyName(word);
    // Each produced name must match at least one county row, otherwise an import would normalise
    // to a name it can never find.
    for (const QString& name : produced)
        EXPECT_GE(core::queryValue(dm.database(), "select count(*) from county where county=?", {name}).toInt(), 1)
            << name.toStdString();
}

}  // namespace
