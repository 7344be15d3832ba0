#include "Modules/Partner/Recharge/PLVMyMiguBalanceViewController.h"

#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kIconSide = 96;
constexpr double kIconTop = 124;

QString balanceText() {
    return QString::asprintf("%0.2f", PLVUserManager::sharedInstance().wallet().miGubalance());
}

} // namespace

PLVMyMiguBalanceViewController::PLVMyMiguBalanceViewController() {
    kUserUpdateMiguBalanceSuccess.observe(this, [this] { userupdateBalanceSuccess(); });
    kUserCloseLoginView.observe(this, [this] { leave(); });
}

void PLVMyMiguBalanceViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = view()->width();
    view()->add<PLVCustomNavbarView>(localized("StringMoreTabBookCoupon"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));

    auto* icon = view()->add<ImageView>(QRectF((width - kIconSide) * 0.5, kIconTop, kIconSide, kIconSide),
                                        picture("more_cell_icon_miguBalance"));
    icon->setName("migu.balance.icon");

    m_balanceLabel =
        view()->add<Label>(QRectF(0, icon->bottom() + 18.5, width, 36), balanceText(),
                           namedFont("FZXiaoBiaoSong-B05S", 36), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    m_balanceLabel->setName("migu.balance.amount");

    auto* caption =
        view()->add<Label>(QRectF(0, m_balanceLabel->bottom() + 11, width, 16), localized("StringMoreTabMyMiguBalance"),
                           appFont(16), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    caption->setName("migu.balance.caption");

    auto* button = view()->add<PLVPopSpringButton>(QRectF(15, caption->bottom() + 50, width - 30, 44));
    button->setName("migu.balance.recharge");
    button->setBackgroundColor(themeColor("AppCommonThemeColor", 1));
    button->setCornerRadius(6);
    button->setTitle(localized("StringMoreTabRecharge"));
    button->setTitleColor(Qt::white);
    button->setFont(appFont(18));
    button->onClick([this] { rechargeAction(); });
}

void PLVMyMiguBalanceViewController::userupdateBalanceSuccess() {
    if (m_balanceLabel)
        m_balanceLabel->setText(balanceText());
}

void PLVMyMiguBalanceViewController::rechargeAction() {
    reportClick(60008, Stat::Click_Mine_MiguRecharge, Stat::PageView_MineTab);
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
