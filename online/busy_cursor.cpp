/*
 * Keeps one flag for the wait cursor, so that repeated calls with the same value neither stack nor
 * unbalance Qt's override cursors.
 */
#include "online/busy_cursor.h"

#include <QApplication>

namespace online {

namespace {
bool g_hourglass = false;
}

void SetHourglass(bool on) {
    if (on == g_hourglass) return;
    g_hourglass = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool HourglassShown() { return g_hourglass; }

}  // namespace online
