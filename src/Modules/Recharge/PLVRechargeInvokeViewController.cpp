/*
 * Runs a recharge from a sliding panel: it lists the products of one channel, starts the payment
 * for the tapped one and turns the answers into toasts, alerts and a result for the delegate. Each
 * call of recharge that gets past the running-payment check takes a new attempt number, and
 * answers that carry an older number are dropped. Store answers come in through
 * appleRechargeDidAnswer and those of the two outside channels through thirdPartyRechargeResult,
 * and both hand shared error codes to handleNetworkOrValidateError. The payment object, the alert
 * and the watch for leaving the app belong to one attempt and are cleared together before the next
 * one, on hiding and on destruction.
 */
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Payment/TolvexKit.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {

namespace {

// The order's item is not in the server's lists any more.
constexpr int kProductListOutOfDate = 20110 + PayCode::kOrderStatusOffset;

// Asks the login gate to tell a changed user and a cancelled login apart, since
// handleNetworkOrValidateError ends each with a different result.
constexpr LoginGateOptions kLoginAgain =
    LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel | LoginGateOption::IdentityFailed;

void lateToast(const QString& key, View* view) {
    PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, PLVRechargeInvokeViewController::kLateToastDelay,
                                             view);
}

// Over the whole app, not over an alert that may be on its way out.
View* indicatorView() {
    return port<Navigator>().rootView();
}

// The store has charged but the beans have not been seen: the reader must know that they are owed.
void showBeansNotAddedAlert() {
    auto* alert = new AlertView(localized("StringMoreTabTips"), localized("StringRechargePageAddShudouFailureTitle"),
                                localized("StringConfirm"));
    alert->setName("recharge.beans.not.added");
    alert->show();
}

} // namespace

// The cast is made only for the listed codes, so no unknown number ever becomes a status. A new
// status needs a case here as well as in rechargeResultStatusName; until then its code comes back
// as nullopt and the store path treats it as AppStoreFailure.
std::optional<PLVRechargeResultStatusEnum> rechargeResultStatusOf(int code) {
    switch (code) {
    case 20123:
    case 20122:
    case 20114:
    case 20120:
    case 20110:
    case 20111:
    case 20112:
    case 20113:
        return static_cast<PLVRechargeResultStatusEnum>(code);
    default:
        return std::nullopt;
    }
}

