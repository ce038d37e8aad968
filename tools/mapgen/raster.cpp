/*
 * Pixel routines the maps are built from: scan-line filling of rings, Bresenham lines, stack-based
 * labelling of 4-connected sets, an exact squared distance transform made of two one-dimensional
 * lower-envelope passes, and a summed-area table. None keeps state between calls.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mapgen {

QPoint pixelOf(QPointF p) { return QPoint(int(std::floor(p.x())), int(std::floor(p.y()))); }

void fillRings(const std::vector<std::vector<QPointF>>& rings, int width, int height, const PixelSink& put) {
    double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
    for (const auto& ring : rings)
        for (const QPointF& p : ring) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    const int y0 = std::max(0, int(std::floor(top)));
    const int y1 = std::min(height - 1, int(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        crossings.clear();
        for (const auto& ring : rings) {
            const size_t n = ring.size();
            // Horizontal edges never pass the half-open test below, so the division never meets
            // b.y() == a.y().
            for (size_t i = 0; i < n; ++i) {
                const QPointF& a = ring[i];
                const QPointF& b = ring[(i + 1) % n];
                // Half-open in y so that a vertex on the scan line counts once.
                if ((a.y() <= yc && yc < b.y()) || (b.y() <= yc && yc < a.y()))
                    crossings.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
        }
        // Sorted crossings pair up as enter and leave under the even-odd rule; an unmatched last
        // crossing is ignored.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // ceil(c - 0.5) is the first pixel whose centre x+0.5 is at or right of c: crossings
            // 2.3 and 5.7 give xa 2 and xb 6, filling pixels 2 to 5.
            const int xa = std::max(0, int(std::ceil(crossings[i] - 0.5)));
            const int xb = std::min(width, int(std::ceil(crossings[i + 1] - 0.5)));
            for (int x = xa; x < xb; ++x) put(x, y);
        }
    }
}

void drawLine(QPoint a, QPoint b, const PixelSink& put) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    // A step moves in x when 2*err >= dy, in y when 2*err <= dx, and in both on a diagonal. From
    // (0,0) to (3,1): dx 3, dy -1, err 2, giving (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        put(x, y);
        if (x == b.x() && y == b.y()) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

int labelComponents(const Grid<uint8_t>& member, Grid<int>& label) {
    label = Grid<int>(member.width, member.height, -1);
    int next = 0;
    std::vector<QPoint> stack;
    for (int y = 0; y < member.height; ++y)
        for (int x = 0; x < member.width; ++x) {
            if (!member.at(x, y) || label.at(x, y) >= 0) continue;
            // A pixel is labelled when pushed, not when popped, so none enters the stack twice;
            // numbers follow the row-major order of each component's first pixel.
            label.at(x, y) = next;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int nx = p.x() + dx[k], ny = p.y() + dy[k];
                    if (member.contains(nx, ny) && member.at(nx, ny) && label.at(nx, ny) < 0) {
                        label.at(nx, ny) = next;
                        stack.push_back({nx, ny});
                    }
                }
            }
            ++next;
        }
    return next;
}

namespace {

// One pass of the lower-envelope distance transform over a line of values.
void transform1d(const std::vector<int64_t>& f, std::vector<int64_t>& d, std::vector<int>& v, std::vector<double>& z) {
    // d[q] becomes the minimum over p of (q-p)^2 + f[p]; v holds the vertices of the parabolas on
    // the lower envelope and z where each takes over, so v needs n slots, z n+1, and n must be at
    // least 1.
    const int n = int(f.size());
    const auto meet = [&](int q, int p) {
        return (double(f[q] + int64_t(q) * q) - double(f[p] + int64_t(p) * p)) / (2.0 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        // A parabola met at or left of where it starts is hidden by the new one and dropped; k
        // stops at 0 because z[0] is minus infinity.
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        const int64_t diff = q - v[k];
        d[q] = diff * diff + f[v[k]];
    }
}

}  // namespace

Grid<int64_t> squaredDistanceInside(const Grid<uint8_t>& inside) {
    // Pad by one pixel so that the grid's surroundings count as outside.
    const int w = inside.width + 2, h = inside.height + 2;
    // far exceeds any squared distance in the padded grid (at most w²+h², below (w+h)²), so inside
    // pixels start as effectively unreachable.
    const int64_t far = int64_t(w + h) * int64_t(w + h);
    Grid<int64_t> g(w, h, 0);
    for (int y = 0; y < inside.height; ++y)
        for (int x = 0; x < inside.width; ++x) g.at(x + 1, y + 1) = inside.at(x, y) ? far : 0;
    const int n = std::max(w, h);
    std::vector<int64_t> f, d;
    std::vector<int> v(n);
    std::vector<double> z(n + 1);
    // Down every column, then along every row; cell(line, i) is the i-th cell of a line.
    const auto pass = [&](int lines, int length, const auto& cell) {
        f.resize(length);
        d.resize(length);
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < length; ++i) f[i] = cell(line, i);
            transform1d(f, d, v, z);
            for (int i = 0; i < length; ++i) cell(line, i) = d[i];
        }
    };
    // The column pass leaves each cell's squared vertical distance to an outside cell, and the row
    // pass combines those into the Euclidean one; a lone inside pixel gets 1 from each.
    pass(w, h, [&](int x, int y) -> int64_t& { return g.at(x, y); });
    pass(h, w, [&](int y, int x) -> int64_t& { return g.at(x, y); });
    Grid<int64_t> out(inside.width, inside.height, 0);
    for (int y = 0; y < inside.height; ++y)
        for (int x = 0; x < inside.width; ++x) out.at(x, y) = g.at(x + 1, y + 1);
    return out;
}

AreaCount::AreaCount(const Grid<uint8_t>& marked)
    : width_(marked.width), height_(marked.height), sums_(size_t(marked.width + 1) * size_t(marked.height + 1), 0) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            sums_[size_t(y + 1) * (width_ + 1) + (x + 1)] = (marked.at(x, y) ? 1 : 0) + sums_[size_t(y) * (width_ + 1) + (x + 1)] +
                                                            sums_[size_t(y + 1) * (width_ + 1) + x] -
                                                            sums_[size_t(y) * (width_ + 1) + x];
}

int64_t AreaCount::count(const QRect& r) const {
    const QRect inside = r & QRect(0, 0, width_, height_);
    if (inside.isEmpty()) return 0;
    const auto s = [&](int x, int y) { return sums_[size_t(y) * (width_ + 1) + x]; };
    // QRect's right() and bottom() are inclusive, hence the +1: pixel (2, 3) alone gives s(3,4) -
    // s(2,4) - s(3,3) + s(2,3).
    const int x0 = inside.left(), y0 = inside.top(), x1 = inside.right() + 1, y1 = inside.bottom() + 1;
    return s(x1, y1) - s(x0, y1) - s(x1, y0) + s(x0, y0);
}

}  // namespace mapgen
