#include "connection/sql_extensions.h"

#include "connection/database.h"
#include "connection/value_compare.h"
#include "connection/table_tally.h"

#include <QSqlDriver>
#include <QVariant>
#include <map>
#include <sqlite3.h>

namespace core {

namespace {

std::map<sqlite3*, std::shared_ptr<TableChanges>>& extended() {
    static std::map<sqlite3*, std::shared_ptr<TableChanges>> m;
    return m;
}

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
        return QString(static_cast<const QChar*>(text), sqlite3_value_bytes16(v) / 2);
    }
    }
}

QString textOf(sqlite3_value* v) {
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
    return sortCompare(QString::fromUtf8(static_cast<const char*>(s1), n1), QString::fromUtf8(static_cast<const char*>(s2), n2));
}

// Every row about to be inserted, updated or deleted, by a statement or its triggers.
void onRowChanging(void* changes, sqlite3* handle, int op, const char* database, const char* table, sqlite3_int64, sqlite3_int64) {
    static_cast<TableChanges*>(changes)->rowWritten(table, sqlite3_preupdate_depth(handle) == 0);
    tallyRowChanging(handle, op, database, table);
}

void onRollback(void* changes) { static_cast<TableChanges*>(changes)->rolledBack(); }

}  // namespace

void extendConnection(const QSqlDatabase& db) {
    sqlite3* h = sqliteHandle(db);
    if (!h || extended().count(h)) return;
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(h, "filter_compare", 3, flags, nullptr, filterCompareSql, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "filter_like", 3, flags, nullptr, filterLikeSql, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "locate_match", 4, flags, nullptr, locateMatchSql, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(h, "SORTTEXT", SQLITE_UTF8, nullptr, sortTextCollation, nullptr);
    auto changes = std::make_shared<TableChanges>(h);
    sqlite3_preupdate_hook(h, onRowChanging, changes.get());
    sqlite3_rollback_hook(h, onRollback, changes.get());
    extended()[h] = std::move(changes);
}

void releaseConnection(const QSqlDatabase& db) {
    sqlite3* h = sqliteHandle(db);
    auto it = extended().find(h);
    if (it == extended().end()) return;
    sqlite3_preupdate_hook(h, nullptr, nullptr);
    releaseTallies(h);
    sqlite3_rollback_hook(h, nullptr, nullptr);
    // Data sets still holding the counter see one more change and read nothing stale.
    it->second->rolledBack();
    it->second->detach();
    extended().erase(it);
}

std::shared_ptr<TableChanges> TableChanges::of(const QSqlDatabase& db) {
    auto it = extended().find(sqliteHandle(db));
    return it == extended().end() ? nullptr : it->second;
}

}  // namespace core
