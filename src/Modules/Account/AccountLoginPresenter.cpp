/*
 * Creates the login screen and either pushes it onto a navigation stack or presents it in a new
 * one. The given controller is preferred, and the Navigator port supplies the fallback.
 */
#include "Modules/Account/AccountLoginPresenter.h"

#include "Modules/Account/PLVLoginViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Base/PLVNavigationViewController.h"
#include "Shared/Navigator.h"

namespace pelio {

void AccountLoginPresenter::presentLogin(PLVUserLoginVCShowType type, QObject* controller,
                                         std::function<void(PLVLoginResult)> closure) {
    auto* login = new PLVLoginViewController;
    login->setClosure(std::move(closure));

    // Null when the controller is null or is no ViewController; both branches then turn to the
    // Navigator.
    auto* over = dynamic_cast<ViewController*>(controller);
    if (type == PLVUserLoginVCShowType::Push) {
        NavigationController* navigation = over ? over->navigationController() : nullptr;
        if (!navigation)
            navigation = port<Navigator>().mainNavViewController();
        // A push that finds no stack does not turn into a presentation; it falls through to the
        // delete below.
        if (navigation)
            return navigation->pushViewController(login);
    } else {
        if (!over)
            over = port<Navigator>().rootViewController();
        if (over)
            return over->present(new PLVNavigationViewController(login));
    }
    // There is nothing to show it on: the screen goes, and tells that it closed.
    delete login;
}

} // namespace pelio
