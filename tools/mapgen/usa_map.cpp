/*
 * Draws the small USA map from the topology's "states" object in three groups. The lower 48 use a
 * fixed Albers projection, while Alaska and Hawaii each use a projection derived from their own
 * extent. The main group is scaled into the top of the image, and each inset goes into the lowest
 * free place left of the caption strip, all recorded in a grid of owning state indexes. From that
 * grid come the one-pixel borders, a greedy colouring of neighbours and the indexed image. Last,
 * one dot position per state is read back from the finished image.
 */
#include "usa_map.h"

#include "projection.h"
#include "raster.h"

#include <QHash>
#include <algorithm>
#include <set>
#include <stdexcept>

namespace mapgen {

namespace {

constexpr QRgb kSea = qRgb(170, 204, 230);
constexpr QRgb kBorder = qRgb(96, 96, 96);
// Soft fills for neighbouring states; red and yellow are left to the main window's marker.
constexpr QRgb kFills[] = {qRgb(240, 226, 170), qRgb(196, 226, 176), qRgb(246, 200, 172), qRgb(212, 198, 234),
                           qRgb(236, 236, 200)};
enum : uint8_t { kSeaIndex = 0, kBorderIndex = 1 };

using Rings = std::vector<std::vector<QPointF>>;

// states and rings are parallel: rings[k] holds the projected rings of the state whose index is
// states[k], and extent bounds all of them.
struct Group {
    std::vector<int> states;     // indexes into the state list
    std::vector<Rings> rings;    // projected, one entry per state
    QRectF extent;
};

Group project(const Topology& topology, const QHash<QString, int>& stateOf, const std::set<QString>& fips, bool acrossDateLine,
              const Albers* projection) {
    Group g;
    std::vector<std::vector<QPointF>> lonLatRings;
    std::vector<QPointF> all;
    std::vector<std::vector<std::vector<QPointF>>> perState;
    for (const TopoGeometry& geo : topology.object(QStringLiteral("states"))) {
        // Geometries whose code lies outside the group or is unknown to the state list are
        // skipped, so a state without a geometry simply gets no entry.
        if (!fips.count(geo.id) || !stateOf.contains(geo.id)) continue;
        std::vector<std::vector<QPointF>> rings;
        for (const auto& ring : geo.rings) {
            std::vector<QPointF> pts = topology.ringPoints(ring);
            for (QPointF& p : pts)
                if (acrossDateLine && p.x() < 0) p.rx() += 360;
            all.insert(all.end(), pts.begin(), pts.end());
            rings.push_back(std::move(pts));
        }
        g.states.push_back(stateOf.value(geo.id));
        perState.push_back(std::move(rings));
    }
    const Albers albers = projection ? *projection : Albers::fitting(extentOf(all));
    all.clear();
    for (auto& rings : perState) {
        for (auto& ring : rings)
            for (QPointF& p : ring) {
                p = albers.project(p);
                all.push_back(p);
            }
        g.rings.push_back(std::move(rings));
    }
    g.extent = extentOf(all);
    return g;
}

// Scale that fits the group into a box, and the box's top left for the group's extent.
PixelFit fitInto(const Group& g, const QRectF& box) {
    PixelFit fit;
    // The smaller of the two ratios keeps the aspect. Scaling the extent's top-left and adding
    // offset gives the box's top-left.
    fit.scale = std::min(box.width() / g.extent.width(), box.height() / g.extent.height());
    fit.offset = box.topLeft() - g.extent.topLeft() * fit.scale;
    return fit;
}

void paint(const Group& g, const PixelFit& fit, Grid<int>& owner) {
    for (size_t i = 0; i < g.states.size(); ++i) {
        Rings rings = g.rings[i];
        for (auto& ring : rings)
            for (QPointF& p : ring) p = fit.apply(p);
        int painted = 0;
        fillRings(rings, owner.width, owner.height, [&](int x, int y) {
            owner.at(x, y) = g.states[i];
            ++painted;
        });
        if (painted == 0) {  // smaller than a pixel: keep one so that the state is on the map
            std::vector<QPointF> all;
            for (const auto& ring : rings) all.insert(all.end(), ring.begin(), ring.end());
            const QPoint c = pixelOf(extentOf(all).center());
            owner.at(c.x(), c.y()) = g.states[i];
        }
    }
}

// Top left of the lowest, then leftmost, free place for a box of the given size.
QPoint placeInset(const Grid<int>& owner, QSize size, int right) {
    Grid<uint8_t> taken(owner.width, owner.height, 0);
    for (size_t i = 0; i < taken.cells.size(); ++i) taken.cells[i] = owner.cells[i] >= 0;
    const AreaCount count(taken);
    for (int y = owner.height - 1 - size.height(); y >= 1; --y)
        for (int x = 1; x + size.width() <= right; ++x)
            if (count.count(QRect(QPoint(x, y), size).adjusted(-2, -2, 2, 2)) == 0) return {x, y};
    throw std::runtime_error("no room for an inset on the USA map");
}

}  // namespace

UsaMap drawUsaMap(const Topology& topology, const std::vector<UsaState>& states) {
    std::vector<QString> codes;
    for (const UsaState& s : states) codes.push_back(s.sigla);
    std::sort(codes.begin(), codes.end());
    QHash<QString, int> stateOf;  // Census code -> index into states
    std::set<QString> lower48, alaska, hawaii;
    for (size_t i = 0; i < states.size(); ++i) {
        stateOf.insert(states[i].fips, int(i));
        (states[i].sigla == QStringLiteral("AK") ? alaska : states[i].sigla == QStringLiteral("HI") ? hawaii : lower48)
            .insert(states[i].fips);
    }

    const Albers conus(-96, 37.5, 29.5, 45.5);
    const Group main = project(topology, stateOf, lower48, false, &conus);
    const Group ak = project(topology, stateOf, alaska, true, nullptr);
    const Group hi = project(topology, stateOf, hawaii, false, nullptr);

    Grid<int> owner(kUsaWidth, kUsaHeight, -1);
    // The main group fills at most 196 x 124 pixels, centred across the 200-pixel width and 2
    // pixels from the top. For an extent 2.0 wide and 1.2 high, scale = min(98, 103.3) = 98, the
    // width is 196 and the left edge is (200 - 196) / 2 = 2.
    const double mainScale = std::min(196.0 / main.extent.width(), 124.0 / main.extent.height());
    const double mainWidth = main.extent.width() * mainScale;
    paint(main, fitInto(main, QRectF((kUsaWidth - mainWidth) / 2, 2, mainWidth, 124)), owner);
    // The insets go into the free corner at the bottom left, beside the caption strip.
    const QSizeF akBox(50, 32), hiBox(26, 16);
    const PixelFit akFit = fitInto(ak, QRectF(QPointF(0, 0), akBox));
    // Fitting into a box at the origin only measures the inset's pixel size for placeInset. With
    // right = kCaptionStrip.left() - 2 = 86, the inset stays clear of the caption.
    const QSize akSize(int(std::ceil(ak.extent.width() * akFit.scale)), int(std::ceil(ak.extent.height() * akFit.scale)));
    const QPoint akAt = placeInset(owner, akSize, kCaptionStrip.left() - 2);
    paint(ak, fitInto(ak, QRectF(akAt, akBox)), owner);
    const PixelFit hiFit = fitInto(hi, QRectF(QPointF(0, 0), hiBox));
    const QSize hiSize(int(std::ceil(hi.extent.width() * hiFit.scale)), int(std::ceil(hi.extent.height() * hiFit.scale)));
    // Hawaii is placed after Alaska is painted, so its search sees Alaska's pixels as taken.
    const QPoint hiAt = placeInset(owner, hiSize, kCaptionStrip.left() - 2);
    paint(hi, fitInto(hi, QRectF(hiAt, hiBox)), owner);

    // Borders: between two states on the larger one's side, along the coast on the sea's side.
    std::vector<int> area(states.size(), 0);
    for (int v : owner.cells)
        if (v >= 0) ++area[v];
    Grid<uint8_t> border(kUsaWidth, kUsaHeight, 0);
    std::vector<std::set<int>> neighbours(states.size());
    for (int y = 0; y < kUsaHeight; ++y)
        for (int x = 0; x < kUsaWidth; ++x)
            for (const QPoint n : {QPoint(x + 1, y), QPoint(x, y + 1)}) {
                if (!owner.contains(n.x(), n.y())) continue;
                const int a = owner.at(x, y), b = owner.at(n.x(), n.y());
                if (a == b) continue;
                if (a >= 0 && b >= 0) {
                    neighbours[a].insert(b);
                    neighbours[b].insert(a);
                }
                // Each pair of differing right or down neighbours marks exactly one pixel. At the
                // coast that is the sea side; between two states it is the larger state's pixel,
                // with ties going to the higher index. With areas of 300 and 40, the 300-pixel
                // state gives up its pixel, so the small state keeps its area.
                const bool aYields = a < 0 || (b >= 0 && (area[a] > area[b] || (area[a] == area[b] && a > b)));
                if (aYields) border.at(x, y) = 1;
                else border.at(n.x(), n.y()) = 1;
            }

    // Neighbours get different fills, the states with most neighbours choosing first.
    std::vector<int> order(states.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // stable_sort keeps the given state order among equal neighbour counts, so the same input
    // always gets the same colouring.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return neighbours[a].size() > neighbours[b].size(); });
    std::vector<int> fill(states.size(), -1);
    for (int s : order) {
        int f = 0;
        while (std::any_of(neighbours[s].begin(), neighbours[s].end(), [&](int n) { return fill[n] == f; })) ++f;
        if (f >= int(std::size(kFills))) throw std::runtime_error("too few fill colours for the USA map");
        fill[s] = f;
    }

    // Every entry not set below stays sea-coloured, so index 0 and the slots from 2 up to
    // kFirstStateIndex - 1 all read as sea.
    QList<QRgb> palette(256, kSea);
    palette[kBorderIndex] = kBorder;
    std::vector<int> paletteIndex(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        paletteIndex[i] = kFirstStateIndex + int(std::find(codes.begin(), codes.end(), states[i].sigla) - codes.begin());
        palette[paletteIndex[i]] = kFills[fill[i]];
    }
    QImage image(kUsaWidth, kUsaHeight, QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < kUsaHeight; ++y)
        for (int x = 0; x < kUsaWidth; ++x) {
            const int s = owner.at(x, y);
            image.setPixel(x, y, border.at(x, y) ? kBorderIndex : s < 0 ? kSeaIndex : paletteIndex[s]);
        }

    // Each state's point: its dot as deep inside the state as it goes, clear of the caption.
    UsaMap out;
    out.image = image;
    for (size_t i = 0; i < states.size(); ++i) {
        Grid<uint8_t> inside(kUsaWidth, kUsaHeight, 0);
        for (int y = 0; y < kUsaHeight; ++y)
            for (int x = 0; x < kUsaWidth; ++x) inside.at(x, y) = image.pixelIndex(x, y) == paletteIndex[i];
        const Grid<int64_t> d = squaredDistanceInside(inside);
        QPoint best;
        std::pair<int64_t, int64_t> bestScore(-1, -1);
        for (int y = 1; y + kDotSize <= kUsaHeight; ++y)
            for (int x = 1; x + kDotSize <= kUsaWidth; ++x) {
                if (!inside.at(x, y) || QRect(x, y, kDotSize, kDotSize).intersects(kCaptionStrip)) continue;
                // Pairs are compared lexicographically, the dot's centre pixel first and its
                // top-left second. Both cells lie in the grid because x + 6 and y + 6 stay within
                // the image size.
                const std::pair<int64_t, int64_t> score(d.at(x + 2, y + 2), d.at(x, y));
                if (score > bestScore) {
                    bestScore = score;
                    best = QPoint(x, y);
                }
            }
        // bestScore keeps its starting (-1, -1) when no place qualified, and the run then ends
        // with an error that names the state.
        if (bestScore.first < 0) throw std::runtime_error("no point for " + states[i].sigla.toStdString() + " on the USA map");
        out.points.push_back(best);
    }
    return out;
}

}  // namespace mapgen
