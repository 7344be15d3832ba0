/*
 * Carries a purchase from a page's button to the chapter shown again: login check, panels, result,
 * then the data hub is marked or asked anew before the chapter is reopened. The panels answer
 * through the delegate methods, and the membership flow through a notice set on it. Book and
 * chapter are read from the shared hub at the moment of use, so most callbacks first check that
 * the reader is still showing. A change of user runs in two steps, one that closes the panels and
 * notes what was open, and one that reloads once the new user's data is there.
 */
#include "Reader/Root/ReaderPurchases.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Content/PartnerContent.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseConnections.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderListening.h"
#include "Reader/Root/ReaderMenu.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

#include <cmath>

namespace pelio {
namespace {

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// Order and duplicates are kept. Text that is not a number becomes 0 rather than being dropped, so
// "12", "x" gives 12, 0.
QList<qint64> idsOf(const QStringList& chapterIds) {
    QList<qint64> ids;
    for (const QString& id : chapterIds)
        ids.append(id.toLongLong());
    return ids;
}

} // namespace

ReaderPurchases::ReaderPurchases(NVKRootViewController& root) : QObject(&root), m_root(root) {
    kLoginLogoutUserDidChanged.observe(this, [this] { responseLoginLogoutUserDidChange(); });
    // Only once the new user's shelf and records are loaded can the book be theirs.
    kUserDidChangedWithDataUpdated.observe(this, [this](const QString&) { reloadForNewUser(); });
}

// Calling this creates the coordinator when there is none. Methods that only want to close or
// update existing panels test m_purchaseManager instead, so that they don't make one just to hide
// it.
PLVPurchaseManager& ReaderPurchases::purchaseManager() {
    if (!m_purchaseManager) {
        m_purchaseManager = new PLVPurchaseManager(this);
        m_purchaseManager->setTargetController(&m_root);
        m_purchaseManager->setDelegateObject(this);
        m_purchaseManager->setIsNight(m_root.getThemeManager().isNightMode());
        m_purchaseManager->setNotShowMask(true);
        // The menu closes its panels before it opens.
        setReaderPurchaseManager(m_purchaseManager);
        // Must come after m_purchaseManager is set: the call returns early while the pointer is
        // null, and the cover and the kind of book would not reach the new coordinator.
        initBookInfoForPurchaseManager();
    }
    return *m_purchaseManager;
}

void ReaderPurchases::initBookInfoForPurchaseManager() {
    // Stored before the early return, so that the user is known even when no panel has been needed
    // yet. Both user-change handlers compare against this id.
    m_readerUserId = PLVUserManager::sharedInstance().userId();
    if (!m_purchaseManager)
        return;
    if (ImageView* cover = m_purchaseManager->getBookCoverImageView())
        hub().setCoverImageForImageView(cover);
    m_purchaseManager->setMiguMode(hub().isMiguBook());
}

// First step of a user change. It leaves m_readerUserId as it is on purpose of the second step:
// reloadForNewUser() returns at once if the ids already match.
void ReaderPurchases::responseLoginLogoutUserDidChange() {
    if (!m_root.isShowing() || PLVUserManager::sharedInstance().userId() == m_readerUserId)
        return;
    // What the page offers was for the user before; the new user gets the same purchase again with their own terms.
    if (m_purchaseAtUserChange == PageCreateOption::None)
        m_purchaseAtUserChange = purchaseInProgress();
    // Closing has to follow purchaseInProgress(), which reads its answer from these same two
    // objects. The check for None above keeps the first purchase noted if the user changes again
    // before the reload has taken it.
    if (m_purchaseManager)
        m_purchaseManager->hideAllViews();
    if (m_monthlyFlow)
        m_monthlyFlow->close();
    if (m_root.isAudioBookMode())
        port<ReaderListening>().audioBookExit();
    // After a logout there is no user whose data could be waited for, so the reader leaves from
    // here.
    if (!PLVUserManager::sharedInstance().isLogin())
        onMain(this, [this] { m_root.goToBookShelf(); });
}

// Second step of a user change. It leads either to the same chapter opened again or to the shelf.
// The book is set up anew for the user only when someone is logged in and a chapter is being read,
// as setNewBookModel() stands last in the condition.
void ReaderPurchases::reloadForNewUser() {
    if (!m_root.isShowing() || PLVUserManager::sharedInstance().userId() == m_readerUserId)
        return;
    // Updated before the chapter is loaded, so that a repeated notice for the same user stops at
    // the check above and starts no second reload.
    m_readerUserId = PLVUserManager::sharedInstance().userId();
    // Takes the noted purchase and clears it in one step; otherwise a later user change would find
    // it still set and reopen a purchase that is long over.
    const PageCreateOption resume = std::exchange(m_purchaseAtUserChange, PageCreateOption::None);
    // Closed again here because a panel may have been opened since the first step.
    if (m_purchaseManager)
        m_purchaseManager->hideAllViews();
    if (m_monthlyFlow)
        m_monthlyFlow->close();
    // The new user reads on in place, with their own catalogue; without a user, or where the book cannot be theirs,
    // the reader closes onto the shelf.
    if (!PLVUserManager::sharedInstance().isLogin() || !hub().readingChapter ||
        !hub().setNewBookModel(hub().readingBook))
        return m_root.goToBookShelf();
    hub().asyncLoadChapter(hub().readingChapter->chapterID, true, this, [this, resume](const ChapterItemPtr& loaded) {
        if (!m_root.isShowing())
            return;
        // A load without a result keeps the chapter item already held, and that one is still
        // tried. The shelf is the way out only when the chapter cannot be shown.
        if (loaded)
            hub().readingChapter = loaded;
        if (!reloadResuming(resume))
            m_root.goToBookShelf();
    });
}

// The membership flow is asked first and so wins over whatever the coordinator reports. A status
// other than Buying or Monthly counts as nothing to resume.
PageCreateOption ReaderPurchases::purchaseInProgress() const {
    if (m_monthlyFlow)
        return PageCreateOption::ResumeMonthly;
    if (!m_purchaseManager)
        return PageCreateOption::None;
    switch (m_purchaseManager->getCurrentPurchaseStatus()) {
    case PLVPurchaseManager::Status::Buying:
        return PageCreateOption::ResumePurchase;
    case PLVPurchaseManager::Status::Monthly:
        return PageCreateOption::ResumeMonthly;
    default:
        return PageCreateOption::None;
    }
}

// The page that shows the chapter again opens the purchase once it is on screen.
bool ReaderPurchases::reloadResuming(PageCreateOption options) {
    EKOReadPageViewControllerDataSource* pages = m_root.pageDataSource();
    if (!hub().readingChapter || !pages || !pages->isOpen())
        return false;
    // Set before gotoChapter(), because the page made for that jump is the one that has to carry
    // the option.
    pages->pageMaker().setCreatePageOptions(options);
    const bool started = m_root.gotoChapter(hub().readingChapter);
    // When no jump started, no page has come to use the option. Left in place, it would open a
    // purchase on some later page that has nothing to do with it.
    if (!started)
        pages->pageMaker().setCreatePageOptions(PageCreateOption::None);
    return started;
}

// Sets the coordinator up for what the hub says is on sale, the single chapter or the whole book.
// False means that there is nothing valid to sell, and the caller then opens no panel. The
// coordinator is only touched once the pay status is known.
bool ReaderPurchases::setPurchaseInfo(const ChapterItemPtr& chapter) {
    if (!chapter || !hub().readingBook)
        return false;
    const EKOChapterPurchaseInfo info = hub().getChapterPurchaseInfo(chapter->chapterID);
    if (!info.valid)
        return false;
    if (info.payStatus == PLVPurchaseManager::kChapter) {
        purchaseManager().configureForChapter(chapter->chapterID, hub().readingBook->bookID, chapter->chapterName,
                                              info.price);
        return true;
    }
    if (info.payStatus == PLVPurchaseManager::kWholeBook) {
        // The chapter id goes along although the whole book is bought, so the coordinator still
        // knows from which chapter the purchase began.
        purchaseManager().configureForBook(hub().readingBook->bookID, info.price, chapter->chapterID);
        return true;
    }
    return false;
}

// The showing check is made before the login and again after it, since the reader may have been
// closed while the login was open. The purchase info is read only after the login, so that it is
// the logged-in user's.
void ReaderPurchases::purchaseFromChapter(const ChapterItemPtr& chapter, const BatchBuyPtr& offer, qint64 batchIndex) {
    if (!m_root.isShowing() || !purchaseManager().canDoAutoShow())
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this, chapter, offer, batchIndex] {
        if (!m_root.isShowing() || !setPurchaseInfo(chapter))
            return;
        // An overlay already on its way out is left to finish; a second hide is not started on top
        // of it.
        if (m_root.menu().panelAnimating() != PanelAnimation::Hiding)
            m_root.menu().hideAuxiliaryVCAndAllSubViews();
        // The coordinator lives on between purchases, so the night setting from its creation may
        // be out of date by now.
        purchaseManager().setIsNight(m_root.getThemeManager().isNightMode());
        // The cover leaves with the panel that showed it; the next panel gets a new one, which needs its picture.
        if (ImageView* cover = purchaseManager().getBookCoverImageView(); cover && cover->image().isNull())
            hub().setCoverImageForImageView(cover);
        // Comes after setPurchaseInfo() has named the chapter and before the panel is shown, which
        // needs both the offer and the chosen batch.
        purchaseManager().updateBatchModelForCurrentChapter(offer, batchIndex);
        // A membership being bought gives way to the chapter's purchase; a second tap in the same moment does not.
        if (m_monthlyFlow && purchaseManager().canDoAutoShow())
            m_monthlyFlow->close();
        purchaseManager().autoShowBatchSelectOrBuyView();
    });
}

