#pragma once

#include <QPolygonF>
#include <QSizeF>
#include <QTransform>

namespace pelio {

// A sheet that is bound along its left edge and rolled around a cylinder, seen from above.
//
// The sheet lies flat up to the cylinder's axis, climbs half-way round it, and lies flat again, back up, on top of
// itself. A point's depth is how far beyond the axis it lay before the sheet was lifted.
class CurlGeometry {
public:
    // `grip` is a point of the sheet's right edge and `tip` is where the hand wants it. The sheet does not tear: the
    // tip is kept within reach of the binding.
    CurlGeometry(QSizeF sheet, QPointF grip, QPointF tip);

    QSizeF sheet() const { return m_sheet; }
    QPointF tip() const { return m_tip; }
    double radius() const { return m_radius; }
    bool isFlat() const { return m_radius <= 0; }

    // Where the sheet stands upright and its back comes into sight, and where it leaves the cylinder again.
    double crestDepth() const;
    double topDepth() const;
    // No point of the sheet is further from the axis than this.
    double farthestDepth() const;

    // The point that lies `distance` from the axis, towards the side that is uncovered.
    QPointF acrossAxis(double distance) const { return m_axisPoint + m_normal * distance; }
    // Where a point of the flat sheet is seen.
    QPointF project(QPointF point) const;
    // The part of the flat sheet between two depths.
    QPolygonF band(double fromDepth, double toDepth) const;
    // The outline in which that part is seen. The depths must lie on one side of the crest.
    QPolygonF projectedBand(double fromDepth, double toDepth) const;
    // The affine map that agrees with `project` at both depths.
    QTransform bandTransform(double fromDepth, double toDepth) const;

private:
    double depth(QPointF point) const { return QPointF::dotProduct(point - m_axisPoint, m_normal); }
    double seenDistance(double depth) const;
    QPolygonF beyond(const QPolygonF& polygon, double limit, double side) const;

    QSizeF m_sheet;
    QPointF m_tip;
    QPointF m_axisPoint;
    QPointF m_normal{1, 0};
    double m_radius = 0;
};

} // namespace pelio
