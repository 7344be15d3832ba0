#pragma once

#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

class NavigationBar;
class NavigationSlide;

// A stack of screens of which the top one is shown. A drag from the left edge, or Escape, goes back. The stack changes
// at once; a change asked for during a slide brings that slide to its end first.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    explicit NavigationController(ViewController* root = nullptr);
    ~NavigationController() override;

    const QList<ViewController*>& viewControllers() const { return m_stack; }
    ViewController* topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    ViewController* visibleViewController() const; // the modal screen if there is one, else the top one

    virtual void pushViewController(ViewController* controller, bool animated = true);
    // Returns the popped screen, which lives at least until the current event is over; the root is never popped.
    ViewController* popViewController(bool animated = true);
    void popToViewController(ViewController* controller, bool animated = true);
    void popToRootViewController(bool animated = true);
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    bool isTransitioning() const;

    // Disabling it also keeps Escape from going back.
    PanGesture* backSwipeGesture() const { return m_backSwipe; }

    // A plain bar over the top 64 points, with the top screen's title and a way back. Hidden at first, since most
    // screens draw their own.
    void setNavigationBarHidden(bool hidden);

    ViewController* childForStatusBar() const override { return topViewController(); }

signals:
    void didShowViewController(pelio::ViewController* controller, bool animated);

protected:
    void loadView() override;
    bool keyPressed(Qt::Key key) override;

private:
    bool canGoBack() const;
    void insertScreen(ViewController* controller, bool onTop);
    void finishSlide();
    void followBackSwipe(PanGesture& pan);
    void finishBackSwipe(bool goesBack);
    void arrive(ViewController* previous, const QList<QPointer<ViewController>>& removed, bool animated);
    void leave(ViewController* previous, const QList<QPointer<ViewController>>& removed);
    void forget(QObject* controller);
    void updateBar();

    QList<ViewController*> m_stack;
    PanGesture* m_backSwipe;
    QPointer<NavigationSlide> m_slide;
    NavigationBar* m_bar = nullptr;
    bool m_barHidden = true;
    bool m_swiping = false;
};

} // namespace pelio
