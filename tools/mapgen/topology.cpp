/*
 * Turns TopoJSON text into a Topology. The arcs are decoded first, into absolute
 * longitude/latitude points. Then each named object's polygon and multi-polygon geometries are
 * kept as rings of arc references, each checked against the arc count. Rings become point lists
 * only later, through ringPoints or assembleRing, which join the referenced arcs end to end. Every
 * malformed part raises std::runtime_error through fail.
 */
#include "topology.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace mapgen {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// Each reference's arc index must be below arcCount so that the lookups in assembleRing stay
// within the arc list; a reference of -1 stands for arc 0 walked backwards.
std::vector<int> readRing(const QJsonArray& refs, int arcCount) {
    std::vector<int> ring;
    for (const QJsonValue& v : refs) {
        if (!v.isDouble()) fail(QStringLiteral("arc reference is not a number"));
        const int ref = v.toInt();
        if (arcIndex(ref) >= arcCount) fail(QStringLiteral("arc reference %1 out of range").arg(ref));
        ring.push_back(ref);
    }
    return ring;
}

}  // namespace

Topology parseTopology(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull()) fail(QStringLiteral("not JSON: ") + error.errorString());
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("type")).toString() != QStringLiteral("Topology")) fail(QStringLiteral("not a topology"));

    // These are identity values, so without a transform the positions are read as they stand.
    double sx = 1, sy = 1, tx = 0, ty = 0;
    const bool quantized = root.contains(QStringLiteral("transform"));
    if (quantized) {
        const QJsonObject t = root.value(QStringLiteral("transform")).toObject();
        const QJsonArray scale = t.value(QStringLiteral("scale")).toArray();
        const QJsonArray translate = t.value(QStringLiteral("translate")).toArray();
        if (scale.size() != 2 || translate.size() != 2) fail(QStringLiteral("bad transform"));
        sx = scale[0].toDouble();
        sy = scale[1].toDouble();
        tx = translate[0].toDouble();
        ty = translate[1].toDouble();
    }

    Topology topo;
    for (const QJsonValue& arcValue : root.value(QStringLiteral("arcs")).toArray()) {
        std::vector<QPointF> points;
        // The sums start at zero for each arc, and that is what makes its first position absolute.
        // For example, deltas (100, 50) and (3, -2) give (100, 50) and then (103, 48) before scale
        // and translate.
        double x = 0, y = 0;
        for (const QJsonValue& pv : arcValue.toArray()) {
            const QJsonArray p = pv.toArray();
            if (p.size() < 2) fail(QStringLiteral("bad arc position"));
            if (quantized) {
                // Quantized arcs store the first position absolutely and every
                // further one as the difference from the one before.
                x += p[0].toDouble();
                y += p[1].toDouble();
                points.emplace_back(x * sx + tx, y * sy + ty);
            } else {
                points.emplace_back(p[0].toDouble(), p[1].toDouble());
            }
        }
        // assembleRing skips the first point of each arc after the first, so a one-point arc would
        // add nothing to a ring.
        if (points.size() < 2) fail(QStringLiteral("arc with fewer than two positions"));
        topo.arcs.push_back(std::move(points));
    }

    const int arcCount = int(topo.arcs.size());
    const QJsonObject objects = root.value(QStringLiteral("objects")).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        // operator[] creates the object's list even when it ends up with no polygons, so object()
        // still finds the name.
        std::vector<TopoGeometry>& list = topo.objects[it.key()];
        for (const QJsonValue& gv : it.value().toObject().value(QStringLiteral("geometries")).toArray()) {
            const QJsonObject g = gv.toObject();
            TopoGeometry geo;
            geo.id = g.value(QStringLiteral("id")).toString();
            geo.name = g.value(QStringLiteral("properties")).toObject().value(QStringLiteral("name")).toString();
            const QString type = g.value(QStringLiteral("type")).toString();
            const QJsonArray arcs = g.value(QStringLiteral("arcs")).toArray();
            if (type == QStringLiteral("Polygon")) {
                for (const QJsonValue& r : arcs) geo.rings.push_back(readRing(r.toArray(), arcCount));
            } else if (type == QStringLiteral("MultiPolygon")) {
                for (const QJsonValue& poly : arcs)
                    for (const QJsonValue& r : poly.toArray()) geo.rings.push_back(readRing(r.toArray(), arcCount));
            } else {
                // This happens before the push, so such geometries leave no entry and the list's
                // indexes stop following the file's geometry order.
                continue;  // points, lines and empty geometries draw nothing
            }
            list.push_back(std::move(geo));
        }
    }
    return topo;
}

Topology readTopology(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
    return parseTopology(file.readAll());
}

std::vector<QPointF> Topology::ringPoints(const std::vector<int>& ring) const { return assembleRing(arcs, ring); }

std::vector<QPointF> assembleRing(const std::vector<std::vector<QPointF>>& arcs, const std::vector<int>& ring) {
    std::vector<QPointF> out;
    for (int ref : ring) {
        const std::vector<QPointF>& arc = arcs[arcIndex(ref)];
        const bool reversed = ref < 0;
        const size_t n = arc.size();
        // After the first arc, index 0 is skipped because it repeats the previous arc's last
        // point; reversed arcs are read from the end. For example, with arc 0 = A,B,C and arc 1 =
        // C,D,A, ring [0, 1] gives A,B,C,D,A and ring [~1, ~0] gives A,D,C,B,A.
        for (size_t i = out.empty() ? 0 : 1; i < n; ++i) out.push_back(arc[reversed ? n - 1 - i : i]);
    }
    return out;
}

const std::vector<TopoGeometry>& Topology::object(const QString& name) const {
    const auto it = objects.find(name);
    // fail is noreturn, so the dereference below runs only for a name that was found.
    if (it == objects.end()) fail(QStringLiteral("no object ") + name);
    return it->second;
}

}  // namespace mapgen
