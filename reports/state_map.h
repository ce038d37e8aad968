#pragma once
// The state maps as pictures: the colours the map window paints, the flood fill of a
// county from its seed point, the pockets that take the colour of the area before
// them, the county label under the state's name, the outline the map sheet prints,
// and the files in MAPS that keep the maps between runs.
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace reports {

namespace mapcolour {
// As 0xRRGGBB, compared with a pixel's colour less its alpha byte (rgbAt()).
constexpr QRgb black = 0x000000;   // county borders
constexpr QRgb white = 0xFFFFFF;   // never worked
constexpr QRgb yellow = 0xFFFF00;  // worked
constexpr QRgb aqua = 0x00FFFF;    // confirmed
constexpr QRgb silver = 0xC0C0C0;  // pockets; the label's background
constexpr QRgb blue = 0x0000FF;    // the state's name; the label's text
constexpr QRgb lime = 0x00FF00;    // kept black by the outline
constexpr QRgb red = 0xFF0000;     // the blinking dot
}  // namespace mapcolour

// The colour of a pixel without its alpha byte.
inline QRgb rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
inline bool sameColour(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// One county as the map shows it: a row of COUNTY.
struct MapCounty {
    QString sigla;
    QString county;
    QString w;     // "*", "W" or "C"
    QString call;
    int x1 = 0;    // seed point on the state's map; 0 when the county has none
    int y1 = 0;

    // A seed lies inside the map, both coordinates above 0: a null, zero, negative or
    // outside point means the county has none.
    bool hasSeedOn(QSize map) const { return x1 > 0 && y1 > 0 && x1 < map.width() && y1 < map.height(); }
};

// The fill colour of a status letter: white for "*", yellow for "W", aqua for "C".
// Any other letter counts as neither worked nor confirmed and is painted white.
QRgb statusColour(const QString& w);

// Fills the 4-connected area of pixels that have the seed's colour with colour.
// Returns the number of pixels painted (0 for a seed outside the picture or one
// that already has the colour).
int floodFill(QImage& picture, QPoint seed, QRgb colour);

// What colouring a state's map found: counties worked (status "W") and confirmed
// ("C") among those with a seed point, and the last pure-blue point of the picture.
struct MapColouring {
    int worked = 0;
    int confirmed = 0;
    QPoint blue;  // (0, 0) when the picture has none
};

// Colours picture (the state's map as last saved) for the counties: each county with
// a seed point is flood-filled with its status colour; then every pixel that is
// silver on the built-in map takes the colour of the last white, yellow or aqua
// pixel before it in row order. The pockets are found on the built-in map, so a
// pocket painted by an earlier colouring is painted again.
MapColouring colourStateMap(QImage& picture, const QImage& builtIn, const std::vector<MapCounty>& counties);

// The last pure-blue pixel of picture in row order within the given size; (0, 0)
// when there is none.
QPoint lastBluePoint(const QImage& picture, QSize over);

// The label's two lines for a county: " <county> County " (" Parish " in Louisiana)
// and " worked with <call> " or " confirmed by <call> ". No lines for a county never
// worked.
QStringList countyLabelLines(const MapCounty& county);
// Where the label starts: 110 pixels left of the blue point, but not left of 0.
QPoint labelOrigin(QPoint blue);
// Writes the label in bold blue on silver: its first line 4 pixels below the origin,
// its second 16 below.
void drawCountyLabel(QImage& picture, QPoint blue, const MapCounty& county);

// The map sheet's outline: black and lime become black, every other colour white.
QImage outlineMap(const QImage& map);

// The part of a map the window shows: the whole map up to 750 pixels on each side;
// a larger map scrolls across, down or both.
struct MapView {
    QSize size;
    bool scrollsAcross = false;
    bool scrollsDown = false;
};
constexpr int kMapViewLimit = 750;
MapView mapView(QSize map);

// The map window's left edge: right of the logging window, or against the screen's
// right edge when it would not fit there.
int mapWindowLeft(int mainLeft, int mainWidth, int screenWidth, int width);

// The files of the maps, in the program's folder: MAPS, MAPS/pass.bmp (the plain
// map last shown) and MAPS/<code>.bmp (the coloured map of a state).
QString mapsFolder();
QString passMapPath();
QString stateMapPath(const QString& code);

}  // namespace reports
