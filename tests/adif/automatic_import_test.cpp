// The automatic import on small fixture databases: its decisions, the rows it
// writes, its two report files, and how a run ends.
#include "import_fixture.h"

#include "adif/import_reports.h"
#include "adif/import_tables.h"
#include "connection/database.h"
#include "connection/db_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include <sys/resource.h>

namespace {

using adiftest::ImportFixture;
using adiftest::qso;

const char* kHeader = "Exported for a test\n<PROGRAMID:4>TEST\n<EOH>\n";

// Every row of a query, its cells joined by bars.
QStringList resultRows(const QSqlDatabase& db, const char* sql) {
    QStringList out;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

QVariantMap countyFields(const char* w, const char* call, const char* eqsl, const char* lotw, const char* fixed) {
    return {{"w", w}, {"call", call}, {"EQSL", eqsl}, {"LOTW", lotw}, {"QSL_FIXED", fixed},
            {"data", *call ? "01/01/2020" : ""}, {"band", *call ? "40" : ""}, {"mode", *call ? "CW" : ""}};
}

struct RowLetters {
    const char* w;
    const char* eqsl;
    const char* lotw;
    const char* fixed;
};

struct DecisionCase {
    const char* what;
    RowLetters before;
    const char* paper;  // QSL_RCVD, or nullptr for none
    const char* eqsl;   // EQSL_QSL_RCVD
    const char* lotw;   // LOTW_QSL_RCVD
    bool eqslTaken;
    bool lotwTaken;
    RowLetters after;
    const char* callAfter;
    const char* kind;  // the QSLToFind kind, "" for no line
    bool logged;
};

const DecisionCase kDecisions[] = {
    {"new county", {"*", "", "", "N"}, nullptr, "N", "N", true, true, {"W", "", "", "N"}, "K1NEW", "", true},
    {"new county, card only requested", {"*", "", "", "N"}, "R", "N", "N", true, true, {"W", "", "", "N"}, "K1NEW", "", true},
    {"new county, card verified", {"*", "", "", "N"}, "V", "N", "N", true, true, {"C", "", "", "N"}, "K1NEW", "Paper QSL", true},
    {"new county by eQSL", {"*", "", "", "N"}, "N", "Y", "N", true, true, {"C", "X", "", "N"}, "K1NEW", "eQSL", true},
    {"new county by LoTW", {"*", "", "", "N"}, "N", "N", "Y", true, true, {"C", "", "X", "N"}, "K1NEW", "", true},
    {"worked again", {"W", "", "", "N"}, "N", "N", "N", true, true, {"W", "", "", "N"}, "W1OLD", "", true},
    {"worked, card requested", {"W", "", "", "N"}, "R", "N", "N", true, true, {"W", "", "", "N"}, "W1OLD", "", true},
    {"worked, paper card", {"W", "", "", "N"}, "Y", "N", "N", true, true, {"C", "", "", "N"}, "K1NEW", "Paper QSL", true},
    {"worked, eQSL taken", {"W", "", "", "N"}, "N", "Y", "N", true, true, {"C", "X", "", "N"}, "K1NEW", "eQSL", true},
    {"worked, eQSL not taken", {"W", "", "", "N"}, "N", "Y", "N", false, true, {"W", "", "", "N"}, "W1OLD", "", true},
    {"worked, LoTW taken", {"W", "", "", "N"}, "N", "N", "Y", true, true, {"C", "", "X", "N"}, "K1NEW", "", true},
    {"worked, LoTW not taken", {"W", "", "", "N"}, "N", "N", "Y", true, false, {"W", "", "", "N"}, "W1OLD", "", true},
    {"eQSL, then paper", {"C", "X", "", "N"}, "Y", "N", "N", true, true, {"C", "", "", "N"}, "K1NEW", "Paper QSL", true},
    {"eQSL, then eQSL", {"C", "X", "", "N"}, "N", "Y", "N", true, true, {"C", "X", "", "N"}, "W1OLD", "", true},
    {"eQSL, then LoTW", {"C", "X", "", "N"}, "N", "N", "Y", true, true, {"C", "X", "", "N"}, "W1OLD", "", true},
    {"LoTW, then eQSL", {"C", "", "X", "N"}, "N", "Y", "N", true, true, {"C", "X", "", "N"}, "K1NEW", "eQSL", true},
    {"LoTW, then LoTW", {"C", "", "X", "N"}, "N", "N", "Y", true, true, {"C", "", "X", "N"}, "W1OLD", "", true},
    {"LoTW, then paper", {"C", "", "X", "N"}, "Y", "N", "N", true, true, {"C", "", "", "N"}, "K1NEW", "Paper QSL", true},
    {"LoTW not taken: reset, then worked", {"C", "", "X", "N"}, "N", "N", "Y", true, false, {"W", "", "", "N"}, "K1NEW", "", true},
    {"LoTW not taken: reset, then eQSL", {"C", "", "X", "N"}, "N", "Y", "N", true, false, {"C", "X", "", "N"}, "K1NEW", "eQSL", true},
    {"LoTW not taken keeps the eQSL", {"C", "X", "X", "N"}, "N", "N", "N", true, false, {"C", "X", "", "N"}, "W1OLD", "", true},
    {"eQSL and LoTW, then eQSL", {"C", "X", "X", "N"}, "N", "Y", "N", true, true, {"C", "X", "", "N"}, "K1NEW", "eQSL", true},
    {"paper, then paper", {"C", "", "", "N"}, "Y", "Y", "Y", true, true, {"C", "", "", "N"}, "W1OLD", "", true},
    {"fixed paper QSO", {"C", "", "", "S"}, "Y", "N", "N", true, true, {"C", "", "", "S"}, "W1OLD", "", false},
    {"fixed worked QSO", {"W", "", "", "S"}, "Y", "N", "N", true, true, {"W", "", "", "S"}, "W1OLD", "", false},
    {"fixed eQSL QSO, then paper", {"C", "X", "", "S"}, "Y", "N", "N", true, true, {"C", "", "", "N"}, "K1NEW", "Paper QSL", true},
};

TEST(AutomaticImport, DecidesEachCountyByItsStatusAndTheRecord) {
    for (const DecisionCase& c : kDecisions) {
        SCOPED_TRACE(c.what);
        ImportFixture f;
        const bool worked = *c.before.w != '*';
        f.db().county("MA", "MIDDLESEX", countyFields(c.before.w, worked ? "W1OLD" : "", c.before.eqsl, c.before.lotw, c.before.fixed));
        f.open();
        f.host.eqsl = c.eqslTaken;
        f.host.lotw = c.lotwTaken;
        const adif::ImportCounters n = f.import(
            kHeader + qso({{"CALL", "K1NEW"}, {"QSL_RCVD", c.paper}, {"EQSL_QSL_RCVD", c.eqsl}, {"LOTW_QSL_RCVD", c.lotw}}));
        // A record that does not update its county is counted as left by the rules.
        const bool updated = QLatin1String(c.callAfter) == QLatin1String("K1NEW");
        EXPECT_EQ(n.modified, updated ? 1 : 0);
        EXPECT_EQ(n.left, updated ? 0 : 1);
        EXPECT_EQ(n.dupes + n.rejected, 0);

        const QVariantMap row = f.county("MA", "MIDDLESEX");
        EXPECT_EQ(row["w"].toString(), c.after.w);
        EXPECT_EQ(row["eqsl"].toString(), c.after.eqsl);
        EXPECT_EQ(row["lotw"].toString(), c.after.lotw);
        EXPECT_EQ(row["qsl_fixed"].toString(), c.after.fixed);
        EXPECT_EQ(row["call"].toString(), c.callAfter);
        const QStringList lines = f.qslToFindLines();
        if (*c.kind) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].endsWith(QStringLiteral("---> ") + c.kind)) << lines[0].toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
        EXPECT_EQ(f.logRows().size(), c.logged ? 1u : 0u);
        EXPECT_TRUE(f.errorLines().isEmpty());
    }
}

