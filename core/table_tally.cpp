/*
 * Keeps, for each connection, counts of a table's rows for each distinct combination of values in
 * chosen columns, and offers them to SQL as a virtual table named "<table>_tally" with those
 * columns plus rows_counted. start registers a tally under the raw connection handle. The hook
 * path tallyRowChanging → rowChanging adjusts the counts before each insert, update or delete.
 * upToDate compares a stamp of the connection's change totals with the last one seen and drops the
 * counts when writes went unreported. Counts are rebuilt either at once by readAgain, or by
 * readInBackground on a second read-only connection whose answer arrived accepts only when nothing
 * changed meanwhile. covers decides whether a WHERE condition can run against the tally table
 * instead of the table.
 */
#include "core/table_tally.h"

#include "core/change_follower.h"
#include "core/db_error.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace core {

namespace {

constexpr const char* kRowsColumn = "rows_counted";

// Returns nullptr unless the connection is open and its driver's handle is typed "sqlite3*", so
// connections of other drivers are never used as SQLite handles.
sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// The shared pointers here keep each tally alive until releaseTallies drops the handle's entry.
std::map<sqlite3*, std::vector<std::shared_ptr<TableTally>>>& tallies() {
    static std::map<sqlite3*, std::vector<std::shared_ptr<TableTally>>> m;
    return m;
}

// Embedded quotes are doubled: my"t becomes "my""t".
QString quoted(const QString& name) { return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"'; }

// A value as the key holds it: its type, then its bytes (texts and blobs after their length).
template <typename Value>
void encode(std::string& key, const Value& v) {
    // Example: integer 5 appends type byte SQLITE_INTEGER and 8 bytes in native order; text "ab"
    // appends SQLITE_TEXT, a 4-byte length 2, then 'a' 'b'; a null is its type byte alone. Equal
    // values of the same type give equal bytes, so the whole key identifies one combination, but 1
    // and 1.0 give different keys.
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
    // The pointer is taken before bytes(), the order SQLite asks for so that the length describes
    // the same converted value.
    const void* bytes = type == SQLITE_BLOB ? v.blob() : static_cast<const void*>(v.text());
    const auto n = static_cast<quint32>(v.bytes());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    // An empty text or blob appends only its length, so a null pointer from SQLite is never read.
    if (n > 0) key.append(static_cast<const char*>(bytes), n);
}

// Adapters that let encode read either a hook's sqlite3_value or a statement's current column.
struct FromValue {
    sqlite3_value* v;
    int type() const { return sqlite3_value_type(v); }
    sqlite3_int64 integer() const { return sqlite3_value_int64(v); }
    double real() const { return sqlite3_value_double(v); }
    const void* blob() const { return sqlite3_value_blob(v); }
    const unsigned char* text() const { return sqlite3_value_text(v); }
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
void resultOf(sqlite3_context* ctx, const std::string& key, int column) {
    // Walks the key value by value: integers and floats take 8 bytes, texts and blobs take a
    // 4-byte length plus their bytes, and nulls take nothing after the type byte. Example: for key
    // (NULL, "ab") and column 1, the null's type byte is passed, then type TEXT and length 2 are
    // read, and "ab" is the result. column must be below the number of values encoded.
    size_t at = 0;
    for (int c = 0;; ++c) {
        const int type = static_cast<unsigned char>(key[at++]);
        size_t size = 0;
        quint32 n = 0;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            size = 8;
        } else if (type != SQLITE_NULL) {
            std::memcpy(&n, key.data() + at, sizeof n);
            at += sizeof n;
            size = n;
        }
        if (c == column) {
            const char* p = key.data() + at;
            if (type == SQLITE_NULL) {
                sqlite3_result_null(ctx);
            } else if (type == SQLITE_INTEGER) {
                sqlite3_int64 i;
                std::memcpy(&i, p, sizeof i);
                sqlite3_result_int64(ctx, i);
            } else if (type == SQLITE_FLOAT) {
                double d;
                std::memcpy(&d, p, sizeof d);
                sqlite3_result_double(ctx, d);
            } else if (type == SQLITE_BLOB) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the result does not point into
                // a key that a later row replaces.
                sqlite3_result_blob(ctx, p, static_cast<int>(n), SQLITE_TRANSIENT);
            } else {
                sqlite3_result_text(ctx, p, static_cast<int>(n), SQLITE_TRANSIENT);
            }
            return;
        }
        at += size;
    }
}

// ---- The table of counts, a virtual table of the connection ----

struct TallyTable {
    // base comes first so that SQLite's sqlite3_vtab pointer can be cast back to TallyTable. The
    // shared pointer keeps the tally alive while SQLite holds the table connected. Column indexes
    // below columns are tallied columns; the next index is rows_counted.
    sqlite3_vtab base{};
    std::shared_ptr<TableTally> tally;
    int columns = 0;
};

struct TallyCursor {
    sqlite3_vtab_cursor base{};
    // A snapshot held by the cursor, so one scan keeps reading a fixed list even when rowChanging
    // resets the tally's own list.
    std::shared_ptr<const std::vector<TableTally::Row>> rows;
    size_t at = 0;
};

int tallyConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    // aux is a weak pointer, so the module registration does not keep the tally alive; a tally
    // that is gone refuses the connection with a message.
    const std::shared_ptr<TableTally> tally = static_cast<std::weak_ptr<TableTally>*>(aux)->lock();
    if (!tally || !tally->usable()) {
        *error = sqlite3_mprintf("the counts are no longer kept");
        return SQLITE_ERROR;
    }
    // The declaration gives each tallied column its declared type and collation, e.g. CREATE TABLE
    // x("town" TEXT COLLATE NOCASE, rows_counted INTEGER).
    const int rc = sqlite3_declare_vtab(db, tally->declaration().toUtf8().constData());
    if (rc != SQLITE_OK) return rc;
    auto* table = new TallyTable;
    table->tally = tally;
    table->columns = static_cast<int>(tally->columns().size());
    *out = &table->base;
    return SQLITE_OK;
}

int tallyDisconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<TallyTable*>(table);
    return SQLITE_OK;
}

// Every row is read; SQLite tests the conditions itself.
int tallyBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    // No constraint is claimed, so the plan is the same for any condition; the cost figures are
    // fixed.
    info->estimatedCost = 5000;
    info->estimatedRows = 5000;
    return SQLITE_OK;
}

int tallyOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new TallyCursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int tallyClose(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<TallyCursor*>(cursor);
    return SQLITE_OK;
}

int tallyFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    auto* cursor = reinterpret_cast<TallyCursor*>(c);
    auto* table = reinterpret_cast<TallyTable*>(c->pVtab);
    // Each scan takes the current snapshot of the counts, built by rows() if needed.
    cursor->rows = table->tally->rows();
    cursor->at = 0;
    return SQLITE_OK;
}

int tallyNext(sqlite3_vtab_cursor* c) {
    ++reinterpret_cast<TallyCursor*>(c)->at;
    return SQLITE_OK;
}

int tallyEof(sqlite3_vtab_cursor* c) {
    const auto* cursor = reinterpret_cast<TallyCursor*>(c);
    return !cursor->rows || cursor->at >= cursor->rows->size();
}

int tallyColumn(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int column) {
    const auto* cursor = reinterpret_cast<TallyCursor*>(c);
    const auto* table = reinterpret_cast<TallyTable*>(c->pVtab);
    const TableTally::Row& row = (*cursor->rows)[cursor->at];
    // The index after the tallied columns is rows_counted.
    if (column >= table->columns) sqlite3_result_int64(ctx, row.rows);
    else resultOf(ctx, row.key, column);
    return SQLITE_OK;
}

int tallyRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<TallyCursor*>(c)->at) + 1;
    return SQLITE_OK;
}

