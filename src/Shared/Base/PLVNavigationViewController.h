#pragma once

#include "Platform/Ui/NavigationController.h"

namespace pelio {

// The app's stack of screens. It holds four at most: a further push drops the one just above the root. Pushing a screen
// that is on the stack already does nothing.
//
// The back swipe goes off at every push and comes on again when a screen has been shown. Whoever wants it to stay off
// for some screen connects to `didShowViewController`, which it hears after the controller itself, and turns it off.
class PLVNavigationViewController : public NavigationController {
public:
    explicit PLVNavigationViewController(ViewController* root = nullptr);

    void pushViewController(ViewController* controller, bool animated = true) override;

    // Counts only while the stack is empty; otherwise the top screen decides.
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::Light; }
};

} // namespace pelio