TEST(AutomaticImport, FirstQsoFillsTheCountyAndALaterCardConfirmsIt) {
    for (const bool sameCall : {true, false}) {
        SCOPED_TRACE(sameCall ? "same call" : "another call");
        ImportFixture f;
        f.db().county("MA", "MIDDLESEX");
        f.open();
        const adif::ImportCounters n = f.import(
            kHeader + qso({{"QSO_DATE", "20240105"}}) +
            qso({{"CALL", sameCall ? "K1ABC" : "W2XYZ"}, {"QSO_DATE", "20240302"}, {"TIME_ON", "0915"},
                 {"QSL_RCVD", "Y"}, {"QSL_SENT", "Y"}, {"MODE", "LSB"}, {"BAND", "40M"}, {"QTH", "CONCORD"}}));
        EXPECT_EQ(n.modified, sameCall ? 1 : 2);
        EXPECT_EQ(n.dupes, sameCall ? 1 : 0);
        EXPECT_EQ(n.confirmed, 1);
        EXPECT_EQ(n.found, 1);
        EXPECT_EQ(n.errors, 0);
        EXPECT_FALSE(n.errorsFound);

        const QVariantMap row = f.county("MA", "MIDDLESEX");
        const QVariantMap expected{{"call", sameCall ? "K1ABC" : "W2XYZ"}, {"data", "02/03/2024"}, {"utc", "09.15"},
                                   {"band", "40"}, {"mode", "SSB"}, {"rstr", "59"}, {"rsts", "57"}, {"city", "CONCORD"},
                                   {"qsl_fixed", "N"}, {"eqsl", ""}, {"lotw", ""}, {"w", "C"}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(row[it.key()].toString(), it.value().toString()) << it.key().toStdString();

        EXPECT_EQ(f.qslToFindLines(),
                  QStringList(QString("   1  %1          02/03/2024    SSB   40  MA - MIDDLESEX            ---> Paper QSL")
                                  .arg(sameCall ? "K1ABC" : "W2XYZ")));

        const auto log = f.logRows();
        ASSERT_EQ(log.size(), 2u);
        const QVariantMap expectedLog{{"call", sameCall ? "K1ABC" : "W2XYZ"}, {"data", "02/03/2024"}, {"orai", "09.15"},
                                      {"band", "40"}, {"mode", "SSB"}, {"city", "CONCORD"}, {"name", "JOHN"},
                                      {"sigla", "MA"}, {"county", "MIDDLESEX"}, {"rstr", "59"}, {"rsts", "57"},
                                      {"inv", "S"}, {"ric", "S"}, {"adds", "S"}};
        for (auto it = expectedLog.begin(); it != expectedLog.end(); ++it)
            EXPECT_EQ(log[1][it.key()].toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(log[0]["inv"].toString(), "N");
        EXPECT_EQ(log[0]["ric"].toString(), "N");
    }
}

TEST(AutomaticImport, CountyNamesAreNormalisedWhenTheyAreNotFoundAsWritten) {
    ImportFixture f;
    f.db().county("MI", "ST. CLAIR").county("MI", "ST CLAIR BAY");
    f.open();
    const adif::ImportCounters n =
        f.import(kHeader + qso({{"CNTY", "MI,St Clair"}}) + qso({{"CNTY", "MI, ST CLAIR BAY"}, {"CALL", "W8AA"}}));
    EXPECT_EQ(n.modified, 2);
    EXPECT_EQ(f.county("MI", "ST. CLAIR")["call"].toString(), "K1ABC");
    EXPECT_EQ(f.county("MI", "ST CLAIR BAY")["call"].toString(), "W8AA");  // found as written: never normalised
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["county"].toString(), "ST. CLAIR");
    EXPECT_EQ(log[1]["county"].toString(), "ST CLAIR BAY");
}

TEST(AutomaticImport, ListsRecordsItCannotUse) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const adif::ImportCounters n = f.import(
        kHeader + qso({{"CALL", nullptr}, {"BAND", nullptr}}) + qso({{"CNTY", "MA,BRISTOL BAY"}}) +
        qso({{"CNTY", "Middlesex"}, {"MODE", nullptr}, {"QSL_RCVD", ""}}) +
        qso({{"CNTY", nullptr}}) +                 // a USA QSO without its county
        qso({{"DXCC", "223"}, {"CNTY", "XX,YY"}}) +  // another country: passed over
        qso({{"DXCC", "223"}, {"CNTY", nullptr}}) +
        qso());
    EXPECT_EQ(f.errorLines(),
              QStringList({"                  SSB     05/01/2024 14.32 - Call missing, Band missing, ",
                           "K1ABC        20   SSB     05/01/2024 14.32  MA / BRISTOL BAY - Possible different name of the county",
                           "K1ABC        20   DIGI    05/01/2024 14.32 - Mode missing, US State missing, QSL received missing, ",
                           "K1ABC        20   SSB     05/01/2024 14.32 - US State missing, County name missing, "}));
    EXPECT_EQ(n.errors, 4);
    EXPECT_EQ(n.rejected, 4);
    EXPECT_TRUE(n.errorsFound);
    EXPECT_EQ(n.modified, 1);
    EXPECT_EQ(f.logRows().size(), 1u);
}

