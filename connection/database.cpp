#include "connection/database.h"

#include "connection/db_error.h"
#include "connection/sql_extensions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <algorithm>
#include <map>
#include <set>
#include <sqlite3.h>

namespace core {

namespace {
// Connections that currently have a transaction open through Transaction.
std::set<QString>& openTransactions() {
    static std::set<QString> s;
    return s;
}
// What a connection keeps between uses: its prepared statements and the column lists
// of its tables, valid for one SQLite connection and one version of its schema.
struct KeptStatement {
    QString sql;
    std::unique_ptr<QSqlQuery> query;
    bool lent = false;
    quint64 used = 0;
};

struct ConnectionCache {
    QPointer<QSqlDriver> driver;
    sqlite3* handle = nullptr;
    qint64 schemaVersion = -1;
    quint64 otherCommits = 0;      // of other connections, when the schema was last checked
    bool ownSchemaChange = false;  // this connection ran a CREATE, ALTER or DROP
    std::vector<KeptStatement> statements;
    std::vector<std::unique_ptr<QSqlQuery>> droppedWhileLent;  // deleted when given back
    std::map<QString, std::vector<ColumnInfo>> columns;       // by table name in lower case
    quint64 clock = 0;

    void drop() {
        for (KeptStatement& k : statements)
            if (k.lent) droppedWhileLent.push_back(std::move(k.query));
        statements.clear();
        columns.clear();
    }
};

std::map<QString, ConnectionCache>& caches() {
    static std::map<QString, ConnectionCache> c;
    return c;
}

bool& dropAtExitRegistered() {
    static bool registered = false;
    return registered;
}

// The kept statements go with the application object, while the database driver is
// still there.
void forgetAllCaches() {
    for (auto& [name, cache] : caches()) cache.drop();
    caches().clear();
    dropAtExitRegistered() = false;
}

// The schema's version, without waiting for a lock another connection holds (-1 then).
qint64 schemaVersionOf(sqlite3* handle) {
    int timeout = 0;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA busy_timeout", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        timeout = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    s = nullptr;
    qint64 version = -1;
    sqlite3_busy_timeout(handle, 0);
    if (sqlite3_prepare_v2(handle, "PRAGMA schema_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_busy_timeout(handle, timeout);
    return version;
}

// A statement of the connection that changes the schema: its kept statements are
// checked before they are used again.
void noteSchemaChange(const QSqlDatabase& db, const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("\\A\\s*(create|alter|drop)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!ddl.match(sql).hasMatch()) return;
    const auto it = caches().find(db.connectionName());
    if (it != caches().end()) it->second.ownSchemaChange = true;
}

// The cache of an open SQLite connection, emptied first when it was made for another
// connection of the same name; null for any other connection. Kept statements follow a
// schema change by themselves (SQLite prepares them again); the column lists are checked
// against the schema's version when they are asked for (checkSchema).
ConnectionCache* cacheOf(const QSqlDatabase& db, bool checkSchema = false) {
    sqlite3* handle = sqliteHandle(db);
    if (!handle) return nullptr;
    if (!dropAtExitRegistered() && QCoreApplication::instance()) {
        qAddPostRoutine(forgetAllCaches);
        dropAtExitRegistered() = true;
    }
    ConnectionCache& c = caches()[db.connectionName()];
    if (c.driver != db.driver() || c.handle != handle) {
        c.drop();
        c.driver = db.driver();
        c.handle = handle;
        c.schemaVersion = -1;
    }
    // The schema is read again only where it may have changed: a statement of this
    // connection changed it, or another connection committed; a kept statement that Qt
    // prepared for other columns is never used.
    const std::shared_ptr<TableChanges> changes = TableChanges::of(db);
    if (changes) changes->checkOtherConnections();
    const quint64 commits = changes ? changes->otherCommits() : 0;
    if (!changes || checkSchema || c.schemaVersion < 0 || c.ownSchemaChange || commits != c.otherCommits) {
        const qint64 version = schemaVersionOf(handle);
        if (c.schemaVersion != version || version < 0) {
            c.drop();
            c.schemaVersion = version;
        }
        c.ownSchemaChange = false;
        c.otherCommits = commits;
    }
    return &c;
}

}  // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void forgetCachedStatements(const QString& connectionName) {
    const auto it = caches().find(connectionName);
    if (it == caches().end()) return;
    it->second.drop();
    if (it->second.droppedWhileLent.empty()) caches().erase(it);
}

CachedQuery::CachedQuery(const QSqlDatabase& db, const QString& sql) : db_(db), sql_(sql) {
    ConnectionCache* cache = cacheOf(db);
    if (cache) {
        for (KeptStatement& k : cache->statements) {
            if (k.lent || k.sql != sql) continue;
            k.lent = true;
            k.used = ++cache->clock;
            query_ = k.query.get();
            return;
        }
    }
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) throw DbError(q->lastError().text(), sql);
    query_ = q.get();
    if (!cache) {
        own_ = std::move(q);
        return;
    }
    auto& kept = cache->statements;
    if (static_cast<int>(kept.size()) >= kCachedStatements) {
        // The least recently used statement that is not lent out makes room.
        auto oldest = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (!it->lent && (oldest == kept.end() || it->used < oldest->used)) oldest = it;
        if (oldest != kept.end()) kept.erase(oldest);
    }
    kept.push_back(KeptStatement{sql, std::move(q), true, ++cache->clock});
}

CachedQuery::~CachedQuery() {
    // Reset: a kept statement never holds a read transaction open.
    query_->finish();
    if (own_) return;
    const auto it = caches().find(db_.connectionName());
    if (it == caches().end()) return;
    ConnectionCache& cache = it->second;
    for (KeptStatement& k : cache.statements) {
        if (k.query.get() == query_) {
            k.lent = false;
            return;
        }
    }
    auto& dropped = cache.droppedWhileLent;
    dropped.erase(std::remove_if(dropped.begin(), dropped.end(), [this](const auto& q) { return q.get() == query_; }),
                  dropped.end());
    if (dropped.empty() && cache.statements.empty() && !cache.driver) caches().erase(it);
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
        // again under the same handle): it is prepared afresh once, used, and not kept.
        auto fresh = std::make_unique<QSqlQuery>(db_);
        fresh->setForwardOnly(true);
        if (fresh->prepare(sql_) && run(*fresh)) {
            query_->finish();
            const auto it = caches().find(db_.connectionName());
            if (it != caches().end()) {
                auto& kept = it->second.statements;
                kept.erase(std::remove_if(kept.begin(), kept.end(), [this](const KeptStatement& k) { return k.query.get() == query_; }),
                           kept.end());
            }
            own_ = std::move(fresh);
            query_ = own_.get();
            return;
        }
    }
    throw DbError(query_->lastError().text(), sql_);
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
        const QString why = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("The database file %1 cannot be opened: %2").arg(fi.absoluteFilePath(), why));
    }
    // A file that is not a database only shows itself on the first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString why = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(QStringLiteral("The database file %1 cannot be read: %2").arg(fi.absoluteFilePath(), why));
    }
    execSql(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    extendConnection(db);
    return db;
}

