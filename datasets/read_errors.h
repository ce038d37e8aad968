#pragma once
// What a data set does when a read fails where nobody can be told by an exception (a
// grid's paint, a slot): the error is shown once through the message box, outside the
// paint, until a read succeeds again; and no further read is tried in the same turn of
// the event loop, so that a locked database costs one busy timeout, not one per cell.
// GUI thread only (it posts to the event loop). Runs no SQL and throws nothing.
#include <QObject>
#include <QString>

namespace core {

class DbError;

class ReadErrors : public QObject {
public:
    using QObject::QObject;
    void failed(const QString& message);
    // The read's error as a user reads it: what happened and what was not done.
    void failed(const DbError& e);
    void succeeded() { shown_ = false; }
    // A read failed in this turn of the event loop: none is tried again before the next.
    bool holdingOff() const { return holdOff_; }

private:
    bool shown_ = false;
    bool holdOff_ = false;
};

}  // namespace core