TEST(AutomaticImport, TheSameFileTwiceChangesNothing) {
    ImportFixture f;
    f.db()
        .county("MA", "MIDDLESEX")
        .county("MA", "ESSEX", countyFields("W", "W1OLD", "", "", "N"))
        .county("NY", "KINGS", countyFields("C", "W2OLD", "", "X", "N"))
        .county("NY", "QUEENS", countyFields("C", "W2FIX", "", "", "S"))
        .county("MO", "ST. LOUIS");
    f.db().log({{"call", "W1OLD"}, {"data", "01/01/2020"}, {"band", "40"}, {"mode", "CW"}, {"sigla", "MA"}, {"county", "ESSEX"}});
    f.open();
    const QString file = kHeader + qso() + qso({{"CALL", "K1B"}, {"QSL_RCVD", "Y"}}) +
                         qso({{"CNTY", "MA,ESSEX"}, {"EQSL_QSL_RCVD", "Y"}}) + qso({{"CNTY", "NY,KINGS"}}) +
                         qso({{"CNTY", "NY,QUEENS"}, {"QSL_RCVD", "Y"}}) + qso({{"CNTY", "MO,SAINT LOUIS"}, {"LOTW_QSL_RCVD", "Y"}}) +
                         qso({{"CNTY", "MO,NOWHERE"}}) + qso({{"CALL", "W1OLD"}, {"QSO_DATE", "20200101"}, {"BAND", "40M"},
                                                              {"MODE", "CW"}, {"CNTY", "MA,ESSEX"}});
    f.host.lotw = true;
    f.import(file);
    const auto dump = [&f] {
        return resultRows(f.dm.database(), "SELECT * FROM COUNTY ORDER BY rowid") +
               resultRows(f.dm.database(), "SELECT rowid, * FROM LOG ORDER BY rowid");
    };
    const QStringList first = dump();
    EXPECT_EQ(f.logRows().size(), 6u);  // five new QSOs, and the one already logged rewritten in place
    const adif::ImportCounters again = f.import(file);
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(again.modified, 0);
    EXPECT_EQ(again.confirmed, 0);
    EXPECT_EQ(again.found, 0);
    EXPECT_EQ(again.errors, 1);
    EXPECT_EQ(f.errorLines().size(), 1);  // the report holds the last run only
}

// A QSO found in the log is rewritten where a value differs from the record's, if only
// in case, or is NULL where the import writes a text; a row that already holds the record's
// values letter for letter is not written at all.
TEST(AutomaticImport, AQsoAlreadyLoggedIsRewrittenOnlyWhereItDiffers) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const QString file = kHeader + qso({{"CALL", "K1AAA"}}) + qso({{"CALL", "K1BBB"}}) + qso({{"CALL", "K1CCC"}}) +
                         qso({{"CALL", "K1DDD"}, {"QTH", nullptr}}) + qso({{"CALL", "K1EEE"}});
    f.import(file);
    const auto rows = [&f] {
        return resultRows(f.dm.database(),
                          "SELECT rowid, call, quote(city), quote(name), orai, rstr, rsts, inv, ric, adds FROM LOG ORDER BY rowid");
    };
    const QStringList imported = rows();
    ASSERT_EQ(imported.size(), 5);
    for (const char* sql : {"UPDATE LOG SET city = 'Lowell' WHERE call = 'K1BBB'", "UPDATE LOG SET name = NULL WHERE call = 'K1CCC'",
                            "UPDATE LOG SET city = NULL WHERE call = 'K1DDD'", "UPDATE LOG SET adds = 'N' WHERE call = 'K1EEE'",
                            "CREATE TABLE rewritten (call TEXT)",
                            "CREATE TRIGGER count_rewrites AFTER UPDATE ON LOG BEGIN INSERT INTO rewritten VALUES (old.call); END"})
        core::execSql(f.dm.database(), sql);
    f.import(file);
    EXPECT_EQ(rows(), imported);
    EXPECT_EQ(resultRows(f.dm.database(), "SELECT call FROM rewritten ORDER BY call"),
              QStringList({"K1BBB", "K1CCC", "K1DDD", "K1EEE"}));
}

// Once a long file has been looked up in the log for a while, the log's keys are read into
// memory: a QSO found there is still found without regard to the case of A to Z (and with
// regard to any other letter's), a QSO logged twice is found at its first row, one that
// differs from a logged one in band alone or matches a row with a key column NULL is new,
// the QSOs written meanwhile are found too, and a QSO another program logged between two
// transactions is found in the log, not written twice.
TEST(LogWriter, TheLogsKeysInMemoryFindWhatTheLogHolds) {
    ImportFixture f;
    const auto logged = [](const char* call) {
        return QVariantMap{{"call", call}, {"data", "01/01/2020"}, {"band", "40"}, {"mode", "CW"}, {"sigla", "MA"},
                           {"county", "ESSEX"}, {"name", "OLD"}};
    };
    QVariantMap noBand = logged("K1NUL");
    noBand["band"] = QVariant();
    QVariantMap secondTime = logged("K1DUP");
    secondTime["name"] = "SECOND";
    f.db().log(logged("K1AAA")).log(logged("K1\u00c4BC")).log(logged("K1CCC")).log(logged("K1DUP")).log(secondTime).log(noBand);
    f.open();
    const QSqlDatabase db = f.dm.database();
    const auto row = [](const QString& call, const char* name = "NEW") {
        return adif::LogRow{call, "01/01/2020", "40", "CW", "", "MA", name, "ESSEX", "12.00", "59", "59", "N", "N"};
    };
    auto t = std::make_unique<core::Transaction>(db);
    adif::LogWriter writer(db);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(writer.write(row(QStringLiteral("N%1NEW").arg(i))));
    ASSERT_TRUE(writer.keysHeld());
    EXPECT_FALSE(writer.write(row("k1aaa")));                          // A to Z without regard to case
    EXPECT_TRUE(writer.write(row(QString::fromUtf8("K1\u00e4BC"))));  // other letters as they are
    EXPECT_FALSE(writer.write(row("n3new", "AGAIN")));                 // written in this import
    EXPECT_FALSE(writer.write(row("K1DUP")));                          // logged twice: its first row
    EXPECT_TRUE(writer.write(row("K1NUL")));                           // no band logged: no text equals it
    adif::LogRow otherBand = row("K1CCC");
    otherBand.band = "20";
    EXPECT_TRUE(writer.write(otherBand));
    t->commit();
    writer.transactionEnded();

    QSqlDatabase other = core::openDatabaseFile(f.file("county.db"), "other program");
    core::execSql(other, "INSERT INTO LOG (call, data, band, mode, sigla, county, name) VALUES"
                         " ('W9LATE', '01/01/2020', '40', 'CW', 'MA', 'ESSEX', 'OTHER')");
    other = QSqlDatabase();
    core::closeDatabase("other program");
    t = std::make_unique<core::Transaction>(db);
    EXPECT_TRUE(writer.write(row("N7NEW")));
    EXPECT_FALSE(writer.write(row("W9LATE")));
    t->commit();

    EXPECT_EQ(resultRows(db, "SELECT call, name FROM LOG ORDER BY rowid"),
              QStringList({"k1aaa|NEW", QString::fromUtf8("K1\u00c4BC|OLD"), "K1CCC|OLD", "K1DUP|NEW", "K1DUP|SECOND",
                           "K1NUL|OLD", "N0NEW|NEW", "N1NEW|NEW", "N2NEW|NEW", "n3new|AGAIN", "N4NEW|NEW", "N5NEW|NEW",
                           QString::fromUtf8("K1\u00e4BC|NEW"), "K1NUL|NEW", "K1CCC|NEW", "W9LATE|NEW", "N7NEW|NEW"}));
}

