/*
 * Checks how animated views and value animators behave over time, on a clock that moves when a
 * test steps it. Changing a view inside animate() sets its real value at once, while the shown
 * value travels there; the tests read both sides, such as frame() against shownFrame().
 * Completions report into a list on the fixture, where true stands for an animation that ran to
 * its end and false for one cut short. The order of that list and the exact step lengths carry
 * most of the checks.
 */
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using testing::ElementsAre;

class AnimationTest : public testing::Test {
protected:
    // The closure writes into the fixture through `this`, so several animations can share one
    // list, and the order of its entries is the order in which they ended.
    AnimationCompletion record() {
        return [this](bool finished) { completions.append(finished); };
    }

    View* box = ui::mainWindow()->add<View>(QRectF(0, 100, 100, 100));
    QList<bool> completions;
};

TEST_F(AnimationTest, TheValueChangesAtOnceAndTheScreenFollows) {
    // Resizes with the box, so its shown width has to pass through the same in-between sizes: 150
    // halfway from 100 to 200.
    auto* filling = box->add<View>(box->bounds());
    filling->setAutoresizing(Flexible::Size);
    animate(
        {.duration = 320ms, .delay = 160ms, .curve = Curve::Linear}, [&] { box->setFrame(100, 100, 200, 100); }, box,
        record());
    EXPECT_EQ(box->x(), 100);

    // The delay uses up the first 160 ms, the next 160 ms are half of the linear 320 ms (x = 50),
    // and 159 ms more stop 1 ms short of the end at 480 ms, where no completion may have come yet.
    test::step(160ms);
    EXPECT_EQ(box->shownFrame().x(), 0);
    test::step(160ms);
    EXPECT_NEAR(box->shownFrame().x(), 50, 5);
    EXPECT_NEAR(filling->shownFrame().width(), 150, 5);
    test::step(159ms);
    EXPECT_TRUE(completions.isEmpty());
    test::step(1ms);
    EXPECT_THAT(completions, ElementsAre(true));
    EXPECT_EQ(box->shownFrame(), box->frame());
}

TEST_F(AnimationTest, ALaterChangeTakesOverFromWhatIsShown) {
    animate(
        {.duration = 320ms, .curve = Curve::Linear}, [&] { box->setX(200); }, box, record());
    // Animates another property of the same view, which the later change of x must leave running:
    // at 480 of its 1000 ms it is still above 0.5.
    animate(1s, [&] { box->setAlpha(0.5); });
    test::step(160ms);
    const double reached = box->shownFrame().x();

    // Takes over x in mid-flight. The first animation ends as false, and the new one starts from
    // the place shown, not from the 200 already set, so the view doesn't jump.
    animate(
        320ms, [&] { box->setX(0); }, box, record());
    EXPECT_EQ(box->shownFrame().x(), reached);
    test::step(320ms);
    EXPECT_THAT(completions, ElementsAre(false, true));
    EXPECT_GT(box->shownAlpha(), 0.5) << "the fade goes on";
}

TEST_F(AnimationTest, CompletionsOutliveTheViewButNotTheirOwner) {
    QObject owner;
    animate(
        300ms, [&] { box->setX(50); }, &owner, record());
    animate(
        300ms, [&] { box->setY(50); }, box, record());
    box->addAnimation("a", {.to = 0, .owner = &owner, .completion = record()});
    box->addAnimation("b", {.property = Property::Scale, .to = 0, .completion = record()});
    // Cuts all four animations short, yet just two completions may report, both false. The
    // fixture's pointer dangles from here on, so nothing later in the test may use box.
    delete box;
    test::step(1s);
    EXPECT_THAT(completions, ElementsAre(false, false));
}

