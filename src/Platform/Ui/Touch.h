#pragma once

#include <QPointF>
#include <QPointer>

#include <optional>

namespace pelio {

class View;

// The finger (or the mouse) that is on the screen. One touch is tracked at a time, so two buttons are never pressed
// together; a second finger only serves to pinch. Positions are the screen's.
struct Touch {
    QPointF position;
    QPointF previousPosition;
    QPointF startPosition;
    QPointF velocity; // points a second, over the last moments
    std::optional<QPointF> secondFinger;
    QPointer<View> view; // the view that was hit

    QPointF locationIn(const View* view) const;
    QPointF previousLocationIn(const View* view) const;
    QPointF translation() const { return position - startPosition; }
    double distanceMoved() const;
};

// Whether a finger (or the mouse button) is on the screen now.
bool isTouchDown();

} // namespace pelio
