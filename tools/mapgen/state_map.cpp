#include "state_map.h"

#include "palette.h"
#include "projection.h"
#include "raster.h"
#include "text_stamp.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace mapgen {

namespace {

constexpr int kMargin = 10;  // free pixels around the state
constexpr int kClear = 4;    // free pixels around the name and the label

// Palette of the state maps.
enum : uint8_t { kBackground, kBlack, kWhite, kSilver, kBlue };

struct Shape {
    int region;  // county row, or a pocket numbered after the rows
    std::vector<std::vector<int>> rings;
};

struct Canvas {
    int width = 0, height = 0;
    PixelFit fit;
    Grid<int> owner;       // region whose polygon covers the pixel's centre, -1 outside
    Grid<uint8_t> border;  // pixels of the black border lines
};

struct Layout {
    const std::vector<Shape>* shapes;
    const std::vector<std::vector<QPointF>>* projected;  // projected arcs, by arc index
    std::map<int, std::vector<int>> arcRegions;          // arc index -> region on each side that uses it
    QRectF extent;
};

Canvas render(const Layout& layout, double scale, int width, int height) {
    Canvas c;
    c.width = width;
    c.height = height;
    c.fit.scale = scale;
    c.fit.offset = QPointF(kMargin - layout.extent.left() * scale, kMargin - layout.extent.top() * scale);
    c.owner = Grid<int>(width, height, -1);
    c.border = Grid<uint8_t>(width, height, 0);

    std::vector<std::vector<QPointF>> pixelArcs(layout.projected->size());
    for (const auto& [arc, regions] : layout.arcRegions)
        for (const QPointF& p : (*layout.projected)[arc]) pixelArcs[arc].push_back(c.fit.apply(p));

    for (const Shape& shape : *layout.shapes) {
        std::vector<std::vector<QPointF>> rings;
        for (const auto& ring : shape.rings) rings.push_back(assembleRing(pixelArcs, ring));
        fillRings(rings, width, height, [&](int x, int y) { c.owner.at(x, y) = shape.region; });
    }
    // An arc is a border when it is the state's edge (used once) or parts two regions.
    for (const auto& [arc, regions] : layout.arcRegions) {
        const bool edge = regions.size() == 1;
        const bool between = std::any_of(regions.begin(), regions.end(), [&](int r) { return r != regions.front(); });
        if (!edge && !between) continue;
        const auto& points = pixelArcs[arc];
        for (size_t i = 0; i + 1 < points.size(); ++i)
            drawLine(pixelOf(points[i]), pixelOf(points[i + 1]), [&](int x, int y) {
                if (c.border.contains(x, y)) c.border.at(x, y) = 1;
            });
    }
    return c;
}

Canvas renderFitted(const Layout& layout, int maxWidth, int maxHeight, int extraBottom, int minWidth) {
    const double scale = std::min((maxWidth - 2 * kMargin) / layout.extent.width(), (maxHeight - 2 * kMargin) / layout.extent.height());
    const int width = std::max(minWidth, int(std::ceil(layout.extent.width() * scale - 1e-6)) + 2 * kMargin);
    const int height = int(std::ceil(layout.extent.height() * scale - 1e-6)) + 2 * kMargin + extraBottom;
    return render(layout, scale, width, height);
}

// Where the name goes, and the rectangles it and the county label take.
struct NameSpot {
    bool found = false;
    QPoint at;
};

QRect labelRect(QPoint nameAt, const TextStamp& name, int labelWidth) {
    const QPoint last = nameAt + name.last;
    return QRect(std::max(last.x(), kLabelOffsetX) - kLabelOffsetX, last.y() + kLabelOffsetY, labelWidth, kLabelHeight);
}

NameSpot placeName(const Canvas& c, const TextStamp& name, int labelWidth) {
    Grid<uint8_t> taken(c.width, c.height, 0);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) taken.at(x, y) = c.owner.at(x, y) >= 0 || c.border.at(x, y);
    const AreaCount count(taken);
    const QRect image(0, 0, c.width, c.height);
    const QRect inner = image.adjusted(kClear, kClear, -kClear, -kClear);
    const auto free = [&](const QRect& r) { return count.count(r.adjusted(-kClear, -kClear, kClear, kClear)) == 0; };
    NameSpot best;
    int bestScore = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const QRect nameRect(QPoint(x, y), name.size);
            if (!inner.contains(nameRect) || !free(nameRect)) continue;
            const QRect label = labelRect(nameRect.topLeft(), name, labelWidth);
            if (!image.contains(label) || !free(label)) continue;
            // Prefer a spot tucked into a corner of the picture.
            const QRect block = nameRect | label;
            const int score = std::min({block.left() + block.top(), c.width - block.right() + block.top(),
                                        block.left() + c.height - block.bottom(), c.width - block.right() + c.height - block.bottom()});
            if (!best.found || score < bestScore) {
                best = {true, nameRect.topLeft()};
                bestScore = score;
            }
        }
    return best;
}

}  // namespace

