/*
 * Fills a full screen with the title bar, an optional notice bar and the channel list, and opens
 * the recharge page of the channel that is tapped. The list takes its rows from m_model through
 * rechargeMethods() at each reload, and its taps come back to the two didSelect methods. The
 * delegate is not called here but handed on to the recharge page.
 */
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"

#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kNavbarHeight = 64;

} // namespace

PLVRechargeMethodViewController::PLVRechargeMethodViewController(
    const PLVRechargeMethodModel& model, WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate)
    : m_model(model), m_delegate(delegate) {}

void PLVRechargeMethodViewController::loadView() {
    PLVUIViewController::loadView();
    const double width = view()->width();
    // The same flag picks the title here and the partner section below, and it is read only while
    // the view loads.
    view()->add<PLVCustomNavbarView>(
        localized(m_model.enableMiguPay ? "StringRechargePageTitle" : "StringRechargePageTitleShudouOnly"),
        PLVCustomNavbarItem::back([this] { back(true); }));
    m_noticeView = RechargePageSupport::addRechargeNoticeBar(view(), kNavbarHeight);
    // The list takes all that is left below the bars: in a view of 667 without a notice it starts
    // at 64 and is 603 high.
    const double top = m_noticeView ? m_noticeView->bottom() : kNavbarHeight;
    m_rechargeMethodView =
        view()->add<PLVRechargeMethodView>(QRectF(0, top, width, view()->height() - top), m_displayMode,
                                           m_model.enableMiguPay, m_showRechargeNotice, this, this);
}

QList<PLVRechargeMethodItemModel> PLVRechargeMethodViewController::rechargeMethods() {
    return m_model.payModes.value_or(QList<PLVRechargeMethodItemModel>());
}

void PLVRechargeMethodViewController::didSelectRechargeMethodAtRow(int row) {
    const QList<PLVRechargeMethodItemModel> modes = rechargeMethods();
    if (row < 0 || row >= modes.size())
        return;
    const std::optional<PLVRechargeChannel> channel = RechargePageSupport::chooseChannel(modes[row]);
    // Leaving before the page is created means that there is nothing to free when no channel was
    // chosen or no navigation controller can take the page.
    if (!channel || !navigationController())
        return;
    auto* page = new PLVRechargeViewController(*channel);
    page->setIsShowMiguRechargeView(false);
    page->setIsShowRechargeItemsOnly(true);
    page->setDelegate(m_delegate);
    navigationController()->pushViewController(page);
}

void PLVRechargeMethodViewController::didSelectMiguRecharge() {
    RechargePageSupport::openPartnerRecharge(this);
}

} // namespace pelio
