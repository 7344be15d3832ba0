#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

// A small panel that springs out of a point, such as the tip of its arrow, and shrinks back into it.
class PLVPanelView : public View {
public:
    explicit PLVPanelView(const QRectF& frame) : View(frame) {}

    // Needed before the first show. `position` is in the superview; `anchor` is the same spot as a share of the
    // panel's size, and may lie outside it.
    void configPointsWithPosition(QPointF position, QPointF anchor);

    bool isShow() const { return m_isShow; }
    void setIsShow(bool shown) { m_isShow = shown; }

    // `finished` runs only if the animation gets to its end.
    void showAnimate(std::function<void()> finished = {});
    // However the shrinking ends, it takes the panel's superview off the screen (`removeFromSuperview`).
    void hideAnimate(std::function<void()> finished = {});
    void showPopViewWithDuration(Duration duration);

private:
    void pinToAnchor();

    QPointF m_panelPosition;
    QPointF m_panelAnchorPoint;
    bool m_isShow = false;
    bool m_aniBlock = false;
};

} // namespace pelio
