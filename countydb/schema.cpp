/*
 * Builds the tables and LOG indexes of county.db and fills a new database from the seed files.
 * schemaStatements puts the table statements before logIndexStatements, which the start-up upgrade
 * also runs on its own. createSchema runs them all and stamps user_version inside one Transaction.
 * loadSeed reads the seed files through readCsv and readLines. It inserts counties, states, DXC
 * names, award levels and the single INFO row, then derives the WAS and INFO totals from the
 * counties it inserted, all in one transaction.
 */
#include "countydb/schema.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QFile>
#include <QTextStream>

namespace core {

namespace {
// Declared here so that schemaStatements can call it before its definition further down, in the
// same anonymous namespace.
QStringList tableStatements();
}  // namespace

// Every CREATE uses IF NOT EXISTS and every DROP uses IF EXISTS, so the list can run again on a
// database that already has some of these indexes.
QStringList logIndexStatements() {
    // A call's QSOs and the import's duplicate key (the call field, the modify panel), and
    // the log in the previous QSOs' order (county, call): over every state, and within a
    // state (renames, a county's QSOs); both hold what that window selects and sorts on,
    // so that its first rows are found without reading the rows it passes over. They take
    // the place of older ones on the call alone and on the state and county, so that a
    // QSO saved or imported still updates three indexes.
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS log_call_data_county ON LOG (call, data, county)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS log_sigla_county_call ON LOG (sigla, county, call)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS log_county_call ON LOG (county, call)"),
        QStringLiteral("DROP INDEX IF EXISTS log_call"),
        QStringLiteral("DROP INDEX IF EXISTS log_sigla_county"),
    };
}

QStringList schemaStatements() {
    // The tables come first because the CREATE INDEX statements need LOG to exist.
    return tableStatements() + logIndexStatements();
}

