#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Turning/PagePicture.h"
#include "Reader/Turning/PageTransition.h"

namespace pelio {

class CurlView;
class TurnablePage;

// A sheet is lifted off the page below it (forward) or laid down on it (backward).
class CurlTransition : public PageTransition {
public:
    // The views of `front` and of the page below are in `container`; that of `back` is in no view yet. A picture of
    // the front may have been painted ahead.
    CurlTransition(TurnDirection direction, View& container, TurnablePage& front, TurnablePage& back,
                   std::optional<PagePicture> frontPicture = {});
    ~CurlTransition() override;

    void follow(QPointF start, QPointF position) override;
    Duration beginSettling(bool completes) override;
    void settle(double progress) override;

private:
    QPointF restingTip(bool turnedOver) const;
    void moveTip(QPointF tip);

    bool m_forward;
    QSizeF m_sheet;
    QPointer<View> m_frontView;
    QPointer<View> m_backHolder;
    QPointer<CurlView> m_curlView;
    QPointF m_grip;
    QPointF m_tip;
    QPointF m_settleFrom;
    QPointF m_settleTo;
    double m_settleLift;
    double m_settleHeadStart = 0; // of the way, where the settling starts
};

} // namespace pelio
