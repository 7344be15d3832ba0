#pragma once

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Gestures.h"

namespace pelio {

class ScrollAxis;
class ScrollIndicator;

// Shows a part of its subviews and moves them with the finger, the wheel and the keys. The content coasts after a
// flick and bounces at its edges. Insets are QMarginsF: (left, top, right, bottom).
class ScrollView : public View {
    Q_OBJECT

public:
    explicit ScrollView(const QRectF& frame = {});
    ~ScrollView() override;

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(QSizeF size);
    // Room around the content: at rest at the top, the offset's y is minus the top inset. Content that rests at the
    // top stays there when the inset changes, smoothly inside `animate`.
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF& inset);

    // The point of the content at the top left corner. Setting it stops any coasting; it is not held to the content.
    QPointF contentOffset() const { return boundsOrigin(); }
    void setContentOffset(QPointF offset, bool animated = false);
    QPointF minimumOffset() const;
    QPointF maximumOffset() const;
    QPointF clampedOffset(QPointF offset) const;
    void scrollRectToVisible(const QRectF& rect, bool animated = false);
    void scrollToTop(bool animated = true);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    void setBounces(bool bounces) { m_bounces = bounces; } // on at first
    // The axes along which content that fits can still be pulled.
    void setAlwaysBounces(Qt::Orientations axes) { m_alwaysBounces = axes; }
    void setShowsScrollIndicator(bool shows); // on at first
    // Whether a tap on the status strip brings the top back. On at first.
    bool scrollsToTop() const { return m_scrollsToTop && m_scrollEnabled; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // Comes to rest only at multiples of its own size.
    void setPagingEnabled(bool paging) { m_paging = paging; }
    int currentPage() const; // the nearest one, counted from the left

    // Lets a pinch scale a subview, whose present size counts as scale 1. From now on the scroll view sets the view's
    // centre and transform and its own content size, and keeps the view in the middle where it is smaller than itself.
    // Null leaves the view as it is.
    void setZoomView(View* view, double minimumScale = 1, double maximumScale = 1);
    double zoomScale() const { return m_zoomScale; }
    // `focus` is the point of the screen that stays put as far as it can; none is the scroll view's middle.
    void setZoomScale(double scale, bool animated = false, std::optional<QPointF> focus = {});

    bool isDragging() const { return m_phase == Phase::Dragging; }
    bool isDecelerating() const { return m_phase == Phase::Decelerating; }
    PanGesture* panGesture() const { return m_pan; }

    View* hitTest(QPointF point) override;

signals:
    void scrolled(); // the offset has changed, for whatever reason
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    // The content has come to rest after a drag, the wheel, a key or an animated change of the offset.
    void didEndScrolling();
    void didEndZooming(double scale);

protected:
    // Where the content should come to rest, if not just where it coasts to. The answer is held to the content. The
    // velocity is the offset's, in points a second.
    virtual std::optional<QPointF> snapTarget(QPointF proposed, QPointF velocity) const;
    virtual void visibleRectChanged() {} // before `scrolled`

    void layoutSubviews() override;
    void touchBegan(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    bool wheelScrolled(QPointF delta) override;
    bool keyPressed(Qt::Key key) override;

private:
    enum class Phase { Resting, Held, Dragging, Decelerating, Gliding, Zooming };

    bool isHeld() const { return m_phase == Phase::Held; } // by a finger that only stopped it
    Qt::Orientations movableAxes() const;
    void updateLimits();
    void moveTo(QPointF offset);
    void keepInsideContent();
    void follow(PanGesture& pan);
    bool launch(QPointF velocity);
    void glideTo(QPointF offset);
    bool nudge(QPointF distance);
    void runMotion(Phase phase);
    void stopMotion();
    void followPinch(PinchGesture& pinch);
    void applyZoom(double scale, QPointF focus);

    QSizeF m_contentSize{0, 0};
    QMarginsF m_inset;
    Qt::Orientations m_alwaysBounces;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_paging = false;
    bool m_scrollsToTop = true;

    Phase m_phase = Phase::Resting;
    std::unique_ptr<ScrollAxis> m_horizontal;
    std::unique_ptr<ScrollAxis> m_vertical;
    ValueAnimator m_animator;
    PanGesture* m_pan;
    ScrollIndicator* m_indicator;

    QPointer<View> m_zoomView;
    PinchGesture* m_pinch = nullptr;
    double m_zoomScale = 1;
    double m_minimumZoom = 1;
    double m_maximumZoom = 1;
    double m_pinchStartScale = 1;
};

} // namespace pelio
