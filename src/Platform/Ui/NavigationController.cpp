/*
 * Keeps a stack of screens and shows the top one, changing it at once, with a slide, or under a
 * finger. The calls that push or pop end in setViewControllers, which swaps the stack first and
 * then runs arrive, either directly or as the ending of a NavigationSlide. The back swipe builds
 * its own slide and takes the top screen off the stack only when it is let go far enough.
 * Callbacks into screens may change the stack in the middle of a step, so screens are held in
 * QPointers and compared with topViewController again afterwards.
 */
#include "Platform/Ui/NavigationController.h"

#include "Platform/System/Memory.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Internal/NavigationBar.h"
#include "Platform/Ui/Internal/NavigationSlide.h"

namespace pelio {
namespace {

constexpr double kBackSwipeEdge = 24;
constexpr double kCoastingSeconds = 0.25; // a swipe counts as far as it would have got in this time

} // namespace

NavigationController::NavigationController(ViewController* root)
    : m_backSwipe(new PanGesture([this](PanGesture& pan) { followBackSwipe(pan); }, Axis::Horizontal)) {
    // The gesture exists before there is a view; loadView attaches it later.
    m_backSwipe->setParent(this);
    m_backSwipe->setHasPriority(true);
    m_backSwipe->shouldReceiveTouch = [this](const Touch& touch) {
        return touch.locationIn(view()).x() < kBackSwipeEdge && canGoBack();
    };
    // A drag that starts at the edge but heads left is refused. followBackSwipe relies on
    // canGoBack here, as it reads the second screen from the top.
    m_backSwipe->shouldBegin = [this] { return m_backSwipe->translation().x() > 0 && canGoBack(); };

    if (root)
        setViewControllers({root});
}

NavigationController::~NavigationController() {
    // A child that is destroyed after this point would otherwise still call forget, whose stack is
    // gone by then.
    for (ViewController* child : childControllers())
        child->disconnect(this);
}

void NavigationController::loadView() {
    ViewController::loadView();
    view()->setClipsToBounds(true);
    view()->addGesture(m_backSwipe);
    // Stack changes made before the view existed only recorded the screens, so the top one is put
    // in place here.
    if (ViewController* top = topViewController())
        insertScreen(top, true);
    updateBar();
}

ViewController* NavigationController::visibleViewController() const {
    return presentedController() ? presentedController() : topViewController();
}

bool NavigationController::isTransitioning() const {
    return !m_slide.isNull();
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // Ending a slide can run code that changes the stack, so the checks below must come after it.
    // A null controller or one already on the stack is ignored, though the slide has ended all the
    // same.
    finishSlide();
    if (controller && !m_stack.contains(controller))
        setViewControllers(m_stack + QList{controller}, animated);
}

ViewController* NavigationController::popViewController(bool animated) {
    finishSlide();
    if (m_stack.size() < 2)
        return nullptr;
    ViewController* popped = m_stack.last();
    setViewControllers(m_stack.first(m_stack.size() - 1), animated);
    return popped;
}

void NavigationController::popToViewController(ViewController* controller, bool animated) {
    finishSlide();
    // With A, B, C, D and B as the target, the index is 1 and the first two stay; C goes without
    // ever being shown. A controller that is not on the stack changes nothing.
    if (const qsizetype index = m_stack.indexOf(controller); index >= 0)
        setViewControllers(m_stack.first(index + 1), animated);
}

void NavigationController::popToRootViewController(bool animated) {
    // On an empty stack this passes null, which is not found, so nothing happens.
    popToViewController(m_stack.value(0), animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated) {
    // The argument may be a reference to m_stack itself, as viewControllers() returns it, so it is
    // copied before the stack changes.
    const QList<ViewController*> wanted = controllers;
    finishSlide();

    const QPointer<ViewController> previous = topViewController();
    // A new top that was already on the stack means going back: from A, B, C to A, B the top is B,
    // so this is false and C lands in `removed`.
    const bool forwards = wanted.isEmpty() || !m_stack.contains(wanted.last());
    QList<QPointer<ViewController>> removed;
    for (ViewController* controller : std::exchange(m_stack, wanted)) {
        if (!wanted.contains(controller))
            removed.append(controller);
    }
    for (ViewController* controller : wanted) {
        // Screens that stay on the stack pass through here again; the unique connection keeps
        // forget from being called twice for them.
        connect(controller, &QObject::destroyed, this, &NavigationController::forget, Qt::UniqueConnection);
        addChild(controller);
    }

    ViewController* top = topViewController();
    // Nothing can slide if the top stays the same, the stack is empty or the view is not loaded
    // yet. In the first case arrive emits no signal.
    if (top == previous || !top || !isViewLoaded())
        return arrive(previous, removed, false);

    // Loading a screen, or telling it that it will appear, may change the stack again; the later change then holds.
    View* incoming = top->view();
    View* outgoing = previous && previous->isViewLoaded() ? previous->view() : nullptr;
    const bool slides = animated && outgoing && outgoing->isInWindow();
    if (isOnScreen() && top == topViewController()) {
        view()->endEditing();
        beginTransition(outgoing, false, slides);
        beginTransition(incoming, true, slides);
    }
    // A nested change has already put its own top in place, so only the clearing up for this one
    // is left.
    if (top != topViewController())
        return leave(previous, removed);

    insertScreen(top, forwards);
    updateBar();
    Screen::sharedInstance().updateStatusBar();
    // `outgoing` may be null, but then `slides` is false and it is not touched.
    if (!slides || outgoing->superview() != view())
        return arrive(previous, removed, false);

    // The slide takes the lower screen first, then the upper. Coverage 1 means that the upper one
    // hides the lower, so going forwards runs from 0 to 1 and going back from 1 to 0.
    m_slide = new NavigationSlide(view(), forwards ? outgoing : incoming, forwards ? incoming : outgoing);
    m_slide->setEnding([=, this] { arrive(previous, removed, true); });
    withoutAnimation([&] { m_slide->setCoverage(forwards ? 0 : 1); });
    m_slide->runTo(forwards ? 1 : 0);
}

void NavigationController::insertScreen(ViewController* controller, bool onTop) {
    View* screen = controller->view();
    withoutAnimation([&] { screen->setFrame(view()->bounds()); });
    screen->setAutoresizing(Flexible::Size);
    if (onTop)
        view()->addSubview(screen);
    else
        view()->insertSubview(screen, 0);
}

// Takes the former top screen off the screen and lets go of those that are no longer on the stack.
void NavigationController::leave(ViewController* previous, const QList<QPointer<ViewController>>& removed) {
    // `previous` may be the top again by now, after a change during the slide, and then has to
    // stay.
    if (previous && previous != topViewController() && previous->isViewLoaded()) {
        previous->view()->removeFromSuperview();
        endTransition(previous->view());
    }
    for (const QPointer<ViewController>& controller : removed) {
        // A screen that was put back on the stack or has moved to another parent in the meantime
        // is not ours to remove.
        if (controller && !m_stack.contains(controller) && controller->parentController() == this)
            controller->removeFromParent();
    }
    // A screen that was let go freed its views and pictures, which the heaps would otherwise keep.
    if (!removed.isEmpty())
        giveBackFreedMemoryWhenQuiet();
}

void NavigationController::arrive(ViewController* previous, const QList<QPointer<ViewController>>& removed,
                                  bool animated) {
    // Cleared before anything is told of the arrival, so that isTransitioning is false and going
    // back is possible in those handlers.
    m_slide = nullptr;
    const QPointer<ViewController> top = topViewController();
    const bool changed = top != previous;
    leave(previous, removed);
    updateBar();

    if (changed && top && top->isViewLoaded())
        endTransition(top->view());
    // endTransition may have changed the stack; the signal is then left to that later change.
    if (changed && top && top == topViewController())
        emit didShowViewController(top, animated);
}

void NavigationController::finishSlide() {
    // Further moves of a finger still down are ignored by followBackSwipe from here on.
    m_swiping = false;
    // The screen that arrives may start another slide.
    while (NavigationSlide* slide = std::exchange(m_slide, nullptr))
        slide->finish();
}

// A screen on the stack was deleted by its owner.
void NavigationController::forget(QObject* controller) {
    // Only the address is compared, because the object is already being destroyed.
    const bool wasTop = topViewController() == controller;
    m_stack.removeIf([controller](const QObject* other) { return other == controller; });
    if (!wasTop || m_stack.isEmpty() || !isViewLoaded())
        return;
    finishSlide();
    insertScreen(topViewController(), true);
    Screen::sharedInstance().updateStatusBar();
    // With null as the former screen the new top counts as changed, so it gets its endTransition
    // and the signal.
    arrive(nullptr, {}, false);
}

bool NavigationController::canGoBack() const {
    return m_stack.size() > 1 && !m_slide && m_backSwipe->isEnabled();
}

bool NavigationController::keyPressed(Qt::Key key) {
    if (key != Qt::Key_Escape || !canGoBack())
        return false;
    popViewController(true);
    return true;
}

void NavigationController::followBackSwipe(PanGesture& pan) {
    if (pan.state() == GestureState::Began) {
        const QPointer<ViewController> below = m_stack[m_stack.size() - 2];
        view()->endEditing();
        beginTransition(below->view(), true, true);
        insertScreen(below, false);
        m_slide = new NavigationSlide(view(), below->view(), topViewController()->view());
        // This ending serves a swipe that is given up: the stack is unchanged, so the lower screen
        // is taken out again. finishBackSwipe replaces it when the swipe succeeds.
        m_slide->setEnding([this, below] {
            m_slide = nullptr;
            leave(below, {});
        });
        m_swiping = true;
    }
    if (!m_swiping || !m_slide)
        return;

    const double width = view()->width();
    const double travelled = std::clamp(pan.translation().x(), 0.0, width);
    m_slide->setCoverage(1 - travelled / width);
    if (!pan.isActive()) {
        // On a width of 400, letting go at 100 with a speed of 500 gives 100 + 125 = 225, more
        // than 200, so it goes back; at a speed of 300 it gives 175 and the screen returns. A
        // flick to the left counts against it.
        const bool farEnough = travelled + pan.velocity().x() * kCoastingSeconds > width / 2;
        finishBackSwipe(pan.state() == GestureState::Ended && farEnough);
    }
}

void NavigationController::finishBackSwipe(bool goesBack) {
    m_swiping = false;
    m_slide->runTo(goesBack ? 0 : 1);
    if (!goesBack)
        return;

    // The stack changes while the slide still runs, so the bar and status bar below already follow
    // the screen that is being uncovered.
    const QPointer<ViewController> popped = m_stack.takeLast();
    m_slide->setEnding([this, popped] { arrive(popped, {popped}, true); });
    updateBar();
    Screen::sharedInstance().updateStatusBar();
    beginTransition(popped->view(), false, true);
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    m_barHidden = hidden;
    updateBar();
}

void NavigationController::updateBar() {
    // The bar is made when it is first wanted and the view exists; after that it is only hidden or
    // shown.
    if (!m_bar && !m_barHidden && isViewLoaded())
        m_bar = view()->add<NavigationBar>(view()->width(), [this] { popViewController(true); });
    if (!m_bar)
        return;
    m_bar->setHidden(m_barHidden);
    m_bar->showScreen(m_stack.isEmpty() ? QString() : m_stack.last()->title(), m_stack.size() > 1);
}

} // namespace pelio