sqlite3_module& tallyModule() {
    static sqlite3_module m = [] {
        sqlite3_module x{};
        x.iVersion = 1;
        x.xCreate = nullptr;  // eponymous only: it exists on the connection without CREATE
        x.xConnect = tallyConnect;
        x.xBestIndex = tallyBestIndex;
        x.xDisconnect = tallyDisconnect;
        // Nothing is stored beyond the connection, so destroying only frees the table, as
        // disconnecting does.
        x.xDestroy = tallyDisconnect;
        x.xOpen = tallyOpen;
        x.xClose = tallyClose;
        x.xFilter = tallyFilter;
        x.xNext = tallyNext;
        x.xEof = tallyEof;
        x.xColumn = tallyColumn;
        x.xRowid = tallyRowid;
        return x;
    }();
    return m;
}

// ---- Which conditions the counts answer ----

// Functions whose result follows from their arguments alone.
bool steadyFunction(const char* name) {
    // Any function not named here, e.g. random() or another user function, makes a condition
    // uncovered. Names compare without regard to ASCII case.
    static const char* const names[] = {
        "like", "glob", "lower", "upper", "substr", "substring", "trim", "ltrim", "rtrim", "length", "instr", "coalesce",
        "ifnull", "nullif", "iif", "abs", "replace", "typeof", "unicode", "hex", "min", "max", "likely", "unlikely",
        "likelihood", "filter_compare", "filter_like", "locate_match"};
    for (const char* n : names)
        if (sqlite3_stricmp(n, name) == 0) return true;
    return false;
}

struct Probe {
    const TableTally* tally;
    bool covered = true;
};

int authorize(void* p, int action, const char* a, const char* b, const char*, const char*) {
    // Called while a statement is prepared. A read of a non-tallied column of the table, or a call
    // to a function not in the list, marks the condition as not covered. Example: with columns
    // town, kind, "town = 'A' AND upper(kind) = 'X'" stays covered while "id > 5" does not.
    // SQLITE_OK is returned for every action, so preparing proceeds.
    auto* probe = static_cast<Probe*>(p);
    // A read of no column ("") is the table named in FROM.
    if (action == SQLITE_READ && a && b && *b && probe->tally->tableName().compare(a, Qt::CaseInsensitive) == 0) {
        bool tallied = false;
        for (const QString& c : probe->tally->columns()) tallied = tallied || (b && c.compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0);
        if (!tallied) probe->covered = false;
    } else if (action == SQLITE_FUNCTION && !(b && steadyFunction(b))) {
        probe->covered = false;
    }
    return SQLITE_OK;
}

// Only tests whether the text compiles; nothing is run.
bool prepares(sqlite3* h, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr);
    sqlite3_finalize(s);
    return rc == SQLITE_OK;
}

}  // namespace

bool TableTally::start(const QSqlDatabase& db, const QString& table, const QStringList& columns) {
    // Requires a SQLite handle, the TableChanges counter set up by extendConnection, and at least
    // one column.
    sqlite3* h = handleOf(db);
    std::shared_ptr<TableChanges> changes = TableChanges::of(db);
    if (!h || !changes || columns.isEmpty()) return false;
    // An existing tally for the table, named without regard to case, counts as started even when
    // its columns differ.
    if (of(db, table)) return true;
    auto tally = std::make_shared<TableTally>(std::move(changes), table, columns);
    tally->handle_ = h;
    if (!tally->resolve()) return false;
    // The module's name is the table of counts' name, e.g. table Clients gives "clients_tally".
    // The module owns aux and frees it through the destructor passed with it.
    const QByteArray name = tally->source().toUtf8();
    auto* aux = new std::weak_ptr<TableTally>(tally);
    if (sqlite3_create_module_v2(h, name.constData(), &tallyModule(), aux,
                                 [](void* p) { delete static_cast<std::weak_ptr<TableTally>*>(p); }) != SQLITE_OK)
        return false;
    tallies()[h].push_back(std::move(tally));
    return true;
}

