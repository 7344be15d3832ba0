/*
 * Drives the purchase of a chapter, a batch of chapters or a whole book through a set of sliding
 * panels, and offers the server requests behind it as static functions that need no open flow. A
 * configure call stores what is to be bought and builds a local offer;
 * autoShowBatchSelectOrBuyView() then opens the flow, the panels read the shared offer, chosen
 * unit and coupon, and hideAllViews() ends it. Opening and closing both raise a flow number, which
 * replies compare with the one they were sent under, so a late answer cannot change a newer flow.
 * Recharging is a side branch that returns to the buy panel through backToUpperView().
 */
#include "Modules/Purchase/PLVPurchaseManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PLVRechargeListRequest.h"
#include "Modules/Payment/PLVRechargeMethodModel.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonArray>

namespace pelio {

namespace {

// An offer that prices something below zero or at no number at all is taken like a reply that does not read: nothing
// of it is shown.
BatchBuyPtr soundOffer(const QJsonObject& data) {
    BatchBuyPtr offer = PLVBatchBuyModel::fromJson(data);
    if (offer->hasPossibleFigures())
        return offer;
    Log::error("Purchase", QString("An offer for book %1 with impossible figures was not taken").arg(offer->bookId));
    return nullptr;
}

const QString kPageBuy = Stat::PageView_Buy;
const QString kPageRecharge = Stat::PageView_Recharge;
const QString kClickShowBuy = Stat::Click_Buy_ShowView;
const QString kClickHideBuy = Stat::Click_Buy_HideView;
const QString kClickAutoToRecharge = Stat::Click_Recharge_MethodSelect_AutoToRechargePage;
const QString kClickChannelsWithOutside = Stat::Click_Recharge_MethodSelect_ShowWithThirdPartyPay;
const QString kClickChannelsStoreOnly = Stat::Click_Recharge_MethodSelect_ShowWithoutThirdPartyPay;

constexpr QSizeF kCoverSize{78, 104};
// The channel showRechargeView() uses when it goes on without asking the server which channels
// there are.
constexpr int kStoreChannel = 0;
// Longer than any panel takes to slide out.
constexpr Duration kPanelLeaving = 2 * PLVSlidePanelBaseViewController::kAnimateTime;

// A completion that is dropped once the owner it was given is gone; one given no owner always runs.
template <class... Args>
std::function<void(Args...)> guarded(const QObject* owner, std::function<void(Args...)> completion) {
    // Once the owner is deleted, the QPointer reads null just as it does when no owner was given.
    // The separate flag keeps the two cases apart: the first drops the completion, the second runs
    // it.
    return [watched = QPointer<const QObject>(owner), hadOwner = owner != nullptr,
            completion = std::move(completion)](Args... args) {
        if (completion && (!hadOwner || watched))
            completion(args...);
    };
}

bool isMember() {
    return PLVUserManager::sharedInstance().isMonthlyUser();
}

double extraDiscount() {
    return PLVUserManager::sharedInstance().user().extraDiscount;
}

void recordBuyOutcome(const QString& bookId, qint64 chapterId, qint64 buyType, int code) {
    // Wider than the Bought of autoPurchaseResultFor(): a limited free or unpaid book is recorded
    // as a success here, while the caller hears LimitedFree or NotCharged for it.
    static const QList<int> kCountedAsBought{PayCode::kSuccess, SpendCode::kBookBought, SpendCode::kLimitedFree,
                                             SpendCode::kNotPaidBook, SpendCode::kChapterBought};
    const bool wholeBook = buyType == PLVPurchaseManager::kWholeBook;
    const bool succeeded = kCountedAsBought.contains(code);
    StatExtras extras;
    if (!bookId.isEmpty())
        extras["bookId"] = bookId;
    if (buyType == PLVPurchaseManager::kChapter)
        extras["chapterId"] = QString::number(chapterId);
    extras["buytype"] = wholeBook ? "book" : "chapter";
    // A chapter order that ends in a short balance is recorded as "ios_click_buy_chapterfail" and
    // sends the events 80006 and 80007, the second with the code.
    const QString click =
        QString("ios_click_buy_%1%2").arg(wholeBook ? "book" : "chapter", succeeded ? "success" : "fail");
    PLVUserStatisticManager::sharedInstance().clickCommon(click, kPageBuy, extras);
    if (wholeBook) {
        Analytics::event(succeeded ? "80003" : "80004");
    } else if (succeeded) {
        Analytics::event("80005");
    } else {
        Analytics::event("80006");
        Analytics::event("80007", QMap<QString, QString>{{"resultCode", QString::number(code)}});
    }
}

// Folds the server's codes into what a caller can act on. A code not listed counts as Failed, so a
// new code is never taken for a purchase.
PLVBuyResult autoPurchaseResultFor(int code) {
    switch (code) {
    case PayCode::kSuccess:
    case SpendCode::kBookBought:
    case SpendCode::kChapterBought:
        return PLVBuyResult::Bought;
    case SpendCode::kBalanceShort:
        return PLVBuyResult::Failed;
    case SpendCode::kPriceUp:
    case SpendCode::kBadExtraDiscount:
    case SpendCode::kNotMember:
        return PLVBuyResult::PriceChanged;
    case SpendCode::kBookClosed:
    case SpendCode::kBookOffShelf:
    case SpendCode::kOffReadPage:
        return PLVBuyResult::OffShelf;
    case SpendCode::kLimitedFree:
    case SpendCode::kMemberMonthlyBook:
        return PLVBuyResult::LimitedFree;
    case SpendCode::kNotPaidBook:
        return PLVBuyResult::NotCharged;
    default:
        return PLVBuyResult::Failed;
    }
}

// One order as the caller gave it, with the price before the floor or the member's discount.
// Copies travel in the callbacks, so a retry after a login works out the price afresh from the
// membership of that moment.
struct AutoPurchase {
    QString bookId;
    qint64 chapterId;
    qint64 buyType;
    double price;
};

// Declared ahead because buying and logging in call each other: a refused order asks for the
// login, and the login runs the order again.
void runAutoPurchase(const AutoPurchase& order, std::function<void(PLVBuyResult)> done);

// Asks for the login and, once the same user is back, buys again; any other end of the login is a failure.
void autoPurchaseAfterLogin(const AutoPurchase& order, LoginGateOptions options,
                            std::function<void(PLVBuyResult)> done) {
    PLVUserManager::sharedInstance().autoCheckLoginOpt(options | LoginGateOption::ReportOtherUser |
                                                           LoginGateOption::ReportCancel,
                                                       processOwner(), [order, done](LoginGateOutcome outcome) {
                                                           if (outcome == LoginGateOutcome::SameUser)
                                                               runAutoPurchase(order, done);
                                                           else
                                                               done(PLVBuyResult::Failed);
                                                       });
}

void runAutoPurchase(const AutoPurchase& order, std::function<void(PLVBuyResult)> done) {
    // The checks run from cheap to final: network, login, balance, and only then the order. Each
    // path either calls done once or hands it on to the login, so the caller hears one result
    // however many retries there were.
    if (!PLVNetWorkManager::isReachable())
        return done(PLVBuyResult::Failed);
    auto& users = PLVUserManager::sharedInstance();
    if (users.shouldLogin())
        return autoPurchaseAfterLogin(order, {}, done);

    // A reader without membership pays at least 0.1: an order at 0.04 goes out at 0.1, one at 2.5
    // stays 2.5. The member's price comes from memberPrice() alone, without this floor being
    // applied here.
    const double price =
        isMember() ? PurchaseMoney::memberPrice(order.price, extraDiscount()) : std::max(order.price, 0.1);
    // A refusal here ends as NeedRecharge before anything is sent. The check uses the same price
    // that goes into the request below.
    if (!PurchaseMoney::mayBuy(users.wallet().isBalanceKnown(), users.wallet().balance(), price))
        return done(PLVBuyResult::NeedRecharge);

    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["chapter"] = QString::number(order.chapterId);
    params["buyType"] = order.buyType == PLVPurchaseManager::kWholeBook ? "1" : "2";
    if (!order.bookId.isEmpty())
        params["bookId"] = order.bookId;
    // Sent with one decimal, so a discount of 8 goes out as "8.0". Without membership the
    // parameter is left out altogether.
    if (isMember())
        params["monthExtraDiscount"] = QString::asprintf("%.1f", extraDiscount());
    params["price"] = PurchaseMoney::priceText(price);
    PelioPaySDK::buyWithParams(params, [order, done](int code, const QJsonValue&) {
        // Recorded before the code is acted on, so an identity refusal counts as a failed attempt,
        // and the same order bought after the login leaves a second record.
        recordBuyOutcome(order.bookId, order.chapterId, order.buyType, code);
        if (code == PayCode::kIdentityRefused || code == PayCode::kOrderLoginNeeded)
            return autoPurchaseAfterLogin(order, LoginGateOption::IdentityFailed, done);
        // The local balance passed the check above and the server still found it short, so the
        // wallet is told to update before the caller gets the result.
        if (code == SpendCode::kBalanceShort)
            PLVUserManager::sharedInstance().wallet().updateBalance();
        done(autoPurchaseResultFor(code));
    });
}

} // namespace

PLVPurchaseManager::PLVPurchaseManager(QObject* parent) : QObject(parent) {}

PLVPurchaseManager::~PLVPurchaseManager() {
    // Panels on screen belong to their screen from now on and leave with it.
    for (PLVSlidePanelBaseViewController* panel :
         {static_cast<PLVSlidePanelBaseViewController*>(m_buyViewController.data()),
          static_cast<PLVSlidePanelBaseViewController*>(m_batchSelectViewController.data()),
          static_cast<PLVSlidePanelBaseViewController*>(m_couponSelectViewController.data()),
          m_rechargeViewController.data(), m_rechargeMethodViewController.data()}) {
        // QObject deletes its children with itself. A panel still parented to this object would
        // vanish in the middle of being shown, so one on screen is handed to its screen first.
        if (panel && panel->isShown() && m_target)
            panel->setParent(m_target);
    }
}

PLVPurchaseManager& PLVPurchaseManager::sharedInstance() {
    // A pointer rather than a static object: the parent from processOwner() deletes it, and a
    // static object would then be destroyed a second time at exit.
    static auto* const shared = new PLVPurchaseManager(processOwner());
    return *shared;
}

// --- Server data ---

RequestParams PLVPurchaseManager::staticPurchaseSharedParams(bool isRecharge) {
    return purchaseSharedParams(isRecharge);
}

// Fetches the offer with its batches for one chapter. The completion gets an offer only together
// with Received; with the other results the pointer is null. Without a network it is called before
// this function returns, so a caller must have its own state ready beforehand.
void PLVPurchaseManager::staticGetBatchBuyInfoForBook(const QString& bookId, qint64 chapterId, const QObject* owner,
                                                      std::function<void(const BatchBuyPtr&, OfferResult)> completion) {
    auto done = guarded(owner, std::move(completion));
    if (!PLVNetWorkManager::isReachable())
        return done(nullptr, OfferResult::NoNetwork);
    RequestParams params = staticPurchaseSharedParams(false);
    params["chapter"] = QString::number(chapterId);
    if (!bookId.isEmpty())
        params["bookId"] = bookId;
    PelioPaySDK::getBatchBuyInfoWithParams(params, [done](int code, const QJsonValue& data) {
        // A success code is not enough: data that is no object, or an offer that soundOffer()
        // turns down, leaves the pointer null and falls through to the last line, where it is
        // reported as Failed.
        if (BatchBuyPtr offer = code == PayCode::kSuccess && data.isObject() ? soundOffer(data.toObject()) : nullptr)
            return done(offer, OfferResult::Received);
        if (code == PayCode::kIdentityRefused || code == PayCode::kOrderLoginNeeded)
            return done(nullptr, OfferResult::IdentityRefused);
        done(nullptr, code == SpendCode::kNoBatchPurchase ? OfferResult::NoBatchPurchase : OfferResult::Failed);
    });
}

// Fetches an offer for the sake of its coupons. Here an identity refusal is reported as a plain
// Failed, so a caller cannot tell it from other errors and no login follows from it.
void PLVPurchaseManager::staticGetMatchTickeInfoForBook(
    const QString& bookId, qint64 buyType, const QObject* owner,
    std::function<void(const BatchBuyPtr&, OfferResult)> completion) {
    auto done = guarded(owner, std::move(completion));
    if (!PLVNetWorkManager::isReachable())
        return done(nullptr, OfferResult::NoNetwork);
    RequestParams params = staticPurchaseSharedParams(false);
    if (!bookId.isEmpty())
        params["bookId"] = bookId;
    // This request spells the buy type in words, while the order in runAutoPurchase() sends "1" or
    // "2" under the same key.
    params["buyType"] = buyType == kWholeBook ? "full" : "chapter";
    PelioPaySDK::getMatchTicketInfoWithParams(params, [done](int code, const QJsonValue& data) {
        if (BatchBuyPtr offer = code == PayCode::kSuccess && data.isObject() ? soundOffer(data.toObject()) : nullptr)
            return done(offer, OfferResult::Received);
        done(nullptr, OfferResult::Failed);
    });
}

void PLVPurchaseManager::staticAutoPurchaseForBook(const QString& bookId, qint64 chapterId, qint64 buyType,
                                                   double price, const QObject* owner,
                                                   std::function<void(PLVBuyResult)> completion) {
    // The guard drops only the report. If the owner goes away in the meantime, an order already
    // sent is still recorded, and a refused one still asks for the login.
    runAutoPurchase({bookId, chapterId, buyType, price}, guarded(owner, std::move(completion)));
}

// Asks which channels the reader may recharge through. A failed request, a reply without a
// business object and an empty object all arrive as nullopt; a reply that was read may still carry
// a refusal in its status, which the caller has to check.
void PLVPurchaseManager::staticFetchRechargeMethods(
    const QObject* owner, std::function<void(const std::optional<RechargeMethods>&)> completion) {
    auto done = guarded(owner, std::move(completion));
    auto request = std::make_shared<PLVRechargeListRequest>(PLVRechargeListRequest::kPath);
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [done](PLVBaseRequest& answered) {
            const std::optional<QJsonObject> reply = answered.responseBusinessObject();
            if (!reply || reply->isEmpty())
                return done(std::nullopt);
            done(rechargeMethodsOf(PLVRechargeMethodModel::initWithDict(*reply)));
        },
        [done](PLVBaseRequest&) { done(std::nullopt); });
}

