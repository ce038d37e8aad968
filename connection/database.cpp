#include "connection/database.h"

#include "connection/change_follower.h"
#include "connection/connection_state.h"
#include "connection/db_error.h"
#include "connection/raw_sqlite.h"
#include "connection/sql_extensions.h"
#include "connection/sql_text.h"
#include "connection/statement_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <optional>
#include <sqlite3.h>

namespace core {

namespace {

// A statement of the connection that changes the schema: its kept column lists are read
// again before they are used.
void noteSchemaChange(const QSqlDatabase& db, const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("\\A\\s*(create|alter|drop)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!ddl.match(sql).hasMatch()) return;
    if (ConnectionState* state = ConnectionState::of(db)) state->noteSchemaChange();
}

// The driver's error as a DbError with SQLite's result code and the database's file.
DbError errorOf(const QSqlDatabase& db, const QSqlError& error, const QString& statement, const QString& prefix = {}) {
    QString file;
    if (sqlite3* h = sqliteHandle(db))
        if (const char* name = sqlite3_db_filename(h, "main")) file = QString::fromUtf8(name);
    return DbError(prefix + error.text(), statement, error.nativeErrorCode().toInt(), file);
}

}  // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void forgetCachedStatements(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    if (ConnectionState* state = ConnectionState::of(QSqlDatabase::database(connectionName, false))) state->statements().drop();
}

CachedQuery::CachedQuery(const QSqlDatabase& db, const QString& sql) : db_(db), sql_(sql) {
    ConnectionState* state = ConnectionState::obtain(db);
    StatementCache* cache = state ? &state->checkedStatements(false) : nullptr;
    if (cache && (query_ = cache->lend(sql, &own_))) return;
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) throw errorOf(db, q->lastError(), sql);
    if (cache) {
        query_ = cache->keep(sql, std::move(q), &own_);
    } else {
        own_ = std::move(q);
        query_ = own_.get();
    }
}

CachedQuery::~CachedQuery() {
    // Reset: a kept statement never holds a read transaction open.
    query_->finish();
    // A statement no longer kept (dropped while lent, or never kept) is own_.
    if (own_) return;
    if (ConnectionState* state = ConnectionState::of(db_)) state->statements().giveBack(query_);
}

void CachedQuery::exec(const QVariantList& values) {
    const auto run = [&values](QSqlQuery& q) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
        return q.exec();
    };
    if (run(*query_)) return;
    // A locked database has already cost its busy timeout: it is not waited for again.
    const QString code = query_->lastError().nativeErrorCode();
    const int primary = code.toInt() & 0xff;
    const bool locked = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    if (!own_ && !locked) {
        // A kept statement may have been finalised by its connection (closed and opened
        // again by hand under the same handle): it is prepared afresh once, used, and not
        // kept.
        auto fresh = std::make_unique<QSqlQuery>(db_);
        fresh->setForwardOnly(true);
        if (fresh->prepare(sql_) && run(*fresh)) {
            query_->finish();
            const QSqlQuery* old = query_;
            query_ = fresh.get();
            if (ConnectionState* state = ConnectionState::of(db_)) state->statements().forget(old);
            own_ = std::move(fresh);
            return;
        }
    }
    throw errorOf(db_, query_->lastError(), sql_);
}

bool copyDatabaseFile(const QString& source, const QString& target, QString* error) {
    QString why;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    QFile::remove(target);
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const int code = db.lastError().nativeErrorCode().toInt();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("The database file %1 cannot be opened.").arg(fi.absoluteFilePath()), QString(), code,
                      fi.absoluteFilePath());
    }
    // A file that is not a database only shows itself on the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const int code = probe.lastError().nativeErrorCode().toInt();
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        // Said in words with the file's name: the driver's own text means nothing to a user.
        const int primary = code & 0xff;
        QString said = QStringLiteral("The database file %1 cannot be read.").arg(fi.absoluteFilePath());
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            said = QStringLiteral("The database file %1 is damaged or is not a database: restore it from a backup copy.")
                       .arg(fi.absoluteFilePath());
        else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            said = QStringLiteral("The database file %1 is in use by another program: try again in a moment.").arg(fi.absoluteFilePath());
        throw DbError(said, QString(), code, fi.absoluteFilePath());
    }
    execSql(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    extendConnection(db);
    return db;
}

