/*
 * Builds the Alaska judicial-district page. readAlaskaListText takes the list text out of a Qt
 * Designer form. fillAlaskaBoroughs uses it to reorder the district entries in list order and
 * refill their boroughs. drawAlaskaDistrictMap colours each census area by its entry's fips codes
 * and colour. alaskaPageHtml lays the picture beside the grouped list. Any inconsistency in the
 * inputs ends the work with std::runtime_error through fail.
 */
#include "alaska_page.h"

#include "palette.h"
#include "projection.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace mapgen {

namespace {

// Always throws, so a function may end on a call to it without a return, as readAlaskaListText
// does.
[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// The map and the list stand side by side in the 1030 x 730 window the list places.
constexpr int kMapWidth = 540;
// The projected outline is scaled to fit inside this box, the margin included on each side.
constexpr int kMapHeight = 400;
constexpr int kMapMargin = 8;

}  // namespace

QString readAlaskaListText(const QString& uiPath) {
    QFile file(uiPath);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + uiPath);
    QXmlStreamReader xml(&file);
    // The memo's text is the <string> of its plainText property.
    bool inMemo = false, inText = false;
    // depth counts open elements, so the memo ends only at the end tag matching its own start, not
    // at the end of a nested element.
    int memoDepth = 0, depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = xml.name();
            const auto attribute = xml.attributes().value(QStringLiteral("name"));
            if (name == QStringLiteral("widget") && attribute == QStringLiteral("Memo1")) {
                inMemo = true;
                memoDepth = depth;
            } else if (inMemo && name == QStringLiteral("property")) {
                // inText is reset at each property inside the memo, so only a string under
                // plainText is returned.
                inText = attribute == QStringLiteral("plainText");
            } else if (inText && name == QStringLiteral("string")) {
                return xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inMemo && depth == memoDepth) inMemo = false;
            --depth;
        }
    }
    // Reaching the end means either malformed XML or a form without the memo's text.
    if (xml.hasError()) fail(uiPath + QStringLiteral(": ") + xml.errorString());
    fail(uiPath + QStringLiteral(" holds no text of the list Memo1"));
}

// Each non-blank trimmed line either names a district, which starts a group, or is a borough of
// the latest one. For example, "First\nA\nB\nSecond\nC" gives First {A, B} and Second {C}. Entries
// keep their other fields, but their old boroughs are dropped.
void fillAlaskaBoroughs(const QString& listText, std::vector<AlaskaDistrictEntry>& districts) {
    std::vector<AlaskaDistrictEntry> ordered;
    for (const QString& line : listText.split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.isEmpty()) continue;
        const auto heading = std::find_if(districts.begin(), districts.end(),
                                          [&](const AlaskaDistrictEntry& d) { return d.district == text; });
        if (heading != districts.end()) {
            ordered.push_back(*heading);
            ordered.back().boroughs.clear();
            // Erasing the entry marks it as taken, so a repeat is caught by the next test, and any
            // name the list never gave is left behind for the check after the loop.
            districts.erase(heading);
        } else if (std::any_of(ordered.begin(), ordered.end(), [&](const AlaskaDistrictEntry& d) { return d.district == text; })) {
            fail(QStringLiteral("the Alaska list names the district ") + text + QStringLiteral(" twice"));
        } else if (ordered.empty()) {
            fail(QStringLiteral("the Alaska list names ") + text + QStringLiteral(" before any district"));
        } else {
            ordered.back().boroughs << text;
        }
    }
    if (!districts.empty()) fail(QStringLiteral("the Alaska list lacks the district ") + districts.front().district);
    for (const AlaskaDistrictEntry& d : ordered)
        if (d.boroughs.isEmpty()) fail(QStringLiteral("the Alaska list names no borough under ") + d.district);
    districts = std::move(ordered);
}

