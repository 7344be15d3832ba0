#pragma once

#include "Platform/Ui/Gesture.h"

// view->addGesture<PanGesture>([this](PanGesture& pan) { follow(pan.translation()); }, Axis::Horizontal);

namespace pelio {

// A finger that has moved further than this is no longer tapping or pressing.
constexpr double kTouchSlop = 10;

enum class Axis { Any, Horizontal, Vertical };
enum class Direction { Left, Right, Up, Down };

// Acts once, in the state Ended. A tap that lands on a control inside the gesture's view belongs to the control.
class TapGesture : public GestureOf<TapGesture> {
public:
    explicit TapGesture(Action action, int taps = 1) : GestureOf(std::move(action)), m_tapsRequired(taps) {}
    int tapsRequired() const { return m_tapsRequired; }

private:
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;
    void reset() override;

    int m_tapsRequired;
    int m_taps = 0;
    Timer m_nextTapWait;
};

// Acts in Began when the finger has rested long enough, then in Changed, and in Ended or Cancelled.
class LongPressGesture : public GestureOf<LongPressGesture> {
public:
    explicit LongPressGesture(Action action, Duration minimum = Duration(500))
        : GestureOf(std::move(action)), m_minimum(minimum) {}
    void setMinimumDuration(Duration minimum) { m_minimum = minimum; }

private:
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;
    void reset() override;

    Duration m_minimum;
    Timer m_wait;
};

// Acts in Began, Changed, and Ended or Cancelled. With an axis it leaves drags that start along the other axis to
// the gestures further out.
class PanGesture : public GestureOf<PanGesture> {
public:
    explicit PanGesture(Action action, Axis axis = Axis::Any) : GestureOf(std::move(action)), m_axis(axis) {}
    void setAxis(Axis axis) { m_axis = axis; }

    // In the screen's points, from where the finger came down or from the last `setTranslation`.
    QPointF translation() const { return touch().translation() - m_consumed; }
    void setTranslation(QPointF translation) { m_consumed = touch().translation() - translation; }
    QPointF velocity() const { return touch().velocity; }

private:
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

    Axis m_axis;
    QPointF m_consumed;
};

// Acts once, in the state Ended, when the finger has gone briskly in the direction.
class SwipeGesture : public GestureOf<SwipeGesture> {
public:
    SwipeGesture(Action action, Direction direction) : GestureOf(std::move(action)), m_direction(direction) {}
    Direction direction() const { return m_direction; }

private:
    void touchBegan() override;
    void touchMoved() override;
    void touchEnded() override;

    Direction m_direction;
    Duration m_start{};
};

// Two fingers, or the wheel with Control held. Acts in Began, Changed, and Ended or Cancelled.
class PinchGesture : public GestureOf<PinchGesture> {
public:
    explicit PinchGesture(Action action) : GestureOf(std::move(action)) {}

    double scale() const { return m_scale; } // 1 at the start
    QPointF centerIn(const View* view) const;

private:
    void touchMoved() override;
    void touchEnded() override;
    void reset() override;

    double m_startSpan = 0;
    double m_scale = 1;
    QPointF m_center;
};

} // namespace pelio
