#include "Modules/Account/AccountLoginPresenter.h"

#include "App/Shared/Base/PLVNavigationViewController.h"
#include "App/Shared/Navigator.h"
#include "Modules/Account/PLVLoginViewController.h"

namespace pelio {

void AccountLoginPresenter::presentLogin(PLVUserLoginVCShowType type, QObject* controller,
                                         std::function<void(PLVLoginResult)> closure) {
    auto* login = new PLVLoginViewController;
    login->setClosure(std::move(closure));

    auto* over = dynamic_cast<ViewController*>(controller);
    if (type == PLVUserLoginVCShowType::Push) {
        NavigationController* navigation = over ? over->navigationController() : nullptr;
        (navigation ? navigation : port<Navigator>().mainNavViewController())->pushViewController(login);
        return;
    }
    if (!over)
        over = port<Navigator>().rootViewController();
    over->present(new PLVNavigationViewController(login));
}

} // namespace pelio
