// Builds the delivered zipcodes.db from its seed file:
//   makezipdb <data/zipcodes.csv> <output file>
#include "connection/database.h"
#include "connection/db_error.h"
#include "countydb/zip_table.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makezipdb <seed file> <output file>\n");
        return 2;
    }
    const QString seed = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makezipdb"));
            db.setDatabaseName(tmp);
            if (!db.open()) throw core::DbError(QStringLiteral("cannot create ") + tmp);
            core::buildZipTable(db, seed);
            core::execSql(db, QStringLiteral("VACUUM"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("makezipdb"));
        QFile::remove(out);
        if (!QFile::rename(tmp, out)) throw core::DbError(QStringLiteral("cannot write ") + out);
    } catch (const core::DbError& e) {
        std::fprintf(stderr, "makezipdb: %s\n", qPrintable(e.message()));
        QFile::remove(tmp);
        return 1;
    }
    return 0;
}