StateMap drawStateMap(const Topology& topology, const StateSpec& spec) {
    // The state's Census geometries, each tied to its county row or to a pocket of its own.
    QHash<QString, int> rowOf;
    for (size_t r = 0; r < spec.rows.size(); ++r)
        for (const QString& fips : spec.rows[r]) rowOf.insert(fips, int(r));
    const int rowCount = int(spec.rows.size());
    std::vector<Shape> shapes;
    int pockets = 0;
    for (const TopoGeometry& g : topology.object(QStringLiteral("counties"))) {
        if (!g.id.startsWith(spec.stateFips) || g.id.size() != 5 || g.rings.empty()) continue;
        const int region = rowOf.value(g.id, -1);
        shapes.push_back({region >= 0 ? region : rowCount + pockets++, g.rings});
    }
    for (const auto& [fips, row] : rowOf.asKeyValueRange())
        if (std::none_of(shapes.begin(), shapes.end(), [&, row = row](const Shape& s) { return s.region == row; }))
            throw std::runtime_error("no geometry for " + fips.toStdString());

    Layout layout;
    layout.shapes = &shapes;
    for (const Shape& s : shapes)
        for (const auto& ring : s.rings)
            for (int ref : ring) layout.arcRegions[arcIndex(ref)].push_back(s.region);

    // Project every arc the state uses, in a projection centred on the state.
    const auto lonLat = [&](QPointF p) {
        if (spec.acrossDateLine && p.x() < 0) p.rx() += 360;
        return p;
    };
    std::vector<QPointF> all;
    for (const auto& [arc, regions] : layout.arcRegions)
        for (const QPointF& p : topology.arcs[arc]) all.push_back(lonLat(p));
    const Albers albers = Albers::fitting(extentOf(all));
    std::vector<std::vector<QPointF>> projected(topology.arcs.size());
    all.clear();
    for (const auto& [arc, regions] : layout.arcRegions)
        for (const QPointF& p : topology.arcs[arc]) {
            projected[arc].push_back(albers.project(lonLat(p)));
            all.push_back(projected[arc].back());
        }
    layout.projected = &projected;
    layout.extent = extentOf(all);

    // The name, and the room the map window needs below it for a county label.
    QFont nameFont(QStringLiteral("DejaVu Sans"));
    nameFont.setPixelSize(18);
    nameFont.setBold(true);
    const TextStamp name = stampText(spec.caption, nameFont);
    QFont labelFont(QStringLiteral("DejaVu Sans"));
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    const QFontMetrics labelMetrics(labelFont);
    int labelWidth = kMinLabelWidth;
    for (const QString& line : spec.labelLines) labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(line) + 8);

    Canvas canvas = renderFitted(layout, kMaxMapWidth, kMaxMapHeight, 0, 0);
    NameSpot spot = placeName(canvas, name, labelWidth);
    if (!spot.found) {
        // No free corner: add a strip below the map for the name and the label.
        const QPoint at(kClear, kClear);
        const QRect label = labelRect(at, name, labelWidth);
        const QRect block = QRect(at, name.size) | label;
        const int strip = block.bottom() + 1 + kClear;
        const int minWidth = block.right() + 1 + kClear;
        if (canvas.height + strip <= kMaxMapHeight)
            canvas = renderFitted(layout, kMaxMapWidth, kMaxMapHeight, strip, minWidth);
        else
            canvas = renderFitted(layout, kMaxMapWidth, kMaxMapHeight - strip, strip, minWidth);
        spot = placeName(canvas, name, labelWidth);
        if (!spot.found) throw std::runtime_error("no room for the name of " + spec.caption.toStdString());
    }
    const int w = canvas.width, h = canvas.height;

    // Regions are the 4-connected pieces between the black lines; each piece takes
    // the region that covers most of it, and pieces reaching the edge are outside.
    Grid<uint8_t> open(w, h, 0);
    for (size_t i = 0; i < open.cells.size(); ++i) open.cells[i] = canvas.border.cells[i] ? 0 : 1;
    Grid<int> piece;
    const int pieceCount = labelComponents(open, piece);
    std::vector<std::map<int, int>> votes(pieceCount);
    std::vector<bool> atEdge(pieceCount, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int p = piece.at(x, y);
            if (p < 0) continue;
            ++votes[p][canvas.owner.at(x, y)];
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) atEdge[p] = true;
        }
    std::vector<int> pieceRegion(pieceCount, -1);
    for (int p = 0; p < pieceCount; ++p) {
        if (atEdge[p]) continue;
        const auto most = std::max_element(votes[p].begin(), votes[p].end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        pieceRegion[p] = most->first;
    }
    const auto countyAt = [&](int x, int y) {
        const int p = piece.at(x, y);
        return p >= 0 && pieceRegion[p] >= 0 && pieceRegion[p] < rowCount ? pieceRegion[p] : -1;
    };

    // Seeds: the pixel of each county farthest from any border.
    Grid<uint8_t> inCounty(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) inCounty.at(x, y) = countyAt(x, y) >= 0;
    const Grid<int64_t> distance = squaredDistanceInside(inCounty);
    StateMap out;
    out.seeds.assign(rowCount, QPoint(0, 0));
    std::vector<int64_t> bestDistance(rowCount, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int county = countyAt(x, y);
            if (county >= 0 && distance.at(x, y) > bestDistance[county]) {
                bestDistance[county] = distance.at(x, y);
                out.seeds[county] = QPoint(x, y);
            }
        }
    std::vector<bool> seeded(pieceCount, false);
    for (const QPoint& s : out.seeds)
        if (!s.isNull()) seeded[piece.at(s.x(), s.y())] = true;

    // Pockets of no county are silver. A county's other pieces (islands, slivers cut
    // off by a border) are silver too when the map window's scan would give them the
    // county's own colour: the nearest county pixel before them in row order belongs
    // to the county's seeded piece. Otherwise they stay white.
    std::vector<uint8_t> pieceColour(pieceCount, kBackground);
    for (int p = 0; p < pieceCount; ++p) {
        if (pieceRegion[p] < 0) continue;
        pieceColour[p] = pieceRegion[p] >= rowCount || !seeded[p] ? kSilver : kWhite;
    }
    for (bool changed = true; changed;) {
        changed = false;
        int lastCounty = -1;  // county of the last pixel that sets the scan's colour
        std::vector<bool> wrong(pieceCount, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int p = piece.at(x, y);
                if (p < 0 || pieceRegion[p] < 0) continue;
                if (pieceColour[p] == kWhite) lastCounty = seeded[p] ? pieceRegion[p] : -1;
                else if (pieceRegion[p] < rowCount && lastCounty != pieceRegion[p]) wrong[p] = true;
            }
        for (int p = 0; p < pieceCount; ++p)
            if (wrong[p]) {
                pieceColour[p] = kWhite;
                changed = true;
            }
    }

    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable({colour::background, colour::black, colour::white, colour::silver, colour::blue});
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int p = piece.at(x, y);
            line[x] = p < 0 ? uint8_t(kBlack) : pieceColour[p];
        }
    }
    for (const QPoint& d : name.pixels) {
        const QPoint at = spot.at + d;
        if (image.pixelIndex(at) != kBackground) throw std::runtime_error("name drawn over the state: " + spec.caption.toStdString());
        image.setPixel(at, kBlue);
    }
    for (int p = 0; p < pieceCount; ++p) out.silverParts += pieceColour[p] == kSilver;
    out.image = image;
    return out;
}

}  // namespace mapgen
