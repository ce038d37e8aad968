/*
 * Builds and reads the ZIPCODE table, which is kept in its own database file beside the program.
 * buildZipTable fills the table from a seed CSV in one transaction and indexes it by zip and by
 * sigla with place. Each ZipTable opens that file read-only under a connection name of its own and
 * records whether ZIPCODE could be read; when it could not, every lookup returns an empty result.
 * Typed place names pass through ZipTablePlaceName before they are matched.
 */
#include "countydb/zip_table.h"

#include "connection/database.h"
#include "connection/db_error.h"
#include "files/program_folder.h"
#include "countydb/schema.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace core {

void buildZipTable(const QSqlDatabase& db, const QString& seedCsv) {
    // The seed file is read before the transaction starts, so a bad file throws before any table
    // is created.
    const auto rows = readCsv(seedCsv);
    Transaction t(db);
    execSql(db, QStringLiteral("CREATE TABLE ZIPCODE (zip VARCHAR(5) COLLATE NOCASE, place VARCHAR(40) COLLATE NOCASE,"
                               " sigla VARCHAR(2) COLLATE NOCASE, county VARCHAR(30) COLLATE NOCASE)"));
    QSqlQuery insert(db);
    // One prepared statement is reused for every row, with its four values bound again each time.
    if (!insert.prepare(QStringLiteral("INSERT INTO ZIPCODE (zip, place, sigla, county) VALUES (?, ?, ?, ?)")))
        throw DbError(QStringLiteral("cannot prepare the ZIP code rows"));
    for (const auto& r : rows) {
        const QString zip = r.value(QStringLiteral("zip"));
        // A zip must be exactly five characters, so leading zeros have to be present in the file;
        // a zip such as "501" throws.
        if (zip.size() != 5) throw DbError(QStringLiteral("Bad ZIP code in %1: %2").arg(seedCsv, zip));
        insert.addBindValue(zip);
        insert.addBindValue(bindable(r.value(QStringLiteral("place"))));
        insert.addBindValue(r.value(QStringLiteral("sigla")));
        insert.addBindValue(bindable(r.value(QStringLiteral("county"))));
        if (!insert.exec()) throw DbError(QStringLiteral("cannot store ZIP code %1").arg(zip));
    }
    // The indexes are created after the rows are in, inside the same transaction.
    execSql(db, QStringLiteral("CREATE INDEX ZIPCODE_zip ON ZIPCODE (zip)"));
    execSql(db, QStringLiteral("CREATE INDEX ZIPCODE_place ON ZIPCODE (sigla, place)"));
    t.commit();
}

ZipTable::ZipTable() {
    // The counter gives every instance a distinct connection name, such as "zipcodes-1" then
    // "zipcodes-2", so one table never replaces another's connection.
    static std::atomic<int> serial{0};
    connection_ = QStringLiteral("zipcodes-%1").arg(++serial);
    const QFileInfo fi(programPath(kZipTableFile));
    // When the file is missing, no connection is added and open_ stays false.
    if (!fi.isFile()) return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    // "mode=ro" in the URI together with the READONLY option open the file without writing;
    // QSQLITE_OPEN_URI makes the driver read the name as a URI.
    url.setQuery(QStringLiteral("mode=ro"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!db.open()) return;
    QSqlQuery probe(db);
    // open_ becomes true only when ZIPCODE exists and has the four columns that the lookups
    // select.
    open_ = probe.exec(QStringLiteral("SELECT zip, place, sigla, county FROM ZIPCODE LIMIT 1"));
}

ZipTable::~ZipTable() { closeDatabase(connection_); }

std::vector<ZipPlace> ZipTable::placesOfZip(const QString& zip) const {
    std::vector<ZipPlace> places;
    if (!open_) return places;
    // false means the connection is not reopened here; it is only used when the constructor opened
    // it.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // rowid order returns places in the order the seed rows were inserted.
    q.prepare(QStringLiteral("SELECT zip, place, sigla, county FROM ZIPCODE WHERE zip = ? ORDER BY rowid"));
    q.addBindValue(zip);
    if (!q.exec()) return places;
    while (q.next())
        places.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return places;
}

QStringList ZipTable::countiesOfTypedPlace(const QString& sigla, const QString& typed) const {
    const QString written = typed.simplified().toUpper();
    // The name with its abbreviations spelled out is tried first, so "ST PAUL" looks for "SAINT
    // PAUL". When that finds no county, the typed text in capitals is tried as written.
    const QStringList counties = countiesOfPlace(sigla, ZipTablePlaceName(written));
    return counties.isEmpty() ? countiesOfPlace(sigla, written) : counties;
}

QStringList ZipTable::countiesOfPlace(const QString& sigla, const QString& place) const {
    QStringList counties;
    if (!open_) return counties;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT county FROM ZIPCODE WHERE sigla = ? AND place = ? ORDER BY rowid"));
    q.addBindValue(sigla);
    q.addBindValue(place);
    if (!q.exec()) return counties;
    while (q.next()) {
        const QString county = q.value(0).toString();
        // Each county is kept once, in the order it first appears.
        if (!counties.contains(county)) counties << county;
    }
    return counties;
}

QString ZipTableMissingMessage() {
    // "\r" is the line break inside the message.
    return QStringLiteral("The ZIP code table ") + kZipTableFile +
           QStringLiteral(" is missing from the program's folder!\rThe county lookups need it.");
}

QString ZipTablePlaceName(const QString& typed) {
    QStringList words = typed.simplified().toUpper().split(u' ', Qt::SkipEmptyParts);
    // A single word is never expanded, so "ST" typed alone stays "ST".
    if (words.size() < 2) return words.join(u' ');
    static const std::pair<const char*, const char*> kShort[] = {
        {"ST", "SAINT"}, {"ST.", "SAINT"}, {"FT", "FORT"}, {"FT.", "FORT"}, {"MT", "MOUNT"}, {"MT.", "MOUNT"}};
    for (QString& word : words)
        for (const auto& [from, to] : kShort)
            if (word == QLatin1String(from)) word = QString::fromLatin1(to);
    return words.join(u' ');
}

}  // namespace core