// The chapter is only required to exist; the flow itself works with the book. A flow that is still
// open makes further taps do nothing, and the same test is repeated after the login because
// another tap may have opened one meanwhile.
void ReaderPurchases::purchaseMonthly(const ChapterItemPtr& chapter, const MonthlyPtr& offer) {
    if (!m_root.isShowing() || !chapter || !hub().readingBook || !purchaseManager().canDoAutoShow() || m_monthlyFlow)
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this, offer] {
        if (!m_root.isShowing() || !hub().readingBook || m_monthlyFlow ||
            !purchaseManager().autoCheckCanDoNewPurchase())
            return;
        if (m_root.menu().panelAnimating() != PanelAnimation::Hiding)
            m_root.menu().hideAuxiliaryVCAndAllSubViews();
        // The chapter's purchase panels close before the membership's open.
        if (purchaseManager().getCurrentPurchaseStatus() != PLVPurchaseManager::Status::Idle)
            purchaseManager().hideAllViews();
        // The completion callback is left empty because the outcome is handled in boughtNotice,
        // which is set before the flow starts.
        auto* flow = new PLVMonthlyPurchaseFlow(
            m_root, MonthlyBook{hub().readingBook->bookID, hub().readingBook->bookName}, [](bool) {});
        flow->setSuperViewType(PLVMonthlySuperViewType::Reader);
        flow->setNight(m_root.getThemeManager().isNightMode());
        flow->setNotShowMask(true);
        // Only the server's answer to the purchase unlocks the book: an offer may have named it when it was no
        // longer in the membership.
        flow->boughtNotice = [this](const MonthlyItemPtr& item, MonthlyBuyRetOpts options) {
            monthlyBought(item, options.testFlag(MonthlyBuyRetOpt::OfferBookIsMonthly),
                          options.testFlag(MonthlyBuyRetOpt::ReplyBookIsMonthly),
                          options.testFlag(MonthlyBuyRetOpt::PaidThroughAppStore));
        };
        // Held as a QPointer, which turns null when the flow is deleted. That is what lets a later
        // tap through the m_monthlyFlow checks.
        m_monthlyFlow = flow;
        if (offer)
            flow->startWithOffer(offer);
        else
            flow->start();
    });
}

