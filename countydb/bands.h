#pragma once
// Conversions between a band in metres ("80") and its frequency in MHz ("3,5").
// Pure functions: any thread, no SQL, nothing thrown.
#include <QString>

namespace core {

// Band in metres, or an integer MHz value of a band, to the MHz text printed on the
// cards ("1,8", "3,5", "7", ... "144"). Any other text gives an empty text.
QString BandaToMhz(const QString& band);
// MHz ("3.5", "14", "146") to the band in metres ("80", "20", "2"). Any other text
// gives an empty text.
QString MhzToBanda(const QString& mhz);

}  // namespace core
