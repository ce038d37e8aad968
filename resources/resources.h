#pragma once
// The pictures built into the program: the state maps, the map of the USA and the
// program's icon.
#include <QIcon>
#include <QImage>
#include <QString>

namespace resources {

// Registers the pictures; call once before the first look-up (they live in a static library).
void init();
// The map of one state by its two-letter code ("NY"), as RGB32 so that its exact
// colours can be compared; a null image for any other text.
QImage stateMap(const QString& sigla);
// The 200 x 142 map of the USA, as RGB32.
QImage usaMap();
// The program's icon, the one its desktop menu entry shows.
QIcon programIcon();

}  // namespace resources
