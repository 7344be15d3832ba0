// What the purchase panel makes of the buy request's reply: the result for the screen below, the toast, the account
// figures the reply brings, a second try after a new login, and the chapters that were bought.
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonArray>

#include <cmath>

namespace pelio {
namespace {

constexpr char kLogTag[] = "purchase";
constexpr char kPage[] = "ios_pv_buy";

// What one reply code leads to. Most cases in retHandle fill one in, and the shared lines at its
// end write the log and show the toast.
struct Outcome {
    const char* log;
    const char* toast; // none: no toast
    PLVToastMark mark;
    PLVBuyResult result;
};

// The reply's member as a number, whether it came as text or as a number.
std::optional<double> amountOf(const QJsonValue& value, bool numbersToo) {
    if (value.isString()) {
        // Text such as "12.5" gives 12.5, while "abc" gives no amount, so that unreadable text is
        // not taken for a price or balance of 0.
        bool ok = false;
        const double amount = value.toString().toDouble(&ok);
        return ok ? std::optional(amount) : std::nullopt;
    }
    // A caller that passes false accepts text only; for it a JSON number counts as missing.
    if (numbersToo && value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

// Counts replies that leave nothing to pay as successes too, such as a book already bought or one
// that is free for now. This affects the statistics only; the result for the panel is chosen
// separately in retHandle.
bool isStatisticsSuccess(int code) {
    return code == PayCode::kSuccess || code == SpendCode::kBookBought || code == SpendCode::kLimitedFree ||
           code == SpendCode::kNotPaidBook || code == SpendCode::kChapterBought;
}

} // namespace

// The details sent with the statistics. A whole book carries only its id, a single chapter adds
// the chapter's id, and a batch also adds its size and coupon. isBatchBuy matters only when the
// purchase type is Chapter.
StatExtras PLVBuyViewController::getExtInfoDic() const {
    StatExtras extras{{"bookId", bookId}};
    if (m_purType != PurchaseType::Chapter) {
        extras.insert("buytype", "book");
        return extras;
    }
    extras.insert("chapterId", QString::number(chapterId));
    if (!isBatchBuy) {
        extras.insert("buytype", "chapter");
        return extras;
    }
    extras.insert("buytype", "batch");
    extras.insert("chapterCount", QString::number(batchChapterCount));
    extras.insert("beanId", QString::number(batchBeanId));
    return extras;
}

// Names the purchase for the log, split in the same three ways as getExtInfoDic.
QString PLVBuyViewController::buyDescription() const {
    if (m_purType != PurchaseType::Chapter)
        return "全本书籍" + bookId;
    if (isBatchBuy)
        return "书籍" + bookId + "从章节" + QString::number(chapterId) + "起批量";
    return "书籍" + bookId + "章节" + QString::number(chapterId);
}

// Turns a reply code into a panel result, and on the way reports the statistics, corrects the
// account figures and shows the toast. It does not end the purchase; that is left to
// finishPurchase. It runs for the first reply and again for a resent purchase, so one purchase can
// be reported twice.
PLVBuyResult PLVBuyViewController::retHandle(int code, const QJsonObject& data) {
    StatExtras extras = getExtInfoDic();
    extras.insert("resultCode", QString::number(code));
    const bool chapter = m_purType == PurchaseType::Chapter;
    if (isStatisticsSuccess(code)) {
        reportClickThenEvent(chapter ? 80005 : 80003,
                             chapter ? Stat::Click_Buy_ChapterSuccess : Stat::Click_Buy_BookSuccess, kPage, extras);
    } else {
        reportClickThenEvent(chapter ? 80006 : 80004, chapter ? Stat::Click_Buy_ChapterFail : Stat::Click_Buy_BookFail,
                             kPage, extras);
        // A failed chapter purchase sends a second event that carries the code alone.
        if (chapter)
            Analytics::event("80007", QMap<QString, QString>{{"resultCode", QString::number(code)}});
    }

    const QJsonObject info = data.value("info").toObject();
    // A missing info also turns into an empty object above, so this flag tells the two apart.
    const bool hasInfo = data.value("info").isObject();
    PLVUserManager& users = PLVUserManager::sharedInstance();

    // The outcome for codes that have no case of their own; the other cases replace it.
    Outcome outcome{"[书籍购买]-购买失败，错误码", "StringPurchaseBuyFailure", PLVToastMark::Error,
                    PLVBuyResult::Failed};
    switch (code) {
    case PayCode::kSuccess:
        Log::info(kLogTag, "[书籍购买]-成功购买" + buyDescription());
        return PLVBuyResult::Bought; // the toast is the caller's, who knows the price that was sent
    // Already owning the book or chapter gives the same result as buying it now, so the screen
    // below can go on in the same way.
    case SpendCode::kBookBought:
        outcome = {"[书籍购买]-已经购买过本书，无需购买", "StringToastAlreadyBookCharge", PLVToastMark::Success,
                   PLVBuyResult::Bought};
        break;
    case SpendCode::kChapterBought:
        outcome = {"[书籍购买]-已经购买过本章，无需购买", "StringToastAlreadyChapterCharge", PLVToastMark::Success,
                   PLVBuyResult::Bought};
        break;
    // No toast here, because handleBuyReply answers the first such refusal by asking for a login.
    case PayCode::kIdentityRefused:
    case PayCode::kOrderLoginNeeded:
        outcome = {"[书籍购买]-购买失败，身份验证失败", nullptr, PLVToastMark::None, PLVBuyResult::IdentityFailed};
        break;
    case SpendCode::kBalanceShort:
        // The server's balance goes into the wallet before finishPurchase reads currentBalance(),
        // so the redrawn panel shows the corrected figure. Only a balance sent as text is taken;
        // otherwise the wallet keeps its own.
        if (const auto balance = amountOf(info.value("balance"), false); hasInfo && balance)
            users.wallet().setBalanceTo(static_cast<float>(*balance));
        outcome = {"[书籍购买]-购买失败，余额不足", "StringToastBalanceShortage", PLVToastMark::Error,
                   PLVBuyResult::Failed};
        break;
    case 20232:
        outcome = {"[书籍购买]-购买失败，账户被冻结", "StringPruchaseAccountFreeze", PLVToastMark::Error,
                   PLVBuyResult::Failed};
        break;
    case SpendCode::kBookClosed:
    case SpendCode::kBookOffShelf:
    case SpendCode::kOffReadPage:
        outcome = {"[书籍购买]-购买失败，下架关闭等", "StringPurchaseBuyBookUnder", PLVToastMark::Error,
                   PLVBuyResult::OffShelf};
        break;
    case SpendCode::kLimitedFree:
        outcome = {"[书籍购买]-本书限时免费，无需购买", "StringToastChargeBecomeLimitFree", PLVToastMark::Success,
                   PLVBuyResult::LimitedFree};
        break;
    case SpendCode::kMemberMonthlyBook: {
        // The reply shows that the user is a monthly member. If the local account says otherwise,
        // it is corrected and the balance is fetched again.
        if (!users.isMonthlyUser()) {
            users.user().setMonthlyType(MonthlyType::Member);
            users.wallet().updateBalance();
        }
        // The result is LimitedFree either way; only the toast and its mark depend on whether the
        // app supports the monthly plan.
        const bool monthly = PLVAppInfoManager::sharedInstance().supportMonthly();
        outcome = {"[书籍购买]-包月用户不能也无需购买包月书籍",
                   monthly ? "StringMonthlyBookAvailable" : "StringToastChargeBecomeLimitFree",
                   monthly ? PLVToastMark::Error : PLVToastMark::Success, PLVBuyResult::LimitedFree};
        break;
    }
    case SpendCode::kNotPaidBook:
        outcome = {"[书籍购买]-该书不是收费书籍，无需购买", "StringToastChargeBecomeFree", PLVToastMark::Success,
                   PLVBuyResult::NotCharged};
        break;
    // The batch offer held by the panel no longer matches the server's, so the result asks for it
    // to be loaded again. The coupon cases below end the same way.
    case 20203:
    case SpendCode::kNoBatchPurchase:
    case 20205:
        outcome = {"[书籍购买]-购买失败，批量购买章节数量不存在，折扣不一致", "StringPruchaseBatchNotExist",
                   PLVToastMark::Error, PLVBuyResult::RefreshBatchInfo};
        break;
    case 20226:
        outcome = {"[书籍购买]-购买失败，代金券不存在", "StringPruchaseCouponNotExist", PLVToastMark::Error,
                   PLVBuyResult::RefreshBatchInfo};
        break;
    case 20227:
        outcome = {"[书籍购买]-购买失败，代金券已经过期", "StringPruchaseCouponOverdue", PLVToastMark::Error,
                   PLVBuyResult::RefreshBatchInfo};
        break;
    case 20228:
        outcome = {"[书籍购买]-购买失败，代金券已使用", "StringPruchaseCouponAlreadyUsed", PLVToastMark::Error,
                   PLVBuyResult::RefreshBatchInfo};
        break;
    // The extra discount does not apply to this user. The account is fetched again and the batch
    // offer reloaded, without a toast.
    case SpendCode::kBadExtraDiscount:
    case SpendCode::kNotMember:
        users.wallet().updateBalance();
        outcome = {"[书籍购买]-购买失败，用户为非包月用户无法享受包月额外折扣", nullptr, PLVToastMark::None,
                   PLVBuyResult::RefreshBatchInfo};
        break;
    case SpendCode::kPriceUp:
        // The new price is stored before this method returns, so finishPurchase works out the sum
        // from it and not from the old price.
        if (hasInfo)
            priceRose(info);
        outcome = {"[书籍购买]-购买失败，价格变高", "StringPurchaseBuyBookPriceUp", PLVToastMark::Error,
                   PLVBuyResult::RefreshBookAndBatchInfo};
        break;
    case 20225:
        outcome = {"[书籍购买]-购买失败，不支持批量购买", "StringPurchaseBuyFailure", PLVToastMark::Error,
                   PLVBuyResult::RefreshBookAndBatchInfo};
        break;
    // These codes share the network toast and end as a plain failure, with nothing to reload.
    case PayCode::kMissingParameter:
    case PayCode::kTransportFailed:
    case PayCode::kTimedOut:
    case PayCode::kNoNetwork:
    case PayCode::kHostNotFound:
    case PayCode::kCannotConnect:
        outcome = {"[书籍购买]-购买失败，网络问题", "StringToastNotReachableError", PLVToastMark::Error,
                   PLVBuyResult::Failed};
        break;
    // Returns on its own, because the code is added to the log line here and the shared lines
    // below would leave it out.
    default:
        Log::info(kLogTag, outcome.log + QString::number(code));
        PLVToastManager::showNoticeToastWithName(outcome.toast, outcome.mark);
        return outcome.result;
    }
    Log::info(kLogTag, outcome.log);
    if (outcome.toast)
        PLVToastManager::showNoticeToastWithName(outcome.toast, outcome.mark);
    return outcome.result;
}

// Takes the price as text or as a number. If neither can be read, the old price stays, but the
// chapter cell is refreshed all the same. The sum is not touched here.
void PLVBuyViewController::priceRose(const QJsonObject& info) {
    if (const auto price = amountOf(info.value("price"), true))
        m_purPrice = *price;
    onMain(this, [this] { refreshChapterCellPrice(); });
}

void PLVBuyViewController::boughtToast(const QJsonObject& data, const RequestParams& params) {
    // A saving is announced only when the server charged less than the price that was sent.
    const auto charged = amountOf(data.value("info").toObject().value("price"), false);
    const double sent = params.value("price").toDouble();
    // Both prices are compared in whole hundredths, so that tiny rounding differences do not pass
    // for a saving. Sent 12.50 and charged 10.00 gives 1250 - 1000 = 250, shown as 2.5. Without a
    // readable charged price the saving is 0 and the ordinary success toast appears.
    const qint64 saved = charged ? PurchaseMoney::hundredths(sent) - PurchaseMoney::hundredths(*charged) : 0;
    if (saved > 0)
        PLVToastManager::showNoticeToastWithMsg(localized("StringToastPriceBecomeLow") +
                                                    PurchaseMoney::amountText(QString::asprintf("%.1f", saved / 100.0),
                                                                              localized("StringPurchaseUnitBookBean")),
                                                PLVToastMark::Success);
    else
        PLVToastManager::showNoticeToastWithName("StringToastBuySuccess", PLVToastMark::Success);
}

// Handles the first reply to a purchase. Any result but a refused identity ends it here; a refusal
// asks for a login, and buyReloginOutcome decides how to go on.
void PLVBuyViewController::handleBuyReply(int code, const QJsonObject& data, const BuyCompletion& completion,
                                          const RequestParams& params) {
    const PLVBuyResult result = retHandle(code, data);
    if (code == PayCode::kSuccess)
        boughtToast(data, params);
    if (result != PLVBuyResult::IdentityFailed)
        return finishPurchase(result, data, completion);

    // The purchase stays under way, and the button waiting, until the new login has been answered.
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::IdentityFailed | LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, completion, params, data](LoginGateOutcome outcome) {
            buyReloginOutcome(outcome, completion, params, data);
        });
}

// Each way out either sends the purchase again or ends it, so the button does not stay waiting
// after the login has been answered. The ends pass on the data of the first reply, as there is no
// other.
void PLVBuyViewController::buyReloginOutcome(LoginGateOutcome outcome, const BuyCompletion& completion,
                                             const RequestParams& params, const QJsonObject& firstData) {
    switch (outcome) {
    case LoginGateOutcome::SameUser: {
        // The same purchase again, for the user who is logged in now.
        RequestParams again = params;
        // Only the user id is replaced; the price and the other parameters stay as first sent, and
        // boughtToast later compares against that price.
        again["user_id"] = PLVUserManager::sharedInstance().userId();
        return sendBuy(again, completion, true);
    }
    // The purchase was started by the earlier user, so it is not repeated on another user's
    // account.
    case LoginGateOutcome::OtherUser:
        return finishPurchase(PLVBuyResult::IdentityFailed, firstData, completion);
    // Giving up the login counts as an ordinary failure, not as a refused identity.
    case LoginGateOutcome::Cancelled:
        return finishPurchase(PLVBuyResult::Failed, firstData, completion);
    }
}

// The purchase sent again after a new login: a second refusal of the identity ends it as one.
void PLVBuyViewController::handleResentBuyReply(int code, const QJsonObject& data, const BuyCompletion& completion,
                                                const RequestParams& params) {
    const PLVBuyResult result = retHandle(code, data);
    if (code == PayCode::kSuccess)
        boughtToast(data, params);
    finishPurchase(result, data, completion);
}

void PLVBuyViewController::finishPurchase(PLVBuyResult result, const QJsonObject& data,
                                          const BuyCompletion& completion) {
    // Cleared before the redraw, because updateButtonState leaves the button waiting for as long
    // as isBusy() holds.
    m_isBuying = false;
    // Balance and sum are taken afresh, since handling the reply may have changed the wallet or
    // the price.
    const double balance = currentBalance();
    minusBeanCouponPrice();
    onMain(this, [this, balance] { showDisplay(balance, true); });
    // The chapters are read before the recommended purchase ends, as they depend on it.
    if (completion)
        completion(result, data);
    isRecommendBuy = false;
}

// Gives the ids of the chapters bought. A single chapter is known without the reply; batch and
// recommended purchases depend on the list the server sends. No value means that the reply had no
// usable list, while an empty array gives an empty list.
std::optional<QStringList> PLVBuyViewController::getChapterIdsFromRet(const QJsonObject& data) const {
    if (!isBatchBuy && !isRecommendBuy)
        return QStringList{QString::number(chapterId)};
    const QJsonValue info = data.value("info");
    if (!info.isObject() || !info.toObject().value("chapterIds").isArray())
        return std::nullopt;
    // Chapter ids are whole numbers; a list with anything else in it names no chapters.
    QStringList ids;
    for (const QJsonValue& id : info.toObject().value("chapterIds").toArray()) {
        // One bad entry rejects the whole list: 12 is accepted, but 12.5 or the text "12" gives no
        // value at all.
        if (!id.isDouble() || id.toDouble() != std::trunc(id.toDouble()))
            return std::nullopt;
        ids.append(QString::number(id.toInteger()));
    }
    return ids;
}

} // namespace pelio
