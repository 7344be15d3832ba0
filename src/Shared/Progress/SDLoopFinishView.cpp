/*
 * Strokes a three-point check mark by animating how much of its path is drawn. Entering a window
 * and becoming visible both lead to startIfInSight, as either may happen last, and m_started lets
 * the animation run a single time.
 */
#include "Shared/Progress/SDLoopFinishView.h"

#include "Platform/Ui/Animation.h"
#include "Shared/Theme/PLVAppThemeManager.h"

namespace pelio {

SDLoopFinishView::SDLoopFinishView(const QRectF& frame) : ShapeView(frame) {
    QPainterPath mark({12, 23.5});
    mark.lineTo(19.5, 30.5);
    mark.lineTo(34, 16);
    setPath(mark);
    setPen(QPen(themeColor("AppCommonThemeColor", 1), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    setStrokeEnd(0);
}

void SDLoopFinishView::didMoveToWindow() {
    ShapeView::didMoveToWindow();
    startIfInSight();
}

void SDLoopFinishView::itemChange(ItemChange change, const ItemChangeData& data) {
    ShapeView::itemChange(change, data);
    if (change == ItemVisibleHasChanged)
        startIfInSight();
}

void SDLoopFinishView::startIfInSight() {
    if (m_started || !isInWindow() || !isVisible())
        return;

    // Set before the animation is added, so hiding and showing the view again does not redraw the
    // mark.
    m_started = true;
    addAnimation("strokeEnd", {.property = Property::StrokeEnd,
                               .from = 0,
                               .to = 1,
                               .duration = 160ms,
                               .curve = Curve::Linear,
                               .completion = [this](bool) { m_drawEndArc = true; }});
}

} // namespace pelio
