// The purchase task of the monthly purchase panel: the checks before it, the purchase with beans, and the recharge
// that comes first when the beans do not cover the package.
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Payment/TolvexKit.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Platform/System/Clock.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

constexpr char kLogTag[] = "monthly";

// Both uses here guard a background refetch of the product list after a price lookup or an order
// has failed.
bool outsideChannelsAllowed() {
    return PLVAppInfoManager::sharedInstance().needReleaseToUse();
}

// A choice on the panel goes to the usage log first and then to the analytics service.
void record(int analyticsEvent, QLatin1StringView click) {
    reportClickThenEvent(analyticsEvent, click, Stat::PageView_Monthly);
}

} // namespace

// --- The bracket of a purchase ---

void PLVMonthlyBuyViewController::buyTaskStarted() {
    // A task can start while the previous round is still open, for example after the channel
    // query, so any runner, alert and observer of that round go first.
    clearThirdPartyObjAndView();
    m_isBuying = true;
    // Every request captures this number and its answer is compared with it. If a tap moves it
    // from 6 to 7, the request carries 7; once buyTaskFinished makes it 8, a late answer with 7 is
    // dropped.
    ++m_attempt;
    m_bottomView->buyButton()->setButtonState(ButtonState::Wait, true);
    // While an earlier purchase is unsettled, the account is compared with how it stood before that one.
    if (lostUnsettled())
        return restoreUnsettledAccount();
    m_expiryAtTap = PLVUserManager::sharedInstance().user().expiredTime;
    m_balanceAtTap = PLVUserManager::sharedInstance().wallet().balance();
    // A recharge takes no beans at the tap, so its price here is 0; a purchase with beans records
    // the sum shown on the panel.
    m_priceAtTap = m_payment == MonthlyPayment::Beans ? m_sumPriceValue : 0;
}

// Ends a purchase whatever its outcome. It also cancels a pending retry, so code that wants to
// schedule one must call this first and set m_retry afterwards, as checkLoginThenRetry does.
void PLVMonthlyBuyViewController::buyTaskFinished() {
    clearThirdPartyObjAndView();
    m_retry.cancel();
    m_isBuying = false;
    // Whatever answers later belongs to a purchase that is over.
    ++m_attempt;
    // The balance is read when the block runs on the main thread, not when it is posted, so the
    // panel shows the wallet as it stands then.
    onMain(this,
           [this] { updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), true); });
}

void PLVMonthlyBuyViewController::clearThirdPartyObjAndView() {
    // The runner is told to stop before it is destroyed. Dropping the observer afterwards means
    // that leaving the app later no longer raises the recharging alert.
    if (m_thirdPartyPay)
        m_thirdPartyPay->stopTaskAndClear();
    m_thirdPartyPay.reset();
    unregisterNotification();
    clearThirdPartyView();
}

void PLVMonthlyBuyViewController::clearThirdPartyView() {
    // The alert is created some time before it is shown, so the timer has to be cancelled as well,
    // or it could still try to show it.
    m_alertTimer.cancel();
    if (AlertView* alert = m_thirdPartyAlertView.data()) {
        m_thirdPartyAlertView.clear();
        // An alert that is on screen is dismissed through its cancel button; one still waiting for
        // its timer was never shown and is simply deleted.
        if (alert->isShowing())
            alert->dismiss(alert->cancelButtonIndex());
        else
            alert->deleteLater();
    }
}

// --- The task ---