// The tallied columns' places in the table, the table's count of columns, and the
// declaration of the table of counts (each column with its declared type and collation).
bool TableTally::resolve() {
    sqlite3_stmt* s = nullptr;
    const QByteArray info = QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table_)).toUtf8();
    if (sqlite3_prepare_v2(handle_, info.constData(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    QStringList names;
    while (sqlite3_step(s) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    std::vector<int> indexes;
    QStringList declared;
    for (const QString& c : columns_) {
        int k = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(c, Qt::CaseInsensitive) == 0) k = i;
        const char* type = nullptr;
        const char* collation = nullptr;
        // A missing column or failing metadata returns before any member changes, so a failed
        // resolve leaves the previous places and declaration as they were.
        if (k < 0 || sqlite3_table_column_metadata(handle_, "main", tableUtf8_.constData(), names[k].toUtf8().constData(), &type,
                                                   &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        indexes.push_back(k);
        // The table's own collation is kept so that conditions compare values on the tally table
        // as they do on the table.
        declared << QStringLiteral("%1 %2 COLLATE %3").arg(quoted(names[k]), QString::fromUtf8(type ? type : ""), QString::fromUtf8(collation));
    }
    indexes_ = std::move(indexes);
    // rowChanging compares this count with the hook's column count to notice a change of the
    // table's columns.
    tableColumns_ = static_cast<int>(names.size());
    declaration_ = QStringLiteral("CREATE TABLE x(%1, %2 INTEGER)").arg(declared.join(QStringLiteral(", ")), QLatin1String(kRowsColumn));
    return true;
}

std::shared_ptr<TableTally> TableTally::of(const QSqlDatabase& db, const QString& table) {
    auto it = tallies().find(handleOf(db));
    if (it == tallies().end()) return nullptr;
    for (const auto& t : it->second)
        if (t->table_.compare(table, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

TableTally::TableTally(std::shared_ptr<TableChanges> changes, QString table, QStringList columns)
    : changes_(std::move(changes)), table_(std::move(table)), tableUtf8_(table_.toUtf8()), columns_(std::move(columns)) {}

TableTally::~TableTally() { stopBackground(); }

QString TableTally::source() const { return table_.toLower() + QStringLiteral("_tally"); }

void TableTally::detach() {
    stopBackground();
    handle_ = nullptr;
    valid_ = false;
    counts_.clear();
    rows_.reset();
}

// Both outcomes are cached under the exact condition text. A blank condition adds no WHERE.
bool TableTally::covers(const QString& condition) {
    if (!handle_) return false;
    const auto known = covered_.constFind(condition);
    if (known != covered_.constEnd()) return *known;
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    Probe probe{this};
    // Setting an authorizer makes SQLite prepare the connection's statements again at
    // their next use: a condition is probed once.
    sqlite3_set_authorizer(handle_, authorize, &probe);
    // First the condition is prepared on the real table under the authorizer, to learn what it
    // reads and calls.
    const bool onTable = prepares(handle_, QStringLiteral("SELECT 1 FROM %1%2").arg(quoted(table_), where));
    sqlite3_set_authorizer(handle_, nullptr, nullptr);
    // Then it must also compile against the tally table; a condition that names the real table,
    // for instance, fails there. The second prepare runs only when the first passed.
    const bool covered = onTable && probe.covered && prepares(handle_, QStringLiteral("SELECT 1 FROM %1%2").arg(source(), where));
    covered_.insert(condition, covered);
    return covered;
}

TableTally::Stamp TableTally::stamp() const {
    return {sqlite3_total_changes64(handle_), changes_->directRows(), changes_->untracked()};
}

bool TableTally::upToDate() {
    if (!handle_) return false;
    changes_->checkOtherConnections();
    // Every row SQLite counts as changed by a finished statement was reported to the tally,
    // and nothing else: else a statement was undone after its rows were reported, or rows
    // changed unreported.
    const Stamp now = stamp();
    // Example: seen total 100 and direct 40, now total 103 and direct 43: 3 equals 3, so the
    // counts stand. Now total 105 and direct 43 gives 5 against 3, and the counts are let go. A
    // drop in total wraps to a huge unsigned value and also mismatches.
    if (now.untracked != seen_.untracked || static_cast<unsigned long long>(now.total - seen_.total) != now.direct - seen_.direct)
        letGo();
    seen_ = now;
    // Counts that are not valid start a background read; readInBackground returns at once when one
    // is already running.
    if (!valid_) readInBackground();
    return valid_;
}

// The synchronous path: a running background read is stopped first so it cannot replace the fresh
// counts, then readAgain reads on the connection itself and may throw DbError. Returns true
// whenever the tally is attached.
bool TableTally::ready() {
    if (!handle_) return false;
    if (!upToDate()) {
        stopBackground();
        readAgain();
    }
    return true;
}

QByteArray TableTally::readSql() const {
    QStringList cols;
    for (const QString& c : columns_) cols << quoted(c);
    // Example: columns town, kind of Clients give SELECT "town","kind" FROM "Clients" ORDER BY
    // "town","kind". The order brings equal keys together for addRows' runs.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(cols.join(','), quoted(table_)).toUtf8();
}

// Counts the rows a statement gives, run by run of equal keys (the index that holds the
// columns gives them together). Its last step's code; SQLITE_INTERRUPT where stopped.
static int addRows(sqlite3_stmt* s, int columns, std::unordered_map<std::string, long long>* counts,
                   const std::atomic<bool>* stop = nullptr) {
    std::string previous, key;
    long long run = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // The stop flag is tested after each step, so a stop takes effect within one row.
        if (stop && *stop) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        key.clear();
        for (int i = 0; i < columns; ++i) encode(key, FromColumn{s, i});
        // Example: keys A, A, B add A 2 and B 1. Unordered input still counts correctly through
        // +=, only in more map updates.
        if (run > 0 && key == previous) {
            ++run;
            continue;
        }
        if (run > 0) (*counts)[previous] += run;
        previous.swap(key);
        run = 1;
    }
    if (run > 0) (*counts)[previous] += run;
    return rc;
}

// One pass over the index that holds the columns, in their order.
static int readCounts(sqlite3* handle, const QByteArray& sql, int columns, std::unordered_map<std::string, long long>* counts) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = addRows(s, columns, counts);
    sqlite3_finalize(s);
    return rc;
}

// The same counts read a value of the first column at a time, each part a read of its own:
// another connection's write waits for one part at most. The parts make one whole only
// where no connection committed meanwhile (the connection's data_version is as it was).
static bool readCountsInParts(sqlite3* handle, const QByteArray& firsts, const QByteArray& part, int columns,
                              std::unordered_map<std::string, long long>* counts, const std::atomic<bool>* stop,
                              TableTally::Shape* shape) {
    const auto version = [handle]() -> long long {
        sqlite3_stmt* s = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    };
    // A failed version read gives -1 and makes the whole read fail.
    const long long before = version();
    std::vector<sqlite3_value*> values;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle, firsts.constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) values.push_back(sqlite3_value_dup(sqlite3_column_value(s, 0)));
    sqlite3_finalize(s);
    s = nullptr;
    bool read = rc == SQLITE_DONE && before >= 0;
    sqlite3_stmt* p = nullptr;
    if (read && sqlite3_prepare_v2(handle, part.constData(), -1, &p, nullptr) != SQLITE_OK) read = false;
    for (size_t i = 0; read && i < values.size(); ++i) {
        // IS matches a bound NULL too, so the rows whose first column is null form a part of their
        // own.
        sqlite3_bind_value(p, 1, values[i]);
        read = addRows(p, columns, counts, stop) == SQLITE_DONE;
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    for (sqlite3_value* v : values) sqlite3_value_free(v);
    // The places of the columns, as the parts were read.
    const QByteArray info = "PRAGMA table_info(\"" + QByteArray(shape->table).replace('"', "\"\"") + "\")";
    std::vector<int> indexes(shape->names.size(), -1);
    int count = 0;
    if (read && sqlite3_prepare_v2(handle, info.constData(), -1, &s, nullptr) == SQLITE_OK) {
        for (; sqlite3_step(s) == SQLITE_ROW; ++count) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            for (qsizetype k = 0; k < shape->names.size(); ++k)
                if (shape->names[k].compare(name, Qt::CaseInsensitive) == 0) indexes[k] = count;
        }
    }
    sqlite3_finalize(s);
    for (const int k : indexes) read = read && k >= 0;
    shape->indexes = indexes;
    shape->tableColumns = count;
    // A commit by any connection during the parts changes data_version, and the whole read is
    // rejected.
    return read && version() == before;
}

void TableTally::readAgain() {
    // The counts are cleared first, so a throw below leaves none behind.
    counts_.clear();
    rows_.reset();
    const QByteArray sql = readSql();
    if (!resolve()) throw DbError(QStringLiteral("The table %1 no longer has the columns %2.").arg(table_, columns_.join(QStringLiteral(", "))));
    if (readCounts(handle_, sql, static_cast<int>(columns_.size()), &counts_) != SQLITE_DONE) {
        counts_.clear();
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle_)), QString::fromUtf8(sql));
    }
    // The stamp is taken after the read, so writes made during it are not counted twice.
    take(stamp());
}

void TableTally::take(const Stamp& stamp) {
    valid_ = true;
    rows_.reset();
    seen_ = stamp;
}

struct TableTally::Background {
    std::thread thread;
    std::atomic<bool> stop{false};
};

void TableTally::readInBackground() {
    // Nothing starts when the tally is detached, already valid, already reading, or running
    // without an application. A connection with no file (an in-memory or temporary database)
    // cannot be opened a second time, so it is skipped too.
    if (!handle_ || valid_ || background_ || !QCoreApplication::instance()) return;
    const char* file = sqlite3_db_filename(handle_, "main");
    if (!file || !*file) return;
    auto background = std::make_shared<Background>();
    background_ = background;
    // From the event loop's next turn: the start-up's own writes do not wait for the read.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = weak_from_this(), background, path = std::string(file)] {
        const std::shared_ptr<TableTally> tally = self.lock();
        // Checked again on the timer. An open transaction on the main connection holds writes that
        // the second connection cannot see, so no read starts then; background_ is cleared so that
        // a later upToDate can try again.
        if (!tally || tally->background_ != background || !tally->handle_ || tally->valid_ || !sqlite3_get_autocommit(tally->handle_)) {
            if (tally && tally->background_ == background) tally->background_.reset();
            return;
        }
        // Taken before the read; arrived accepts the answer only if the stamp is still the same.
        const Stamp when = tally->stamp();
        QStringList cols;
        for (const QString& c : tally->columns_) cols << quoted(c);
        // firsts lists the distinct values of the first column; part reads all tallied columns for
        // one of them.
        const QByteArray firsts = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(cols.front(), quoted(tally->table_)).toUtf8();
        const QByteArray part = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS ? ORDER BY %1").arg(cols.join(','), quoted(tally->table_), cols.front()).toUtf8();
        const int columns = static_cast<int>(cols.size());
        const QByteArray table = tally->tableUtf8_;
        const QStringList names = tally->columns_;
        // The thread gets only copies and a weak pointer, and never touches the tally itself.
        background->thread = std::thread([self, background, path, when, firsts, part, columns, table, names] {
            sqlite3* h = nullptr;
            Counts counts;
            Shape shape{table, names};
            bool read = false;
            // The read-only connection is used by this thread alone.
            if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
                // Waits while another holds the database, as the program's connection does.
                sqlite3_busy_handler(
                    h,
                    [](void* stop, int tries) {
                        // At most 500 waits of 10 ms, about 5 seconds, and none once stopped.
                        // Returning 0 gives SQLITE_BUSY, which fails the read.
                        if (*static_cast<std::atomic<bool>*>(stop) || tries >= 500) return 0;
                        sqlite3_sleep(10);
                        return 1;
                    },
                    &background->stop);
                read = readCountsInParts(h, firsts, part, columns, &counts, &background->stop, &shape);
            }
            sqlite3_close(h);
            if (background->stop) return;  // the tally is going: nobody waits for an answer
            std::optional<Answer> answer;
            if (read) answer = Answer{std::move(counts), std::move(shape)};
            // The answer is handed to the application's thread, where the tally is only touched if
            // it still exists.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, when, answer = std::move(answer)]() mutable {
                    if (const std::shared_ptr<TableTally> tally = self.lock()) tally->arrived(when, std::move(answer));
                },
                Qt::QueuedConnection);
        });
    });
}

