/*
 * Tests the small decorated and animated views: badges, the springy button, the shared animation
 * helpers, the title that changes with a transition, and the progress ring with its tick. Plain
 * layout is read from the views' own values, while anything in motion is read as it is shown at
 * that moment or as a pixel colour. The tests step the time themselves and look just before,
 * during and just after a change.
 */
#include "Platform/Ui/Spinner.h"
#include "Shared/Badges/PLVBadgeView.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Badges/PLVSimpleBadgeView.h"
#include "Shared/Pop/PLVAnimationManager.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Pop/PLVTitleAnimatedView.h"
#include "Shared/Progress/SDLoopFinishView.h"
#include "Shared/Progress/SDLoopProgressView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

TEST(Badges, ANumberBadgeSizesItselfUpTo99AndHidesAtZero) {
    PLVSimpleBadgeView badge;
    QStringList told;
    QObject::connect(&badge, &PLVSimpleBadgeView::badgeNumDidChanged,
                     [&](int number, QSizeF size) { told << QString("%1 in %2").arg(number).arg(size.width()); });

    // 150 is cut to 99. Zero only hides the badge and sends no signal, which is why three reports
    // come from four numbers.
    for (const int number : {9, 10, 150, 0}) {
        badge.setBadgeNumber(number);
        EXPECT_EQ(badge.isHidden(), number == 0);
    }
    EXPECT_EQ(told, (QStringList{"9 in 18", "10 in 23", "99 in 23"}));
    EXPECT_EQ(badge.badgeText(), "99") << "zero hides the badge and keeps what it showed";
    EXPECT_EQ(pictureName(badge.backgroundImage()), "badge_number_twod_bg");
}

TEST(Badges, APillSitsOnItsParentsEdgeOrOnTheReferences) {
    View parent({0, 0, 100, 40});
    auto* badge = new PLVBadgeView(&parent);
    EXPECT_EQ(badge->center(), QPointF(100, 0));

    badge->setFrameToPositionInRelationWith({500, 500, 60, 20});
    badge->setBadgeAlignment(PLVBadgeView::Alignment::BottomCenter);
    badge->setBadgePositionAdjustment({1, 2});
    // Only the size of the reference counts, not its origin at 500: half the width plus 1 gives 60
    // / 2 + 1 = 31, and the height plus 2 gives 20 + 2 = 22.
    EXPECT_EQ(badge->center(), QPointF(31, 22));
}

TEST(Badges, AViewCarriesOneNewMark) {
    View view;
    // Hiding a mark on a view that has none must do no harm.
    hideFloatNewMark(&view);
    showFloatNewMark(&view, FloatNewMark::Dot, {1, 2});
    hideFloatNewMark(&view);
    showFloatNewMark(&view, FloatNewMark::NewTag, {3, 4});

    // Showing another kind after hiding the first must not leave two marks behind. The given point
    // is the mark's origin, and its size comes from the picture.
    ASSERT_EQ(view.subviews().size(), 1);
    EXPECT_FALSE(floatNewMarkOf(&view)->isHidden());
    EXPECT_EQ(floatNewMarkOf(&view)->frame(), QRectF({3, 4}, pointSize(picture("reddot_tip_new"))));
}

class SpringButton : public testing::Test {
protected:
    double scaleAfter(Duration time) {
        test::step(time);
        // Rounding to two places lets the tests compare exactly although a spring may still be a
        // trace away from its goal: 0.9437 counts as 0.94. The shown transform is read because it
        // follows the animation.
        return std::round(m_button->shownTransform().scaleX * 100) / 100;
    }

    PLVPopSpringButton* m_button = ui::mainWindow()->add<PLVPopSpringButton>(QRectF(100, 100, 100, 40));
    const QPointF m_inside{150, 120};
};

TEST_F(SpringButton, IsSmallOnlyWhileAFingerIsOnIt) {
    ui::press(m_inside);
    EXPECT_EQ(scaleAfter(500ms), 0.94);
    ui::moveTo({150, 400});
    EXPECT_EQ(scaleAfter(500ms), 1);
    ui::moveTo(m_inside);
    EXPECT_EQ(scaleAfter(500ms), 0.94);
    ui::release();
    EXPECT_EQ(scaleAfter(2s), 1);

    ui::press(m_inside);
    EXPECT_EQ(scaleAfter(500ms), 0.94);
    // A cancelled touch must free the button just as a release does, or it would stay small.
    Screen::sharedInstance().cancelTouch();
    EXPECT_EQ(scaleAfter(500ms), 1);
}

