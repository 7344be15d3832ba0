#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Turning/PageTransition.h"

namespace pelio {

// The pages move side by side. Without a neighbour the page gives way only a little, uncovering what lies below.
class SlideTransition : public PageTransition {
public:
    SlideTransition(TurnDirection direction, View* shown, View* neighbour);
    ~SlideTransition() override;

    void follow(QPointF start, QPointF position) override;
    Duration beginSettling(bool completes) override;
    void settle(double progress) override;

private:
    void moveTo(double distance);

    double m_sign; // of the pages' movement
    double m_width;
    QPointer<View> m_shown;
    QPointer<View> m_neighbour;
    double m_distance = 0;
    double m_settleFrom = 0;
    double m_settleTo = 0;
};

} // namespace pelio