// Brings the price of the single chapter in line with the reader's present membership. It changes
// the offer in place, so whoever shares the pointer sees the new price. Offers without the monthly
// discount and offers without a single item are left as they are.
void PLVPurchaseManager::updateSingleChapterModelForMonthly(const BatchBuyPtr& model) {
    if (!model || !model->hasMonthlyDis())
        return;
    const BatchItemPtr single = model->getItemByIndex(BatchIndex::kSingleChapter);
    if (!single)
        return;
    const qint64 target = isMember() ? PurchaseMoney::memberDiscountPercent(extraDiscount()) : 100;
    // An equal percentage means the price was already worked out, which makes repeated calls
    // harmless.
    if (target == single->discount)
        return;
    // The new price starts from orgPrice, never from curPrice, so discounts do not pile up. If the
    // item still carries 80 and the membership is gone, the target is 100 and curPrice returns to
    // orgPrice.
    single->discount = target;
    // Without the member's discount the price is the full one again.
    single->curPrice = target == 100 ? single->orgPrice : PurchaseMoney::memberPrice(single->orgPrice, extraDiscount());
}

// --- Configuration ---

BatchBuyPtr PLVPurchaseManager::singleOffer() const {
    // The local offer goes through the same parser as a server reply, so the panels need no second
    // form of it. The membership is written in as "isMonthlyDis" so that the discount step below
    // can apply; an empty book id is left out.
    QJsonObject json{{"batchInfo", QJsonObject{{"chapterId", m_chapterID},
                                               {"chapterName", m_chapterName},
                                               {"chapterPrice", m_price},
                                               {"isMonthlyDis", isMember()}}}};
    if (!m_bookID.isEmpty())
        json["bookId"] = m_bookID;
    BatchBuyPtr offer = PLVBatchBuyModel::fromJson(json);
    updateSingleChapterModelForMonthly(offer);
    return offer;
}