// Updates the hub first, then the page, then tells the reader. With offered and included both
// true, the purchase is told plainly; with offered true and included false, the alert also gets
// the line about the book. If the offer did not name the book, that line is left out whatever the
// server says.
void ReaderPurchases::monthlyBought(const MonthlyItemPtr& item, bool offered, bool included, bool paidAtStore) {
    if (!m_root.isShowing())
        return;
    if (m_purchaseManager)
        m_purchaseManager->hideAllViews();
    hub().setUpdatedIsMonthlyBook(included);
    // Has to precede reload(): the page is built from the hub's data and would otherwise still
    // show the chapter as locked.
    if (included && hub().readingChapter)
        hub().setChaptersReadable({hub().readingChapter->chapterID});
    reload();
    // The account shows the membership and the balance that paid for it.
    PLVUserManager::sharedInstance().wallet().updateBalance(this, [](BalanceResult) {});

    // Kept in a field because the hint's buttons are answered later, in another method. A missing
    // item counts as 0 days, and below 1 the local probation step shows nothing.
    m_monthlyProbationTime = item ? item->probationTime : 0;
    // The offer counted the book in, the server does not: the alert names the book, and its buttons bring the trial
    // days (monthlyAlertClickedButtonAtIndex).
    const bool onlyHint = offered && !included;
    const auto probation = [this] {
        if (m_monthlyProbationTime >= 1)
            PLVMonthlyShowController::autoShowAlertForProbation(m_monthlyProbationTime, kProbationDelay,
                                                                m_root.getThemeManager().isDarkenMode(), {});
    };
    // A store payment skips the success message and goes straight to the trial days. The hint is
    // still shown after a store payment when the server left the book out.
    if (paidAtStore && !onlyHint)
        return probation();
    const std::optional<MonthlyPackage> package =
        item ? std::optional(MonthlyPackage{item->month, item->givenType, item->givenAmount}) : std::nullopt;
    // The hint names the book being read.
    purchaseManager().setBookName(hub().readingBook ? hub().readingBook->bookName : QString());
    MonthlyAlertOptions options = MonthlyAlertOption::Succeeded | MonthlyAlertOption::PreferToast;
    if (onlyHint)
        options |= MonthlyAlertOption::BookLine;
    purchaseManager().showMonthlyAlert(package, kMonthlyHintAlertTag, options);
    // Otherwise the purchase was told in a toast; the trial days follow a moment later.
    if (!onlyHint)
        probation();
}

