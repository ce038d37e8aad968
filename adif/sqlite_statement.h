#pragma once
// A prepared statement run straight on the SQLite connection beneath a Qt database
// connection, inside whatever transaction that connection has open. The import's
// hot path binds and steps hundreds of thousands of rows; this spares it the
// generic value handling of the Qt layer. Every value is a bound parameter.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QUtf8StringView>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace adif {

class SqliteStatement {
public:
    // Throws core::DbError when the connection is not SQLite or the text is refused.
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Placeholders count from 0. A null text is bound as an empty text, never NULL.
    void bind(int index, const QString& text);
    void bind(int index, qint64 value);
    // Runs a statement that returns no rows; throws core::DbError on failure.
    void exec();
    // Steps to the next row of a query; false (and ready to run again) after the last.
    bool next();
    // Ends a query before its last row, ready to run again.
    void reset() { finish(); }
    QString text(int column) const;
    // The column's text as the database holds it (UTF-8), valid until the next step or reset.
    QUtf8StringView utf8(int column) const;
    bool isNull(int column) const;
    // Appends the column's text as UTF-8.
    void appendUtf8(int column, QByteArray& out) const;
    qint64 integer(int column) const;
    qint64 lastInsertRowId() const;

private:
    [[noreturn]] void fail();
    void finish();
    // Binds the texts given since the last run.
    void bindTexts();

    // A text given, as UTF-8 at `at` in next_, to be bound when the statement runs.
    struct Given {
        int index;
        size_t at;
        size_t size;
    };

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    int placeholders_ = 0;
    std::vector<Given> given_;
    // The texts given since the last run, as UTF-8 (used_ bytes of it), and those the
    // statement holds bound, without a copy, until its run ends: a text given meanwhile
    // never moves one the statement holds.
    std::string next_, bound_;
    size_t used_ = 0;
};

}  // namespace adif
