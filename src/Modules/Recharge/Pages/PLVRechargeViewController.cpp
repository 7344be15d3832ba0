/*
 * Builds the top-up page and carries each payment from a tap in the grid to its toast, alert,
 * login or departure. recharge() branches by channel: the store answers through storeOutcome(),
 * while WeChat Pay and Tolvex run in a PLVThirdPartPay whose results come back through
 * thirdPartyRechargeResultWrapper(). Both branches share m_attempt, raised by each new payment and
 * on leaving, so an answer that carries an older number is dropped. Delayed steps are held in
 * timers, and assigning an empty timer calls off what was pending. Both kinds of success meet in
 * backActionAfterSuccess(), and backAction() does the leaving.
 */
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Payment/TolvexKit.h"
#include "Modules/Recharge/Pages/PLVRechargeRuleViewController.h"
#include "Modules/Recharge/Pages/RechargePageSupport.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Navigator.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Toast/PLVToastManager.h"
#include "Shared/Views/PLVCustomNavbarView.h"

namespace pelio {
namespace {

constexpr double kNavbarHeight = 64;
// The title bar covers the grid's top 20 points, which the grid leaves free.
constexpr double kGridTopWithoutNotice = 44;
const QColor kPageBackground{0xf9, 0xf9, 0xfb};

StatExtras productExtras(const PelioPayProductModel& product) {
    return {{"productId", product.productId}};
}

// Gives the key under which the item manager files a channel's products. Anything but the two
// outside channels falls to IAP, just as recharge() sends it to the store, so the products shown
// and the way they are paid agree.
PLVRechargeProductType productTypeOf(PLVRechargeChannel channel) {
    switch (channel) {
    case PLVRechargeChannel::Tolvex:
        return PLVRechargeProductType::Tolvex;
    case PLVRechargeChannel::WechatPay:
        return PLVRechargeProductType::WechatPay;
    default:
        return PLVRechargeProductType::IAP;
    }
}

} // namespace

// The argument passes through the same filter as a later configRechargeChannel(), so
// m_rechargeChannel may differ from what was asked for.
PLVRechargeViewController::PLVRechargeViewController(PLVRechargeChannel channel) {
    configRechargeChannel(channel);
}

// The callbacks of the runner and of the waiting alert hold a bare `this`, so both are shut down
// before the members go.
PLVRechargeViewController::~PLVRechargeViewController() {
    clearThirdPartyObjAndView();
}

// Stores the channel only; a grid that is already filled keeps its products until
// setRechargeItems() runs.
void PLVRechargeViewController::configRechargeChannel(PLVRechargeChannel channel) {
    m_rechargeChannel = RechargePageSupport::releasedChannel(channel);
}

// --- Building ---

void PLVRechargeViewController::loadView() {
    PLVUIViewController::loadView();
    // The order matters: the grid takes its top and height from the notice bar, and
    // setRechargeItems() gives up when there is no grid yet.
    if (!m_isShowRechargeItemsOnly)
        initRechargePublication();
    initRechargeView();
    setRechargeItems();
}

void PLVRechargeViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    // Added last, so that the bar lies over the grid's top.
    view()->add<PLVCustomNavbarView>(
        localized(m_isShowMiguRechargeView ? "StringRechargePageTitle" : "StringRechargePageTitleShudouOnly"),
        PLVCustomNavbarItem::back([this] { goBack(); }));
    view()->setBackgroundColor(kPageBackground);
}

// Without a notice this leaves m_noticeView null, which is how the layout and backAction() know
// that there is no bar.
void PLVRechargeViewController::initRechargePublication() {
    m_noticeView = RechargePageSupport::addRechargeNoticeBar(view(), kNavbarHeight);
}

void PLVRechargeViewController::initRechargeView() {
    // With a notice the grid starts at the bar's lower edge. Without one it starts at 44, so that
    // its free 20 points end at 64, level with the title bar; on a view 667 high it is then 623
    // high.
    const double top = m_noticeView ? m_noticeView->bottom() : kGridTopWithoutNotice;
    m_rechargeView = view()->add<PLVRechargeView>(QRectF(0, top, view()->width(), view()->height() - top),
                                                  m_displayMode, m_isShowMiguRechargeView, !m_isShowRechargeItemsOnly);
    m_rechargeView->setShowChooseRechargeItemLabel(true);
    m_rechargeView->setRechargeViewDelegate(this, this);
}

