#pragma once

#include "Platform/Ui/ShapeView.h"

namespace pelio {

// A check mark, made for a view of 46 by 46 points, that draws itself when it first comes into sight.
class SDLoopFinishView : public ShapeView {
public:
    explicit SDLoopFinishView(const QRectF& frame = {});

    bool drawEndArc() const { return m_drawEndArc; } // the stroke has reached its end

protected:
    void didMoveToWindow() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void startIfInSight();

    bool m_started = false;
    bool m_drawEndArc = false;
};

} // namespace pelio
