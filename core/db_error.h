#pragma once
// Error raised by the data layer: a statement refused, a file that cannot be opened,
// a value that does not fit its column.
#include <QString>
#include <stdexcept>

namespace core {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
    // Whether another program held the database (SQLite's own words for a database or a
    // table that stayed locked for the whole busy timeout).
    bool busy() const {
        return message_.contains(QLatin1String("database is locked")) || message_.contains(QLatin1String("database table is locked"));
    }

private:
    QString message_;
};

}  // namespace core
