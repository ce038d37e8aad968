/*
 * Paints and measures a state's map pictures. colourStateMap flood-fills each seeded county with
 * the colour of its status letter, then repaints the built-in map's silver pockets with the colour
 * running before them and notes the last blue pixel; drawCountyLabel writes the chosen county's
 * label near that point. outlineMap, mapView and mapWindowLeft only shape what the map sheet and
 * the map window show, and the path functions name the bitmaps in MAPS.
 */
#include "reports/state_map.h"

#include "files/program_folder.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace reports {

QRgb statusColour(const QString& w) {
    if (w == QLatin1String("W")) return mapcolour::yellow;
    if (w == QLatin1String("C")) return mapcolour::aqua;
    return mapcolour::white;
}

int floodFill(QImage& picture, QPoint seed, QRgb colour) {
    if (!picture.rect().contains(seed)) return 0;
    // Other formats are converted so that each scan line can be read as 32-bit QRgb values; the
    // caller's image is replaced by the converted copy.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb target = rgbAt(picture, seed.x(), seed.y());
    // The alpha byte is forced opaque so the painted pixels match the opaque pixels around them.
    const QRgb paint = 0xFF000000 | (colour & 0xFFFFFF);
    // Without this, a fill in the seed's own colour would keep matching the pixels it had just
    // painted and never end.
    if (sameColour(target, paint)) return 0;
    const int w = picture.width();
    const int h = picture.height();
    const auto line = [&](int y) { return reinterpret_cast<QRgb*>(picture.scanLine(y)); };
    int painted = 0;
    // Span fill: paint a whole run of a row, then look for runs above and below it.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        QRgb* row = line(p.y());
        // A point pushed earlier may have been painted by another run since then; it is skipped.
        if (!sameColour(row[p.x()], target)) continue;
        int left = p.x();
        while (left > 0 && sameColour(row[left - 1], target)) --left;
        int right = p.x();
        while (right + 1 < w && sameColour(row[right + 1], target)) ++right;
        for (int x = left; x <= right; ++x) row[x] = paint;
        painted += right - left + 1;
        // Only columns left..right of the neighbouring rows are scanned, so areas touching only at
        // a corner stay apart. One seed is pushed per run: with target pixels at x 3-4 and 6-7
        // above a run from 3 to 7, seeds go in at x 3 and x 6.
        for (const int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h) continue;
            const QRgb* next = line(ny);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool match = sameColour(next[x], target);
                if (match && !inRun) stack.emplace_back(x, ny);
                inRun = match;
            }
        }
    }
    return painted;
}

MapColouring colourStateMap(QImage& picture, const QImage& builtIn, const std::vector<MapCounty>& counties) {
    MapColouring out;
    // Converted once here, so every fill below works on RGB32 without making another copy.
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    for (const MapCounty& c : counties) {
        // Counties without a seed are neither painted nor counted as worked or confirmed.
        if (!c.hasSeedOn(picture.size())) continue;
        if (c.w == QLatin1String("W")) ++out.worked;
        if (c.w == QLatin1String("C")) ++out.confirmed;
        floodFill(picture, QPoint(c.x1, c.y1), statusColour(c.w));
    }
    // Pockets are read from the built-in map, never from the coloured picture, so they are the
    // same on every colouring.
    const QImage pockets =
        builtIn.format() == QImage::Format_RGB32 ? builtIn : builtIn.convertToFormat(QImage::Format_RGB32);
    // When the sizes differ, only the overlap of the two pictures is scanned.
    const int w = std::min(picture.width(), pockets.width());
    const int h = std::min(picture.height(), pockets.height());
    // last starts black and is not reset per row: a pocket before any white, yellow or aqua pixel
    // turns black, and one at the start of a row takes the colour the previous row ended with. In
    // a row yellow, silver, silver, both pockets become yellow.
    QRgb last = mapcolour::black;
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const QRgb* plain = reinterpret_cast<const QRgb*>(pockets.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (sameColour(plain[x], mapcolour::silver)) {
                // A repainted pocket neither changes last nor can be reported as blue.
                row[x] = 0xFF000000 | last;
                continue;
            }
            const QRgb c = row[x] & 0xFFFFFF;
            // Only the three status colours carry forward; black borders are passed over, so a
            // pocket just after a border takes the colour of the county before that border.
            if (c == mapcolour::aqua || c == mapcolour::yellow || c == mapcolour::white)
                last = c;
            else if (c == mapcolour::blue)
                out.blue = QPoint(x, y);
        }
    }
    return out;
}

