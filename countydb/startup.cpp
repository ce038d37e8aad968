/*
 * Brings the data module from a bare connection to ready data at launch. runStartupWork connects
 * and opens the data sets, then upgradeSchema widens COUNTY.county, adds missing columns, renames
 * BPSK modes and creates LOG indexes. Each needed step goes through runStep on Comm1 with the
 * affected data set closed. migrateCountyNames then applies the rename table to cty and to the log
 * in one transaction. Qcty and Qlog are requeried afterwards because they were opened before these
 * changes. Last, the working folders are created and an interrupted folder swap in OLDVERSION is
 * finished.
 */
#include "countydb/startup.h"

#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "files/folder_swap.h"
#include "files/program_folder.h"
#include "countydb/schema.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>

namespace core {

const QStringList& workingFolders() {
    // The folder names are resolved through programPath, so they sit beside the program and are
    // created in this order.
    static const QStringList folders = {"FILETXT", "BACKUP", "ADIF_IMPORT", "MRCs", "MAPS", "OLDVERSION"};
    return folders;
}

void createWorkingFolders() {
    for (const QString& f : workingFolders()) {
        const QString path = programPath(f);
        // mkpath also creates missing parents. An existing folder is left untouched, and a failure
        // throws naming the path while the folders before it stay created.
        if (!QDir(path).exists() && !QDir().mkpath(path))
            throw DbError(QStringLiteral("Cannot create the folder %1").arg(path));
    }
}

namespace {

bool hasColumn(const QSqlDatabase& db, const QString& table, const QString& column) {
    // Names are compared without regard to case, as SQLite treats column names; the ALTERs below
    // spell tables in lower case.
    for (const ColumnInfo& c : tableColumns(db, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Runs the statements of one upgrade step on Comm1 with the table's data set closed,
// all in one transaction, and opens the data set again.
void runStep(TDm& dm, DataSet& dataSet, const QStringList& statements) {
    const QSqlDatabase db = dm.database();
    // Closed first so that no statement of the data set is still reading the table while it is
    // altered, dropped or rebuilt.
    dataSet.close();
    try {
        Transaction t(db);
        for (const QString& s : statements) {
            dm.Comm1.setCommandText(s);
            dm.Comm1.execute();
        }
        t.commit();
    } catch (...) {
        // Reopened before the rethrow so the data set is usable again after a failed step; the
        // caller still receives the error.
        dataSet.open();
        throw;
    }
    dataSet.open();
}

// SQLite cannot change a column's type: rebuild COUNTY with "county" declared 20 wide,
// keeping every other column, the column order, the rows and the indexes.
QStringList widenCountyStatements(const QSqlDatabase& db) {
    // The stored CREATE text of the table, found whatever the case of its name; tableName keeps
    // the stored spelling for the quoted statements below.
    const QString create = queryValue(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                                      {QStringLiteral("COUNTY")})
                               .toString();
    const QString tableName = queryValue(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                                         {QStringLiteral("COUNTY")})
                                  .toString();
    // Matches the county column after "(" or "," with optional quotes or brackets and any type
    // word with an optional width. For example, ", county VARCHAR(15)" becomes ", county
    // VARCHAR(20)". Capture 1 keeps the delimiter, and the required whitespace keeps names such as
    // county_key from matching.
    static const QRegularExpression column(
        QStringLiteral("([(,]\\s*)(\"?county\"?|\\[county\\])\\s+[A-Za-z]+(\\s*\\(\\s*\\d+\\s*\\))?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = column.match(create);
    if (!m.hasMatch()) throw DbError(QStringLiteral("Cannot read the declaration of COUNTY.county"));
    QString widened = create;
    // Only the first match is replaced; every other column declaration stays exactly as stored.
    widened.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + m.captured(2) + QStringLiteral(" VARCHAR(20)"));
    static const QRegularExpression head(QStringLiteral("\\A\\s*CREATE\\s+TABLE\\s+(\"?\\w+\"?|\\[\\w+\\])"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The copy gets its own name so that it can sit beside the old table while the rows are
    // copied.
    widened.replace(head, QStringLiteral("CREATE TABLE county_widened"));

    // SELECT * relies on the same column order, which the rewritten CREATE keeps. DROP TABLE also
    // removes the table's indexes, so their saved CREATE texts are appended below and run after
    // the rename.
    QStringList statements{widened,
                           QStringLiteral("INSERT INTO county_widened SELECT * FROM \"%1\"").arg(tableName),
                           QStringLiteral("DROP TABLE \"%1\"").arg(tableName),
                           QStringLiteral("ALTER TABLE county_widened RENAME TO \"%1\"").arg(tableName)};
    QSqlQuery q(db);
    // "sql IS NOT NULL" leaves out SQLite's automatic indexes, which have no CREATE text to
    // replay. The texts are read now, before the DROP in the list runs.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE AND sql IS NOT NULL"));
    q.addBindValue(tableName);
    if (q.exec())
        while (q.next()) statements << q.value(0).toString();
    return statements;
}

}  // namespace

void upgradeSchema(TDm& dm) {
    const QSqlDatabase db = dm.database();
    // Comm1's history length before any step. A different length at the end shows that some step
    // executed, which is what triggers the requery of the shared queries.
    const int before = dm.Comm1.history().size();
    const auto countyColumns = tableColumns(db, QStringLiteral("COUNTY"));
    // Column 1 is county in COUNTY's order (sigla, county, ...). A declared width under 20 means
    // the table predates the widening and is rebuilt.
    if (countyColumns.size() >= 2 && countyColumns[1].width < 20)
        runStep(dm, dm.cty, widenCountyStatements(db));

    // Each entry holds one probe column and the statements of its step, and the step is skipped
    // when the probe exists. The UTC probe also stands for RSTR and RSTS, which the same step
    // adds.
    struct AddColumn {
        const char* table;
        const char* column;
        QStringList statements;
    };
    const std::vector<AddColumn> adds = {
        {"COUNTY", "EQSL", {QStringLiteral("ALTER TABLE county ADD EQSL varchar(1) COLLATE NOCASE NULL")}},
        {"COUNTY", "LOTW", {QStringLiteral("ALTER TABLE county ADD LOTW varchar(1) COLLATE NOCASE NULL")}},
        {"COUNTY", "UTC",
         {QStringLiteral("ALTER TABLE county ADD UTC varchar(5) COLLATE NOCASE NULL"),
          QStringLiteral("ALTER TABLE county ADD RSTR varchar(3) COLLATE NOCASE NULL"),
          QStringLiteral("ALTER TABLE county ADD RSTS varchar(3) COLLATE NOCASE NULL")}},
        {"INFO", "LOTW_VALID",
         {QStringLiteral("ALTER TABLE info ADD LOTW_VALID varchar(1) COLLATE NOCASE NULL"),
          QStringLiteral("UPDATE info SET LOTW_VALID='N'")}},
        // Counties confirmed by paper alone are fixed, so that an import does not
        // overwrite them; a mark that holds no value is not "X".
        {"COUNTY", "QSL_FIXED",
         {QStringLiteral("ALTER TABLE county ADD QSL_FIXED varchar(1) COLLATE NOCASE NULL"),
          QStringLiteral("UPDATE county SET QSL_FIXED='N'"),
          QStringLiteral("UPDATE county SET QSL_FIXED='S' WHERE w='C' AND coalesce(eqsl,'')<>'X' AND coalesce(lotw,'')<>'X'")}},
    };
    for (const AddColumn& a : adds) {
        const QString table = QString::fromLatin1(a.table);
        if (hasColumn(db, table, QString::fromLatin1(a.column))) continue;
        // Steps on INFO close info; every other step here touches COUNTY and closes cty.
        runStep(dm, table == QLatin1String("INFO") ? dm.info : dm.cty, a.statements);
    }

    // The old mode name, in any case, becomes PSK31.
    const auto hasBpsk = [&db](const char* table) {
        // upper() lets any case of BPSK match, and EXISTS stops at the first matching row instead
        // of counting them all.
        return queryValue(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE upper(mode)='BPSK')").arg(QLatin1String(table))).toBool();
    };
    if (hasBpsk("county"))
        runStep(dm, dm.cty, {QStringLiteral("UPDATE county SET mode='PSK31' WHERE upper(mode)='BPSK'")});
    // Nothing writes BPSK into the log any more, so its modes are looked at (a read of the
    // whole log) only until the log is indexed; a database at kSchemaVersion is done.
    const bool logIndexed = queryValue(db, QStringLiteral("PRAGMA user_version")).toInt() >= kSchemaVersion;
    // The log's mode rewrite only runs on a database below kSchemaVersion, so an already indexed
    // log is never read through.
    if (!logIndexed && hasBpsk("log"))
        runStep(dm, dm.log, {QStringLiteral("UPDATE log SET mode='PSK31' WHERE upper(mode)='BPSK'")});
    // The indexes of the log's lookups, where missing, and the version that records them.
    static const QStringList logIndexes = {QStringLiteral("log_call_data_county"), QStringLiteral("log_sigla_county_call"),
                                           QStringLiteral("log_county_call")};
    int present = 0;
    // Each name adds 0 or 1, so present ends between 0 and 3.
    for (const QString& name : logIndexes)
        present += queryValue(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {name}).toInt();
    // For example, a database at version 1 whose log_county_call was dropped has present = 2. The
    // IF NOT EXISTS statements then recreate only that index and stamp the version again.
    if (!logIndexed || present != logIndexes.size())
        runStep(dm, dm.log, logIndexStatements() << QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    if (dm.Comm1.history().size() != before) {
        // The shared queries read the tables before they changed.
        dm.Qcty.requery();
        dm.Qlog.requery();
    }
}

const std::vector<CountyRename>& countyRenames() {
    // This is built once, on the first call. The same old name appears for several states, so each
    // entry carries its sigla.
    static const std::vector<CountyRename> renames = {
        {"AL", "DE KALB", "DEKALB"},           {"AL", "SAINT CLAIR", "ST. CLAIR"},
        {"AL", "TOSCALOOSA", "TUSCALOOSA"},     {"AK", "FIRST", "FIRST SOUTHEASTERN"},
        {"AK", "SECOND", "SECOND NORTHWEST"},   {"AK", "THIRD", "THIRD SOUTHCENTRAL"},
        {"AK", "FOURTH", "FOURTH CENTRAL"},     {"AR", "GREEN", "GREENE"},
        {"AR", "ST FRANCIS", "ST. FRANCIS"},    {"FL", "DADE", "MIAMI-DADE"},
        {"FL", "ST JOHNS", "ST. JOHNS"},        {"FL", "ST LUCIE", "ST. LUCIE"},
        {"GA", "DE KALB", "DEKALB"},            {"IL", "DE KALB", "DEKALB"},
        {"IL", "DE WITT", "DEWITT"},            {"IL", "DU PAGE", "DUPAGE"},
        {"IL", "ST CLAIR", "ST. CLAIR"},        {"IN", "DE KALB", "DEKALB"},
        {"IN", "LAGRANDE", "LAGRANGE"},         {"IN", "ST JOSEPH", "ST. JOSEPH"},
        {"KS", "KEARNEY", "KEARNY"},            {"KY", "BULTER", "BUTLER"},
        {"KY", "EDMONDSON", "EDMONSON"},        {"LA", "DE SOTO", "DESOTO"},
        {"LA", "ST BERNARD", "ST. BERNARD"},    {"LA", "ST CHARLES", "ST. CHARLES"},
        {"LA", "ST HELENA", "ST. HELENA"},      {"LA", "ST JAMES", "ST. JAMES"},
        {"LA", "ST LANDRY", "ST. LANDRY"},      {"LA", "ST JOHN BAPTIST", "ST. JOHN THE BAPTIST"},
        {"LA", "ST MARTIN", "ST. MARTIN"},      {"LA", "ST MARY", "ST. MARY"},
        {"LA", "ST TAMMANY", "ST. TAMMANY"},    {"MD", "PRINCE GEORGES", "PRINCE GEORGE'S"},
        {"MD", "ST MARYS", "ST. MARY'S"},       {"MI", "ST CLAIR", "ST. CLAIR"},
        {"MI", "ST JOSEPH", "ST. JOSEPH"},      {"MN", "LAKE OF THEWOODS", "LAKE OF THE WOODS"},
        {"MN", "OLMSTEAD", "OLMSTED"},          {"MN", "ST LOUIS", "ST. LOUIS"},
        {"MS", "DE SOTO", "DESOTO"},            {"MO", "DE KALB", "DEKALB"},
        {"MO", "ST CHARLES", "ST. CHARLES"},    {"MO", "ST CLAIR", "ST. CLAIR"},
        {"MO", "ST FRANCOIS", "ST. FRANCOIS"},  {"MO", "ST GENEVIEVE", "STE. GENEVIEVE"},
        {"MO", "ST LOUIS", "ST. LOUIS"},        {"MO", "ST LOUIS CITY", "ST. LOUIS CITY"},
        {"MT", "LEWIS & CLARK", "LEWIS AND CLARK"}, {"NY", "ST LAWRENCE", "ST. LAWRENCE"},
        {"NC", "STANLEY", "STANLY"},            {"ND", "LA MOURE", "LAMOURE"},
        {"OK", "PUSHMATHA", "PUSHMATAHA"},      {"TN", "DE KALB", "DEKALB"},
        {"TX", "DE WITT", "DEWITT"},            {"TX", "FORT BENT", "FORT BEND"},
        {"VA", "ALBERMARLE", "ALBEMARLE"},      {"VA", "KING & QUEEN", "KING AND QUEEN"},
        {"VT", "CHITTENDON", "CHITTENDEN"},     {"WA", "GRAY'S HARBOR", "GRAYS HARBOR"},
        {"WI", "ST CROIX", "ST. CROIX"},
    };
    return renames;
}

void RenameCounty(TDm& dm, const QString& sigla, const QString& oldName, const QString& newName) {
    // Located by county and sigla together because names such as DE KALB occur in several states.
    // When the old name is gone, nothing is changed, so a rename that has already run does
    // nothing.
    if (!dm.cty.locate(QStringLiteral("county;sigla"), {oldName, sigla})) return;
    // The county row is changed through cty itself, so its row in memory and the table agree.
    dm.cty.edit();
    dm.cty.setValue(QStringLiteral("county"), newName);
    dm.cty.post();
    // The county's earlier QSOs follow it under its new name.
    execSql(dm.database(), QStringLiteral("UPDATE log SET county=? WHERE sigla=? AND county=?"), {newName, sigla, oldName});
}

void migrateCountyNames(TDm& dm) {
    // DE KALB heads the rename list. Once the renames have run, no county of that name remains in
    // any state, so later starts return here at once.
    if (!dm.cty.locate(QStringLiteral("county"), {QStringLiteral("DE KALB")})) return;
    try {
        // The cty posts and the log updates share the data module's connection, so they all fall
        // inside this one transaction.
        Transaction t(dm.database());
        for (const CountyRename& r : countyRenames())
            RenameCounty(dm, QString::fromLatin1(r.sigla), QString::fromLatin1(r.oldName), QString::fromLatin1(r.newName));
        t.commit();
    } catch (...) {
        dm.cty.requery();  // the rows in memory were renamed; the database was not
        throw;
    }
    // The renamed counties and log rows reach the other data sets only after this reread.
    dm.Qcty.requery();
    dm.log.requery();
    dm.Qlog.requery();
}

void runStartupWork(TDm& dm) {
    dm.connectDatabase();
    // The data sets must be open before the upgrade, because runStep closes and reopens the one it
    // works on.
    dm.openDataSets();
    upgradeSchema(dm);
    // Runs after the upgrade has widened county to 20, the length of the longest new name, ST.
    // JOHN THE BAPTIST.
    migrateCountyNames(dm);
    // The upgrade and the renames move cty's current row, so it is set back to the first row.
    dm.cty.first();
    createWorkingFolders();
    // A backup of the program's folder that was cut short is finished (or undone).
    FinishFolderSwaps(programPath(QStringLiteral("OLDVERSION")));
}

}  // namespace core
