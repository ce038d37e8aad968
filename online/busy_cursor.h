#pragma once
// The application-wide hourglass of the lookups: one switch for the whole program,
// so that switching it on twice needs a single switch off.

namespace online {

void SetHourglass(bool on);
bool HourglassShown();

}  // namespace online
