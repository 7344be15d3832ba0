/*
 * Tests three small views in the main window: a retry line with a turning icon, a panel that
 * springs out of an anchor point, and a navigation bar with optional side buttons. Time moves only
 * as the tests step it, so waits can be checked to the millisecond, and most taps go in by screen
 * position to show which view really receives them.
 */
#include "Platform/Ui/Colors.h"
#include "Shared/Views/PLVCustomNavbarView.h"
#include "Shared/Views/PLVPanelView.h"
#include "Shared/Views/PLVRetryView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

TEST(RetryView, TakesNoTapUntilItsTurnIsOver) {
    // Title and icon stand together in the middle, an empty title leaving the icon alone there.
    for (const QString& title : {QString("加载失败，点击重试"), QString()}) {
        auto* view = ui::mainWindow()->add<PLVRetryView>(QRectF(0, 0, 100, 30), title);
        const QRectF icon = view->refreshIcon()->frame();
        EXPECT_EQ(icon.size(), QSizeF(16, 16));
        EXPECT_EQ(icon.y(), 7);
        // With the pair centred, the space left of the title equals the space right of the icon,
        // so taking that from the icon's x leaves what the title occupies. Without a title the
        // icon spans 42 to 58, and 42 - (100 - 58) = 0.
        const double titleWidth = icon.x() - (100 - icon.right());
        EXPECT_EQ(titleWidth, title.isEmpty() ? 0 : std::ceil(titleWidth)) << "in whole points";
        if (title.isEmpty())
            EXPECT_EQ(icon.x(), 42);
        delete view;
    }

    auto* retry = ui::mainWindow()->add<PLVRetryView>(QRectF(0, 100, 375, 20), "加载失败，点击重试");
    int retries = 0;
    QObject::connect(retry, &PLVRetryView::retryClick, [&] { ++retries; });
    EXPECT_FALSE(retry->autoCheckRefreshBalanceAnimating());
    retry->refreshBalanceAnimationEnd(); // before any spin: nothing to stop
    EXPECT_EQ(retry->refreshSingleTime(), 618ms);

    // How long the request takes, then how much longer the icon turns. It stops 50ms short of a
    // full turn of 618ms: 618 - 50 - 100 = 468, and for a request that runs into the second turn 2
    // * 618 - 50 - 1000 = 186. At 600ms that point of the first turn has passed, so it stops at
    // once.
    for (const auto& [request, rest] : {std::pair(100ms, 468ms), {600ms, 0ms}, {1000ms, 186ms}}) {
        retries = 0;
        ui::tapAt({187, 110});
        // The second tap falls into the turn just started and must not count.
        ui::tapAt({187, 110});
        EXPECT_EQ(retries, 1);
        ASSERT_TRUE(retry->autoCheckRefreshBalanceAnimating());

        test::step(request);
        retry->refreshBalanceAnimationEnd();
        if (rest > 0ms) {
            test::step(rest - 1ms);
            // One millisecond before the end the view still takes the touch itself, so nothing
            // beneath it is hit.
            EXPECT_EQ(Screen::sharedInstance().hitTest({187, 110}), retry);
        }
        test::step(1ms);
        EXPECT_FALSE(retry->autoCheckRefreshBalanceAnimating());
    }
}

