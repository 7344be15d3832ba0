#include "Modules/Recharge/Pages/PLVRechargeRuleViewController.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kMargin = 15;
constexpr double kTextTop = 99;
constexpr double kLineSpacing = 6;

} // namespace

void PLVRechargeRuleViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = view()->width();

    // The rules are short enough to stand still under the bar: the text grows to fit and is only read, never scrolled
    // or touched.
    const QString key = PLVUserManager::sharedInstance().isLogin() ? "StringRechargePageNoticText"
                                                                   : "StringRechargePageNoticTextForTourist";
    m_ruleLabel =
        view()->add<Label>(QRectF(kMargin, kTextTop, width - 2 * kMargin, 100), localized(key), appFont(12), Qt::black);
    m_ruleLabel->setName("recharge.rule.text");
    m_ruleLabel->setNumberOfLines(0);
    m_ruleLabel->setLineSpacing(kLineSpacing);
    m_ruleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ruleLabel->sizeToFit();
    m_ruleLabel->setUserInteractionEnabled(false);

    view()->add<PLVCustomNavbarView>(localized("StringRechargeShudouUseRuleText"),
                                     PLVCustomNavbarItem::back([this] { back(true); }));
}

} // namespace pelio
