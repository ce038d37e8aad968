#pragma once
// A command on a connection: runs one statement of text with bound values.
// Keeps the statements it ran, so callers can tell whether anything was written.
// GUI thread only (the thread of its connection). execute() runs the SQL and throws
// DbError; nothing else runs SQL or throws. history() is valid until the next execute or
// clearHistory.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace core {

class Command {
public:
    explicit Command(const QString& connectionName) : connection_(connectionName) {}
    void setCommandText(const QString& text) { text_ = text; }
    QString commandText() const { return text_; }
    // Runs the command text; returns the rows changed. Throws DbError on failure.
    int execute(const QVariantList& values = {});
    // Every statement this command has run, in order.
    const QStringList& history() const { return history_; }
    void clearHistory() { history_.clear(); }

private:
    QString connection_;
    QString text_;
    QStringList history_;
};

}  // namespace core
