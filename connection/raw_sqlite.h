#pragma once
// Small pieces over a raw SQLite handle that the connection layer shares: the columns a
// table declares (PRAGMA table_info), an integer a pragma answers, and a busy timeout set
// aside while a question must not wait for another connection's lock.
//
// Threads: any thread, on a handle that thread may use (the program's connection on the GUI
// thread, a background read's connection on its own thread). Each call runs the SQL it
// names and nothing else; nothing is kept between calls (every statement is finalised
// before the call returns, so none stands in the way of closing the connection). Nothing
// here throws.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

struct sqlite3;

namespace core {

struct TableInfoColumn {
    QString name;
    QString declaredType;  // as written in the schema, e.g. "VARCHAR(20)"
};

// The columns of the table in their order, as PRAGMA table_info gives them (the table of
// that name in the temp schema first, then main); empty when there is no such table.
// nullopt when the pragma could not run (the database locked, say), with SQLite's message
// in *error where given. The table's name is quoted here: any name may be passed.
std::optional<std::vector<TableInfoColumn>> readTableInfo(sqlite3* handle, const QString& table, QString* error = nullptr);

// The integer in the first column of the first row of a statement such as
// "PRAGMA data_version"; fallback when it gives none (the database locked, say).
qint64 pragmaInteger(sqlite3* handle, const char* sql, qint64 fallback = -1);

// While it lives, the connection does not wait for another connection's lock: its busy
// timeout is 0, and the timeout it had is given back when it goes. A connection whose
// waiting is the busy handler of its ConnectionState keeps its handler, which gives up at
// once while a BusyTimeoutOff lives on the thread (waitingOff). Runs PRAGMA busy_timeout once.
bool waitingOff();
class BusyTimeoutOff {
public:
    explicit BusyTimeoutOff(sqlite3* handle);
    ~BusyTimeoutOff();
    BusyTimeoutOff(const BusyTimeoutOff&) = delete;
    BusyTimeoutOff& operator=(const BusyTimeoutOff&) = delete;

private:
    sqlite3* handle_;
    int timeout_;
};

}  // namespace core
