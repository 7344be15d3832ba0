/*
 * Draws a ring of fading spokes and moves the brightest one round with a repeating timer. The
 * timer runs only while the spinner is both started and in a window, so starting, stopping and
 * window changes all go through updateTimer.
 */
#include "Platform/Ui/Spinner.h"

#include "Platform/Ui/Colors.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr int kSpokes = 12;
constexpr Duration kSpokeInterval = 80ms;
constexpr double kFaintest = 0.2;

} // namespace

Spinner::Spinner(Style style)
    : m_color(style == Style::Gray ? colorWithHex(0x808080) : QColor(Qt::white)),
      m_diameter(style == Style::WhiteLarge ? 37 : 20) {
    setSize({m_diameter, m_diameter});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void Spinner::setColor(const QColor& color) {
    m_color = color;
    setNeedsDisplay();
}

void Spinner::startAnimating() {
    m_spinning = true;
    setHidden(false);
    updateTimer();
}

void Spinner::stopAnimating() {
    m_spinning = false;
    setHidden(true);
    updateTimer();
}

void Spinner::didMoveToWindow() {
    updateTimer();
}

void Spinner::updateTimer() {
    // Cancelled before the test, so that the early return leaves no timer running.
    m_timer.cancel();
    if (!m_spinning || !isInWindow())
        return;
    m_timer = every(kSpokeInterval, this, [this] {
        m_leadingSpoke = (m_leadingSpoke + 1) % kSpokes;
        // The wheel keeps its step while it can't be seen; only the repaint is saved.
        if (isVisible())
            setNeedsDisplay();
    });
}

void Spinner::draw(QPainter& painter, const QRectF& rect) {
    const double radius = m_diameter / 2;
    const double thickness = m_diameter / 11;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.rotate(360.0 * m_leadingSpoke / kSpokes);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Spoke 0 has full strength, spoke 6 has 0.4, and from spoke 8 on it stays at 0.2. The
        // painter turns backwards between spokes, so the faint ones trail the leading one.
        const double strength = std::max(kFaintest, 1 - 1.2 * spoke / kSpokes);
        painter.setPen(QPen(withAlpha(m_color, m_color.alphaF() * strength), thickness, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.54), QPointF(0, -radius + thickness / 2));
        painter.rotate(-360.0 / kSpokes);
    }
}

} // namespace pelio
