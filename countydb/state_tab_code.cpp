/*
 * Tells the all-states tab apart, without regard to case, and otherwise takes a tab name's first
 * two letters in capitals.
 */
#include "countydb/state_tab_code.h"

namespace core {

bool isAllStatesTab(const QString& tabName) { return tabName.compare(QLatin1String("states"), Qt::CaseInsensitive) == 0; }

QString stateCodeOfTab(const QString& tabName) { return isAllStatesTab(tabName) ? QString() : tabName.left(2).toUpper(); }

}  // namespace core
