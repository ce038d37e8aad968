#pragma once
// The import's windows show the hourglass as one switch for the whole screen:
// switched on twice, it goes with a single switch off.

namespace adif {

void showHourglass();
void showDefaultCursor();

}  // namespace adif