void TableTally::arrived(const Stamp& when, std::optional<Answer> answer) {
    // The thread has posted its answer as its last act, so joining it here does not wait long.
    stopBackground();
    // The answer is dropped if it is missing or short of columns, if the tally was detached or
    // made valid meanwhile (e.g. by readAgain), if a transaction is open, or if the stamp moved. A
    // later upToDate can then start another read.
    if (!answer || answer->shape.indexes.size() != columns_.size() || !handle_ || valid_ || !sqlite3_get_autocommit(handle_) ||
        !(stamp() == when))
        return;
    counts_ = std::move(answer->counts);
    indexes_ = std::move(answer->shape.indexes);
    tableColumns_ = answer->shape.tableColumns;
    take(when);
}

void TableTally::stopBackground() {
    if (!background_) return;
    background_->stop = true;
    if (background_->thread.joinable()) background_->thread.join();
    background_.reset();
}

// Example: A at 1 and a deleted A row removes A, so the snapshot lists only positive counts. A
// decrease of an unknown key, or a count below zero, shows the counts were wrong, and they are let
// go.
void TableTally::adjust(const std::string& key, long long by) {
    auto it = counts_.find(key);
    if (it == counts_.end()) {
        if (by < 0) {
            letGo();  // a row the counts did not know
            return;
        }
        counts_.emplace(key, by);
    } else if ((it->second += by) <= 0) {
        if (it->second < 0) letGo();
        counts_.erase(it);
    }
}