namespace {

// These are plain CREATE statements without IF NOT EXISTS, so they only succeed on a database that
// lacks these tables.
QStringList tableStatements() {
    // Text compares without regard to case, as the stored county names and letters
    // are matched however the user typed them. The columns added to COUNTY and INFO
    // over the program's life carry their names in capitals.
    return {
        QStringLiteral(
            "CREATE TABLE COUNTY ("
            " sigla VARCHAR(2) COLLATE NOCASE,"
            " county VARCHAR(20) COLLATE NOCASE,"
            " state VARCHAR(20) COLLATE NOCASE,"
            " w VARCHAR(1) COLLATE NOCASE,"
            " call VARCHAR(20) COLLATE NOCASE,"
            " data VARCHAR(10) COLLATE NOCASE,"
            " city VARCHAR(30) COLLATE NOCASE,"
            " mode VARCHAR(10) COLLATE NOCASE,"
            " band VARCHAR(5) COLLATE NOCASE,"
            " x1 INTEGER DEFAULT 0,"
            " y1 INTEGER DEFAULT 0,"
            " EQSL VARCHAR(1) COLLATE NOCASE,"
            " LOTW VARCHAR(1) COLLATE NOCASE,"
            " UTC VARCHAR(5) COLLATE NOCASE,"
            " RSTR VARCHAR(3) COLLATE NOCASE,"
            " RSTS VARCHAR(3) COLLATE NOCASE,"
            " QSL_FIXED VARCHAR(1) COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX county_key ON COUNTY (sigla, county)"),
        QStringLiteral(
            "CREATE TABLE LOG ("
            " call VARCHAR(20) COLLATE NOCASE,"
            " data VARCHAR(10) COLLATE NOCASE,"
            " orai VARCHAR(5) COLLATE NOCASE,"
            " mode VARCHAR(10) COLLATE NOCASE,"
            " band VARCHAR(5) COLLATE NOCASE,"
            " city VARCHAR(30) COLLATE NOCASE,"
            " name VARCHAR(30) COLLATE NOCASE,"
            " rstr VARCHAR(3) COLLATE NOCASE,"
            " rsts VARCHAR(3) COLLATE NOCASE,"
            " sigla VARCHAR(2) COLLATE NOCASE,"
            " county VARCHAR(20) COLLATE NOCASE,"
            " inv VARCHAR(1) COLLATE NOCASE,"
            " ric VARCHAR(1) COLLATE NOCASE,"
            " adds VARCHAR(1) COLLATE NOCASE)"),
        QStringLiteral(
            "CREATE TABLE WAS ("
            " state VARCHAR(20) COLLATE NOCASE,"
            " sigla VARCHAR(2) COLLATE NOCASE,"
            " T INTEGER DEFAULT 0,"
            " W INTEGER DEFAULT 0,"
            " C INTEGER DEFAULT 0,"
            " R INTEGER DEFAULT 0,"
            " compl VARCHAR(1) COLLATE NOCASE,"
            " last VARCHAR(20) COLLATE NOCASE,"
            " nexttolast VARCHAR(20) COLLATE NOCASE,"
            " x1 INTEGER DEFAULT 0,"
            " y1 INTEGER DEFAULT 0)"),
        QStringLiteral(
            "CREATE TABLE INFO ("
            " CALL VARCHAR(12) COLLATE NOCASE,"
            " Name VARCHAR(40) COLLATE NOCASE,"
            " address VARCHAR(60) COLLATE NOCASE,"
            " town VARCHAR(40) COLLATE NOCASE,"
            " state VARCHAR(40) COLLATE NOCASE,"
            " zip VARCHAR(8) COLLATE NOCASE,"
            " locator VARCHAR(8) COLLATE NOCASE,"
            " email VARCHAR(60) COLLATE NOCASE,"
            " phoneH VARCHAR(25) COLLATE NOCASE,"
            " phoneW VARCHAR(25) COLLATE NOCASE,"
            " call1 VARCHAR(12) COLLATE NOCASE,"
            " call2 VARCHAR(12) COLLATE NOCASE,"
            " call3 VARCHAR(12) COLLATE NOCASE,"
            " call4 VARCHAR(12) COLLATE NOCASE,"
            " country VARCHAR(40) COLLATE NOCASE,"
            " comment VARCHAR(255) COLLATE NOCASE,"
            " SWL BOOLEAN DEFAULT 0,"
            " award VARCHAR(20) COLLATE NOCASE,"
            " toolbar VARCHAR(1) COLLATE NOCASE,"
            " statusbar VARCHAR(1) COLLATE NOCASE,"
            " ctyT INTEGER DEFAULT 0,"
            " ctyW INTEGER DEFAULT 0,"
            " ctyC INTEGER DEFAULT 0,"
            " ctyR INTEGER DEFAULT 0,"
            " LOTW_VALID VARCHAR(1) COLLATE NOCASE)"),
        QStringLiteral(
            "CREATE TABLE AWARD ("
            " award VARCHAR(10) COLLATE NOCASE,"
            " CTYREQ INTEGER,"
            " STREQ INTEGER,"
            " number VARCHAR(20) COLLATE NOCASE,"
            " data DATE,"
            " call VARCHAR(16) COLLATE NOCASE,"
            " name VARCHAR(40) COLLATE NOCASE)"),
        QStringLiteral("CREATE TABLE DXC (coun VARCHAR(40) COLLATE NOCASE)"),
    };
}

}  // namespace

void createSchema(const QSqlDatabase& db) {
    // commit is reached only after every statement and the version stamp have run; a throw from
    // execSql skips it.
    Transaction t(db);
    for (const QString& s : schemaStatements()) execSql(db, s);
    // Stamping kSchemaVersion records that the LOG indexes exist, so upgradeSchema does not scan a
    // new log for BPSK modes or rebuild its indexes.
    execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    t.commit();
}

const std::vector<AwardLevel>& awardLevels() {
    // This is a function-local static, so the vector is built once, on the first call, and the
    // returned reference stays valid for the life of the program.
    static const std::vector<AwardLevel> levels = {
        {"USA-500", 500, 0},    {"USA-1000", 1000, 25}, {"USA-1500", 1500, 45}, {"USA-2000", 2000, 50},
        {"USA-2500", 2500, 50}, {"USA-3000", 3000, 50}, {"USA-3077", 3077, 50},
    };
    return levels;
}

namespace {

// Keeps each line that holds more than whitespace, without trimming it. Blank lines anywhere are
// dropped, so a file of only blank lines gives an empty list. Throws when the file cannot be
// opened.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw DbError(QStringLiteral("Cannot read %1").arg(path));
    QStringList lines;
    QTextStream in(&f);
    // The file is read as UTF-8 whatever the system locale is.
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty()) lines << line;
    }
    return lines;
}

}  // namespace

