#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// Holds a panel over the page. Touches beside the panel go through to what lies below.
class NVKCoverEventView : public View {
public:
    using View::View;

    View* hitTest(QPointF point) override {
        View* hit = View::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};

} // namespace pelio
