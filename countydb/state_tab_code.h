#pragma once
// What a state tab's name stands for: the all-states tab "states", or one state, whose
// code is the name's first two letters ("INO" is Indiana's tab, "ORE" Oregon's).
#include <QString>

namespace core {

// True for the all-states tab "states".
bool isAllStatesTab(const QString& tabName);
// The state code of a tab: its name's first two letters in capitals ("INO" gives "IN");
// empty for the all-states tab, which stands for no one state.
QString stateCodeOfTab(const QString& tabName);

}  // namespace core