// A log whose key columns compare letter for letter finds a QSO only where its case agrees,
// also once the log's keys are held.
TEST(LogWriter, ALogThatComparesCaseFindsOnlyWhatAgreesInCase) {
    ImportFixture f;
    f.open();
    const QSqlDatabase db = f.dm.database();
    core::execSql(db, "DROP TABLE LOG");
    core::execSql(db, "CREATE TABLE LOG (call TEXT, data TEXT, orai TEXT, mode TEXT, band TEXT, city TEXT, name TEXT, rstr TEXT,"
                      " rsts TEXT, sigla TEXT, county TEXT, inv TEXT, ric TEXT, adds TEXT)");
    core::execSql(db, "INSERT INTO LOG (call, data, band, mode, sigla, county) VALUES ('K1AAA', '01/01/2020', '40', 'CW', 'MA', 'ESSEX')");
    const core::Transaction t(db);
    adif::LogWriter writer(db);
    for (const char* call : {"W1NEW", "W2NEW", "W3NEW", "k1aaa"})  // the last once the keys would be held
        EXPECT_TRUE(writer.write({call, "01/01/2020", "40", "CW", "", "MA", "", "ESSEX", "", "", "", "N", "N"}));
    EXPECT_EQ(core::queryValue(db, "SELECT count(*) FROM LOG").toInt(), 5);
}

// Keys written past the room the log's keys were read into go into more room, not into a
// second reading of the log, and every QSO is still found.
TEST(LogWriter, KeysPastTheFiltersRoomAreHeldInMoreRoomAndStillFound) {
    ImportFixture f;
    f.open();
    const QSqlDatabase db = f.dm.database();
    core::execSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                      " INSERT INTO LOG (call, data, band, mode, sigla, county, name) SELECT 'K' || i, '01/01/2020', '40', 'CW',"
                      " 'MA', 'ESSEX', 'OLD' FROM n");
    const auto row = [](const QString& call) {
        return adif::LogRow{call, "01/01/2020", "40", "CW", "", "MA", "NEW", "ESSEX", "12.00", "59", "59", "N", "N"};
    };
    const core::Transaction t(db);  // rolled back
    adif::LogWriter w(db);
    // 5,000 logged keys, room for 10,000: the new QSOs fill it and go on into more room.
    for (int i = 0; i < 6300; ++i) ASSERT_TRUE(w.write(row(QStringLiteral("N%1").arg(i))));
    EXPECT_TRUE(w.keysHeld());
    for (const char* call : {"K1", "K5000", "N0", "N4700", "N6299"}) EXPECT_FALSE(w.write(row(call))) << call;
    EXPECT_EQ(core::queryValue(db, "SELECT count(*) FROM LOG").toInt(), 11300);
}

TEST(AutomaticImport, ValuesWiderThanTheirColumnsAreCutAndReported) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    f.open();
    const char* longCall = "W7AAC/MOBILE/PORTABLE/QRP";
    const QByteArray longCity(45, 'C');
    const adif::ImportCounters n = f.import(
        kHeader + qso({{"CALL", longCall}, {"QTH", longCity.constData()}, {"RST_RCVD", "59+10"}}) +
        qso({{"CNTY", "MA,ESSEX"}, {"QTH", "Tía Juana ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ"}, {"NAME", "José"}}));
    // Still imported, with the cut values; the error report names the call, the date and the fields.
    EXPECT_EQ(n.modified, 2);
    EXPECT_EQ(n.shortened, 2);
    EXPECT_EQ(n.rejected, 0);
    EXPECT_EQ(n.errors, 2);
    EXPECT_TRUE(n.errorsFound);
    EXPECT_TRUE(adif::importSummaryText(n).contains("There are 2 importation errors"));
    EXPECT_EQ(f.errorLines(),
              QStringList({"W7AAC/MOBILE/PORTABLE/QRP20   SSB     05/01/2024 14.32 - CALL cut to 20 characters, "
                           "QTH cut to 30 characters, RST_RCVD cut to 3 characters, ",
                           "K1ABC        20   SSB     05/01/2024 14.32 - QTH cut to 30 characters, "}));
    const QVariantMap row = f.county("MA", "MIDDLESEX");
    EXPECT_EQ(row["call"].toString(), "W7AAC/MOBILE/PORTABL");
    EXPECT_EQ(row["city"].toString(), QString(30, 'C'));
    EXPECT_EQ(row["rstr"].toString(), "59+");
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["call"].toString(), "W7AAC/MOBILE/PORTABL");
    // Widths count characters, and text beyond ASCII is kept as written.
    EXPECT_EQ(log[1]["city"].toString(), QString::fromUtf8("TÍA JUANA ") + QString(20, QChar(0xC9)));
    EXPECT_EQ(log[1]["name"].toString(), QString::fromUtf8("JOSÉ"));
    EXPECT_EQ(f.county("MA", "ESSEX")["city"].toString(), log[1]["city"].toString());
    // A second run finds the cut QSO again.
    f.import(kHeader + qso({{"CALL", longCall}}));
    EXPECT_EQ(f.logRows().size(), 2u);
}

TEST(AutomaticImport, ConfirmationTagsMissingFromTheFileAreNotTaken) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX", countyFields("C", "W1OLD", "", "X", "N"));
    f.open();
    f.host.eqsl = true;
    f.host.lotw = true;
    f.import(kHeader + qso());
    ASSERT_EQ(f.host.missingTags.size(), 2u);
    EXPECT_EQ(f.host.missingTags[0], adif::ConfirmationSource::Eqsl);
    EXPECT_EQ(f.host.missingTags[1], adif::ConfirmationSource::Lotw);
    // LoTW not taken in the end: the LoTW county went back to never worked and was filled again.
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["w"].toString(), "W");
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K1ABC");
}