// These texts are sent as the value of the failure event, so a changed spelling would be counted
// as another value. The switch has no default, which lets a compiler point out a status without a
// name.
QString rechargeResultStatusName(PLVRechargeResultStatusEnum status) {
    switch (status) {
    case PLVRechargeResultStatusEnum::AppStoreFailure:
        return "PLVRechargeResultAppStoreFailure";
    case PLVRechargeResultStatusEnum::AddingShudou:
        return "PLVRechargeResultAddingShudou";
    case PLVRechargeResultStatusEnum::Success:
        return "PLVRechargeResultSuccess";
    case PLVRechargeResultStatusEnum::Failure:
        return "PLVRechargeResultFailure";
    case PLVRechargeResultStatusEnum::Failure_RECEIPT_INVALID:
        return "PLVRechargeResultFailure_RECEIPT_INVALID";
    case PLVRechargeResultStatusEnum::Failure_RECEIPT_APPSTORE_INVALID:
        return "PLVRechargeResultFailure_RECEIPT_APPSTORE_INVALID";
    case PLVRechargeResultStatusEnum::Failure_RECEIPT_CHECK_APPSTORE_FAILURE:
        return "PLVRechargeResultFailure_RECEIPT_CHECK_APPSTORE_FAILURE";
    case PLVRechargeResultStatusEnum::Failure_RECEIPT_ADD_SHUDOU_FAILURE:
        return "PLVRechargeResultFailure_RECEIPT_ADD_SHUDOU_FAILURE";
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return {};
}

// Returns the alert without showing it; that is left to the caller. The click is counted for
// either button, before clicked runs, and clicked must hold a function, since calling an empty
// std::function throws.
AlertView* makeWaitingForPaymentAlert(const QString& name, PLVRechargeChannel channel, QObject* owner,
                                      std::function<void(int index)> clicked) {
    auto* alert = new AlertView(localized("StringMoreTabTips"), localized("StringRechargePageRechargingMessage"),
                                localized("StringCommonCancel"), {localized("StringRechargePageRechargSuccessTitle")});
    alert->setName(name);
    // The channel is captured by value, so the click is counted for the channel the alert was made
    // for.
    alert->onClicked(owner, [channel, clicked = std::move(clicked)](int index) {
        if (channel == PLVRechargeChannel::WechatPay)
            reportClickThenEvent(70045, Stat::Click_Recharge_WechatPay_SDKUserAppBack, Stat::PageView_Recharge);
        else if (channel == PLVRechargeChannel::Tolvex)
            reportClickThenEvent(70064, Stat::Click_Recharge_Tolvex_SDKUserAppBack, Stat::PageView_Recharge);
        clicked(index);
    });
    return alert;
}

PLVRechargeInvokeViewController::PLVRechargeInvokeViewController()
    : m_maxContentViewHeight(screenHeight() - kSpaceAbove) {}

// The payment object's callback holds a bare pointer to this panel, so the task has to be stopped
// before the panel is gone.
PLVRechargeInvokeViewController::~PLVRechargeInvokeViewController() {
    clearThirdPartyObjAndView();
}

// Unless needReleaseToUse() holds, any requested channel becomes AppStore: a request for Tolvex
// then lists and pays through the store. Before the list view exists the channel is only
// remembered, and initContentView loads its products.
void PLVRechargeInvokeViewController::configRechargeChannel(PLVRechargeChannel channel) {
    m_rechargeChannel = PLVAppInfoManager::sharedInstance().needReleaseToUse() ? channel : PLVRechargeChannel::AppStore;
    if (m_rechargeView)
        setRechargeItems();
}

// May be called before the panel is built: the mode is stored in any case, and views are
// recoloured only once they exist. The base class goes first because the background is read from
// its display mode.
void PLVRechargeInvokeViewController::configDisplayMode(bool night) {
    PLVSlidePanelBaseViewController::configDisplayMode(night);
    if (initRet())
        contentView()->setBackgroundColor(baseDisplayMode().getColor("backgroundColor", 1));
    m_displayMode.setNight(night);
    if (initRet() && m_rechargeView)
        m_rechargeView->setDisplayMode(m_displayMode);
}

// Starts at the greatest height; setRechargeItems later cuts it down to what the list needs.
void PLVRechargeInvokeViewController::initBaseVars() {
    setContentHeight(m_maxContentViewHeight);
    m_displayMode.mode = baseDisplayMode().mode;
}

void PLVRechargeInvokeViewController::initContentView() {
    PLVSlidePanelBaseViewController::initContentView();
    contentView()->setName("recharge.panel");
    const std::optional<PLVNoticeModel>& notice = PLVOperationManager::sharedInstance().rechargeNotice();
    // The notice is made before the list because it decides where the list begins. With a title
    // bar of 44 and a notice of 30 the list starts at 74, and without a notice at 44.
    if (!m_isShowRechargeItemsOnly && notice) {
        m_noticeView =
            contentView()->add<PLVNoticeView>(QRectF(0, titleBarHeight(), screenWidth(), PLVNoticeView::kHeight));
        m_noticeView->configView(*notice);
    }
    const double top = m_noticeView ? m_noticeView->bottom() : titleBarHeight();
    m_rechargeView = contentView()->add<PLVRechargeView>(QRectF(0, top, screenWidth(), contentHeight() - top),
                                                         m_displayMode, false, !m_isShowRechargeItemsOnly);
    m_rechargeView->setRechargeViewDelegate(this, this);
    m_rechargeView->setDisplayMode(m_displayMode);
    setRechargeItems();
    keepTitleBarTop();
}

void PLVRechargeInvokeViewController::viewWillAppear(bool animated) {
    PLVSlidePanelBaseViewController::viewWillAppear(animated);
    if (m_rechargeView)
        m_rechargeView->setContentOffset({0, 0});
}

// Needs m_rechargeView. The selected item and a pending outside payment belong to the old list, so
// both are dropped before a new one is shown.
void PLVRechargeInvokeViewController::setRechargeItems() {
    m_curSelectedRechargeItem.reset();
    clearThirdPartyObjAndView();

    PLVRechargeItemManager& manager = PLVRechargeItemManager::sharedInstance();
    // Products are loaded on first need. The load may leave nothing to show, which is why the list
    // is looked up again below before it is used.
    if (!manager.allProducts())
        manager.loadPruducts();
    // A channel other than the two outside ones gets the store's products.
    const PLVRechargeProductType type = m_rechargeChannel == PLVRechargeChannel::Tolvex ? PLVRechargeProductType::Tolvex
                                        : m_rechargeChannel == PLVRechargeChannel::WechatPay
                                            ? PLVRechargeProductType::WechatPay
                                            : PLVRechargeProductType::IAP;
    if (manager.allProducts() && manager.allProducts()->contains(type))
        m_rechargeView->setDataForRechargeItems(manager.allProducts()->value(type), m_rechargeChannel);
    adjustContentHeight(15);
}

// Fits the panel to its list, up to the maximum. With 400 of content, 15 extra, a title bar of 44
// and a notice of 30 the panel wants 489 and the list gets 415, just enough for its content. With
// a maximum of 450 the list gets 376 and the rest scrolls.
void PLVRechargeInvokeViewController::adjustContentHeight(double extra) {
    const double notice = m_noticeView ? m_noticeView->height() : 0;
    const double height =
        std::min(m_rechargeView->contentSize().height() + extra + titleBarHeight() + notice, m_maxContentViewHeight);
    setContentHeight(height);
    m_rechargeView->setHeight(height - m_rechargeView->y());
    // The extra goes into the content as well, so it remains as space below the last item when the
    // list scrolls. The height above was worked out from the content before this change.
    m_rechargeView->setContentSize(
        {m_rechargeView->contentSize().width(), m_rechargeView->contentSize().height() + extra});
    displayContentHeight();
}

// --- Results ---

void PLVRechargeInvokeViewController::report(PLVRechargeResult result) {
    // Callers finish their clean-up and toasts first and touch nothing of the panel afterwards, so
    // the delegate is free to react at once.
    if (PLVRechargeInvokeViewControllerDelegate* delegate = m_delegate.get())
        delegate->rechargeResult(result);
}

void PLVRechargeInvokeViewController::rechargeSuccess() {
    report(PLVRechargeResult::Success);
}

void PLVRechargeInvokeViewController::rechargeFailure() {
    report(PLVRechargeResult::Failed);
}

// A tap beside the panel only reports; nothing is hidden here, and the same goes for the back
// button.
void PLVRechargeInvokeViewController::spaceSingleTouchAction() {
    report(PLVRechargeResult::Cancelled);
}

void PLVRechargeInvokeViewController::backButtonClickAction() {
    report(PLVRechargeResult::Back);
}

void PLVRechargeInvokeViewController::beforeHideViewController() {
    clearThirdPartyObjAndView();
}

// --- The outside channels and their alert ---

void PLVRechargeInvokeViewController::clearThirdPartyObjAndView() {
    clearThirdPartyObj();
    clearThirdPartyView();
}

// The task is stopped before its object is destroyed. The watch for leaving the app ends with it,
// or a later switch to another app would raise the waiting alert for a payment that is over.
void PLVRechargeInvokeViewController::clearThirdPartyObj() {
    if (m_thirdPartyPay)
        m_thirdPartyPay->stopTaskAndClear();
    m_thirdPartyPay.reset();
    LifeCycle::kWillResignActive.stopObserving(this);
}

void PLVRechargeInvokeViewController::clearThirdPartyView() {
    // Cancelled first, so an alert still waiting for its delay cannot come up after the clean-up.
    m_alertTimer.cancel();
    if (AlertView* alert = m_thirdPartyAlertView.data()) {
        // Forgotten before it is closed, so code that runs during the dismissal finds no current
        // alert.
        m_thirdPartyAlertView.clear();
        // An alert on screen is closed through its cancel button, the choice that means no payment
        // was made. One that was never shown has nothing to dismiss and is deleted here.
        if (alert->isShowing())
            alert->dismiss(alert->cancelButtonIndex());
        else
            alert->deleteLater();
    }
}

// Any earlier observer is removed first, so there is one at most, and it removes itself when it
// fires. The alert is thus prepared once, as the app gives way to the payment program, and not on
// each later departure.
void PLVRechargeInvokeViewController::watchResignActive() {
    LifeCycle::kWillResignActive.stopObserving(this);
    LifeCycle::kWillResignActive.observe(this, [this] {
        LifeCycle::kWillResignActive.stopObserving(this);
        showRechargingView();
    });
}

// Replaces any alert of before, so there is never more than one waiting. The new one appears only
// after kAlertDelay.
void PLVRechargeInvokeViewController::showRechargingView() {
    clearThirdPartyView();
    AlertView* alert = makeWaitingForPaymentAlert("recharge.recharging", m_rechargeChannel, this,
                                                  [this](int index) { alertClicked(index); });
    alert->setTag(kThirdPartyAlertViewTag);
    m_thirdPartyAlertView = alert;
    // The pointer is looked at again when the timer fires, since the alert may have been cleared
    // in the meantime.
    m_alertTimer = after(kAlertDelay, this, [this] {
        if (m_thirdPartyAlertView)
            m_thirdPartyAlertView->show();
    });
}

void PLVRechargeInvokeViewController::alertClicked(int index) {
    if (index == 0)
        return; // the attempt goes on waiting for the payment program's word
    PLVToastManager::dismissToast();
    // The reader says that the payment is done. For WechatPay the payment object is told and
    // carries on, with its answer still to come; for Tolvex the attempt ends here.
    if (m_rechargeChannel == PLVRechargeChannel::WechatPay) {
        if (m_thirdPartyPay)
            m_thirdPartyPay->respopnseThirdPartyPaySuccess();
    } else if (m_rechargeChannel == PLVRechargeChannel::Tolvex) {
        clearThirdPartyObj();
        // The reader's word is no proof that the beans have arrived, so the result is BalanceStale
        // and not Success.
        report(PLVRechargeResult::BalanceStale);
    }
}

void PLVRechargeInvokeViewController::recharge(const PelioPayProductModel& product) {
    Log::debug("recharge", "充值的回调");
    // One tap, one payment: while a recharge is on its way to the server, another tap changes nothing.
    if (PelioPaySDK::isRecharging())
        return;
    // After a renewed login product refers to this very member, so nothing in this method may
    // reset the member while product is still needed.
    m_curSelectedRechargeItem = product;
    clearThirdPartyObjAndView();
    // Makes older answers stale: if attempt 3 answers after this has become 4, the callbacks
    // compare 3 with 4 and do nothing. The charged mark is cleared with it, as it tells only about
    // the current attempt.
    ++m_attempt;
    m_storeCharged = false;

    // Without a connection the tap ends in a toast; no payment starts and the delegate hears
    // nothing.
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();
    switch (m_rechargeChannel) {
    case PLVRechargeChannel::WechatPay:
        if (!Social::isWeiXinInstalled())
            return PLVToastManager::showNoticeToastWithName("StringThirdPartyPay_InstallWeixin", PLVToastMark::Error);
        // The watch must stand before the payment starts, because starting it may take the reader
        // out of the app.
        watchResignActive();
        return startThirdParty(ThirdPartyPayType::WechatPay);
    case PLVRechargeChannel::Tolvex:
        // Without the program the kit pays in the app, and nobody leaves.
        if (TolvexKit::isInstalled())
            watchResignActive();
        return startThirdParty(ThirdPartyPayType::Tolvex);
    default:
        return doAppleRecharge(product);
    }
}

// m_curSelectedRechargeItem must be set, as it is read without a check; recharge has just stored
// it.
void PLVRechargeInvokeViewController::startThirdParty(ThirdPartyPayType type) {
    m_thirdPartyPay = std::make_unique<PLVThirdPartPay>();
    // An empty price is passed on as no price at all.
    const std::optional<QString> price =
        m_curSelectedRechargeItem->price.isEmpty() ? std::nullopt : std::optional(m_curSelectedRechargeItem->price);
    // The attempt number is copied into the callback, while m_attempt is read when the answer
    // comes; only equal numbers let it through.
    auto block = [this, attempt = m_attempt](ThirdPartyPayResult result, int code) {
        if (attempt == m_attempt)
            thirdPartyRechargeResultWrapper(result, code);
    };
    if (type == ThirdPartyPayType::WechatPay)
        m_thirdPartyPay->rechargeUseWechatWithPrice(price, false, block);
    else
        m_thirdPartyPay->rechargeUseTolvexWithPrice(price, false, block);
}

void PLVRechargeInvokeViewController::thirdPartyRechargeResultWrapper(ThirdPartyPayResult result, int retCode) {
    // An answer is in, so leaving the app from here on must not bring up the waiting alert.
    LifeCycle::kWillResignActive.stopObserving(this);
    // The number is compared a second time when this work runs, since a new attempt may have begun
    // in between.
    onMain(this, [this, result, retCode, attempt = m_attempt] {
        if (attempt == m_attempt)
            thirdPartyRechargeResult(result, retCode);
    });
}

// AppPaid and AppProcessing are stages on the way: the alert goes, an indicator shows, the payment
// object is kept and nothing is reported. The other results end the attempt, and BeansArrived
// falls out of the switch to the success at the end.
void PLVRechargeInvokeViewController::thirdPartyRechargeResult(ThirdPartyPayResult result, int retCode) {
    PLVToastManager::dismissToast();
    // The order matters: the attempt is cleared, then the toast is put up, and the delegate hears
    // last.
    const auto fail = [this](const char* key) {
        clearThirdPartyObjAndView();
        PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, view());
        report(PLVRechargeResult::Failed);
    };
    switch (result) {
    case ThirdPartyPayResult::AppPaid:
        clearThirdPartyView();
        return PLVToastManager::showIndicatorToastWithName("StringThirdPartyPay_OrderPaySuccess", indicatorView(),
                                                           true);
    case ThirdPartyPayResult::AppProcessing:
        clearThirdPartyView();
        return PLVToastManager::showIndicatorToastWithName("StringThirdPartyPay_InProgressing", indicatorView(), true);
    // The payment may have gone through even though the beans were not seen, so this is no failure
    // and shows no error toast.
    case ThirdPartyPayResult::BeansNotSeen:
        clearThirdPartyObjAndView();
        return report(PLVRechargeResult::BalanceStale);
    case ThirdPartyPayResult::BadAmount:
        return fail("StringThirdPartyPay_CheckPayStatusTimeOut");
    case ThirdPartyPayResult::NoNetwork:
        return fail("StringThirdPartyPay_NetworkError");
    case ThirdPartyPayResult::OrderFailed:
        // Cleared before the code is looked at, because a login may lead to a fresh recharge whose
        // payment object and alert must not be swept away by this one.
        clearThirdPartyObjAndView();
        // A handled code has its own toast or login, so going on to fail would answer it twice.
        if (handleNetworkOrValidateError(retCode))
            return;
        // The list is fetched again for the next try; this attempt still ends as failed.
        if (retCode == kProductListOutOfDate) {
            Log::info("recharge", "[充值]-商品列表可能过期了，后台拉取商品");
            PLVRechargeItemManager::sharedInstance().requestProductInfos();
        }
        return fail("StringThirdPartyPay_GenerateOrderFailed");
    case ThirdPartyPayResult::BadOrder:
        return fail("StringThirdPartyPay_GenerateOrderFailed");
    case ThirdPartyPayResult::Cancelled:
        return fail("StringThirdPartyPay_UserCancel");
    case ThirdPartyPayResult::PayFailed:
        return fail("StringThirdPartyPay_OrderPayFailed");
    case ThirdPartyPayResult::BeansArrived:
        break;
    }
    clearThirdPartyObjAndView();
    PLVToastManager::showNoticeToastWithName("StringRechargePageRechargSuccessTitle", PLVToastMark::Success, view());
    report(PLVRechargeResult::Success);
}

