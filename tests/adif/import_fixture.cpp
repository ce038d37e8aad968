/*
 * Writes ADIF records and files for tests into a temporary program folder that holds an
 * ADIF_IMPORT folder and either a fixture database or the delivered one, then runs the automatic
 * import against it. Tests add fixture rows through db() and then call open(), which closes the
 * fixture's connection before the data module connects. import() writes the text to a file and
 * passes the fixture's batching, commit callbacks and a counting score update to
 * runAutomaticImport, with host recording the calls. Query helpers then read COUNTY and LOG rows
 * and the report files back.
 */
#include "import_fixture.h"

#include "connection/database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <stdexcept>

namespace adiftest {

// The default fields keep their order; a named field replaces every default with the same name in
// place, and any other name is appended in the order given.
QString qso(std::initializer_list<std::pair<const char*, const char*>> fields) {
    std::vector<std::pair<QString, const char*>> all = {
        {"CALL", "K1ABC"},   {"DXCC", "291"},       {"CNTY", "MA,MIDDLESEX"}, {"BAND", "20M"},
        {"MODE", "SSB"},     {"QSO_DATE", "20240105"}, {"TIME_ON", "1432"},   {"RST_RCVD", "59"},
        {"RST_SENT", "57"},  {"QTH", "LOWELL"},     {"NAME", "JOHN"},
    };
    for (const auto& [name, value] : fields) {
        bool replaced = false;
        for (auto& f : all)
            if (f.first == QLatin1String(name)) {
                f.second = value;
                replaced = true;
            }
        if (!replaced) all.emplace_back(QString::fromLatin1(name), value);
    }
    QString text;
    for (const auto& [name, value] : all) {
        // A null value drops the field, so {"MODE", nullptr} writes the record without MODE.
        if (!value) continue;
        const QByteArray bytes(value);
        // The length is the count of UTF-8 bytes, not of characters, so a two-byte character adds
        // 2 to it.
        text += QStringLiteral("<%1:%2>%3").arg(name).arg(bytes.size()).arg(QString::fromUtf8(bytes));
    }
    return text + QStringLiteral("<EOR>\n");
}

ImportFixture::ImportFixture(Database database) {
    if (!QDir(folder_.path()).mkpath(QStringLiteral("ADIF_IMPORT"))) throw std::runtime_error("cannot create ADIF_IMPORT");
    // The delivered database has no fixture, so fixture_ stays null and db() must not be called.
    if (database == DeliveredDatabase) {
        folder_.installDeliveredDatabase();
        return;
    }
    fixture_ = std::make_unique<testsupport::FixtureDb>(folder_.file(QStringLiteral("county.db")));
    fixture_->info();
}

ImportFixture::~ImportFixture() { dm.disconnectDatabase(); }

void ImportFixture::open() {
    // The fixture's connection is closed before the data module connects to the same county.db
    // file.
    if (fixture_) fixture_->close();
    dm.connectDatabase();
    dm.openDataSets();
}

QString ImportFixture::writeAdif(const QString& adifText, const QString& fileName) {
    const QString path = folder_.file(QStringLiteral("ADIF_IMPORT/") + fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the ADIF file");
    f.write(adifText.toUtf8());
    return path;
}

adif::ImportCounters ImportFixture::import(const QString& adifText, const QString& fileName) {
    const QString path = writeAdif(adifText, fileName);
    adif::AutomaticImportSetup setup;
    setup.db = dm.database();
    setup.dataModule = &dm;
    setup.batching = batching;
    setup.batchCommitted = batchCommitted;
    setup.recordsCommitted = recordsCommitted;
    // Each update is counted and logged as "score" in host.events, where it falls among the host's
    // "records" events, then runs onScoreUpdate, whose exception leaves this callback.
    setup.updateScore = [this] {
        ++scoreUpdates;
        host.events << QStringLiteral("score");
        if (onScoreUpdate) onScoreUpdate();
    };
    return adif::runAutomaticImport(path, host, setup);
}

namespace {
// Values bind in order to the ? placeholders, and a failed exec throws; column names are
// lowercased, so callers read row["call"] whatever case the table uses.
std::vector<QVariantMap> rows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw std::runtime_error("query failed");
    std::vector<QVariantMap> out;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) row[r.fieldName(i).toLower()] = q.value(i);
        out.push_back(row);
    }
    return out;
}
}  // namespace

QVariantMap ImportFixture::county(const QString& sigla, const QString& county) {
    const auto found = rows(dm.database(), "SELECT * FROM COUNTY WHERE sigla=? AND county=?", {sigla, county});
    // No matching row gives an empty map; with several matches only the first is returned.
    return found.empty() ? QVariantMap() : found.front();
}

std::vector<QVariantMap> ImportFixture::logRows() {
    return rows(dm.database(), "SELECT * FROM LOG ORDER BY rowid");
}

QStringList readLines(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as no lines rather than an error.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // A final newline would leave one empty last entry, which is dropped: "a\nb\n" gives two
    // lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Error_Import.txt is read from ADIF_IMPORT, while QSLToFind.txt is read from the top of the
// program folder.
QStringList ImportFixture::errorLines() { return readLines(folder_.file("ADIF_IMPORT/Error_Import.txt")); }
QStringList ImportFixture::qslToFindLines() { return readLines(folder_.file("QSLToFind.txt")); }

}  // namespace adiftest
