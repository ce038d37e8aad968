/*
 * Adapts the shared comparisons of value_compare.h to SQLite's function and collation callbacks.
 * Each callback turns its sqlite3_value arguments into a QVariant or QString through valueOf and
 * textOf, then calls filterCompare, filterLike, locateMatches or sortCompare and reports the
 * answer to SQLite. registerSqlFunctions puts them on one handle, and extendConnection and
 * releaseConnection pass the rest to ConnectionState.
 */
#include "connection/sql_extensions.h"

#include "connection/connection_state.h"
#include "connection/value_compare.h"

#include <QVariant>
#include <sqlite3.h>

namespace core {

namespace {

// A value as the program's queries read it (integers as 64-bit numbers, texts as read
// in UTF-16), so that the shared comparisons see what the in-memory data sets see.
QVariant valueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: {
        const void* text = sqlite3_value_text16(v);
        // The 16-bit text is fetched before its byte count, as SQLite requires; the byte count
        // divided by 2 gives the number of UTF-16 units.
        return QString(static_cast<const QChar*>(text), sqlite3_value_bytes16(v) / 2);
    }
    }
}

QString textOf(sqlite3_value* v) {
    // NULL gives a null QString rather than SQLite's empty text.
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    const void* text = sqlite3_value_text16(v);
    return QString(static_cast<const QChar*>(text), sqlite3_value_bytes16(v) / 2);
}

void filterCompareSql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, filterCompare(valueOf(argv[0]), textOf(argv[1]), valueOf(argv[2])) ? 1 : 0);
}

void filterLikeSql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The pattern is made once per statement.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    if (!pattern) {
        pattern = new LikePattern(textOf(argv[1]));
        // SQLite keeps the pattern for argument 1 across rows for as long as that argument stays
        // the same, and runs the deleter when it drops it. It may delete the pattern at once on
        // failure, so the pointer is fetched again rather than reused.
        sqlite3_set_auxdata(ctx, 1, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 1));
        if (!pattern) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    sqlite3_result_int(ctx, filterLike(valueOf(argv[0]), *pattern, sqlite3_value_int(argv[2]) != 0) ? 1 : 0);
}

void locateMatchSql(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_int(ctx, locateMatches(valueOf(argv[0]), textOf(argv[1]), sqlite3_value_int(argv[2]) != 0,
                                          sqlite3_value_int(argv[3]) != 0)
                                ? 1
                                : 0);
}

int sortTextCollation(void*, int n1, const void* s1, int n2, const void* s2) {
    // The collation is registered as SQLITE_UTF8, so both sides arrive as UTF-8 bytes of lengths
    // n1 and n2, without a terminating zero.
    return sortCompare(QString::fromUtf8(static_cast<const char*>(s1), n1), QString::fromUtf8(static_cast<const char*>(s2), n2));
}

}  // namespace

bool registerSqlFunctions(sqlite3* h, void* closeWatch, void (*onClosed)(void*)) {
    // SQLITE_DETERMINISTIC lets SQLite treat equal arguments as giving equal results, and
    // SQLITE_INNOCUOUS lets the functions run in views and triggers.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(h, "filter_compare", 3, flags, nullptr, filterCompareSql, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "filter_like", 3, flags, nullptr, filterLikeSql, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "locate_match", 4, flags, nullptr, locateMatchSql, nullptr, nullptr, nullptr);
    return sqlite3_create_collation_v2(h, "SORTTEXT", SQLITE_UTF8, closeWatch, sortTextCollation, onClosed) == SQLITE_OK;
}

void extendConnection(const QSqlDatabase& db) {
    if (ConnectionState* state = ConnectionState::obtain(db)) state->extend();
}

void releaseConnection(const QSqlDatabase& db) { ConnectionState::release(db); }

}  // namespace core
