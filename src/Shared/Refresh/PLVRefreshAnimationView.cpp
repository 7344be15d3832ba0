/*
 * Shows a pull-to-refresh icon in three guises: a line that grows with the pull, two half pages
 * that swing about a common spine, and an animated picture while data loads. m_animateState
 * follows the swings: each sets Opening or Closing at once, and a timer moves it on to Opened or
 * Closed after 200 ms. The line is kept out of sight while a swing runs.
 */
#include "Shared/Refresh/PLVRefreshAnimationView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Shared/Progress/PLVLoadingAnimateImageView.h"

namespace pelio {
namespace {

constexpr Duration kSwingDuration = 200ms;
constexpr double kEdgeOn = M_PI_2;
constexpr double kPerspective = -1.0 / 800;

// The opening eases in and out; the closing keeps one pace.
void swing(View* page, const QString& key, double angle, Curve curve) {
    page->addAnimation(key, {.property = Property::RotationY, .to = angle, .duration = kSwingDuration, .curve = curve});
}

} // namespace

// The pull line, which hangs from the middle of the icon's top edge.
class PLVRefreshLineLayer : public View {
public:
    // Two points wide and centred on the middle, with no height until setDragDistance stretches
    // it.
    explicit PLVRefreshLineLayer(double middle) : View({middle - 1, 0, 2, 0}) {
        setBackgroundColor(colorWithHex(0xffffff, 0.4));
    }

    void setDragDistance(double length) { setHeight(std::max(0.0, length)); }
};

PLVRefreshAnimationView::PLVRefreshAnimationView(const QRectF& frame) : View(frame) {
    // Each page hinges on its inner edge: anchor 1 is the left page's right side and anchor 0 the
    // right page's left side. In a view 16 points wide both meet at x = 8.
    m_leftPage = addPage(0, "refreshOpeningleft.png", 1, kEdgeOn);
    m_rightPage = addPage(width() / 2, "refreshOpeningright.png", 0, -kEdgeOn);

    m_loadingImageView = add<PLVLoadingAnimateImageView>(PLVLoadingAnimateImageView::Style::CoverLoading);
    m_loadingImageView->setCenter(bounds().center());
    m_loadingImageView->setHidden(true);

    m_lineLayer = add<PLVRefreshLineLayer>(width() / 2);
}

// A page starts edge-on at the spine, where it cannot be seen.
ImageView* PLVRefreshAnimationView::addPage(double x, const QString& pictureName, double spineSide,
                                            double closedAngle) {
    auto* page = add<ImageView>(QRectF(x, 0, width() / 2, height()), picture(pictureName));
    page->setAnchorPoint({spineSide, 0.5});
    page->setTransform({.rotationY = closedAngle});
    return page;
}

void PLVRefreshAnimationView::setPagesHidden(bool hidden) {
    m_leftPage->setHidden(hidden);
    m_rightPage->setHidden(hidden);
}

void PLVRefreshAnimationView::drawLineWithDist(double length) {
    // Calls that arrive during a swing leave the length alone; the next one after it shows the
    // line again with the new pull.
    const bool swinging =
        m_animateState == RefreshBookAnimateState::Opening || m_animateState == RefreshBookAnimateState::Closing;
    m_lineLayer->setHidden(swinging);
    if (!swinging)
        m_lineLayer->setDragDistance(length);
}

void PLVRefreshAnimationView::openBookAnimation() {
    m_animateState = RefreshBookAnimateState::Opening;
    setPagesHidden(false);
    m_lineLayer->setHidden(true);
    swing(m_leftPage, "leftOpen", 0, Curve::EaseInOut);
    swing(m_rightPage, "rightOpen", 0, Curve::EaseInOut);
    // The state moves on by this timer and not by the animations' own end, so the delay must match
    // the duration used in swing.
    m_fadeOutTimer = after(kSwingDuration, this, [this] {
        m_animateState = RefreshBookAnimateState::Opened;
        m_lineLayer->setHidden(true);
    });
}

void PLVRefreshAnimationView::closeBookAnimation() {
    m_animateState = RefreshBookAnimateState::Closing;
    m_lineLayer->setHidden(true);
    // The left page closes with depth, towards a viewer 800 points away.
    Transform left = m_leftPage->transform();
    left.perspective = kPerspective;
    m_leftPage->setTransform(left);
    swing(m_leftPage, "leftClose", kEdgeOn, Curve::Linear);
    swing(m_rightPage, "rightClose", -kEdgeOn, Curve::Linear);
    m_fadeOutTimer = after(kSwingDuration, this, [this] {
        m_animateState = RefreshBookAnimateState::Closed;
        m_lineLayer->setHidden(false);
    });
}

void PLVRefreshAnimationView::pageTurningStart() {
    setPagesHidden(true);
    m_loadingImageView->setHidden(false);
    m_loadingImageView->startAnimating();
}

void PLVRefreshAnimationView::pageTurningClose() {
    m_loadingImageView->setHidden(true);
    m_loadingImageView->stopAnimating();
    // The pages stay hidden until openBookAnimation shows them again; closeBookAnimation does not.
    setPagesHidden(true);
    m_lineLayer->setHidden(true);
}

void PLVRefreshAnimationView::clear() {
    pageTurningClose();
    // A closing swing's timer would otherwise bring the line back and replace Idle with Closed.
    m_fadeOutTimer.cancel();
    m_animateState = RefreshBookAnimateState::Idle;
}

} // namespace pelio