TEST(AutomaticImport, ALotwReportConfirmsByLotw) {
    ImportFixture f;
    f.db().county("WI", "WINNEBAGO", countyFields("W", "W9OLD", "", "", "N"));
    f.open();
    f.host.lotw = true;
    const QString report =
        "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<APP_LoTW_NUMREC:1>1\n<eoh>\n"
        "<APP_LoTW_OWNCALL:5>K1ABC\n<CALL:5>W9XYZ\n<BAND:3>20M\n<FREQ:8>14.07400\n<MODE:3>FT8\n<QSO_DATE:8>20240105\n"
        "<TIME_ON:6>143200\n<QSL_RCVD:1>Y // QSL received\n<DXCC:3>291 // UNITED STATES OF AMERICA\n"
        "<STATE:2>WI // Wisconsin\n<CNTY:12>WI,WINNEBAGO // Winnebago\n<eor>\n";
    const adif::ImportCounters n = f.import(report);
    EXPECT_TRUE(f.host.missingTags.size() == 1 && f.host.missingTags[0] == adif::ConfirmationSource::Eqsl);
    EXPECT_EQ(n.confirmed, 1);
    EXPECT_EQ(n.found, 0);
    const QVariantMap row = f.county("WI", "WINNEBAGO");
    EXPECT_EQ(row["w"].toString(), "C");
    EXPECT_EQ(row["lotw"].toString(), "X");
    EXPECT_EQ(row["call"].toString(), "W9XYZ");
    ASSERT_EQ(f.logRows().size(), 1u);
    EXPECT_EQ(f.logRows()[0]["ric"].toString(), "N");  // no paper card
}

TEST(AutomaticImport, EndsWithTheDataSetsReadAgainAndTheScoreUpdate) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    f.open();
    f.dm.cty.setFilter("w='W'");
    ASSERT_EQ(f.dm.cty.recordCount(), 0);
    f.import(kHeader + qso() + "\n\n");
    EXPECT_EQ(f.dm.cty.filter(), "");
    EXPECT_EQ(f.dm.log.filter(), "");
    EXPECT_TRUE(f.dm.cty.locate("sigla;county", {"MA", "MIDDLESEX"}));
    EXPECT_EQ(f.dm.cty.text("call"), "K1ABC");
    EXPECT_EQ(f.dm.log.recordCount(), 1);
    EXPECT_EQ(f.dm.Qlog.recordCount(), 1);
    EXPECT_EQ(f.host.events, QStringList({"records", "score"}));
    ASSERT_FALSE(f.host.progressCalls.empty());
    EXPECT_EQ(f.host.progressCalls.back().linesExamined, f.host.progressCalls.back().totalLines);
    EXPECT_EQ(f.host.progressCalls.back().totalLines, 6);
    EXPECT_EQ(f.host.progressCalls.back().modified, 1);
}

TEST(AutomaticImport, AFailureMidwayKeepsWhatWasCommittedAndNothingElse) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    // Stands for a full disk: the database refuses one write.
    f.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON LOG WHEN NEW.call = 'BOOM'"
                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    f.open();
    // Records alternate between a QSO and one with an unknown county; the failure
    // comes in the middle of the second batch.
    const int batch = 500;
    f.batching.records = batch;
    const int failing = (batch + batch / 2) / 2 * 2;  // a QSO record
    const auto file = [&](bool withFailure) {
        QString text = kHeader;
        for (int i = 0; i < 2 * batch + 100; ++i) {
            const QByteArray date = QByteArray::number(20000101 + i);
            if (i % 2) text += qso({{"CNTY", "MA,NOWHERE"}, {"QSO_DATE", date.constData()}});
            else text += qso({{"CALL", withFailure && i == failing ? "BOOM" : "K1ABC"}, {"QSO_DATE", date.constData()}});
        }
        return text;
    };
    // The counts of the batch that failed stood in the window by then.
    f.batchCommitted = [&] { f.host.progressCalls.push_back({0, 0, 1000, 1000}); };
    try {
        f.import(file(true));
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportFailed& e) {
        // The reason and what was kept, without the statement the database refused.
        EXPECT_EQ(e.message(), "database or disk is full\r500 of the file's records were imported; the rest were not.");
        EXPECT_EQ(e.kept().modified, 1);
        EXPECT_EQ(e.kept().left, batch / 2 - 1);
        EXPECT_EQ(e.kept().rejected, batch / 2);
    }
    // The first batch of records is in, with its report lines; nothing of the failed batch.
    EXPECT_EQ(static_cast<int>(f.logRows().size()), batch / 2);
    EXPECT_EQ(f.errorLines().size(), batch / 2);
    EXPECT_EQ(f.dm.log.recordCount(), batch / 2);
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K1ABC");
    // The window is told the counts of what was kept, and the scores count it.
    ASSERT_FALSE(f.host.progressCalls.empty());
    EXPECT_EQ(f.host.progressCalls.back().modified, 1);
    EXPECT_EQ(f.host.progressCalls.back().confirmed, 0);
    EXPECT_EQ(f.host.events, QStringList({"score"}));
    f.batchCommitted = {};

    f.import(file(false));
    EXPECT_EQ(static_cast<int>(f.logRows().size()), batch + 50);
    EXPECT_EQ(f.errorLines().size(), batch + 50);
}

// Each batch may hold as many records as all those committed before it, so that a long
// file is committed a few times; the lines waiting for the reports end a batch as well.
TEST(ImportBatches, GrowWithWhatWasCommittedAndEndAtTheirReportLines) {
    adif::ImportBatching limits;
    limits.records = 2;
    limits.milliseconds = 3600 * 1000;
    adif::BatchClock batch(limits);
    std::vector<int> commitsAfter;
    for (int record = 1; record <= 40; ++record)
        if (batch.recordAdded()) {
            commitsAfter.push_back(record);
            batch.restart();
        }
    EXPECT_EQ(commitsAfter, std::vector<int>({2, 4, 8, 16, 32}));

    limits.records = std::numeric_limits<int>::max();
    limits.reportLines = 3;
    adif::BatchClock lines(limits);
    EXPECT_FALSE(lines.recordAdded(0));
    EXPECT_FALSE(lines.recordAdded(2));
    EXPECT_TRUE(lines.recordAdded(3));
}