void PLVRechargeViewController::setRechargeItems() {
    m_curSelectedRechargeItem.reset();
    clearThirdPartyObjAndView();
    if (!m_rechargeView)
        return;
    PLVRechargeItemManager& items = PLVRechargeItemManager::sharedInstance();
    // Products are loaded on demand. The second check is needed because the load may leave nothing
    // to read yet; the grid then stays as it was.
    if (!items.allProducts())
        items.loadPruducts();
    if (!items.allProducts())
        return;
    // A lookup that finds no list for the channel leaves the grid alone and adds no empty entry to
    // the manager's table.
    const auto list = items.allProducts()->constFind(productTypeOf(m_rechargeChannel));
    if (list != items.allProducts()->constEnd())
        m_rechargeView->setDataForRechargeItems(*list, m_rechargeChannel);
}

// --- Leaving ---

void PLVRechargeViewController::backAction(PLVRechargeResult result) {
    clearThirdPartyObjAndView();
    // Leaving ends whatever was still to come, so that the delegate hears this one result only.
    m_leaveStep = {};
    m_toastStep = {};
    // Makes answers still on their way stale. If payment 3 is open, the counter becomes 4, and
    // storeOutcome() called with 3 does no more than take down the indicator.
    ++m_attempt;
    if (m_noticeView)
        m_noticeView->stopAnim();

    // Copied first, because the navigation below may end the page and m_delegate with it; from
    // there on only locals are used.
    const auto delegate = m_delegate;
    if (result == PLVRechargeResult::Success || result == PLVRechargeResult::UserChanged) {
        // After a success or a change of user the page moves the navigation only when there is no
        // delegate; otherwise the delegate's rechargeResult() is all that happens.
        if (!delegate && navigationController())
            navigationController()->popToRootViewController(true);
    } else {
        back(true);
    }
    if (delegate)
        delegate->rechargeResult(result);
}

void PLVRechargeViewController::goBack() {
    backAction(PLVRechargeResult::Back);
}

void PLVRechargeViewController::backActionAfterSuccess() {
    // Leaves two seconds after the success toast went up. The wait is kept in m_leaveStep so that
    // a new payment or the back item can call it off in the meantime.
    m_leaveStep = after(kLeaveAfterSuccess, this, [this] {
        PLVToastManager::dismissToast();
        backAction(PLVRechargeResult::Success);
    });
}

// --- The grid ---

void PLVRechargeViewController::recharge(const PelioPayProductModel& product) {
    Log::debug("recharge", "充值的回调");
    // One tap, one payment: a tap while a recharge or order is on its way would only break the first one.
    if (PelioPaySDK::isRecharging())
        return;
    clearThirdPartyObjAndView();
    // This return comes before m_leaveStep is emptied: when a tap ends here for want of a network,
    // a departure already planned after an earlier success still takes place.
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return;
    }
    // A new payment starts: the page no longer leaves for the one before, which would abandon this one.
    m_leaveStep = {};
    m_curSelectedRechargeItem = product;
    // The flag speaks for one payment. Left true from an earlier one, it would make askForLogin()
    // retry a receipt where a new payment is due.
    m_storeCharged = false;
    const quint64 attempt = ++m_attempt;

    const auto onResult = [this, attempt](ThirdPartyPayResult result, int code) {
        thirdPartyRechargeResultWrapper(attempt, result, code);
    };

    switch (m_rechargeChannel) {
    case PLVRechargeChannel::WechatPay:
        // Checked before the watch and the runner exist, so that turning back here leaves nothing
        // to clean up.
        if (!Social::isWeiXinInstalled()) {
            PLVToastManager::showNoticeToastWithName("StringThirdPartyPay_InstallWeixin", PLVToastMark::Error);
            return;
        }
        // The watch is set before the runner starts, so that a switch to WeChat during the call is
        // already noticed.
        registerNotification();
        m_thirdPartyPay = std::make_unique<PLVThirdPartPay>();
        m_thirdPartyPay->rechargeUseWechatWithPrice(product.price, false, onResult);
        return;
    case PLVRechargeChannel::Tolvex:
        // Without the Tolvex program the kit pays inside the app, which never leaves.
        if (TolvexKit::isInstalled())
            registerNotification();
        m_thirdPartyPay = std::make_unique<PLVThirdPartPay>();
        m_thirdPartyPay->rechargeUseTolvexWithPrice(product.price, false, onResult);
        return;
    default:
        // From here the indicator covers the screen, so the final answer from the store has to
        // dismiss or replace it on every path, even when the page has gone.
        PLVToastManager::showIndicatorToastWithName("StringRechargePageConnectingApple", nullptr, true);
        doAppleRecharge(product, attempt);
    }
}