TEST_F(AnimationTest, AViewUnderAnAnimationSwallowsTouches) {
    // The two buttons add 1 and 10, so the sum tells which of them was clicked: 11 means each
    // exactly once.
    int clicks = 0;
    auto* below = box->add<Button>(box->bounds());
    auto* overlay = box->add<View>(box->bounds());
    below->onClick([&] { clicks += 1; });
    overlay->add<Button>(box->bounds())->onClick([&] { clicks += 10; });

    // Taps are swallowed during the delay as well as during the fade at 1.5 s, and they don't fall
    // through to the button below either.
    animate({.duration = 1s, .delay = 1s}, [&] { overlay->setAlpha(0); });
    ui::tapAt(box->center());
    test::step(1500ms);
    ui::tapAt(box->center());
    EXPECT_EQ(clicks, 0);

    // Completes the 2 s of delay and fade. The overlay is now fully transparent and lets the tap
    // through to the lower button.
    test::step(500ms);
    ui::tapAt(box->center());
    animate({.duration = 1s, .allowsTouches = true}, [&] { overlay->setAlpha(1); });
    ui::tapAt(box->center());
    EXPECT_EQ(clicks, 11);
}

TEST_F(AnimationTest, ARemovedAnimationLeavesTheViewWhereItWas) {
    const Animation shrink{
        .property = Property::Scale, .to = 0, .duration = 320ms, .curve = Curve::Linear, .completion = record()};
    box->addAnimation("scale", shrink);
    test::step(160ms);
    // Adding under a key already in use replaces the running animation, which reports false. The
    // new one has no start value and begins at the shown 0.5; half of its way to 0 gives 0.25,
    // which removal then writes into the view itself.
    box->addAnimation("scale", shrink);
    test::step(160ms);
    box->removeAllAnimations();

    EXPECT_THAT(completions, ElementsAre(false, false));
    EXPECT_NEAR(box->transform().scaleX, 0.25, 0.001);
    EXPECT_EQ(box->shownTransform(), box->transform());
}

TEST_F(AnimationTest, FollowsKeyFramesAndPaths) {
    box->addAnimation("roll", {.property = Property::PositionY,
                               .values = {0, -80, -80, 80},
                               .keyTimes = {0, 0.25, 0.75, 1},
                               .duration = 640ms,
                               .curve = Curve::Linear,
                               .additive = true});
    // Half of 640 ms lies on the flat stretch between key times 0.25 and 0.75, so the offset is
    // -80 and y is 100 - 80 = 20. Being additive, the last offset of 80 goes away with the
    // animation and y is back at 100, not 180.
    test::step(320ms);
    EXPECT_EQ(box->shownFrame().y(), 20);
    test::step(320ms);
    EXPECT_EQ(box->shownFrame().y(), 100);

    // Each stretch between key frames can have a curve of its own: quick to rise, slow to fall back, so that halfway
    // through either stretch the view is nearer the top than halfway.
    box->addAnimation("roll", {.property = Property::PositionY,
                               .values = {0, -80, 0},
                               .duration = 640ms,
                               .keyCurves = {Curve::EaseOut, Curve::EaseIn},
                               .additive = true});
    // A quarter of the whole is the middle of the first stretch, as three values without key times
    // are spread evenly. A linear curve would give 60 here and again at 480 ms; the curves must
    // beat that by more than 5.
    test::step(160ms);
    EXPECT_LT(box->shownFrame().y(), 100 - 40 - 5);
    test::step(320ms);
    EXPECT_LT(box->shownFrame().y(), 100 - 40 - 5);
    test::step(160ms);
    EXPECT_EQ(box->shownFrame().y(), 100);

    // Starts at the box's own centre and has two legs of 200 each, so half the time ends at the
    // corner (250, 150). The path covers 10 units in 16 ms, which the tolerance of 11 allows for.
    QPainterPath corner({50, 150});
    corner.lineTo(250, 150);
    corner.lineTo(250, 350);
    box->addAnimation("hop",
                      {.property = Property::Position, .path = corner, .duration = 640ms, .curve = Curve::Linear});
    box->addAnimation("next", {.property = Property::Position, .to = QPointF(250, 50), .duration = 1s, .delay = 640ms});
    test::step(320ms);
    EXPECT_NEAR(QLineF(box->shownFrame().center(), {250, 150}).length(), 0, 11);
    // Goes 16 ms past the end of the hop. The delayed animation must pick up from the end of the
    // path, without a frame back at the old place.
    test::step(336ms);
    EXPECT_NEAR(box->shownFrame().center().y(), 350, 1);
    ui::settle();
    EXPECT_EQ(box->center(), QPointF(250, 50));
}

