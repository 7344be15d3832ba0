/*
 * Decides from a touch's movement and timing when each kind of gesture begins, ends or fails. The
 * handlers only call begin, change, end, recognize or fail; the base class settles the competition
 * and runs the action. Counters and timers that outlast a single event are cleared in reset, which
 * the base calls when the gesture is over.
 */
#include "Platform/Ui/Gestures.h"

#include <QLineF>

#include <cmath>

namespace pelio {
namespace {

constexpr Duration kNextTapWait = 280ms;
constexpr double kSwipeDistance = 40;
constexpr Duration kLongestSwipe = 600ms;
constexpr double kLeastPinchChange = 0.02;

} // namespace

void TapGesture::touchBegan() {
    m_nextTapWait.cancel();
}

void TapGesture::touchMoved() {
    if (touch().distanceMoved() > kTouchSlop || touch().secondFinger)
        fail();
}

void TapGesture::touchEnded() {
    // The count survives from one touch to the next. For a double tap the first lift gives 1 and
    // starts the 280 ms wait; a second touch in time stops the wait, and its lift gives 2 and
    // recognises.
    if (++m_taps >= m_tapsRequired)
        recognize();
    else
        m_nextTapWait = after(kNextTapWait, this, [this] { fail(); });
}

void TapGesture::reset() {
    m_taps = 0;
    m_nextTapWait.cancel();
}

void LongPressGesture::touchBegan() {
    m_wait = after(m_minimum, this, [this] { begin(); });
}

void LongPressGesture::touchMoved() {
    // Tested first, because once the press has begun the finger may wander any distance.
    if (isActive())
        change();
    else if (touch().distanceMoved() > kTouchSlop || touch().secondFinger)
        fail();
}

void LongPressGesture::touchEnded() {
    end();
}

void LongPressGesture::reset() {
    m_wait.cancel();
}

void PanGesture::touchBegan() {
    m_consumed = {};
}

void PanGesture::touchMoved() {
    if (isActive())
        return change();
    if (touch().distanceMoved() <= kTouchSlop || touch().secondFinger)
        return;

    // An exact diagonal counts as vertical. A start of (12, 5) is horizontal, so a vertical pan
    // fails and a horizontal one begins.
    const bool horizontal = std::abs(translation().x()) > std::abs(translation().y());
    if (m_axis == Axis::Any || horizontal == (m_axis == Axis::Horizontal))
        begin();
    else
        fail();
}

void PanGesture::touchEnded() {
    end();
}

void SwipeGesture::touchBegan() {
    m_start = Clock::uptime();
}

void SwipeGesture::touchMoved() {
    const QPointF way = touch().translation();
    const bool horizontal = m_direction == Direction::Left || m_direction == Direction::Right;
    const double sign = m_direction == Direction::Left || m_direction == Direction::Up ? -1 : 1;
    // Made positive in the wanted direction: for a left swipe, a way of (-45, 10) gives 45 along
    // and 10 across, which is far enough.
    const double along = sign * (horizontal ? way.x() : way.y());
    const double across = std::abs(horizontal ? way.y() : way.x());

    if (Clock::uptime() - m_start > kLongestSwipe || (touch().distanceMoved() > kTouchSlop && along < across))
        fail();
    else if (along >= kSwipeDistance)
        recognize();
}

void SwipeGesture::touchEnded() {
    // A swipe is recognised while the finger moves, so one that is still undecided at the lift has
    // failed.
    fail();
}

QPointF PinchGesture::centerIn(const View* view) const {
    return view ? view->convertFrom(m_center, nullptr) : m_center;
}

void PinchGesture::touchMoved() {
    if (!touch().secondFinger) {
        if (isActive())
            end();
        return;
    }

    const QLineF span(touch().position, *touch().secondFinger);
    // The first usable distance between the fingers becomes scale 1. Fingers on the same point
    // give 0 and are measured again at the next move, which keeps the division below from dividing
    // by zero. From 200 to 210 the scale is 1.05, enough to begin.
    if (m_startSpan <= 0) {
        m_startSpan = span.length();
        return;
    }
    m_scale = span.length() / m_startSpan;
    m_center = span.center();
    if (isActive())
        change();
    else if (std::abs(m_scale - 1) >= kLeastPinchChange)
        begin();
}

void PinchGesture::touchEnded() {
    end();
}

void PinchGesture::reset() {
    m_startSpan = 0;
    m_scale = 1;
}

} // namespace pelio
