/*
 * Fetches the coupon delivery, keeps it in a property list and shows it as a card on the shelf or
 * store tab, from which the reader can grab the batches. A reply with entries replaces the cached
 * delivery and clears the shown flags; otherwise the cache and the stored flags are used. The end
 * of loading and the end of the launch animation each try the gate, and once it is open the
 * current tab gets its check and the turn is used up. Each tab's flag lives both in memory and in
 * the user's defaults, so a card is not repeated after a restart. A grab passes through login if
 * needed, then ends in the card's success state or a toast.
 */
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsDeliverManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsShowController.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QJsonDocument>

namespace pelio {
namespace {

constexpr const char* kTag = "Handlers/BeanCouponsDeliverManager";
constexpr qint64 kStateAlreadyClaimed = 402;
constexpr auto kToastTime = 2s;

constexpr int kEventGrab = 130001;
constexpr int kEventCancel = 130002;
constexpr int kEventGrabbed = 130003;
constexpr int kEventGrabFailed = 130004;

// Each tab's "shown" flag for the current user. The key keeps the form older versions wrote. Without a user there is
// no flag: it reads as not shown, and nothing is written.
QString shownKey(RootTab tab, const QString& userId) {
    const char* prefix = tab == RootTab::BookShelf ? "kIsBeanCountShowedBookShelf" : "kIsBeanCountShowedBookStore";
    // For user 42 the shelf's key is "kIsBeanCountShowedBookShelfOptional(42)". The word and the
    // brackets are part of the stored key; changing them would lose the flags already saved.
    return QString("%1Optional(%2)").arg(prefix, userId);
}

bool storedShown(RootTab tab) {
    const QString userId = PLVUserManager::sharedInstance().userId();
    return !userId.isEmpty() && UserDefaults::value(shownKey(tab, userId), false).toBool();
}

void storeShown(RootTab tab, bool shown) {
    const QString userId = PLVUserManager::sharedInstance().userId();
    if (!userId.isEmpty())
        UserDefaults::setValue(shownKey(tab, userId), shown);
}

void toast(const QString& text, PLVToastMark mark) {
    PLVToastManager::showNoticeToastWithMsg(text, mark);
    // The dismissal is tied to processOwner() and not to the card, which is often hidden at the
    // same moment as the toast appears.
    after(kToastTime, processOwner(), [] { PLVToastManager::dismissToast(); });
}

} // namespace

// Created on first use and never deleted, so the observers and request callbacks that capture it
// do not outlive it.
PLVBeanCouponsDeliverManager& PLVBeanCouponsDeliverManager::sharedInstance() {
    static auto* manager = new PLVBeanCouponsDeliverManager;
    return *manager;
}

PLVBeanCouponsDeliverManager::PLVBeanCouponsDeliverManager() {
    kLauchAnimationCompleted.observe(this, [this] { lauchAnimationCompleted(); });
    kUserDidLogout.observe(this, [this] { logoutNotify(); });
    // Tells the pop-up manager whether a coupon card is on screen. The pointer is tested first
    // because it is null whenever no card exists.
    PLVPopUpManager::shareInstance().addShowingCheck(
        this, [this] { return m_beanCouponsDeliverVeiwController && m_beanCouponsDeliverVeiwController->isShow(); });
}

// --- Loading ---

void PLVBeanCouponsDeliverManager::getBeanCouponsDeliverList() {
    auto request = std::make_shared<PLVBeanCouponsDeliverRequest>();
    // Success and failure both end in loadSettingCompleted, since the gate waits for loading to
    // finish whatever its result. The delivery and the flags must be settled before that call,
    // because it may show a card at once.
    request->startWithCompletionBlockWithSuccess(
        this,
        [this](PLVBaseRequest& done) {
            const std::optional<QJsonArray> list = static_cast<PLVBeanCouponsDeliverRequest&>(done).deliverList();
            if (list && !list->isEmpty())
                parserJsonToObj(*list);
            if (list && !list->isEmpty() && m_beanCouponsDeliverData) {
                // A fresh delivery shows again, even where an earlier one was shown.
                writeToPlist();
                for (const RootTab tab : {RootTab::BookShelf, RootTab::BookStore})
                    storeShown(tab, false);
                m_isShowedBookShelf = false;
                m_isShowedBookStore = false;
            } else {
                // An empty or unusable reply does not clear the delivery: the cached one is taken
                // up again, together with the flags that say where it was already shown.
                readFromPlist();
                loadShownFlags();
            }
            loadSettingCompleted();
        },
        [this](PLVBaseRequest&) {
            readFromPlist();
            loadShownFlags();
            loadSettingCompleted();
        });
}

void PLVBeanCouponsDeliverManager::loadShownFlags() {
    m_isShowedBookShelf = storedShown(RootTab::BookShelf);
    m_isShowedBookStore = storedShown(RootTab::BookStore);
}

// Replaces the delivery held in memory. An empty list clears it; any other list sets it, even if
// no entry is recognised, and both parts are then empty. Replies and the cache both come through
// here, so they are sorted by the same rules.
void PLVBeanCouponsDeliverManager::parserJsonToObj(const QJsonArray& entries) {
    if (entries.isEmpty()) {
        Log::debug(kTag, "解析完成 返回结果为空");
        m_beanCouponsDeliverData.reset();
        return;
    }
    // Anything that is not an object with a whole number as its type reads as -1, which matches
    // neither kind.
    const auto typeOf = [](const QJsonValue& entry) { return entry.toObject().value("type").toInt(-1); };
    PLVBeanCouponsDeliverModel delivery;
    if (entries.size() == 1) {
        Log::debug(kTag, "解析完成 只有1个反回");
        const QJsonObject entry = entries.first().toObject();
        if (typeOf(entry) == GrabBeanCouponsData::kType)
            delivery.grabBeanCouponsData = GrabBeanCouponsData::fromJson(entry);
        else if (typeOf(entry) == GivenBeanCouponsData::kType)
            delivery.givenBeanCouponsData = GivenBeanCouponsData::fromJson(entry);
    } else {
        // With two or more entries only the first two are looked at, and they must be one of each
        // kind, in either order.
        const int first = typeOf(entries.at(0));
        const int second = typeOf(entries.at(1));
        const bool grabFirst = first == GrabBeanCouponsData::kType && second == GivenBeanCouponsData::kType;
        const bool givenFirst = first == GivenBeanCouponsData::kType && second == GrabBeanCouponsData::kType;
        if (grabFirst || givenFirst) {
            // With types 2 and 1, grabFirst is false, so the batches come from entry 1 and the
            // given coupons from entry 0.
            delivery.grabBeanCouponsData = GrabBeanCouponsData::fromJson(entries.at(grabFirst ? 0 : 1).toObject());
            delivery.givenBeanCouponsData = GivenBeanCouponsData::fromJson(entries.at(grabFirst ? 1 : 0).toObject());
        } else {
            Log::debug(kTag, "解析错误 出现两个type1或两个type2");
        }
        Log::debug(kTag, "解析完成 有2个反回");
    }
    m_beanCouponsDeliverData = delivery;
}

// Without a path or a usable file the delivery in memory stays as it is.
void PLVBeanCouponsDeliverManager::readFromPlist() {
    const QString path = PLVFileManager::sharedInstance().getBeanCouponsDeliverFilePath();
    if (path.isEmpty())
        return;
    const QVariant stored = PropertyList::readOrSetAside(path);
    if (stored.typeId() != QMetaType::QVariantMap)
        return; // no file, or none that this app wrote

    const QJsonObject cache = QJsonObject::fromVariantMap(stored.toMap());
    QJsonArray entries;
    for (const char* part : {"grabBeanCouponsData", "givenBeanCouponsData"})
        if (cache.value(part).isObject())
            entries.append(cache.value(part));
    // The parts were cached with their types, so they can be parsed like the entries of a reply. A
    // cache with neither part gives an empty list, which clears the delivery.
    parserJsonToObj(entries);
}

void PLVBeanCouponsDeliverManager::writeToPlist() {
    writeToPlist(PLVFileManager::sharedInstance().getBeanCouponsDeliverFilePath());
}

// With no delivery in memory nothing is written, and a file from an earlier launch is left alone.
void PLVBeanCouponsDeliverManager::writeToPlist(const QString& path) {
    if (path.isEmpty() || !m_beanCouponsDeliverData)
        return;
    // A failed write is only logged: the delivery can still be shown from memory, but will not be
    // found in the cache after a restart.
    if (!PropertyList::write(path, m_beanCouponsDeliverData->toJson().toVariantMap()))
        Log::error(kTag, "the coupon delivery could not be kept");
}

// --- The gate ---

void PLVBeanCouponsDeliverManager::lauchAnimationCompleted() {
    m_isLauchAnimationCompleted = true;
    checkStateIsOk();
}

void PLVBeanCouponsDeliverManager::loadSettingCompleted() {
    m_isLoadedCompleted = true;
    checkStateIsOk();
}

// Takes the tab that is current now, which may differ from the one that was open when the request
// was sent.
void PLVBeanCouponsDeliverManager::checkStateIsOk() {
    checkStateIsOk(port<Navigator>().currentTabType());
}

// A turn handed over before the delivery or the overlay was ready waits for whichever of them comes last.
void PLVBeanCouponsDeliverManager::checkStateIsOk(RootTab tab) {
    if (!gateIsOpen())
        return;
    // The turn is given up after the check even if the tab had nothing to show, so a later card
    // needs a new turn.
    checkShowNotify(tab);
    setIsPreconditionsOK(false);
}

// Tabs other than these two show no card.
void PLVBeanCouponsDeliverManager::checkShowNotify(RootTab tab) {
    if (tab == RootTab::BookStore)
        checkShowBeanCouponsForBookStore();
    else if (tab == RootTab::BookShelf)
        checkShowBeanCouponsForBookShelf();
}

// The store shows only batches that can be grabbed; given coupons are announced on the shelf
// alone.
void PLVBeanCouponsDeliverManager::checkShowBeanCouponsForBookStore() {
    if (!m_beanCouponsDeliverData || !m_beanCouponsDeliverData->grabBeanCouponsData)
        return;
    const auto& batches = m_beanCouponsDeliverData->grabBeanCouponsData->bookStoreInfo;
    if (!batches || m_isShowedBookStore || batches->isEmpty())
        return;
    showBookStoreGrabNotice();
    // The flag is set in memory as well as stored, because nothing is stored without a user and
    // the card would otherwise return on the next turn.
    m_isShowedBookStore = true;
    storeShown(RootTab::BookStore, true);
}

// The shelf shows its batches when it has any, else the given coupons; one card per delivery either way.
void PLVBeanCouponsDeliverManager::checkShowBeanCouponsForBookShelf() {
    if (!m_beanCouponsDeliverData)
        return;
    const auto& grab = m_beanCouponsDeliverData->grabBeanCouponsData;
    // An empty shelf list does not count as batches: with bookShelfInfo [] and given coupons
    // present, the given card is shown instead.
    if (grab && grab->bookShelfInfo && !m_isShowedBookShelf && !grab->bookShelfInfo->isEmpty()) {
        m_isShowedBookShelf = true;
        storeShown(RootTab::BookShelf, true);
        return showBookShelfGrabNotice();
    }
    // Also reached when the shelf's batches were shown earlier; the flag then keeps the given
    // coupons from following as a second card.
    if (m_isShowedBookShelf || !m_beanCouponsDeliverData->givenBeanCouponsData)
        return;
    m_isShowedBookShelf = true;
    storeShown(RootTab::BookShelf, true);
    showGivenNotice();
}

// --- The cards ---

PLVBeanCouponsShowController* PLVBeanCouponsDeliverManager::prepareCard() {
    // A card that is still up is reused with new content, so initController runs once per card.
    if (!m_beanCouponsDeliverVeiwController) {
        m_beanCouponsDeliverVeiwController = new PLVBeanCouponsShowController(this);
        m_beanCouponsDeliverVeiwController->initController(false);
    }
    return m_beanCouponsDeliverVeiwController;
}

// The member is cleared first, so a second call does nothing and prepareCard can build a new card
// while the old one is still dropping. deleteLater puts off the destruction until control is back
// in the event loop, since this is called from the card's own button handlers.
void PLVBeanCouponsDeliverManager::hideCard() {
    // The card leaves by itself; its views stay until their drop has ended.
    if (PLVBeanCouponsShowController* card = std::exchange(m_beanCouponsDeliverVeiwController, nullptr)) {
        card->animateDropDownHide();
        card->deleteLater();
    }
}

void PLVBeanCouponsDeliverManager::showBookShelfGrabNotice() {
    // Requires a delivery; checkShowBeanCouponsForBookShelf has made sure of it before calling.
    const PLVBeanCouponsDeliverModel& delivery = *m_beanCouponsDeliverData;
    showGrabNotice(delivery.getShelfBatchsNumber(), delivery.getShelfBatchsSum(),
                   delivery.getShelfBatchs().value_or(QList<qint64>()), delivery.getBookShelfUrlString());
}

void PLVBeanCouponsDeliverManager::showBookStoreGrabNotice() {
    const PLVBeanCouponsDeliverModel& delivery = *m_beanCouponsDeliverData;
    showGrabNotice(delivery.getStoreBatchsNumber(), delivery.getStoreBatchsSum(),
                   delivery.getStoreBatchs().value_or(QList<qint64>()), delivery.getBookStoreUrlString());
}

// The handlers hold their own copies of the ids, the sum and the url, because the delivery may be
// replaced while the card is up.
void PLVBeanCouponsDeliverManager::showGrabNotice(qint64 number, qint64 sum, const QList<qint64>& batchs,
                                                  const std::optional<QString>& url) {
    const auto cancel = [this] {
        // Lets another grab start at once. The request already sent is not called off here, so its
        // reply may still reach grabReplied after the card has gone.
        m_isGrabNetworking = false;
        Log::debug(kTag, "点取消");
        reportClick(kEventCancel, Stat::Click_GrabBeanCoupons_Cancel, Stat::PageView_GrabBeanCoupons);
        hideCard();
    };
    const auto gotoPage = [this, url] {
        Log::debug(kTag, "点跳转");
        hideCard();
        NavigationController* navigation = port<Navigator>().mainNavViewController();
        // Without a url, with an empty one or without a navigation controller the button opens the
        // store tab instead, so a missing list and a missing page end the same way.
        if (url && !url->isEmpty() && navigation)
            navigation->pushViewController(
                new PLVPublicBookBasedWebViewController(localized("StringHomeTabBookStore"), *url));
        else
            port<Navigator>().GotoBookStore(true);
    };
    prepareCard()->showGrabNotice(
        number, sum, [this, batchs, sum] { grab(batchs, sum); }, cancel, gotoPage);
}

void PLVBeanCouponsDeliverManager::showGivenNotice() {
    const PLVBeanCouponsDeliverModel& delivery = *m_beanCouponsDeliverData;
    // These coupons are already in the account, so neither button sends a request: one opens the
    // store, the other just closes the card.
    prepareCard()->showGivenNotice(
        delivery.getGivenNumber(), delivery.getGivenSum(),
        [this] {
            port<Navigator>().GotoBookStore(true);
            hideCard();
        },
        [this] { hideCard(); });
}

// --- Grabbing ---

void PLVBeanCouponsDeliverManager::grab(const QList<qint64>& batchs, qint64 amount) {
    Log::debug(kTag, "点领取");
    // Reported before the login and repeat checks, so presses that send no request are counted
    // too.
    reportClick(kEventGrab, Stat::Click_GrabBeanCoupons_Get, Stat::PageView_GrabBeanCoupons);
    if (m_beanCouponsDeliverVeiwController)
        m_beanCouponsDeliverVeiwController->changeStateToNormal();

    auto& users = PLVUserManager::sharedInstance();
    // Tested before m_isGrabNetworking is set; otherwise leaving for the login screen would keep
    // the flag raised with no request to lower it.
    if (users.shouldLogin()) {
        hideCard();
        // The tab may show its card again once the reader is back from the login screen with a new turn.
        const RootTab tab = port<Navigator>().currentTabType();
        // Only the flag in memory is lowered; the stored one is not touched.
        if (tab == RootTab::BookShelf)
            m_isShowedBookShelf = false;
        else if (tab == RootTab::BookStore)
            m_isShowedBookStore = false;
        return users.showLoginView(PLVUserLoginVCShowType::Present, port<Navigator>().mainViewController(), this,
                                   [this](PLVLoginResult) { loginClose(); });
    }
    if (m_isGrabNetworking)
        return; // one grab at a time
    // Both outcomes of the request clear this before anything else; if one did not, later presses
    // would be ignored.
    m_isGrabNetworking = true;
    Log::debug(kTag, "@@请求代金券");
    auto request = std::make_shared<PLVBeanCouponsGrabRequest>(batchs);
    request->startWithCompletionBlockWithSuccess(
        this,
        [this, amount](PLVBaseRequest& done) {
            auto& reply = static_cast<PLVBeanCouponsGrabRequest&>(done);
            // State and data are passed separately because a reply that says the coupons were
            // already claimed carries its meaning in the state alone. The amount is the card's
            // sum, kept for the toast.
            grabReplied(reply.responseBusinessState(), reply.responseBusinessObject(), amount);
        },
        [this](PLVBaseRequest&) { grabFailed(); });
}

void PLVBeanCouponsDeliverManager::grabReplied(std::optional<qint64> state, const std::optional<QJsonObject>& data,
                                               qint64 amount) {
    m_isGrabNetworking = false;
    // An empty state never equals the constant, so a reply without one goes on to be judged by its
    // data.
    if (state == kStateAlreadyClaimed) {
        hideCard();
        Log::debug(kTag, "您已经领取过了!");
        toast(localized("StringToastHadReceiveCouponFailed"), PLVToastMark::Error);
        reportClick(kEventGrabFailed, Stat::State_GrabBeanCoupons_Failed, Stat::PageView_GrabBeanCoupons);
        return;
    }
    // Without data the member keeps what an earlier grab left there, which is why the next test
    // looks at data before reading it.
    if (data)
        m_beanCouponsGrabData = PLVBeanCouponsGrabModel::fromJson(*data);
    // A reply that does not say how many were claimed claimed none.
    if (!data || m_beanCouponsGrabData->successCount.value_or(0) == 0) {
        Log::debug(kTag, "领取失败");
        toast(localized("StringToastReceiveCouponFailed"), PLVToastMark::Error);
        hideCard();
        reportClick(kEventGrabFailed, Stat::State_GrabBeanCoupons_Failed, Stat::PageView_GrabBeanCoupons);
        return;
    }
    // The reader may have closed the card while the request ran. A card still attached to a view
    // changes to its success state and stays up; otherwise a toast gives the news, with the amount
    // set between its two texts.
    PLVBeanCouponsShowController* card = m_beanCouponsDeliverVeiwController;
    if (card && card->allBackView() && card->allBackView()->superview())
        card->changeStateToSuccess();
    else
        toast(localized("StringToastCongratulate") + QString::number(amount) +
                  localized("StringToastCouponIsInAccount"),
              PLVToastMark::Success);
    reportClick(kEventGrabbed, Stat::State_GrabBeanCoupons_Success, Stat::PageView_GrabBeanCoupons);
}

// Reached when the request itself fails, so there is no state or data to judge.
void PLVBeanCouponsDeliverManager::grabFailed() {
    m_isGrabNetworking = false;
    Log::debug(kTag, "领取失败");
    toast(localized("StringToastReceiveCouponFailed"), PLVToastMark::Error);
    hideCard();
}

void PLVBeanCouponsDeliverManager::loginClose() {
    // Must come before the flag is raised again: grab lowered it, and this check could not show
    // the tab's card if it already read as shown. The login result plays no part here.
    checkStateIsOk();
    const RootTab tab = port<Navigator>().currentTabType();
    if (tab == RootTab::BookShelf)
        m_isShowedBookShelf = true;
    else if (tab == RootTab::BookStore)
        m_isShowedBookStore = true;
}

} // namespace pelio
