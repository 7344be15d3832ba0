/*
 * Takes one recharge from the order to a final result. A start notes the balance and asks for an
 * order, whose reply is handed to the payment app; the app's verdict comes back through a callback
 * or a notification. Success and processing lead to a check that rereads the balance until it has
 * grown by the price, while other verdicts end the attempt. Final results go through
 * callRetBlockWithResult, which records them, shuts the check down and gives up the block. The
 * counters m_attempt, m_started and m_check tell late replies from current ones.
 */
#include "Modules/Payment/PLVThirdPartPay.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Payment/TolvexKit.h"
#include "Platform/Services/Analytics.h"

#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace pelio {

namespace {

// Below this a balance counts as negative and a price as none.
constexpr double kAmountTolerance = 0.001;

// Beans are compared in whole hundredths.
qint64 hundredths(double beans) {
    // Rounding removes the error of binary fractions: 19.9 * 100 comes out slightly below 1990 as
    // a double, but is 1990 here.
    return std::llround(beans * 100);
}

// A price that is no number reads as 0, as it would be refused.
double priceValue(const std::optional<QString>& price) {
    bool ok = false;
    const double value = price ? price->toDouble(&ok) : 0;
    return ok && std::isfinite(value) ? value : 0;
}

// An event of 0 means that nothing is recorded, a countedEvent of 0 that the price is not counted.
struct ResultStats {
    int event = 0;
    int countedEvent = 0;
    QLatin1StringView click;
};

ResultStats statsOf(ThirdPartyPayType type, ThirdPartyPayResult result) {
    const bool weChat = type == ThirdPartyPayType::WechatPay;
    switch (result) {
    case ThirdPartyPayResult::BeansArrived:
        return weChat ? ResultStats{70040, 70099, Stat::Click_Recharge_WechatPay_SDKSuccessBeanOK}
                      : ResultStats{70060, 70088, Stat::Click_Recharge_Tolvex_SDKSuccessBeanOK};
    // Like BeansArrived, this carries the counted event, so the price is counted whether or not
    // the beans showed up during the check.
    case ThirdPartyPayResult::BeansNotSeen:
        return weChat ? ResultStats{70041, 70099, Stat::Click_Recharge_WechatPay_SDKSuccessBeanNotOK}
                      : ResultStats{70061, 70088, Stat::Click_Recharge_Tolvex_SDKSuccessBeanNotOK};
    case ThirdPartyPayResult::BadAmount:
        return weChat ? ResultStats{70042, 0, Stat::Click_Recharge_WechatPay_SDKTimeout}
                      : ResultStats{70062, 0, Stat::Click_Recharge_Tolvex_SDKTimeout};
    case ThirdPartyPayResult::NoNetwork:
        return weChat ? ResultStats{70039, 0, Stat::Click_Recharge_WechatPay_SDKFailed} : ResultStats{};
    case ThirdPartyPayResult::OrderFailed:
    case ThirdPartyPayResult::BadOrder:
        return weChat ? ResultStats{70037, 0, Stat::Click_Recharge_WechatPay_OrderError}
                      : ResultStats{70056, 0, Stat::Click_Recharge_Tolvex_OrderError};
    case ThirdPartyPayResult::Cancelled:
        return weChat ? ResultStats{70038, 0, Stat::Click_Recharge_WechatPay_SDKCancel}
                      : ResultStats{70058, 0, Stat::Click_Recharge_Tolvex_SDKCancel};
    case ThirdPartyPayResult::PayFailed:
        return weChat ? ResultStats{70039, 0, Stat::Click_Recharge_WechatPay_SDKFailed}
                      : ResultStats{70059, 0, Stat::Click_Recharge_Tolvex_SDKFailed};
    // Interim results are not recorded; the final result that follows them is.
    case ThirdPartyPayResult::AppPaid:
    case ThirdPartyPayResult::AppProcessing:
        break;
    }
    return {};
}

} // namespace