// A file whose every record goes to the error report is imported in batches of the
// lines the report holds in memory.
TEST(AutomaticImport, ErrorLinesEndABatch) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    f.batching.reportLines = 10;
    int commits = 0;
    f.batchCommitted = [&commits] { ++commits; };
    QString file = kHeader;
    for (int i = 0; i < 35; ++i) file += qso({{"CNTY", "MA,NOWHERE"}});
    EXPECT_EQ(f.import(file).errors, 35);
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(f.errorLines().size(), 35);
}

TEST(AutomaticImport, ADatabaseLockedBetweenBatchesIsTheErrorShownAndTheDataSetsStayOpen) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    f.open();
    core::execSql(f.dm.database(), "PRAGMA busy_timeout = 100");  // the program waits 5 s
    f.dm.Qcty.setSql("select * from county where sigla = ?", {"MA"});
    f.dm.Qcty.open();
    f.batching.records = 1;
    // Another program takes the database for itself once the first batch is in.
    {
        QSqlDatabase other = core::openDatabaseFile(f.file("county.db"), "other program");
        bool locked = false;
        f.batchCommitted = [&] {
            if (!locked) core::execSql(other, "BEGIN EXCLUSIVE");
            locked = true;
        };
        try {
            f.import(kHeader + qso() + qso({{"CNTY", "MA,ESSEX"}}));
            ADD_FAILURE() << "no error";
        } catch (const adif::ImportFailed& e) {
            // The import's own failure, not that of reading the data sets again, and
            // without the statement refused.
            EXPECT_EQ(e.message(), "The database is in use by another program. Try again in a moment.\r"
                                   "1 of the file's records were imported; the rest were not.");
        }
        EXPECT_EQ(f.host.events, QStringList({"score"}));
        // The data sets could not be read again: they hold what they held.
        for (core::DataSet* d : std::initializer_list<core::DataSet*>{&f.dm.cty, &f.dm.log, &f.dm.Qcty, &f.dm.Qlog}) EXPECT_TRUE(d->isActive());
        EXPECT_EQ(f.dm.cty.recordCount(), 2);
        EXPECT_EQ(f.dm.Qcty.recordCount(), 2);
        core::execSql(other, "ROLLBACK");
    }
    core::closeDatabase("other program");

    // Once the lock is gone they read the first batch, and only it.
    for (core::DataSet* d : std::initializer_list<core::DataSet*>{&f.dm.cty, &f.dm.log, &f.dm.Qcty}) d->requery();
    ASSERT_TRUE(f.dm.cty.locate("sigla;county", {"MA", "MIDDLESEX"}));
    EXPECT_EQ(f.dm.cty.text("call"), "K1ABC");
    ASSERT_TRUE(f.dm.cty.locate("sigla;county", {"MA", "ESSEX"}));
    EXPECT_EQ(f.dm.cty.text("w"), "*");
    EXPECT_EQ(f.dm.log.recordCount(), 1);
}

// Another program takes the database right after the last commit and keeps it: the
// import is done all the same; what could not follow is said, and nothing is lost.
TEST(AutomaticImport, ADatabaseLockedAfterTheLastCommitLeavesTheImportFinished) {
    for (const bool scoreFails : {false, true}) {
        SCOPED_TRACE(scoreFails ? "the score update fails too" : "the score update works");
        ImportFixture f;
        f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
        f.open();
        core::execSql(f.dm.database(), "PRAGMA busy_timeout = 100");  // the program waits 5 s
        QSqlDatabase other = core::openDatabaseFile(f.file("county.db"), "other program");
        f.recordsCommitted = [&] { core::execSql(other, "BEGIN EXCLUSIVE"); };
        if (scoreFails) f.onScoreUpdate = [] { throw core::DbError("database is locked", "SELECT 1"); };
        adif::ImportCounters n;
        EXPECT_NO_THROW(n = f.import(kHeader + qso({{"QSL_RCVD", "Y"}}) + qso({{"CNTY", "MA,ESSEX"}})));
        // The summary and the score update followed.
        EXPECT_EQ(f.host.events, QStringList({"records", "score"}));
        EXPECT_EQ(n.modified, 2);
        EXPECT_TRUE(n.unfinished.contains("its QSOs are stored in the database")) << n.unfinished.toStdString();
        EXPECT_TRUE(n.unfinished.contains("lists of this window still show")) << n.unfinished.toStdString();
        EXPECT_EQ(n.unfinished.contains("Click Score in the logging window to update the scores."), scoreFails)
            << n.unfinished.toStdString();
        EXPECT_FALSE(n.unfinished.contains("locked")) << n.unfinished.toStdString();
        core::execSql(other, "ROLLBACK");
        other = QSqlDatabase();
        core::closeDatabase("other program");
        EXPECT_EQ(f.logRows().size(), 2u);
        EXPECT_EQ(f.qslToFindLines().size(), 1);
        EXPECT_EQ(f.county("MA", "ESSEX")["call"].toString(), "K1ABC");
    }
}

// Invisible characters of a file never reach the log; a value that is not UTF-8 text
// is stored as read in Latin-1 and listed in the error report.
TEST(AutomaticImport, ImportedValuesKeepTheCharactersTypingTakes) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    f.open();
    QByteArray file = QByteArray(kHeader) + qso({{"CALL", "K1\u202E" "CBA"}, {"NAME", "JO\u202EH\u200FN\x7F"}}).toUtf8();
    file += "<CALL:5>K1XYZ<NAME:4>JOS\xe9<DXCC:3>291<CNTY:8>MA,ESSEX<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20240105"
            "<TIME_ON:4>1432<EOR>\n";
    QFile out(f.writeAdif(QString()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file);
    out.close();
    adif::AutomaticImportSetup setup;
    setup.db = f.dm.database();
    adif::runAutomaticImport(out.fileName(), f.host, setup);
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["call"].toString(), "K1CBA");
    EXPECT_EQ(log[0]["name"].toString(), "JOHN");
    EXPECT_EQ(log[1]["name"].toString(), "JOS\u00C9");
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K1CBA");
    EXPECT_EQ(f.errorLines(), QStringList({"K1XYZ        20   CW      05/01/2024 14.32 - NAME is not UTF-8 text and was read as "
                                           "Latin-1, "}));
}