// Stores what is to be bought and replaces the offer with one for this chapter alone. The chosen
// unit and coupon are not reset here, and panels already open are not refreshed.
void PLVPurchaseManager::configureForChapter(qint64 chapterId, const QString& bookId, const QString& chapterName,
                                             double price) {
    m_bookID = bookId;
    m_chapterID = chapterId;
    m_chapterName = chapterName;
    m_price = price;
    m_purchaseType = kChapter;
    // Last, because singleOffer() reads the members set above.
    m_batchBuyModel = singleOffer();
}

void PLVPurchaseManager::configureForBook(const QString& bookId, double price, qint64 chapterId) {
    m_bookID = bookId;
    m_chapterID = chapterId;
    // The offer's single item stands for the whole book here, so it carries this text where a
    // chapter's name would be.
    m_chapterName = localized("StringPurchaseWholeBookName");
    m_price = price;
    m_purchaseType = kWholeBook;
    m_batchBuyModel = singleOffer();
}

// Puts a new offer in place of the present one, then renews the choice and the panel on top. It
// returns false only when the offer passed belongs to another chapter or has no batch information.
// Without an offer, outside the partner mode, the present one stays and only the choice changes.
bool PLVPurchaseManager::updateBatchModelForCurrentChapter(const BatchBuyPtr& model, qint64 selectIndex) {
    if (m_miguMode) {
        // The partner's order for the chapter is the offer, whatever was passed; after a partner recharge the unit
        // chosen before stays chosen.
        m_batchBuyModel = port<PartnerPurchasePanels>().offerForChapter(m_bookID, m_chapterID, m_chapterName, m_price);
        // The flag works once: the exchange clears it while reading it, so the next update follows
        // the index passed in again.
        if (std::exchange(m_recoverMiguBuyType, false))
            selectIndex = m_batchBuyIndex;
    } else if (model) {
        // Tested before anything is changed, so a refused offer leaves the flow as it was.
        if (!model->batchInfo || jsonInteger(model->batchInfo->chapterId) != m_chapterID)
            return false;
        updateSingleChapterModelForMonthly(model);
        m_batchBuyModel = model;
    }
    // After the offer is in place, because the index is looked up in it.
    updateBatchSelectedIndex(selectIndex);
    // configureCurrentViewController() looks again at the status and the visible panel when it
    // runs, so a flow closed in between is left alone.
    if (getCurrentViewController())
        onMain(this, [this] { configureCurrentViewController(); });
    return true;
}

bool PLVPurchaseManager::updateBatchModelForCurrentChapter(const BatchBuyPtr& model) {
    return updateBatchModelForCurrentChapter(model, m_batchBuyIndex);
}

void PLVPurchaseManager::setTargetController(ViewController* target) {
    m_target = target;
}

void PLVPurchaseManager::setDelegateObject(QObject* delegates) {
    m_delegates = delegates;
}

QObject* PLVPurchaseManager::delegateObject() const {
    // Without a delegate object of its own, or once that is gone, the target screen hears the
    // panels' reports. The cast gives both branches one type.
    return m_delegates ? m_delegates.data() : static_cast<QObject*>(m_target.data());
}

void PLVPurchaseManager::updateIsNight(bool night) {
    if (night == m_isNight)
        return;
    m_isNight = night;
    // Only the panel on top is told now. The others get the mode from m_isNight when they are
    // configured to be shown.
    if (PLVSlidePanelBaseViewController* current = getCurrentViewController())
        current->configDisplayMode(night);
}

ImageView* PLVPurchaseManager::getBookCoverImageView() {
    // Made at first need and kept, so an image a caller has put into it is still there when the
    // buy panel is configured.
    if (!m_coverImageView)
        m_coverImageView = new ImageView(QRectF(QPointF(), kCoverSize));
    return m_coverImageView;
}

// --- Flows ---