// Called before each row change of the table, while the preupdate functions are valid.
void TableTally::rowChanging(sqlite3* handle, int op) {
    if (!valid_) return;
    // A column count other than the one resolved means columns were added or dropped, so the
    // stored places no longer hold.
    if (sqlite3_preupdate_count(handle) != tableColumns_) {
        letGo();  // the table's columns changed
        return;
    }
    // The next rows() builds a new snapshot; open cursors keep the one they have.
    rows_.reset();
    // before_ and after_ are reused from row to row, so their storage is not allocated again for
    // each change.
    std::string& before = before_;
    before.clear();
    if (op != SQLITE_INSERT) {
        for (const int k : indexes_) {
            sqlite3_value* v = nullptr;
            if (sqlite3_preupdate_old(handle, k, &v) != SQLITE_OK || !v) return letGo();
            encode(before, FromValue{v});
        }
    }
    if (op == SQLITE_DELETE) return adjust(before, -1);
    std::string& after = after_;
    after.clear();
    for (const int k : indexes_) {
        sqlite3_value* v = nullptr;
        if (sqlite3_preupdate_new(handle, k, &v) != SQLITE_OK || !v) return letGo();
        encode(after, FromValue{v});
    }
    if (op == SQLITE_UPDATE) {
        // An update that leaves every tallied column as it was changes no count. Example: town A →
        // B lowers A by 1 and raises B by 1.
        if (after == before) return;
        adjust(before, -1);
    }
    adjust(after, 1);
}

