// The purchase panel's actions: the confirm button, the recommended batch and the purchase without a tap, and the
// buy request that all of them send.
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBeanCouponInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyChapterInfoCell.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr char kLogTag[] = "purchase";
constexpr char kPage[] = "ios_pv_buy";
constexpr quint64 kAutoBuyingToast = 0x6175746f; // any number other toasts do not use

QString decimal(qint64 value) {
    return QString::number(value);
}

} // namespace

// Handles a tap on the confirm button. Recharge is only reported to the owner; Buy goes through
// the login check and then the request, and reports when the reply has been handled.
void PLVBuyViewController::buyButtonClickWithType(ButtonState state) {
    if (state == ButtonState::Wait || state == ButtonState::CanNotBuy) {
        Log::info(kLogTag, "[书籍购买]-不允许点击");
        return;
    }
    if (state != ButtonState::Buy && state != ButtonState::Recharge)
        return;

    // A purchase type that is not set counts as a chapter, as it does in requestBuyTypeParamValue.
    const bool chapter = !m_purType || m_purType == PurchaseType::Chapter;
    if (m_beanCell && m_beanCell->couponModel() && m_beanCell->couponModel()->beanId != CouponId::kNone) {
        // The chapter event is meant for a single chapter: a batch of 10 with a coupon sends
        // neither event.
        if (chapter && m_chapterCell && m_chapterCell->chapterCount == 1)
            reportClickThenEvent(80013, Stat::Click_Buy_ChapterUseBeanPoucon, kPage);
        else if (m_purType && m_purType != PurchaseType::Chapter)
            reportClickThenEvent(80014, Stat::Click_Buy_BookUseBeanPoucon, kPage);
    }
    if (!PLVNetWorkManager::isReachable()) {
        Log::info(kLogTag, "[书籍购买]-点击购买无网络");
        PLVToastManager::showNotReachableErrorToastInView(view());
    }

    // Ends before the busy check and the login, since nothing is bought on this path.
    if (state == ButtonState::Recharge) {
        reportClick("ios_click_buy_dorecharge", kPage, getExtInfoDic());
        Log::info(kLogTag, buyDescription() + "[书籍购买]-点击充值购买");
        return report(PLVBuyResult::NeedRecharge);
    }

    Log::info(kLogTag, buyDescription() + "[书籍购买]-点击购买");
    // One tap, one purchase: a tap that reaches here while one runs starts nothing.
    if (isBusy())
        return;
    StatExtras extras = getExtInfoDic();
    const StatExtras binding = bookBindingExtras(bookId);
    // The binding entries are added last, so they win if both sets hold the same key.
    for (auto entry = binding.cbegin(); entry != binding.cend(); ++entry)
        extras.insert(entry.key(), entry.value());
    reportClick(m_purType == PurchaseType::Chapter ? "ios_click_buy_dochapter" : "ios_click_buy_dobook", kPage, extras);

    m_bottomView->buyButton()->setButtonState(ButtonState::Wait, true);
    // Marks the time until the login check answers. m_isBuying does not cover it, as it is set
    // only when the request is built.
    m_awaitingLogin = true;
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this, [this](LoginGateOutcome outcome) {
            m_awaitingLogin = false;
            // The button leaves its waiting state for any outcome but the same user. Another user
            // is reported to the owner as IdentityFailed, while the remaining outcomes, such as a
            // cancelled login, end without a report.
            if (outcome != LoginGateOutcome::SameUser) {
                updateButtonState(currentBalance(), true);
                if (outcome == LoginGateOutcome::OtherUser)
                    report(PLVBuyResult::IdentityFailed);
                return;
            }
            buyRequestWithBlockWithCompletion([this](PLVBuyResult result, const QJsonObject& data) {
                // Only a bought chapter touches the auto-buy setting, and it does so before the
                // owner hears the result. A reply without chapter ids is reported with an empty
                // list.
                if (m_purType == PurchaseType::Chapter && result == PLVBuyResult::Bought)
                    updateAutoBuyAfterBuy();
                report(result, getChapterIdsFromRet(data).value_or(QStringList()));
            });
        });
}

