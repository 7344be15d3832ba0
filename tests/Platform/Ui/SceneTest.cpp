/*
 * Checks the scene graph on the shared Director: actions, drawing, taps, paged scrolling, the
 * scene stack and textures. The fixture puts the director on the screen, gives it a fresh scene
 * and starts its animation; a test then adds nodes, moves the clock on with test::step and reads
 * back node values or pixels. Scene points have y growing upwards, so they go through the
 * director's toScreen or screenRect before they are tapped or sampled.
 */
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/ScrollingNode.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QPainter>

namespace pelio::scene {
namespace {

using testing::ElementsAre;

QImage solid(const QColor& color, QSizeF size) {
    QImage image = blankPicture(size);
    image.fill(color);
    return image;
}

class SceneTest : public testing::Test {
protected:
    // Members are built before this body runs, so the director and the new scene are both ready
    // here.
    SceneTest() {
        ui::show(new NavigationController(&director));
        director.runWithScene(scene);
        director.startAnimation();
    }
    // The director is shared and outlives the fixture, so its animation must not run on into the
    // next test.
    ~SceneTest() override { director.stopAnimation(); }

    // Where a point of the scene lies on the screen.
    QColor colorAt(QPointF scenePoint) { return ui::colorAt(director.toScreen(scenePoint)); }
    void tapNode(Node* node) { ui::tapAt(director.screenRect(node).center()); }