PLVThirdPartPay::PLVThirdPartPay() = default;

// Takes the observers and timers down while the runner is still whole. Callbacks that hold a
// QPointer find it null afterwards.
PLVThirdPartPay::~PLVThirdPartPay() {
    stopTaskAndClear();
}

void PLVThirdPartPay::rechargeUseWechatWithPrice(const std::optional<QString>& price, bool forMonthly,
                                                 ResultBlock block) {
    start(ThirdPartyPayType::WechatPay, price, forMonthly, std::move(block));
}

void PLVThirdPartPay::rechargeUseTolvexWithPrice(const std::optional<QString>& price, bool forMonthly,
                                                 ResultBlock block) {
    start(ThirdPartyPayType::Tolvex, price, forMonthly, std::move(block));
}

void PLVThirdPartPay::start(ThirdPartyPayType type, const std::optional<QString>& price, bool forMonthly,
                            ResultBlock block) {
    // Type, price and block are set before the network test, because a failure there is recorded
    // by type and delivered through this block.
    m_payType = type;
    m_curPrice = price;
    m_resultBlock = std::move(block);
    // A stop moves m_attempt but not m_started. After it an order reply is dropped while Tolvex's
    // answer still gets through; a new start shuts out both.
    ++m_started;
    const quint64 attempt = ++m_attempt;
    // A balance read of an earlier attempt must not answer this one.
    ++m_check;

    if (!PLVNetWorkManager::isReachable())
        return callRetBlockWithResult(ThirdPartyPayResult::NoNetwork);

    // The read is asked for before the order goes out, since a starting balance that already held
    // the new beans would set the expected sum too high.
    updateBalanceBeforeRequest();

    RequestParams params = purchaseSharedParams(true);
    params.remove("rechargeType");
    if (price)
        params["itemId"] = *price;
    // The enum's own values travel to the server, 1 for WeChat Pay and 2 for Tolvex, so
    // renumbering the enum changes the request.
    params["thirdPartyType"] = QString::number(static_cast<int>(type));
    if (forMonthly)
        params["thirdPartnerType"] = "2";
    m_sdkProcessing = false;

    PelioPaySDK::thirdPartyRechargeWithParams(
        params, [this, alive = QPointer(this), attempt](int code, const QJsonValue& data) {
            // A stopped runner, or one that has begun again, drops the order: nobody would follow that payment.
            if (alive && attempt == m_attempt)
                orderDidComplete(code, data);
        });
}

// The balance already known is taken at once, so a failed or slow read still leaves the check
// something to count from. A successful read replaces it, but does not alter the sum that a
// running check expects.
void PLVThirdPartPay::updateBalanceBeforeRequest() {
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    m_curBalance = wallet.balance();
    wallet.updateBalance(this, [this, &wallet](BalanceResult result) {
        if (result == BalanceResult::Updated)
            m_curBalance = wallet.balance();
    });
}

