/*
 * Drives a pull-to-refresh header the way a finger would and checks its text, its place and its
 * hold on the list, then tests the header's book icon alone. The fixture plays the screen that
 * owns the list: it passes the list's scrolling and the end of a drag on to the header, and as its
 * delegate answers whether a load is running and whether the data can be reached. Scrolling,
 * release and the end of a load are all reported with one resting offset, so the three must agree
 * on it.
 */
#include "Platform/System/Resources.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Progress/PLVLoadingAnimateImageView.h"
#include "Shared/Refresh/PLVRefreshAnimationView.h"
#include "Shared/Refresh/PLVRefreshHeaderView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

// The list's content offset when nothing is pulled. The top inset is the same 120 points with the
// sign turned, and a pull takes y further below -120.
constexpr QPointF kRest(0, -120);

class RefreshHeader : public testing::Test, public PLVRefreshHeaderViewDelegate {
protected:
    RefreshHeader() {
        list->setBackgroundColor(QColor(0x30, 0x38, 0x40));
        list->setContentSize({375, 2000});
        list->setContentInset({0, -kRest.y(), 0, 69});
        header->setAlpha(0);
        header->setDelegate(this);
        // The distance goes in first, so the header already has the current pull when it handles
        // the scroll.
        QObject::connect(list, &ScrollView::scrolled, header, [this] {
            header->setDragDistance(pull());
            header->refreshScrollViewDidScroll(*list, kRest);
        });
        QObject::connect(list, &ScrollView::didEndDragging, header,
                         [this] { header->refreshScrollViewDidEndDragging(*list, kRest); });
    }

    void refreshHeaderDidTriggerRefresh(PLVRefreshHeaderView&) override {
        ++refreshes;
        loading = true;
        // Finishing here happens inside the header's own call to its delegate: the header hears
        // that the load is over before that call has returned.
        if (finishesAtOnce)
            finish();
    }
    bool refreshHeaderDataSourceIsLoading(PLVRefreshHeaderView&) override { return loading; }
    bool refreshHeaderDataSourceIsReachable(PLVRefreshHeaderView&) override { return reachable; }

    // Zero at rest and positive when pulled down: an offset of -150 gives 120 + 30 - 120 = 30.
    double pull() const { return kRest.y() - list->contentOffset().y(); }
    void pullTo(double distance) {
        // A drag that is still under way is carried on, so a second call can lessen the pull
        // without letting go.
        if (!list->isDragging())
            ui::press(finger = {200, 200});
        const double step = distance > pull() ? 1 : -1;
        // The loop watches the pull and not the finger, as the list need not follow point for
        // point. The bound at 660 ends a downward drag that never reaches its distance.
        while ((distance - pull()) * step > 0 && finger.y() < 660)
            ui::moveTo(finger += {0, step});
        // Long enough for the icon's swing to end, so a test can read its final state right after
        // the pull.
        test::step(250ms);
    }
    void letGo() {
        ui::release();
        ui::settle();
    }
    void finish() {
        loading = false;
        header->refreshScrollViewDataSourceDidFinishedLoading(*list, kRest);
    }
    static bool says(const QString& state) {
        return ui::isShown(localized("StringPullToRefreshView" + state + "Title"));
    }

    ScrollView* list = ui::mainWindow()->add<ScrollView>(screenBounds());
    PLVRefreshHeaderView* header = ui::mainWindow()->add<PLVRefreshHeaderView>(QRectF(20, 69, 0, 0));
    QPointF finger;
    int refreshes = 0;
    bool loading = false;
    bool reachable = true;
    bool finishesAtOnce = false;
};

TEST_F(RefreshHeader, FollowsThePullAndCanBeCalledOff) {
    pullTo(30);
    EXPECT_NEAR(header->y(), 69 + 8, 0.3);
    EXPECT_EQ(header->alpha(), 1);
    EXPECT_TRUE(says("Normal"));
    ui::screenshot("refresh-normal");

    pullTo(65);
    EXPECT_EQ(header->y(), 69 + 10);
    EXPECT_TRUE(says("Pulling"));
    EXPECT_EQ(ui::find<PLVRefreshAnimationView>()->animateState(), RefreshBookAnimateState::Opened);
    ui::screenshot("refresh-pulling");

    pullTo(40);
    EXPECT_TRUE(says("Normal"));
    letGo();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(pull(), 0);
    EXPECT_EQ(header->alpha(), 0);
}

