#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

// Frosted glass: a blurred picture of what lies behind it, under a tint. The picture is taken when the view enters a
// window or changes its size, and on `refresh`. The corner radius rounds it.
class BlurView : public PaintedView {
public:
    explicit BlurView(const QRectF& frame = {});

    void setBlurRadius(double radius);      // 0 leaves only the tint
    void setTintColor(const QColor& color); // laid over the blur, so it needs an alpha below 1
    void refresh();
    // Refreshes by itself while it is in a window; 0, as at first, does not.
    void setRefreshInterval(Duration interval);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    QImage m_backdrop;
    QColor m_tintColor = Qt::transparent;
    double m_blurRadius = 12;
    Duration m_interval{0};
    Timer m_refreshTimer;
    bool m_refreshIsDue = false;
};

} // namespace pelio
