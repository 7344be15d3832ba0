#pragma once

#include "Shared/Navigator.h"

namespace pelio::test {

// Shows a plain screen as the app's root, without the rest of the app, so that views that go onto the root (pop-up
// cards, say) have somewhere to go. Disconnects itself when it goes.
class AppRootScreen : public Navigator {
public:
    AppRootScreen();
    ~AppRootScreen() override;

    ViewController* rootViewController() override { return m_root; }

private:
    ViewController* m_root;
};

} // namespace pelio::test
