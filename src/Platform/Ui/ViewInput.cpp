// The part of View that takes touches and keys.
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Internal/ViewMotion.h"
#include "Platform/Ui/Internal/ViewSurface.h"
#include "Platform/Ui/View.h"

#include <QQuickWindow>

namespace pelio {
namespace {

constexpr double kLeastTouchableAlpha = 0.01;

} // namespace

View* View::hitTest(QPointF point) {
    // A press made before the view arrived, or while m_arrivedAt is unset, is not handed to a
    // subview: the view takes it whole, or lets it fall through with m_passesEarlyPresses.
    if (m_arriving && s_pressMadeAt && (!m_arrivedAt || *s_pressMadeAt < *m_arrivedAt)) {
        if (m_passesEarlyPresses || m_hidden || !pointInside(point))
            return nullptr;
        return this;
    }
    const bool swallows = m_motion->swallowsTouches();
    // A view fading out keeps its touches until it is seen to be gone: alpha() 0 with shownAlpha()
    // 0.6 counts as 0.6.
    const double opacity = swallows ? std::max(alpha(), shownAlpha()) : alpha();
    if (m_hidden || !m_userInteraction || opacity < kLeastTouchableAlpha || !pointInside(point))
        return nullptr;
    if (swallows)
        return this;

    const QList<View*> views = subviewsInDrawingOrder();
    for (auto subview = views.rbegin(); subview != views.rend(); ++subview) {
        const ViewMotion& motion = *(*subview)->m_motion;
        const auto hitWhere = [&](const Channel::Values& values) -> View* {
            bool invertible = false;
            const QTransform inwards = placementOf(values, (*subview)->m_anchorPoint).inverted(&invertible);
            return invertible ? (*subview)->hitTest(inwards.map(point)) : nullptr;
        };

        // A moving subview that swallows touches can be hit both at its own values and where it is
        // shown at the moment.
        View* hit = hitWhere(motion.own());
        if (!hit && motion.swallowsTouches())
            hit = hitWhere(motion.shown());
        if (hit)
            return hit;
    }
    return this;
}

bool View::pointInside(QPointF point) const {
    const QRectF area = bounds() + m_touchMargins;
    // The left and top edges belong to the area, the right and bottom ones do not: in a width of
    // 100 without margins, x = 0 is inside and x = 100 is outside.
    return point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top() && point.y() < area.bottom();
}

void View::addGesture(Gesture* gesture) {
    // A gesture has one view at a time; adding it again to the same view moves it to the end of
    // the list instead of doubling it.
    if (gesture->m_view)
        gesture->m_view->m_gestures.removeAll(gesture);
    gesture->m_view = this;
    gesture->setParent(this);
    m_gestures.append(gesture);
}

void View::removeGesture(Gesture* gesture) {
    if (!gesture || m_gestures.removeAll(gesture) == 0)
        return;
    // Deletion waits for the event loop, so a gesture may be removed from within its own action.
    gesture->deleteLater();
    gesture->setEnabled(false);
}

QList<Gesture*> View::gestures() const {
    QList<Gesture*> living;
    for (const QPointer<Gesture>& gesture : m_gestures) {
        if (gesture)
            living.append(gesture);
    }
    return living;
}

Gesture* View::onTap(std::function<void()> action) {
    // hitTest passes over a view whose user interaction is off, so the tap would not arrive.
    setUserInteractionEnabled(true);
    return addGesture<TapGesture>([action = std::move(action)](TapGesture&) { action(); });
}

void View::endEditing() {
    QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    if (!focused || !isAncestorOf(focused))
        return;
    // Focus is cleared on the whole way up, because a focus scope left alone would remember the
    // item and give focus back to it later.
    for (QQuickItem* item = focused; item != this; item = item->parentItem())
        item->setFocus(false);
}

void View::touchBegan(const Touch& touch) {
    if (m_superview)
        m_superview->touchBegan(touch);
}

void View::touchMoved(const Touch& touch) {
    if (m_superview)
        m_superview->touchMoved(touch);
}

void View::touchEnded(const Touch& touch) {
    if (m_superview)
        m_superview->touchEnded(touch);
}

void View::touchCancelled(const Touch& touch) {
    if (m_superview)
        m_superview->touchCancelled(touch);
}

bool View::allowsGesture(const Gesture& gesture) const {
    // Taps and presses mean something to a text input or a web page.
    return m_surface->embeddedItems().isEmpty() ||
           !(dynamic_cast<const TapGesture*>(&gesture) || dynamic_cast<const LongPressGesture*>(&gesture));
}

bool View::wheelScrolled(QPointF) {
    return false;
}

bool View::keyPressed(Qt::Key) {
    return false;
}

void View::embedItem(QQuickItem* item, bool fillsView) {
    if (item)
        m_surface->embed(item, fillsView);
}

} // namespace pelio
