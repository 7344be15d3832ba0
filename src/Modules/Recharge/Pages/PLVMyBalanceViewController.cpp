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
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kIconSide = 96;
constexpr double kIconTop = 124;
constexpr qint64 kMethodsSuccess = 200;

void push(ViewController* screen) {
    if (NavigationController* navigation = port<Navigator>().mainNavViewController())
        navigation->pushViewController(screen);
    else
        delete screen;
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
    const double width = view()->width();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabBalance"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));

    auto* icon = view()->add<ImageView>(QRectF((width - kIconSide) * 0.5, kIconTop, kIconSide, kIconSide),
                                        picture("more_cell_icon_balance"));
    icon->setName("balance.icon");

    m_balanceLabel =
        view()->add<Label>(QRectF(0, icon->bottom() + 18.5, width, 36), QString(), namedFont("FZXiaoBiaoSong-B05S", 36),
                           themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    m_balanceLabel->setName("balance.amount");
    showMyBalance();

    auto* caption =
        view()->add<Label>(QRectF(0, m_balanceLabel->bottom() + 11, width, 16), localized("StringMoreTabMyBalance"),
                           appFont(16), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    caption->setName("balance.caption");

    auto* button = view()->add<PLVPopSpringButton>(QRectF(15, caption->bottom() + 50, width - 30, 44));
    button->setName("balance.recharge");
    button->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    button->setCornerRadius(6);
    button->setTitle(localized("StringMoreTabRecharge"));
    button->setTitleColor(Qt::white);
    button->setFont(appFont(18));
    button->onClick([this] { rechargeAction(); });
}

void PLVMyBalanceViewController::showMyBalance() {
    if (m_balanceLabel)
        m_balanceLabel->setText(QString::asprintf("%0.1f", PLVUserManager::sharedInstance().wallet().balance()));
}

void PLVMyBalanceViewController::rechargeAction() {
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { recharge(); });
}

void PLVMyBalanceViewController::recharge() {
    reportClick(60007, Stat::Click_Mine_BeansRecharge, Stat::PageView_MineTab);
    PLVUserManager::sharedInstance().wallet().updateBalance();

    if (!PLVAppInfoManager::sharedInstance().needReleaseToUse()) {
        push(new PLVRechargeViewController(PLVRechargeChannel::AppStore));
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
    if (methods->needLogin()) {
        PLVUserManager::sharedInstance().validateFailedLogin(
            this, [this] { PLVUserManager::sharedInstance().autoCheckLogin(this, [this] { recharge(); }); });
        return;
    }
    const QList<PLVRechargeMethodItemModel> modes = methods->payModes.value_or(QList<PLVRechargeMethodItemModel>());
    if (methods->status != kMethodsSuccess || modes.isEmpty())
        return failed();
    if (modes.size() == 1) {
        if (modes[0].modelID == PLVRechargeModelIDType::Other)
            return failed();
        push(new PLVRechargeViewController(RechargePageSupport::releasedChannel(modes[0].rechargeChannel())));
        return;
    }
    // The partner platform is reached from its own entry, not from here.
    PLVRechargeMethodModel offered = *methods;
    offered.enableMiguPay = false;
    push(new PLVRechargeMethodViewController(offered));
}

} // namespace pelio