// Any button of the hint leads to the trial days first, without delay; which button it was matters
// only in the continuation. The continuation holds a QPointer to the screen, as the reader may be
// gone by the time it runs.
void ReaderPurchases::monthlyAlertClickedButtonAtIndex(int tag, int index) {
    if (tag != kMonthlyHintAlertTag)
        return;
    PLVMonthlyShowController::autoShowAlertForProbation(
        m_monthlyProbationTime, Duration::zero(), m_root.getThemeManager().isDarkenMode(),
        [root = QPointer(&m_root), index] {
            // The hint's first button is the one to the monthly area.
            if (index != 0 || !root || !root->isShowing())
                return;
            reportClickThenEvent(140036, Stat::Click_Reader_MonthlyAlertToMonthlyArea, Stat::PageView_Reader);
            port<MonthlyScreens>().showMonthlyArea();
        });
}

// Three outcomes: no notice, the plain expiry notice, or the one saying that the balance won't
// cover the renewal. Users without automatic renewal get the plain one without a request for the
// price.
void ReaderPurchases::autoNoticeMontylyUserExpireAfterDelay(Duration delay) {
    PLVUserManager& users = PLVUserManager::sharedInstance();
    if (users.user().monthlyType != MonthlyType::Member || !hub().readingBook ||
        !hub().readingBook->hasOptionSet(EKOBookOption::MonthlyBuy) ||
        users.notices().shouldNoticeMonthlyExpire() == MonthlyExpiryNotice::None)
        return;
    if (!users.user().isMonthlyAutoRenew)
        return doNoticeMontylyUserExpireAfterDelay(delay, false);
    // Both amounts are compared as whole hundredths, because 19.99 * 100 falls just short of 1999
    // in double arithmetic. A balance of 20 against a price of 25 gives 2000 < 2500 and the
    // notice; 25 against 25 gives none.
    const qint64 balance = std::llround(users.wallet().balance() * 100);
    PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
        QString(), this, [this, delay, balance](const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult) {
            const MonthlyItemPtr first = offer ? offer->getItemByIndex(0) : nullptr;
            // Without a price there is nothing to compare, so the plain notice is given rather
            // than none.
            if (!first)
                return doNoticeMontylyUserExpireAfterDelay(delay, false);
            // A renewal that the balance pays for needs no reminder.
            if (balance < std::llround(first->sdou * 100))
                doNoticeMontylyUserExpireAfterDelay(delay, true);
        });
}

