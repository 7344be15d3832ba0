/*
 * Dragging moves a child container sideways, and letting go animates it to a whole page. The
 * offset is the container's x, so it is stored nowhere else, and it runs from 0 down to a negative
 * minimum. A touch records its start, the moves place the container relative to that start, and
 * the end or cancel picks a page that goes through settle and scrollToPage to setContentOffset.
 */
#include "Platform/Ui/Scene/ScrollingNode.h"

#include "Platform/Ui/Scene/SceneAction.h"

#include <cmath>

namespace pelio::scene {

ScrollingNode::ScrollingNode(QSizeF size) : m_container(new Node) {
    setContentSize(size);
    setTakesTouches(true);
    addChild(m_container);
}

double ScrollingNode::contentOffset() const {
    return m_container->x();
}

double ScrollingNode::minimumOffset() const {
    // A 900 wide container in a 300 wide window gives -600; one narrower than the window gives 0
    // and stays put.
    return std::min(0.0, width() - m_container->width());
}

void ScrollingNode::setContentOffset(double offset, bool animated) {
    offset = std::clamp(offset, minimumOffset(), 0.0);
    m_container->stopAllActions();
    if (!animated) {
        m_container->setPosition(offset, m_container->y());
        return;
    }
    m_decelerating = true;
    QPointer<ScrollingNode> self(this);
    m_container->runAction(sequence(easeOut(moveTo(kSettleSeconds, QPointF(offset, m_container->y())), 2), call([self] {
                                        if (!self)
                                            return;
                                        // Cleared before the callback, so that isDecelerating() is
                                        // already false inside it.
                                        self->m_decelerating = false;
                                        if (self->didEndDecelerating)
                                            self->didEndDecelerating();
                                    })));
}

int ScrollingNode::pageCount() const {
    // The small subtraction keeps rounding noise, such as 3.0000000001 widths, from adding an
    // empty page.
    return width() > 0 ? std::max(1, static_cast<int>(std::ceil(m_container->width() / width() - 1e-6))) : 1;
}

int ScrollingNode::currentPage() const {
    if (width() <= 0)
        return 0;
    return std::clamp(static_cast<int>(std::lround(-contentOffset() / width())), 0, pageCount() - 1);
}

void ScrollingNode::scrollToPage(int page, bool animated) {
    setContentOffset(-std::clamp(page, 0, pageCount() - 1) * width(), animated);
}

bool ScrollingNode::touchBegan(QPointF scenePoint) {
    m_container->stopAllActions();
    m_decelerating = false;
    m_touchStart = m_lastPoint = scenePoint;
    m_lastTime = Clock::uptime();
    m_offsetAtStart = contentOffset();
    m_velocity = 0;
    m_dragging = false;
    return true;
}

void ScrollingNode::touchMoved(QPointF scenePoint) {
    const double dx = scenePoint.x() - m_touchStart.x();
    if (!m_dragging && dx != 0) {
        m_dragging = true;
        if (willBeginDragging)
            willBeginDragging();
    }
    const Duration now = Clock::uptime();
    // Moves with the same clock reading keep the last velocity, which avoids dividing by zero.
    if (now > m_lastTime)
        m_velocity = (scenePoint.x() - m_lastPoint.x()) / toSeconds(now - m_lastTime);
    m_lastPoint = scenePoint;
    m_lastTime = now;
    // Past either end the content follows at half the pace.
    double offset = m_offsetAtStart + dx;
    // With a minimum of -600, 40 becomes 20 and -700 becomes -650.
    if (offset > 0)
        offset /= 2;
    else if (offset < minimumOffset())
        offset = minimumOffset() + (offset - minimumOffset()) / 2;
    m_container->setPosition(offset, m_container->y());
}

void ScrollingNode::touchEnded(QPointF scenePoint) {
    if (!m_dragging)
        return;
    touchMoved(scenePoint);
    m_dragging = false;
    if (didEndDragging)
        didEndDragging();
    const double page = -contentOffset() / width();
    const double startPage = -m_offsetAtStart / width();
    int target = static_cast<int>(std::lround(page));
    // Leftward motion is negative and leads to higher pages. A fast flick from page 1 released at
    // 1.2 rounds to 1, so it is pushed on to 2; scrollToPage clamps a target beyond the ends.
    if (m_velocity < -kFlickSpeed && target <= startPage)
        target = static_cast<int>(std::floor(startPage)) + 1;
    else if (m_velocity > kFlickSpeed && target >= startPage)
        target = static_cast<int>(std::ceil(startPage)) - 1;
    settle(target);
}

void ScrollingNode::touchCancelled() {
    if (!std::exchange(m_dragging, false))
        return;
    settle(currentPage());
}

void ScrollingNode::settle(int page) {
    if (willBeginDecelerating)
        willBeginDecelerating();
    scrollToPage(page, true);
}

} // namespace pelio::scene
