#pragma once
// Measures whether a window's texts fit: every label, button, check box, radio button,
// group title, tab, combo box, date edit, header section and grid cell whose text is
// wider or taller than the rectangle it is drawn in (an elided text counts as not
// fitting), every widget that sticks out of its parent, every pair of sibling widgets
// that overlap, grids whose rows or columns run past a side that has no scroll bar, and
// a skinned caption too narrow for its title. The same for the text items of a
// laid-out report page.
#include <QString>
#include <QStringList>

class QWidget;

namespace reports {
struct LaidOutReport;
}

namespace fit {

// One line per fault: where it is (the object names from the window down) and what.
QStringList misfits(QWidget* window);
QStringList misfits(const reports::LaidOutReport& report);

}  // namespace fit
