/*
 * Projects longitude/latitude in degrees with the Albers equal-area conic formulas: the
 * constructor derives n, C and rho0 from the standard parallels, and project turns each point into
 * polar coordinates on the cone.
 */
#include "projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapgen {

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}  // namespace

Albers::Albers(double lon0, double lat0, double parallel1, double parallel2) : lon0_(lon0) {
    const double s1 = std::sin(radians(parallel1));
    const double s2 = std::sin(radians(parallel2));
    n_ = (s1 + s2) / 2;
    const double c1 = std::cos(radians(parallel1));
    c_ = c1 * c1 + 2 * n_ * s1;
    rho0_ = std::sqrt(c_ - 2 * n_ * std::sin(radians(lat0))) / n_;
}

Albers Albers::fitting(const QRectF& e) {
    // An extent spanning latitudes 30 to 48 gives sixth 3, parallels 33 and 45, and origin
    // latitude 39.
    const double sixth = e.height() / 6;
    return Albers(e.center().x(), e.center().y(), e.top() + sixth, e.bottom() - sixth);
}

QPointF Albers::project(QPointF lonLat) const {
    // max(0, ...) keeps rounding from giving the square root a negative argument.
    const double rho = std::sqrt(std::max(0.0, c_ - 2 * n_ * std::sin(radians(lonLat.y())))) / n_;
    const double theta = n_ * radians(lonLat.x() - lon0_);
    // y is negated so north is up when y grows down the image.
    return {rho * std::sin(theta), -(rho0_ - rho * std::cos(theta))};
}

QRectF extentOf(const std::vector<QPointF>& points) {
    if (points.empty()) return {};
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}  // namespace mapgen
