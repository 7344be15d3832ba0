#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/Scene/SceneNode.h"

namespace pelio::scene {

// Scrolls a container sideways under a finger, page by page of its own width. Its content size is the window through
// which the container shows; it does not clip, so that neighbours may show beside it (put it in a ClippingNode). A drag
// that begins on a button inside it becomes a scroll once it has gone a few points.
class ScrollingNode : public Node {
public:
    explicit ScrollingNode(QSizeF size);

    Node* container() const { return m_container; }
    // The container's left edge: 0 at the start, negative further on.
    double contentOffset() const;
    void setContentOffset(double offset, bool animated);
    // The page whose left edge is nearest the window's.
    int currentPage() const;
    int pageCount() const;
    void scrollToPage(int page, bool animated);
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    std::function<void()> willBeginDragging;
    std::function<void()> didEndDragging;
    std::function<void()> willBeginDecelerating;
    std::function<void()> didEndDecelerating; // also after an animated scroll to a page

    bool touchBegan(QPointF scenePoint) override;
    void touchMoved(QPointF scenePoint) override;
    void touchEnded(QPointF scenePoint) override;
    void touchCancelled() override;

private:
    static constexpr double kSettleSeconds = 0.25;
    static constexpr double kFlickSpeed = 250; // points a second that turn a short drag into a page

    double minimumOffset() const;
    void settle(int page);

    Node* m_container;
    QPointF m_touchStart;
    double m_offsetAtStart = 0;
    double m_velocity = 0;
    QPointF m_lastPoint;
    Duration m_lastTime{};
    bool m_dragging = false;
    bool m_decelerating = false;
};

} // namespace pelio::scene