void PLVThirdPartPay::orderDidComplete(int code, const QJsonValue& data) {
    if (code != PayCode::kSuccess)
        return callRetBlockWithResult(ThirdPartyPayResult::OrderFailed, code);
    const QJsonValue payInfo = data.toObject().value("payInfo");

    if (m_payType == ThirdPartyPayType::WechatPay) {
        if (!payInfo.isObject())
            return callRetBlockWithResult(ThirdPartyPayResult::BadOrder);
        // The WeChat call below takes no callback, so the observers must be in place before the
        // payment app can answer.
        autoAddNotifications();
        if (!Social::rechargeWithWechatPayAPI(payInfo.toObject()))
            return callRetBlockWithResult(ThirdPartyPayResult::BadOrder);
        m_sdkProcessing = true;
        reportClick(70043, Stat::Click_Recharge_WechatPay_OrderSuccessCallSDK, Stat::PageView_Recharge);
        return;
    }

    // Tolvex's order is a single text, where WeChat's is an object.
    if (!payInfo.isString() || payInfo.toString().isEmpty())
        return callRetBlockWithResult(ThirdPartyPayResult::BadOrder);
    reportClick(70057, Stat::Click_Recharge_Tolvex_OrderSuccessCallSDK, Stat::PageView_Recharge);
    // Tolvex's verdict has two ways back: the kit's callback below, and a link that handleUrlTLVX
    // posts as a notification.
    autoAddNotifications();
    // Set before the kit is called, so that an answer given during the call is not overwritten.
    m_sdkProcessing = true;
    // The kit's answer comes even after the attempt was given up, as the payment has been made or refused by then:
    // it reaches no block, but its check and its statistics run.
    TolvexKit::payOrder(payInfo.toString(), kReturnScheme,
                        [this, alive = QPointer(this), started = m_started](int resultStatus) {
                            if (!alive || started != m_started)
                                return;
                            m_sdkProcessing = false;
                            switch (resultStatus) {
                            case TolvexStatus::kSuccess:
                                return respopnseThirdPartyPaySuccess();
                            case TolvexStatus::kProcessing:
                                return respopnseThirdPartyPayProcessing();
                            case TolvexStatus::kCancelled:
                                return respopnseThirdPartyPayCancel();
                            case TolvexStatus::kNetworkError:
                                return respopnseThirdPartyPayBadNetwork();
                            // A status not listed above counts as a failed payment.
                            default:
                                return respopnseThirdPartyPayFail();
                            }
                        });
}

void PLVThirdPartPay::autoAddNotifications() {
    // The flag keeps a second order on the same runner from registering the observers again, which
    // could handle one verdict twice.
    if (std::exchange(m_hasNotifications, true))
        return;
    kThirdPartyPaySuccess.observe(this, [this] { respopnseThirdPartyPaySuccess(); });
    kThirdPartyPayProcessing.observe(this, [this] { respopnseThirdPartyPayProcessing(); });
    kThirdPartyPayFail.observe(this, [this] { respopnseThirdPartyPayFail(); });
    kThirdPartyPayCancel.observe(this, [this] { respopnseThirdPartyPayCancel(); });
    kThirdPartyPayBadNetwork.observe(this, [this] { respopnseThirdPartyPayBadNetwork(); });
}

void PLVThirdPartPay::removeNotifications() {
    if (!std::exchange(m_hasNotifications, false))
        return;
    kThirdPartyPaySuccess.stopObserving(this);
    kThirdPartyPayProcessing.stopObserving(this);
    kThirdPartyPayFail.stopObserving(this);
    kThirdPartyPayCancel.stopObserving(this);
    kThirdPartyPayBadNetwork.stopObserving(this);
}

// m_check is left alone, so that a read already sent still passes its number test in
// tryToUpdateExpectBalance. With the block gone, what it finds reaches the statistics only.
void PLVThirdPartPay::stopTaskAndClear() {
    removeNotifications();
    m_resultBlock = {};
    ++m_attempt;
    // A balance read under way still ends: when it finds the beans, their arrival is recorded though nobody hears of
    // it; otherwise it stops there, as no deadline runs any more.
    m_timeOutLimit = 0;
    m_sdkRetSuccess = false;
    m_sdkProcessing = false;
    m_nextRead.cancel();
    m_deadline.cancel();
}

void PLVThirdPartPay::respopnseThirdPartyPaySuccess() {
    m_sdkRetSuccess = true;
    m_sdkProcessing = false;
    // The block hears the interim result first, because the check may end at once with BadAmount
    // and nothing may follow a final result.
    callRetBlockWithProcessing(ThirdPartyPayResult::AppPaid);
    tryToUpdateBalanceWithTimeOut(kCheckTimeout);
}

