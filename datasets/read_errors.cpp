#include "datasets/read_errors.h"

#include "connection/db_error.h"
#include "connection/db_words.h"
#include "datasets/error_report.h"

#include <QTimer>
#include <QtGlobal>

namespace core {

namespace {
ErrorReporter* installedReporter = nullptr;
}  // namespace

void setErrorReporter(ErrorReporter* reporter) { installedReporter = reporter; }

void reportError(const QString& message) {
    if (installedReporter) installedReporter->report(message);
    else qWarning("%s", qUtf8Printable(message));
}

// A user is told in words, without the statement.
void ReadErrors::failed(const DbError& e) { failed(dbErrorInWords(e, QStringLiteral("the log could not be read"))); }

void ReadErrors::failed(const QString& message) {
    if (!holdOff_) {
        holdOff_ = true;
        QTimer::singleShot(0, this, [this] { holdOff_ = false; });
    }
    if (shown_) return;
    shown_ = true;
    // Never from inside a paint or a model's answer: from the event loop.
    QTimer::singleShot(0, this, [message] { reportError(message); });
}

}  // namespace core
