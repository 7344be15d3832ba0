// The answers of a monthly purchase, by either road: what the reader is told, what the panel and the account take
// from the reply, what the statistics hear, and the one result that the owner gets.
#include "Modules/Purchase/Monthly/PLVMonthlyBuyViewController.h"

#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QHash>
#include <optional>

namespace pelio {

namespace {

constexpr char kLogTag[] = "monthly";

// Codes of the spending server that only a membership purchase gives.
namespace MonthlyCode {
inline constexpr int kNoSuchPackage = 20234;
inline constexpr int kNoSuchMonths = 20235;
inline constexpr int kGiftChanged = 20237;
inline constexpr int kGiftLower = 20238;
inline constexpr int kCouponUnknown = 20226;
inline constexpr int kCouponExpired = 20227;
inline constexpr int kCouponUsed = 20228;
inline constexpr int kAccountFrozen = 20232;
inline constexpr int kTooManyMonths = 20248;
} // namespace MonthlyCode

// What one code means to the log, the reader and the owner. A null toast stays silent, as after a
// success or when the login is about to be shown; a null log makes retHandle write the bare code.
struct Verdict {
    const char* log = nullptr;
    const char* toast = nullptr;
    PLVMonthlyBuyResult result = PLVMonthlyBuyResult::Failed;
};

// OfferChanged stands where a price, gift, package or coupon no longer holds, Failed where the
// offer itself is not in doubt. A code without an entry, such as kBadReply, gets the fallback in
// retHandle: the general failure toast and Failed.
const QHash<int, Verdict>& verdicts() {
    using R = PLVMonthlyBuyResult;
    static const QHash<int, Verdict> table{
        {PayCode::kSuccess, {"[包月]-购买成功", nullptr, R::Success}},
        {PayCode::kCredited, {"[包月]-购买成功", nullptr, R::Success}},
        {PayCode::kIdentityRefused, {"[包月]-购买失败,身份验证失败", nullptr, R::AccountChanged}},
        {PayCode::kOrderLoginNeeded, {"[包月]-购买失败,身份验证失败", nullptr, R::AccountChanged}},
        {SpendCode::kPriceUp, {"[包月]-购买失败,价格变高了", "StringMonthlyPriceUp", R::OfferChanged}},
        {MonthlyCode::kGiftChanged,
         {"[包月]-购买失败,赠送类型变化或赠送金额变低", "StringMonthlyGivenPriceUp", R::OfferChanged}},
        {MonthlyCode::kGiftLower,
         {"[包月]-购买失败,赠送类型变化或赠送金额变低", "StringMonthlyGivenPriceUp", R::OfferChanged}},
        {MonthlyCode::kNoSuchPackage,
         {"[包月]-购买失败,包月包不存在, 或不存在匹配的月数", "StringMonthlyBuyFailure", R::OfferChanged}},
        {MonthlyCode::kNoSuchMonths,
         {"[包月]-购买失败,包月包不存在, 或不存在匹配的月数", "StringMonthlyBuyFailure", R::OfferChanged}},
        {SpendCode::kBalanceShort, {"[包月]-购买失败,书豆余额不足", "StringToastBalanceShortage", R::Failed}},
        {MonthlyCode::kCouponUnknown,
         {"[包月]-购买失败，代金券不存在", "StringPruchaseCouponNotExist", R::OfferChanged}},
        {MonthlyCode::kCouponExpired,
         {"[包月]-购买失败，代金券已经过期", "StringPruchaseCouponOverdue", R::OfferChanged}},
        {MonthlyCode::kCouponUsed,
         {"[包月]-购买失败，代金券已使用", "StringPruchaseCouponAlreadyUsed", R::OfferChanged}},
        {MonthlyCode::kAccountFrozen, {"[包月]-购买失败，账户被冻结", "StringPruchaseAccountFreeze", R::Failed}},
        {PayCode::kMissingParameter, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {PayCode::kTransportFailed, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {PayCode::kTimedOut, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {PayCode::kNoNetwork, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {PayCode::kHostNotFound, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {PayCode::kCannotConnect, {"[包月]-购买失败，网络不给力", "StringToastNotReachableError", R::Failed}},
        {MonthlyCode::kTooManyMonths,
         {"[包月]-购买失败，包月超过最大限制", "StringToastLoadingBuyMonthlyExceedMax", R::Failed}},
    };
    return table;
}

// Has to agree with the entries of verdicts() that give Success: the statistics ask this function,
// while finishBuy goes by the table.
bool succeeded(int code) {
    return code == PayCode::kSuccess || code == PayCode::kCredited;
}

// The request ended without a reply to read: the server may have sold the package all the same. A reply broken off
// after its first bytes reads as garbage.
bool replyLost(int code) {
    switch (code) {
    case PayCode::kBadReply:
    case PayCode::kTransportFailed:
    case PayCode::kTimedOut:
    case PayCode::kNoNetwork:
    case PayCode::kHostNotFound:
    case PayCode::kCannotConnect:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<PLVMonthlyBuyResult> monthlyBuyResultFromRaw(qint64 raw) {
    // SelectRechargeMethod is the upper bound, so a value placed after it in the enum would be
    // refused until this line is changed.
    if (raw < 0 || raw > static_cast<qint64>(PLVMonthlyBuyResult::SelectRechargeMethod))
        return std::nullopt;
    return static_cast<PLVMonthlyBuyResult>(raw);
}

void PLVMonthlyBuyViewController::doAfterBuy(int code, const QJsonValue& data) {
    // The store has charged and the receipt is kept: the server's verdict follows.
    if (code == PayCode::kStorePaid) {
        // Remembered apart from the verdict: even if the purchase fails later, finishBuy and
        // afterBuyLoginResult must know that the money is already taken.
        m_rechargeSuccess = true;
        return;
    }
    QJsonObject reply = data.toObject();
    // A reply holding "spendRes" tells of a recharge that went through, with the purchase's own
    // reply inside. It is unwrapped here, so the steps after this read one form whichever road was
    // taken.
    if (reply.value("spendRes").isObject()) {
        m_rechargeSuccess = true;
        reply = reply.value("spendRes").toObject();
    }
    finishBuy(code, reply);
}

// Brings an attempt to its one result. A true accountChecked says that the account has been asked
// already; without it a lost reply would go back to settleLostReply again and again.
void PLVMonthlyBuyViewController::finishBuy(int code, const QJsonObject& reply, bool accountChecked) {
    if (!accountChecked && replyLost(code))
        return settleLostReply(code, reply);
    // Comes before the refresh, since it may correct the balance or the package's price that the
    // refresh shows.
    const PLVMonthlyBuyResult result = retHandle(code, reply);
    onMain(this,
           [this] { updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), true); });
    // buyTaskFinished is not called on this way: the attempt stays open during the login, and
    // afterBuyLoginResult closes it.
    if (result == PLVMonthlyBuyResult::AccountChanged) {
        // The purchase waits for the login, which answers also when it is cancelled.
        PLVUserManager::sharedInstance().autoCheckLoginOpt(
            LoginGateOption::IdentityFailed | LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
            [this](LoginGateOutcome outcome) { afterBuyLoginResult(outcome); });
        return;
    }
    buyTaskFinished();
    if (result == PLVMonthlyBuyResult::Success)
        return boughtWith(reply);
    // The store took the money: whatever the purchase says, the panels go, and the kept receipt settles it.
    const bool storeCharged = m_rechargeSuccess && m_rechargeChannel == PLVRechargeChannel::AppStore;
    // Example: kBalanceShort after a store charge is reported as Closed, not as Failed.
    report(storeCharged ? PLVMonthlyBuyResult::Closed : result);
}

void PLVMonthlyBuyViewController::settleLostReply(int code, const QJsonObject& reply) {
    // The button keeps waiting while the account is read; the read ends with the request's own time limit.
    Log::info(kLogTag, QString("[包月]-购买没有应答，错误码%1，查询账户").arg(code));
    PLVUserManager::sharedInstance().wallet().updateBalance(
        this, [this, code, reply, attempt = m_attempt](BalanceResult read) {
            // A newer attempt has begun since: this answer belongs to the old one and must not end
            // the new.
            if (attempt != m_attempt)
                return;
            if (boughtSinceTheTap())
                return settleAsBought();
            // An account that could not be read tells nothing: the next tap asks it again before buying.
            setLostUnsettled(read != BalanceResult::Updated);
            // The true lets the same code through to its verdict this time: kTimedOut now shows
            // the network toast and reports Failed.
            finishBuy(code, reply, true);
        });
}

// Stands in front of a new purchase while an earlier one is in doubt. If the account shows the
// earlier one went through, it is told as bought and buy is not run; if the account was read and
// shows no purchase, the doubt is cleared and buy runs.
void PLVMonthlyBuyViewController::settleBeforeBuying(std::function<void()> buy) {
    Log::info(kLogTag, "[包月]-上次购买结果未知，先查询账户");
    PLVUserManager::sharedInstance().wallet().updateBalance(
        this, [this, buy = std::move(buy), attempt = m_attempt](BalanceResult read) {
            if (attempt != m_attempt)
                return;
            if (boughtSinceTheTap())
                return settleAsBought();
            // The account could not be read, so nothing is bought. The mark is left standing, and
            // the next tap asks again.
            if (read != BalanceResult::Updated)
                return finishBuy(PayCode::kTransportFailed, QJsonObject(), true);
            setLostUnsettled(false);
            buy();
        });
}

void PLVMonthlyBuyViewController::settleAsBought() {
    // The month was sold and paid for: it is told as the purchase it was, and never bought again.
    Log::info(kLogTag, "[包月]-应答丢失，但账户显示已购买");
    setLostUnsettled(false);
    buyTaskFinished();
    // retHandle, which otherwise records the outcome, is not run on this way. It has to come
    // before boughtWith, as there.
    recordResult(PayCode::kSuccess);
    // No reply names the package: it is the one the reader chose.
    boughtWith(QJsonObject(), m_item);
}

namespace {

// A purchase that lost its reply while the account could not be read either: the account as it stood before it,
// for whichever panel the user opens next.
struct UnsettledPurchase {
    // Ties the figures to one account; lostUnsettled disregards them for anybody else.
    QString userId;
    double expiry = 0;
    double balance = 0;
    double price = 0;
};

// One record for the whole process, held in memory: it outlives the panel but not the app, and a
// later purchase in doubt replaces it.
std::optional<UnsettledPurchase>& unsettledPurchase() {
    static std::optional<UnsettledPurchase> purchase;
    return purchase;
}

} // namespace

// A record of another user counts as none here, but it is not removed.
bool PLVMonthlyBuyViewController::lostUnsettled() const {
    const std::optional<UnsettledPurchase>& kept = unsettledPurchase();
    return kept && kept->userId == PLVUserManager::sharedInstance().userId();
}

void PLVMonthlyBuyViewController::setLostUnsettled(bool unsettled) {
    if (!unsettled)
        return unsettledPurchase().reset();
    // The figures from the moment of the tap are kept, not the present ones: the balance may
    // already have fallen by the price, and a later comparison would then find no difference.
    unsettledPurchase() =
        UnsettledPurchase{PLVUserManager::sharedInstance().userId(), m_expiryAtTap, m_balanceAtTap, m_priceAtTap};
}

// Reads the record without checking that there is one, so call it only after lostUnsettled() has
// returned true. Afterwards boughtSinceTheTap compares against the earlier purchase's figures.
void PLVMonthlyBuyViewController::restoreUnsettledAccount() {
    const UnsettledPurchase& kept = *unsettledPurchase();
    m_expiryAtTap = kept.expiry;
    m_balanceAtTap = kept.balance;
    m_priceAtTap = kept.price;
}

// Looks for two traces of a sale in the account as last read: a later end date, or a balance lower
// by exactly the price. It means something only after the account has been read anew.
bool PLVMonthlyBuyViewController::boughtSinceTheTap() const {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    if (users.user().expiredTime > m_expiryAtTap)
        return true;
    // Beans that a recharge brought in the meantime hide the price; then only the end date tells.
    if (m_rechargeSuccess || m_priceAtTap <= 0)
        return false;
    // Compared in hundredths, because sums of doubles are seldom exactly equal: 100.10 before,
    // 70.20 now and a price of 29.90 give 10010 - 7020 = 2990. Any other difference does not count
    // as this purchase.
    return PurchaseMoney::hundredths(m_balanceAtTap) - PurchaseMoney::hundredths(users.wallet().balance()) ==
           PurchaseMoney::hundredths(m_priceAtTap);
}

PLVMonthlyBuyResult PLVMonthlyBuyViewController::retHandle(int code, const QJsonObject& reply) {
    // Recorded before anything else changes, because the statistics depend on the membership as it
    // was: once boughtWith has made the reader a member, a first purchase would be counted as a
    // renewal.
    recordResult(code);
    const Verdict verdict = verdicts().value(code, {nullptr, "StringMonthlyBuyFailure", PLVMonthlyBuyResult::Failed});
    // This code has a toast of its own. Returning here keeps the fallback's general failure toast
    // from being shown as well.
    if (code == PayCode::kPaymentsNotAllowed) {
        after(kResultToastDelay, this, [] {
            PLVToastManager::showToast(localized("StringRechargePageRechargFailureAppStoreCannotPayment"), nullptr, 2s,
                                       PLVToastMark::Error, false);
        });
        return PLVMonthlyBuyResult::Failed;
    }
    Log::info(kLogTag, verdict.log ? QString::fromUtf8(verdict.log) : QString("[包月]-购买失败，错误码%1").arg(code));
    if (verdict.toast)
        PLVToastManager::showNoticeToastWithName(verdict.toast, PLVToastMark::Error, kResultToastDelay);

    switch (code) {
    case SpendCode::kPriceUp:
    case MonthlyCode::kGiftChanged:
    case MonthlyCode::kGiftLower:
        // The fresh figures of the package come under "monthlyInfo".
        if (reply.value("monthlyInfo").isObject())
            updateMonthlyModelAfterBuy(reply.value("monthlyInfo").toObject());
        break;
    case MonthlyCode::kCouponUsed:
        // The used coupon is taken out of the offer and let go by the panel, so that the next
        // attempt does not send it again.
        if (m_model && m_coupon && m_coupon->beanId != CouponId::kNone) {
            m_model->removeUsedBeanCoupon(m_coupon->beanId);
            m_coupon.reset();
        }
        break;
    case SpendCode::kBalanceShort: {
        // Only a balance given as text is taken; it is what the server counts now.
        const QJsonValue balance = reply.value("userInfo").toObject().value("balance");
        if (balance.isString()) {
            // The wallet takes the server's figure, so the refresh shows the shortage as the
            // server sees it.
            PLVUserManager::sharedInstance().wallet().setBalanceTo(balance.toString().toDouble());
            onMain(this, [this] {
                updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), true);
            });
        }
        break;
    }
    default:
        break;
    }
    return verdict.result;
}

void PLVMonthlyBuyViewController::recordResult(int code) const {
    const MonthlyType type = PLVUserManager::sharedInstance().user().monthlyType;
    // Used both as the offset of the event number and as the index into the click names, so the
    // arrays must keep the order open, reopen, renew. A lapsed member whose recharge went through
    // but whose purchase failed gives 140010 + 1 = 140011 and the second name of kFailRecharged.
    const int member = type == MonthlyType::None ? 0 : type == MonthlyType::Expired ? 1 : 2;
    const bool money = m_payment == MonthlyPayment::Recharge;
    static const std::array<QLatin1StringView, 3> kSuccessBeans{
        Stat::Click_Monthly_SuccessOpenBuy, Stat::Click_Monthly_SuccessReopenBuy, Stat::Click_Monthly_SuccessRenewBuy};
    static const std::array<QLatin1StringView, 3> kSuccessMoney{Stat::Click_Monthly_SuccessOpenRecharge,
                                                                Stat::Click_Monthly_SuccessReopenRecharge,
                                                                Stat::Click_Monthly_SuccessRenewRecharge};
    static const std::array<QLatin1StringView, 3> kFailBeans{
        Stat::Click_Monthly_FailOpenBuy, Stat::Click_Monthly_FailReopenBuy, Stat::Click_Monthly_FailRenewBuy};
    static const std::array<QLatin1StringView, 3> kFailRecharged{
        Stat::Click_Monthly_FailOpenRecBuy, Stat::Click_Monthly_FailReopenRecBuy, Stat::Click_Monthly_FailRenewRecBuy};
    static const std::array<QLatin1StringView, 3> kFailRecharge{Stat::Click_Monthly_FailOpenRecharge,
                                                                Stat::Click_Monthly_FailReopenRecharge,
                                                                Stat::Click_Monthly_FailRenewRecharge};
    int event = 0;
    QLatin1StringView click;
    if (succeeded(code)) {
        event = (money ? 140004 : 140001) + member;
        click = (money ? kSuccessMoney : kSuccessBeans)[member];
        Analytics::event(QString::number(event));
    } else {
        // Failures fall into three groups: paid with beans, recharged but not bought, and not
        // recharged at all. m_rechargeSuccess separates the last two.
        event = (!money ? 140007 : m_rechargeSuccess ? 140010 : 140013) + member;
        click = (!money ? kFailBeans : m_rechargeSuccess ? kFailRecharged : kFailRecharge)[member];
        Analytics::event(QString::number(event), QMap<QString, QString>{{"resultCode", QString::number(code)}});
    }
    StatExtras extras{{"page", QString::number(static_cast<int>(m_superViewType))},
                      {"resultCode", QString::number(code)}};
    // A panel opened without a book leaves the key out instead of sending it empty.
    if (!m_bookId.isEmpty())
        extras["bookId"] = m_bookId;
    PLVUserStatisticManager::sharedInstance().clickCommon(click, Stat::PageView_Monthly, extras);
}

void PLVMonthlyBuyViewController::afterBuyLoginResult(LoginGateOutcome outcome) {
    // finishBuy left the attempt open while the login was up; it is closed here whatever the
    // outcome.
    buyTaskFinished();
    // A store payment that has gone through must never be paid again: its kept receipt is posted instead, which
    // credits the beans and buys the package once, for whoever paid.
    if (m_rechargeSuccess && m_rechargeChannel == PLVRechargeChannel::AppStore) {
        // The balance is read again however the posting ends, since the two codes are not looked
        // at.
        PLVRechargeManager::retryFailedReceipt(
            [self = QPointer(this)](int, int) { PLVUserManager::sharedInstance().wallet().updateBalance(); });
        return report(PLVMonthlyBuyResult::Closed);
    }
    if (outcome == LoginGateOutcome::Cancelled)
        return report(PLVMonthlyBuyResult::Failed);
    // The offer was fetched for the reader before, so the owner is told of the change and nothing
    // is bought for the new one.
    if (outcome == LoginGateOutcome::OtherUser)
        return report(PLVMonthlyBuyResult::AccountChanged);
    // Any other outcome runs the purchase again after a pause.
    m_retry = after(kRetryAfterLogin, this, [this] { realDoBuyTask(false); });
}

// Takes a success into the account, works out the options, settles the coupon and only then tells
// the owner, who can thus rely on the new state. `chosen` serves when the reply names no package,
// as after a lost reply.
void PLVMonthlyBuyViewController::boughtWith(const QJsonObject& reply, const MonthlyItemPtr& chosen) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    const QJsonObject userInfo = reply.value("userInfo").toObject();
    if (reply.value("userInfo").isObject()) {
        PLVUserModel& user = users.user();
        user.setMonthlyType(MonthlyType::Member);
        // Each field is taken only if it is a number. A missing one would otherwise read as 0 and
        // wipe out the end date or switch the renewal off.
        if (userInfo.value("monthlyAutoRenewSwitch").isDouble())
            user.isMonthlyAutoRenew = userInfo.value("monthlyAutoRenewSwitch").toInt() == 1;
        if (userInfo.value("expiredTime").isDouble())
            user.expiredTime = userInfo.value("expiredTime").toDouble();
        users.saveUserInfo();
        if (userInfo.value("balance").isDouble())
            users.wallet().setBalanceTo(userInfo.value("balance").toDouble());
    }
    // The package is the reply's; a reply without one names none, and the owner then tells no trial days.
    const MonthlyItemPtr item = reply.value("monthlyInfo").isObject()
                                    ? PLVMonthlyItemModel::fromJson(reply.value("monthlyInfo").toObject())
                                    : chosen;
    bool confirmed = false;
    if (reply.value("bookInfo").isObject()) {
        const QJsonObject bookInfo = reply.value("bookInfo").toObject();
        // Both must hold: the reply speaks of this panel's book, and it calls that book a monthly
        // one.
        confirmed = jsonText(bookInfo.value("bookId")) == m_bookId && jsonBool(bookInfo.value("isMonthlyBook"));
    }
    MonthlyBuyRetOpts options;
    if (confirmed)
        options |= MonthlyBuyRetOpt::ReplyBookIsMonthly;
    // What the offer said of the book is passed on as a flag of its own, so the owner can tell it
    // from what the reply confirmed.
    if (!m_bookId.isEmpty() && m_model && m_model->bookInfo.isMonthlyBook)
        options |= MonthlyBuyRetOpt::OfferBookIsMonthly;
    if (m_payment == MonthlyPayment::Recharge && m_rechargeChannel == PLVRechargeChannel::AppStore)
        options |= MonthlyBuyRetOpt::PaidThroughAppStore;
    m_retOptions = options;
    // After a completed recharge the coupon stays both in the offer and on the panel; otherwise it
    // leaves both.
    if (m_coupon && m_model && m_coupon->beanId != CouponId::kNone && !m_rechargeSuccess)
        m_model->removeUsedBeanCoupon(m_coupon->beanId);
    if (!m_rechargeSuccess)
        m_coupon.reset();
    if (successDelegate)
        successDelegate(item, options);
}

// Corrects the chosen package in place, field by field. A reply with only "sdou": 30 sets the
// beans to 30 and leaves the money and the gift as they were.
void PLVMonthlyBuyViewController::updateMonthlyModelAfterBuy(const QJsonObject& package) {
    if (!m_item)
        return;
    if (package.value("givenAmount").isDouble())
        m_item->givenAmount = package.value("givenAmount").toInteger();
    if (package.value("givenType").isDouble())
        m_item->givenType = package.value("givenType").toInteger();
    const bool money = package.value("money").isDouble();
    const bool beans = package.value("sdou").isDouble();
    if (money)
        m_item->money = package.value("money").toDouble();
    if (beans)
        m_item->sdou = package.value("sdou").toDouble();
    // Only a changed price asks for a refresh here; a new gift alone does not.
    if (money || beans)
        onMain(this,
               [this] { updatePriceAndBalanceAndBuyState(PLVUserManager::sharedInstance().wallet().balance(), true); });
}

} // namespace pelio