void PLVMonthlyBuyViewController::realDoBuyTask(bool selectChannel) {
    clearThirdPartyObjAndView();
    // Set before the checks because rechargeFirst reads it: true asks for the list of channels
    // first, false goes straight to paying with the channel already set.
    m_isGoingToSelectRechargeMethod = selectChannel;
    // The task is entered again after the channel list and the chooser, with the purchase still running: an early
    // stop then ends that purchase, or the panel would wait for ever.
    if (!PLVNetWorkManager::isReachable()) {
        Log::info(kLogTag, "[包月]-点击购买时无网络");
        PLVToastManager::showNotReachableErrorToastInView(view());
        if (m_isBuying)
            buyTaskFinished();
        return;
    }
    // Without a chosen package the task stops silently; a package over the month limit gets a
    // notice. Past this point m_item can be dereferenced, which the methods called from here rely
    // on.
    if (!m_item || m_item->isMonthOverLimit) {
        if (m_item)
            PLVToastManager::showNoticeToastWithName("StringToastLoadingBuyMonthlyExceedMax", PLVToastMark::Error);
        if (m_isBuying)
            buyTaskFinished();
        return;
    }
    // Started after the checks, so a first tap that fails them leaves m_isBuying false and there
    // is nothing to finish.
    buyTaskStarted();

    const bool recharge = m_payment == MonthlyPayment::Recharge;
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(recharge);
    params["month"] = QString::number(m_item->month);
    params["givenType"] = QString::number(m_item->givenType);
    params["givenAmount"] = QString::number(m_item->givenAmount);
    params["monthlyAutoRenewSwitch"] = isAutoRenewMonthly();
    // The book id is left out altogether when the panel has none, rather than sent as an empty
    // text.
    if (!m_bookId.isEmpty())
        params["bookId"] = m_bookId;
    if (recharge)
        return rechargeFirst(std::move(params));

    Log::info(kLogTag, "[包月]-点击确认购买");
    record(140022, Stat::Click_Monthly_ConfirmOpen);
    // The package's price, not lowered by the coupon: the server takes the coupon off itself.
    params["price"] = QString::number(m_item->sdou, 'f', 1);
    // Without a coupon the field is still sent, holding CouponId::kNone.
    params["beanId"] = QString::number(m_coupon ? m_coupon->beanId : CouponId::kNone);
    Log::info(kLogTag,
              QString("[包月]-用%1书豆购买%2个月，豆券Id%3").arg(params["price"], params["month"], params["beanId"]));
    // The request is wrapped so that it can be run now or handed to settleBeforeBuying. The
    // attempt number is read when the wrapper runs, not when it is built, so it matches the
    // purchase that is current at sending time.
    auto buy = [this, params = std::move(params)] {
        PelioPaySDK::buyMonthlyWithParams(
            params, [self = QPointer(this), attempt = m_attempt](int code, const QJsonValue& data) {
                if (self && attempt == self->m_attempt)
                    self->doAfterBuy(code, data);
            });
    };
    if (lostUnsettled())
        return settleBeforeBuying(std::move(buy));
    buy();
}

// --- The recharge first ---

void PLVMonthlyBuyViewController::rechargeFirst(RequestParams params) {
    // On this branch the prepared params are dropped. Once a channel is known, realDoBuyTask is
    // entered again and builds them afresh.
    if (m_isGoingToSelectRechargeMethod) {
        PLVToastManager::showIndicatorToastWithName("StringToastLoading", view(), true);
        PLVPurchaseManager::staticFetchRechargeMethods(
            this, [this, attempt = m_attempt](const std::optional<RechargeMethods>& methods) {
                if (attempt == m_attempt)
                    rechargeMethodsArrived(methods);
                else
                    PLVToastManager::dismissToast();
            });
        return;
    }
    record(140023, Stat::Click_Monthly_DirectlyOpen);
    const QString yuan = yuanText(m_item->money);
    Log::info(kLogTag, QString("[包月]-用%1元充值并直接购买%2个月").arg(yuan).arg(m_item->month));
    // The two outside channels take no params from here: startOutsideRecharge looks up its own
    // item id by the package's price. Any other channel falls through to the store recharge below.
    if (m_rechargeChannel == PLVRechargeChannel::WechatPay || m_rechargeChannel == PLVRechargeChannel::Tolvex)
        return startOutsideRecharge(m_rechargeChannel);

    // The store product is found by the package's money price. With no product for that price
    // nothing can be charged, so the purchase ends in productMissing.
    const std::optional<QString> productId =
        PLVRechargeItemManager::sharedInstance().getMonthlyProductId(static_cast<float>(m_item->money));
    if (!productId)
        return productMissing();
    params["price"] = yuan;
    params["productId"] = *productId;
    record(140044, Stat::Click_Monthly_DirectlyOpen_ByApple);
    // Once the store has charged, the answer comes twice: that the receipt is kept, then the server's verdict.
    PelioPaySDK::rechargeWithParams(params,
                                    [self = QPointer(this), attempt = m_attempt](int code, const QJsonValue& data) {
                                        // Both answers carry the same attempt number, so
                                        // doAfterBuy can run twice for one recharge, unless the
                                        // purchase was ended or restarted after the first.
                                        if (self && attempt == self->m_attempt)
                                            self->doAfterBuy(code, data);
                                    });
}

