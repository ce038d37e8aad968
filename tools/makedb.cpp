// Builds the delivered county.db from the schema and the seed files:
//   makedb <data folder> <output file>
#include "connection/database.h"
#include "connection/db_error.h"
#include "countydb/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makedb <data folder> <output file>\n");
        return 2;
    }
    const QString dataDir = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
            db.setDatabaseName(tmp);
            if (!db.open()) throw core::DbError(QStringLiteral("cannot create ") + tmp);
            core::createSchema(db);
            core::loadSeed(db, dataDir);
            core::execSql(db, QStringLiteral("VACUUM"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
        QFile::remove(out);
        if (!QFile::rename(tmp, out)) throw core::DbError(QStringLiteral("cannot write ") + out);
    } catch (const core::DbError& e) {
        std::fprintf(stderr, "makedb: %s\n", qPrintable(e.message()));
        QFile::remove(tmp);
        return 1;
    }
    return 0;
}
