/*
 * Sets up the shared data sets' tables, queries and filters when constructed, opens the one SQLite
 * connection on the database file in the program folder, and opens or closes all eight data sets
 * together. The global Dm points at the module while it exists.
 */
#include "core/data_module.h"

#include "core/database.h"
#include "core/program_folder.h"

namespace core {

TDm* Dm = nullptr;

const QString TDm::kCounty = QStringLiteral("county");
// All three connection names are the same text, so every data set and Comm1 run on one connection.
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
    // The pointer is published only once every data set is configured.
    Dm = this;
}

TDm::~TDm() {
    // The data sets close before the connection is removed, so no query of theirs outlives it.
    // disconnectDatabase closes them again, which does nothing on a closed set.
    closeDataSets();
    disconnectDatabase();
    // The pointer is cleared only when it still names this module.
    if (Dm == this) Dm = nullptr;
}

void TDm::connectDatabase() {
    // An open connection is kept as it is, so a second call does not reopen the file.
    if (connected()) return;
    openDatabaseFile(programPath(kDatabaseFile), kCounty);
}

void TDm::disconnectDatabase() {
    closeDataSets();
    closeDatabase(kCounty);
}

bool TDm::connected() const {
    return QSqlDatabase::contains(kCounty) && QSqlDatabase::database(kCounty, false).isOpen();
}

QSqlDatabase TDm::database() const { return QSqlDatabase::database(kCounty, false); }

void TDm::openDataSets() {
    for (DataSet* d : {&info, &cty, &was, &dxc, &award, &Qcty, &Qlog, &log}) d->open();
}

void TDm::closeDataSets() {
    for (DataSet* d : {&info, &cty, &was, &dxc, &award, &Qcty, &Qlog, &log}) d->close();
}

}  // namespace core
