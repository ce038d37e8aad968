#pragma once
// The keys of a table's tally, for its own files: a row's values of the tallied columns,
// each its type, then its bytes (texts and blobs after their length), so that values that
// differ only in the case of their letters, or in their type, are counted apart; and the
// reading of counts from a statement.
//
// Threads: any thread, on statements and values of a connection that thread uses (the
// background read calls addRows on its own thread and connection). readCounts runs the SQL
// it is given; module() gives one static table of functions, made once and never changed.
// Nothing here throws.
#include "connection/sql_text.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace core::tally {

using Counts = std::unordered_map<std::string, long long>;

// The column of the table of counts after the tallied ones.
inline constexpr const char* kRowsColumn = "rows_counted";


// A value as the key holds it: its type, then its bytes (texts and blobs after their length).
template <typename Value>
inline void encode(std::string& key, const Value& v) {
    const int type = v.type();
    key.push_back(static_cast<char>(type));
    if (type == SQLITE_NULL) return;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 i = v.integer();
        key.append(reinterpret_cast<const char*>(&i), sizeof i);
        return;
    }
    if (type == SQLITE_FLOAT) {
        const double d = v.real();
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    const void* bytes = type == SQLITE_BLOB ? v.blob() : static_cast<const void*>(v.text());
    const auto n = static_cast<quint32>(v.bytes());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (n > 0) key.append(static_cast<const char*>(bytes), n);
}

// A value of the row being written. raw: the value was read from a stored row of a UTF-8
// database, so its text's bytes are already the UTF-8 the key holds; they are taken as they
// are, sparing the copy SQLite makes to end them with a NUL.
struct FromValue {
    sqlite3_value* v;
    bool raw = false;
    int type() const { return sqlite3_value_type(v); }
    sqlite3_int64 integer() const { return sqlite3_value_int64(v); }
    double real() const { return sqlite3_value_double(v); }
    const void* blob() const { return sqlite3_value_blob(v); }
    const unsigned char* text() const {
        return raw ? static_cast<const unsigned char*>(sqlite3_value_blob(v)) : sqlite3_value_text(v);
    }
    int bytes() const { return sqlite3_value_bytes(v); }
};

struct FromColumn {
    sqlite3_stmt* s;
    int i;
    int type() const { return sqlite3_column_type(s, i); }
    sqlite3_int64 integer() const { return sqlite3_column_int64(s, i); }
    double real() const { return sqlite3_column_double(s, i); }
    const void* blob() const { return sqlite3_column_blob(s, i); }
    const unsigned char* text() const { return sqlite3_column_text(s, i); }
    int bytes() const { return sqlite3_column_bytes(s, i); }
};

// Gives the column-th value of a key to SQL.
void resultOf(sqlite3_context* ctx, const std::string& key, int column);
// Counts the rows a statement gives; its last step's code, SQLITE_INTERRUPT where stopped.
int addRows(sqlite3_stmt* s, int columns, Counts* counts, const std::atomic<bool>* stop = nullptr);
// One pass over the index that holds the columns, in their order.
int readCounts(sqlite3* handle, const QByteArray& sql, int columns, Counts* counts);
// The table of counts as SQL sees it: an eponymous virtual table, one per tally.
sqlite3_module& module();

}  // namespace core::tally
