/*
 * Turns the scroll events of a list into the states of its refresh header. During a drag,
 * refreshScrollViewDidScroll switches between Normal and Pulling and fades the header in. On
 * release, refreshScrollViewDidEndDragging closes it, or asks the delegate to refresh and enters
 * Loading; the end must then be reported through refreshScrollViewDataSourceDidFinishedLoading,
 * which returns to Normal. setState keeps title, icon and m_state together. The y of
 * defaultPosition is the list's offset at rest, so its negation is the normal top inset.
 */
#include "Shared/Refresh/PLVRefreshHeaderView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Refresh/PLVRefreshAnimationView.h"

namespace pelio {
namespace {

constexpr double kLoadingGap = 36; // how much lower the list rests during the refresh
constexpr double kTitleAlpha = 0.5;
constexpr double kPullPerLinePoint = 5;
constexpr double kLongestLine = 12;
constexpr double kFadeStart = 10; // the header shows from this pull on...
constexpr double kFadeLength = 10;
constexpr double kSlideRate = 0.4; // ...and slides down with it
constexpr double kLongestSlide = 10;

void setTopInset(ScrollView& scrollView, double top) {
    QMarginsF inset = scrollView.contentInset();
    inset.setTop(top);
    scrollView.setContentInset(inset);
}

} // namespace

// Only the top left corner of the given frame is used. m_initFrame is read through this->frame()
// because the parameter of the same name still has the caller's size.
PLVRefreshHeaderView::PLVRefreshHeaderView(const QRectF& frame)
    : View({frame.topLeft(), QSizeF(screenWidth() - 40, 20)}), m_initFrame(this->frame()) {
    setUserInteractionEnabled(false);
    m_firstTitleLabel =
        add<Label>(QRectF((width() - 136) / 2, 4, 136, 12), localized("StringPullToRefreshViewNormalTitle"),
                   appFont(11), QColor(Qt::white), Qt::AlignHCenter);
    m_firstTitleLabel->setAlpha(kTitleAlpha);
    m_refreshAnimationView = add<PLVRefreshAnimationView>(QRectF(width() / 2 - 55, 4, 16, 12));
}

void PLVRefreshHeaderView::setState(RefreshHeaderState state) {
    switch (state) {
    case RefreshHeaderState::Pulling:
        m_firstTitleLabel->setText(localized("StringPullToRefreshViewPullingTitle"));
        m_refreshAnimationView->openBookAnimation();
        break;
    case RefreshHeaderState::Normal:
        m_firstTitleLabel->setText(localized("StringPullToRefreshViewNormalTitle"));
        m_refreshAnimationView->closeBookAnimation();
        break;
    case RefreshHeaderState::Loading:
        m_firstTitleLabel->setText(localized("StringPullToRefreshViewLoadingTitle"));
        m_refreshAnimationView->pageTurningStart();
        break;
    case RefreshHeaderState::BadNetwork:
        m_firstTitleLabel->setText(localized("StringPullToRefreshViewBadNetWorkTitle"));
        m_refreshAnimationView->pageTurningClose();
        break;
    }
    m_state = state;
}

bool PLVRefreshHeaderView::isLoading() {
    return m_delegate && m_delegate->refreshHeaderDataSourceIsLoading(*this);
}

bool PLVRefreshHeaderView::isReachable() {
    return !m_delegate || m_delegate->refreshHeaderDataSourceIsReachable(*this);
}

void PLVRefreshHeaderView::refreshScrollViewDidScroll(ScrollView& scrollView, QPointF defaultPosition) {
    const double rest = defaultPosition.y();
    if (m_state == RefreshHeaderState::Loading) {
        // At a resting offset of -64 this is 36 + 64 = 100, so the list stays 36 points lower than
        // usual.
        setTopInset(scrollView, kLoadingGap - rest);
        return;
    }
    if (!scrollView.isDragging())
        return;

    // A drag distance of 30 gives a line of 6; from 60 on the line keeps its last length.
    if (const double line = m_dragDistance / kPullPerLinePoint; line < kLongestLine)
        m_refreshAnimationView->drawLineWithDist(line);
    if (!isReachable())
        setState(RefreshHeaderState::BadNetwork);
    // The end of a refresh and giveUpOffline both set the title's alpha to 0, so a new drag has to
    // bring it back.
    m_firstTitleLabel->setAlpha(kTitleAlpha);

    const double offset = scrollView.contentOffset().y();
    // With a rest of -64 and a trigger distance of 60 the threshold is -124: an offset of -130
    // turns Normal into Pulling, and easing back to -120 returns it. The tests of m_state below
    // start a swing once per crossing and not once per scroll event.
    const double threshold = rest - m_triggerDistance;
    if (!isLoading()) {
        if (m_state == RefreshHeaderState::Pulling && offset > threshold && offset < 0)
            setState(RefreshHeaderState::Normal);
        else if (m_state == RefreshHeaderState::Normal && offset < threshold)
            setState(RefreshHeaderState::Pulling);
    }
    setTopInset(scrollView, -rest);
    followPull(rest - offset);
}

void PLVRefreshHeaderView::followPull(double pull) {
    // A pull of 15 gives a slide of 0.4 * 5 = 2 points and, below, an alpha of 0.5. The alpha is
    // full at a pull of 20, the slide at 35.
    setY(m_initFrame.y() + std::clamp(kSlideRate * (pull - kFadeStart), 0.0, kLongestSlide));
    setAlpha(std::clamp((pull - kFadeStart) / kFadeLength, 0.0, 1.0));
}

void PLVRefreshHeaderView::refreshScrollViewDidEndDragging(ScrollView& scrollView, QPointF defaultPosition) {
    const double rest = defaultPosition.y();
    if (!isReachable()) {
        giveUpOffline(scrollView, rest);
        return;
    }
    if (isLoading())
        return;
    if (scrollView.contentOffset().y() > rest - m_triggerDistance) {
        close(scrollView, rest);
        return;
    }

    // Lowered before the call because the delegate may finish the refresh inside it, which raises
    // the flag again. Entering Loading after that would leave the header waiting for an end that
    // has already been reported.
    m_finishedSinceTrigger = false;
    if (m_delegate)
        m_delegate->refreshHeaderDidTriggerRefresh(*this);
    // A refresh that was over at once will not report its end again.
    if (m_finishedSinceTrigger)
        return;
    // Loading is set first so that a scroll event during the animation asks for this same inset.
    setState(RefreshHeaderState::Loading);
    animate(500ms, [&] { setTopInset(scrollView, kLoadingGap - rest); });
}

void PLVRefreshHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView,
                                                                         QPointF defaultPosition) {
    m_finishedSinceTrigger = true;
    if (!isReachable())
        giveUpOffline(scrollView, defaultPosition.y());
    setState(RefreshHeaderState::Normal);
    close(scrollView, defaultPosition.y());
    m_firstTitleLabel->setAlpha(0);
    // Has to follow setState(Normal), whose closing swing starts a timer that would show the line
    // again.
    m_refreshAnimationView->clear();
}

void PLVRefreshHeaderView::giveUpOffline(ScrollView& scrollView, double restingOffset) {
    setState(RefreshHeaderState::BadNetwork);
    setTopInset(scrollView, -restingOffset);
    setAlpha(0);
    m_firstTitleLabel->setAlpha(0);
}

void PLVRefreshHeaderView::close(ScrollView& scrollView, double restingOffset) {
    animate(100ms, [&] {
        setTopInset(scrollView, -restingOffset);
        setAlpha(0);
    });
}

} // namespace pelio