bool PLVPurchaseManager::autoCheckCanDoNewPurchase() {
    if (m_isBlockNewAction)
        return false;
    m_isBlockNewAction = true;
    m_guardReset = after(kNewFlowGuard, this, [this] { m_isBlockNewAction = false; });
    return true;
}

void PLVPurchaseManager::logBuyFlow(const QString& click) const {
    PLVUserStatisticManager::sharedInstance().clickCommon(
        click, kPageBuy, {{"chapterId'", QString::number(m_chapterID)}, {"bookId", m_bookID}});
}

// Opens a flow for whatever was configured last. It needs a book id and a target screen; without
// either of them nothing is shown.
void PLVPurchaseManager::autoShowBatchSelectOrBuyView() {
    if (!autoCheckCanDoNewPurchase())
        return;
    // The old flow is closed while its status still says Buying, since hideAllViews() needs that
    // to find the panel on top and to end the page view it began.
    if (m_status != Status::Idle)
        hideAllViews();
    if (m_bookID.isEmpty() || !m_target)
        return;
    m_status = Status::Buying;
    ++m_flow;
    // Partner purchases begin no page view, and hideAllViews() ends none for them; the two
    // conditions must stay in step or the views no longer pair up.
    if (!m_miguMode) {
        PLVUserStatisticManager::sharedInstance().beginLogPageView(kPageBuy);
        logBuyFlow(kClickShowBuy);
    }
    if (m_miguMode && !takePartnerOffer()) {
        unavailable();
        return hideAllViews();
    }
    // The chooser comes first only when there is something to choose and nothing is chosen yet.
    // With a single chapter on offer, or a unit kept from before, the buy panel opens at once.
    if (m_batchBuyModel && m_batchBuyModel->hasBatchItemExceptSingle() && m_batchBuyIndex == BatchIndex::kNoneChosen)
        showBatchSelectView();
    else
        showBuyView();
}

bool PLVPurchaseManager::takePartnerOffer() {
    // A null answer leaves the present offer untouched and returns false, upon which the caller
    // ends the flow.
    const BatchBuyPtr offer =
        port<PartnerPurchasePanels>().offerForChapter(m_bookID, m_chapterID, m_chapterName, m_price);
    if (!offer)
        return false;
    m_batchBuyModel = offer;
    // The index chosen before stays when the new offer has that unit too.
    updateBatchSelectedIndex(m_batchBuyIndex);
    return true;
}

// Ends the flow: the panel on top slides out, the others are dropped, and status, flags and coupon
// go back to their resting values. The offer and the chosen unit survive for the next opening.
void PLVPurchaseManager::hideAllViews() {
    if (!m_target)
        return;
    // A first panel may still be waiting for its delayed slide-in; without this it could appear
    // after the flow has ended.
    m_slideIn.cancel();
    // Must be asked before the status becomes Idle, because getCurrentViewController() answers
    // null outside Buying.
    PLVSlidePanelBaseViewController* current = getCurrentViewController();
    if (current) {
        current->slideOutFromViewController(m_target, transView(), !m_notShowMask);
        // It finishes leaving (and hears that it has) under the screen, which it belongs to until then.
        current->setParent(m_target);
        after(kPanelLeaving, current, [current] { current->deleteLater(); });
    }
    removeAllSubViewControllers(current);
    m_backToRechargeMethodSelectionView = false;
    m_couponRequestStart = false;
    if (m_status == Status::Buying && !m_miguMode) {
        logBuyFlow(kClickHideBuy);
        PLVUserStatisticManager::sharedInstance().endLogPageView(kPageBuy);
    }
    m_status = Status::Idle;
    // From here on, replies sent under the old number are ignored by the callbacks that compare
    // it.
    ++m_flow;
}

// Clears the fields for all five panels and schedules the panels for deletion, except the one
// passed in, which is still sliding out and is deleted by hideAllViews() later. With the fields
// empty, the next flow makes fresh panels.
void PLVPurchaseManager::removeAllSubViewControllers(const PLVSlidePanelBaseViewController* leaving) {
    const auto drop = [leaving](auto& field) {
        if (auto* panel = field.data(); panel && panel != leaving && panel->parent())
            panel->deleteLater();
        field.clear();
    };
    drop(m_buyViewController);
    drop(m_rechargeViewController);
    drop(m_rechargeMethodViewController);
    drop(m_batchSelectViewController);
    drop(m_couponSelectViewController);
    // The mask goes once the last panel is out; a new flow lays a new one.
    if (PLVSlidePanelTransView* mask = m_prTransView) {
        after(leaving ? kPanelLeaving : Duration(0), mask, [mask] {
            mask->removeFromSuperview();
            mask->deleteLater();
        });
    }
    m_prTransView.clear();
    // This clears kDeclined as well, so refusing a coupon holds for one flow only.
    m_beanCouponId = CouponId::kNone;
}

// --- Panels ---

bool PLVPurchaseManager::isVisible(const PLVSlidePanelBaseViewController* panel) const {
    return panel && panel->isShown();
}

// Finds the panel the reader is looking at. If several report that they are shown, the first in
// this order is taken, with the buy panel ahead of the rest. Outside Buying the answer is null,
// even while a panel is still sliding out.
PLVSlidePanelBaseViewController* PLVPurchaseManager::getCurrentViewController() const {
    if (m_status != Status::Buying)
        return nullptr;
    for (PLVSlidePanelBaseViewController* panel :
         {static_cast<PLVSlidePanelBaseViewController*>(m_buyViewController.data()),
          m_rechargeMethodViewController.data(), m_rechargeViewController.data(),
          static_cast<PLVSlidePanelBaseViewController*>(m_couponSelectViewController.data()),
          static_cast<PLVSlidePanelBaseViewController*>(m_batchSelectViewController.data())}) {
        if (isVisible(panel))
            return panel;
    }
    return nullptr;
}

PLVSlidePanelTransView* PLVPurchaseManager::transView() {
    if (!m_prTransView)
        m_prTransView = new PLVSlidePanelTransView(screenBounds());
    return m_prTransView;
}

