// The table of counts of a tally as SQL sees it, and which conditions it answers.
#include "connection/table_tally.h"
#include "connection/tally_keys.h"

#include <cstring>

namespace core {

namespace tally {

// Gives the column-th value of a key to SQL.
void resultOf(sqlite3_context* ctx, const std::string& key, int column) {
    // Each value in the key is a type byte, then 8 bytes for an integer or float, a 4-byte length
    // and that many bytes for a text or blob, and nothing more for NULL. For (INTEGER 5, TEXT
    // "ab"), column 1 is found like this: c=0 skips 1+8 bytes, so at=9; c=1 reads type TEXT at 9
    // and length 2 at 10, giving at=14, so p points at "ab". The loop has no end test, so column
    // must be below the number of values the key holds.
    size_t at = 0;
    for (int c = 0;; ++c) {
        const int type = static_cast<unsigned char>(key[at++]);
        size_t size = 0;
        quint32 n = 0;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            size = 8;
        } else if (type != SQLITE_NULL) {
            // The length is copied out rather than read in place because it sits at any offset in
            // the key, in the byte order encode appended it.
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
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the result does not depend on
                // the key, which belongs to the cursor's snapshot.
                sqlite3_result_blob(ctx, p, static_cast<int>(n), SQLITE_TRANSIENT);
            } else {
                sqlite3_result_text(ctx, p, static_cast<int>(n), SQLITE_TRANSIENT);
            }
            return;
        }
        at += size;
    }
}

namespace {

// SQLite's vtab pointer is cast back to this struct, so base must stay first. The shared pointer
// keeps the tally alive for as long as SQLite holds the table connected.
struct TallyTable {
    sqlite3_vtab base{};
    std::shared_ptr<TableTally> tally;
    int columns = 0;
};

// The cursor holds the snapshot rows() gave, so a scan in progress keeps its rows even if the
// counts change during it.
struct TallyCursor {
    sqlite3_vtab_cursor base{};
    std::shared_ptr<const std::vector<TableTally::Row>> rows;
    size_t at = 0;
};

// aux is a weak pointer, so registering the module does not keep the tally alive. Once the tally
// is gone or detached, connecting fails with the message below instead of showing stale counts.
int tallyConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    const std::shared_ptr<TableTally> tally = static_cast<std::weak_ptr<TableTally>*>(aux)->lock();
    if (!tally || !tally->usable()) {
        *error = sqlite3_mprintf("the counts are no longer kept");
        return SQLITE_ERROR;
    }
    const int rc = sqlite3_declare_vtab(db, tally->declaration().toUtf8().constData());
    if (rc != SQLITE_OK) return rc;
    auto* table = new TallyTable;
    table->tally = tally;
    // Column numbers from this value up are rows_counted, as tallyColumn reads it.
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
    // No constraint is marked used, so SQLite tests every condition itself on each row; the
    // estimates are fixed and unrelated to the real row count.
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

// A fresh snapshot is taken each time a scan starts, so each run of a statement sees the counts as
// they are at that moment.
int tallyFilter(sqlite3_vtab_cursor* c, int, const char*, int, sqlite3_value**) {
    auto* cursor = reinterpret_cast<TallyCursor*>(c);
    auto* table = reinterpret_cast<TallyTable*>(c->pVtab);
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
    if (column >= table->columns) sqlite3_result_int64(ctx, row.rows);
    else resultOf(ctx, row.key, column);
    return SQLITE_OK;
}

// The rowid is the position plus 1, so it is meaningful only within one snapshot.
int tallyRowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<TallyCursor*>(c)->at) + 1;
    return SQLITE_OK;
}

}  // namespace

// The function-local static is built once, on first use. xDestroy shares xDisconnect because the
// table keeps no storage of its own to drop.
sqlite3_module& module() {
    static sqlite3_module m = [] {
        sqlite3_module x{};
        x.iVersion = 1;
        x.xCreate = nullptr;  // eponymous only: it exists on the connection without CREATE
        x.xConnect = tallyConnect;
        x.xBestIndex = tallyBestIndex;
        x.xDisconnect = tallyDisconnect;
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

}  // namespace tally

namespace {

// Functions whose result follows from their arguments alone.
bool steadyFunction(const char* name) {
    // The names are compared without regard to case. Any function not in this list makes covers
    // answer false.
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

// SQLite calls this during prepare for each column read and each function call. It never denies
// anything and only records whether the condition strays outside the tallied columns and the
// listed functions.
int authorize(void* p, int action, const char* a, const char* b, const char*, const char*) {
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

// Only whether the SQL compiles matters here. Finalizing a statement that failed to prepare, and
// so is null, is a no-op.
bool prepares(sqlite3* h, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr);
    sqlite3_finalize(s);
    return rc == SQLITE_OK;
}

}  // namespace

// The answer is cached under the exact condition text. Example: with state tallied, "state = 'NY'"
// reads only state and is also prepared against the table of counts, so the answer is true. "call
// = 'X'" reads call, so the answer is false. An empty condition is probed with no WHERE at all.
bool TableTally::covers(const QString& condition) {
    if (!handle_) return false;
    const auto known = covered_.constFind(condition);
    if (known != covered_.constEnd()) return *known;
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    Probe probe{this};
    // Setting an authorizer makes SQLite prepare the connection's statements again at
    // their next use: a condition is probed once.
    sqlite3_set_authorizer(handle_, authorize, &probe);
    const bool onTable = prepares(handle_, QStringLiteral("SELECT 1 FROM %1%2").arg(quoteIdent(table_), where));
    // The authorizer is cleared before probe goes out of scope, and before the second prepare, so
    // that prepare is not recorded.
    sqlite3_set_authorizer(handle_, nullptr, nullptr);
    // A condition that does not compile on the table itself is cached as not covered. The second
    // prepare checks that it also compiles against the table of counts.
    const bool covered = onTable && probe.covered && prepares(handle_, QStringLiteral("SELECT 1 FROM %1%2").arg(quoteIdent(source()), where));
    covered_.insert(condition, covered);
    return covered;
}

}  // namespace core
