/*
 * Draws the local time in the middle of the strip and the battery, where the device reports one,
 * at its right end. A timer that sets itself again asks for a redraw at each new minute.
 */
#include "Platform/Ui/Internal/StatusBar.h"

#include "Platform/System/Device.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/StyledText.h"

#include <QPainter>

namespace pelio {
namespace {

void drawBattery(QPainter& painter, const QRectF& strip, const BatteryState& battery, const QColor& color) {
    const QRectF shell(strip.right() - 31.5, 5.5, 22, 9);
    painter.setPen(QPen(withAlpha(color, 0.5), 1));
    painter.drawRoundedRect(shell, 2, 2);

    QRectF charge = shell.adjusted(1.5, 1.5, -1.5, -1.5);
    // The inside of the shell is 22 - 2 * 1.5 = 19 points wide, so a level of 0.5 fills 9.5.
    charge.setWidth(charge.width() * battery.level);
    painter.fillRect(charge, battery.charging ? kAccentColor : color);
    painter.fillRect(QRectF(shell.right() + 1, 8.5, 1.5, 3), withAlpha(color, 0.5));
}

} // namespace

StatusBar::StatusBar() : PaintedView({0, 0, screenWidth(), kStatusBarHeight}) {
    redrawNextMinute();
}

void StatusBar::setStyle(StatusBarStyle style) {
    if (std::exchange(m_style, style) != style)
        setNeedsDisplay();
}

void StatusBar::redrawNextMinute() {
    const Duration minute = 1min;
    // Waits for the rest of the minute: 45 seconds into it, 15 remain. Working this out anew each
    // time keeps late timers from adding up.
    after(minute - Duration(Clock::millisecondsSinceEpoch()) % minute, this, [this] {
        setNeedsDisplay();
        redrawNextMinute();
    });
}

void StatusBar::draw(QPainter& painter, const QRectF& rect) {
    const QColor color = m_style == StatusBarStyle::Light ? QColor(Qt::white) : colorWithHex(0x222222);
    const StyledText time{.text = Clock::now().toLocalTime().toString(QStringLiteral("HH:mm")),
                          .font = boldSystemFont(12),
                          .color = color,
                          .alignment = Qt::AlignCenter};
    time.draw(painter, rect);
    if (const auto battery = Device::battery())
        drawBattery(painter, rect, *battery, color);
}

} // namespace pelio
