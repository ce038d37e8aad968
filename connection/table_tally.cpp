#include "connection/table_tally.h"

#include "connection/change_follower.h"
#include "connection/connection_state.h"
#include "connection/db_error.h"
#include "connection/raw_sqlite.h"
#include "connection/tally_keys.h"

#include <QVariant>
#include <cstring>

namespace core {

using tally::encode;
using tally::FromColumn;
using tally::FromValue;

bool TableTally::start(const QSqlDatabase& db, const QString& table, const QStringList& columns) {
    ConnectionState* state = ConnectionState::of(db);
    if (!state || !state->changes() || columns.isEmpty()) return false;
    if (state->tally(table)) return true;
    sqlite3* h = state->handle();
    auto tally = std::make_shared<TableTally>(state->changes(), table, columns);
    tally->handle_ = h;
    if (!tally->resolve()) return false;
    const QByteArray name = tally->source().toUtf8();
    auto* aux = new std::weak_ptr<TableTally>(tally);
    if (sqlite3_create_module_v2(h, name.constData(), &tally::module(), aux,
                                 [](void* p) { delete static_cast<std::weak_ptr<TableTally>*>(p); }) != SQLITE_OK)
        return false;
    // A change the counts cannot follow has them read again at once, once, whether or
    // not a list asks for them.
    tally->onChange_ = QObject::connect(state->changes().get(), &TableChanges::changed, state->changes().get(),
                                        [weak = std::weak_ptr<TableTally>(tally)] {
                                            if (const std::shared_ptr<TableTally> t = weak.lock()) t->upToDate();
                                        });
    state->addTally(std::move(tally));
    return true;
}

namespace {

// Whether the database holds its texts as UTF-8; false where that cannot be read.
bool isUtf8(sqlite3* handle) {
    sqlite3_stmt* s = nullptr;
    bool utf8 = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA encoding", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        utf8 = text && std::strcmp(text, "UTF-8") == 0;
    }
    sqlite3_finalize(s);
    return utf8;
}

}  // namespace

// The tallied columns' places in the table, the table's count of columns, and the
// declaration of the table of counts (each column with its declared type and collation).
bool TableTally::resolve() {
    const std::optional<std::vector<TableInfoColumn>> info = readTableInfo(handle_, table_);
    if (!info) return false;
    QStringList names;
    for (const TableInfoColumn& c : *info) names << c.name;
    std::vector<int> indexes;
    QStringList declared;
    for (const QString& c : columns_) {
        int k = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(c, Qt::CaseInsensitive) == 0) k = i;
        const char* type = nullptr;
        const char* collation = nullptr;
        if (k < 0 || sqlite3_table_column_metadata(handle_, "main", tableUtf8_.constData(), names[k].toUtf8().constData(), &type,
                                                   &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        indexes.push_back(k);
        declared << QStringLiteral("%1 %2 COLLATE %3").arg(quoteIdent(names[k]), QString::fromUtf8(type ? type : ""), QString::fromUtf8(collation));
    }
    indexes_ = std::move(indexes);
    tableColumns_ = static_cast<int>(names.size());
    utf8_ = isUtf8(handle_);
    declaration_ = QStringLiteral("CREATE TABLE x(%1, %2 INTEGER)").arg(declared.join(QStringLiteral(", ")), QLatin1String(tally::kRowsColumn));
    return true;
}

std::shared_ptr<TableTally> TableTally::of(const QSqlDatabase& db, const QString& table) {
    const ConnectionState* state = ConnectionState::of(db);
    return state ? state->tally(table) : nullptr;
}

TableTally::TableTally(std::shared_ptr<TableChanges> changes, QString table, QStringList columns)
    : changes_(std::move(changes)), table_(std::move(table)), tableUtf8_(table_.toUtf8()), columns_(std::move(columns)) {}

TableTally::~TableTally() { stopBackground(); }

QString TableTally::source() const { return table_.toLower() + QStringLiteral("_tally"); }

void TableTally::detach() {
    QObject::disconnect(onChange_);
    stopBackground();
    handle_ = nullptr;
    valid_ = false;
    counts_.clear();
    rows_.reset();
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
    if (now.untracked != seen_.untracked || static_cast<unsigned long long>(now.total - seen_.total) != now.direct - seen_.direct)
        letGo();
    seen_ = now;
    if (!valid_) readInBackground();
    return valid_;
}

bool TableTally::ready() {
    if (!handle_) return false;
    if (!upToDate() && !awaitBackground()) {
        stopBackground();
        readAgain();
    }
    return true;
}

QByteArray TableTally::readSql() const {
    QStringList cols;
    for (const QString& c : columns_) cols << quoteIdent(c);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(cols.join(','), quoteIdent(table_)).toUtf8();
}

// Counts the rows a statement gives, run by run of equal keys (the index that holds the
// columns gives them together). Its last step's code; SQLITE_INTERRUPT where stopped.
int tally::addRows(sqlite3_stmt* s, int columns, Counts* counts, const std::atomic<bool>* stop) {
    std::string previous, key;
    long long run = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (stop && *stop) {
            rc = SQLITE_INTERRUPT;
            break;
        }
        key.clear();
        for (int i = 0; i < columns; ++i) encode(key, FromColumn{s, i});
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
int tally::readCounts(sqlite3* handle, const QByteArray& sql, int columns, Counts* counts) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = addRows(s, columns, counts);
    sqlite3_finalize(s);
    return rc;
}

void TableTally::readAgain() {
    counts_.clear();
    rows_.reset();
    const QByteArray sql = readSql();
    if (!resolve()) throw DbError(QStringLiteral("The table %1 no longer has the columns %2.").arg(table_, columns_.join(QStringLiteral(", "))));
    ++passes_;
    if (tally::readCounts(handle_, sql, static_cast<int>(columns_.size()), &counts_) != SQLITE_DONE) {
        counts_.clear();
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle_)), QString::fromUtf8(sql));
    }
    take(stamp());
}

void TableTally::take(const Stamp& stamp) {
    valid_ = true;
    rows_.reset();
    seen_ = stamp;
}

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

void TableTally::rowChanging(sqlite3* handle, int op) {
    if (!valid_) return;
    if (sqlite3_preupdate_count(handle) != tableColumns_) {
        letGo();  // the table's columns changed
        return;
    }
    rows_.reset();
    std::string& before = before_;
    before.clear();
    if (op != SQLITE_INSERT) {
        for (const int k : indexes_) {
            sqlite3_value* v = nullptr;
            if (sqlite3_preupdate_old(handle, k, &v) != SQLITE_OK || !v) return letGo();
            encode(before, FromValue{v, utf8_});
        }
    }
    if (op == SQLITE_DELETE) return adjust(before, -1);
    std::string& after = after_;
    after.clear();
    // The values an INSERT stores are read from the row it stores (those before a write,
    // from the row stored); an UPDATE's new ones are SQLite's own copies.
    const bool raw = utf8_ && op == SQLITE_INSERT;
    for (const int k : indexes_) {
        sqlite3_value* v = nullptr;
        if (sqlite3_preupdate_new(handle, k, &v) != SQLITE_OK || !v) return letGo();
        encode(after, FromValue{v, raw});
    }
    if (op == SQLITE_UPDATE) {
        if (after == before) return;
        adjust(before, -1);
    }
    adjust(after, 1);
}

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

}  // namespace core
