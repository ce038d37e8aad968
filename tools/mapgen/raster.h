#pragma once
// Pixel-level building blocks of the maps: a plain grid, polygon filling at
// pixel centres, 8-connected lines, 4-connected components and distances.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

namespace mapgen {

template <class T>
struct Grid {
    int width = 0, height = 0;
    std::vector<T> cells;

    Grid() = default;
    Grid(int w, int h, T fill) : width(w), height(h), cells(size_t(w) * size_t(h), fill) {}
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    T& at(int x, int y) { return cells[size_t(y) * size_t(width) + size_t(x)]; }
    const T& at(int x, int y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

using PixelSink = std::function<void(int x, int y)>;

// The pixel a point falls in: pixel (i, j) covers [i, i+1) x [j, j+1).
QPoint pixelOf(QPointF p);

// Every pixel whose centre lies inside the rings (even-odd rule), clipped to
// width x height.
void fillRings(const std::vector<std::vector<QPointF>>& rings, int width, int height, const PixelSink& put);

// A Bresenham line from a to b, both ends included. Consecutive pixels touch by
// an edge or a corner, which is enough to stop a 4-connected fill.
void drawLine(QPoint a, QPoint b, const PixelSink& put);

// Numbers the 4-connected components of the member pixels from 0; other pixels get -1.
// Returns the number of components.
int labelComponents(const Grid<uint8_t>& member, Grid<int>& label);

// Squared Euclidean distance from each pixel to the nearest pixel that is not
// inside (pixels beyond the grid count as not inside); 0 on pixels not inside.
Grid<int64_t> squaredDistanceInside(const Grid<uint8_t>& inside);

// Summed-area table answering "how many marked pixels lie in this rectangle".
class AreaCount {
public:
    explicit AreaCount(const Grid<uint8_t>& marked);
    // Only the part of the rectangle inside the grid is counted.
    int64_t count(const QRect& r) const;

private:
    int width_, height_;
    std::vector<int64_t> sums_;
};

}  // namespace mapgen