TEST_F(SpringButton, EveryPulseReportsOnceEvenWhenCutShort) {
    int reports = 0;
    // Each later pulse begins while the one before is still running, and the one cut short must
    // still report, which makes three in the end.
    for (const Duration gap : {20ms, 100ms, 50ms}) {
        m_button->bigTwinke([&](bool) { ++reports; });
        test::step(gap);
    }
    // No time passes here; it reads the scale 50ms into the last pulse.
    EXPECT_GT(scaleAfter(0ms), 1.2);
    EXPECT_EQ(scaleAfter(2s), 1);
    EXPECT_EQ(reports, 3);
}

TEST_F(SpringButton, TheBusyLookSwapsTheTitleForASpinner) {
    m_button->setTitle("Buy");
    m_button->selectedStyleWithType();
    test::step(100ms);
    EXPECT_FALSE(ui::isShown("Buy"));
    EXPECT_TRUE(ui::isShown(m_button->watingTip()));
}

TEST(PopAnimations, ATiltLeavesTheBottomEdgeWhereItIs) {
    View* view = ui::mainWindow()->add<View>(QRectF(50, 100, 80, 200));
    rotateViewAroundBottomEdge(view, M_PI / 3);
    EXPECT_NEAR(view->screenFrame().bottom(), 300, 0.01);
    // The view is 200 high and turned by 60 degrees, so it appears 200 * cos 60° = 100 high, and
    // its top comes down from 100 to 200.
    EXPECT_NEAR(view->screenFrame().top(), 200, 0.01);
}

TEST(PopAnimations, BordersAndPositionsAnimateAndTheTiltFollowsItsTuning) {
    View* framed = ui::mainWindow()->add<View>(QRectF(50, 100, 80, 80));
    framed->setBackgroundColor(Qt::white);
    framed->setBorder(0, Qt::red);
    // Waits 100ms, then widens from 0 to 10 within 200ms. The pixel at x = 55 lies 5 points inside
    // the left edge at 50: white before the start, red once the border reaches 60. The one at 65
    // stays clear of it.
    framed->addAnimation("border", PLVAnimationManager::boardWidthAnimationWithBeginTime(100ms, 200ms, 0, 10));
    View* moving = ui::mainWindow()->add<View>(QRectF(50, 200, 80, 80));
    moving->addAnimation("move",
                         PLVAnimationManager::positionAnimationWithBeginTime(0ms, 200ms, {90, 240}, {190, 340}));
    test::step(100ms);
    EXPECT_EQ(ui::colorAt({55, 140}).name(), "#ffffff") << "the border waits for its begin time";
    EXPECT_GT(moving->shownFrame().center().x(), 140) << "eased out: more than half the way at half the time";
    test::step(200ms);
    EXPECT_EQ(ui::colorAt({55, 140}).name(), "#ff0000");
    EXPECT_EQ(ui::colorAt({65, 140}).name(), "#ffffff");
    EXPECT_EQ(moving->shownFrame().center(), QPointF(190, 340)) << "the end value stays";

    // The manager is shared and keeps what is set on it, so the defaults have to be read before
    // the setters below run.
    PLVAnimationManager& manager = PLVAnimationManager::sharedInstance();
    EXPECT_EQ(manager.MultiWindows_Animation_Rotate_Time() + manager.MultiWindows_Animation_Move_Time(), 480ms);
    EXPECT_EQ(manager.bookShelfRotateValue(), M_PI / 18);
    manager.setMultiWindows_Animation_Rotate_Time(100ms);
    manager.setMultiWindows_Animation_Move_Time(50ms);
    manager.setMultiWindows_Animation_Angle(M_PI / 6);
    int done = 0;
    View* screen = ui::mainWindow()->add<View>(QRectF(0, 300, 200, 200));
    screen->setBackgroundColor(Qt::white);
    View* shelf = screen->add<View>(screen->bounds());
    // Gives the shelf some content; with none, as in the bare view, the parent would not turn
    // black.
    shelf->add<View>(QRectF(10, 10, 20, 20));
    View* bare = screen->add<View>(QRectF(0, 0, 50, 50));
    manager.hiddenViewAnimationWithLayer(bare, manager.bookShelfRotateValue());
    EXPECT_EQ(screen->backgroundColor(), QColor(Qt::white)) << "a view with nothing inside leaves its parent's colour";
    manager.hiddenViewAnimationWithLayer(shelf, manager.bookShelfRotateValue(), [&](bool finished) {
        EXPECT_TRUE(finished);
        ++done;
    });
    EXPECT_EQ(screen->backgroundColor(), QColor(Qt::black));
    // Where the tilt goes: tipped back about the bottom edge, which keeps its place.
    EXPECT_NEAR(shelf->screenFrame().bottom(), 500, 2);
    // By the cosine alone the 200 points would shrink to 197 at 10 degrees and to 173 at 30, so
    // the limit asks for a clear tilt with some foreshortening on top.
    EXPECT_LT(shelf->screenFrame().height(), 170);
    // The two times set above add up to 100 + 50 = 150ms, and the completion must come on that
    // very millisecond, not before.
    test::step(149ms);
    EXPECT_EQ(done, 0);
    test::step(1ms);
    EXPECT_EQ(done, 1);
    EXPECT_LT(shelf->screenFrame().width(), 200) << "sunk back";
    EXPECT_LT(shelf->screenFrame().center().y(), 400) << "and moved up";
    manager.showViewAnimationWithLayer(shelf, manager.bookShelfRotateValue());
    test::step(150ms);
    EXPECT_NEAR(shelf->screenFrame().width(), 200, 0.01);
    EXPECT_EQ(screen->backgroundColor(), QColor(Qt::black)) << "the black stays behind the view";
}