void closeDatabase(const QString& connectionName) {
    forgetCachedStatements(connectionName);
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
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text(), sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i]));
    const bool ok = q.exec();
    noteSchemaChange(db, sql);
    // SQLite's rollback hook does not see a ROLLBACK TO: the data sets are told here.
    static const QRegularExpression rollback(QStringLiteral("\\A\\s*rollback\\b"), QRegularExpression::CaseInsensitiveOption);
    if (rollback.match(sql).hasMatch()) TableChanges::rolledBackTo(db);
    if (!ok)
        throw DbError(q.lastError().text(), sql);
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
    std::vector<ColumnInfo> out;
    // Table names cannot be bound; only plain identifiers are accepted here.
    static const QRegularExpression ident(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (!ident.match(table).hasMatch()) throw DbError(QStringLiteral("Invalid table name: %1").arg(table));
    ConnectionCache* cache = cacheOf(db, true);
    const QString key = table.toLower();
    if (cache) {
        const auto known = cache->columns.find(key);
        if (known != cache->columns.end()) return known->second;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        throw DbError(q.lastError().text());
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString();
        c.declaredType = q.value(2).toString();
        c.width = declaredWidth(c.declaredType);
        if (sqlite3* h = sqliteHandle(db)) {
            const char* collation = nullptr;
            if (sqlite3_table_column_metadata(h, nullptr, table.toUtf8().constData(), c.name.toUtf8().constData(), nullptr,
                                              &collation, nullptr, nullptr, nullptr) == SQLITE_OK && collation)
                c.collation = QString::fromUtf8(collation);
        }
        out.push_back(c);
    }
    if (cache) cache->columns[key] = out;
    return out;
}

QStringList userTables(const QSqlDatabase& db) {
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        throw DbError(q.lastError().text());
    while (q.next()) out << q.value(0).toString();
    return out;
}

bool TableExists(const QSqlDatabase& db, const QString& table) {
    for (const QString& t : userTables(db))
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    auto& open = openTransactions();
    if (open.count(db_.connectionName())) return;  // joins the outer transaction
    if (!db_.transaction())
        throw DbError(QStringLiteral("Cannot begin a transaction: %1").arg(db_.lastError().text()));
    open.insert(db_.connectionName());
    owner_ = true;
}

Transaction::~Transaction() {
    if (owner_ && !done_) {
        db_.rollback();
        openTransactions().erase(db_.connectionName());
    }
}

Savepoint::Savepoint(const QSqlDatabase& db, const QString& name) : db_(db), name_(name) {
    execSql(db_, QStringLiteral("SAVEPOINT %1").arg(name_));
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
    execSql(db_, QStringLiteral("RELEASE %1").arg(name_));
}

void Savepoint::rollback() {
    if (done_) return;
    done_ = true;
    execSql(db_, QStringLiteral("ROLLBACK TO %1").arg(name_));
    execSql(db_, QStringLiteral("RELEASE %1").arg(name_));
}

void Transaction::commit() {
    if (!owner_ || done_) return;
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