// Brings a panel on screen: with a delay and the mask when none is there yet, otherwise over the
// present one. Callers configure the panel first, as nothing here fills it.
void PLVPurchaseManager::showPurchaseBaseViewController(PLVSlidePanelBaseViewController* panel, bool byPush) {
    if (!panel || !m_target)
        return;
    PLVSlidePanelBaseViewController* current = getCurrentViewController();
    if (!current) {
        // The conditions are tested again when the delay is over, because the panel, the target or
        // the flow may be gone by then.
        m_slideIn = after(kSlideInDelay, this, [this, panel = QPointer(panel)] {
            if (panel && m_target && m_status != Status::Idle)
                panel->slideIntoViewController(m_target, transView(), !m_notShowMask);
        });
        return;
    }
    // This must come before the delegates are taken away, or a panel shown a second time would
    // lose its own and fall silent.
    if (current == panel)
        return;
    // The panel underneath is heard again once it is configured to come back.
    if (current == m_buyViewController)
        m_buyViewController->setDelegate({});
    else if (current == m_batchSelectViewController)
        m_batchSelectViewController->setDelegate({});
    else if (current == m_couponSelectViewController)
        m_couponSelectViewController->setDelegate({});
    // The panel may still hang in the screen from an earlier showing; it is taken out of there
    // before being added on top again.
    if (panel->view()->superview())
        panel->view()->removeFromSuperview();
    panel->removeFromParent();
    // Pushing is for a step deeper, to a chooser or a recharge panel. The buy panel, and the
    // channel chooser on the way back, are shown without it.
    if (byPush)
        panel->pushIntoViewController(m_target, current, transView(), !m_notShowMask);
    else
        panel->showInViewController(m_target, current, transView(), !m_notShowMask);
}

void PLVPurchaseManager::unavailable() const {
    PLVToastManager::showNoticeToastWithName("StringPurchaseNotAvailable", PLVToastMark::Error);
}

// Returns the flow's buy panel, making it on first need. The partner mode is looked at only when
// the panel is made. The result is null when no panel can be made, and callers have to test for
// that.
PLVBuyPanel* PLVPurchaseManager::ensureBuyViewController() {
    if (!m_buyViewController) {
        m_buyViewController =
            m_miguMode ? port<PartnerPurchasePanels>().makeBuyPanel() : port<PurchasePanelMaker>().makeBuyPanel();
        if (m_buyViewController) {
            m_buyViewController->setParent(this);
            m_buyViewController->view()->setFrame(screenBounds());
        }
    }
    return m_buyViewController;
}

PLVBatchSelectPanel* PLVPurchaseManager::ensureBatchSelectViewController() {
    if (!m_batchSelectViewController) {
        m_batchSelectViewController = port<PurchasePanelMaker>().makeBatchSelectPanel();
        if (m_batchSelectViewController)
            m_batchSelectViewController->setParent(this);
    }
    return m_batchSelectViewController;
}

// Writes the flow's whole state into the buy panel. It does nothing while there is no panel, so a
// reply may call it without knowing what is on screen.
void PLVPurchaseManager::configureBuyViewController() {
    PLVBuyPanel* panel = m_buyViewController;
    if (!panel)
        return;
    panel->configBookPageCover(getBookCoverImageView());
    panel->configWithModel(m_batchBuyModel, m_batchBuyIndex, m_beanCouponId, m_purchaseType);
    panel->setIsRequestCoupon(m_couponRequestStart);
    panel->setDelegate(delegateOf<PLVBuyViewControllerDelegate>(delegateObject()));
    panel->configDisplayMode(m_isNight);
}

void PLVPurchaseManager::configureBatchSelectViewController() {
    PLVBatchSelectPanel* panel = m_batchSelectViewController;
    if (!panel)
        return;
    auto delegate = delegateOf<PLVBatchSelectViewControllerDelegate>(delegateObject());
    // If the delegate object does not take this chooser's reports, the manager hears them itself
    // in batchSelectResult().
    panel->setDelegate(delegate ? delegate : WeakDelegate<PLVBatchSelectViewControllerDelegate>(this, this));
    panel->configureDataModel(m_batchBuyModel, m_batchBuyIndex);
    panel->setMiguMode(m_miguMode);
    panel->configDisplayMode(m_isNight);
}

void PLVPurchaseManager::configureCouponViewController() {
    PLVBeanCouponSelectPanel* chooser = m_couponSelectViewController;
    if (!chooser)
        return;
    const auto delegate = delegateOf<PLVBeanCouponSelectViewControllerDelegate>(delegateObject());
    // The same fallback as for the batch chooser; the reports then arrive in
    // beanCouponSelectResult().
    chooser->setDelegate(delegate ? delegate : WeakDelegate<PLVBeanCouponSelectViewControllerDelegate>(this, this));
    // Without an offer the chooser gets an empty list. The last argument tells it that the coupons
    // are still being asked for.
    chooser->configureWithType(PLVBeanCouponSelectPanel::kTypePurchase,
                               m_batchBuyModel ? m_batchBuyModel->beanInfo : QList<BeanCouponPtr>(), m_beanCouponId,
                               m_couponRequestStart);
    chooser->configDisplayMode(m_isNight);
}

// The panel on top shows the offer as it is now; the channel chooser lists channels, which an offer does not change.
void PLVPurchaseManager::configureCurrentViewController() {
    if (m_status != Status::Buying)
        return;
    if (isVisible(m_buyViewController)) {
        configureBuyViewController();
    } else if (isVisible(m_rechargeViewController)) {
        m_rechargeViewController->configCurTitle(m_miguMode ? localized("StringMiguRechargeTitle") : titleText());
        m_rechargeViewController->configDisplayMode(m_isNight);
    } else if (isVisible(m_couponSelectViewController)) {
        configureCouponViewController();
    } else if (isVisible(m_batchSelectViewController)) {
        configureBatchSelectViewController();
    }
}

// Shows the buy panel at once and, if the offer has no coupon list yet, asks for one and fills the
// panel again when the answer comes.
void PLVPurchaseManager::showBuyViewWithRefreshBalanceNotice(bool refresh) {
    if (m_bookID.isEmpty() || !m_target || m_status != Status::Buying)
        return;
    if (!ensureBuyViewController()) {
        unavailable();
        return hideAllViews();
    }
    // The partner's purchases take no coupons.
    if (!m_miguMode && (!m_batchBuyModel || !m_batchBuyModel->hasBeanInfoList)) {
        // Set before the request, because without a network the callback runs inside the call and
        // clears it. Set afterwards, the flag would stay on and the panel would wait for good.
        m_couponRequestStart = true;
        // Copies for the callback to compare with the members, which it reads through this and
        // which may have changed by then. A reply that no longer fits leaves the waiting flag
        // alone, since a newer request may have set it.
        const quint64 flow = m_flow;
        const QString bookId = m_bookID;
        const qint64 purchaseType = m_purchaseType;
        staticGetMatchTickeInfoForBook(
            m_bookID, m_purchaseType, this, [=, this](const BatchBuyPtr& coupons, OfferResult result) {
                // A reply for a flow that has closed, or moved to another book, is not this one's.
                if (flow != m_flow || bookId != m_bookID || purchaseType != m_purchaseType)
                    return;
                m_couponRequestStart = false;
                if (result == OfferResult::Received && coupons && coupons->hasBeanInfoList && m_batchBuyModel) {
                    // A reader who declined coupons keeps that choice; otherwise the coupon the
                    // server proposes is taken, while the list itself is updated in both cases.
                    if (m_beanCouponId != CouponId::kDeclined)
                        m_beanCouponId = jsonInteger(coupons->beanId);
                    m_batchBuyModel->updateBeanInfoWithModel(coupons);
                }
                // Whatever the answer, a chooser that is open stops waiting for it.
                configureCouponViewController();
                configureBuyViewController();
            });
    }
    configureBuyViewController();
    showPurchaseBaseViewController(m_buyViewController, false);
    m_buyViewController->autoShowRefreshBalanceNotice(refresh);
}

