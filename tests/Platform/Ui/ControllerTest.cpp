/*
 * Takes a navigation controller through pushes, pops, back swipes and modal screens and compares
 * the order in which the screens are told of them. Each page appends its appearance callbacks to
 * one shared log, and takeEvents() empties that log as it reads, so an expectation covers just
 * what happened since the last read. Pages are mostly held in a QPointer, which turns null once
 * the page is deleted and so shows who still owns it. Animated changes need ui::settle() before
 * their closing events can be expected.
 */
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

using testing::ElementsAre;

// Shared by the pages of all tests in this file, so the fixture's constructor empties it before a
// test begins.
QStringList events;

QString takeEvents() {
    return std::exchange(events, {}).join(", ");
}

class Page : public ViewController {
public:
    explicit Page(const QString& name) { setTitle(name); }

    std::function<void()> whenAppearing;
    bool hidesStatusBar = false;
    bool prefersStatusBarHidden() const override { return hidesStatusBar; }

protected:
    // Puts the title on the page itself, so that ui::visibleTexts() tells which screen is in
    // sight. The title is read once, here; a later setTitle() wouldn't reach the label.
    void viewDidLoad() override {
        view()->setBackgroundColor(Qt::white);
        view()->add<Label>(QRectF(20, 100, 200, 30))->setText(title());
    }
    void viewWillAppear(bool) override {
        events.append(title() + " will appear");
        // The step is taken out of the member before it runs, so it runs once even if it makes the
        // page appear again, and it may set a new step for the next time.
        if (const auto step = std::exchange(whenAppearing, {}))
            step();
    }
    void viewDidAppear(bool) override { events.append(title() + " appeared"); }
    void viewWillDisappear(bool) override { events.append(title() + " will go"); }
    void viewDidDisappear(bool) override { events.append(title() + " gone"); }
};

class ControllerTest : public testing::Test {
protected:
    ControllerTest() {
        ui::show(navigation);
        takeEvents();
    }

    // Pushes without animation and drops the events of the push, so a test can start from a page
    // that already stands.
    QPointer<Page> push(const QString& name) {
        auto* page = new Page(name);
        navigation->pushViewController(page, false);
        takeEvents();
        return page;
    }

    // Must stay declared before navigation, whose initializer uses it: members are initialized in
    // the order of their declaration.
    Page* root = new Page("A");
    NavigationController* navigation = new NavigationController(root);
};

TEST_F(ControllerTest, PushAndPopTellEveryScreenThatComesOrGoes) {
    // A child controller whose view lies in A's. It must hear of each change that A hears of,
    // right after A.
    auto* tab = new Page("tab");
    root->addChild(tab);
    root->view()->addSubview(tab->view());
    EXPECT_EQ(takeEvents(), "tab will appear, tab appeared");

    QList<ViewController*> shown;
    QObject::connect(navigation, &NavigationController::didShowViewController,
                     [&](ViewController* controller) { shown.append(controller); });
    const QPointer<Page> page = new Page("B");
    page->hidesStatusBar = true;
    navigation->pushViewController(page);
    EXPECT_EQ(takeEvents(), "A will go, tab will go, B will appear");
    // Stops in the middle of the push for the picture; the closing events come only once the
    // transition has settled.
    test::step(64ms);
    ui::screenshot("navigation-push");
    ui::settle();
    EXPECT_EQ(takeEvents(), "A gone, tab gone, B appeared");
    EXPECT_THAT(shown, ElementsAre(page.data()));
    EXPECT_TRUE(Screen::sharedInstance().isStatusBarHidden());

    ui::pressKey(Qt::Key_Escape);
    ui::settle();
    EXPECT_EQ(takeEvents(), "B will go, A will appear, tab will appear, B gone, A appeared, tab appeared");
    EXPECT_FALSE(page);
    EXPECT_FALSE(Screen::sharedInstance().isStatusBarHidden());
    // The shown frame has to be back in place too, with nothing left of the shift that the
    // transition gave it.
    EXPECT_EQ(root->view()->shownFrame(), screenBounds());
}

// A container that moves its children's views itself tells them ahead; the window then ends each change once.
TEST_F(ControllerTest, AnAppearanceToldAheadIsEndedByTheWindowAndNotToldTwice) {
    auto* shown = new Page("shown");
    auto* coming = new Page("coming");
    for (Page* tab : {shown, coming})
        root->addChild(tab);
    root->view()->addSubview(shown->view());
    takeEvents();

    shown->beginAppearanceTransition(false, false);
    coming->beginAppearanceTransition(true, false);
    // Telling the same change a second time must not add a second event.
    coming->beginAppearanceTransition(true, false);
    EXPECT_EQ(takeEvents(), "shown will go, coming will appear");

    root->view()->addSubview(coming->view());
    shown->view()->removeFromSuperview();
    EXPECT_EQ(takeEvents(), "coming appeared, shown gone");
}

