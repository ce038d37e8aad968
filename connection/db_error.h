#pragma once
// Error raised by the data layer: a statement refused, a file that cannot be opened,
// a value that does not fit its column. A value of its own (copies of the texts): any
// thread may make, copy and read it; it runs no SQL and throws nothing but itself.
#include <QString>
#include <stdexcept>

namespace core {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : DbError(message, QString()) {}
    // The database's reason and the statement it refused: the message gives both, one
    // line each.
    DbError(const QString& reason, const QString& statement) : DbError(reason, statement, 0, QString()) {}
    // The same, with SQLite's result code and the database file the statement ran on, so
    // that the user can be told in words what stood in the way (db_words.h).
    DbError(const QString& reason, const QString& statement, int code, const QString& file)
        : std::runtime_error(joined(reason, statement).toStdString()),
          message_(joined(reason, statement)),
          reason_(reason),
          file_(file),
          code_(code) {}
    const QString& message() const { return message_; }
    // The reason alone, without the statement, as a user is told it.
    const QString& reason() const { return reason_; }
    // SQLite's result code (extended or primary), 0 when not known.
    int code() const { return code_; }
    // The primary result code: code() without its extended part.
    int primaryCode() const { return code_ & 0xff; }
    // The database file the statement ran on, empty when not known.
    const QString& file() const { return file_; }
    // Whether another program held the database for the whole busy timeout: SQLITE_BUSY or
    // SQLITE_LOCKED, or SQLite's own words for it where the code is not known.
    bool busy() const {
        if (primaryCode() == 5 || primaryCode() == 6) return true;
        return message_.contains(QLatin1String("database is locked")) || message_.contains(QLatin1String("database table is locked"));
    }

private:
    static QString joined(const QString& reason, const QString& statement) {
        return statement.isEmpty() ? reason : reason + QLatin1Char('\n') + statement;
    }
    QString message_;
    QString reason_;
    QString file_;
    int code_ = 0;
};

}  // namespace core