void PLVPurchaseManager::showBatchSelectView() {
    if (!m_target || m_status != Status::Buying)
        return;
    if (!ensureBatchSelectViewController()) {
        // Without the chooser the reader still buys the chapter by itself.
        updateBatchSelectedIndex(BatchIndex::kSingleChapter);
        return showBuyView();
    }
    configureBatchSelectViewController();
    showPurchaseBaseViewController(m_batchSelectViewController, true);
}

void PLVPurchaseManager::showCouponSelectView() {
    if (!m_target || m_status != Status::Buying)
        return;
    if (!m_couponSelectViewController) {
        m_couponSelectViewController = port<PurchaseCouponPanels>().makeCouponChooser();
        // The purchase goes on without a chooser: the present panel stays and the flow is not
        // closed.
        if (!m_couponSelectViewController)
            return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
        m_couponSelectViewController->setParent(this);
    }
    configureCouponViewController();
    showPurchaseBaseViewController(m_couponSelectViewController, true);
}

// Goes one step back from a recharge panel. The flag is used up here: after a channel was picked,
// the first step back leads to the channel chooser and the next one to the buy panel.
void PLVPurchaseManager::backToUpperView() {
    if (m_backToRechargeMethodSelectionView && m_rechargeMethodViewController) {
        m_backToRechargeMethodSelectionView = false;
        return showPurchaseBaseViewController(m_rechargeMethodViewController, false);
    }
    showBuyView();
}

// Builds the recharge title from two texts. A whole book goes by the purchase type whatever the
// index is; for chapters, an index other than the single one, the unchosen state included, gives
// the text for selected chapters.
QString PLVPurchaseManager::titleText() const {
    const char* what = m_purchaseType == kWholeBook                    ? "StringPurchaseCurrentBook"
                       : m_batchBuyIndex == BatchIndex::kSingleChapter ? "StringPurchaseCurrentChapterInTitle"
                                                                       : "StringPurchaseCurrentSelectedChapters";
    return localized("StringPurchaseRechargeToBuy") + localized(what);
}

// --- Choices ---

void PLVPurchaseManager::updateBatchSelectedIndex(qint64 index) {
    if (const BatchItemPtr unit = m_batchBuyModel ? m_batchBuyModel->getItemByIndex(index) : nullptr) {
        m_batchBuyIndex = unit->index;
        if (m_beanCouponId != CouponId::kDeclined)
            m_beanCouponId = unit->beanId;
        return;
    }
    // No unit has this index. If the single chapter was asked for, or there is nothing besides it,
    // that is the choice; otherwise the choice is left open, which makes the next opening start
    // with the chooser.
    const bool onlySingle =
        !m_batchBuyModel || index == BatchIndex::kSingleChapter || !m_batchBuyModel->hasBatchItemExceptSingle();
    m_batchBuyIndex = onlySingle ? BatchIndex::kSingleChapter : BatchIndex::kNoneChosen;
    if (m_beanCouponId != CouponId::kDeclined)
        m_beanCouponId = CouponId::kNone;
}

// Accepts an id only if the offer has that coupon. kDeclined is kept as the reader's refusal, and
// an unknown id becomes kNone.
void PLVPurchaseManager::updateCouponID(qint64 couponId) {
    if (couponId != CouponId::kNone && m_batchBuyModel && m_batchBuyModel->getBeanCouponById(couponId))
        m_beanCouponId = couponId;
    else
        m_beanCouponId = couponId == CouponId::kDeclined ? CouponId::kDeclined : CouponId::kNone;
}

// --- Server data of the open flow ---

void PLVPurchaseManager::autoPurchase(std::function<void(PLVBuyResult, const QStringList&)> completion) {
    // The buy panel carries out the purchase, so without one the answer is Failed at once. The
    // completion is called unchecked here and must not be empty.
    if (!m_buyViewController)
        return completion(PLVBuyResult::Failed, {});
    m_buyViewController->tryAutoPurchaseForModel(m_batchBuyModel, std::move(completion));
}

// Renews the data of the open flow. A whole book needs only its coupons; a chapter gets its full
// offer again. The book, chapter and flow number are noted first, so an answer that comes after a
// change is dropped.
void PLVPurchaseManager::tryUpdateBatchInfo() {
    const quint64 flow = m_flow;
    const QString bookId = m_bookID;
    const qint64 chapterId = m_chapterID;
    const auto stillOpen = [=, this] { return flow == m_flow && bookId == m_bookID && chapterId == m_chapterID; };
    if (m_purchaseType == kWholeBook) {
        return staticGetMatchTickeInfoForBook(m_bookID, kWholeBook, this,
                                              [=, this](const BatchBuyPtr& coupons, OfferResult result) {
                                                  if (!stillOpen() || result != OfferResult::Received || !coupons ||
                                                      !coupons->hasBeanInfoList || !m_batchBuyModel)
                                                      return;
                                                  if (m_beanCouponId != CouponId::kDeclined)
                                                      m_beanCouponId = jsonInteger(coupons->beanId);
                                                  m_batchBuyModel->updateBeanInfoWithModel(coupons);
                                                  configureCouponViewController();
                                                  configureBuyViewController();
                                              });
    }
    staticGetBatchBuyInfoForBook(m_bookID, m_chapterID, this, [=, this](const BatchBuyPtr& offer, OfferResult result) {
        // Besides the flow, the offer itself must name this book and chapter, so an answer about
        // something else is not merged into the present offer.
        if (!stillOpen() || result != OfferResult::Received || !offer || offer->bookId != m_bookID ||
            !offer->batchInfo || jsonInteger(offer->batchInfo->chapterId) != m_chapterID)
            return;
        // The present offer is updated in place where it accepts the new one; otherwise the new
        // one replaces it.
        if (!m_batchBuyModel || !m_batchBuyModel->updateWithModel(offer))
            m_batchBuyModel = offer;
        // Passing the offer through here applies the member's discount to the new figures, keeps
        // the chosen unit if it still exists and refreshes the panel on top.
        updateBatchModelForCurrentChapter(m_batchBuyModel, m_batchBuyIndex);
    });
}

// --- Recharge ---

