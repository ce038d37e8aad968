/*
 * Thin helpers over a raw sqlite3 handle; each one prepares, steps and finalises its own statement
 * within the call. BusyTimeoutOff works with the thread-local count behind waitingOff: while it
 * lives it raises the count and zeroes the busy timeout, and its destructor undoes both.
 */
#include "connection/raw_sqlite.h"

#include "connection/sql_text.h"

#include <sqlite3.h>

namespace core {

std::optional<std::vector<TableInfoColumn>> readTableInfo(sqlite3* handle, const QString& table, QString* error) {
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)).toUtf8();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr);
    std::vector<TableInfoColumn> columns;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            TableInfoColumn c;
            c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            c.declaredType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
            columns.push_back(std::move(c));
        }
    }
    // rc is SQLITE_DONE only when every row was read; a failed prepare or step keeps its own code,
    // and its message is taken before finalising.
    if (rc != SQLITE_DONE && error) *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return std::nullopt;
    return columns;
}

qint64 pragmaInteger(sqlite3* handle, const char* sql, qint64 fallback) {
    sqlite3_stmt* s = nullptr;
    qint64 value = fallback;
    if (sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return value;
}

namespace {
thread_local int timeoutsOff = 0;
}  // namespace

bool waitingOff() { return timeoutsOff > 0; }

BusyTimeoutOff::BusyTimeoutOff(sqlite3* handle)
    : handle_(handle), timeout_(static_cast<int>(pragmaInteger(handle, "PRAGMA busy_timeout", 0))) {
    ++timeoutsOff;
    // A busy handler of the program's own answers 0 here, and is left in place.
    if (timeout_ > 0) sqlite3_busy_timeout(handle_, 0);
}

BusyTimeoutOff::~BusyTimeoutOff() {
    --timeoutsOff;
    if (timeout_ > 0) sqlite3_busy_timeout(handle_, timeout_);
}

}  // namespace core
