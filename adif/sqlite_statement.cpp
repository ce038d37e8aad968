#include "adif/sqlite_statement.h"

#include "core/db_error.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace adif {

namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw core::DbError(QStringLiteral("The connection %1 is not an SQLite database.").arg(db.connectionName()));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle) throw core::DbError(QStringLiteral("The connection %1 is not open.").arg(db.connectionName()));
    return handle;
}

}  // namespace

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql) : db_(sqliteHandle(db)), sql_(sql) {
    if (sqlite3_prepare16_v2(db_, sql.utf16(), static_cast<int>(sql.size() * 2), &stmt_, nullptr) != SQLITE_OK) fail();
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::fail() {
    const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
    if (stmt_) sqlite3_reset(stmt_);
    throw core::DbError(QStringLiteral("%1\n%2").arg(why, sql_));
}

void SqliteStatement::bind(int index, const QString& text) {
    if (sqlite3_bind_text16(stmt_, index + 1, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index + 1, value) != SQLITE_OK) fail();
}

void SqliteStatement::exec() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail();
    sqlite3_reset(stmt_);
}

bool SqliteStatement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    sqlite3_reset(stmt_);
    return false;
}

QString SqliteStatement::text(int column) const {
    const void* p = sqlite3_column_text16(stmt_, column);
    if (!p) return QString();
    return QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(stmt_, column) / 2);
}

void SqliteStatement::appendUtf8(int column, QByteArray& out) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (p) out.append(p, sqlite3_column_bytes(stmt_, column));
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

qint64 SqliteStatement::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace adif
