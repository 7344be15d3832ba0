#include "Modules/Recharge/Pages/PLVRechargeRuleViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kTextTop = 99;
constexpr double kNavbarHeight = 64;
constexpr double kLineSpacing = 6;

} // namespace

void PLVRechargeRuleViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = view()->width();

    // The text is read in place; a long one scrolls rather than running off a small screen.
    auto* scroll = view()->add<ScrollView>(QRectF(0, kNavbarHeight, width, view()->height() - kNavbarHeight));
    scroll->setName("recharge.rule.scroll");
    const QString key = PLVUserManager::sharedInstance().isLogin() ? "StringRechargePageNoticText"
                                                                   : "StringRechargePageNoticTextForTourist";
    m_ruleLabel = scroll->add<Label>(QRectF(kMargin, kTextTop - kNavbarHeight, width - 2 * kMargin, 100),
                                     localized(key), appFont(12), themeColor("CommonTitleTextColor1"));
    m_ruleLabel->setName("recharge.rule.text");
    m_ruleLabel->setNumberOfLines(0);
    m_ruleLabel->setLineSpacing(kLineSpacing);
    m_ruleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ruleLabel->sizeToFit();
    scroll->setContentSize(QSizeF(width, m_ruleLabel->bottom() + kMargin));

    view()->add<PLVCustomNavbarView>(localized("StringRechargeShudouUseRuleText"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));
}

} // namespace pelio
