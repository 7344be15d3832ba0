#include "Shared/Views/PLVPanelView.h"

#include "Shared/Pop/PLVPopUitl.h"

#include <QScopedValueRollback>

namespace pelio {

void PLVPanelView::configPointsWithPosition(QPointF position, QPointF anchor) {
    m_panelPosition = position;
    m_panelAnchorPoint = anchor;
}

void PLVPanelView::pinToAnchor() {
    setAnchorPoint(m_panelAnchorPoint);
    setPosition(m_panelPosition);
}

void PLVPanelView::showAnimate(std::function<void()> finished) {
    if (m_aniBlock)
        return;
    const QScopedValueRollback busy(m_aniBlock, true);
    setAlpha(1);
    pinToAnchor();
    removeAllAnimations();

    Animation spring = PLVPopUitl::PopAnimationSpringPopMenuAnimation();
    spring.from = 0.01;
    spring.to = 1;
    spring.completion = [finished = std::move(finished)](bool reachedEnd) {
        if (reachedEnd && finished)
            finished();
    };
    addAnimation("showAnimation", spring);
    m_isShow = true;
}

void PLVPanelView::hideAnimate(std::function<void()> finished) {
    if (m_aniBlock)
        return;
    const QScopedValueRollback busy(m_aniBlock, true);
    removeAllAnimations();
    pinToAnchor();

    Animation shrink = PLVPopUitl::PopAnimationPopMenuHideAnimation();
    shrink.to = 0;
    shrink.completion = [this, finished = std::move(finished)](bool reachedEnd) {
        const QPointer<View> holder = superview();
        if (reachedEnd && finished)
            finished();
        if (holder)
            holder->removeFromSuperview();
    };
    addAnimation("hideAnimation", shrink);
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