// Sorts the answer into four outcomes: no answer or an unusable one ends the purchase with a
// notice, a single channel is used at once, several are offered to the reader, and a missing login
// leads to the login gate.
void PLVMonthlyBuyViewController::rechargeMethodsArrived(const std::optional<RechargeMethods>& methods) {
    PLVToastManager::dismissToast();
    if (!methods) {
        buyTaskFinished();
        return PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error,
                                                        view());
    }
    if (methods->status == RechargeMethods::kSuccess && !methods->channels.isEmpty()) {
        if (methods->channels.size() == 1) {
            if (methods->channels.first() == RechargeMethods::kUnknownChannel) {
                buyTaskFinished();
                return PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr",
                                                                PLVToastMark::Error, view());
            }
            configRechargeChannel(methods->channels.first());
            // With one channel there is nothing to choose, so the task runs again with false and
            // takes the direct branch of rechargeFirst. That second pass starts a new attempt
            // while m_isBuying stays true.
            return realDoBuyTask(false);
        }
        record(140047, Stat::Click_Monthly_DirectlyOpen_ToMethodSelect);
        m_rechargeMethods = *methods;
        // The purchase goes on while the reader chooses; this one report is made while buying.
        if (delegate)
            delegate(PLVMonthlyBuyResult::SelectRechargeMethod);
        return;
    }
    buyTaskFinished();
    // The purchase is already finished here, so the gate's callback does not finish it again.
    // Passing true makes the retry ask for the channels once more, without delay.
    if (methods->needLogin)
        return checkLoginThenRetry(true, Duration::zero());
    PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error, view());
}

void PLVMonthlyBuyViewController::startOutsideRecharge(PLVRechargeChannel channel) {
    const bool weChat = channel == PLVRechargeChannel::WechatPay;
    // Checked before a runner exists, since the payment would have to continue in a program that
    // is not there.
    if (weChat && !Social::isWeiXinInstalled()) {
        PLVToastManager::showNoticeToastWithName("StringThirdPartyPay_InstallWeixin", PLVToastMark::Error);
        return buyTaskFinished();
    }
    // Owned by the panel and kept until clearThirdPartyObjAndView. If the item id lookup below
    // fails, productMissing finishes the purchase and so releases it again.
    m_thirdPartyPay = std::make_unique<PLVThirdPartPay>();
    // The runner sends the price text of the monthly product as its item id.
    const std::optional<QString> itemId =
        PLVRechargeItemManager::sharedInstance().getMonthlyThirdPartyItemId(static_cast<float>(m_item->money));
    if (!itemId)
        return productMissing();
    // Without its program Tolvex pays inside the app, and nobody leaves.
    if (weChat || TolvexKit::isInstalled())
        registerNotification();
    // Holds a guarded pointer instead of the panel itself, because the answer may come after the
    // panel is destroyed.
    auto block = [self = QPointer(this), attempt = m_attempt](ThirdPartyPayResult result, int retCode) {
        thirdPartyRechargeErrorResultWrapper(self, attempt, result, retCode);
    };
    if (weChat) {
        record(140042, Stat::Click_Monthly_DirectlyOpen_ByWechatPay);
        m_thirdPartyPay->rechargeUseWechatWithPrice(itemId, true, std::move(block));
    } else {
        record(140043, Stat::Click_Monthly_DirectlyOpen_ByTolvex);
        m_thirdPartyPay->rechargeUseTolvexWithPrice(itemId, true, std::move(block));
    }
}

// Shared end for a price that has no product, in the store or outside. The refetch does not rescue
// this purchase, which ends with a notice; it can only help a later tap.
void PLVMonthlyBuyViewController::productMissing() {
    Log::info(kLogTag, "[包月]-商品列表可能过期了，后台拉取商品");
    if (outsideChannelsAllowed())
        PLVRechargeItemManager::sharedInstance().requestProductInfos();
    PLVToastManager::showNoticeToastWithName("StringMonthlyBuyFailure", PLVToastMark::Error);
    buyTaskFinished();
}

void PLVMonthlyBuyViewController::thirdPartyRechargeErrorResultWrapper(QPointer<PLVMonthlyBuyViewController> panel,
                                                                       quint64 attempt, ThirdPartyPayResult result,
                                                                       int retCode) {
    // The runner may answer from any thread, and the panel may be gone by then; what it says belongs to its own
    // attempt only.
    onMain(processOwner(), [panel, attempt, result, retCode] {
        // Interim answers such as AppPaid leave m_attempt unchanged, so the final answer of the
        // same runner still passes this check.
        if (!panel || attempt != panel->m_attempt)
            return;
        panel->unregisterNotification();
        if (result != ThirdPartyPayResult::BeansArrived)
            return panel->thirdPartyRechargeErrorResult(result, retCode);
        // The recharge is over but the purchase is not: the runner and alert go, while m_isBuying
        // and the attempt number stay for the purchase with beans that follows.
        panel->clearThirdPartyObjAndView();
        panel->buyMonthlyAfterRecharge();
    });
}

