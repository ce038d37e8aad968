#pragma once
// Albers equal-area conic projection on the unit sphere; y grows southwards
// so that projected points map straight onto image rows.
#include <QPointF>
#include <QRectF>
#include <vector>

namespace mapgen {

class Albers {
public:
    // Central meridian, latitude of origin and the two standard parallels, in degrees.
    Albers(double lon0, double lat0, double parallel1, double parallel2);
    // A projection centred on the given extent, with standard parallels at
    // one sixth of its height from its top and bottom.
    static Albers fitting(const QRectF& lonLatExtent);
    QPointF project(QPointF lonLat) const;

private:
    double lon0_, n_, c_, rho0_;
};

// Bounding box of a set of points.
QRectF extentOf(const std::vector<QPointF>& points);

// Maps projected coordinates into pixels: a uniform scale and an offset.
struct PixelFit {
    double scale = 1;
    QPointF offset;
    QPointF apply(QPointF p) const { return p * scale + offset; }
};

}  // namespace mapgen
