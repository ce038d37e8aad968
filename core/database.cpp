/*
 * Wraps the SQLite file behind Qt's QSQLITE driver. Opening refuses a missing, read-only or
 * non-database file, turns foreign keys off and installs the connection's SQL functions; closing
 * releases those functions before the connection is removed. Statements run prepared, with
 * positional binds that turn null texts into empty ones, and throw DbError carrying the SQL when
 * they fail. Transaction records, per connection name, whether one is open, so a nested
 * Transaction joins the outer one and only the outermost commits or rolls back. A separate raw
 * sqlite3 path copies a database file through the online backup API.
 */
#include "core/database.h"

#include "core/db_error.h"
#include "core/sql_extensions.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <set>
#include <sqlite3.h>

namespace core {

namespace {
// Connections that currently have a transaction open through Transaction.
std::set<QString>& openTransactions() {
    // Holds the names of connections whose outermost Transaction is still open. closeDatabase
    // drops a name, so a reopened connection starts without one.
    static std::set<QString> s;
    return s;
}
}  // namespace

bool copyDatabaseFile(const QString& source, const QString& target, QString* error) {
    QString why;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // An older target is removed first. On any failure below it is removed again, so no partial
    // copy is left.
    QFile::remove(target);
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when opening fails, which is why the message
        // is read from it and both handles are closed below; closing a null handle does nothing.
        why = QString::fromUtf8(sqlite3_errmsg(from));
    } else if (sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(to));
    } else {
        // A writer of the program may hold its lock for a moment.
        sqlite3_busy_timeout(from, 5000);
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            why = QString::fromUtf8(sqlite3_errmsg(to));
        } else {
            // A step of -1 copies every page in one go. Only SQLITE_DONE counts as success, so a
            // source that stays locked past the timeout ends as an error.
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) why = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(from);
    sqlite3_close(to);
    if (why.isEmpty()) return true;
    QFile::remove(target);
    if (error) *error = why;
    return false;
}

QSqlDatabase openDatabaseFile(const QString& path, const QString& connectionName) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw DbError(QStringLiteral("The database file %1 was not found.").arg(fi.absoluteFilePath()));
    if (!fi.isReadable() || !fi.isWritable())
        throw DbError(QStringLiteral("The database file %1 cannot be opened for reading and writing.").arg(fi.absoluteFilePath()));

    closeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
    // mode=rw makes SQLite refuse to create the file, so a file removed after the checks above
    // fails to open instead of coming back empty.
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    // QSQLITE_OPEN_URI makes the driver read the name as a URI. The busy timeout lets statements
    // wait up to five seconds for another connection's lock.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The handle is dropped before removeDatabase, so the connection is no longer in use when
        // it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("The database file %1 cannot be opened: %2").arg(fi.absoluteFilePath(), why));
    }
    // A file that is not a database only shows itself on the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString why = probe.lastError().text();
        // The query is dropped for the same reason before the connection is closed and removed.
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("The database file %1 cannot be read: %2").arg(fi.absoluteFilePath(), why));
    }
    // Foreign keys stay off for this connection. extendConnection then adds the SQL functions that
    // the data sets' queries call.
    execSql(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    extendConnection(db);
    return db;
}

void closeDatabase(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        releaseConnection(db);
        if (db.isOpen()) db.close();
    }
    openTransactions().erase(connectionName);
    QSqlDatabase::removeDatabase(connectionName);
}

QVariant bindable(const QVariant& value) {
    // An empty text is stored as an empty text; only a value that holds nothing is NULL.
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QString(QLatin1String(""));
    return value;
}

static QSqlQuery runQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    // Forward-only, because callers read the rows once, in order.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
    // Values bind by position: the first value fills the first '?'.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
    if (!q.exec())
        throw DbError(QStringLiteral("%1\n%2").arg(q.lastError().text(), sql));
    return q;
}

int execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = runQuery(db, sql, values);
    return q.numRowsAffected();
}

QVariant queryValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = runQuery(db, sql, values);
    // When there is no row, the result is an invalid QVariant.
    if (q.next()) return q.value(0);
    return {};
}

int declaredWidth(const QString& declaredType) {
    // For example, "VARCHAR(20)" gives 20, "INTEGER" gives 0, and "DECIMAL(10,2)" gives 0, because
    // the brackets must hold digits alone.
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = re.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

std::vector<ColumnInfo> tableColumns(const QSqlDatabase& db, const QString& table) {
    std::vector<ColumnInfo> out;
    QSqlQuery q(db);
    // Table names cannot be bound; only plain identifiers are accepted here.
    static const QRegularExpression ident(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!ident.match(table).hasMatch()) throw DbError(QStringLiteral("Invalid table name: %1").arg(table));
    // In the table_info rows, column 1 is the name and column 2 the declared type. An unknown
    // table gives no rows, hence an empty result.
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        throw DbError(q.lastError().text());
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString();
        c.declaredType = q.value(2).toString();
        c.width = declaredWidth(c.declaredType);
        out.push_back(c);
    }
    return out;
}

QStringList userTables(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q(db);
    // The underscore is escaped so only names that begin with "sqlite_" are left out; a bare '_'
    // in LIKE would match any character.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        throw DbError(q.lastError().text());
    while (q.next()) out << q.value(0).toString();
    return out;
}

Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    auto& open = openTransactions();
    // A joining Transaction keeps owner_ false, so its commit and destructor do nothing.
    if (open.count(db_.connectionName())) return;  // joins the outer transaction
    if (!db_.transaction())
        throw DbError(QStringLiteral("Cannot begin a transaction: %1").arg(db_.lastError().text()));
    open.insert(db_.connectionName());
    owner_ = true;
}

Transaction::~Transaction() {
    // Only an owner that never committed rolls back. Leaving scope through an exception therefore
    // undoes the work.
    if (owner_ && !done_) {
        db_.rollback();
        openTransactions().erase(db_.connectionName());
    }
}

void Transaction::commit() {
    if (!owner_ || done_) return;
    // When commit fails, the transaction is rolled back and marked done before the throw, so the
    // destructor does not roll back a second time.
    if (!db_.commit()) {
        const QString why = db_.lastError().text();
        db_.rollback();
        done_ = true;
        openTransactions().erase(db_.connectionName());
        throw DbError(QStringLiteral("Cannot commit: %1").arg(why));
    }
    done_ = true;
    openTransactions().erase(db_.connectionName());
}

}  // namespace core
