/*
 * Loads a controller's view on demand, links controllers into parent and child trees, and moves
 * each one through an appearance state that a begin call opens and an end call closes. These calls
 * travel along the view tree, so a controller hears them only if its view hangs under the root
 * that is passed. Modal screens form a chain of presenter and presented. The presenter stores the
 * closing work of its running transition, and the end of the animation or the next present or
 * dismiss that reaches it, whichever comes first, runs that work.
 */
#include "Platform/Ui/ViewController.h"

#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/NavigationController.h"

namespace pelio {
namespace {

constexpr Timing kModalSlide{.duration = 450ms, .springDamping = 1};
constexpr Timing kModalFade{.duration = 300ms};

// Parents first. A visit may change the tree.
void visitTree(const QPointer<View>& view, const std::function<void(View*)>& visit) {
    if (view)
        visit(view);
    if (!view)
        return;
    // The loop runs over a copy of guarded pointers: a subview that is removed meanwhile does not
    // upset it, and a deleted one reads as null and is skipped.
    for (const QPointer<View>& subview : QList<QPointer<View>>(view->subviews().begin(), view->subviews().end()))
        visitTree(subview, visit);
}

ViewController::Completion ownedBy(QObject* owner, ViewController::Completion completion) {
    return [owner = QPointer(owner), completion = std::move(completion)] {
        if (owner && completion)
            completion();
    };
}

} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    if (m_parentController)
        m_parentController->m_children.removeOne(this);
    // QObject deletes its child objects after this body, when m_children no longer exists, so the
    // children must not reach back to it from their own destructors.
    for (ViewController* child : m_children)
        child->m_parentController = nullptr;

    if (m_view)
        m_view->m_controller = nullptr;
    if (m_presenting && m_presenting->m_presented == this) {
        // The stored ending holds plain pointers to this controller and its view, so it is dropped
        // unrun. uncover() finds the window through m_presented, which is why that link is cleared
        // last.
        m_presenting->m_modalTransitionEnding = {};
        m_presenting->uncover(false);
        m_presenting->m_presented = nullptr;
    }
    delete m_view;
}

View* ViewController::view() {
    if (!m_view) {
        // A loadView override that sets no view gets the default one, so viewDidLoad finds a view.
        // An override must call setView before it calls view(), or loading starts over.
        withoutAnimation([this] {
            loadView();
            if (!m_view)
                ViewController::loadView();
            viewDidLoad();
        });
    }
    return m_view;
}

void ViewController::loadView() {
    setView(new View(screenBounds()));
}

void ViewController::setView(View* view) {
    if (m_view == view)
        return;
    if (m_view) {
        m_view->discard();
        m_view->m_controller = nullptr;
    }
    m_view = view;
    if (view) {
        view->m_controller = this;
        view->setParent(this);
    }
}

bool ViewController::isOnScreen() const {
    return m_view && m_view->isInWindow();
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}
void ViewController::didMoveToParent(ViewController*) {}

bool ViewController::keyPressed(Qt::Key) {
    return false;
}

// --- Ownership and children ---

void ViewController::beAdoptedBy(QObject* adopter) {
    // A parent other than m_adopter was set from outside and stays. One that came from an earlier
    // adoption is replaced, so a controller can move between containers.
    if (parent() && parent() != m_adopter)
        return;
    setParent(adopter);
    m_adopter = adopter;
}

void ViewController::deleteIfUnused() {
    // Decided later, since the controller may be on its way from one place to another.
    onMain(this, [this, adopter = m_adopter] {
        if (adopter && parent() == adopter && !m_parentController && !m_presenting)
            deleteLater();
    });
}

void ViewController::addChild(ViewController* child) {
    if (!child || child->m_parentController == this)
        return;
    // For a child that moves, this queues a deletion check, which finds the new parent link set
    // below and spares the child. The child hears didMoveToParent with null first, then with this
    // controller.
    child->removeFromParent();
    child->beAdoptedBy(this);
    child->m_parentController = this;
    m_children.append(child);
    child->didMoveToParent(this);
}

void ViewController::removeFromParent() {
    if (m_parentController && m_view)
        m_view->removeFromSuperview();
    if (!m_parentController)
        return;
    std::exchange(m_parentController, nullptr)->m_children.removeOne(this);
    deleteIfUnused();
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* ancestor = m_parentController; ancestor; ancestor = ancestor->m_parentController) {
        if (auto* navigation = qobject_cast<NavigationController*>(ancestor))
            return navigation;
    }
    return nullptr;
}

