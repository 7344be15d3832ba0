/*
 * Keeps a blurred picture of what lies behind the view and paints it under the tint. A new radius,
 * a layout, entering a window and the timer all lead to refresh, which queues the capture on the
 * main queue and then asks for a repaint; draw only uses the stored picture.
 */
#include "Platform/Ui/BlurView.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/Internal/Snapshot.h"

#include <QPainter>

namespace pelio {
namespace {

// The backdrop needs no more pixels than this across one blur radius.
constexpr double kPixelsPerRadius = 4;

} // namespace

BlurView::BlurView(const QRectF& frame) : PaintedView(frame) {
    setClipsToBounds(true);
}

void BlurView::setBlurRadius(double radius) {
    m_blurRadius = radius;
    refresh();
}

void BlurView::setTintColor(const QColor& color) {
    m_tintColor = color;
    setNeedsDisplay();
}

void BlurView::refresh() {
    // Taken on the next turn, when whoever is building the screen has finished.
    if (!isInWindow() || std::exchange(m_refreshIsDue, true))
        return;
    onMain(this, [this] {
        // Cleared before the window check: if it stayed set after the view had left its window,
        // all later refreshes would be dropped.
        m_refreshIsDue = false;
        if (!isInWindow())
            return;
        const bool blurs = m_blurRadius > 0;
        // At radius 12 the factor is 4 / 12, a third; up to radius 4 it stays 1.
        m_backdrop = blurs
                         ? blurredImage(backdropOf(this, std::min(1.0, kPixelsPerRadius / m_blurRadius)), m_blurRadius)
                         : QImage();
        setNeedsDisplay();
    });
}

void BlurView::setRefreshInterval(Duration interval) {
    m_interval = interval;
    // Leaving the window cancels the timer but keeps m_interval, from which didMoveToWindow starts
    // it again.
    if (isInWindow() && interval > 0ms)
        m_refreshTimer = every(interval, this, [this] { refresh(); });
    else
        m_refreshTimer.cancel();
}

void BlurView::draw(QPainter& painter, const QRectF& rect) {
    if (!m_backdrop.isNull())
        painter.drawImage(rect, m_backdrop);
    painter.fillRect(rect, m_tintColor);
}

void BlurView::layoutSubviews() {
    refresh();
}

void BlurView::didMoveToWindow() {
    setRefreshInterval(m_interval);
    refresh();
}

} // namespace pelio
