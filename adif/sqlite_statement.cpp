#include "adif/sqlite_statement.h"

#include "connection/db_error.h"

#include <QSqlDriver>
#include <QStringEncoder>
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
    const int count = sqlite3_bind_parameter_count(stmt_);
    texts_.resize(static_cast<size_t>(count));
    textGiven_.assign(static_cast<size_t>(count), false);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// The texts are bound without a copy: they are unbound whenever a run ends.
void SqliteStatement::finish() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::fail() {
    const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
    const int code = sqlite3_extended_errcode(db_);
    if (stmt_) finish();
    throw core::DbError(why, sql_, code, QString::fromUtf8(sqlite3_db_filename(db_, "main")));
}

void SqliteStatement::bind(int index, const QString& text) {
    if (index < 0 || index >= static_cast<int>(texts_.size()))
        throw core::DbError(QStringLiteral("No placeholder %1 in\n%2").arg(index).arg(sql_));
    texts_[static_cast<size_t>(index)] = text;
    textGiven_[static_cast<size_t>(index)] = true;
}

void SqliteStatement::bindTexts() {
    qsizetype needed = 0;
    for (size_t i = 0; i < texts_.size(); ++i)
        if (textGiven_[i]) needed += texts_[i].size() * 3;
    if (utf8_.size() < needed) utf8_.resize(needed);
    char* out = utf8_.data();
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (size_t i = 0; i < texts_.size(); ++i) {
        if (!textGiven_[i]) continue;
        textGiven_[i] = false;
        char* end = toUtf8.appendToBuffer(out, texts_[i]);
        texts_[i] = QString();  // the statement has its copy; the caller's text is its own again
        if (sqlite3_bind_text(stmt_, static_cast<int>(i) + 1, out, static_cast<int>(end - out), SQLITE_STATIC) != SQLITE_OK)
            fail();
        out = end;
    }
}

void SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index + 1, value) != SQLITE_OK) fail();
}

void SqliteStatement::exec() {
    bindTexts();
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail();
    finish();
}

bool SqliteStatement::next() {
    bindTexts();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    finish();
    return false;
}

QString SqliteStatement::text(int column) const {
    const void* p = sqlite3_column_text16(stmt_, column);
    if (!p) return QString();
    return QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(stmt_, column) / 2);
}

QUtf8StringView SqliteStatement::utf8(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return {};
    return QUtf8StringView(p, sqlite3_column_bytes(stmt_, column));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

void SqliteStatement::appendUtf8(int column, QByteArray& out) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (p) out.append(p, sqlite3_column_bytes(stmt_, column));
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

qint64 SqliteStatement::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace adif
