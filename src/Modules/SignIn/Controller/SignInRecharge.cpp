// More magic water through a recharge, and back to the game.
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Scene/Director.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

constexpr qint64 kMethodsSuccess = 200;

// Takes over the screen it is given: the navigation receives it, or it is deleted when there is no
// navigation. Callers must not use the pointer afterwards.
void push(ViewController* screen) {
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(screen, true);
    else
        delete screen;
}

void methodsFailed() {
    PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
}

} // namespace

void PLVSignInViewController::gotoRecharge() {
    reloadPageState();
    // Without the release requirement the recharge page opens at once. Otherwise the payment
    // methods are fetched first, and the reply decides which page follows.
    if (!PLVAppInfoManager::sharedInstance().needReleaseToUse()) {
        auto* page = new PLVRechargeViewController;
        page->setIsShowMiguRechargeView(false);
        page->setDelegate({this, this});
        push(page);
        return;
    }
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return;
    }
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", nullptr, true);
    RechargePageSupport::fetchRechargeMethods(
        [self = QPointer(this)](const std::optional<PLVRechargeMethodModel>& model) {
            // The toast comes down before the controller is checked, so a loading sign cannot
            // outlive a controller that was destroyed while the request ran.
            PLVToastManager::dismissToast();
            if (self)
                self->handleRechargeMethods(model);
        });
}

void PLVSignInViewController::handleRechargeMethods(const std::optional<PLVRechargeMethodModel>& model) {
    if (!model)
        return methodsFailed();
    // An absent list counts as an empty one. A success status with no payment modes therefore
    // falls through to the login check and then to the failure toast.
    if (model->status == kMethodsSuccess && !model->payModes.value_or(QList<PLVRechargeMethodItemModel>()).isEmpty()) {
        // The model is copied into the closure because the reference belongs to the reply's
        // callback, while the page is opened in a later step.
        after(0ms, this, [this, methods = *model] { openRechargeWithMethodModel(methods); });
        return;
    }
    if (model->needLogin()) {
        // The login callback restarts from the top, so the page state, the network and the methods
        // are all checked again for the user who is then logged in.
        PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { gotoRecharge(); });
        return;
    }
    methodsFailed();
}

// A single mode skips the choice and opens its channel directly, unless it is Other, which counts
// as a failure. Two or more modes lead to the page where the user picks one.
void PLVSignInViewController::openRechargeWithMethodModel(const PLVRechargeMethodModel& model) {
    const QList<PLVRechargeMethodItemModel> modes = model.payModes.value_or(QList<PLVRechargeMethodItemModel>());
    if (modes.size() == 1) {
        if (modes[0].modelID == PLVRechargeModelIDType::Other)
            return methodsFailed();
        auto* page = new PLVRechargeViewController(RechargePageSupport::releasedChannel(modes[0].rechargeChannel()));
        page->setIsShowMiguRechargeView(false);
        page->setDelegate({this, this});
        push(page);
        return;
    }
    // No partner recharge from the game.
    PLVRechargeMethodModel offered = model;
    offered.enableMiguPay = false;
    push(new PLVRechargeMethodViewController(offered, {this, this}));
    reportClickThenEvent(150016, Stat::Click_SignIn_GoToRecharge, Stat::PageView_Server_SignIn);
}

// Success and a changed user lead back to the game. Other results leave the navigation as it is
// and just reload the page state.
void PLVSignInViewController::rechargeResult(PLVRechargeResult result) {
    if (result == PLVRechargeResult::Success || result == PLVRechargeResult::UserChanged) {
        NavigationController* navigation = port<Navigator>().mainNavViewController();
        scene::Director& director = scene::Director::shared();
        // Popping to the game is possible only while it is still in the stack, hence the search
        // first.
        if (navigation && navigation->viewControllers().contains(&director)) {
            navigation->popToViewController(&director, true);
        } else if (navigation) {
            // The navigation let the game go while it was deep: start from the root and show it again.
            navigation->popToRootViewController(false);
            // The pop to the root is not animated, so this push is the one transition asked for.
            navigation->pushViewController(&director, true);
        }
    }
    reloadPageState();
}

} // namespace pelio