// Takes the same path as success, since the balance decides in both cases. If success is reported
// later, the check starts afresh with its full time.
void PLVThirdPartPay::respopnseThirdPartyPayProcessing() {
    m_sdkProcessing = false;
    callRetBlockWithProcessing(ThirdPartyPayResult::AppProcessing);
    tryToUpdateBalanceWithTimeOut(kCheckTimeout);
}

// Also ends a check in progress: callRetBlockWithResult cancels both timers and moves m_check, so
// a read still under way is ignored.
void PLVThirdPartPay::respopnseThirdPartyPayFail() {
    m_timeOutLimit = 0;
    m_sdkProcessing = false;
    callRetBlockWithResult(ThirdPartyPayResult::PayFailed);
}

void PLVThirdPartPay::respopnseThirdPartyPayCancel() {
    m_timeOutLimit = 0;
    m_sdkProcessing = false;
    callRetBlockWithResult(ThirdPartyPayResult::Cancelled);
}

// Gives the same result as an unreachable network in start, so the block cannot tell whether an
// order had been placed.
void PLVThirdPartPay::respopnseThirdPartyPayBadNetwork() {
    m_timeOutLimit = 0;
    m_sdkProcessing = false;
    callRetBlockWithResult(ThirdPartyPayResult::NoNetwork);
}

void PLVThirdPartPay::tryToUpdateBalanceWithTimeOut(Duration timeout) {
    m_timeOutLimit = 0;
    m_sdkRetSuccess = false;
    m_retryTimes = 0;
    // A verdict can come twice, by callback and by notification. Cancelling the waiting read and
    // taking a new number retires the earlier check, whose read and deadline then no longer match
    // m_check.
    m_nextRead.cancel();
    const quint64 check = ++m_check;
    // A missing or unreadable price counts as 0 and ends here. Without this test the expected sum
    // would equal the starting balance, and the first read would report beans that never came. A
    // balance of 0 passes.
    if (m_curBalance < -kAmountTolerance || priceValue(m_curPrice) < kAmountTolerance)
        return callRetBlockWithResult(ThirdPartyPayResult::BadAmount);

    // Counted in whole seconds since the epoch; 0 is reserved for "no check running". With a
    // timeout of 30 seconds, no new read is planned after 30 seconds, and the fallback timer below
    // fires after 60.
    m_timeOutLimit = Clock::secondsSinceEpoch() + std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    // A read that answers decides, even past the deadline. One that never answers must not leave the reader waiting:
    // once a read has had as long as any read may take after the deadline, the check ends by itself.
    m_deadline = after(timeout + kCheckTimeout, this, [this, check] {
        if (check == m_check && m_timeOutLimit != 0) {
            m_timeOutLimit = 0;
            callRetBlockWithResult(ThirdPartyPayResult::BeansNotSeen);
        }
    });
    // The price is added to the balance one to one: a balance of 12.5 and a price of "6" give 1250
    // + 600 = 1850, so the beans count as arrived from 18.5 upwards.
    tryToUpdateExpectBalance(hundredths(m_curBalance) + hundredths(priceValue(m_curPrice)), check);
}