// A tally that is not valid gives an empty list, so the tally table then shows no rows.
std::shared_ptr<const std::vector<TableTally::Row>> TableTally::rows() {
    if (!rows_) {
        auto rows = std::make_shared<std::vector<Row>>();
        if (valid_) {
            rows->reserve(counts_.size());
            for (const auto& [key, n] : counts_) rows->push_back({key, n});
        }
        rows_ = std::move(rows);
    }
    return rows_;
}

// ---- The connection's hooks ----

void tallyRowChanging(sqlite3* handle, int op, const char* database, const char* table) {
    // Only the main schema's tables are tallied; temporary and attached tables are ignored. Table
    // names compare without regard to ASCII case.
    if (std::strcmp(database, "main") != 0) return;
    auto it = tallies().find(handle);
    if (it == tallies().end()) return;
    for (const auto& t : it->second)
        if (sqlite3_stricmp(t->tableName().constData(), table) == 0) t->rowChanging(handle, op);
}

void releaseTallies(sqlite3* handle) {
    auto it = tallies().find(handle);
    if (it == tallies().end()) return;
    // Tallies still held elsewhere, such as by a connected virtual table, stay alive but detached,
    // and they answer with empty rows.
    for (const auto& t : it->second) t->detach();
    tallies().erase(it);
}

}  // namespace core
