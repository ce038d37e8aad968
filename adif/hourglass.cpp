/*
 * showHourglass pushes one override cursor at most and changes any present; showDefaultCursor pops
 * every override, whoever pushed it.
 */
#include "adif/hourglass.h"

#include <QApplication>
#include <QCursor>

namespace adif {

void showHourglass() {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::changeOverrideCursor(Qt::WaitCursor);
}

void showDefaultCursor() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace adif
