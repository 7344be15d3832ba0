/*
 * Paints three lines that become a cross as m_crossShare goes from 0 to 1; morph animates that
 * share and draw derives everything from it.
 */
#include "Modules/BookShelfClasses/BookShelfViews/LinesToCrossIcon.h"

#include <QPainter>

#include <cmath>

namespace pelio {
namespace {

constexpr double kHalfLength = 9;
constexpr double kLineGap = 6;

} // namespace

LinesToCrossIcon::LinesToCrossIcon(const QRectF& frame) : PaintedView(frame) {
    setUserInteractionEnabled(false);
}

void LinesToCrossIcon::morph(bool toCross) {
    // Starts from the present share, so a change of direction halfway continues from there without
    // a jump.
    m_animator.start({.duration = 300ms}, [this, from = m_crossShare, to = toCross ? 1.0 : 0.0](double progress) {
        m_crossShare = std::lerp(from, to, progress);
        setNeedsDisplay();
    });
}

void LinesToCrossIcon::draw(QPainter& painter, const QRectF& rect) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (const int line : {-1, 0, 1}) {
        painter.save();
        // Halfway, at 0.5, the outer lines are 3 from the centre and turned 22.5 degrees in
        // opposite directions, and the middle one is half faded. Moving before rotating turns each
        // line about its own centre.
        painter.translate(rect.center() + QPointF(0, line * kLineGap * (1 - m_crossShare)));
        painter.rotate(-line * 45 * m_crossShare);
        painter.setOpacity(line == 0 ? 1 - m_crossShare : 1);
        painter.drawLine(QPointF(-kHalfLength, 0), QPointF(kHalfLength, 0));
        painter.restore();
    }
}

} // namespace pelio
