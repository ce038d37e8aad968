#pragma once
// What the start window and the User Information window need of the logging window,
// which lives in a library above this one and registers itself here.
#include <QString>

class QWidget;

namespace core {

class LoggingWindowLink {
public:
    virtual ~LoggingWindowLink() = default;
    virtual QWidget* loggingWindow() = 0;
    // Disable / enable the commands that open the working panels.
    virtual void toolbarfalse() = 0;
    virtual void toolbartrue() = 0;
    // Enables or disables one of the window's commands by its name ("Utility1", "endapp", ...).
    virtual void setCommandEnabled(const QString& name, bool enabled) = 0;
    // True when the update check found a newer version.
    virtual bool updateAvailable() const = 0;
};

void setLoggingWindowLink(LoggingWindowLink* link);
LoggingWindowLink* loggingWindowLink();

}  // namespace core