void PLVPurchaseManager::showRechargeView() {
    logRechargePageView();
    if (!m_target || m_status != Status::Buying)
        return;
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView();

    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        // The login may take long enough for the flow to be closed, so the status is tested a
        // second time.
        if (m_status != Status::Buying)
            return;
        if (!PLVAppInfoManager::sharedInstance().needReleaseToUse()) {
            noteStraightToRecharge();
            return m_miguMode ? pushMiguRechargePanel() : pushRechargePanel(kStoreChannel, false);
        }
        PLVToastManager::showIndicatorToastWithName("StringToastLoading", nullptr, true);
        const quint64 flow = m_flow;
        staticFetchRechargeMethods(this, [this, flow](const std::optional<RechargeMethods>& methods) {
            // Comes before the flow is compared; the other way round, a flow closed while loading
            // would leave the indicator on screen.
            PLVToastManager::dismissToast();
            if (flow != m_flow)
                return;
            // The server no longer accepts the login. Once it is renewed the whole path starts
            // again, network check included.
            if (methods && methods->needLogin)
                return PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { showRechargeView(); });
            if (methods && methods->status == RechargeMethods::kSuccess)
                return showRechargeMethods(*methods);
            rechargeMethodsRefused();
        });
    });
}

void PLVPurchaseManager::logRechargePageView() {
    auto& statistics = PLVUserStatisticManager::sharedInstance();
    // Begun and ended in one go: this counts the entry, not the time spent on the panel.
    statistics.beginLogPageView(kPageRecharge);
    statistics.endLogPageView(kPageRecharge);
}

void PLVPurchaseManager::noteRechargeChannelsShown(bool hasThirdPartyPay) {
    Analytics::event(hasThirdPartyPay ? "70011" : "70012");
    PLVUserStatisticManager::sharedInstance().clickCommon(
        hasThirdPartyPay ? kClickChannelsWithOutside : kClickChannelsStoreOnly, kPageRecharge);
}

void PLVPurchaseManager::rechargeMethodsRefused() const {
    PLVToastManager::showNoticeToastWithName("StringPruchaseGetRechargeMethodSelectErr", PLVToastMark::Error);
}

void PLVPurchaseManager::noteStraightToRecharge() const {
    Analytics::event("70018");
    PLVUserStatisticManager::sharedInstance().clickCommon(kClickAutoToRecharge, kPageRecharge);
}

// Chooses the next panel by what the server allows. No channel is a refusal, a single one opens
// its recharge panel directly, and two or more bring up the chooser.
void PLVPurchaseManager::showRechargeMethods(const RechargeMethods& methods) {
    // A partner book is recharged at the partner, when the server lets this user pay there.
    if (m_miguMode) {
        if (!methods.enableMiguPay)
            return rechargeMethodsRefused();
        noteStraightToRecharge();
        return pushMiguRechargePanel();
    }
    if (methods.channels.isEmpty())
        return rechargeMethodsRefused();
    if (methods.channels.size() == 1) {
        if (methods.channels.first() == RechargeMethods::kUnknownChannel)
            return rechargeMethodsRefused();
        noteStraightToRecharge();
        // The reader has seen no chooser, so the products-only flag is false here. The way back
        // leads to the buy panel, as nothing marks a chooser to return to.
        return pushRechargePanel(methods.channels.first(), false);
    }
    // Leaving the chooser is the target's to hear, as leaving a recharge panel is: back returns to the purchase. One
    // chooser serves the whole flow; a later need gives it the channels and looks of that moment.
    const auto leaving = delegateOf<PLVRechargeInvokeViewControllerDelegate>(delegateObject());
    if (m_rechargeMethodViewController &&
        port<PurchaseRechargePanels>().configChannelChooser(m_rechargeMethodViewController, methods.channels,
                                                            titleText(), m_isNight, leaving)) {
        noteRechargeChannelsShown(methods.hasThirdPartyPay);
        return showPurchaseBaseViewController(m_rechargeMethodViewController, true);
    }
    // The callbacks hold this object through a QPointer, because the chooser may outlive it: the
    // destructor leaves a shown panel to its screen.
    m_rechargeMethodViewController = port<PurchaseRechargePanels>().makeChannelChooser(
        methods.channels, titleText(), m_isNight, leaving,
        [self = QPointer(this)](int channel) {
            if (self)
                self->didSelectRechargeChannel(channel);
        },
        [self = QPointer(this)] {
            if (self)
                self->rechargeMethodSelectionCanceled(false);
        });
    if (!m_rechargeMethodViewController)
        return PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    m_rechargeMethodViewController->setParent(this);
    noteRechargeChannelsShown(methods.hasThirdPartyPay);
    showPurchaseBaseViewController(m_rechargeMethodViewController, true);
}

void PLVPurchaseManager::pushRechargePanel(int channel, bool productsOnly) {
    // One recharge panel serves the flow, as one chooser does; the partner's panel makes way for it.
    if (m_rechargeViewController &&
        port<PurchaseRechargePanels>().configRechargePanel(
            m_rechargeViewController, channel, titleText(), m_isNight,
            delegateOf<PLVRechargeInvokeViewControllerDelegate>(delegateObject()), productsOnly))
        return showPurchaseBaseViewController(m_rechargeViewController, true);
    // deleteLater() lets the old panel live until control is back in the event loop, so a call
    // that came from it can still finish.
    if (m_rechargeViewController)
        m_rechargeViewController->deleteLater();
    m_rechargeViewController = port<PurchaseRechargePanels>().makeRechargePanel(
        channel, titleText(), m_isNight, delegateOf<PLVRechargeInvokeViewControllerDelegate>(delegateObject()),
        productsOnly);
    if (!m_rechargeViewController)
        return PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    m_rechargeViewController->setParent(this);
    showPurchaseBaseViewController(m_rechargeViewController, true);
}

// A partner book is recharged on the partner's own pages, in a panel that reports to the target.
void PLVPurchaseManager::pushMiguRechargePanel() {
    if (m_rechargeViewController)
        m_rechargeViewController->deleteLater();
    m_rechargeViewController = port<PartnerRechargePages>().makePartnerRechargePanel(
        localized("StringMiguRechargeTitle"), m_isNight, delegateOf<MiguRechargeDelegate>(delegateObject()));
    if (!m_rechargeViewController)
        return PLVToastManager::showNoticeToastWithName("StringRechargeNotAvailable", PLVToastMark::Error);
    m_rechargeViewController->setParent(this);
    showPurchaseBaseViewController(m_rechargeViewController, true);
}

void PLVPurchaseManager::didSelectRechargeChannel(int channel) {
    if (m_status != Status::Buying)
        return;
    // Remembers that a chooser lies underneath, for backToUpperView() to return to.
    m_backToRechargeMethodSelectionView = true;
    // The chooser said what the channel offers; the panel shows the products alone.
    pushRechargePanel(channel, true);
}

void PLVPurchaseManager::rechargeMethodSelectionCanceled(bool backToMonthly) {
    // Going back to a membership's panel is that flow's to do; the chapter's purchase ends.
    if (!backToMonthly)
        hideAllViews();
}