// Header cells become the map keys of every row. For example, header "a,b" with the line "1,2"
// gives {a:"1", b:"2"}. Cells are not trimmed, so a space after a comma stays part of the value.
std::vector<QMap<QString, QString>> readCsv(const QString& path) {
    QStringList lines = readLines(path);
    // Empty here means the file has no non-blank line at all, not even a header.
    if (lines.isEmpty()) throw DbError(QStringLiteral("Empty seed file %1").arg(path));
    const QStringList header = lines.takeFirst().split(',');
    std::vector<QMap<QString, QString>> rows;
    for (const QString& line : lines) {
        const QStringList cells = line.split(',');
        // A field that contains a comma splits into an extra cell, so its line fails this width
        // check and throws.
        if (cells.size() != header.size()) throw DbError(QStringLiteral("Bad line in %1: %2").arg(path, line));
        QMap<QString, QString> row;
        for (int i = 0; i < header.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Expects the empty tables that createSchema makes; nothing here checks for rows that are already
// there.
void loadSeed(const QSqlDatabase& db, const QString& dataDir) {
    Transaction t(db);
    for (const auto& r : readCsv(dataDir + QStringLiteral("/counties.csv"))) {
        // Each county starts unworked: w is '*', the QSO fields are empty and QSL_FIXED is 'N'.
        // toInt gives 0 for an x1 or y1 that is not a number.
        execSql(db,
                QStringLiteral("INSERT INTO COUNTY (sigla, county, state, w, call, data, city, mode, band, x1, y1,"
                               " EQSL, LOTW, UTC, RSTR, RSTS, QSL_FIXED)"
                               " VALUES (?, ?, ?, '*', '', '', '', '', '', ?, ?, '', '', '', '', '', 'N')"),
                {r["sigla"], r["county"], r["state"], r["x1"].toInt(), r["y1"].toInt()});
    }
    // The T read from states.csv is overwritten further down by the count of that state's inserted
    // counties.
    for (const auto& r : readCsv(dataDir + QStringLiteral("/states.csv"))) {
        execSql(db,
                QStringLiteral("INSERT INTO WAS (state, sigla, T, W, C, R, compl, last, nexttolast, x1, y1)"
                               " VALUES (?, ?, ?, 0, 0, 0, 'N', '', '', ?, ?)"),
                {r["state"], r["sigla"], r["T"].toInt(), r["x1"].toInt(), r["y1"].toInt()});
    }
    // Each non-blank line, trimmed, is one DXC name.
    for (const QString& name : readLines(dataDir + QStringLiteral("/dxc.txt")))
        execSql(db, QStringLiteral("INSERT INTO DXC (coun) VALUES (?)"), {name.trimmed()});
    // One AWARD row per level, with its counties and states required; number, call and name start
    // empty and data starts NULL.
    for (const AwardLevel& a : awardLevels())
        execSql(db,
                QStringLiteral("INSERT INTO AWARD (award, CTYREQ, STREQ, number, data, call, name) VALUES (?, ?, ?, '', NULL, '', '')"),
                {QString::fromLatin1(a.award), a.counties, a.states});
    // The single station row: toolbar and statusbar 'Y', LOTW_VALID 'N', and every counter 0 until
    // the totals below.
    execSql(db,
            QStringLiteral("INSERT INTO INFO (CALL, Name, address, town, state, zip, locator, email, phoneH, phoneW,"
                           " call1, call2, call3, call4, country, comment, SWL, award, toolbar, statusbar,"
                           " ctyT, ctyW, ctyC, ctyR, LOTW_VALID)"
                           " VALUES ('', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', 0, '', 'Y', 'Y',"
                           " 0, 0, 0, 0, 'N')"));
    // Before the first score nothing is worked: every county of a state, and of the
    // award, remains.
    execSql(db, QStringLiteral("UPDATE WAS SET T = (SELECT COUNT(*) FROM COUNTY WHERE COUNTY.sigla = WAS.sigla),"
                               " W = 0, C = 0"));
    // This is a separate statement because the right-hand side of one UPDATE reads the row's old
    // values, so "R = T" in the statement above would copy the seed T. For example, a state with
    // 67 seeded counties gets T = 67 first, then R = 67.
    execSql(db, QStringLiteral("UPDATE WAS SET R = T"));
    execSql(db, QStringLiteral("UPDATE INFO SET ctyT = (SELECT COUNT(*) FROM COUNTY), ctyW = 0, ctyC = 0"));
    // This is split off for the same reason: ctyR copies the ctyT just counted, not the 0 inserted
    // above.
    execSql(db, QStringLiteral("UPDATE INFO SET ctyR = ctyT"));
    t.commit();
}

}  // namespace core
