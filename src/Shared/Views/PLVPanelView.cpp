/*
 * Scales a panel in and out around a fixed point of its superview. configPointsWithPosition stores
 * that point, and each show or hide pins the view to it before its animation starts. The
 * m_aniBlock flag turns away a call made while another is still setting up. It is released when
 * the method returns, not when the animation ends.
 */
#include "Shared/Views/PLVPanelView.h"

#include "Shared/Pop/PLVPopUitl.h"

#include <QScopedValueRollback>

namespace pelio {

PLVPanelView::PLVPanelView(const QRectF& frame, const QMarginsF&) : View(frame), m_panelFrame(frame) {}

void PLVPanelView::configPointsWithPosition(QPointF position, QPointF anchor) {
    m_panelPosition = position;
    m_panelAnchorPoint = anchor;
}

void PLVPanelView::pinToAnchor() {
    setAnchorPoint(m_panelAnchorPoint);
    setPosition(m_panelPosition);
}

void PLVPanelView::showAnimateWithDuration(Duration, std::function<void(bool)> block) {
    if (m_aniBlock)
        return;
    const QScopedValueRollback busy(m_aniBlock, true);
    setAlpha(1);
    pinToAnchor();
    removeAllAnimations();

    Animation spring = PLVPopUitl::PopAnimationSpringPopMenuAnimation();
    spring.from = 0.01;
    spring.to = 1;
    spring.completion = [block = std::move(block)](bool finished) {
        if (finished && block)
            block(true);
    };
    addAnimation("showAnimation", spring);
    m_isShow = true;
}

void PLVPanelView::hideAnimateWithDuration(Duration, std::function<void(bool)> block) {
    if (m_aniBlock)
        return;
    const QScopedValueRollback busy(m_aniBlock, true);
    removeAllAnimations();
    pinToAnchor();

    Animation shrink = PLVPopUitl::PopAnimationPopMenuHideAnimation();
    shrink.to = 0;
    shrink.completion = [this, block = std::move(block)](bool finished) {
        // The block may delete the panel or its superview, so the superview is fetched first and
        // watched by a QPointer. After the block, `this` is not used again.
        const QPointer<View> holder = superview();
        if (finished && block)
            block(true);
        if (holder)
            holder->removeFromSuperview();
    };
    addAnimation("hideAnimation", shrink);
    // isShow() turns false as soon as the shrinking begins.
    m_isShow = false;
}

void PLVPanelView::showPopViewWithDuration(Duration duration) {
    if (m_aniBlock)
        return;
    const QScopedValueRollback busy(m_aniBlock, true);
    setAlpha(1);
    setScale(0);
    pinToAnchor();
    animate({.duration = duration, .springDamping = 0.78, .springVelocity = 10}, [this] { setTransform({}); });
    m_isShow = true;
}

} // namespace pelio
