#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Base/PLVNavigationViewController.h"
#include "Shared/Base/PLVSlidePanelBaseViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

TEST(Navigation, HoldsFourScreensAtMostAndNoneTwice) {
    QList<ViewController*> screens{new PLVUIViewController};
    auto* navigation = new PLVNavigationViewController(screens.first());
    ui::show(navigation);
    for (int i = 0; i < 3; ++i) {
        screens << new PLVUIViewController;
        navigation->pushViewController(screens.last());
    }

    navigation->pushViewController(screens[2]);
    EXPECT_EQ(navigation->viewControllers(), screens);

    const QPointer dropped = screens.takeAt(1);
    screens << new PLVUIViewController;
    navigation->pushViewController(screens.last());
    ui::settle();
    EXPECT_EQ(navigation->viewControllers(), screens);
    EXPECT_TRUE(dropped.isNull());
}

TEST(Navigation, TheBackSwipeIsOffOnlyWhileAScreenMoves) {
    auto* navigation = new PLVNavigationViewController(new PLVUIViewController);
    ui::show(navigation);
    const auto canSwipe = [&] { return navigation->backSwipeGesture()->isEnabled(); };

    navigation->pushViewController(new PLVUIViewController, false);
    EXPECT_TRUE(canSwipe());

    auto* top = new PLVUIViewController;
    navigation->pushViewController(top);
    EXPECT_FALSE(canSwipe());
    ui::settle();
    EXPECT_TRUE(canSwipe());

    top->back(true);
    EXPECT_FALSE(canSwipe());
    ui::settle();
    ui::swipeBack();
    ui::settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST(BaseScreen, ClosesItsAlertWithTheFirstButtonAndItsSheetWithTheLast) {
    auto* screen = new PLVUIViewController;
    ui::show(screen);
    QList<int> closedWith;
    const auto watched = [&](Dialog* dialog) {
        QObject::connect(dialog, &Dialog::didDismiss, [&](int index) { closedWith << index; });
        return dialog;
    };

    screen->showAlertView(watched(new AlertView("title", {}, "no", {"yes"})));
    screen->showActionSheet(watched(new ActionSheet({}, "cancel", "delete", {"keep"})));
    for (int round = 0; round < 2; ++round) {
        screen->dismissAlertView();
        screen->dismissActionSheet(true);
        ui::settle();
    }
    EXPECT_EQ(closedWith, (QList<int>{0, 2}));
}

TEST(BaseScreen, ItsPictureLeavesOutTheStatusStrip) {
    auto* screen = new PLVUIViewController;
    ui::show(screen);
    EXPECT_EQ(pointSize(screen->screenShot()), QSizeF(375, 647));
    Screen::sharedInstance().setStatusBarHidden(true);
    EXPECT_EQ(pointSize(screen->screenShot()), QSizeF(375, 667));
}

class Panel : public PLVSlidePanelBaseViewController {
public:
    Panel(double height, QObject* owner) {
        setParent(owner);
        setContentHeight(height);
    }

    int spaceTouches = 0;
    int hidings = 0;

private:
    void spaceSingleTouchAction() override { ++spaceTouches; }
    void beforeHideViewController() override { ++hidings; }
};

class SlidePanel : public testing::Test {
protected:
    SlidePanel() { ui::show(m_host); }

    PLVUIViewController* m_host = new PLVUIViewController;
    PLVSlidePanelTransView* m_mask = new PLVSlidePanelTransView;
    Panel* m_low = new Panel(300, m_host);
    Panel* m_high = new Panel(400, m_host);
};

TEST_F(SlidePanel, SlidesInTakesTouchesBesideItsContentAndLeavesOnce) {
    int hostTaps = 0;
    m_host->view()->onTap([&] { ++hostTaps; });
    m_low->slideOutFromViewController(m_host, m_mask, true);
    m_low->slideIntoViewController(m_host, m_mask, true);
    test::step(100ms);
    ui::tapAt({100, 100});
    EXPECT_EQ(m_low->spaceTouches, 0) << "it is still moving";

    test::step(250ms);
    EXPECT_EQ(m_low->contentView()->shownFrame(), QRectF(0, 367, 375, 300));
    EXPECT_NEAR(m_low->view()->backgroundColor().alphaF(), 0.37, 0.01);
    ui::tapAt({100, 500});
    ui::tapAt({100, 100});
    EXPECT_EQ(m_low->spaceTouches, 1);
    EXPECT_EQ(hostTaps, 0);

    m_low->slideOutFromViewController(m_host, m_mask, true);
    m_low->slideOutFromViewController(m_host, m_mask, true);
    ui::settle();
    EXPECT_EQ(m_low->hidings, 1);
    EXPECT_TRUE(m_host->view()->subviews().isEmpty());
    EXPECT_TRUE(m_host->childControllers().isEmpty());
}

TEST_F(SlidePanel, PushAndPopSwapThePanels) {
    m_high->pushIntoViewController(m_host, m_low, m_mask, true);
    EXPECT_FALSE(m_high->isShown()) << "there is nothing to push over";

    const auto expectOnly = [&](Panel* panel) {
        ui::settle();
        EXPECT_EQ(m_host->childControllers(), QList<ViewController*>{panel});
        EXPECT_EQ(m_host->view()->subviews(), QList<View*>{panel->view()});
        EXPECT_EQ(panel->contentView()->frame(), QRectF(0, 667 - panel->contentHeight(), 375, panel->contentHeight()));
        EXPECT_NEAR(panel->view()->backgroundColor().alphaF(), 0.37, 0.01);
    };
    m_low->slideIntoViewController(m_host, m_mask, true);
    expectOnly(m_low);
    m_high->pushIntoViewController(m_host, m_low, m_mask, true);
    // The lower panel moves half a screen left under a strip that darkens it, with the upper one's shadow on it.
    EXPECT_EQ(m_mask->slideMaskView()->shownFrame(), QRectF(0, 367, 375, 300));
    EXPECT_EQ(m_mask->slideMaskView()->frame(), QRectF(-375, 267, 375, 400));
    EXPECT_EQ(m_mask->shadowLine()->shownFrame(), QRectF(365, 367, 10, 300));
    EXPECT_EQ(m_mask->shadowLine()->frame(), QRectF(-10, 267, 10, 400));
    EXPECT_EQ(m_low->contentView()->frame(), QRectF(-187.5, 267, 375, 400));
    EXPECT_EQ(m_high->contentView()->shownFrame(), QRectF(375, 367, 375, 300));
    expectOnly(m_high);
    m_low->showInViewController(m_host, m_high, m_mask, true);
    expectOnly(m_low);
    EXPECT_EQ(m_low->hidings, 1);
    EXPECT_EQ(m_high->hidings, 1);
}

TEST_F(SlidePanel, OneThatIsDeletedOnItsWayLeavesNoMaskBehind) {
    m_low->slideIntoViewController(m_host, m_mask, true);
    delete m_low;
    test::step(1s);
    EXPECT_TRUE(m_host->view()->subviews().isEmpty());
}

TEST_F(SlidePanel, TakesItsModeAndTitleBeforeAndAfterLoading) {
    m_low->configDisplayMode(true);
    m_low->configCurTitle("Share");
    m_low->slideIntoViewController(m_host, nullptr, false);
    EXPECT_EQ(m_low->titleLabel()->text(), "Share");
    EXPECT_EQ(m_low->contentView()->backgroundColor().name(), "#262626");
    EXPECT_EQ(pictureName(m_low->backButton()->image()), "titlebar_icon_white_back");
    EXPECT_TRUE(m_low->bottomSeperatorLine()->isHidden());

    m_low->configDisplayMode(false);
    EXPECT_EQ(m_low->contentView()->backgroundColor().name(), "#f9f9fb");
    EXPECT_FALSE(m_low->bottomSeperatorLine()->isHidden());
}

} // namespace
} // namespace pelio