TEST(AnimatedTitle, DropsChangesWhileOneIsUnderWay) {
    auto* view = ui::mainWindow()->add<PLVTitleAnimatedView>(QRectF(0, 26, 200, 32));
    view->setDefaultTitle("Shelf");
    view->resetDefaultTitle();

    view->updateTitle("Synced", 12);
    test::step(150ms);
    // Both texts roll down together a line apart, the old one fading as it goes and the new one coming in.
    const double outgoingY = view->titleLabelA()->shownFrame().center().y();
    const double incomingY = view->titleLabelB()->shownFrame().center().y();
    EXPECT_GT(outgoingY, 16);
    EXPECT_LT(incomingY, 16);
    // The view is 32 high with its middle at 16. The labels keep 16 points between them on the
    // way, so neither runs into the other.
    EXPECT_NEAR(outgoingY - incomingY, 16, 0.01);
    EXPECT_GT(view->titleLabelA()->shownAlpha(), 0);
    EXPECT_LT(view->titleLabelA()->shownAlpha(), view->titleLabelB()->shownAlpha());
    test::step(150ms);
    // 300ms in, the first change is still running, so this one is dropped, not queued: "Synced" is
    // what stands afterwards.
    view->updateTitle("Dropped", 12);
    test::step(150ms);
    EXPECT_TRUE(ui::isShown("Synced"));
    EXPECT_FALSE(ui::isShown("Shelf"));

    view->updateTitle("Shelf", 16, false);
    test::step(200ms);
    EXPECT_EQ(view->titleLabelA()->shownFrame().center().y(), 16) << "a cross-fade in place";
    view->updateTitle("Dropped", 12);
    test::step(250ms);
    EXPECT_EQ(view->currentLabel(), ui::find("Shelf"));
    EXPECT_EQ(view->currentLabel()->center().y(), 16);
    EXPECT_FALSE(ui::isShown("Synced"));
}

TEST(Progress, TheRingFillsClockwiseAndTheTickWaitsUntilItIsSeen) {
    auto* ring = ui::mainWindow()->add<SDLoopProgressView>(QRectF(100, 100, 46, 46));
    ring->setProgress(0.4);
    auto* tick = new SDLoopFinishView({200, 100, 46, 46});
    // Hidden before it joins the window, so that it is not seen even for a moment and cannot start
    // its drawing.
    tick->setHidden(true);
    ui::mainWindow()->addSubview(tick);
    test::step(1s);

    // 0.4 of the ring is 144 degrees clockwise from the top. That passes the right side at 90
    // degrees, which is green, but not the left side at 270. Both points lie 2.5 points inside the
    // outer edge.
    EXPECT_EQ(ui::colorAt({143.5, 123}).name(), "#00c98d");
    EXPECT_EQ(ui::colorAt({102.5, 123}).name(), "#ffffff");
    EXPECT_FALSE(tick->drawEndArc());

    tick->setHidden(false);
    test::step(200ms);
    EXPECT_TRUE(tick->drawEndArc());
    // A point 10 to the right of the tick's centre and 6 above it.
    EXPECT_EQ(ui::colorAt({233, 117}).name(), "#00c98d");
}

} // namespace
} // namespace pelio
