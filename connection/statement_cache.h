#pragma once
// The statements and column lists one connection keeps between uses, for the connection
// layer's own files: each ConnectionState holds one, and CachedQuery and tableColumns
// (database.h) use it through that state.
//
// GUI thread only, like the connection it belongs to. It runs no SQL itself: deleting a
// kept statement finalises it (through Qt's driver). Nothing here throws.
#include "connection/database.h"

#include <QSqlQuery>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace core {

class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { drop(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A kept statement of this text that is not lent out, lent now; nullptr if none. The
    // borrower gives it back (giveBack) or has it forgotten (forget). Dropped while lent
    // (the schema changed, the connection closed), it is moved into *slot, which owns it
    // from then on: the borrower's pointer to it stays valid for as long as the slot lives.
    QSqlQuery* lend(const QString& sql, std::unique_ptr<QSqlQuery>* slot);
    // Keeps a statement just prepared, lent out as above. Where kCachedStatements are kept
    // already, the least recently used statement not lent out makes room.
    QSqlQuery* keep(const QString& sql, std::unique_ptr<QSqlQuery> query, std::unique_ptr<QSqlQuery>* slot);
    // A lent statement given back; nothing where it is not kept (any more).
    void giveBack(const QSqlQuery* query);
    // A lent statement no longer kept: it is deleted.
    void forget(const QSqlQuery* query);
    // Drops every statement and column list; the statements lent out go to their slots.
    void drop();
    // Drops everything and forgets what it was kept for: as new.
    void reset() {
        drop();
        schemaVersion = -1;
        otherCommits = 0;
        ownSchemaChange = false;
    }
    int size() const { return static_cast<int>(statements_.size()); }

    // The column list kept for a table (by its name in lower case), nullptr if none; valid
    // until the next keepColumns or drop.
    const std::vector<ColumnInfo>* columns(const QString& tableKey) const;
    void keepColumns(const QString& tableKey, std::vector<ColumnInfo> columns);

    // What the statements and columns were kept for: the schema's version, the commits of
    // other connections seen when it was read, and whether this connection changed the
    // schema since.
    qint64 schemaVersion = -1;
    quint64 otherCommits = 0;
    bool ownSchemaChange = false;

private:
    struct Kept {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
        std::unique_ptr<QSqlQuery>* lentTo = nullptr;  // the borrower's slot while lent out
        quint64 used = 0;
    };
    std::vector<Kept> statements_;
    std::map<QString, std::vector<ColumnInfo>> columns_;
    quint64 clock_ = 0;
};

}  // namespace core
