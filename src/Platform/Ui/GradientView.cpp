/*
 * Paints a linear gradient into a view's rounded rectangle. setColors turns the colours into
 * gradient stops, setDirection keeps the two end points, and both ask for a redraw, in which draw
 * builds the brush from them.
 */
#include "Platform/Ui/GradientView.h"

#include <QPainter>

namespace pelio {

GradientView::GradientView(const QRectF& frame, const QList<QColor>& colors) : PaintedView(frame) {
    setUserInteractionEnabled(false);
    setColors(colors);
}

void GradientView::setColors(const QList<QColor>& colors, const QList<double>& locations) {
    // Three colours divide by 2, giving 0, 0.5 and 1; a single colour divides by 1 instead of 0.
    const auto steps = static_cast<double>(std::max<qsizetype>(colors.size() - 1, 1));
    m_stops.clear();
    for (qsizetype index = 0; index < colors.size(); ++index)
        m_stops.append({locations.value(index, static_cast<double>(index) / steps), colors[index]});
    setNeedsDisplay();
}

void GradientView::setDirection(QPointF start, QPointF end) {
    m_start = start;
    m_end = end;
    setNeedsDisplay();
}

void GradientView::draw(QPainter& painter, const QRectF& rect) {
    if (m_stops.isEmpty())
        return;
    QLinearGradient gradient(m_start, m_end);
    // Measures the end points as shares of the painted shape, so they hold at any size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(m_stops);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect, cornerRadius(), cornerRadius());
}

} // namespace pelio
