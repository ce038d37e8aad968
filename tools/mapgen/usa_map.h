#pragma once
// The small map of the USA that the logging window points into: 200 x 142
// pixels, 256 colours, Alaska and Hawaii as insets, and one point per state.
//
// Each state's pixels carry the palette entry kFirstStateIndex + the position
// of its code among the 50 codes sorted alphabetically, so that a state's area
// can be told from the picture alone.
#include "topology.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

namespace mapgen {

constexpr int kUsaWidth = 200;
constexpr int kUsaHeight = 142;
constexpr int kFirstStateIndex = 16;
// The main window writes the state's name from (90, 114) on; points keep out of this.
constexpr QRect kCaptionStrip(88, 110, kUsaWidth - 88, kUsaHeight - 110);
// The dot the main window draws at a point (x, y) fills (x, y)-(x + 5, y + 5).
constexpr int kDotSize = 6;

struct UsaState {
    QString sigla;
    QString fips;  // two-digit Census code
};

struct UsaMap {
    QImage image;               // indexed, 256 colours
    std::vector<QPoint> points; // one per state given
};

UsaMap drawUsaMap(const Topology& topology, const std::vector<UsaState>& states);

}  // namespace mapgen
