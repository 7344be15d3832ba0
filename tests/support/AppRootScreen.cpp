/*
 * Shows a bare root screen first, then serves as the Navigator until the destructor clears the
 * port.
 */
#include "support/AppRootScreen.h"

#include "Shared/Base/PLVUIViewController.h"
#include "support/UiDriver.h"

namespace pelio::test {

AppRootScreen::AppRootScreen() : m_root(new PLVUIViewController) {
    ui::show(m_root);
    connectPort<Navigator>(this);
}

AppRootScreen::~AppRootScreen() {
    connectPort<Navigator>(nullptr);
}

} // namespace pelio::test