// Buys the batch the offer recommends instead of the one set in the rows. It follows the same path
// as the confirm button, with isRecommendBuy telling the request which values to use and the
// fast-buy cell showing a tip meanwhile.
void PLVBuyViewController::recommendBuy() {
    if (isBusy())
        return;
    reportClickThenEvent(80010, Stat::Click_Buy_RecommentWhenBalanceNotEnough, kPage);
    if (!PLVNetWorkManager::isReachable())
        PLVToastManager::showNotReachableErrorToastInView(view());
    m_bottomView->buyButton()->setButtonState(ButtonState::Wait, true);
    if (fastBuyCell())
        fastBuyCell()->updateTipState(true);
    isRecommendBuy = true;
    m_awaitingLogin = true;

    // The cell is looked up on each call instead of being kept, because it may be gone by the time
    // the login or the purchase ends.
    const auto tipBack = [this] {
        if (fastBuyCell())
            fastBuyCell()->updateTipState(false);
    };
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, tipBack](LoginGateOutcome outcome) {
            m_awaitingLogin = false;
            if (outcome != LoginGateOutcome::SameUser) {
                // Left set, the flag would make the next ordinary purchase send the recommended
                // batch.
                isRecommendBuy = false;
                updateButtonState(currentBalance(), true);
                tipBack();
                if (outcome == LoginGateOutcome::OtherUser)
                    report(PLVBuyResult::IdentityFailed);
                // A login that ends without the same user counts as a failed recommendation in the
                // statistics, also when nothing is reported to the owner.
                reportClickThenEvent(80012, Stat::Click_Buy_RecommentFailWhenBalanceNotEnough, kPage);
                return;
            }
            buyRequestWithBlockWithCompletion([this, tipBack](PLVBuyResult result, const QJsonObject& data) {
                // Success means a bought chapter purchase; any other result is counted as a
                // failure.
                if (m_purType == PurchaseType::Chapter && result == PLVBuyResult::Bought) {
                    updateAutoBuyAfterBuy();
                    reportClickThenEvent(80011, Stat::Click_Buy_RecommentSuccessWhenBalanceNotEnough, kPage);
                } else {
                    reportClickThenEvent(80012, Stat::Click_Buy_RecommentFailWhenBalanceNotEnough, kPage);
                }
                tipBack();
                report(result, getChapterIdsFromRet(data).value_or(QStringList()));
            });
        });
}

// Takes count, discount and coupon from the recommended batch. Without one only the coupon is
// cleared to -1, which keeps it out of the request; the caller checks for the missing batch
// itself.
void PLVBuyViewController::recommentBuyParamStuff() {
    const BatchItemPtr match = buyModel && buyModel->batchInfo ? buyModel->batchInfo->matchInfo : nullptr;
    if (!match) {
        batchBeanId = -1;
        return;
    }
    batchChapterCount = match->chapterCount;
    m_batchDiscount = match->discount;
    batchBeanId = match->beanId;
}

// Takes the values from the panel's rows. Count and discount are read only for a batch, and a row
// without a count leaves the former one in place. The coupon comes from its own row in either
// case, with -1 for none.
void PLVBuyViewController::batchBuyParamStuff(bool fromChapterRow) {
    if (fromChapterRow && m_chapterCell) {
        batchChapterCount = m_chapterCell->chapterCount.value_or(batchChapterCount);
        if (m_chapterCell->model)
            m_batchDiscount = m_chapterCell->model->discount;
    }
    batchBeanId = m_beanCell && m_beanCell->couponModel() ? m_beanCell->couponModel()->beanId : -1;
}

// The type is decided before the batch flags: anything but a chapter gives 1 even if isBatchBuy is
// set. A chapter gives 3 as a batch or recommendation and 2 alone, and an unset type gives 2.
QString PLVBuyViewController::requestBuyTypeParamValue() const {
    if (!m_purType)
        return "2";
    if (m_purType != PurchaseType::Chapter)
        return "1";
    return isBatchBuy || isRecommendBuy ? "3" : "2";
}

// Builds the parameters and sends the purchase. m_isBuying is set first, so a path that sends
// nothing has to clear it again and call the completion itself, as the missing recommendation does
// below; callers rely on that call to restore their tips and toasts.
void PLVBuyViewController::buyRequestWithBlockWithCompletion(BuyCompletion completion) {
    m_isBuying = true;
    updateButtonState(currentBalance(), true);
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    if (isRecommendBuy) {
        recommentBuyParamStuff();
        const BatchItemPtr match = buyModel && buyModel->batchInfo ? buyModel->batchInfo->matchInfo : nullptr;
        if (!match) {
            // The offer no longer recommends a batch: nothing is sent, and the panel is usable again.
            isRecommendBuy = false;
            m_isBuying = false;
            updateButtonState(currentBalance(), true);
            if (completion)
                completion(PLVBuyResult::Failed, {});
            return;
        }
        // The price goes out with one decimal, so 12 becomes 12.0. It is the batch's current price
        // here and the panel's price otherwise, with 0.0 if that is not set.
        params["price"] = QString::asprintf("%.1f", match->curPrice);
    } else {
        batchBuyParamStuff(isBatchBuy);
        params["price"] = QString::asprintf("%.1f", m_purPrice.value_or(0));
    }
    params["chapter"] = decimal(chapterId);
    params["buyType"] = requestBuyTypeParamValue();
    params["bookId"] = bookId;
    if (userHasMonthlyDis())
        params["monthExtraDiscount"] = QString::asprintf("%.1f", PLVUserManager::sharedInstance().user().extraDiscount);
    // Count and discount are sent only for a batch. 100 is used when no discount is known.
    if (isBatchBuy || isRecommendBuy) {
        params["chapterCount"] = decimal(batchChapterCount);
        params["discount"] = decimal(m_batchDiscount.value_or(100));
    }
    // Only a positive id is a coupon to send, which filters out the -1 set by the two methods
    // above.
    if (batchBeanId > 0)
        params["beanId"] = decimal(batchBeanId);
    sendBuy(params, std::move(completion), false);
}