TEST_F(RefreshHeader, HoldsTheListOpenForOneRefresh) {
    pullTo(65);
    letGo();
    EXPECT_TRUE(says("Loading"));
    // The resting 120 plus 36 points that stay open for the header while it loads; the pull of 36
    // below is the same gap.
    EXPECT_EQ(list->contentInset(), QMarginsF(0, 156, 0, 69));
    EXPECT_EQ(pull(), 36);
    // What turns meanwhile is the app's shared loading picture, in its small size.
    auto* spinner = ui::find<PLVLoadingAnimateImageView>(header);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(ui::isShown(spinner));
    EXPECT_TRUE(spinner->isPlayingFrames());
    EXPECT_EQ(spinner->size(), QSizeF(20, 20));
    ui::screenshot("refresh-loading");

    // A second full pull during the load must neither ask again nor change the gap.
    pullTo(120);
    letGo();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(pull(), 36);

    finish();
    ui::settle();
    EXPECT_EQ(header->state(), RefreshHeaderState::Normal);
    EXPECT_EQ(header->alpha(), 0);
    EXPECT_EQ(pull(), 0);
    EXPECT_FALSE(spinner->isPlayingFrames());
}

TEST_F(RefreshHeader, StartsNothingOfflineAndRecovers) {
    reachable = false;
    pullTo(80);
    EXPECT_TRUE(says("BadNetWork"));
    letGo();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(pull(), 0);
    EXPECT_EQ(header->alpha(), 0);

    reachable = true;
    pullTo(80);
    letGo();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RefreshHeader, DoesNotWaitForARefreshThatEndedAtOnce) {
    finishesAtOnce = true;
    pullTo(80);
    letGo();
    EXPECT_EQ(header->state(), RefreshHeaderState::Normal);
    EXPECT_EQ(pull(), 0);
}

TEST(RefreshIcon, SwingsOnceAtATimeAndDrawsTheLineOnlyBetweenSwings) {
    PLVRefreshAnimationView icon({0, 0, 16, 12});
    View* left = icon.subviews().at(0);
    View* right = icon.subviews().at(1);
    View* line = icon.subviews().last();
    icon.drawLineWithDist(6);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->height(), 6);

    icon.openBookAnimation();
    EXPECT_TRUE(left->hasAnimation("leftOpen") && right->hasAnimation("rightOpen"));
    icon.drawLineWithDist(8);
    EXPECT_TRUE(line->isHidden()) << "no line while the pages swing";
    test::step(100ms);
    // Opened again 100ms into the first swing. The check 150ms later comes 250ms after the first
    // call, when that one's wait would be over, yet the state must still be Opening; only the next
    // 100ms complete the second wait.
    icon.openBookAnimation();
    test::step(150ms);
    EXPECT_EQ(icon.animateState(), RefreshBookAnimateState::Opening) << "the second swing's wait replaced the first";
    test::step(100ms);
    EXPECT_EQ(icon.animateState(), RefreshBookAnimateState::Opened);
    EXPECT_EQ(left->transform().rotationY, 0);

    icon.closeBookAnimation();
    EXPECT_TRUE(left->hasAnimation("leftClose") && right->hasAnimation("rightClose"));
    test::step(250ms);
    EXPECT_EQ(icon.animateState(), RefreshBookAnimateState::Closed);
    EXPECT_FALSE(line->isHidden());
    // Closed pages stand a quarter turn to either side, while open ones lie at 0.
    EXPECT_DOUBLE_EQ(left->transform().rotationY, M_PI_2);
    EXPECT_DOUBLE_EQ(right->transform().rotationY, -M_PI_2);

    icon.openBookAnimation();
    icon.clear();
    test::step(250ms);
    EXPECT_EQ(icon.animateState(), RefreshBookAnimateState::Idle) << "the pending wait went with the clearing";
    EXPECT_TRUE(left->isHidden() && right->isHidden() && line->isHidden());
}

} // namespace
} // namespace pelio