TEST(PanelView, GrowsOutOfItsAnchorAndTakesItsHolderAway) {
    View* holder = ui::mainWindow()->add<View>(screenBounds());
    auto* panel = holder->add<PLVPanelView>(QRectF(0, 0, 150, 100), QMarginsF());
    // The second pair is the anchor as a share of the panel's size, and it lies on the first
    // point: x = 350 - 134 = 216 and y = 60 + 0.06 * 100 = 66, the origin checked below.
    panel->configPointsWithPosition({350, 60}, {134.0 / 150, -0.06});
    QStringList finished;

    // The spring sets the pace, whatever duration is asked for.
    Duration shownAfter[2]{};
    for (const Duration asked : {0ms, 5000ms}) {
        panel->removeAllAnimations();
        panel->setScale(1);
        panel->showAnimateWithDuration(asked, [&](bool done) { finished << (done ? "show" : "?"); });
        Duration waited = 0ms;
        // The limit of 5s lets a spring that never rests fail the checks below instead of hanging
        // the test.
        while (panel->isAnimating() && waited < 5s) {
            test::step(10ms);
            waited += 10ms;
        }
        shownAfter[asked > 0ms] = waited;
    }
    EXPECT_EQ(shownAfter[0], shownAfter[1]);
    EXPECT_LT(shownAfter[0], 2s);
    EXPECT_EQ(panel->screenFrame().toRect(), QRect(216, 66, 150, 100));
    EXPECT_EQ(finished.join(' '), "show show");

    finished.clear();
    panel->showAnimateWithDuration(300ms, [&](bool) { finished << "interrupted show"; });
    test::step(30ms);
    // Hiding replaces the running show, whose callback is then never called; only "hide" may be
    // recorded.
    panel->hideAnimateWithDuration(300ms, [&](bool done) { finished << (done ? "hide" : "?"); });
    EXPECT_FALSE(panel->isShow());
    EXPECT_TRUE(holder->isInWindow());
    ui::settle();
    EXPECT_EQ(finished.join(' '), "hide");
    EXPECT_FALSE(holder->isInWindow());
    // Only the holder leaves the window. The panel stays inside it, so putting the holder back is
    // enough to show the panel again.
    EXPECT_EQ(panel->superview(), holder);

    ui::mainWindow()->addSubview(holder);
    panel->showPopViewWithDuration(400ms);
    ui::settle();
    EXPECT_EQ(panel->screenFrame().toRect(), QRect(216, 66, 150, 100));
}

TEST(CustomNavbar, PlacesItsButtonsAtTheEdgesAndCanDisableTheRightOne) {
    QStringList actions;
    auto* bar = ui::mainWindow()->add<PLVCustomNavbarView>(
        "修改昵称", PLVCustomNavbarItem::back([&] { actions << "back"; }),
        PLVCustomNavbarItem{
            .itemTitleName = "下一步", .itemTitleColor = kAccentColor, .itemAction = [&] { actions << "next"; }});
    ui::mainWindow()->add<PLVRetryView>(QRectF(0, 100, 375, 20), "加载失败，点击重试");
    ui::screenshot("navbar");
    EXPECT_EQ(ui::find<Button>("navbar.left")->imageView()->screenFrame(), QRectF(11, 31, 22, 22));
    EXPECT_NEAR(bar->rightButton()->titleLabel()->screenFrame().right(), 360, 1);

    bar->setRightItemEnabled(false);
    EXPECT_NEAR(bar->rightButton()->titleLabel()->textColor().alphaF(), 0.3, 0.01);
    // Lands on the disabled right button. Had it counted, the record would begin with "next".
    ui::tapAt({340, 42});
    ui::tap("navbar.left");
    bar->setRightItemEnabled(true);
    EXPECT_EQ(bar->rightButton()->titleLabel()->textColor(), kAccentColor);
    ui::tap("下一步");
    EXPECT_EQ(actions.join(' '), "back next");
}

TEST(CustomNavbar, WithoutItemsHoldsOnlyItsLineAndTitleWhateverItsFrame) {
    auto* bar = ui::mainWindow()->add<PLVCustomNavbarView>(QRectF(0, 0, 320, 80), "书架");
    EXPECT_EQ(bar->frame(), QRectF(0, 0, 320, 80));
    EXPECT_EQ(bar->subviews(), QList<View*>{bar->titleView()});
    ASSERT_EQ(bar->titleView()->subviews().size(), 3); // the toolbar's tint, the line and the title
    // The content ends at 64, where line and title meet, although the bar is 80 high.
    EXPECT_EQ(bar->titleView()->subviews().at(1)->frame(), QRectF(0, 63.5, 320, 0.5));
    EXPECT_EQ(ui::find("书架")->frame(), QRectF(0, 20, 320, 44));
    EXPECT_EQ(bar->rightButton(), nullptr);
    // With no right button there is nothing to change, and the call must simply return.
    bar->setRightItemEnabled(false);
}

} // namespace
} // namespace pelio
