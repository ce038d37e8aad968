#pragma once
// Stands in for the logging window where a window only needs its commands and its
// "newer version found" flag: records which commands were switched on or off.
#include "widgets/logging_window_link.h"

#include <QMap>
#include <QWidget>

namespace logbooktest {

class FakeLoggingLink : public core::LoggingWindowLink {
public:
    FakeLoggingLink() { core::setLoggingWindowLink(this); }
    ~FakeLoggingLink() override { core::setLoggingWindowLink(nullptr); }
    QWidget* loggingWindow() override { return &window; }
    void toolbarfalse() override {}
    void toolbartrue() override {}
    void setCommandEnabled(const QString& name, bool enabled) override { commands[name] = enabled; }
    bool updateAvailable() const override { return update; }
    // The command's last state; absent commands were never touched.
    bool has(const QString& name) const { return commands.contains(name); }
    bool enabled(const QString& name) const { return commands.value(name); }

    QWidget window;
    bool update = false;
    QMap<QString, bool> commands;
};

}  // namespace logbooktest
