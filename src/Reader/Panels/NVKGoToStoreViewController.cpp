/*
 * Puts the go-to-store panel into a cover view as large as the screen and passes the caller's
 * callback on to it.
 */
#include "Reader/Panels/NVKGoToStoreViewController.h"

#include "Reader/Controls/NVKCoverEventView.h"

namespace pelio {

NVKGoToStoreViewController::NVKGoToStoreViewController(const EKOThemeManager& theme,
                                                       std::function<void(GotoStoreChoice)> chosen) {
    setView(new NVKCoverEventView(screenBounds()));
    m_gotoStoreView = view()->add<NVKGotoStoreView>(theme, std::move(chosen));
}

} // namespace pelio