TEST_F(ControllerTest, TheBackSwipeGoesBackOnlyWhenCarriedThrough) {
    const QPointer<Page> page = push("B");
    // Competes with the back swipe for the same touches and fails the test if it ever gets one
    // that starts at the edge.
    page->view()->addGesture<PanGesture>([](PanGesture&) { ADD_FAILURE() << "the edge belongs to the back swipe"; });

    // The drag and the flick below cover the same 95 units; it is the speed that decides. After
    // the drag is given up, A is told that it goes again, while B hears nothing, as it never left.
    ui::drag({5, 300}, {100, 300});
    ui::settle();
    EXPECT_EQ(takeEvents(), "A will appear, A will go, A gone");
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("B"));
    EXPECT_EQ(page->view()->frame(), screenBounds());

    ui::flick({5, 300}, {100, 300});
    ui::settle();
    // A is announced first here, unlike with the Escape key: it comes into sight with the finger,
    // while B's going is certain only at release.
    EXPECT_EQ(takeEvents(), "A will appear, B will go, B gone, A appeared");
    EXPECT_FALSE(page);

    // With the gesture disabled the Escape key must not go back either, so both controllers stay.
    push("C");
    navigation->backSwipeGesture()->setEnabled(false);
    ui::swipeBack();
    ui::pressKey(Qt::Key_Escape);
    EXPECT_EQ(navigation->viewControllers().size(), 2);
}

TEST_F(ControllerTest, ChangesInQuickSuccessionEndWithTheRightScreen) {
    const QPointer<Page> first = new Page("B");
    navigation->pushViewController(first);
    navigation->popViewController();
    // Pushes the page again before its pop has played out. The pop would otherwise delete it, so
    // the controller must notice that it is wanted again.
    navigation->pushViewController(first);
    auto* forwarding = new Page("C");
    // Pushes D from within C's viewWillAppear, while the push of C is still under way.
    forwarding->whenAppearing = [&] { navigation->pushViewController(new Page("D")); };
    navigation->pushViewController(forwarding);
    ui::settle();
    EXPECT_TRUE(first);
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("D"));
    // Leaves open whether C ever gets as far as appearing, but each announced going must also be
    // ended.
    EXPECT_EQ(events.count("C will go"), events.count("C gone"));

    ui::press({5, 300});
    ui::moveTo({200, 300}, 100ms);
    // Pops while a finger holds the back swipe. The moves and the release that follow must not
    // finish a second pop or bring a page back.
    navigation->popToRootViewController();
    ui::moveTo({300, 300}, 100ms);
    ui::release();
    ui::settle();
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("A"));
    EXPECT_THAT(navigation->childControllers(), ElementsAre(root));
    EXPECT_EQ(navigation->view()->subviews().size(), 1);
}

TEST_F(ControllerTest, AScreenWithAnOwnerOutlivesItsPop) {
    auto owner = std::make_unique<QObject>();
    const QPointer<Page> kept = new Page("B");
    // With a parent of its own the page isn't the controller's to delete when it is popped.
    kept->setParent(owner.get());
    navigation->pushViewController(kept, false);
    navigation->popViewController(false);
    test::pump();
    ASSERT_TRUE(kept);

    navigation->pushViewController(kept, false);
    // Destroys the page while it is on top. The controller must drop it and show A again by
    // itself.
    owner.reset();
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("A"));
}

TEST_F(ControllerTest, ModalScreensStackAndCloseTogether) {
    const QPointer<Page> login = new Page("login");
    root->present(login, true, [] { events.append("presented"); });
    ui::settle();
    EXPECT_EQ(takeEvents(), "A will go, login will appear, A gone, login appeared, presented");
    EXPECT_EQ(navigation->visibleViewController(), login);

    const QPointer<Page> hint = new Page("hint");
    hint->setModalStyle(ModalStyle::Overlay);
    // Asked of root, but root already presents login, so the hint goes on top of the stack and
    // login becomes its presenter. An overlay leaves what is under it in sight, so login gets no
    // events.
    root->present(hint, false);
    EXPECT_EQ(takeEvents(), "hint will appear, hint appeared");
    EXPECT_EQ(hint->presentingController(), login);

    // Closes everything above root, from the top down, and calls the completion once, after the
    // last event.
    root->dismiss(true, [] { events.append("dismissed"); });
    ui::settle();
    EXPECT_EQ(takeEvents(), "hint will go, hint gone, login will go, A will appear, login gone, A appeared, dismissed");
    EXPECT_FALSE(login || hint);
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("A"));
}

TEST_F(ControllerTest, AModalScreenMayCloseBeforeItHasArrived) {
    int completions = 0;
    auto* hasty = new Page("hasty");
    root->present(hasty, true, [&] { ++completions; });
    // Dismisses while the animated presentation has only begun. Both completions must still come,
    // as they must for the second page, which makes 4.
    hasty->dismiss(true, [&] { ++completions; });

    auto* hastier = new Page("hastier");
    // Goes one step further and dismisses the page from its own viewWillAppear, inside the call
    // that presents it.
    hastier->whenAppearing = [&] { hastier->dismiss(false, [&] { ++completions; }); };
    root->present(hastier, true, [&] { ++completions; });
    ui::settle();

    EXPECT_EQ(completions, 4);
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("A"));
    EXPECT_FALSE(root->presentedController());
}

TEST_F(ControllerTest, TheBarShowsTheTitleAndGoesBack) {
    navigation->setNavigationBarHidden(false);
    EXPECT_FALSE(ui::isShown("navigation.back"));
    const QPointer<Page> page = push("B");
    // The name appears twice, in the bar and on the page's label. The other tests see it once, as
    // the bar starts hidden.
    EXPECT_THAT(ui::visibleTexts(), ElementsAre("B", "B"));
    ui::tap("navigation.back");
    ui::settle();
    EXPECT_FALSE(page);
}

} // namespace
} // namespace pelio
