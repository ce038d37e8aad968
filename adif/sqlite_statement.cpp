#include "adif/sqlite_statement.h"

#include "connection/db_error.h"

#include <QSqlDriver>
#include <QStringEncoder>
#include <QVariant>
#include <algorithm>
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
    placeholders_ = sqlite3_bind_parameter_count(stmt_);
    given_.reserve(static_cast<size_t>(placeholders_));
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

// The text is turned into UTF-8 at once: texts of ASCII alone (calls, dates, bands, modes)
// byte for byte, any other through the encoder, which writes what is not valid UTF-16 (a lone
// surrogate) as the replacement character.
void SqliteStatement::bind(int index, const QString& text) {
    if (index < 0 || index >= placeholders_)
        throw core::DbError(QStringLiteral("No placeholder %1 in\n%2").arg(index).arg(sql_));
    const auto n = static_cast<size_t>(text.size());
    const size_t room = n * 3;  // the most UTF-8 a UTF-16 unit takes
    if (next_.size() < used_ + room) next_.resize(std::max(2 * next_.size(), used_ + room));
    char* out = next_.data() + used_;
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    char16_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        seen |= in[i];
        out[i] = static_cast<char>(in[i]);
    }
    size_t size = n;
    if (seen >= 0x80) {
        QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        size = static_cast<size_t>(toUtf8.appendToBuffer(out, text) - out);
    }
    given_.push_back({index, used_, size});
    used_ += size;
}

void SqliteStatement::bindTexts() {
    if (given_.empty()) return;
    // The statement holds the texts given until its run ends; the next ones go to the other
    // buffer, which no binding holds any more.
    next_.swap(bound_);
    used_ = 0;
    const char* texts = bound_.data();  // never null, so an empty text is bound as empty, not NULL
    for (const Given& g : given_) {
        if (sqlite3_bind_text(stmt_, g.index + 1, texts + g.at, static_cast<int>(g.size), SQLITE_STATIC) != SQLITE_OK) {
            given_.clear();
            fail();
        }
    }
    given_.clear();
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