TEST(AutomaticImport, ReportLinesAreWrittenBeforeTheirBatchCommits) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    f.open();
    // QSLToFind.txt cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir(f.file(".")).mkdir("QSLToFind.txt"));
    f.batching.records = 2;
    // The first batch needs no card line; the second confirms a county by paper.
    const QString file = kHeader + qso() + qso({{"CNTY", "MA,NOWHERE"}}) + qso({{"CNTY", "MA,ESSEX"}, {"QSL_RCVD", "Y"}}) +
                         qso({{"CNTY", "MA,ELSEWHERE"}});
    try {
        f.import(file);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportError& e) {
        EXPECT_TRUE(e.message().contains("QSLToFind.txt")) << e.message().toStdString();
    }
    // The second batch is rolled back, and its error line taken back with it.
    EXPECT_EQ(f.logRows().size(), 1u);
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K1ABC");
    EXPECT_EQ(f.county("MA", "ESSEX")["w"].toString(), "*");
    ASSERT_EQ(f.errorLines().size(), 1);
    EXPECT_TRUE(f.errorLines()[0].contains("MA / NOWHERE"));
    EXPECT_EQ(f.host.events, QStringList({"score"}));
}

TEST(AutomaticImport, ReportFilesAreFoundWithoutRegardToCase) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(f.file("ADIF_IMPORT/ERROR_IMPORT.TXT"), "an old error\n");
    write(f.file("qsltofind.txt"), "\n QSL to find\n");
    f.import(kHeader + qso({{"QSL_RCVD", "Y"}}) + qso({{"CNTY", "MA,NOWHERE"}}));
    EXPECT_FALSE(QFile::exists(f.file("ADIF_IMPORT/Error_Import.txt")));
    EXPECT_FALSE(QFile::exists(f.file("QSLToFind.txt")));
    const QStringList errors = adiftest::readLines(f.file("ADIF_IMPORT/ERROR_IMPORT.TXT"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("K1ABC"));
    const QStringList qsl = adiftest::readLines(f.file("qsltofind.txt"));
    ASSERT_EQ(qsl.size(), 3);
    EXPECT_EQ(qsl[1], " QSL to find");
    EXPECT_TRUE(qsl[2].endsWith("---> Paper QSL"));
}

TEST(AutomaticImport, FilesThatCannotBeUsedChangeNothing) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    EXPECT_THROW(adif::runAutomaticImport(f.file("ADIF_IMPORT/missing.adi"), f.host, setup), adif::ImportError);

    QFile adifFile(f.file("log.adi"));
    ASSERT_TRUE(adifFile.open(QIODevice::WriteOnly));
    adifFile.write((kHeader + qso()).toUtf8());
    adifFile.close();
    ASSERT_TRUE(QDir(f.file("ADIF_IMPORT")).removeRecursively());
    try {
        adif::runAutomaticImport(f.file("log.adi"), f.host, setup);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportError& e) {
        EXPECT_TRUE(e.message().contains("ADIF_IMPORT")) << e.message().toStdString();
    }
    EXPECT_TRUE(f.logRows().empty());
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["w"].toString(), "*");
}

TEST(ImportReports, AFullDiskIsReportedWithTheSystemsReasonAndTheFile) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const QString errorReport = f.file("ADIF_IMPORT/Error_Import.txt");
    const QString cannotWrite = "Cannot write " + QDir::toNativeSeparators(errorReport) + ": ";

    // A disk with no room at all: the device that is always full.
    ASSERT_TRUE(QFile::link("/dev/full", errorReport));
    try {
        f.import(kHeader + qso({{"CNTY", "MA,NOWHERE"}}));
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportError& e) {
        EXPECT_EQ(e.message(), cannotWrite + "No space left on device\rNone of the file's records were imported.");
    }
    EXPECT_TRUE(f.host.events.isEmpty()) << "no score update for nothing";
    EXPECT_TRUE(f.logRows().empty());
    ASSERT_TRUE(QFile::remove(errorReport));

    // A disk that fills up in the middle of a write: the system takes part of it, then
    // refuses the rest (here the process's file size limit stands for the full disk).
    adif::ImportReportFiles reports;
    for (int i = 0; i < 3; ++i) reports.addError(QString(3000, QLatin1Char('x')));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString message;
    try {
        reports.flush();
    } catch (const adif::ImportError& e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, cannotWrite + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(QFileInfo(errorReport).size(), 0) << "the part written is taken back";
}

// Another program shortens the file while it is imported (a logger exporting again
// to the same name): the import ends with the records read before and says so.
TEST(AutomaticImport, AFileShortenedWhileItIsReadEndsTheImportWithWhatWasRead) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    QString text = kHeader;
    for (int i = 0; i < 400; ++i) text += qso({{"CALL", qPrintable(QStringLiteral("K%1A").arg(i))}});
    const QString path = f.writeAdif(text);
    const qint64 size = QFileInfo(path).size();
    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    setup.reading.piece = 1024;
    setup.reading.window = 4096;
    // The second pass over the file is the import's: the file is cut there.
    qint64 last = 0;
    bool importing = false;
    setup.reading.pieceRead = [&](qint64 end) {
        importing = importing || end < last;
        last = end;
        if (importing && end > size / 2) QFile::resize(path, size / 4);
    };
    const adif::ImportCounters n = adif::runAutomaticImport(path, f.host, setup);
    const auto log = f.logRows();
    EXPECT_GT(log.size(), 1u);
    EXPECT_LT(log.size(), 400u);
    EXPECT_EQ(log.back()["call"].toString(), QStringLiteral("K%1A").arg(log.size() - 1));
    EXPECT_EQ(n.fileChanged,
              "The file " + QDir::toNativeSeparators(path) +
                  " changed while it was being read (another program shortened or rewrote it). The import ended with the "
                  "records read before the change: import the file again when the program that writes it has finished.");
    EXPECT_EQ(f.host.events, QStringList({"records"}));
    // The progress ends where the reading ended.
    ASSERT_FALSE(f.host.progressCalls.empty());
    EXPECT_LT(f.host.progressCalls.back().linesExamined, f.host.progressCalls.back().totalLines);

    // A file rewritten while its lines are counted: nothing is imported.
    f.writeAdif(text);
    setup.reading.pieceRead = [&](qint64 end) {
        if (end > 2048) f.writeAdif(kHeader + qso());
    };
    try {
        adif::runAutomaticImport(path, f.host, setup);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportError& e) {
        EXPECT_TRUE(e.message().endsWith("Nothing was imported.")) << e.message().toStdString();
    }
    EXPECT_EQ(f.logRows().size(), log.size());
}

// The file's modification time set an hour back, so that any write shows in it.
void ageFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

