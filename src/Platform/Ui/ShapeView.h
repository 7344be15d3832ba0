#pragma once

#include "Platform/Ui/View.h"

#include <QPainterPath>
#include <QPen>

namespace pelio {

// Fills and strokes a path given in the view's points, even beyond its bounds. It takes no touches.
class ShapeView : public PaintedView {
public:
    explicit ShapeView(const QRectF& frame = {});

    QPainterPath path() const { return m_path; }
    void setPath(const QPainterPath& path);
    void setFillColor(const QColor& color); // clear at first
    void setStroke(const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap);
    void setStrokeColor(const QColor& color);
    void setPen(const QPen& pen); // for dashes and joins

    // The share of the path's length that is stroked; it can be animated.
    double strokeEnd() const;
    void setStrokeEnd(double end);

    // A circle that starts at the top and runs clockwise, as a progress ring does.
    static QPainterPath ring(const QRectF& rect);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    QMarginsF drawingOverflow() const override;

private:
    QPainterPath m_path;
    QColor m_fillColor = Qt::transparent;
    QPen m_pen{Qt::NoPen};
};

} // namespace pelio