ViewController* ViewController::outermost() const {
    if (m_parentController)
        return m_parentController->outermost();
    // A view placed in another controller's view without addChild still leads up to that
    // controller, so modal calls act on the whole screen.
    if (const View* holder = m_view ? m_view->superview() : nullptr; holder && holder->viewController())
        return holder->viewController()->outermost();
    return const_cast<ViewController*>(this);
}

// --- Appearance ---

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    beginAppearanceChange(view(), appearing, animated, false);
}

void ViewController::beginAppearanceChange(View* root, bool appearing, bool animated, bool held) {
    visitTree(root, [=](View* view) {
        if (view->m_controller)
            view->m_controller->beginAppearance(appearing, animated, held);
    });
}

void ViewController::endAppearanceChange(View* root, bool releasesHeld) {
    // A held controller is passed over unless released, so a view that enters the window in
    // mid-slide does not report did-appear before the slide ends.
    visitTree(root, [=](View* view) {
        if (view->m_controller && (releasesHeld || !view->m_controller->m_appearanceHeld))
            view->m_controller->endAppearance();
    });
}

void ViewController::beginTransition(View* root, bool appearing, bool animated) {
    beginAppearanceChange(root, appearing, animated, true);
}

void ViewController::endTransition(View* root) {
    endAppearanceChange(root, true);
}

void ViewController::forgetAppearance(View* root) {
    if (root->m_controller) {
        root->m_controller->m_appearance = Appearance::Gone;
        root->m_controller->m_appearanceHeld = false;
    }
    for (View* subview : root->subviews())
        forgetAppearance(subview);
}

void ViewController::beginAppearance(bool appearing, bool animated, bool held) {
    // Repeats in the same direction stop here: Shown with appearing true compares true with true.
    // Disappearing with appearing true goes on, so a transition that turns back is reported as a
    // fresh will-appear.
    if (appearing == (m_appearance == Appearance::Appearing || m_appearance == Appearance::Shown))
        return;

    m_appearance = appearing ? Appearance::Appearing : Appearance::Disappearing;
    m_appearanceAnimated = animated;
    m_appearanceHeld = held;
    withoutAnimation([&] { appearing ? viewWillAppear(animated) : viewWillDisappear(animated); });
}

void ViewController::endAppearance() {
    // One that is leaving but still on the screen belongs to a transition that has not ended yet.
    const bool shown = isOnScreen();
    if (shown && m_appearance == Appearance::Disappearing)
        return;

    // Catches up when the state disagrees with the screen. A Gone controller whose view is on the
    // screen gets will-appear here and did-appear below; an Appearing one whose view is not gets
    // will-disappear and did-disappear.
    beginAppearance(shown, false, false);
    m_appearanceHeld = false;
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Shown;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Gone;
        viewDidDisappear(m_appearanceAnimated);
    }
}

// --- Modal screens ---

ViewController* ViewController::presentedController() const {
    return outermost()->m_presented;
}

ViewController* ViewController::presentingController() const {
    return outermost()->m_presenting;
}

void ViewController::present(ViewController* controller, bool animated, Completion completion) {
    completion = ownedBy(this, std::move(completion));

    // A screen that is being dismissed presents through the one that it gives way to.
    ViewController* host = outermost();
    while (host->m_presenting)
        host = host->m_presenting;
    // Finishing may complete a dismissal and clear m_presented. If A presented B and B is closing,
    // a call on B goes down to A, finishes the closing there and presents from A. With B staying
    // up, the loop climbs to B.
    for (host->finishModalTransition(); host->m_presented; host->finishModalTransition())
        host = host->m_presented;

    Window* window = host->m_view ? host->m_view->hostWindow() : nullptr;
    if (!window)
        window = Screen::sharedInstance().keyWindow();
    if (!controller || controller->m_presenting || !window) {
        Log::warning("ui", QStringLiteral("A screen could not be presented"));
        return completion();
    }

    controller->beAdoptedBy(host);
    controller->m_presenting = host;
    host->m_presented = controller;
    window->endEditing();

    View* view = controller->view();
    if (host->m_presented != controller)
        return completion();

    const bool covers =
        controller->m_modalStyle == ModalStyle::FullScreen && host->m_view && host->m_view->superview() == window;
    const Completion done = host->beginModalTransition([=] {
        if (covers) {
            // A screen that closes before it has arrived never covers anything.
            if (view->superview())
                host->m_view->removeFromSuperview();
            else
                beginTransition(host->m_view, true, false);
            endTransition(host->m_view);
        }
        endTransition(controller->m_view);
        completion();
    });

    // An earlier dismissal may have left the view below the screen or at alpha 0, and a
    // presentation without animation would not undo that.
    withoutAnimation([&] {
        view->setFrame(window->bounds());
        if (controller->m_modalTransition == ModalTransition::Fade)
            view->setAlpha(1);
    });
    if (window->isInWindow()) {
        if (covers)
            beginTransition(host->m_view, false, animated);
        beginTransition(view, true, animated);
    }
    // The screen may have closed itself as soon as it heard that it would appear.
    if (host->m_presented != controller)
        return;
    window->addSubview(view);
    Screen::sharedInstance().updateStatusBar();

    if (animated && window->isInWindow())
        controller->animatePresentation(done);
    else
        done();
}

