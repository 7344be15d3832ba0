/*
 * Shows the wallet's balance and turns a tap on the recharge button into a recharge page, a
 * channel page or an error toast. rechargeAction() runs the login check, after which recharge()
 * either opens the store channel at once or asks for the list of channels, and handleMethods()
 * decides on the answer. The balance label is made in loadView() and refilled by showMyBalance(),
 * which also runs at every balance notification. The answer to the list can come after the page is
 * gone, so it reaches the page through a guarded pointer.
 */
#include "Modules/Recharge/Pages/PLVMyBalanceViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr qint64 kMethodsSuccess = 200;

// Takes over the screen: it goes to the main navigation controller or, when there is none, is
// deleted here so that it does not leak. Callers must not use the pointer afterwards.
void push(ViewController* screen) {
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(screen);
    else
        delete screen;
}

// The beans alone: the partner platform is recharged from its own entry, not from the balance.
void pushRechargePage(PLVRechargeChannel channel) {
    auto* page = new PLVRechargeViewController(channel);
    page->setIsShowMiguRechargeView(false);
    push(page);
}

} // namespace

PLVMyBalanceViewController::PLVMyBalanceViewController() {
    kUserUpdateBalanceSuccess.observe(this, [this] { showMyBalance(); });
    kUserCloseLoginView.observe(this, [this] {
        if (navigationController())
            navigationController()->popViewController(false);
    });
}

void PLVMyBalanceViewController::loadView() {
    PLVUIViewController::loadView();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabBalance"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));

    m_balanceLabel = RechargePageSupport::addBalanceBody(view(), "more_cell_icon_balance", QString(),
                                                         localized("StringMoreTabMyBalance"), "balance",
                                                         [this] { rechargeAction(); });
    showMyBalance();
}

void PLVMyBalanceViewController::showMyBalance() {
    // A balance notification can arrive before loadView() has made the label. Nothing is lost
    // then, because loadView() ends with its own call.
    if (!m_balanceLabel)
        return;
    const UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    // An unknown balance is passed as no value, so it cannot be mistaken for zero. A known one
    // keeps one decimal: 12 gives "12.0" and 12.34 gives "12.3". The refresh callback runs done()
    // whatever the BalanceResult is.
    RechargePageSupport::showBalanceAmount(
        m_balanceLabel,
        wallet.isBalanceKnown() ? std::optional(QString::asprintf("%0.1f", wallet.balance())) : std::nullopt,
        [this](std::function<void()> done) {
            PLVUserManager::sharedInstance().wallet().updateBalance(this, [done](BalanceResult) { done(); });
        });
}

void PLVMyBalanceViewController::rechargeAction() {
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { recharge(); });
}

void PLVMyBalanceViewController::recharge() {
    // The click of our own statistics first, then the numbered event.
    reportClick(Stat::Click_Mine_BeansRecharge, Stat::PageView_MineTab);
    reportEvent(60007);
    // Nothing below waits for this request; a new figure comes in through the observer set in the
    // constructor.
    PLVUserManager::sharedInstance().wallet().updateBalance();

    // This branch needs no list of channels, so it leaves before the network check and the loading
    // toast.
    if (!PLVAppInfoManager::sharedInstance().needReleaseToUse()) {
        pushRechargePage(PLVRechargeChannel::AppStore);
        return;
    }
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView(view());
        return;
    }
    PLVToastManager::showIndicatorToastWithName("StringToastLoading", view(), true);
    // The list answers once on every path; the touch-blocking toast goes whether or not the page is still there.
    RechargePageSupport::fetchRechargeMethods(
        [page = QPointer(this)](const std::optional<PLVRechargeMethodModel>& methods) {
            // The loading toast must go first: handleMethods() may show an error toast, which a
            // later dismissal could take away.
            PLVToastManager::dismissToast();
            if (page)
                page->handleMethods(methods);
        });
}

void PLVMyBalanceViewController::handleMethods(const std::optional<PLVRechargeMethodModel>& methods) {
    const auto failed = [] {
        PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
    };
    if (!methods)
        return failed();
    // Tested before the status and the list, so that an answer asking for a login leads there and
    // not to the error toast. After the login recharge() starts from the top, so the click is
    // reported and the balance requested again.
    if (methods->needLogin()) {
        PLVUserManager::sharedInstance().validateFailedLogin(
            this, [this] { PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { recharge(); }); });
        return;
    }
    // A missing list counts as an empty one, and both end in the error toast. Past the next check
    // there is at least one element, which makes modes[0] valid.
    const QList<PLVRechargeMethodItemModel> modes = methods->payModes.value_or(QList<PLVRechargeMethodItemModel>());
    if (methods->status != kMethodsSuccess || modes.isEmpty())
        return failed();
    // A single channel leaves nothing to choose, so its recharge page opens directly. Two or more
    // go on to the channel page below.
    if (modes.size() == 1) {
        if (modes[0].modelID == PLVRechargeModelIDType::Other)
            return failed();
        pushRechargePage(RechargePageSupport::releasedChannel(modes[0].rechargeChannel()));
        return;
    }
    // The partner platform is reached from its own entry, not from here.
    PLVRechargeMethodModel offered = *methods;
    // Changed on a copy, since the answer is const. The flag picks the channel page's title and
    // leaves the partner section out of its list.
    offered.enableMiguPay = false;
    push(new PLVRechargeMethodViewController(offered));
}

} // namespace pelio