void PLVRechargeViewController::miguRecharge() {
    port<RechargeScreens>().showPartnerRecharge([page = QPointer(this)](bool recharged) {
        // The partner balance is fetched again whether or not a top-up was made and whether or not
        // the page still exists; only the pop depends on both.
        PLVUserManager::sharedInstance().wallet().getMIGuBalance();
        if (recharged && page && page->navigationController())
            page->navigationController()->popViewController(false);
    });
}

void PLVRechargeViewController::rechargeRule() {
    if (navigationController())
        navigationController()->pushViewController(new PLVRechargeRuleViewController);
}

// Passes the news on without leaving or touching the payment state, unlike backAction().
void PLVRechargeViewController::rechargeSuccess() {
    if (m_delegate)
        m_delegate->rechargeResult(PLVRechargeResult::Success);
}

// --- The store ---

void PLVRechargeViewController::doAppleRecharge(const PelioPayProductModel& product, quint64 attempt) {
    RequestParams params = purchaseSharedParams(true);
    // An empty price or product number adds nothing to the parameters, rather than an empty value.
    if (!product.price.isEmpty())
        params.insert("price", product.price);
    if (!product.productId.isEmpty())
        params.insert("productId", product.productId);
    // The module answers once, or twice once the store has charged; the page may have gone by then.
    PelioPaySDK::rechargeWithParams(params, [page = QPointer(this), product, attempt](int code, const QJsonValue&) {
        if (page)
            return page->storeOutcome(code, product, attempt);
        // With no page left, the indicator is all there is to see to. kStorePaid is the first of
        // two answers, so the indicator waits for the second.
        if (code != PayCode::kStorePaid)
            PLVToastManager::dismissToast();
    });
}

void PLVRechargeViewController::storeOutcome(int code, const PelioPayProductModel& product, quint64 attempt) {
    if (attempt != m_attempt) {
        // A payment that the page gave up; its indicator must not stay.
        if (code != PayCode::kStorePaid)
            PLVToastManager::dismissToast();
        return;
    }
    // Codes with a message of their own are settled first; only the rest are turned into a status,
    // and some may have none.
    if (handleNetworkOrValidateError(code))
        return;
    const std::optional<PLVRechargeResultStatusEnum> status = rechargeResultStatusOf(code);
    if (!status) {
        // The module sends no other code here; should one come, the blocking indicator must not stay.
        PLVToastManager::showToast(localized("StringRechargePageRechargFailureTitle"), nullptr,
                                   PLVToastManager::kNoticeDuration, PLVToastMark::Error, true);
        return;
    }
    switch (*status) {
    // The store has charged but the beans are still to come. The indicator stays and changes its
    // text, and the flag is set now so that a login refusal in the second answer leads to the
    // receipt and not to a new payment.
    case PLVRechargeResultStatusEnum::AddingShudou:
        m_storeCharged = true;
        reportClick(Stat::Click_Recharge_PaySuccess, Stat::PageView_Recharge, productExtras(product));
        reportEvent(70005);
        PLVToastManager::changeToastMassage(localized("StringRechargePageRechargeAddShudou"));
        return;
    case PLVRechargeResultStatusEnum::Success:
        reportClick(Stat::Click_Recharge_Success, Stat::PageView_Recharge, productExtras(product));
        Analytics::event("70002", product.productId);
        storeCredited(product);
        return;
    default:
        storeFailed(*status, product);
    }
}

