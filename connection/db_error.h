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
    DbError(const QString& reason, const QString& statement)
        : std::runtime_error(joined(reason, statement).toStdString()), message_(joined(reason, statement)), reason_(reason) {}
    const QString& message() const { return message_; }
    // The reason alone, without the statement, as a user is told it.
    const QString& reason() const { return reason_; }
    // Whether another program held the database (SQLite's own words for a database or a
    // table that stayed locked for the whole busy timeout).
    bool busy() const {
        return message_.contains(QLatin1String("database is locked")) || message_.contains(QLatin1String("database table is locked"));
    }

private:
    static QString joined(const QString& reason, const QString& statement) {
        return statement.isEmpty() ? reason : reason + QLatin1Char('\n') + statement;
    }
    QString message_;
    QString reason_;
};

}  // namespace core