// True means that the code has been dealt with and the caller must add no toast or result of its
// own; false means that nothing was done. For the login codes true comes back at once, and the
// result follows when the login gate answers.
bool PLVRechargeInvokeViewController::handleNetworkOrValidateError(int code) {
    switch (code) {
    case PayCode::kMissingParameter:
        PLVToastManager::dismissToast();
        lateToast("StringThirdPartyPay_GenerateOrderFailed", view());
        report(PLVRechargeResult::Failed);
        return true;
    case PayCode::kTransportFailed:
    case PayCode::kTimedOut:
    case PayCode::kNoNetwork:
    case PayCode::kHostNotFound:
    case PayCode::kCannotConnect:
        PLVToastManager::dismissToast();
        lateToast("StringToastNotReachableError", view());
        report(PLVRechargeResult::Failed);
        return true;
    case PayCode::kIdentityRefused:
    case PayCode::kOrderLoginNeeded: {
        PLVToastManager::dismissToast();
        // Copied now, because m_storeCharged is reset by the next attempt and may no longer speak
        // of this one when the login ends.
        const bool charged = m_storeCharged;
        PLVUserManager::sharedInstance().autoCheckLoginOpt(kLoginAgain, this,
                                                           [this, charged](LoginGateOutcome outcome) {
                                                               switch (outcome) {
                                                               case LoginGateOutcome::SameUser:
                                                                   // The store has charged already: the kept receipt is
                                                                   // what is owed, never a second payment.
                                                                   if (charged) {
                                                                       PLVRechargeManager::retryFailedReceipt();
                                                                       return report(PLVRechargeResult::BalanceStale);
                                                                   }
                                                                   // Nothing was charged, so the whole payment runs
                                                                   // again as a new attempt. If the list was changed
                                                                   // meanwhile, the selection is gone and nothing
                                                                   // starts.
                                                                   if (m_curSelectedRechargeItem)
                                                                       recharge(*m_curSelectedRechargeItem);
                                                                   return;
                                                               case LoginGateOutcome::OtherUser:
                                                                   // The order was begun for someone else, so it is not
                                                                   // repeated for the new user.
                                                                   return report(PLVRechargeResult::UserChanged);
                                                               case LoginGateOutcome::Cancelled:
                                                                   return report(PLVRechargeResult::Failed);
                                                               }
                                                           });
        return true;
    }
    case PayCode::kPaymentsNotAllowed:
        reportClickThenEvent(80015, Stat::Click_Buy_Fail_BecauseIAPClose, Stat::PageView_Recharge);
        PLVToastManager::dismissToast();
        lateToast("StringRechargePageRechargFailureAppStoreCannotPayment", nullptr);
        return true;
    default:
        return false;
    }
}

