#pragma once
// One state's map: county borders in black, county interiors white, pockets
// that belong to no county silver, the state's name in blue with room below it
// for the county label, and one seed pixel per county for the map window's fill.
#include "topology.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

namespace mapgen {

struct StateSpec {
    QString caption;    // the state's name as written on the map
    QString stateFips;  // two-digit Census code; the state's geometries are the counties starting with it
    std::vector<QStringList> rows;  // the Census codes each county row stands for, in row order
    QStringList labelLines;         // texts the map window writes below the name
    bool acrossDateLine = false;    // shift western longitudes east of the 180th meridian
};

struct StateMap {
    QImage image;              // indexed colours, exact
    std::vector<QPoint> seeds; // one per row; (0, 0) when the county holds no pixel
    int silverParts = 0;       // county parts and pockets drawn silver
};

// The largest map drawn: the window that shows it scrolls beyond this.
constexpr int kMaxMapWidth = 700;
constexpr int kMaxMapHeight = 500;
// The room kept free below the name, from the label's anchor: the label starts
// 110 pixels left of the name's last pixel and 4 below it.
constexpr int kLabelOffsetX = 110;
constexpr int kLabelOffsetY = 4;
constexpr int kMinLabelWidth = 220;
constexpr int kLabelHeight = 32;

StateMap drawStateMap(const Topology& topology, const StateSpec& spec);

}  // namespace mapgen