void PLVThirdPartPay::tryToUpdateExpectBalance(qint64 expectedHundredths, quint64 check) {
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    // The first read outlives a runner that is let go meanwhile: beans that it finds are still counted, though
    // nobody hears of them. Later reads end with the runner.
    const bool first = m_retryTimes == 0;
    const QObject* owner = first ? processOwner() : this;
    wallet.updateBalance(owner, [this, alive = QPointer(this), type = m_payType, price = m_curPrice, &wallet,
                                 expectedHundredths, check](BalanceResult result) {
        // A failed read is treated like one that shows too little and may be tried again. A
        // balance above the expected sum also counts, as other beans may have come in meanwhile.
        const bool found = result == BalanceResult::Updated && hundredths(wallet.balance()) >= expectedHundredths;
        // The members are gone with the runner here, so only the captured type and price may be
        // used.
        if (!alive) {
            if (found)
                writeStatistic(type, price, ThirdPartyPayResult::BeansArrived);
            return;
        }
        // Comes before the test for success, so that a retired check cannot end the attempt that
        // replaced it.
        if (check != m_check)
            return;
        if (found)
            return callRetBlockWithResult(ThirdPartyPayResult::BeansArrived);
        if (m_timeOutLimit == 0)
            return;
        // The reads run with m_retryTimes at 0, 1 and 2, and the third one without success is the
        // last. With quick answers that takes about 6 seconds, two pauses of 3; the time limit
        // matters when reads are slow.
        if (Clock::secondsSinceEpoch() >= m_timeOutLimit || m_retryTimes >= kMaxReads - 1) {
            m_timeOutLimit = 0;
            return callRetBlockWithResult(ThirdPartyPayResult::BeansNotSeen);
        }
        ++m_retryTimes;
        m_nextRead = after(kRetryInterval, this,
                           [this, expectedHundredths, check] { tryToUpdateExpectBalance(expectedHundredths, check); });
    });
}

void PLVThirdPartPay::callRetBlockWithResult(ThirdPartyPayResult result, int retCode) {
    writeStatisticWithResult(result);
    m_deadline.cancel();
    m_nextRead.cancel();
    // A read still under way now carries an old number and can no longer report.
    ++m_check;
    m_timeOutLimit = 0;
    m_sdkRetSuccess = false;
    // The block is moved out before it runs, so a further result finds none. It runs last, with
    // the state already cleared, because it may start again or let go of the runner; no member is
    // touched after it.
    if (ResultBlock block = std::exchange(m_resultBlock, {}))
        block(result, retCode);
}

// The block stays stored, as the final result still has to reach it.
void PLVThirdPartPay::callRetBlockWithProcessing(ThirdPartyPayResult result) {
    if (m_resultBlock)
        m_resultBlock(result, 0);
}

void PLVThirdPartPay::writeStatisticWithResult(ThirdPartyPayResult result) const {
    writeStatistic(m_payType, m_curPrice, result);
}

void PLVThirdPartPay::writeStatistic(ThirdPartyPayType type, const std::optional<QString>& price,
                                     ThirdPartyPayResult result) {
    // For WeChat Pay with beans arrived at a price of "19.9", this sends event 70040, then 70099
    // with the value 19, as the cast cuts the fraction off, and then the click.
    const ResultStats stats = statsOf(type, result);
    if (stats.event == 0)
        return;
    Analytics::event(QString::number(stats.event));
    // The counter is the price in whole yuan.
    if (stats.countedEvent != 0)
        Analytics::event(QString::number(stats.countedEvent), {}, static_cast<quint64>(priceValue(price)));
    reportClick(stats.click, Stat::PageView_Recharge);
}

bool PLVThirdPartPay::handleUrlTLVX(const QString& url) {
    if (QUrl(url).host() != "safepay")
        return false;
    // An answer without a readable status is posted as failed, so a waiting runner still gets a
    // verdict. The link counts as handled either way.
    postTolvexVerdict(TolvexKit::resultStatusOf(url).value_or(TolvexStatus::kFailed));
    return true;
}

// Mirrors the switch in orderDidComplete, which calls the runner directly; a new status has to be
// added to both. Posting needs no runner at hand: whichever one is observing picks the verdict up.
void PLVThirdPartPay::postTolvexVerdict(int resultStatus) {
    switch (resultStatus) {
    case TolvexStatus::kSuccess:
        return kThirdPartyPaySuccess.post();
    case TolvexStatus::kProcessing:
        return kThirdPartyPayProcessing.post();
    case TolvexStatus::kCancelled:
        return kThirdPartyPayCancel.post();
    case TolvexStatus::kNetworkError:
        return kThirdPartyPayBadNetwork.post();
    default:
        return kThirdPartyPayFail.post();
    }
}

} // namespace pelio