// Sends the parameters and routes the reply to one of two handlers, chosen by resent. The
// parameters travel with the reply, so the handler still has exactly what was sent even if the
// panel's fields have changed since. QPointer turns null if the panel is destroyed while the
// request runs. A reply that is not a JSON object arrives as an empty one.
void PLVBuyViewController::sendBuy(const RequestParams& params, BuyCompletion completion, bool resent) {
    PelioPaySDK::buyWithParams(params,
                               [self = QPointer(this), params, completion, resent](int code, const QJsonValue& data) {
                                   // Both the first reply and a resent one are handled on the main thread.
                                   onMain(self, [self, params, completion, resent, code, data = data.toObject()] {
                                       if (!resent)
                                           return self->handleBuyReply(code, data, completion, params);
                                       self->handleResentBuyReply(code, data, completion, params);
                                   });
                               });
}

void PLVBuyViewController::tryAutoPurchaseForModel(const BatchBuyPtr& model,
                                                   std::function<void(PLVBuyResult, const QStringList&)> completion) {
    // The models are compared by pointer, so an offer that has been replaced in the meantime is
    // not bought, even if its contents are equal. Nothing has been changed yet, so a refusal only
    // needs to call the completion.
    if (isBusy() || !buyModel || buyModel != model)
        return completion(PLVBuyResult::Failed, {});
    // No tap confirms this purchase, so the balance is checked before anything is sent, and a
    // refusal is passed on as NeedRecharge.
    if (!PurchaseMoney::mayBuy(isBalanceKnown(), currentBalance(), sumPriceValue))
        return completion(PLVBuyResult::NeedRecharge, {});
    if (!PLVNetWorkManager::isReachable()) {
        PLVToastManager::showNotReachableErrorToastInView();
        return completion(PLVBuyResult::Failed, {});
    }
    PLVToastManager::showNoticeToastWithName("StringThirdPartyPay_AutoBuying", PLVToastMark::Loading);
    // Named, so that only this toast goes at the end: the outcome's own toast, which has replaced it, stays.
    onMain(this, [] { PLVToastManager::sharedManager().setToastIdentifier(kAutoBuyingToast); });
    // The result goes to the caller's completion and not through report, after the loading toast
    // is gone and the auto-buy setting is updated.
    buyRequestWithBlockWithCompletion([this, completion](PLVBuyResult result, const QJsonObject& data) {
        PLVToastManager::dismissToastWithIdentifier(kAutoBuyingToast);
        if (m_purType == PurchaseType::Chapter && result == PLVBuyResult::Bought)
            updateAutoBuyAfterBuy();
        completion(result, getChapterIdsFromRet(data).value_or(QStringList()));
    });
}

// Brings the book's stored auto-buy status in line with the panel's switch. If they agree already,
// it writes, logs and counts nothing, so the click stands for a real change.
void PLVBuyViewController::updateAutoBuyAfterBuy() {
    PLVReaderSetManager& settings = PLVReaderSetManager::sharedInstance();
    const BookAutoBuyStatus wanted = purChapterAutoRenewSwitch ? BookAutoBuyStatus::On : BookAutoBuyStatus::Off;
    if (settings.getAutoBuyStatusByBookid(bookId) == wanted)
        return;
    settings.setAutoBuy(bookId, purChapterAutoRenewSwitch);
    Log::info(kLogTag, "[书籍购买]-成功购买后修改书籍" + bookId + "自动购买状态为" +
                           (purChapterAutoRenewSwitch ? "true" : "false"));
    reportClick("ios_click_changeautobuy", kPage,
                {{"bookId", bookId}, {"status", purChapterAutoRenewSwitch ? "1" : "0"}});
}

// Copies the panel's price into the chapter row. It does nothing until both the row and a price
// exist, and a row without a count is shown as one chapter.
void PLVBuyViewController::refreshChapterCellPrice() {
    if (!m_chapterCell || !m_purPrice)
        return;
    m_chapterCell->priceValue = *m_purPrice;
    m_chapterCell->updateChapterCountAndPrice(m_chapterCell->chapterCount.value_or(1), *m_purPrice);
}

} // namespace pelio
