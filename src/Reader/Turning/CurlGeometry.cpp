/*
 * Turns a grip and a tip into a fold across the sheet and maps flat points, bands and outlines to
 * where they are seen. The constructor fixes the axis, its normal and the radius; the other
 * methods only read them. They work in depth along the normal: bands are cut from the flat
 * rectangle by depth, and seenDistance gives each depth its place as seen from above.
 */
#include "Reader/Turning/CurlGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelio {
namespace {

using std::numbers::pi;

constexpr double kWidestRadius = 26;
// A corner that is barely lifted rolls tightly.
constexpr double kRadiusPerPull = 0.16;
constexpr double kLeastPull = 0.5;
constexpr double kOutlineStep = 4;

double length(QPointF vector) {
    return std::hypot(vector.x(), vector.y());
}

QPointF withinReach(QPointF point, QPointF anchor, double reach) {
    const double distance = length(point - anchor);
    return distance > reach ? anchor + (point - anchor) * (reach / distance) : point;
}

} // namespace

CurlGeometry::CurlGeometry(QSizeF sheet, QPointF grip, QPointF tip) : m_sheet(sheet), m_axisPoint(grip) {
    for (const QPointF bindingEnd : {QPointF(0, 0), QPointF(0, sheet.height())})
        tip = withinReach(tip, bindingEnd, length(grip - bindingEnd));
    m_tip = tip;

    const double pull = length(grip - tip);
    // So short a pull gives no usable direction, and at zero the division below would fail. The
    // radius stays 0, which is what isFlat() tests.
    if (pull < kLeastPull)
        return;

    m_normal = (grip - tip) / pull;
    // A pull of 100 gives radius 16 and a half turn of 50.27. The grip then lies at depth 75.13
    // and is seen at about -24.9, exactly 100 back, on the tip.
    m_radius = std::min(kWidestRadius, pull * kRadiusPerPull);
    // Half a turn of the cylinder uses up paper without carrying the grip any further.
    m_axisPoint = grip - m_normal * (pull + topDepth()) / 2;
}

double CurlGeometry::crestDepth() const {
    return m_radius * pi / 2;
}

double CurlGeometry::topDepth() const {
    return m_radius * pi;
}

double CurlGeometry::farthestDepth() const {
    return 2 * (m_sheet.width() + m_sheet.height());
}

double CurlGeometry::seenDistance(double depth) const {
    // Without the flat test, a radius of 0 would fold everything beyond the axis back over the
    // sheet.
    if (depth <= 0 || isFlat())
        return depth;
    // On the cylinder the distance grows to one radius at the crest and returns to 0 at the top;
    // beyond that it is negative, back over the flat part.
    return depth < topDepth() ? m_radius * std::sin(depth / m_radius) : topDepth() - depth;
}

QPointF CurlGeometry::project(QPointF point) const {
    const double pointDepth = depth(point);
    return point + m_normal * (seenDistance(pointDepth) - pointDepth);
}

// Cuts a convex polygon at a depth and keeps the deeper (side 1) or the shallower (side -1) part.
QPolygonF CurlGeometry::beyond(const QPolygonF& polygon, double limit, double side) const {
    QPolygonF kept;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF from = polygon[i];
        const QPointF to = polygon[(i + 1) % polygon.size()];
        const double fromExcess = (depth(from) - limit) * side;
        const double toExcess = (depth(to) - limit) * side;
        if (fromExcess >= 0)
            kept << from;
        // The signs differ here, so the divisor cannot be 0. Excesses of 30 and -10 put the cut at
        // 0.75 of the edge.
        if ((fromExcess < 0) != (toExcess < 0))
            kept << from + (to - from) * (fromExcess / (fromExcess - toExcess));
    }
    return kept;
}

QPolygonF CurlGeometry::band(double fromDepth, double toDepth) const {
    const QRectF rect({}, m_sheet);
    const QPolygonF corners({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
    return beyond(beyond(corners, fromDepth, 1), toDepth, -1);
}

QPolygonF CurlGeometry::projectedBand(double fromDepth, double toDepth) const {
    const QPolygonF flat = band(fromDepth, toDepth);
    QPolygonF seen;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        const QPointF from = flat[i];
        const QPointF to = flat[(i + 1) % flat.size()];
        seen << project(from);

        // An edge bends only where it lies on the cylinder.
        const double rise = depth(to) - depth(from);
        const double bendStart = std::clamp(depth(from), 0.0, topDepth());
        const double bendEnd = std::clamp(depth(to), 0.0, topDepth());
        // Zero when the edge misses the cylinder or crosses less than one step of it. Otherwise
        // the edge's depth changes by at least a step, so dividing by the rise is sound.
        const int steps = static_cast<int>(std::abs(bendEnd - bendStart) / kOutlineStep);
        for (int step = 0; steps > 0 && step <= steps; ++step) {
            const double stepDepth = std::lerp(bendStart, bendEnd, static_cast<double>(step) / steps);
            seen << project(from + (to - from) * ((stepDepth - depth(from)) / rise));
        }
    }
    return seen;
}

QTransform CurlGeometry::bandTransform(double fromDepth, double toDepth) const {
    const QTransform fromAxis(m_normal.x(), m_normal.y(), -m_normal.y(), m_normal.x(), m_axisPoint.x(),
                              m_axisPoint.y());
    // The two depths must differ. Past the top the scale is -1, which mirrors the paper.
    const double scale = (seenDistance(toDepth) - seenDistance(fromDepth)) / (toDepth - fromDepth);
    const QTransform acrossBand(scale, 0, 0, 1, seenDistance(fromDepth) - scale * fromDepth, 0);
    // QTransform applies the left factor first: into axis coordinates, where x is depth, then the
    // scaling, then back to the sheet.
    return fromAxis.inverted() * acrossBand * fromAxis;
}

} // namespace pelio