void PLVRechargeViewController::storeCredited(const PelioPayProductModel&) {
    // The toast and the departure wait for the wallet to answer, but the result is ignored: the
    // credit is already confirmed, even if the new figure could not be read.
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [this](BalanceResult) {
        PLVToastManager::showToast(localized("StringRechargePageRechargSuccessTitle"), nullptr, Duration(0),
                                   PLVToastMark::Success, true);
        backActionAfterSuccess();
    });
}

// Tells two failures apart. AppStoreFailure replaces the indicator with an error toast; any other
// status that gets here means the beans did not arrive, so the indicator goes and the beans alert
// comes up.
void PLVRechargeViewController::storeFailed(PLVRechargeResultStatusEnum status, const PelioPayProductModel& product) {
    const auto recordFailure = [&] {
        reportEvent(70003);
        Analytics::event("70004", rechargeResultStatusName(status));
    };
    if (status == PLVRechargeResultStatusEnum::AppStoreFailure) {
        // The store's own failure is recorded click first; a failed credit, its numbered events first.
        reportClick(Stat::Click_Recharge_Fail, Stat::PageView_Recharge, productExtras(product));
        recordFailure();
        PLVToastManager::showToast(localized("StringRechargePageRechargFailureTitle"), nullptr,
                                   PLVToastManager::kNoticeDuration, PLVToastMark::Error, true);
        return;
    }
    recordFailure();
    reportClick(Stat::Click_Recharge_Fail, Stat::PageView_Recharge, productExtras(product));
    PLVToastManager::dismissToast();
    showThirdPartyCheckBalanceFailedAlert();
}

// Serves the store and the outside orders alike. True means that the code has been dealt with,
// messages included, and the caller must stop; false means that nothing was shown or dismissed and
// the caller must choose the message.
bool PLVRechargeViewController::handleNetworkOrValidateError(int code) {
    switch (code) {
    case PayCode::kTimedOut:
    case PayCode::kNoNetwork:
    case PayCode::kHostNotFound:
    case PayCode::kCannotConnect:
    case PayCode::kTransportFailed:
        PLVToastManager::dismissToast();
        showErrorToastLater("StringToastNotReachableError");
        return true;
    case PayCode::kMissingParameter:
        PLVToastManager::dismissToast();
        showErrorToastLater("StringThirdPartyPay_GenerateOrderFailed");
        return true;
    case PayCode::kIdentityRefused:
    case PayCode::kOrderLoginNeeded:
        PLVToastManager::dismissToast();
        askForLogin();
        return true;
    case PayCode::kPaymentsNotAllowed:
        reportClick(Stat::Click_Buy_Fail_BecauseIAPClose, Stat::PageView_Recharge);
        reportEvent(80015);
        PLVToastManager::dismissToast();
        showErrorToastLater("StringRechargePageRechargFailureAppStoreCannotPayment");
        return true;
    default:
        return false;
    }
}

// Reads and clears the charged flag in one step and lets the outcome work from the copy.
// AddingShudou followed by kIdentityRefused gives `charged` true, so a login as the same user
// retries the receipt; a refusal with no charge before it runs recharge() again, which counts as a
// new payment.
void PLVRechargeViewController::askForLogin() {
    // The store may have charged already; then the kept receipt settles it, and paying again would charge twice.
    const bool charged = std::exchange(m_storeCharged, false);
    const quint64 attempt = m_attempt;
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::IdentityFailed | LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, charged, attempt](LoginGateOutcome outcome) {
            // The page may have left or begun another payment while the login was open; this
            // outcome then belongs to neither.
            if (attempt != m_attempt)
                return;
            switch (outcome) {
            case LoginGateOutcome::SameUser:
                if (charged)
                    retryChargedReceipt();
                else if (m_curSelectedRechargeItem)
                    recharge(*m_curSelectedRechargeItem);
                break;
            case LoginGateOutcome::OtherUser:
                PLVToastManager::dismissToast();
                backAction(PLVRechargeResult::UserChanged);
                break;
            case LoginGateOutcome::Cancelled:
                // After a charge the reader has paid without getting beans, so giving up the login
                // calls for the alert; without one there is nothing to tell.
                if (charged)
                    showThirdPartyCheckBalanceFailedAlert();
                break;
            }
        });
}

