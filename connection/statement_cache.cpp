/*
 * Keeps prepared statements by their SQL text, with a use clock for eviction, and keeps column
 * lists by table key. A statement goes out through lend or keep with the borrower's slot recorded,
 * and comes back through giveBack or forget. drop hands any statement still lent out to its slot.
 */
#include "connection/statement_cache.h"

#include <algorithm>

namespace core {

QSqlQuery* StatementCache::lend(const QString& sql, std::unique_ptr<QSqlQuery>* slot) {
    for (Kept& k : statements_) {
        // When two borrowers want the same text, the second finds only lent copies and gets
        // nullptr, then prepares its own; one text can therefore be kept more than once.
        if (k.lentTo || k.sql != sql) continue;
        k.lentTo = slot;
        k.used = ++clock_;
        return k.query.get();
    }
    return nullptr;
}

QSqlQuery* StatementCache::keep(const QString& sql, std::unique_ptr<QSqlQuery> query, std::unique_ptr<QSqlQuery>* slot) {
    if (static_cast<int>(statements_.size()) >= kCachedStatements) {
        auto oldest = statements_.end();
        for (auto it = statements_.begin(); it != statements_.end(); ++it)
            if (!it->lentTo && (oldest == statements_.end() || it->used < oldest->used)) oldest = it;
        // When every kept statement is lent out, nothing is erased and the list grows past
        // kCachedStatements.
        if (oldest != statements_.end()) statements_.erase(oldest);
    }
    QSqlQuery* q = query.get();
    statements_.push_back(Kept{sql, std::move(query), slot, ++clock_});
    return q;
}

void StatementCache::giveBack(const QSqlQuery* query) {
    for (Kept& k : statements_)
        if (k.query.get() == query) k.lentTo = nullptr;
}

void StatementCache::forget(const QSqlQuery* query) {
    statements_.erase(std::remove_if(statements_.begin(), statements_.end(), [query](const Kept& k) { return k.query.get() == query; }),
                      statements_.end());
}

void StatementCache::drop() {
    for (Kept& k : statements_)
        if (k.lentTo) *k.lentTo = std::move(k.query);
    statements_.clear();
    columns_.clear();
}

const std::vector<ColumnInfo>* StatementCache::columns(const QString& tableKey) const {
    const auto it = columns_.find(tableKey);
    return it == columns_.end() ? nullptr : &it->second;
}

void StatementCache::keepColumns(const QString& tableKey, std::vector<ColumnInfo> columns) {
    columns_[tableKey] = std::move(columns);
}

}  // namespace core