    Director& director = Director::shared();
    Scene* scene = new Scene;
};

TEST(SceneEases, FollowTheirCurves) {
    struct Case {
        double (*curve)(double, double);
        double t, rate, expected;
    };
    // With rate 2, easing in squares the time (0.5 gives 0.25) and easing out takes its root (0.25
    // gives 0.5). The combined curve does half of each: 0.25 gives 0.5 squared, halved, which is
    // 0.125, and 0.75 mirrors that to 0.875.
    const Case cases[] = {
        {easedIn, 0.5, 2, 0.25},      {easedOut, 0.25, 2, 0.5},    {easedInOut, 0.25, 2, 0.125},
        {easedInOut, 0.75, 2, 0.875}, {easedInOut, 0.5, 2.5, 0.5}, {elasticOutCurve, 1, 0.3, 1},
        {elasticOutCurve, 0, 0.3, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve(c.t, c.rate), c.expected, 1e-9) << c.t << " at rate " << c.rate;
    EXPECT_GT(elasticOutCurve(0.1, 0.3), 1) << "an elastic end overshoots before it settles";
}

TEST_F(SceneTest, ActionsFollowTheClockAndCallsRunOnceEvenAcrossABigStep) {
    auto* node = scene->add(new Node);
    int calls = 0;
    // The parts last 0.5 s each and the call takes no time, so the whole ends after 1.5 s.
    node->runAction(
        sequence(moveBy(0.5, {100, 0}), call([&] { ++calls; }), easeOut(moveBy(0.5, {0, 50}), 2), scaleTo(0.5, 2)));
    // 256 of 500 ms is a little over half the way, about 51 points; the tolerance leaves room for
    // the length of a frame.
    test::step(256ms);
    EXPECT_NEAR(node->x(), 50, 4);
    // At 512 ms the first move is over and the call has run. The move now under way changes y
    // alone, so x is exactly 100.
    test::step(256ms);
    EXPECT_EQ(node->x(), 100);
    EXPECT_EQ(calls, 1);
    // This step runs far past the end: the remaining parts must land on their exact ends and the
    // call must not run again.
    test::step(3s);
    EXPECT_EQ(node->position(), QPointF(100, 50));
    EXPECT_EQ(node->scale(), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0);

    // A bob repeated for ever comes back to where it began after each round.
    auto* leaf = scene->add(new Node);
    // One round takes 4 s, down for two and up for two. The check after 2 s meets the lowest
    // point, and the one 10 s later meets the end of the third round.
    leaf->runAction(repeatForever(sequence(easeInOut(moveBy(2, {0, -4}), 2), easeInOut(moveBy(2, {0, 4}), 2))));
    test::step(2s);
    EXPECT_NEAR(leaf->y(), -4, 0.01);
    test::step(10s);
    EXPECT_NEAR(leaf->y(), 0, 0.01);

    // Paused, nothing moves; a removed node drops its actions.
    director.pause();
    // Were the clock still running, one second into a round would have brought the leaf to about
    // -2.
    test::step(1s);
    EXPECT_NEAR(leaf->y(), 0, 0.01);
    director.resume();
    leaf->removeFromParent();
    EXPECT_EQ(leaf->numberOfRunningActions(), 0);
}

TEST_F(SceneTest, TogetherAndRepeatEndWithTheirLongestPart) {
    auto* node = scene->add(new Node);
    QList<double> ends;
    // A round lasts as long as the fade, 0.4 s, though its move is done after 0.2 s. If the move
    // ended the round, x would already be 20 at the first check; the call comes after both rounds,
    // at 0.8 s.
    node->runAction(
        sequence(repeat(together(moveBy(0.2, {10, 0}), fadeTo(0.4, 0)), 2), call([&] { ends.append(node->x()); })));
    test::step(400ms);
    EXPECT_EQ(node->x(), 10);
    EXPECT_TRUE(ends.isEmpty());
    test::step(400ms);
    EXPECT_THAT(ends, ElementsAre(20));
}

TEST_F(SceneTest, DrawsUpwardsWithOwnOpacityZAndClockwiseTurns) {
    scene->setFill(Qt::white);
    // A transparent parent keeps its child visible; a child with negative z lies behind its parent.
    auto* card = scene->add(new ColorNode(Qt::red, {100, 100}));
    card->setPosition(20, 20);
    card->setOpacity(0);
    // The position counts from the parent's corner, so the blue square covers 30 to 70 of the
    // scene both ways. The point (90, 90) lies on the clear card alone.
    card->add(new ColorNode(Qt::blue, {40, 40}))->setPosition(10, 10);
    auto* front = scene->add(new ColorNode(Qt::green, {100, 100}));
    front->setPosition(200, 20);
    // It covers x from 180 to 320: the parent hides it from 200 to 300 and it shows at 190.
    front->add(new ColorNode(Qt::black, {140, 50}), -1)->setPosition(-20, 0);
    // A bar standing on its bottom end, turned 90° clockwise, points to the right.
    auto* bar = scene->add(new ColorNode(Qt::magenta, {10, 80}));
    bar->setPosition(100, 300);
    // The turn is about the bottom left corner, which stays at (100, 300). The bar then covers x
    // 100 to 180 and y 290 to 300, and (105, 340), inside the upright bar, is left white.
    bar->setRotation(90);
    test::step(16ms);

    EXPECT_EQ(colorAt({40, 40}), QColor(Qt::blue));
    EXPECT_EQ(colorAt({90, 90}), QColor(Qt::white)) << "the parent's opacity is its own";
    EXPECT_EQ(colorAt({250, 25}), QColor(Qt::green));
    EXPECT_EQ(colorAt({190, 25}), QColor(Qt::black)) << "behind, it still shows beside its parent";
    EXPECT_EQ(colorAt({160, 295}), QColor(Qt::magenta));
    EXPECT_EQ(colorAt({105, 340}), QColor(Qt::white));
    ui::screenshot("scene-drawing");
}

TEST_F(SceneTest, TheFrontmostButtonTakesTheTapAndNothingBehindHearsIt) {
    QStringList taps;
    auto* back = scene->add(new ButtonNode(solid(Qt::gray, {120, 60})));
    back->setPosition(150, 300);
    back->onClick([&] { taps << "back"; });
    // Buttons are placed by their centres: this one covers x 120 to 180, the one behind it 90 to
    // 210, so a tap at x 100 meets the back one alone.
    auto* cover = scene->add(new ButtonNode(solid(Qt::black, {60, 60})), 5);
    cover->setPosition(150, 300);
    cover->onClick([&] { taps << "cover"; });
    test::step(16ms);

    tapNode(cover);
    ui::tapAt(director.toScreen({100, 300}));
    // A disabled button lets the tap through to the one behind, and so does a hidden one below.
    cover->setEnabled(false);
    tapNode(cover);
    cover->setEnabled(true);
    cover->setVisible(false);
    tapNode(cover);
    EXPECT_EQ(taps, QStringList({"cover", "back", "back", "back"}));
}

TEST_F(SceneTest, APagedScrollSettlesOnAPageAndADragIsNoTap) {
    auto* window = scene->add(new ScrollingNode({100, 100}));
    window->setPosition(50, 200);
    // Four pages, each as wide as the window.
    window->container()->setContentSize({400, 100});
    int taps = 0;
    for (int i = 0; i < 4; ++i) {
        auto* card = window->container()->add(new ButtonNode(solid(QColor::fromHsv(i * 80, 200, 200), {90, 90})));
        card->setPosition(i * 100 + 50, 50);
        card->onClick([&] { ++taps; });
    }
    int settled = 0;
    window->didEndDecelerating = [&] { ++settled; };
    test::step(16ms);

    const QPointF middle = director.toScreen({100, 250});
    // 70 points is more than half a page, so the scroll goes on to page 1. The offset is the
    // container's own shift, hence -100 and not 100.
    ui::drag(middle, middle - QPointF(70, 0));
    test::step(500ms);
    EXPECT_EQ(window->currentPage(), 1);
    EXPECT_EQ(window->contentOffset(), -100);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(taps, 0);

    ui::flick(middle, middle + QPointF(30, 0));
    test::step(500ms);
    EXPECT_EQ(window->currentPage(), 0) << "a quick short flick still turns the page";

    // A page past the end is held to the last one, 3. Without animation it is there at once, so
    // the tap needs no step before it.
    window->scrollToPage(9, false);
    EXPECT_EQ(window->currentPage(), 3);
    ui::tapAt(middle);
    // The one tap counted is this one, so the flick before it pressed no card either.
    EXPECT_EQ(taps, 1);
}

TEST_F(SceneTest, TheStackRunsItsTopSceneAndPicturesComeByNameOrPath) {
    auto* second = new Scene;
    director.pushScene(second);
    EXPECT_EQ(director.runningScene(), second);
    auto* node = second->add(new Node);
    node->runAction(moveBy(1, {10, 0}));
    // The scene leaves while its node still has an action running.
    director.popScene();
    EXPECT_EQ(director.runningScene(), scene);
    director.popScene();
    EXPECT_EQ(director.runningScene(), scene) << "the bottom scene stays";

    // The picture is 30 by 20 points, so the file holds screenScale() times as many pixels each
    // way. The "@2x" in the name does not divide them again.
    const QString path = test::scratchPath("stage@2x.png");
    solid(Qt::red, {30, 20}).save(path);
    auto* sprite = Sprite::create(path);
    EXPECT_EQ(sprite->contentSize(), QSizeF(30 * screenScale(), 20 * screenScale())) << "a file counts pixels";
    EXPECT_TRUE(TextureCache::shared().optionalImage("no_such_picture.png").isNull());
    TextureCache::shared().removeAllTextures();
    EXPECT_EQ(TextureCache::shared().count(), 0);
    // The sprite was never added to a parent, so the test frees it itself.
    delete sprite;
}

} // namespace
} // namespace pelio::scene
