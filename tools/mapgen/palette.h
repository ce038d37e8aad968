#pragma once
// The exact colours the program's map window and map sheet look for.
#include <QRgb>

namespace mapgen::colour {

constexpr QRgb black = qRgb(0, 0, 0);         // borders
constexpr QRgb white = qRgb(255, 255, 255);   // county interiors
constexpr QRgb silver = qRgb(192, 192, 192);  // pockets that take the colour before them
constexpr QRgb blue = qRgb(0, 0, 255);        // the state's name
// Outside the state: none of the colours the program treats specially.
constexpr QRgb background = qRgb(214, 226, 238);

}  // namespace mapgen::colour
