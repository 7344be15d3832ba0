/*
 * Offers the recharge channels in a sliding panel and passes the outcome to a delegate. The
 * panel's height and display mode are set in initBaseVars(), and initContentView() relies on both
 * when it places the list below the optional notice bar. The list asks this object for its
 * channels and hands the taps back to it. A chosen channel goes to the method delegate, while both
 * ways of leaving meet in leave().
 */
#include "Modules/Recharge/Pages/PLVRechargeMethodInvokeViewController.h"

#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/Ui/Screen.h"

namespace pelio {

PLVRechargeMethodInvokeViewController::PLVRechargeMethodInvokeViewController() = default;

void PLVRechargeMethodInvokeViewController::initBaseVars() {
    const bool hasNotice = PLVOperationManager::sharedInstance().rechargeNotice().has_value();
    // With the small print the content is the screen less 220, so a screen of 667 gives 447, and a
    // notice bar only shortens the list. Without it the content is 300 and grows by the bar's
    // height when there is a notice.
    setContentHeight(m_showRechargeNotice ? screenHeight() - kHeightBelowContent
                                          : kHeightWithoutNotice + (hasNotice ? PLVNoticeView::kHeight : 0));
    m_displayMode.setNight(baseDisplayMode().isNight());
}

void PLVRechargeMethodInvokeViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    m_noticeView = RechargePageSupport::addRechargeNoticeBar(contentView(), titleBarHeight());
    const double top = m_noticeView ? m_noticeView->bottom() : titleBarHeight();
    m_rechargeMethodView = contentView()->add<PLVRechargeMethodView>(
        QRectF(0, top, view()->width(), contentHeight() - top), m_displayMode, false, m_showRechargeNotice, this, this);
}

void PLVRechargeMethodInvokeViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    m_displayMode.setNight(night);
    // Before the list exists the mode is only stored; initContentView() then hands it to the new
    // list.
    if (m_rechargeMethodView)
        m_rechargeMethodView->setDisplayMode(m_displayMode);
}

void PLVRechargeMethodInvokeViewController::viewWillAppear(bool animated) {
    PLVSlidePanelBaseViewController::viewWillAppear(animated);
    if (m_rechargeMethodView)
        m_rechargeMethodView->scrollToTop(true);
}

QList<PLVRechargeMethodItemModel> PLVRechargeMethodInvokeViewController::rechargeMethods() {
    return m_model ? m_model->payModes.value_or(QList<PLVRechargeMethodItemModel>())
                   : QList<PLVRechargeMethodItemModel>();
}

void PLVRechargeMethodInvokeViewController::didSelectRechargeMethodAtRow(int row) {
    // The model may have been replaced since the rows were drawn, so the row is checked against
    // the current list.
    const QList<PLVRechargeMethodItemModel> modes = rechargeMethods();
    if (row < 0 || row >= modes.size())
        return;
    // No channel may come back for the row, and then the delegate hears nothing.
    const std::optional<PLVRechargeChannel> channel = RechargePageSupport::chooseChannel(modes[row]);
    if (channel && m_rechargeMethodDelegate)
        m_rechargeMethodDelegate->didSelectRechargeChannel(*channel);
}

void PLVRechargeMethodInvokeViewController::didSelectMiguRecharge() {
    RechargePageSupport::openPartnerRecharge(this);
}

void PLVRechargeMethodInvokeViewController::backButtonClickAction() {
    leave(PLVRechargeResult::Back, true);
}

void PLVRechargeMethodInvokeViewController::spaceSingleTouchAction() {
    leave(PLVRechargeResult::Cancelled, false);
}

void PLVRechargeMethodInvokeViewController::leave(PLVRechargeResult result, bool byBackButton) {
    // At most one delegate hears of it. The recharge delegate comes first and gets the result;
    // only without it does the method delegate get the back button flag.
    if (m_rechargeDelegate)
        m_rechargeDelegate->rechargeResult(result);
    else if (m_rechargeMethodDelegate)
        m_rechargeMethodDelegate->rechargeMethodSelectionCanceled(byBackButton);
}

} // namespace pelio
