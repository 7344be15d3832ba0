/*
 * Follows a finger from press to release and turns it into highlight changes and signals.
 * touchBegan starts the tracking, moves report only crossings of the widened edge, and the end or
 * a cancellation closes it with one last signal. A press that begins while the control is disabled
 * is not tracked, so its later events have no effect.
 */
#include "Platform/Ui/Control.h"

#include "Platform/Ui/Gestures.h"

namespace pelio {
namespace {

// A finger may stray this far from a control and still be on it.
constexpr double kStrayAllowance = 30;

} // namespace

Control::Control(const QRectF& frame) : View(frame) {
    connect(this, &QQuickItem::enabledChanged, this, [this] { controlStateChanged(); });
}

void Control::setSelected(bool selected) {
    if (std::exchange(m_selected, selected) != selected)
        controlStateChanged();
}

void Control::setHighlighted(bool highlighted) {
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        controlStateChanged();
}

void Control::onClick(std::function<void()> action) {
    connect(this, &Control::clicked, this, std::move(action));
}

void Control::touchBegan(const Touch&) {
    if (!isEnabled())
        return;
    m_tracking = true;
    m_fingerInside = true;
    setHighlighted(true);
    emit touchDown();
}

void Control::touchMoved(const Touch& touch) {
    const QPointF point = touch.locationIn(this);
    // By the widened bounds, a control that spans x 0 to 100 still has a finger at 125 inside, but
    // not one at 135.
    const bool inside = pointInside(point) || (bounds() + (QMarginsF() + kStrayAllowance)).contains(point);
    if (!m_tracking || std::exchange(m_fingerInside, inside) == inside)
        return;

    setHighlighted(inside);
    if (inside)
        emit dragEntered();
    else
        emit dragExited();
}

void Control::touchEnded(const Touch&) {
    // Cleared before anything is signalled, so a handler that sets off another end or cancellation
    // causes no second signal.
    if (!std::exchange(m_tracking, false))
        return;

    setHighlighted(false);
    // A control disabled during the press reports a cancellation, wherever the finger is.
    if (!isEnabled())
        emit touchWasCancelled();
    else if (m_fingerInside)
        emit clicked();
    else
        emit touchUpOutside();
}

void Control::touchCancelled(const Touch&) {
    if (!std::exchange(m_tracking, false))
        return;
    setHighlighted(false);
    emit touchWasCancelled();
}

bool Control::allowsGesture(const Gesture& gesture) const {
    return !dynamic_cast<const TapGesture*>(&gesture) && View::allowsGesture(gesture);
}

} // namespace pelio