// Handles each result other than arrived beans, which the wrapper has already taken. The interim
// results keep the purchase open; the rest end it, the login case through the gate's callback.
void PLVMonthlyBuyViewController::thirdPartyRechargeErrorResult(ThirdPartyPayResult result, int retCode) {
    const auto failed = [this](const char* key) {
        PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error);
        buyTaskFinished();
    };
    switch (result) {
    case ThirdPartyPayResult::BeansArrived:
        return;
    case ThirdPartyPayResult::AppPaid:
    case ThirdPartyPayResult::AppProcessing: {
        // The runner goes on reading the balance; only the alert goes.
        clearThirdPartyView();
        PLVToastManager::changeToastMassage(localized(result == ThirdPartyPayResult::AppPaid
                                                          ? "StringThirdPartyPay_OrderPaySuccess"
                                                          : "StringThirdPartyPay_InProgressing"));
        return;
    }
    // The payment may have gone through although the beans were not seen, so a notice about
    // refreshing the balance replaces the failure toast.
    case ThirdPartyPayResult::BeansNotSeen:
        autoShowRefreshBalanceNotice();
        PLVToastManager::dismissToast();
        return buyTaskFinished();
    case ThirdPartyPayResult::BadAmount:
        return failed("StringThirdPartyPay_CheckPayStatusTimeOut");
    case ThirdPartyPayResult::NoNetwork:
        return failed("StringThirdPartyPay_NetworkError");
    case ThirdPartyPayResult::OrderFailed:
        // The code is consulted for a failed order alone. Login refusals lead to a retry,
        // connection troubles share the network notice, and the rest get the order notice.
        switch (retCode) {
        case PayCode::kIdentityRefused:
        case PayCode::kOrderLoginNeeded:
            // The purchase is still running at this point; checkLoginThenRetry finishes it when
            // the gate answers and then retries with the same channel after kRetryAfterLogin.
            return checkLoginThenRetry(false, kRetryAfterLogin);
        case PayCode::kTransportFailed:
        case PayCode::kTimedOut:
        case PayCode::kNoNetwork:
        case PayCode::kHostNotFound:
        case PayCode::kCannotConnect:
            return failed("StringThirdPartyPay_NetworkError");
        // The reader sees the same notice as in the default case; the difference is the refetch of
        // the product list.
        case 20135:
            Log::info(kLogTag, "[充值]-商品列表可能过期了，后台拉取商品");
            if (outsideChannelsAllowed())
                PLVRechargeItemManager::sharedInstance().requestProductInfos();
            return failed("StringThirdPartyPay_GenerateOrderFailed");
        default:
            return failed("StringThirdPartyPay_GenerateOrderFailed");
        }
    case ThirdPartyPayResult::BadOrder:
        return failed("StringThirdPartyPay_GenerateOrderFailed");
    case ThirdPartyPayResult::Cancelled:
        return failed("StringThirdPartyPay_UserCancel");
    case ThirdPartyPayResult::PayFailed:
        return failed("StringThirdPartyPay_OrderPayFailed");
    }
}

void PLVMonthlyBuyViewController::checkLoginThenRetry(bool selectChannel, Duration delay) {
    // The gate answers a cancelled login too, so that the panel is never left waiting for it.
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::IdentityFailed | LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, selectChannel, delay](LoginGateOutcome outcome) {
            // Finishing comes before any retry, for it cancels m_retry and moves the attempt on.
            // The retry then passes all the checks of realDoBuyTask again as a new purchase.
            if (m_isBuying)
                buyTaskFinished();
            // After a change of account the purchase is not repeated; the panel's owner is told
            // instead.
            if (outcome == LoginGateOutcome::OtherUser)
                return report(PLVMonthlyBuyResult::AccountChanged);
            if (outcome == LoginGateOutcome::Cancelled)
                return;
            if (delay == Duration::zero())
                return realDoBuyTask(selectChannel);
            m_retry = after(delay, this, [this, selectChannel] { realDoBuyTask(selectChannel); });
        });
}

