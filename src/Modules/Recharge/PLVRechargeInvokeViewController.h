#pragma once

#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Payment/PLVThirdPartPay.h"
#include "Modules/Purchase/PurchasePanels.h"
#include "Modules/Recharge/PLVRechargeDisplayMode.h"
#include "Modules/Recharge/PLVRechargeView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelio {

class AlertView;
class PLVNoticeView;

// Store outcomes that the recharge screens react to, by the payment module's code.
enum class PLVRechargeResultStatusEnum {
    AppStoreFailure = 20123,
    AddingShudou = 20122,
    Success = 20114,
    Failure = 20120,
    Failure_RECEIPT_INVALID = 20110,
    Failure_RECEIPT_APPSTORE_INVALID = 20111,
    Failure_RECEIPT_CHECK_APPSTORE_FAILURE = 20112,
    Failure_RECEIPT_ADD_SHUDOU_FAILURE = 20113,
};
std::optional<PLVRechargeResultStatusEnum> rechargeResultStatusOf(int code);
QString rechargeResultStatusName(PLVRechargeResultStatusEnum status);

// The alert that waits while the reader pays in WeChat or Tolvex: cancel first, "done" second. Its owner shows it;
// each answer is counted for the channel before `clicked` hears it.
AlertView* makeWaitingForPaymentAlert(const QString& name, PLVRechargeChannel channel, QObject* owner,
                                      std::function<void(int index)> clicked);

// The slide-up recharge panel of a purchase that is short of beans: the products of one channel, and the recharge of
// the one tapped, through the store or through WeChat Pay or Tolvex. It tells its delegate one result per attempt
// and leaves the rest (buy again, refresh, close) to it.
class PLVRechargeInvokeViewController : public PLVSlidePanelBaseViewController, private PLVRechargeViewDelegate {
public:
    static constexpr int kThirdPartyAlertViewTag = 10001;
    // The recharging alert waits this long after the app has left, so that it is up on the way back.
    static constexpr Duration kAlertDelay = 500ms;
    static constexpr Duration kLateToastDelay = 1s;
    static constexpr double kSpaceAbove = 175;

    PLVRechargeInvokeViewController();
    ~PLVRechargeInvokeViewController() override;

    void setDelegate(WeakDelegate<PLVRechargeInvokeViewControllerDelegate> delegate) { m_delegate = delegate; }
    // Channels other than the store need the app to be released for use.
    void configRechargeChannel(PLVRechargeChannel channel);
    PLVRechargeChannel rechargeChannel() const { return m_rechargeChannel; }
    // Only the products: no notice bar, no small print. Read when the view loads.
    void setIsShowRechargeItemsOnly(bool only) { m_isShowRechargeItemsOnly = only; }
    void configDisplayMode(bool night) override;

    PLVRechargeView* rechargeView() const { return m_rechargeView; }
    PLVNoticeView* noticeView() const { return m_noticeView; }
    const std::optional<PelioPayProductModel>& curSelectedRechargeItem() const { return m_curSelectedRechargeItem; }

    // Starts the recharge of a product; a tile does this.
    void recharge(const PelioPayProductModel& product) override;

protected:
    void initBaseVars() override;
    void initContentView() override;
    void viewWillAppear(bool animated) override;
    void beforeHideViewController() override;
    void spaceSingleTouchAction() override;
    void backButtonClickAction() override;

private:
    void rechargeSuccess() override;
    void rechargeFailure() override;
    void report(PLVRechargeResult result);

    void setRechargeItems();
    void adjustContentHeight(double extra);
    void clearThirdPartyObjAndView();
    void clearThirdPartyObj();
    void clearThirdPartyView();
    void watchResignActive();
    void showRechargingView();
    void alertClicked(int index);

    void startThirdParty(ThirdPartyPayType type);
    void thirdPartyRechargeResultWrapper(ThirdPartyPayResult result, int retCode);
    void thirdPartyRechargeResult(ThirdPartyPayResult result, int retCode);
    bool handleNetworkOrValidateError(int code);
    void doAppleRecharge(const PelioPayProductModel& product);
    void appleRechargeDidAnswer(quint64 attempt, const PelioPayProductModel& product, int code);

    WeakDelegate<PLVRechargeInvokeViewControllerDelegate> m_delegate;
    PLVRechargeView* m_rechargeView = nullptr;
    PLVNoticeView* m_noticeView = nullptr;
    PLVRechargeDisplayMode m_displayMode;
    double m_maxContentViewHeight;
    PLVRechargeChannel m_rechargeChannel = PLVRechargeChannel::AppStore;
    std::unique_ptr<PLVThirdPartPay> m_thirdPartyPay;
    bool m_isShowRechargeItemsOnly = false;
    std::optional<PelioPayProductModel> m_curSelectedRechargeItem;
    QPointer<AlertView> m_thirdPartyAlertView;
    Timer m_alertTimer;
    // Each attempt has a number, so that an answer for an earlier one is dropped.
    quint64 m_attempt = 0;
    // The store charged in this attempt: the beans are owed, and a new payment must not follow.
    bool m_storeCharged = false;
};

} // namespace pelio
