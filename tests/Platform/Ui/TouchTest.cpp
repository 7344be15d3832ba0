/*
 * Checks which view or gesture gets a touch, a wheel turn or a key. The fixture lays a page over
 * the whole screen, and its helpers write the signals of a button and the gestures that end into
 * one list of events, so the order in that list is what most tests compare. Where a test has
 * several parts, takeEvents empties the list between them. The last test turns to the driver
 * itself, which must refuse a tap that could not reach its target.
 */
#include "Platform/Ui/Button.h"
#include "Platform/Ui/QmlItem.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <gtest/gtest-spi.h>

namespace pelio {
namespace {

using testing::ElementsAre;

class TouchTest : public testing::Test {
protected:
    Button* addButton(View* parent, const QRectF& frame) {
        auto* button = parent->add<Button>(frame);
        button->setTitle("Press");
        const auto record = [&](void (Control::*signal)(), const QString& name) {
            // The name is copied, because the connection lives on after this helper has returned.
            QObject::connect(button, signal, [this, name] { events.append(name); });
        };
        record(&Control::touchDown, "down");
        record(&Control::dragEntered, "enter");
        record(&Control::dragExited, "exit");
        record(&Control::clicked, "click");
        record(&Control::touchUpOutside, "outside");
        record(&Control::touchWasCancelled, "cancel");
        return button;
    }

    // Records the gesture once for each touch that it wins.
    auto note(const QString& name) {
        return [this, name](Gesture& gesture) {
            // Handlers run in other states too, such as while a pan moves; taking the end alone
            // gives one entry for a touch, and none for a gesture that is cancelled.
            if (gesture.state() == GestureState::Ended)
                events.append(name);
        };
    }

    QStringList takeEvents() { return std::exchange(events, {}); }

