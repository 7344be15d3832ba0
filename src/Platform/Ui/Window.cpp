/*
 * Shows and hides a tree of views in a fixed order: the controllers hear what is coming, Screen is
 * told of the window, then the in-window state flips and the change is announced. Replacing the
 * root controller closes its modal screens, takes out its view and deletes it if this window
 * adopted it.
 */
#include "Platform/Ui/Window.h"

#include "Platform/Ui/ViewController.h"

namespace pelio {

Window::Window(WindowLevel level) : View(screenBounds()), m_level(level) {
    setZPosition(static_cast<int>(level));
}

Window::~Window() {
    if (isInWindow())
        Screen::sharedInstance().windowHidden(this);
}

void Window::makeKeyAndVisible() {
    show(true);
}

void Window::show() {
    show(false);
}

void Window::show(bool makeKey) {
    // A window that is already shown announces nothing again, but still goes through windowShown
    // with the makeKey wish.
    const bool arrives = !isInWindow();
    setHidden(false);
    if (arrives)
        ViewController::beginAppearanceChange(this, true, false, false);
    Screen::sharedInstance().windowShown(this, makeKey);
    if (!arrives)
        return;

    setInWindow(true);
    if (m_level == WindowLevel::Normal)
        Screen::sharedInstance().updateStatusBar();
    announceWindowChange();
}

void Window::hide() {
    if (!isInWindow())
        return;

    ViewController::beginAppearanceChange(this, false, false, false);
    Screen::sharedInstance().windowHidden(this);
    setInWindow(false);
    if (m_level == WindowLevel::Normal)
        Screen::sharedInstance().updateStatusBar();
    announceWindowChange();
}

bool Window::isKeyWindow() const {
    return Screen::sharedInstance().keyWindow() == this;
}

ViewController* Window::rootViewController() const {
    return static_cast<ViewController*>(m_root.data());
}

void Window::setRootViewController(ViewController* controller) {
    ViewController* previous = rootViewController();
    if (previous == controller)
        return;

    if (previous) {
        // Closing the modal screens may put this view back into the window, so it must come before
        // the removal.
        previous->dismissPresented(false, {});
        previous->view()->removeFromSuperview();
        if (previous->m_adopter == this)
            previous->deleteLater();
    }

    m_root = controller;
    if (controller) {
        controller->beAdoptedBy(this);
        controller->view()->setFrame(bounds());
        insertSubview(controller->view(), 0);
    }
    if (isInWindow() && m_level == WindowLevel::Normal)
        Screen::sharedInstance().updateStatusBar();
}

View* Window::hitTest(QPointF point) {
    View* hit = View::hitTest(point);
    // A hit on the window itself means that none of its subviews took the point.
    return hit == this && m_letsTouchesThrough ? nullptr : hit;
}

} // namespace pelio
