#include "App/Root/RechargeRoute.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

void chooseByMethods(const RechargeMethods& methods, RechargeKind kind, bool jump) {
    // The loading toast blocks every touch and never ends by itself, so it goes first, whatever follows.
    PLVToastManager::dismissToast();

    const bool offersPartner = kind == RechargeKind::WithPartnerEntry;
    const bool succeeded = methods.status == RechargeMethods::kSuccess;
    if (succeeded && methods.channels.size() > 1)
        port<RechargeScreens>().showMethodList(methods, offersPartner);
    else if (succeeded &&
             methods.channels.value(0, RechargeMethods::kUnknownChannel) != RechargeMethods::kUnknownChannel)
        port<RechargeScreens>().showRecharge(methods.channels.first(), offersPartner);
    else if (!succeeded && methods.needLogin)
        PLVUserManager::sharedInstance().validateFailedLogin(processOwner(),
                                                             [=] { port<Navigator>().GotoRecharge(kind, jump); });
    else
        PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
}

// The partner's page has left the stack by itself before it reports; after a recharge the screen it was opened from
// goes too, and the user is back where the link led from.
void partnerRechargeDidEnd(bool recharged) {
    if (!recharged)
        return;
    PLVUserManager::sharedInstance().wallet().getMIGuBalance();
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->popViewController(false);
}

} // namespace

void routeToRecharge(RechargeKind kind, bool jump) {
    if (kind == RechargeKind::Partner)
        return port<RechargeScreens>().showPartnerRecharge(partnerRechargeDidEnd);

    PLVUserManager::sharedInstance().autoCheckLogin(processOwner(), [=] {
        if (!PLVAppInfoManager::sharedInstance().needReleaseToUse())
            return port<RechargeScreens>().showRecharge(std::nullopt, kind == RechargeKind::WithPartnerEntry);
        PLVToastManager::showIndicatorToastWithName("StringToastLoading", port<Navigator>().rootView(), true);
        port<RechargeScreens>().fetchRechargeMethods(
            [=](const RechargeMethods& methods) { chooseByMethods(methods, kind, jump); });
    });
}

} // namespace pelio