void ReaderPurchases::doNoticeMontylyUserExpireAfterDelay(Duration delay, bool cannotAutoBuy) {
    m_expiryNotice = after(delay, this, [this, cannotAutoBuy] {
        if (!m_root.isShowing())
            return;
        // Recorded only when the delay has passed with the reader still open. Closing the reader
        // before that leaves the record untouched.
        PLVUserManager::sharedInstance().notices().udpateAndSaveUserData(UserNoticeKind::MonthlyExpiry);
        auto* alert = new PLVUtilAlertView(PLVUtilAlertView::Scheme::System);
        alert->setTag(kMonthlyExpiryAlertTag);
        alert->setupWithTitle(QString(),
                              localized(cannotAutoBuy ? "StringMonthlyNoBeansForAutoBuy" : "StringMonthlyWillExpired"),
                              QString(), localized("StringToastKnown"), {localized("StringContinueGotoMonthly")});
        // Here index 1 is the button to the membership screen and index 0 the dismissal, the
        // reverse of the monthly hint, where index 0 leads on.
        QObject::connect(alert, &PLVUtilAlertView::clickedButtonAtIndex, this, [](int index) {
            if (index == 1) {
                reportClickThenEvent(140038, Stat::Click_Reader_MonthlyAlertRenew, Stat::PageView_Reader);
                port<MonthlyScreens>().showMonthlyVip();
            } else if (index == 0) {
                reportClickThenEvent(140039, Stat::Click_Reader_MonthlyAlertNone, Stat::PageView_Reader);
            }
        });
        alert->show();
    });
}

// An offer that arrives before any panel was needed is dropped here instead of creating a
// coordinator for it.
void ReaderPurchases::updateBatchModel(const BatchBuyPtr& offer, const ChapterItemPtr&) {
    if (m_root.isShowing() && m_purchaseManager)
        m_purchaseManager->updateBatchModelForCurrentChapter(offer);
}

// Callers reload the chapter after this, so that the page finds the purchase already entered in
// the hub. A partner's book is left out of the automatic download.
void ReaderPurchases::markBought(const QStringList& chapterIds) {
    hub().setPurchaseResultForChaptersSuccess(idsOf(chapterIds));
    purchaseManager().hideAllViews();
    if (!hub().isMiguBook())
        doWifiAutoDownloadByChapterIds(chapterIds);
}

void ReaderPurchases::reload() {
    if (hub().readingChapter)
        m_root.gotoChapter(hub().readingChapter);
}

// The page that comes counts as one settled after a purchase: the place is kept and, while listening, reading goes on
// from it.
void ReaderPurchases::reloadAfterPurchase() {
    if (!hub().readingChapter)
        return;
    // The completion runs once the jump is done, so it looks up the current page then instead of
    // holding one from before. It guards the screen with a QPointer because it may outlive it.
    m_root.gotoChapter(hub().readingChapter, {}, [root = QPointer(&m_root)](bool) {
        if (!root || !root->isShowing())
            return;
        if (EKOReadPageNormalViewController* page = root->currentReadPageViewController())
            static_cast<EKOReadPageViewControllerDataSourceDelegate&>(*root).pageViewControllerChangeFinished(
                *page, false, PageChangeOperation::AfterPurchase);
    });
}

