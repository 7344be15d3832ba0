#pragma once

#include "Modules/Payment/PLVThirdPartPay.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Modules/Recharge/PLVRechargeView.h"
#include "Shared/Base/PLVUIViewController.h"

#include <memory>

namespace pelio {

class AlertView;
class PLVNoticeView;

// The full-screen page on which the reader tops up beans outside a purchase: the products of one channel (the store,
// WeChat Pay or Tolvex) in the recharge grid, under the title bar and the operations' recharge notice. A tap on a
// product pays at once; every outcome ends in a toast, an alert, a login, or leaving the page, and nothing that
// blocks the screen is left behind.
//
//     auto* page = new PLVRechargeViewController(PLVRechargeChannel::WechatPay);
//     page->setIsShowRechargeItemsOnly(true);
//     navigation->pushViewController(page);
class PLVRechargeViewController : public PLVUIViewController, public PLVRechargeViewDelegate {
public:
    // How long the success toast stays before the page leaves, and the waits before the alert and the error toasts.
    static constexpr Duration kLeaveAfterSuccess = 2s;
    static constexpr Duration kAlertDelay = 500ms;
    static constexpr Duration kErrorToastDelay = 1s;
    // An outside order refused because the product list is out of date.
    static constexpr int kProductListStale = 20135;

    // The outside channels count only while the app information releases them; otherwise the store serves.
    explicit PLVRechargeViewController(PLVRechargeChannel channel = PLVRechargeChannel::AppStore);
    ~PLVRechargeViewController() override;

    // These count only before the page is shown.
    void configRechargeChannel(PLVRechargeChannel channel);
    void setIsShowMiguRechargeView(bool show) { m_isShowMiguRechargeView = show; }
    // Only the products: no notice bar, no small print under the grid.
    void setIsShowRechargeItemsOnly(bool only) { m_isShowRechargeItemsOnly = only; }
    bool isShowRechargeItemsOnly() const { return m_isShowRechargeItemsOnly; }
    // Hears the page's one result when it leaves: success, back or another user.
    void setDelegate(WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate) { m_delegate = delegate; }

    PLVRechargeChannel rechargeChannel() const { return m_rechargeChannel; }
    PLVRechargeView* rechargeView() const { return m_rechargeView; }
    PLVNoticeView* noticeView() const { return m_noticeView; }
    const std::optional<PelioPayProductModel>& curSelectedRechargeItem() const { return m_curSelectedRechargeItem; }
    PLVThirdPartPay* thirdPartyPay() const { return m_thirdPartyPay.get(); }

    // Shows the channel's products again; a payment under way is abandoned.
    void setRechargeItems();
    // Stops everything under way and leaves: the navigation goes back, the delegate hears `result`.
    void backAction(PLVRechargeResult result);
    // The title bar's back item: leaves with `Back`.
    void goBack();

    // The grid's calls.
    void recharge(const PelioPayProductModel& product) override;
    void miguRecharge() override;
    void rechargeRule() override;
    void rechargeSuccess() override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The two steps of the build: the operations' notice bar, when there is a notice, and the grid under it.
    void initRechargePublication();
    void initRechargeView();
    void doAppleRecharge(const PelioPayProductModel& product, quint64 attempt);
    void storeOutcome(int code, const PelioPayProductModel& product, quint64 attempt);
    void storeCredited(const PelioPayProductModel& product);
    void storeFailed(PLVRechargeResultStatusEnum status, const PelioPayProductModel& product);
    bool handleNetworkOrValidateError(int code);
    void askForLogin();
    void retryChargedReceipt();
    void thirdPartyRechargeResultWrapper(quint64 attempt, ThirdPartyPayResult result, int code);
    void thirdPartyRechargeResult(ThirdPartyPayResult result, int code);
    void registerNotification();
    void unregisterNotification();
    void appWillResignActive();
    void showNoticeToast(const QString& key);
    void showErrorToastLater(const QString& key);
    void showRechargingView();
    void alertViewClickedButtonAtIndex(int index);
    void showThirdPartyCheckBalanceFailedAlert();
    void backActionAfterSuccess();
    void clearThirdPartyView();
    void clearThirdPartyObj();
    void clearThirdPartyObjAndView();

    WeakDelegate<PLVRechargeInvokeViewControllerDelegate> m_delegate;
    PLVRechargeView* m_rechargeView = nullptr;
    PLVNoticeView* m_noticeView = nullptr;
    bool m_isShowMiguRechargeView = true;
    bool m_isShowRechargeItemsOnly = false;
    PLVRechargeChannel m_rechargeChannel = PLVRechargeChannel::AppStore;
    std::optional<PelioPayProductModel> m_curSelectedRechargeItem;
    PLVRechargeDisplayMode m_displayMode;
    std::unique_ptr<PLVThirdPartPay> m_thirdPartyPay;
    QPointer<AlertView> m_thirdPartyAlertView;
    bool m_watchesResignActive = false;
    // Each payment has a number, so that a late word on an earlier one changes nothing.
    quint64 m_attempt = 0;
    // The store charged in this attempt: from then on the receipt, not a new payment, settles it.
    bool m_storeCharged = false;
    Timer m_alertStep;
    Timer m_leaveStep;
    Timer m_toastStep;
};

} // namespace pelio
