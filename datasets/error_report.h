#pragma once
// How the data layer tells the user of an error that no caller can be told of by an
// exception (a grid's paint, a model's answer, a slot): through a reporter that the
// windows install (the message box). The data layer never shows a window itself.
// GUI thread only. Nothing here runs SQL or throws.
#include <QString>

namespace core {

class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // Tells the user of the error, from the event loop (never from inside a paint or a
    // model's answer: the caller has already left those when this is called).
    virtual void report(const QString& message) = 0;
};

// Installs the reporter (nullptr: errors go to the program's warning log only). The
// reporter must outlive its installation.
void setErrorReporter(ErrorReporter* reporter);
// Tells the installed reporter, or writes the message to the warning log.
void reportError(const QString& message);

}  // namespace core
