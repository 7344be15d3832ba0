#include "Modules/Partner/Recharge/PLVMyMiguBalanceViewController.h"

#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

std::optional<QString> balanceText() {
    const UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    if (!wallet.isMiguBalanceKnown())
        return std::nullopt;
    return QString::asprintf("%0.2f", wallet.miGubalance());
}

} // namespace

PLVMyMiguBalanceViewController::PLVMyMiguBalanceViewController() {
    kUserUpdateMiguBalanceSuccess.observe(this, [this] { userupdateBalanceSuccess(); });
    kUserCloseLoginView.observe(this, [this] { leave(); });
}

void PLVMyMiguBalanceViewController::loadView() {
    PLVUIViewController::loadView();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabBookCoupon"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));

    m_balanceLabel = RechargePageSupport::addBalanceBody(view(), "more_cell_icon_miguBalance", QString(),
                                                         localized("StringMoreTabMyMiguBalance"), "migu.balance",
                                                         [this] { rechargeAction(); });
    userupdateBalanceSuccess();
}

void PLVMyMiguBalanceViewController::userupdateBalanceSuccess() {
    if (!m_balanceLabel)
        return;
    RechargePageSupport::showBalanceAmount(m_balanceLabel, balanceText(), [this](std::function<void()> done) {
        PLVUserManager::sharedInstance().wallet().getMIGuBalance(this, [done](bool) { done(); });
    });
}

void PLVMyMiguBalanceViewController::rechargeAction() {
    reportClickThenEvent(60008, Stat::Click_Mine_MiguRecharge, Stat::PageView_MineTab);
    PLVMiguRechargeViewController::autoCheckTokenAndShowOnNavVC(navigationController(), {this, this});
}

void PLVMyMiguBalanceViewController::miguRechargeResult(bool finished, int) {
    PLVUserManager::sharedInstance().wallet().getMIGuBalance();
    if (finished)
        leave();
}

void PLVMyMiguBalanceViewController::leave() {
    removeFromNavigation(*this, false);
}

} // namespace pelio
