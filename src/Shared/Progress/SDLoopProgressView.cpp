/*
 * Paints a thin full ring and, over it, a thick arc whose length follows the stored progress.
 * setProgress clamps the value and asks for a repaint, and draw derives the geometry from the
 * rectangle it is given.
 */
#include "Shared/Progress/SDLoopProgressView.h"

#include "Shared/Theme/PLVAppThemeManager.h"

#include <QPainterPath>
#include <QtMath>

namespace pelio {

namespace {

constexpr double kTrackWidth = 0.5;
constexpr double kArcWidth = 3;
constexpr double kArcInset = 2;
constexpr double kLeastSweep = qRadiansToDegrees(0.05); // leaves a dot at 0
constexpr double kTopAngle = 90;

} // namespace

SDLoopProgressView::SDLoopProgressView(const QRectF& frame) : PaintedView(frame) {
    setUserInteractionEnabled(false);
}

void SDLoopProgressView::setProgress(double progress) {
    // The comparison is false for NaN too, so NaN and negative values become 0, while 1.7 becomes
    // 1.
    m_progress = progress > 0 ? std::min(progress, 1.0) : 0;
    setNeedsDisplay();
}

void SDLoopProgressView::draw(QPainter& painter, const QRectF& rect) {
    const QColor color = themeColor("AppCommonThemeColor", 1);
    const double radius = std::min(rect.width(), rect.height()) / 2;
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath track;
    track.addEllipse(rect.center(), radius - kTrackWidth, radius - kTrackWidth);
    painter.strokePath(track, QPen(color, kTrackWidth));

    QRectF circle(0, 0, 2 * (radius - kArcInset), 2 * (radius - kArcInset));
    circle.moveCenter(rect.center());
    QPainterPath arc;
    arc.arcMoveTo(circle, kTopAngle);
    // Qt counts angles anticlockwise, so the sweep is negated to run clockwise: a progress of 0.25
    // gives about -(90 + 2.9) degrees, ending just past three o'clock.
    arc.arcTo(circle, kTopAngle, -(m_progress * 360 + kLeastSweep));
    painter.strokePath(arc, QPen(color, kArcWidth, Qt::SolidLine, Qt::RoundCap));
}

} // namespace pelio
