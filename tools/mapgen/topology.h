#pragma once
// Reading a TopoJSON topology: the shared arcs decoded from their quantized,
// delta-encoded form, and the polygon geometries of each object as arc references.
#include <QPointF>
#include <QString>
#include <map>
#include <vector>

namespace mapgen {

// One polygon or multi-polygon: all its rings, each a list of arc references
// (n means arc n, ~n means arc n walked backwards).
struct TopoGeometry {
    QString id;
    QString name;
    std::vector<std::vector<int>> rings;
};

struct Topology {
    std::vector<std::vector<QPointF>> arcs;  // longitude, latitude
    std::map<QString, std::vector<TopoGeometry>> objects;

    // The points of one ring in order, each shared arc end written once.
    std::vector<QPointF> ringPoints(const std::vector<int>& ring) const;
    // The geometries of a named object; throws when the object is missing.
    const std::vector<TopoGeometry>& object(const QString& name) const;
};

// Parses TopoJSON text; throws std::runtime_error on anything it cannot read.
Topology parseTopology(const QByteArray& json);
Topology readTopology(const QString& path);

// The points of a ring made of the given arcs, each shared arc end written once.
std::vector<QPointF> assembleRing(const std::vector<std::vector<QPointF>>& arcs, const std::vector<int>& ring);

// Index of the arc a reference points to.
inline int arcIndex(int ref) { return ref >= 0 ? ref : ~ref; }

}  // namespace mapgen