    View* page = ui::mainWindow()->add<View>(screenBounds());
    QStringList events;
};

TEST_F(TouchTest, AButtonFollowsTheFinger) {
    Button* button = addButton(page, {100, 100, 100, 40});
    ui::press({150, 120});
    EXPECT_TRUE(button->isHighlighted());
    ui::moveTo({150, 300});
    ui::moveTo({150, 125});
    ui::release();
    EXPECT_THAT(takeEvents(), ElementsAre("down", "exit", "enter", "click"));

    ui::drag({150, 120}, {150, 300});
    EXPECT_THAT(takeEvents(), ElementsAre("down", "exit", "outside"));

    ui::press({150, 120});
    // The button goes while the finger is still on it: it reports a cancel at once, and the
    // release afterwards adds nothing.
    button->removeFromSuperview();
    ui::release();
    EXPECT_THAT(takeEvents(), ElementsAre("down", "cancel"));
}

// A view that came by itself takes only the taps made once it was there, however late the others reach the app. A
// stamp of a clock that has jumped far back counts as made now.
TEST_F(TouchTest, AViewThatArrivedUnaskedTakesOnlyTheTapsMadeOnceItWasThere) {
    addButton(page, {100, 100, 100, 40});
    ui::tapAt({10, 10});
    // A moment before the pop-up exists, used as a late tap's time stamp.
    const Duration before = Clock::uptime();
    test::step(100ms);
    auto* popUp = page->add<Button>(QRectF(100, 100, 100, 40));
    popUp->arriveUnasked();
    QObject::connect(popUp, &Control::clicked, [this] { events.append("pop-up"); });
    test::step(1s);

    // Handled after the pop-up came but stamped before it, so the tap goes to the button
    // underneath.
    ui::tapAt({150, 120}, before);
    EXPECT_THAT(takeEvents(), ElementsAre("down", "click"));
    ui::tapAt({150, 120});
    EXPECT_THAT(takeEvents(), ElementsAre("pop-up"));
    // 60 s back is also before the arrival, but too far to be a delay, so the pop-up gets the tap.
    ui::tapAt({150, 120}, Clock::uptime() - 60s);
    EXPECT_THAT(takeEvents(), ElementsAre("pop-up"));
}

TEST_F(TouchTest, AControlKeepsTapsFromItsAncestorsButYieldsToADrag) {
    page->addGesture<TapGesture>(note("page tap"));
    page->addGesture<PanGesture>(note("pan"));
    Button* button = addButton(page, {100, 100, 100, 100});

    ui::tap("Press");
    ui::tapAt({20, 400});
    // The pan takes over once the finger has moved far enough, and the button, already pressed, is
    // cancelled.
    ui::drag({150, 110}, {150, 190});
    // The disabled button reports nothing and still keeps the tap from the page: no second "page
    // tap" follows.
    button->setEnabled(false);
    ui::tap("Press");
    EXPECT_THAT(events, ElementsAre("down", "click", "page tap", "down", "cancel", "pan"));
}

TEST_F(TouchTest, NestedGesturesShareTouchesByKindAndAxis) {
    page->addGesture<PanGesture>(note("vertical"), Axis::Vertical);
    auto* strip = page->add<View>(QRectF(0, 100, 375, 200));
    auto* horizontal = strip->addGesture<PanGesture>(note("horizontal"), Axis::Horizontal);
    strip->addGesture<LongPressGesture>(note("long press"));
    strip->addGesture<TapGesture>(note("tap"));
    strip->addGesture<SwipeGesture>(note("swipe"), Direction::Left);
    strip->addGesture<PinchGesture>([this](PinchGesture& pinch) {
        if (pinch.state() == GestureState::Ended)
            events.append(QStringLiteral("pinch %1").arg(pinch.scale()));
    });

    // Mostly sideways, so the strip's pan wins. The next drag is mostly downwards and goes past
    // the strip to the page's pan, though it starts on the strip.
    ui::drag({200, 200}, {100, 220});
    ui::drag({200, 200}, {220, 400});
    ui::longPress(strip);
    ui::tap(strip);
    ui::pinch({180, 200}, 2);
    // The sideways pan would win over the swipe; once it declines, the swipe to the left is heard.
    // The one to the right matches no gesture and leaves no entry.
    horizontal->shouldBegin = [] { return false; };
    ui::swipe(strip, Direction::Left);
    ui::swipe(strip, Direction::Right);
    EXPECT_THAT(events, ElementsAre("horizontal", "vertical", "long press", "tap", "pinch 2", "swipe"));
}

TEST_F(TouchTest, ASingleTapWaitsForTheDoubleTap) {
    auto* single = page->addGesture<TapGesture>(note("single"));
    // The single tap is held back until the double tap can no longer happen, so a double tap gives
    // no "single" as well.
    single->requireToFail(page->addGesture<TapGesture>(note("double"), 2));

    ui::doubleTapAt({100, 100});
    test::step(1s);
    EXPECT_THAT(takeEvents(), ElementsAre("double"));

    ui::tapAt({100, 100});
    EXPECT_TRUE(events.isEmpty());
    // Too far from the first tap to make a pair with it, so both end as single taps.
    ui::tapAt({300, 500});
    test::step(1s);
    EXPECT_THAT(takeEvents(), ElementsAre("single", "single"));
}

TEST_F(TouchTest, APanReportsItsSpeedOnlyWhileTheFingerMoves) {
    QPointF velocity;
    // Each call overwrites the last, so after the release this holds the speed at the end.
    page->addGesture<PanGesture>([&](PanGesture& pan) { velocity = pan.velocity(); });
    // 160 points up in 160 ms is 1000 points a second, negative because y grows downwards on the
    // screen.
    ui::flick({100, 400}, {100, 240}, 160ms);
    EXPECT_NEAR(velocity.y(), -1000, 1);
    // The same way in the same time, but the finger rests before it lifts, and the speed is back
    // at zero.
    ui::drag({100, 400}, {100, 240}, 160ms);
    EXPECT_EQ(velocity, QPointF());
}

TEST_F(TouchTest, AViewMayDiscardItselfInItsOwnHandler) {
    const QPointer<View> panel = page->add<View>(screenBounds());
    // The QPointer turns null when the view is deleted, which is how the test sees that it is
    // gone.
    addButton(panel, {0, 100, 100, 100})->onClick([&] { panel->discard(); });
    ui::tap("Press");
    EXPECT_FALSE(panel);

    const QPointer<View> sheet = page->add<View>(screenBounds());
    sheet->addGesture<PanGesture>([&](PanGesture&) { sheet->discard(); });
    // The handler discards the sheet while the finger is still down; the rest of the drag must do
    // without it.
    ui::drag({100, 100}, {100, 300});
    EXPECT_FALSE(sheet);
}

TEST_F(TouchTest, AnEmbeddedItemGetsOnlyTheEventsThatReachIt) {
    struct Field : View {
        Field() : View({20, 100, 300, 40}) { embedItem(input); }
        // Initialised before the constructor's body, so embedItem gets a finished item.
        QQuickItem* input = createQmlItem("import QtQuick\nTextInput {}");
    };
    auto* field = page->add<Field>();
    auto* cover = page->add<View>(screenBounds());
    // The cover was added later and lies on top, so the tap ends there and the item gets no focus.
    ui::tapAt(field->center());
    EXPECT_FALSE(field->input->hasActiveFocus());

    cover->discard();
    ui::tap(field);
    ui::type("Ab 书");
    // The key moves the item's own caret back by one, so "1" lands before the last character.
    ui::pressKey(Qt::Key_Left);
    ui::type("1");
    EXPECT_EQ(field->input->property("text").toString(), "Ab 1书");

    page->endEditing();
    EXPECT_FALSE(field->input->hasActiveFocus());
}

TEST_F(TouchTest, WheelAndKeysRiseToTheFirstViewThatWantsThem) {
    struct Pager : View {
        using View::View;
        // Returning true says the event was used and stops its rise. The button that covers the
        // pager wants neither wheel nor arrow keys, so both come up to here.
        bool wheelScrolled(QPointF delta) override { return scrolled += delta.y(), true; }
        bool keyPressed(Qt::Key key) override { return keys.append(key), true; }
        double scrolled = 0;
        QList<Qt::Key> keys;
    };
    auto* pager = page->add<Pager>(screenBounds());
    addButton(pager, screenBounds());
    ui::wheel({100, 100}, 1);
    ui::pressKey(Qt::Key_Right);

    Window alert(WindowLevel::Alert);
    // With the alert as the key window, Left no longer reaches the pager.
    alert.makeKeyAndVisible();
    ui::pressKey(Qt::Key_Left);
    EXPECT_LT(pager->scrolled, 0);
    EXPECT_THAT(pager->keys, ElementsAre(Qt::Key_Right));
}

TEST_F(TouchTest, TheDriverRefusesWhatAPersonCouldNotTap) {
    // The screen ends at 667, so the button lies wholly below it.
    Button* button = addButton(page, {100, 700, 100, 40});
    EXPECT_NONFATAL_FAILURE(ui::tap("Press"), "not on the screen");
    button->setY(100);
    page->add<View>(screenBounds())->setName("veil");
    EXPECT_NONFATAL_FAILURE(ui::tap("Press"), "the touch goes to View #veil");
    EXPECT_NONFATAL_FAILURE(ui::tap("Other"), "No view");
    // A refused tap sends no touch at all, so the button has not even seen a "down".
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
} // namespace pelio