void ViewController::dismiss(bool animated, Completion completion) {
    ViewController* host = outermost();
    // With A presenting B and B presenting C, a call on A closes both, a call on B closes C, and a
    // call on C closes C through B.
    if (!host->m_presented && host->m_presenting)
        host = host->m_presenting;
    host->dismissPresented(animated, ownedBy(this, std::move(completion)));
}

void ViewController::dismissPresented(bool animated, Completion completion) {
    finishModalTransition();
    ViewController* controller = m_presented;
    if (!controller) {
        if (completion)
            completion();
        return;
    }

    // Closing the upper screens first also puts this controller's view back into the window if
    // they had covered it, so that it can be animated out.
    controller->dismissPresented(false, {});
    View* view = controller->view();
    const Completion done = beginModalTransition([=, this] {
        // The view goes before endTransition, because endAppearance leaves a disappearing
        // controller waiting while it is on the screen. The links are cleared before the
        // completion, which may present again.
        view->removeFromSuperview();
        m_presented = nullptr;
        controller->m_presenting = nullptr;
        controller->deleteIfUnused();
        Screen::sharedInstance().updateStatusBar();
        endTransition(view);
        endTransition(m_view);
        if (completion)
            completion();
    });

    view->endEditing();
    beginTransition(view, false, animated);
    uncover(animated);
    if (animated && view->isInWindow())
        controller->animateDismissal(done);
    else
        done();
}

// Puts the view back under the screen that this controller presents.
void ViewController::uncover(bool animated) {
    View* cover = m_presented ? m_presented->m_view.data() : nullptr;
    Window* window = cover ? cover->hostWindow() : nullptr;
    if (!window || !m_view || m_view->superview())
        return;

    if (animated && window->isInWindow())
        beginTransition(m_view, true, true);
    if (window->rootViewController() == this)
        window->insertSubview(m_view, 0);
    else
        window->insertSubviewBelow(m_view, cover);
}

ViewController::Completion ViewController::beginModalTransition(Completion ending) {
    // Replaces any ending still stored, so callers run finishModalTransition first.
    m_modalTransitionEnding = std::move(ending);
    return ownedBy(this, [this, count = ++m_modalTransitionCount] {
        // A late animation end must not close a newer transition: if the first one captured 1 and
        // a second has begun, the counter is 2 and the first does nothing.
        if (count == m_modalTransitionCount)
            finishModalTransition();
    });
}

void ViewController::finishModalTransition() {
    // The slot is emptied before the call, so an ending that presents or dismisses again neither
    // runs twice nor loses the new ending.
    if (const Completion ending = std::exchange(m_modalTransitionEnding, {}))
        ending();
}

void ViewController::animatePresentation(Completion done) {
    const auto finish = [done](bool) { done(); };
    if (m_modalTransition == ModalTransition::Fade) {
        withoutAnimation([this] { m_view->setAlpha(0); });
        animate(
            kModalFade, [this] { m_view->setAlpha(1); }, this, finish);
    } else {
        withoutAnimation([this] { m_view->setY(screenHeight()); });
        animate(
            kModalSlide, [this] { m_view->setY(0); }, this, finish);
    }
}

void ViewController::animateDismissal(Completion done) {
    const auto finish = [done](bool) { done(); };
    if (m_modalTransition == ModalTransition::Fade)
        animate(
            kModalFade, [this] { m_view->setAlpha(0); }, this, finish);
    else
        animate(
            kModalSlide, [this] { m_view->setY(screenHeight()); }, this, finish);
}

} // namespace pelio
