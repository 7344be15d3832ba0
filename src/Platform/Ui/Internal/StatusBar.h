#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Screen.h"

namespace pelio {

// The strip at the top of the screen, with the time and the battery.
class StatusBar : public PaintedView {
public:
    StatusBar();

    StatusBarStyle style() const { return m_style; }
    void setStyle(StatusBarStyle style);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void redrawNextMinute();

    StatusBarStyle m_style = StatusBarStyle::Dark;
};

} // namespace pelio
