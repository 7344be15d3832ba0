/*
 * Plays fingers, keys and the wheel on scroll views and checks where the content comes to rest.
 * Each test puts a view over the whole screen, 375 by 667 points, acts through the ui driver, and
 * mostly calls ui::settle before it reads the offset, so that coasting, bouncing and paging are
 * over. Offsets grow as the content moves up or left, and run from minus the leading inset to
 * content plus trailing inset minus the view's size.
 */
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ScrollView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

ScrollView* addScrollView(QSizeF content) {
    auto* scroll = ui::mainWindow()->add<ScrollView>(screenBounds());
    scroll->setContentSize(content);
    return scroll;
}

TEST(ScrollView, FollowsADragAndCoastsAfterAFlick) {
    ScrollView* scroll = addScrollView({375, 5000});
    QStringList reports;
    QObject::connect(scroll, &ScrollView::willBeginDragging, [&] { reports << "begin"; });
    QObject::connect(scroll, &ScrollView::didEndDragging, [&](bool coasts) { reports << (coasts ? "coast" : "stop"); });
    QObject::connect(scroll, &ScrollView::didEndScrolling, [&] { reports << "rest"; });

    // The content is no wider than the view, so the 20 points sideways are dropped and 200 remain.
    // A drag that does not coast still reports its rest.
    ui::drag({200, 500}, {180, 300});
    ui::settle();
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 200));

    ui::flick({200, 500}, {200, 400});
    ui::settle();
    // The finger accounts for 300 of this; the rest is coasting.
    EXPECT_GT(scroll->contentOffset().y(), 600);
    EXPECT_EQ(reports.join(' '), "begin stop rest begin coast rest");
}

TEST(ScrollView, BouncesBackAtBothEdgesUnlessToldNotTo) {
    ScrollView* scroll = addScrollView({375, 800});
    // The margins run left, top, right, bottom: offsets now go from -100 to 800 + 50 - 667 = 183.
    scroll->setContentInset({0, 100, 0, 50});
    EXPECT_EQ(scroll->contentOffset().y(), -100);

    ui::press({200, 200});
    ui::moveTo({200, 400}, 200ms);
    // Following the finger fully would give -300. Past the edge the content gives way by less,
    // here by 60 to 120 of the 200 points.
    EXPECT_THAT(scroll->contentOffset().y(), testing::AllOf(testing::Lt(-160), testing::Gt(-220)));
    // The finger rests before it lifts, so the release is no flick.
    test::step(200ms);
    ui::release();
    ui::settle();
    EXPECT_EQ(scroll->contentOffset().y(), -100);

    ui::flick({200, 600}, {200, 400});
    ui::settle();
    EXPECT_EQ(scroll->contentOffset().y(), 800 + 50 - 667);

    // Without bounces a drag at the edge moves nothing, even while the finger is down.
    scroll->setBounces(false);
    ui::press({200, 400});
    ui::moveTo({200, 200}, 200ms);
    EXPECT_EQ(scroll->contentOffset().y(), 800 + 50 - 667);
    ui::release();

    // The content is now shorter than the view, and the lower limit would be 100 + 50 - 667 =
    // -517. The top limit wins.
    scroll->setContentSize({375, 100});
    ui::settle();
    EXPECT_EQ(scroll->contentOffset().y(), -100);
}

TEST(ScrollView, NeitherADragNorAStoppingTouchPressesAButton) {
    ScrollView* scroll = addScrollView({375, 5000});
    int clicks = 0;
    // The button fills the content, so every touch below lands on it.
    scroll->add<Button>(QRectF(0, 0, 375, 5000))->onClick([&] { ++clicks; });

    ui::flick({200, 500}, {200, 300});
    // The content is still coasting when the tap comes: that touch stops it and is used up.
    test::step(100ms);
    ui::tapAt({200, 300});
    const QPointF stoppedAt = scroll->contentOffset();
    ui::settle();
    EXPECT_EQ(scroll->contentOffset(), stoppedAt);
    EXPECT_EQ(clicks, 0);

    ui::tapAt({200, 300});
    EXPECT_EQ(clicks, 1);
}