// A logger adds its next QSOs to the file while it is imported: the import reads the
// file as long as it was when the import began and does not call it changed. A file
// whose part already read is written over has changed, though it only grows.
TEST(AutomaticImport, AFileThatOnlyGrowsIsReadAsLongAsItWasWhenTheImportBegan) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    QString text = kHeader;
    for (int i = 0; i < 400; ++i) text += qso({{"CALL", qPrintable(QStringLiteral("K%1A").arg(i))}});
    const QString path = f.writeAdif(text);
    ageFile(path);
    const qint64 size = QFileInfo(path).size();
    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    setup.reading.piece = 1024;
    setup.reading.window = 4096;
    const auto append = [&path](const QString& call) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(qso({{"CALL", qPrintable(call)}}).toUtf8());
    };
    // Once while the lines are counted, twice during the import itself.
    qint64 last = 0;
    bool importing = false;
    int added = 0;
    setup.reading.pieceRead = [&](qint64 end) {
        importing = importing || end < last;
        last = end;
        if ((added == 0 && end > size / 2) || (importing && end > size / 4 * (added + 1) && added < 3))
            append(QStringLiteral("W%1X").arg(added++));
    };
    const adif::ImportCounters n = adif::runAutomaticImport(path, f.host, setup);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(n.fileChanged, "");
    EXPECT_EQ(n.modified + n.dupes + n.left, 400);
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 400u);
    EXPECT_EQ(log.back()["call"].toString(), "K399A");
    ASSERT_FALSE(f.host.progressCalls.empty());
    EXPECT_EQ(f.host.progressCalls.back().linesExamined, f.host.progressCalls.back().totalLines);

    // The same file written over in a part already read (a call changed in place) while
    // it grows: the import ends with the records read before the change.
    const QString again = f.writeAdif(text, "again.adi");
    ageFile(again);
    const qint64 at = text.toUtf8().indexOf("K3A<");
    ASSERT_GT(at, 0);
    last = 0;
    importing = false;
    bool rewritten = false;
    setup.reading.pieceRead = [&](qint64 end) {
        importing = importing || end < last;
        last = end;
        if (!importing || end < size / 2 || rewritten) return;
        rewritten = true;
        QFile file(again);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(at);
        file.write("K3B");
        file.seek(file.size());
        file.write(qso({{"CALL", "W9X"}}).toUtf8());
    };
    const adif::ImportCounters changed = adif::runAutomaticImport(again, f.host, setup);
    EXPECT_TRUE(changed.fileChanged.startsWith("The file " + QDir::toNativeSeparators(again) + " changed while"))
        << changed.fileChanged.toStdString();
    EXPECT_LT(changed.modified + changed.dupes + changed.left, 400);
}

// A text in UTF-16 or UTF-32 is refused with its encoding named, never read as an
// empty file or as another encoding, with or without a byte-order mark; UTF-8 with a
// byte-order mark is read as any UTF-8 text.
TEST(AutomaticImport, FilesInUtf16OrUtf32AreRefusedByName) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const QString adif = kHeader + qso();
    // The text in units of width bytes, in the order given.
    const auto encoded = [&adif](int width, bool bigEndian) {
        QByteArray out;
        for (const char32_t c : adif.toUcs4()) {
            QByteArray unit;
            for (int i = 0; i < width; ++i) unit += char((c >> (8 * i)) & 0xFF);
            if (bigEndian) std::reverse(unit.begin(), unit.end());
            out += unit;
        }
        return out;
    };
    const std::pair<QByteArray, const char*> cases[] = {
        {encoded(2, false), "UTF-16, little-endian"},
        {encoded(2, true), "UTF-16, big-endian"},
        {encoded(4, false), "UTF-32, little-endian"},
        {encoded(4, true), "UTF-32, big-endian"},
        {"\xFF\xFE" + encoded(2, false), "UTF-16, little-endian"},
        {"\xFE\xFF" + encoded(2, true), "UTF-16, big-endian"},
        {QByteArray("\xFF\xFE\0\0", 4) + encoded(4, false), "UTF-32, little-endian"},
        {QByteArray("\0\0\xFE\xFF", 4) + encoded(4, true), "UTF-32, big-endian"},
    };
    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    const QString path = f.writeAdif(QString());
    for (const auto& [bytes, encoding] : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        try {
            adif::runAutomaticImport(path, f.host, setup);
            ADD_FAILURE() << "no error for " << encoding;
        } catch (const adif::ImportError& e) {
            EXPECT_EQ(e.message(), "The file " + QDir::toNativeSeparators(path) + " is written in " + encoding +
                                       ": it cannot be imported. Export it again as UTF-8 or ASCII text.");
        }
    }
    EXPECT_TRUE(f.logRows().empty());

    const adif::ImportCounters n = f.import("\xEF\xBB\xBF" + qso());
    EXPECT_EQ(n.modified, 1);
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K1ABC");
}

TEST(ImportReports, SummaryTexts) {
    testsupport::TempProgramFolder folder;
    QDir(folder.path()).mkpath("ADIF_IMPORT");
    // The error list as the file system names it, on a line of its own.
    const QString errors = QDir::toNativeSeparators(folder.file("ADIF_IMPORT/Error_Import.txt"));
    adif::ImportCounters c;
    c.modified = 12;
    c.dupes = 3;
    c.errors = 0;
    EXPECT_EQ(adif::importSummaryText(c),
              "12 QSOs have been modified.\rThere are 3 dupes (County already registered or QSOs already imported).\r"
              "There are 0 importation errors, listed in\r" + errors + "\r\r"
              "Now going to update score, please wait");
    c.found = 1;
    EXPECT_EQ(adif::importSummaryText(c),
              "12 QSOs have been modified.\rThere are 3 dupes (County already registered or QSOs already imported).\r"
              "There are 0 importation errors, listed in\r" + errors + "\r\r"
              "A file QSLToFind.txt has been created in the main directory with a list of all new QSOs.\r"
              "Find the QSL and fix the QSO in Utility -> Modify, in order to avoid modification \r"
              "in next ADIF importation\r\rNow going to update score, please wait");
}

TEST(ImportReports, LongValuesAreWrittenWhole) {
    const adif::QslToFindEntry e{"KH6/W1ABCDEFGHIJK", "05/01/2024", "PSK125", "160", "MA", "LEWIS AND CLARK COUNTY X"};
    EXPECT_EQ(adif::qslToFindLine(1234, e, "eQSL"),
              "1234  KH6/W1ABCDEFGHIJK05/01/2024 PSK125  160  MA - LEWIS AND CLARK COUNTY X---> eQSL");
    EXPECT_EQ(adif::qslToFindText(e, "eQSL"),
              "  KH6/W1ABCDEFGHIJK05/01/2024 PSK125  160  MA - LEWIS AND CLARK COUNTY X---> eQSL");
}

}  // namespace