// --- The store ---

void PLVRechargeInvokeViewController::doAppleRecharge(const PelioPayProductModel& product) {
    RequestParams params = purchaseSharedParams(true);
    // Empty fields are left out of the request instead of being sent as empty values.
    if (!product.price.isEmpty())
        params["price"] = product.price;
    if (!product.productId.isEmpty())
        params["productId"] = product.productId;
    PLVToastManager::showIndicatorToastWithName("StringRechargePageConnectingApple", indicatorView(), true);
    // Nothing in this class cancels a store payment, so its answer can come after the panel is
    // gone; the QPointer is null then. The callback may run more than once for one payment, with
    // AddingShudou before the final code.
    PelioPaySDK::rechargeWithParams(params,
                                    [self = QPointer(this), attempt = m_attempt, product](int code, const QJsonValue&) {
                                        if (self)
                                            self->appleRechargeDidAnswer(attempt, product, code);
                                    });
}

void PLVRechargeInvokeViewController::appleRechargeDidAnswer(quint64 attempt, const PelioPayProductModel& product,
                                                             int code) {
    if (attempt != m_attempt)
        return;
    // Has to come before the code becomes a status: a network or login code is no status and would
    // otherwise be taken for AppStoreFailure.
    if (handleNetworkOrValidateError(code))
        return;
    const StatExtras extras{{"productId", product.productId}};
    // A final code without a case of its own ends as a failure of the store, so that no indicator stays.
    const PLVRechargeResultStatusEnum status =
        rechargeResultStatusOf(code).value_or(PLVRechargeResultStatusEnum::AppStoreFailure);
    switch (status) {
    // Not the end yet: the indicator stays with a new text and a further code is awaited. The mark
    // set here decides later between retrying the receipt and paying again after a login, and
    // between the alert and the plain toast on a failure.
    case PLVRechargeResultStatusEnum::AddingShudou:
        m_storeCharged = true;
        PLVToastManager::changeToastMassage(localized("StringRechargePageRechargeAddShudou"));
        reportClickThenEvent(70005, Stat::Click_Recharge_PaySuccess, Stat::PageView_Recharge, extras);
        return;
    // The indicator goes at once, but the delegate hears only when the wallet has answered.
    case PLVRechargeResultStatusEnum::Success:
        PLVToastManager::dismissToast();
        reportClick(Stat::Click_Recharge_Success, Stat::PageView_Recharge, extras);
        Analytics::event("70002", product.productId);
        // Paid and credited: the delegate hears either way, and refreshes when the balance could not be read.
        PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult result) {
            report(result == BalanceResult::Updated ? PLVRechargeResult::Success : PLVRechargeResult::BalanceStale);
        });
        return;
    default:
        break;
    }
    PLVToastManager::dismissToast();
    // The store's own refusal is counted click first; any other failure sends its two numbered events first.
    if (status == PLVRechargeResultStatusEnum::AppStoreFailure) {
        reportClick(Stat::Click_Recharge_Fail, Stat::PageView_Recharge, extras);
        reportEvent(70003);
        Analytics::event("70004", rechargeResultStatusName(status));
    } else {
        reportEvent(70003);
        Analytics::event("70004", rechargeResultStatusName(status));
        reportClick(Stat::Click_Recharge_Fail, Stat::PageView_Recharge, extras);
    }
    // If AddingShudou came first, the money has been taken, and an alert that needs confirming
    // says so. If the failure is the first word, a toast is enough. The delegate hears Failed in
    // both cases.
    if (m_storeCharged)
        showBeansNotAddedAlert();
    else
        PLVToastManager::showNoticeToastWithName("StringRechargePageRechargFailureTitle", PLVToastMark::Error, view());
    report(PLVRechargeResult::Failed);
}

} // namespace pelio
