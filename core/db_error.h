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

private:
    QString message_;
};

}  // namespace core
