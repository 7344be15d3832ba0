#pragma once

#include "Platform/System/Clock.h"

#include <QPointF>

namespace pelio {

enum class TurnDirection { Backward, Forward };

// How one turn looks, from the moment it starts until it is completed or given up. It arranges the pages' views when
// it is made, and puts them back in place when it is destroyed.
class PageTransition {
public:
    virtual ~PageTransition() = default;

    // The finger came down at `start` and is at `position` now.
    virtual void follow(QPointF start, QPointF position) = 0;
    // Starts the rest of the way from wherever the turn is, and tells how long that takes.
    virtual Duration beginSettling(bool completes) = 0;
    // From 0 to 1.
    virtual void settle(double progress) = 0;
};

} // namespace pelio