QPoint lastBluePoint(const QImage& picture, QSize over) {
    QPoint blue(0, 0);
    const int w = std::min(picture.width(), over.width());
    const int h = std::min(picture.height(), over.height());
    // Each match replaces the one before, so the right-most blue pixel of the lowest row that has
    // one is returned.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgbAt(picture, x, y) == mapcolour::blue) blue = QPoint(x, y);
    return blue;
}

QStringList countyLabelLines(const MapCounty& c) {
    if (c.w == QLatin1String("*")) return {};
    // Only the exact code "LA" gets Parish, and any status other than "W" reads as confirmed.
    // County Adams with status "W" gives " Adams County " and " worked with <call> ".
    const QString kind = c.sigla == QLatin1String("LA") ? QStringLiteral(" Parish ") : QStringLiteral(" County ");
    const QString how = c.w == QLatin1String("W") ? QStringLiteral("worked with ") : QStringLiteral("confirmed by ");
    return {QStringLiteral(" ") + c.county + kind, QStringLiteral(" ") + how + c.call + QStringLiteral(" ")};
}

// Blue at (300, 40) gives (190, 40); blue at (80, 40) gives (0, 40).
QPoint labelOrigin(QPoint blue) { return QPoint(std::max(blue.x(), 110) - 110, blue.y()); }

void drawCountyLabel(QImage& picture, QPoint blue, const MapCounty& county) {
    const QStringList lines = countyLabelLines(county);
    if (lines.isEmpty()) return;
    QPainter p(&picture);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    // Exact blue pixels, as the map's own colours are exact.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(QColor::fromRgb(mapcolour::blue));
    const QFontMetrics fm(f);
    const QPoint at = labelOrigin(blue);
    // Two offsets are enough, as countyLabelLines returns either no lines or two.
    const int offsets[] = {4, 16};
    for (int i = 0; i < lines.size(); ++i) {
        // Each box is exactly as wide as its text, so the silver background covers only the words.
        const QRect box(at.x(), at.y() + offsets[i], fm.horizontalAdvance(lines[i]), fm.height());
        p.fillRect(box, QColor::fromRgb(mapcolour::silver));
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, lines[i]);
    }
}

QImage outlineMap(const QImage& map) {
    QImage out = map.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x] & 0xFFFFFF;
            // The alpha byte is stripped before comparing, and every result pixel is opaque black
            // or opaque white.
            row[x] = c == mapcolour::black || c == mapcolour::lime ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return out;
}

MapView mapView(QSize map) {
    MapView v;
    // A 900 x 600 map shows 750 x 600 and scrolls across but not down.
    v.size = map.boundedTo(QSize(kMapViewLimit, kMapViewLimit));
    v.scrollsAcross = map.width() > kMapViewLimit;
    v.scrollsDown = map.height() > kMapViewLimit;
    return v;
}

int mapWindowLeft(int mainLeft, int mainWidth, int screenWidth, int width) {
    const int right = mainLeft + mainWidth;
    // With the logging window at left 100 and width 800 (right edge 900), a 500-wide window goes
    // at 900 on a 1920-wide screen, but at 1280 - 500 = 780 on a 1280-wide screen.
    return screenWidth <= right + width ? screenWidth - width : right;
}

QString mapsFolder() { return core::programPath(QStringLiteral("MAPS")); }
QString passMapPath() { return core::resolvePath(mapsFolder(), QStringLiteral("pass.bmp")); }
QString stateMapPath(const QString& code) { return core::resolvePath(mapsFolder(), code + QStringLiteral(".bmp")); }

}  // namespace reports
