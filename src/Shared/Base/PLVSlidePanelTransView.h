#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

// Lies over slide-up panels while they move: it blocks touches and, when one panel slides over another, dims the lower
// one and casts the upper one's shadow. One serves any number of panels. A host that it was laid over owns it from
// then on, so keep it in a QPointer where hosts come and go.
class PLVSlidePanelTransView : public View {
public:
    explicit PLVSlidePanelTransView(const QRectF& frame = {});

    void show(bool visible, bool withSubViews);

    View* slideMaskView() const { return m_slideMaskView; }
    View* shadowLine() const { return m_shadowLine; }

protected:
    void touchBegan(const Touch&) override {}
    bool allowsGesture(const Gesture&) const override { return false; }

private:
    View* m_slideMaskView;
    View* m_shadowLine;
};

} // namespace pelio