// The chapter is unlocked locally at once, without waiting for the refresh that updateBook()
// starts. Callers that reopen the chapter themselves pass false, or it would be opened twice.
void ReaderPurchases::showFree(bool reloading) {
    if (hub().readingChapter)
        hub().setChaptersReadable({hub().readingChapter->chapterID});
    updateBook();
    purchaseManager().hideAllViews();
    if (reloading)
        reload();
}

void ReaderPurchases::updateBook() {
    hub().asyncUpdateBookAndChapterData();
}

// Answers the buy panel. Outcomes that end the purchase close the panels and reopen the chapter,
// those that need another choice switch to the matching panel, and an unlisted result leaves
// everything as it stands.
void ReaderPurchases::buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList& chapterIds) {
    if (!m_root.isShowing())
        return;
    PLVPurchaseManager& manager = purchaseManager();
    switch (result) {
    case PLVBuyResult::Bought:
        // The partner keeps the account of what was bought: its answer to the chapter, asked again, tells. A chapter
        // that comes whole is kept, and then opens in full.
        if (hub().isMiguBook()) {
            // The panels close before the request, and the chapter is reopened whatever the answer
            // was. Neither the local marking nor the automatic download of markBought() takes
            // place for these books.
            manager.hideAllViews();
            if (!hub().readingChapter)
                return;
            return hub().asynLoadChapterContent(hub().readingChapter->chapterID, this,
                                                [this](const ChapterContent&) { reloadAfterPurchase(); });
        }
        markBought(chapterIds);
        return reloadAfterPurchase();
    case PLVBuyResult::Failed:
        // A partner order whose answer was lost may have been sold all the same: its chapter, asked again, tells.
        // The panel stays for another try unless the chapter now comes whole.
        if (hub().isMiguBook() && hub().readingChapter)
            hub().asynLoadChapterContent(hub().readingChapter->chapterID, this, [this](const ChapterContent& content) {
                // All three tests must pass before the panel goes: the reader is open, the fetch
                // succeeded, and the text is no longer the kind that asks for a purchase.
                if (!m_root.isShowing() || !content.succeeded() || PartnerContent::mustStillBeBought(content.text))
                    return;
                purchaseManager().hideAllViews();
                reloadAfterPurchase();
            });
        return;
    case PLVBuyResult::NeedRecharge:
        return manager.showRechargeView();
    case PLVBuyResult::PanelClosed:
        return manager.hideAllViews();
    case PLVBuyResult::PriceChanged:
        // Only the data is refreshed; the panel stays open, unlike when the book has gone off the
        // shelf.
        return updateBook();
    case PLVBuyResult::OffShelf:
        updateBook();
        return manager.hideAllViews();
    case PLVBuyResult::LimitedFree:
    case PLVBuyResult::NotCharged:
        // Passes false because reloadAfterPurchase() on the next line opens the chapter, with the
        // page change counted as one after a purchase.
        showFree(false);
        return reloadAfterPurchase();
    case PLVBuyResult::ChooseBatch:
        return manager.showBatchSelectView();
    case PLVBuyResult::ChooseCoupon:
        return manager.showCouponSelectView();
    case PLVBuyResult::RefreshBatchInfo:
        return manager.tryUpdateBatchInfo();
    case PLVBuyResult::RefreshBookAndBatchInfo:
        updateBook();
        return manager.tryUpdateBatchInfo();
    case PLVBuyResult::ReloadChapter:
        manager.hideAllViews();
        return reloadAfterPurchase();
    default:
        return;
    }
}