TEST_F(AnimationTest, SpringsSettleInTimeAndOvershootByTheirBounciness) {
    // Plays one spring to its end and returns the largest scale seen, sampled once a frame. The
    // loop ends only because a settled animation is removed from the view.
    const auto peakOf = [&](const Spring& spring) {
        double peak = 0;
        box->addAnimation("pop", {.property = Property::Scale, .from = 0, .to = 1, .spring = spring});
        for (; box->hasAnimation("pop"); test::step(kFrameInterval))
            peak = std::max(peak, box->shownTransform().scaleX);
        return peak;
    };
    // Damping far above the critical 2 * sqrt(1000 * 3), about 110, so this spring creeps up to 1
    // and never overshoots.
    const Spring heavy{.mass = 3, .stiffness = 1000, .damping = 500};
    EXPECT_EQ(heavy.settlingTime(), 506ms);
    EXPECT_NEAR(peakOf(heavy), 1, 0.005);
    EXPECT_GT(peakOf(Spring::withFeel({.bounciness = 18})), peakOf(Spring::withFeel({.bounciness = 4})) + 0.1);
    EXPECT_LT(Spring::withFeel({.speed = 35}).settlingTime(), Spring::withFeel({}).settlingTime());
}

TEST_F(AnimationTest, AnEndlessAnimationRestsWhileNobodyCanSeeIt) {
    box->setBackgroundColor(Qt::red);
    box->addAnimation("spin", {.property = Property::Rotation,
                               .from = 0,
                               .to = 2 * M_PI,
                               .duration = 10s,
                               .curve = Curve::Linear,
                               .repeatCount = kRepeatForever});
    box->setHidden(true);
    test::step(100ms);
    const double angle = box->shownTransform().rotation;
    test::step(1s);
    EXPECT_EQ(box->shownTransform().rotation, angle);

    // Comparing angles works because the whole test takes 1.2 s of a 10 s turn, so the rotation
    // can't have wrapped round to 0.
    box->setHidden(false);
    test::step(100ms);
    EXPECT_GT(box->shownTransform().rotation, angle);
}

TEST_F(AnimationTest, AValueAnimatorMayBeRestartedFromItsCompletion) {
    ValueAnimator animator;
    double value = 0;
    animator.start(
        {.duration = 100ms}, [&](double progress) { value = progress; },
        [&] {
            EXPECT_EQ(value, 1);
            // Starts the same animator from inside its own completion, so the finished run must
            // not clear away the new one afterwards. Without a completion of its own the second
            // run is the last, and it ends at 1 + 1 = 2.
            animator.start({.duration = 100ms}, [&](double progress) { value = 1 + progress; });
        });
    test::step(200ms);
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(animator.isRunning());
}

// Its first frame shows where it will be when that frame is seen, and it keeps its pace and its end from there.
TEST_F(AnimationTest, AValueAnimatorStartedAtOnceTakesItsFirstStepBeforeTheClockMoves) {
    ValueAnimator animator;
    QList<double> steps;
    // Hides the fixture's list of the same name; a plain count will do, as this completion gets no
    // flag.
    int completions = 0;
    animator.startAtOnce(
        {.duration = 160ms, .curve = Curve::Linear}, [&](double progress) { steps << progress; },
        [&] { ++completions; });
    ASSERT_EQ(steps.size(), 1);
    EXPECT_DOUBLE_EQ(steps[0], toSeconds(kFrameInterval) / 0.16);

    // The first step has already used up one frame of the 160 ms, so the clock has only the rest
    // to cover: 1 ms before that the animator must still be running, and the last 1 ms ends it.
    test::step(160ms - kFrameInterval - 1ms);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(steps.last(), 1);
    test::step(1ms);
    EXPECT_EQ(steps.last(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(std::ranges::is_sorted(steps));
    EXPECT_FALSE(animator.isRunning());
}

} // namespace
} // namespace pelio
