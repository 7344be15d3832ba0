/*
 * Opens the account screens by pushing a new controller when PELIO_HAS_ACCOUNT_PAGES is defined at
 * build time, and otherwise answers the same calls with an error toast, so callers need no check
 * of their own.
 */
#include "Modules/MoreTabClasses/AccountPages.h"

#include "App/Shared/Navigator.h"
#include "App/Shared/Toast/PLVToastManager.h"
#include "Platform/Ui/NavigationController.h"

#ifdef PELIO_HAS_ACCOUNT_PAGES
#include "Modules/Account/PLVExitViewController.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#endif

namespace pelio {
namespace {

// A build uses just one of these two helpers; maybe_unused keeps the compiler quiet about the
// other.
[[maybe_unused]] void push(ViewController* page) {
    port<Navigator>().mainNavViewController()->pushViewController(page);
}

[[maybe_unused]] void tellNotAvailable() {
    PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
}

} // namespace

void showUserInformationPage() {
#ifdef PELIO_HAS_ACCOUNT_PAGES
    push(new PLVUserInformationViewController);
#else
    tellNotAvailable();
#endif
}

void showExitPage() {
#ifdef PELIO_HAS_ACCOUNT_PAGES
    push(new PLVExitViewController);
#else
    tellNotAvailable();
#endif
}

} // namespace pelio