// Answers the recharge panel. Success goes on to buy at once, and the inner switch handles that
// purchase's result; the other cases only move between panels.
void ReaderPurchases::rechargeResult(PLVRechargeResult result) {
    if (!m_root.isShowing())
        return;
    PLVPurchaseManager& manager = purchaseManager();
    switch (result) {
    case PLVRechargeResult::Success:
        // What the panel held is bought without a further tap.
        manager.autoPurchase([this](PLVBuyResult bought, const QStringList& chapterIds) {
            // The purchase is answered later, so the reader may have been closed since the
            // recharge.
            if (!m_root.isShowing())
                return;
            PLVPurchaseManager& coordinator = purchaseManager();
            switch (bought) {
            case PLVBuyResult::Bought:
                markBought(chapterIds);
                return reload();
            // Leaves the panels as they are, whereas the results not listed here bring the buy
            // panel back.
            case PLVBuyResult::IdentityFailed:
                return;
            case PLVBuyResult::PriceChanged:
                // The refresh is started before the buy panel returns, since the price it held no
                // longer applies.
                updateBook();
                return coordinator.showBuyView();
            case PLVBuyResult::OffShelf:
                updateBook();
                return coordinator.hideAllViews();
            case PLVBuyResult::LimitedFree:
            case PLVBuyResult::NotCharged:
                return showFree();
            case PLVBuyResult::RefreshBatchInfo:
                coordinator.tryUpdateBatchInfo();
                return coordinator.showBuyView();
            case PLVBuyResult::RefreshBookAndBatchInfo:
                updateBook();
                coordinator.tryUpdateBatchInfo();
                return coordinator.showBuyView();
            // The recharge panel was on top, so an unsuccessful purchase returns to the buy panel,
            // where the reader can try again.
            default:
                return coordinator.showBuyView();
            }
        });
        return;
    case PLVRechargeResult::Cancelled:
        return manager.hideAllViews();
    case PLVRechargeResult::Back:
    case PLVRechargeResult::UserChanged:
        return manager.backToUpperView();
    case PLVRechargeResult::BalanceStale:
        return manager.showBuyViewWithRefreshBalanceNotice(true);
    default:
        return;
    }
}

// The panels close even if the recharge was broken off; only a finished one reopens the chapter.
// With the payment type tested at the end, the chapter is reopened twice: now, and again on return
// to the app.
void ReaderPurchases::miguRechargeResult(bool finished, int rechargeType) {
    if (!m_root.isShowing() || !hub().readingBook)
        return;
    purchaseManager().hideAllViews();
    if (!finished)
        return;
    // The chapter opens again with its purchase panel, which goes on with the batch the reader had chosen.
    purchaseManager().setRecoverMiguBuyType(true);
    reloadResuming(PageCreateOption::ResumePurchase);
    // WeChat pays in its own program; the partner knows of the payment once the reader is back.
    if (rechargeType != static_cast<int>(PLVMiguUtil::PayType::WeChat))
        return;
    // A helper object that stands for one single observation. As a child of this object it goes
    // away with it, even if the app does not come back to the foreground while the reader exists.
    auto* watch = new QObject(this);
    LifeCycle::kWillEnterForeground.observe(watch, [this, watch] {
        // Stops at the first return, so that later switches between apps don't reopen the
        // purchase. The helper is removed with deleteLater() because its own callback is still
        // running.
        LifeCycle::kWillEnterForeground.stopObserving(watch);
        watch->deleteLater();
        if (!m_root.isShowing())
            return;
        purchaseManager().setRecoverMiguBuyType(true);
        purchaseManager().hideAllViews();
        reloadResuming(PageCreateOption::ResumePurchase);
    });
}

// Three bought ids are downloaded as a list, whatever the purchase type. With fewer than two, only
// a whole-book purchase downloads, through the menu; a single bought chapter starts no download
// here.
void ReaderPurchases::doWifiAutoDownloadByChapterIds(const QStringList& chapterIds) {
    if (!PLVUserSettings::sharedInstance().wifiAutoDownloadSwitch() || !PLVNetWorkManager::isReachableViaWiFi())
        return;
    if (chapterIds.size() >= 2) {
        PLVToastManager::showNoticeToastWithName("StringPurchaseWifiAutoDownload", PLVToastMark::Error, m_root.view());
        hub().downloadChapter(idsOf(chapterIds));
    } else if (purchaseManager().getPurchaseType() == PLVPurchaseManager::kWholeBook) {
        PLVToastManager::showNoticeToastWithName("StringPurchaseWifiAutoDownload", PLVToastMark::Error, m_root.view());
        m_root.menu().downloadBuyWifiAutoDownload();
    }
}

} // namespace pelio