TEST(ScrollView, PagesByFingerKeyAndWheel) {
    ScrollView* scroll = addScrollView({3 * 375, 667});
    scroll->setPagingEnabled(true);
    // The number is the page expected after the step. A drag of 100 falls short of half a page
    // (187.5) and returns, one of 250 turns it; a flick turns one page however short or long, and
    // the second Right finds no page after 2.
    const std::vector<std::pair<std::function<void()>, int>> steps{
        {[] { ui::drag({300, 300}, {200, 300}); }, 0},  {[] { ui::drag({350, 300}, {100, 300}); }, 1},
        {[] { ui::flick({100, 300}, {160, 300}); }, 0}, {[] { ui::flick({370, 300}, {20, 300}, 50ms); }, 1},
        {[] { ui::pressKey(Qt::Key_Right); }, 2},       {[] { ui::pressKey(Qt::Key_Right); }, 2},
        {[] { ui::pressKey(Qt::Key_Left); }, 1},        {[] { ui::wheel({200, 300}, -3); }, 0},
    };
    for (size_t index = 0; index < steps.size(); ++index) {
        steps[index].first();
        ui::settle();
        EXPECT_EQ(scroll->contentOffset(), QPointF(375 * steps[index].second, 0)) << "step " << index;
    }
}

TEST(ScrollView, LeavesTheOtherAxisToTheScrollViewAroundIt) {
    ScrollView* outer = addScrollView({375, 2000});
    // As tall as its own content, the inner view can move sideways only.
    auto* inner = outer->add<ScrollView>(QRectF(0, 0, 375, 2000));
    inner->setContentSize({1000, 2000});

    // The larger part of the movement picks the view, and the smaller is dropped: 10 points up do
    // not move the outer view, nor 10 left the inner one.
    ui::drag({300, 400}, {200, 390});
    ui::drag({300, 400}, {290, 250});
    EXPECT_EQ(inner->contentOffset(), QPointF(100, 0));
    EXPECT_EQ(outer->contentOffset(), QPointF(0, 150));

    ui::wheel({200, 300}, 2);
    ui::settle();
    EXPECT_EQ(inner->contentOffset(), QPointF(100, 0));
    EXPECT_GT(outer->contentOffset().y(), 200);

    // A tap at the very top of the screen sends the outer view back to its start.
    ui::tapAt({200, 10});
    ui::settle();
    EXPECT_EQ(outer->contentOffset().y(), 0);
}

TEST(ScrollView, ZoomsAroundThePinchWithinItsLimits) {
    ScrollView* scroll = addScrollView({});
    View* photo = scroll->add<View>(QRectF(0, 0, 375, 200));
    scroll->setZoomView(photo, 1, 5);
    // A picture smaller than the view is centred: (667 - 200) / 2 leaves 233.5 above it.
    EXPECT_EQ(photo->screenFrame().center(), screenBounds().center());

    ui::pinch({125, 333}, 2);
    ui::settle();
    EXPECT_NEAR(scroll->zoomScale(), 2, 0.05);
    // The point of the photo under the fingers stays under them. Vertically the photo, now 400
    // high, still fits, so it is centred instead.
    EXPECT_NEAR(photo->convertFrom(QPointF(125, 333), nullptr).x(), 125, 3);
    EXPECT_NEAR(photo->screenFrame().center().y(), 333.5, 0.01);

    // 2 times 4 would be 8; the limit holds it at 5.
    ui::pinch({187, 333}, 4);
    ui::settle();
    EXPECT_EQ(scroll->zoomScale(), 5);

    scroll->setZoomScale(1, true);
    ui::settle();
    EXPECT_EQ(photo->screenFrame(), QRectF(0, 233.5, 375, 200));
}

} // namespace
} // namespace pelio