void closeDatabase(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        // What the connection keeps goes first, in its order, while the connection is open.
        ConnectionState::release(db);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QVariant bindable(const QVariant& value) {
    // An empty text is stored as an empty text; only a value that holds nothing is NULL.
    if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QString(QLatin1String(""));
    return value;
}

static QSqlQuery runQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw errorOf(db, q.lastError(), sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
    const bool ok = q.exec();
    noteSchemaChange(db, sql);
    // SQLite's rollback hook does not see a ROLLBACK TO: the data sets are told here.
    static const QRegularExpression rollback(QStringLiteral("\\A\\s*rollback\\b"), QRegularExpression::CaseInsensitiveOption);
    if (rollback.match(sql).hasMatch()) TableChanges::rolledBackTo(db);
    // A busy timeout set by hand: the connection's state waits it, one timeout per turn.
    static const QRegularExpression busyTimeout(QStringLiteral("\\A\\s*pragma\\s+busy_timeout\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
    if (ok && busyTimeout.match(sql).hasMatch())
        if (ConnectionState* state = ConnectionState::of(db)) state->adoptBusyTimeout();
    if (!ok)
        throw errorOf(db, q.lastError(), sql);
    return q;
}

int execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = runQuery(db, sql, values);
    return q.numRowsAffected();
}

QVariant queryValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery q = runQuery(db, sql, values);
    if (q.next()) return q.value(0);
    return {};
}

int declaredWidth(const QString& declaredType) {
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = re.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

std::vector<ColumnInfo> tableColumns(const QSqlDatabase& db, const QString& table) {
    // Only plain identifiers are accepted as table names here.
    static const QRegularExpression ident(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!ident.match(table).hasMatch()) throw DbError(QStringLiteral("Invalid table name: %1").arg(table));
    sqlite3* h = sqliteHandle(db);
    if (!h) throw DbError(QStringLiteral("The database is not open."));
    ConnectionState* state = ConnectionState::obtain(db);
    StatementCache* cache = state ? &state->checkedStatements(true) : nullptr;
    const QString key = table.toLower();
    if (cache)
        if (const std::vector<ColumnInfo>* known = cache->columns(key)) return *known;
    QString why;
    const std::optional<std::vector<TableInfoColumn>> info = readTableInfo(h, table, &why);
    if (!info) throw DbError(why, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)));
    std::vector<ColumnInfo> out;
    const QByteArray tableUtf8 = table.toUtf8();
    for (const TableInfoColumn& i : *info) {
        ColumnInfo c;
        c.name = i.name;
        c.declaredType = i.declaredType;
        c.width = declaredWidth(c.declaredType);
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(h, nullptr, tableUtf8.constData(), c.name.toUtf8().constData(), nullptr, &collation,
                                          nullptr, nullptr, nullptr) == SQLITE_OK &&
            collation)
            c.collation = QString::fromUtf8(collation);
        out.push_back(std::move(c));
    }
    if (cache) cache->keepColumns(key, out);
    return out;
}

QStringList userTables(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        throw errorOf(db, q.lastError(), QString());
    while (q.next()) out << q.value(0).toString();
    return out;
}

bool TableExists(const QSqlDatabase& db, const QString& table) {
    for (const QString& t : userTables(db))
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    ConnectionState* state = ConnectionState::obtain(db_);
    if (state && state->transactionOpen()) return;  // joins the outer transaction
    if (!db_.transaction())
        throw errorOf(db_, db_.lastError(), QString(), QStringLiteral("Cannot begin a transaction: "));
    handle_ = sqliteHandle(db_);
    if (state) state->setTransactionOpen(true);
    owner_ = true;
}

// The transaction ended: the connection has none open any more, where it is still the
// connection the transaction began on.
void Transaction::ended() {
    done_ = true;
    if (sqliteHandle(db_) != handle_) return;
    if (ConnectionState* state = ConnectionState::of(db_)) state->setTransactionOpen(false);
}

Transaction::~Transaction() {
    if (!owner_ || done_) return;
    // Not on a connection closed since (a transaction of another connection by the name).
    if (sqliteHandle(db_) == handle_) db_.rollback();
    ended();
}

void Transaction::commit() {
    if (!owner_ || done_) return;
    if (!db_.commit()) {
        const DbError why = errorOf(db_, db_.lastError(), QString(), QStringLiteral("Cannot commit: "));
        db_.rollback();
        ended();
        throw why;
    }
    ended();
}

Savepoint::Savepoint(const QSqlDatabase& db, const QString& name) : db_(db), name_(name) {
    execSql(db_, QStringLiteral("SAVEPOINT %1").arg(quoteIdent(name_)));
}

Savepoint::~Savepoint() {
    if (done_) return;
    try {
        rollback();
    } catch (const DbError&) {
    }
}

void Savepoint::release() {
    if (done_) return;
    done_ = true;
    execSql(db_, QStringLiteral("RELEASE %1").arg(quoteIdent(name_)));
}

void Savepoint::rollback() {
    if (done_) return;
    done_ = true;
    execSql(db_, QStringLiteral("ROLLBACK TO %1").arg(quoteIdent(name_)));
    execSql(db_, QStringLiteral("RELEASE %1").arg(quoteIdent(name_)));
}

}  // namespace core