QImage drawAlaskaDistrictMap(const Topology& topology, const std::vector<AlaskaDistrictEntry>& districts) {
    // QHash::insert replaces, so a code listed under two districts ends with the later one.
    QHash<QString, int> districtOf;
    for (size_t d = 0; d < districts.size(); ++d)
        for (const QString& fips : districts[d].fips) districtOf.insert(fips, int(d));

    struct Area {
        int district;
        const TopoGeometry* geometry;
    };
    std::vector<Area> areas;
    // Only areas with a district and at least one ring are drawn.
    for (const TopoGeometry& g : topology.object(QStringLiteral("counties")))
        if (districtOf.contains(g.id) && !g.rings.empty()) areas.push_back({districtOf.value(g.id), &g});
    for (const auto& [fips, district] : districtOf.asKeyValueRange())
        if (std::none_of(areas.begin(), areas.end(), [&](const Area& a) { return a.geometry->id == fips; }))
            fail(QStringLiteral("no outline for the Census area ") + fips);

    // Arc index -> districts of the areas on its sides.
    std::map<int, std::vector<int>> arcDistricts;
    // An arc gets one entry per reference from a drawn area, so a shared border gets two and a
    // coast arc one.
    for (const Area& a : areas)
        for (const auto& ring : a.geometry->rings)
            for (int ref : ring) arcDistricts[arcIndex(ref)].push_back(a.district);

    // The Aleutians reach past the 180th meridian: their western longitudes go east of it.
    const auto lonLat = [](QPointF p) {
        // Negative longitudes get 360 added, so the range stays continuous across the 180th
        // meridian. For example, -179.5 becomes 180.5, beside 179.5.
        if (p.x() < 0) p.rx() += 360;
        return p;
    };
    std::vector<QPointF> all;
    for (const auto& [arc, sides] : arcDistricts)
        for (const QPointF& p : topology.arcs[arc]) all.push_back(lonLat(p));
    const Albers albers = Albers::fitting(extentOf(all));
    // Indexed by arc number for every arc in the topology; arcs no drawn area uses stay empty.
    std::vector<std::vector<QPointF>> pixels(topology.arcs.size());
    all.clear();
    for (const auto& [arc, sides] : arcDistricts)
        for (const QPointF& p : topology.arcs[arc]) {
            pixels[arc].push_back(albers.project(lonLat(p)));
            all.push_back(pixels[arc].back());
        }
    const QRectF extent = extentOf(all);
    PixelFit fit;
    // The smaller of the two ratios keeps the whole outline inside the box. An extent of 1000 x
    // 500 gives min(524/1000, 384/500) = 0.524. The offset then moves the extent's top-left to (8,
    // 8).
    fit.scale = std::min((kMapWidth - 2 * kMapMargin) / extent.width(), (kMapHeight - 2 * kMapMargin) / extent.height());
    fit.offset = QPointF(kMapMargin - extent.left() * fit.scale, kMapMargin - extent.top() * fit.scale);
    for (const auto& [arc, sides] : arcDistricts)
        for (QPointF& p : pixels[arc]) p = fit.apply(p);

    // The image is only as large as the scaled outline plus margins. With the 0.524 scale it is
    // 540 x 278, not 540 x 400.
    const int width = int(std::ceil(extent.width() * fit.scale)) + 2 * kMapMargin;
    const int height = int(std::ceil(extent.height() * fit.scale)) + 2 * kMapMargin;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(colour::background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Area& a : areas) {
        QPainterPath path;
        // Odd-even filling lets an area's inner rings cut holes in it.
        path.setFillRule(Qt::OddEvenFill);
        for (const auto& ring : a.geometry->rings) {
            const std::vector<QPointF> points = assembleRing(pixels, ring);
            path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
            path.closeSubpath();
        }
        painter.fillPath(path, districts[size_t(a.district)].colour);
    }
    // Borders inside a district first, then those between districts and the coast over them.
    const auto drawArcs = [&](bool districtBorder, const QPen& pen) {
        painter.setPen(pen);
        for (const auto& [arc, sides] : arcDistricts) {
            // An arc is a district border when only one area uses it (coast or edge) or when its
            // sides lie in different districts.
            const bool edge = sides.size() == 1 ||
                              std::any_of(sides.begin(), sides.end(), [&, &s = sides](int d) { return d != s.front(); });
            if (edge != districtBorder) continue;
            painter.drawPolyline(QPolygonF(QList<QPointF>(pixels[arc].begin(), pixels[arc].end())));
        }
    };
    // Thin grey inner borders are drawn first, so the heavier district borders cover them where
    // they meet.
    drawArcs(false, QPen(QColor(90, 90, 90), 0.6));
    drawArcs(true, QPen(Qt::black, 1.3));
    painter.end();
    return image;
}

// Both %1 markers receive the escaped title, since arg replaces every occurrence of the lowest
// marker.
QByteArray alaskaPageHtml(const std::vector<AlaskaDistrictEntry>& districts, const QString& imageName, QSize imageSize) {
    const QString title = QString::fromLatin1(kAlaskaPageTitle);
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                "body { font-family: sans-serif; margin: 12px 16px; color: #1a1a1a; background: #ffffff; }\n"
                "h1 { font-size: 20px; margin: 0 0 6px 0; }\n"
                "p { margin: 0 0 10px 0; font-size: 13px; }\n"
                ".page { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; }\n"
                ".districts { columns: 2; column-gap: 20px; width: 420px; font-size: 13px; }\n"
                ".district { break-inside: avoid; margin: 0 0 10px 0; }\n"
                "h2 { font-size: 13px; margin: 0 0 3px 0; white-space: nowrap; }\n"
                ".swatch { display: inline-block; width: 12px; height: 12px; margin-right: 6px; "
                "border: 1px solid #000000; vertical-align: -1px; }\n"
                "ul { margin: 0; padding-left: 18px; }\n"
                ".source { font-size: 11px; color: #555555; margin-top: 10px; }\n"
                "</style>\n</head>\n<body>\n<h1>%1</h1>\n"
                "<p>For the USA-CA award Alaska counts as four counties, its judicial districts. "
                "A QSO with a borough or census area counts for the district it is listed under.</p>\n"
                "<div class=\"page\">\n")
                .arg(title.toHtmlEscaped());
    // The width and height come from the drawn image, so the page reserves its space before the
    // picture loads.
    html += QStringLiteral("<img id=\"map\" src=\"%1\" width=\"%2\" height=\"%3\" "
                           "alt=\"Map of Alaska's boroughs and census areas coloured by judicial district\">\n")
                .arg(imageName.toHtmlEscaped())
                .arg(imageSize.width())
                .arg(imageSize.height());
    html += QStringLiteral("<div class=\"districts\">\n");
    for (const AlaskaDistrictEntry& d : districts) {
        html += QStringLiteral("<div class=\"district\">\n<h2><span class=\"swatch\" style=\"background: %1\"></span>%2</h2>\n<ul>\n")
                    .arg(d.colour.name(), d.district.toHtmlEscaped());
        for (const QString& b : d.boroughs) html += QStringLiteral("<li>%1</li>\n").arg(b.toHtmlEscaped());
        html += QStringLiteral("</ul>\n</div>\n");
    }
    html += QStringLiteral(
        "</div>\n</div>\n"
        "<p class=\"source\">The map shows the boroughs and census areas of the U.S. Census Bureau's cartographic "
        "boundaries of 2017 (public domain). The list keeps the older names of some areas that were renamed or "
        "divided before then.</p>\n</body>\n</html>\n");
    return html.toUtf8();
}

}  // namespace mapgen