void PLVRechargeViewController::retryChargedReceipt() {
    PLVToastManager::showIndicatorToastWithName("StringRechargePageRechargeAddShudou", nullptr, true);
    // The number is read, not raised: the retry continues the same payment.
    const quint64 attempt = m_attempt;
    PLVRechargeManager::retryFailedReceipt([page = QPointer(this), attempt](int code, int) {
        // Comes before the page check, so that the indicator goes even if the page has gone or
        // moved on.
        PLVToastManager::dismissToast();
        if (!page || attempt != page->m_attempt)
            return;
        if (code == PayCode::kSuccess && page->m_curSelectedRechargeItem)
            return page->storeCredited(*page->m_curSelectedRechargeItem);
        page->showThirdPartyCheckBalanceFailedAlert();
    });
}

// --- WeChat Pay and Tolvex ---

void PLVRechargeViewController::thirdPartyRechargeResultWrapper(quint64 attempt, ThirdPartyPayResult result, int code) {
    // The page hears the runner on a later turn, once it has stopped watching the app leave.
    unregisterNotification();
    // The number is compared on the later turn and not here, so a back or a new payment in between
    // still makes the result stale. The delay also means that the runner is not destroyed inside
    // its own callback.
    onMain(this, [this, attempt, result, code] {
        if (attempt == m_attempt)
            thirdPartyRechargeResult(result, code);
    });
}

void PLVRechargeViewController::registerNotification() {
    // Remembered so that clearThirdPartyObj() stops the watch only when one is set.
    m_watchesResignActive = true;
    LifeCycle::kWillResignActive.observe(this, [this] { appWillResignActive(); });
}

void PLVRechargeViewController::unregisterNotification() {
    LifeCycle::kWillResignActive.stopObserving(this);
    m_watchesResignActive = false;
}

// The reader went to WeChat or the Tolvex program: on coming back they are asked whether they paid.
void PLVRechargeViewController::appWillResignActive() {
    showRechargingView();
    // One switch of apps is enough: if the watch went on, each later departure during the same
    // payment would raise another alert.
    unregisterNotification();
}

void PLVRechargeViewController::thirdPartyRechargeResult(ThirdPartyPayResult result, int code) {
    PLVToastManager::dismissToast();
    switch (result) {
    // Paid or in progress is not the end: only the alert goes, while the runner is kept to report
    // again under the indicator. The other results are final, and each clears both runner and
    // alert first.
    case ThirdPartyPayResult::AppPaid:
        clearThirdPartyView();
        PLVToastManager::showIndicatorToastWithName("StringThirdPartyPay_OrderPaySuccess", view(), true);
        return;
    case ThirdPartyPayResult::AppProcessing:
        clearThirdPartyView();
        PLVToastManager::showIndicatorToastWithName("StringThirdPartyPay_InProgressing", view(), true);
        return;
    case ThirdPartyPayResult::BeansNotSeen:
        clearThirdPartyObjAndView();
        showThirdPartyCheckBalanceFailedAlert();
        return;
    case ThirdPartyPayResult::BadAmount:
        clearThirdPartyObjAndView();
        return showNoticeToast("StringThirdPartyPay_CheckPayStatusTimeOut");
    case ThirdPartyPayResult::NoNetwork:
        clearThirdPartyObjAndView();
        return showNoticeToast("StringThirdPartyPay_NetworkError");
    case ThirdPartyPayResult::OrderFailed:
        clearThirdPartyObjAndView();
        // A network, parameter or login code gets its own treatment; only what is not recognised
        // there goes on to the general order failure.
        if (handleNetworkOrValidateError(code))
            return;
        // The products are requested again, but the order is not repeated: the reader still sees
        // the failure toast and has to tap once more.
        if (code == kProductListStale) {
            Log::info("recharge", "[充值]-商品列表可能过期了，后台拉取商品");
            PLVRechargeItemManager::sharedInstance().requestProductInfos();
        }
        return showNoticeToast("StringThirdPartyPay_GenerateOrderFailed");
    case ThirdPartyPayResult::BadOrder:
        clearThirdPartyObjAndView();
        return showNoticeToast("StringThirdPartyPay_GenerateOrderFailed");
    case ThirdPartyPayResult::Cancelled:
        clearThirdPartyObjAndView();
        return showNoticeToast("StringThirdPartyPay_UserCancel");
    case ThirdPartyPayResult::PayFailed:
        clearThirdPartyObjAndView();
        return showNoticeToast("StringThirdPartyPay_OrderPayFailed");
    case ThirdPartyPayResult::BeansArrived:
        // Of the results listed, this alone leaves the switch without returning, so what follows
        // it is the success path.
        break;
    }
    clearThirdPartyObjAndView();
    PLVToastManager::showToast(localized("StringRechargePageRechargSuccessTitle"), view(), Duration(0),
                               PLVToastMark::Success);
    backActionAfterSuccess();
}

