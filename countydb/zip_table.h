#pragma once
// The ZIP code table delivered with the program (zipcodes.db in the program's
// folder): each ZIP code with its place, state and county, for the county lookups
// that work without the internet. It is reference data, never written by the program.
// A ZipTable opens a read-only connection of its own, named for that object alone, and is
// used on the thread that made it. Its lookups run SQL and throw nothing (a failed read
// gives no rows); buildZipTable runs SQL and throws DbError. Results are copies.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// The file's name in the program's folder.
inline const QString kZipTableFile = QStringLiteral("zipcodes.db");

// Creates the table ZIPCODE and its indexes on an empty database, and fills it from
// the seed file (columns zip, place, sigla, county), in one transaction.
void buildZipTable(const QSqlDatabase& db, const QString& seedCsv);

struct ZipPlace {
    QString zip;
    QString place;   // upper case; may be empty
    QString sigla;   // two-letter state code
    QString county;  // the award's county, a Virginia independent city, or empty (DC)
};

// Read-only access to the program folder's zipcodes.db for as long as it lives.
class ZipTable {
public:
    ZipTable();
    ~ZipTable();
    ZipTable(const ZipTable&) = delete;
    ZipTable& operator=(const ZipTable&) = delete;

    // False when the file is missing or holds no ZIP code table.
    bool isOpen() const { return open_; }

    // The rows of a ZIP code, in the table's order (its first county first).
    std::vector<ZipPlace> placesOfZip(const QString& zip) const;
    // The counties where a place of the state lies, each once, in the order of the
    // table's rows. place is compared without regard to case.
    QStringList countiesOfPlace(const QString& sigla, const QString& place) const;
    // The counties of a city as the user typed it: in the table's spelling
    // (ZipTablePlaceName) or, when that finds none, as written.
    QStringList countiesOfTypedPlace(const QString& sigla, const QString& typed) const;

private:
    QString connection_;
    bool open_ = false;
};

// What the lookups say when the program's folder has no usable zipcodes.db.
QString ZipTableMissingMessage();

// A typed city name in the table's spelling: trimmed, upper case, blanks collapsed,
// and in a name of several words "ST"/"ST." written "SAINT", "FT"/"FT." "FORT" and
// "MT"/"MT." "MOUNT".
QString ZipTablePlaceName(const QString& typed);

}  // namespace core
