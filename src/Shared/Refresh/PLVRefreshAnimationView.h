#pragma once

#include "Platform/System/Clock.h"
#include "Platform/Ui/View.h"

namespace pelio {

class ImageView;
class PLVRefreshLineLayer;

enum class RefreshBookAnimateState { Idle = 0, Opening = 1, Opened = 2, Closing = 3, Closed = 4 };

// The icon of the refresh header: a line that grows with the pull, a book that swings open, and a loading picture.
class PLVRefreshAnimationView : public View {
public:
    explicit PLVRefreshAnimationView(const QRectF& frame);

    RefreshBookAnimateState animateState() const { return m_animateState; }

    void drawLineWithDist(double length);
    void openBookAnimation();
    void closeBookAnimation();
    void pageTurningStart();
    void pageTurningClose();
    void clear();

private:
    ImageView* addPage(double x, const QString& pictureName, double spineSide, double closedAngle);
    void setPagesHidden(bool hidden);

    ImageView* m_leftPage;
    ImageView* m_rightPage;
    ImageView* m_loadingImageView;
    PLVRefreshLineLayer* m_lineLayer;
    RefreshBookAnimateState m_animateState = RefreshBookAnimateState::Idle;
    Timer m_fadeOutTimer;
};

} // namespace pelio
