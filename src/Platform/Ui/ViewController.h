#pragma once

#include "Platform/Ui/Screen.h"

#include <functional>

namespace pelio {

class NavigationController;

enum class ModalStyle {
    FullScreen, // what it covers leaves the window, and comes back at the dismissal
    Overlay,    // what it covers stays, and shows through where the view is clear
};
enum class ModalTransition { SlideUp, Fade };

// One screen, or one part of a screen. It makes its view on first use, owns it, and is told whenever that view enters
// or leaves a shown window, by whatever way.
//
// A controller without a QObject parent is adopted by the controller that it is pushed on, presented by or added to,
// and is deleted (later, so it may ask for that itself) when it is popped, dismissed or removed. Give it a QObject
// parent first to keep it.
class ViewController : public QObject {
public:
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;

    View* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    bool isOnScreen() const; // its view is in a shown window

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // --- Children. Adding one does not add its view: put that where it belongs. ---

    void addChild(ViewController* child);
    void removeFromParent(); // takes its view out as well
    ViewController* parentController() const { return m_parentController; }
    const QList<ViewController*>& childControllers() const { return m_children; }
    NavigationController* navigationController() const; // the nearest one above
    // For a container that moves a child's view in or out by itself: tells the controllers of this view's tree now
    // that it will appear, or disappear. What a controller has been told already it is not told again, and the window
    // ends the change when the view comes or goes.
    void beginAppearanceTransition(bool appearing, bool animated);

    // --- Modal screens. They cover the whole window; one presented while another is up goes on top of that. ---

    void present(ViewController* controller, bool animated = true, Completion completion = {});
    // Closes what this controller presented, with all that lies on it; if there is nothing, the modal screen that this
    // controller is or is a part of. The completion also runs when there was nothing to close.
    virtual void dismiss(bool animated = true, Completion completion = {});
    ViewController* presentedController() const;  // by this controller or one of its ancestors
    ViewController* presentingController() const; // of this controller or one of its ancestors
    void setModalStyle(ModalStyle style) { m_modalStyle = style; }
    // An overlay leaves the status strip to what it covers, unless it takes it over.
    void setCapturesStatusBarAppearance(bool captures) { m_capturesStatusBar = captures; }
    void setModalTransition(ModalTransition transition) { m_modalTransition = transition; }

    // --- Status strip: the frontmost controller decides. Call Screen::updateStatusBar after a change of mind. ---

    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Dark; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual ViewController* childForStatusBar() const { return nullptr; } // decides in this one's place

protected:
    // Makes the view and hands it to `setView`; by default a clear view as large as the screen.
    virtual void loadView();
    void setView(View* view);
    virtual void viewDidLoad() {}
    virtual void viewDidLayoutSubviews() {}

    // Parents hear before their children. A back swipe that is given up tells nobody anything but the screen below,
    // which hears will-appear, will-disappear and did-disappear.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didMoveToParent(ViewController* parent); // null when it was popped or removed

    // See View::keyPressed. Escape means "back".
    virtual bool keyPressed(Qt::Key key);

    // Override both for a modal transition of the screen's own. The view is in the window at its full size; call
    // `done` at the end.
    virtual void animatePresentation(Completion done);
    virtual void animateDismissal(Completion done);

private:
    friend class InputRouter;
    friend class NavigationController;
    friend class Screen;
    friend class View;
    friend class Window;

    enum class Appearance { Gone, Appearing, Shown, Disappearing };

    // These tell every controller with a view under `root`. A change that is `held` ends only at `endTransition`.
    static void beginAppearanceChange(View* root, bool appearing, bool animated, bool held);
    static void endAppearanceChange(View* root, bool releasesHeld);
    static void beginTransition(View* root, bool appearing, bool animated);
    static void endTransition(View* root);
    static void forgetAppearance(View* root);

    void beAdoptedBy(QObject* adopter);
    void deleteIfUnused();
    void beginAppearance(bool appearing, bool animated, bool held);
    void endAppearance();
    ViewController* outermost() const;
    void uncover(bool animated);
    void dismissPresented(bool animated, Completion completion);
    Completion beginModalTransition(Completion ending);
    void finishModalTransition();

    QPointer<View> m_view;
    QString m_title;
    ViewController* m_parentController = nullptr;
    QList<ViewController*> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<QObject> m_adopter;
    Completion m_modalTransitionEnding;
    int m_modalTransitionCount = 0;
    ModalStyle m_modalStyle = ModalStyle::FullScreen;
    bool m_capturesStatusBar = false;
    ModalTransition m_modalTransition = ModalTransition::SlideUp;
    Appearance m_appearance = Appearance::Gone;
    bool m_appearanceAnimated = false;
    bool m_appearanceHeld = false;
};

} // namespace pelio