// --- The monthly hint ---

PLVUtilAlertView* PLVPurchaseManager::showMonthlyAlert(const std::optional<MonthlyPackage>& package, int tag,
                                                       MonthlyAlertOptions options) {
    QString bookLine;
    if (options.testFlag(MonthlyAlertOption::BookLine)) {
        bookLine = options.testFlag(MonthlyAlertOption::MemberDiscount)
                       ? localized("StringMonthlyBuyDiscountPrefix") + m_bookName +
                             localized("StringMonthlyBuyDiscountMiddle") +
                             PurchaseMoney::discountFigure(extraDiscount()) +
                             localized("StringMonthlyBuyDiscountSuffix")
                       : localized("StringMonthlyBuyBookNotMonthlyPrefix") + m_bookName +
                             localized("StringMonthlyBuyBookNotMonthlySuffix") +
                             localized(options.testFlag(MonthlyAlertOption::PreferToast)
                                           ? "StringMonthlyBuyBookNotMonthlyAppendFinishedReadPage"
                                           : "StringMonthlyBuyBookNotMonthlyAppendFinished");
    }
    const bool alternative = options.testFlag(MonthlyAlertOption::OtherButtons);
    const auto alertWith = [&](const QString& title, const QString& message, const QString& extra,
                               const QString& cancel, const QStringList& others) {
        auto* alert = new PLVUtilAlertView(m_isNight ? PLVUtilAlertView::Scheme::Night : PLVUtilAlertView::Scheme::Day,
                                           alternative ? 0 : 1);
        alert->setTag(tag);
        // The delegate object is also the context of the connection, so Qt cuts it when that
        // object is deleted. The tag goes along so that one delegate can tell several alerts
        // apart.
        if (const auto delegate = delegateOf<PLVMonthlyAlertDelegate>(delegateObject()))
            QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, delegateObject(),
                             [delegate, tag](int index) {
                                 if (delegate)
                                     delegate->monthlyAlertClickedButtonAtIndex(tag, index);
                             });
        alert->setupWithTitle(title, message, extra, cancel, others);
        return alert;
    };

    if (options.testFlag(MonthlyAlertOption::Succeeded)) {
        QString months;
        QString gift;
        if (package && package->month >= 1) {
            months = PurchaseMoney::monthsText(package->month);
            // The keys are the values of MonthlyGift: 1 for kDays, 4 for kCoupon, 2 for kBeans.
            // Another kind, or an amount below one, adds no gift text; 30 of a known kind gives
            // "+30" followed by its name.
            static const QMap<qint64, const char*> kGifts{
                {1, "StringMonthlyGivenDayCount"}, {4, "StringMoreTabBeanCoupon"}, {2, "StringRechargePageShudou"}};
            if (package->givenAmount >= 1 && kGifts.contains(package->givenType))
                gift = QString("+%1%2").arg(package->givenAmount).arg(localized(kGifts[package->givenType]));
        }
        const QString bought = localized("StringMonthlyHasBuy");
        const QString vip = localized("StringMonthlyMonthVIP");
        // Chinese runs the two halves together, the gift beside the months; words of a Latin script need a space
        // between them, and say the months "of membership" before the gift.
        const bool latin = !bought.isEmpty() && !vip.isEmpty() && bought.back().script() == QChar::Script_Latin &&
                           vip.front().script() == QChar::Script_Latin;
        const QString message =
            latin && !months.isEmpty()
                ? bought + " " + months + " " + localized("StringMonthlyOfMembership") +
                      (gift.isEmpty() ? "" : " " + gift)
                : bought + (months.isEmpty() ? (latin ? " " : "") : " " + months + gift + " ") + vip;
        // The highlighted run must be unbroken. In the Latin form the words "of membership" stand
        // between months and gift, so only the months are marked; otherwise the gift follows
        // directly and is included.
        const qsizetype highlighted = latin ? months.size() : months.size() + gift.size();
        // A toast shows the message alone. When there is a line about the book, the alert is used
        // even if a toast was preferred, so that the line is not lost.
        if (options.testFlag(MonthlyAlertOption::PreferToast) && bookLine.isEmpty()) {
            PLVToastManager::showNoticeToastWithMsg(message, PLVToastMark::Success,
                                                    m_target ? m_target->view() : nullptr);
            return nullptr;
        }
        // The delegate hears only a button's index, and the options change which buttons there
        // are. Whoever handles the click has to know which options the alert was made with.
        PLVUtilAlertView* alert =
            alternative ? alertWith(localized("StringMonthlyPaySuccess"), message, bookLine,
                                    localized("StringCommonConfirmation"), {})
                        : alertWith(localized("StringMonthlyPaySuccess"), message, bookLine,
                                    localized("StringMonthlyGotoMonthlyArea"), {localized("StringToastKnown")});
        // The run starts after the first text and one space: with 4 characters of text, months of
        // 3 and a gift of 4, it begins at 5 and is 7 long, or 3 in the Latin form. Without months
        // there is nothing to mark.
        if (!months.isEmpty())
            alert->setMessageHighlightInRange(bought.size() + 1, highlighted);
        alert->show();
        return alert;
    }
    // Outside a success, the line about the book is the alert's whole message; without it nothing
    // is shown.
    if (bookLine.isEmpty())
        return nullptr;
    const QString title =
        localized(PLVUserManager::sharedInstance().user().monthlyType != MonthlyType::None ? "StringMonthlyRenewTitle"
                                                                                           : "StringMonthlyOpenTitle");
    // The two layouts swap the roles: in the first, going on is passed as the cancel button and
    // cancelling as the other one. The second has cancelling in its usual place and adds a way to
    // the membership's books.
    PLVUtilAlertView* alert =
        alternative
            ? alertWith(title, bookLine, {}, localized("StringMonthlyBuyContinueOpen"),
                        {localized("StringCommonCancel")})
            : alertWith(title, bookLine, {}, localized("StringCommonCancel"),
                        {localized("StringMonthlyBuyContinueOpen"), localized("StringMonthlyBuyViewMonthlyBooks")});
    alert->show();
    return alert;
}

// --- The choosers' reports ---

void PLVPurchaseManager::batchSelectResult(int result, qint64 selectIndex) {
    if (result == kChooserClosed)
        return hideAllViews();
    updateBatchSelectedIndex(selectIndex);
    showBuyView();
}

void PLVPurchaseManager::beanCouponSelectResult(int result, qint64 selectId) {
    if (result == kChooserClosed)
        return hideAllViews();
    // A report that comes after the flow has closed must not set a coupon, or the next flow would
    // begin with it.
    if (m_status != Status::Buying)
        return;
    updateCouponID(selectId);
    showBuyView();
}

} // namespace pelio