void PLVRechargeViewController::showRechargingView() {
    clearThirdPartyView();
    m_thirdPartyAlertView = makeWaitingForPaymentAlert("recharge.paying.alert", m_rechargeChannel, this,
                                                       [this](int index) { alertViewClickedButtonAtIndex(index); });
    // The alert is made now but shown half a second later. clearThirdPartyView() stops the timer,
    // and the pointer is tested again because the alert may have been deleted by then.
    m_alertStep = after(kAlertDelay, this, [this] {
        if (m_thirdPartyAlertView)
            m_thirdPartyAlertView->show();
    });
}

void PLVRechargeViewController::alertViewClickedButtonAtIndex(int index) {
    // The alert is closing by itself; forgetting it keeps clearThirdPartyView() from dismissing it
    // a second time.
    m_thirdPartyAlertView = nullptr;
    // Index 0 asks nothing of the runner. It is also the index that clearThirdPartyView() passes
    // to dismiss(), so a clean-up cannot be taken for a claim to have paid.
    if (index == 0)
        return;
    PLVToastManager::dismissToast();
    // On both channels the balance decides: the reader's word alone credits nothing.
    if (m_thirdPartyPay)
        m_thirdPartyPay->respopnseThirdPartyPaySuccess();
}

void PLVRechargeViewController::showThirdPartyCheckBalanceFailedAlert() {
    // Not kept in m_thirdPartyAlertView, so the clean-up for a new payment or for leaving does not
    // take this alert down.
    auto* alert = new AlertView(localized("StringRechargePageAddShudouFailureTitle"),
                                localized("StringRechargePageAddShudouFailureMessage"), localized("StringGood"));
    alert->setName("recharge.beans.alert");
    alert->show();
}

// --- Toasts ---

void PLVRechargeViewController::showNoticeToast(const QString& key) {
    PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, view());
}

void PLVRechargeViewController::showErrorToastLater(const QString& key) {
    // All late errors share one timer, so a newer one replaces an older one and backAction() can
    // cancel it. The key is captured by value because the caller's string is gone when the second
    // is up.
    m_toastStep = after(kErrorToastDelay, this, [key] {
        PLVToastManager::showToast(localized(key), nullptr, PLVToastManager::kNoticeDuration, PLVToastMark::Error);
    });
}

// --- Clean-up ---

void PLVRechargeViewController::clearThirdPartyView() {
    m_alertStep = {};
    if (QPointer<AlertView> alert = std::exchange(m_thirdPartyAlertView, nullptr)) {
        // An alert on the screen is dismissed with its animation. One still waiting for its half
        // second was never shown, so it is simply deleted when control returns to the event loop.
        if (alert->isShowing())
            alert->dismiss(0, true);
        else
            alert->deleteLater();
    }
}

void PLVRechargeViewController::clearThirdPartyObj() {
    if (m_watchesResignActive)
        unregisterNotification();
    // Moved out first, so that m_thirdPartyPay is already empty while the runner stops; the local
    // then destroys it at the end of the statement.
    if (auto pay = std::move(m_thirdPartyPay))
        pay->stopTaskAndClear();
}

void PLVRechargeViewController::clearThirdPartyObjAndView() {
    clearThirdPartyObj();
    clearThirdPartyView();
}

} // namespace pelio
