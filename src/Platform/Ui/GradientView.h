#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// A linear gradient, at first from top to bottom. It takes no touches.
class GradientView : public PaintedView {
public:
    explicit GradientView(const QRectF& frame = {}, const QList<QColor>& colors = {});

    // Locations run from 0 to 1; without them the colours are evenly spread.
    void setColors(const QList<QColor>& colors, const QList<double>& locations = {});
    // As shares of the size: (0, 0) to (1, 0) runs from left to right.
    void setDirection(QPointF start, QPointF end);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    QGradientStops m_stops;
    QPointF m_start{0, 0};
    QPointF m_end{0, 1};
};

} // namespace pelio
