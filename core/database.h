#pragma once
// Opening the SQLite database file and small helpers over one connection:
// statements with bound values, transactions, and the columns a table declares.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace core {

// Opens an existing database file read-write under the given connection name.
// Never creates a file: a missing or unreadable file throws DbError naming it.
QSqlDatabase openDatabaseFile(const QString& path, const QString& connectionName);
// Closes and removes the named connection if it exists.
void closeDatabase(const QString& connectionName);
// Copies the database file source into a new file target through SQLite's online
// backup, on a connection of its own: the copy holds what was committed, whatever the
// program's connections are doing. An existing target is replaced. False, with the
// reason in error, when the copy could not be made (no target file is left then).
bool copyDatabaseFile(const QString& source, const QString& target, QString* error = nullptr);

// The value as it is bound to a statement: a null text becomes an empty text, so that
// texts are never stored as NULL by accident (an invalid QVariant still means NULL).
QVariant bindable(const QVariant& value);

// Runs one statement with positional values; throws DbError on failure.
// Returns the number of rows changed.
int execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// Runs a query expected to return one value (or none: invalid QVariant).
QVariant queryValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

struct ColumnInfo {
    QString name;
    QString declaredType;  // as written in the schema, e.g. "VARCHAR(20)"
    int width = 0;         // declared text width, 0 when none
};
// The columns of a table in their order; empty when the table does not exist.
std::vector<ColumnInfo> tableColumns(const QSqlDatabase& db, const QString& table);
// Width in brackets of a declared type such as "VARCHAR(20)", 0 when none.
int declaredWidth(const QString& declaredType);
// Names of the user tables (system tables excluded).
QStringList userTables(const QSqlDatabase& db);

// A transaction that rolls back unless committed. Nested use joins the outer one.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase db_;
    bool owner_ = false;
    bool done_ = false;
};

}  // namespace core
