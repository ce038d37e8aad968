/*
 * TDm owns the county database connection and its datasets. The constructor binds each dataset to
 * its table or query, connectDatabase opens county.db in the program folder and starts a
 * background tally of the LOG table, and openDataSets and closeDataSets act on all eight datasets
 * together. The global Dm points at the most recently constructed TDm. backup closes the datasets,
 * writes a compacted copy into the BACKUP folder and reopens them even when the copy fails.
 */
#include "countydb/data_module.h"

#include "countydb/bands.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "files/program_folder.h"
#include "connection/table_tally.h"

#include <QDir>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

namespace core {

TDm* Dm = nullptr;

const QString TDm::kCounty = QStringLiteral("county");
const QString TDm::kQConn = QStringLiteral("county");
const QString TDm::kLogConn = QStringLiteral("county");
const QString TDm::kDatabaseFile = QStringLiteral("county.db");

TDm::TDm(QObject* parent) : QObject(parent) {
    info.setTableName(QStringLiteral("INFO"));
    cty.setTableName(QStringLiteral("COUNTY"));
    cty.setFiltered(true);
    was.setTableName(QStringLiteral("WAS"));
    was.setFiltered(true);
    dxc.setTableName(QStringLiteral("DXC"));
    award.setTableName(QStringLiteral("AWARD"));
    award.setFilter(QStringLiteral("number='' or number=null"));
    award.setFiltered(true);
    log.setTableName(QStringLiteral("LOG"));
    Qcty.setSql(QStringLiteral("select * from county"));
    Qcty.setFiltered(true);
    Qlog.setSql(QStringLiteral("select * from log"));
    LogLinkActive = false;
    // Each construction repoints Dm, and the destructor clears it only while it still points at
    // this object.
    Dm = this;
}

TDm::~TDm() {
    closeDataSets();
    disconnectDatabase();
    if (Dm == this) Dm = nullptr;
}

void TDm::connectDatabase() {
    // Returns early when the connection is already open, so the file is not reopened and the tally
    // is not started twice.
    if (connected()) return;
    const QSqlDatabase db = openDatabaseFile(programPath(kDatabaseFile), kCounty);
    // The lists of the log are counted per state and county, not QSO by QSO.
    if (TableTally::start(db, QStringLiteral("LOG"), {QStringLiteral("sigla"), QStringLiteral("county")}))
        TableTally::of(db, QStringLiteral("LOG"))->readInBackground();
}

void TDm::disconnectDatabase() {
    // Datasets are closed before the connection so none is left using it.
    closeDataSets();
    closeDatabase(kCounty);
}

bool TDm::connected() const {
    // The contains test comes first because database() on an unknown name yields an invalid
    // handle; false keeps the call from opening the connection.
    return QSqlDatabase::contains(kCounty) && QSqlDatabase::database(kCounty, false).isOpen();
}

QSqlDatabase TDm::database() const { return QSqlDatabase::database(kCounty, false); }

void TDm::openDataSets() {
    for (DataSet* d : std::initializer_list<DataSet*>{&info, &cty, &was, &dxc, &award, &Qcty, &Qlog, &log}) d->open();
}

void TDm::closeDataSets() {
    for (DataSet* d : std::initializer_list<DataSet*>{&info, &cty, &was, &dxc, &award, &Qcty, &Qlog, &log}) d->close();
}

}  // namespace core

namespace core {

QString TDm::BandaToMhz(const QString& band) const { return core::BandaToMhz(band); }

QString TDm::MhzToBanda(const QString& mhz) const { return core::MhzToBanda(mhz); }

namespace {

// An earlier copy under another spelling of the same name (COUNTY.db) is the previous
// backup, which the new one replaces: only one copy stays, the one that restores.
void removeOlderSpellings(const QString& folder, const QString& target) {
    const QString name = QFileInfo(target).fileName();
    const QDir dir(folder);
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (e == name || e.compare(name, Qt::CaseInsensitive) != 0) continue;
        std::error_code error;
        const std::filesystem::path other(QFile::encodeName(dir.filePath(e)).toStdString());
        const std::filesystem::path copy(QFile::encodeName(target).toStdString());
        // On a case-insensitive file system the other spelling can be the target itself, so it is
        // removed only when it is a different file and the comparison raised no error.
        if (!std::filesystem::equivalent(other, copy, error) && !error) QFile::remove(dir.filePath(e));
    }
}

}  // namespace

QString TDm::backupFileName() { return QFileInfo(programPath(kDatabaseFile)).fileName(); }

QString TDm::backupFolder() { return programPath(QStringLiteral("BACKUP")); }

void TDm::backup() {
    const QString backupDir = backupFolder();
    // Closing first keeps open dataset queries from blocking VACUUM.
    closeDataSets();
    // An error is held here so that the datasets reopen before it is rethrown.
    std::optional<DbError> failure;
    try {
        if (!QDir().mkpath(backupDir)) throw DbError(QStringLiteral("Cannot create the folder %1").arg(backupDir));
        const QSqlDatabase db = database();
        execSql(db, QStringLiteral("VACUUM"));
        const QString temp = QDir(backupDir).filePath(QStringLiteral("temp.db"));
        // A leftover temp.db is removed because VACUUM INTO refuses an existing non-empty file.
        QFile::remove(temp);
        execSql(db, QStringLiteral("VACUUM INTO ?"), {temp});
        // The copy bears the live file's own name, so that copying it back into the
        // program folder replaces the database the program opens.
        const QString target = QDir(backupDir).filePath(backupFileName());
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(temp);
            throw DbError(QStringLiteral("Cannot write the backup copy %1").arg(target));
        }
        removeOlderSpellings(backupDir, target);
    } catch (const DbError& e) {
        failure = e;
    }
    openDataSets();
    if (failure) throw *failure;
}

}  // namespace core