// Second half of an outside recharge: the beans have arrived and now pay for the package. The
// fields are built anew with false, as for a purchase with beans, although the panel's payment is
// still set to recharge.
void PLVMonthlyBuyViewController::buyMonthlyAfterRecharge() {
    Log::info(kLogTag, "[包月]-充值成功后自动购买");
    m_rechargeSuccess = true;
    PLVToastManager::showIndicatorToastWithName("StringThirdPartyPay_AutoBuying");
    record(140022, Stat::Click_Monthly_ConfirmOpen);
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["month"] = QString::number(m_item->month);
    params["givenType"] = QString::number(m_item->givenType);
    params["givenAmount"] = QString::number(m_item->givenAmount);
    params["monthlyAutoRenewSwitch"] = isAutoRenewMonthly();
    if (!m_bookId.isEmpty())
        params["bookId"] = m_bookId;
    // No coupon is spent on beans that were just paid for.
    params["price"] = QString::number(m_item->sdou, 'f', 1);
    Log::info(kLogTag, QString("[包月]-用%1书豆购买%2个月").arg(params["price"], params["month"]));
    PelioPaySDK::buyMonthlyWithParams(params,
                                      [self = QPointer(this), attempt = m_attempt](int code, const QJsonValue& data) {
                                          // Dismissed before the check, so the indicator
                                          // disappears even when the panel is gone or the attempt
                                          // is over.
                                          PLVToastManager::dismissToast();
                                          if (self && attempt == self->m_attempt)
                                              self->doAfterBuy(code, data);
                                      });
}

// --- Away in the payment program ---

void PLVMonthlyBuyViewController::registerNotification() {
    // Removing first keeps a repeated call from leaving two observers, which would build the alert
    // twice.
    unregisterNotification();
    LifeCycle::kWillResignActive.observe(this, [this] { appWillResignActive(); });
}

void PLVMonthlyBuyViewController::unregisterNotification() {
    // Leaving for the payment program is the panel's only observation.
    LifeCycle::kWillResignActive.stopObserving(this);
}

// Works once per registration: after the first departure the observer is gone, so leaving the app
// again does not rebuild the alert.
void PLVMonthlyBuyViewController::appWillResignActive() {
    showRechargingView();
    unregisterNotification();
}

void PLVMonthlyBuyViewController::showRechargingView() {
    m_alertTimer.cancel();
    // An alert left from an earlier departure is deleted, so the member refers to a single current
    // one.
    if (m_thirdPartyAlertView)
        m_thirdPartyAlertView->deleteLater();
    auto* alert = new AlertView(localized("StringMoreTabTips"), localized("StringRechargePageRechargingMessage"),
                                localized("StringCommonCancel"), {localized("StringRechargePageRechargSuccessTitle")});
    alert->setName("monthly.recharging");
    alert->setTag(thirdPartyAlertViewTag);
    alert->onClicked(this, [this](int index) { rechargingAlertClicked(index); });
    m_thirdPartyAlertView = alert;
    // Prepared while the app is being left and shown after kRechargingAlertDelay. The pointer is
    // tested again because the alert may have been deleted in the meantime.
    m_alertTimer = after(kRechargingAlertDelay, this, [this] {
        if (m_thirdPartyAlertView)
            m_thirdPartyAlertView->show();
    });
}

void PLVMonthlyBuyViewController::rechargingAlertClicked(int index) {
    if (m_rechargeChannel == PLVRechargeChannel::WechatPay)
        record(140045, Stat::Click_Monthly_DirectlyOpen_WechatPayUserAppBack);
    else if (m_rechargeChannel == PLVRechargeChannel::Tolvex)
        record(140046, Stat::Click_Monthly_DirectlyOpen_TolvexUserAppBack);
    // The alert has been answered, so the panel lets go of it; otherwise the clearing in
    // buyTaskFinished would try to dismiss or delete it again.
    m_thirdPartyAlertView.clear();
    // Button 0 is the cancel choice and ends the purchase. The other button states that the
    // recharge succeeded, which the code below does not take as proof of arrived beans.
    if (index == 0)
        return buyTaskFinished();
    PLVToastManager::dismissToast();
    if (m_rechargeChannel == PLVRechargeChannel::WechatPay) {
        // The runner reads the balance until the beans are there, and answers.
        if (m_thirdPartyPay)
            m_thirdPartyPay->respopnseThirdPartyPaySuccess();
    } else if (m_rechargeChannel == PLVRechargeChannel::Tolvex) {
        // For Tolvex the purchase ends here with a notice about the balance. Finishing moves the
        // attempt on, so a later answer from the runner no longer starts the automatic purchase.
        autoShowRefreshBalanceNotice();
        buyTaskFinished();
    }
}

} // namespace pelio
