/*
 * Keeps the one registered LoggingWindowLink in a function-local static pointer, which stays
 * nullptr until something registers one.
 */
#include "widgets/logging_window_link.h"

namespace core {

namespace {
LoggingWindowLink*& registered() {
    static LoggingWindowLink* link = nullptr;
    return link;
}
}  // namespace

void setLoggingWindowLink(LoggingWindowLink* link) { registered() = link; }
LoggingWindowLink* loggingWindowLink() { return registered(); }

}  // namespace core
