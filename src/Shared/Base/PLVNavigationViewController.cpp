#include "Shared/Base/PLVNavigationViewController.h"

namespace pelio {

namespace {
constexpr qsizetype kMaxScreens = 4;
}

PLVNavigationViewController::PLVNavigationViewController(ViewController* root) : NavigationController(root) {
    connect(this, &NavigationController::didShowViewController, this, [this] { backSwipeGesture()->setEnabled(true); });
}

void PLVNavigationViewController::pushViewController(ViewController* controller, bool animated) {
    if (!controller || viewControllers().contains(controller))
        return;

    if (viewControllers().size() >= kMaxScreens) {
        QList<ViewController*> stack = viewControllers();
        stack.removeAt(1);
        setViewControllers(stack, false);
    }

    NavigationController::pushViewController(controller, animated);
    // Only now, because a push ends the slide before it, and the end of that one turns the swipe on.
    if (isTransitioning())
        backSwipeGesture()->setEnabled(false);
}

} // namespace pelio
