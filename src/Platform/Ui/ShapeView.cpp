/*
 * Paints one path with a fill and a pen, and can end the stroke part of the way along. Path, fill
 * and pen are plain fields whose setters ask for a repaint. The stroke's end is a motion channel
 * instead: the setter and getter work on its own value, while `draw` takes the value shown at that
 * moment.
 */
#include "Platform/Ui/ShapeView.h"

#include "Platform/Ui/Internal/ViewMotion.h"

#include <QPainter>

namespace pelio {
namespace {

// Curves are measured as polygons this many times larger, which keeps small ones round.
constexpr double kFlatteningScale = 8;

QPainterPath leadingPart(const QPainterPath& path, double share) {
    QPainterPath part;
    // The length still to go, used up across the subpaths in their order.
    double left = path.length() * share;
    for (const QPolygonF& polygon : path.toSubpathPolygons(QTransform::fromScale(kFlatteningScale, kFlatteningScale))) {
        part.moveTo(polygon.first() / kFlatteningScale);
        for (qsizetype index = 1; index < polygon.size(); ++index) {
            const QLineF step(polygon[index - 1] / kFlatteningScale, polygon[index] / kFlatteningScale);
            if (step.length() >= left) {
                // The step in which the length runs out is cut: with 4 left of a step of 10 it
                // ends at 0.4.
                part.lineTo(step.pointAt(left / step.length()));
                return part;
            }
            part.lineTo(step.p2());
            left -= step.length();
        }
    }
    return part;
}

} // namespace

ShapeView::ShapeView(const QRectF& frame) : PaintedView(frame) {
    setUserInteractionEnabled(false);
}

void ShapeView::setPath(const QPainterPath& path) {
    m_path = path;
    setNeedsDisplay();
}

void ShapeView::setFillColor(const QColor& color) {
    m_fillColor = color;
    setNeedsDisplay();
}

void ShapeView::setStroke(const QColor& color, double width, Qt::PenCapStyle cap) {
    setPen(QPen(color, width, Qt::SolidLine, cap, Qt::RoundJoin));
}

void ShapeView::setStrokeColor(const QColor& color) {
    QPen pen = m_pen;
    pen.setColor(color);
    // Without a style the pen would draw nothing, whatever its colour.
    if (pen.style() == Qt::NoPen)
        pen.setStyle(Qt::SolidLine);
    setPen(pen);
}

void ShapeView::setPen(const QPen& pen) {
    m_pen = pen;
    setNeedsDisplay();
}

double ShapeView::strokeEnd() const {
    return motion().own()[Channel::StrokeEnd];
}

void ShapeView::setStrokeEnd(double end) {
    motion().set({{Channel::StrokeEnd, std::clamp(end, 0.0, 1.0)}});
}

QPainterPath ShapeView::ring(const QRectF& rect) {
    QPainterPath path;
    // Starts at the top and runs clockwise, so a stroke end of 0.25 draws from twelve to three
    // o'clock.
    path.arcMoveTo(rect, 90);
    path.arcTo(rect, 90, -360);
    return path;
}

void ShapeView::draw(QPainter& painter, const QRectF&) {
    painter.fillPath(m_path, m_fillColor);
    const double end = motion().shown()[Channel::StrokeEnd];
    // A complete stroke uses the path itself, with its true curves and closed joins. At 0 not even
    // a cap is drawn.
    if (end > 0 && m_pen.style() != Qt::NoPen)
        painter.strokePath(end >= 1 ? m_path : leadingPart(m_path, end), m_pen);
}

QMarginsF ShapeView::drawingOverflow() const {
    const QRectF own(QPointF(), shownFrame().size());
    // Grows the path by the whole pen width, though a stroke reaches only half of it to each side;
    // the rest leaves room for caps. A path that fills its view, with a pen of 4, gives 4 on every
    // side.
    const QRectF reach = m_path.controlPointRect() + (QMarginsF() + m_pen.widthF());
    return {std::max(0.0, -reach.left()), std::max(0.0, -reach.top()), std::max(0.0, reach.right() - own.right()),
            std::max(0.0, reach.bottom() - own.bottom())};
}

} // namespace pelio
