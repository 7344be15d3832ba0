/*
 * Runs the purchase half of a reading page whose chapter is a preview. autoShowPurchaseView fills
 * the view, then either starts an automatic order or leaves a pending flag, which
 * autoCallBatchBuyAlertOrPurchaseView spends once the page is in a window. Logins, orders and
 * offers answer asynchronously: m_isAutoBuying keeps the buttons still during an order, and the
 * request counters tell a current offer from an abandoned one. Panels are opened by the data
 * source's delegate, not here. A chapter that proves readable ends in
 * reloadChapterShouldNotCharge, which has the page created again.
 */
#include "Reader/Pages/PagePurchase.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/PartnerContent.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

// Ten fails isValidDiscount, whose range ends below 10, so passing it hides the discount mark,
// while 8.5 would show it.
constexpr double kNoDiscount = 10;
// The analytics event of the page's membership button for one who never was a member; the next one for the others.
constexpr int kMonthlyOpenEvent = 140029;
constexpr Duration kOfferAfterPanel = 500ms;
constexpr int kSuggestionBatch = 1;
constexpr qint64 kPartnerFirstBatch = 0;
// What the partner's order answers.
constexpr int kPartnerAsked = 0;
// Treated like kPartnerAsked: in both cases the chapter is loaded again and its text decides.
constexpr int kPartnerNotAsked = 1;
constexpr int kPartnerMustRecharge = 8;
// The longest text that stands for a partner chapter still to be bought.
constexpr qsizetype kPartnerMarkLength = 2;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

bool bookHas(EKOBookOption option) {
    return hub().readingBook && hub().readingBook->hasOptionSet(option);
}

} // namespace

// The page is the QObject parent, so this object is deleted along with the page that m_page refers
// to.
PagePurchase::PagePurchase(EKOReadPageNormalViewController& page, EKOReadPageViewControllerDataSource* dataSource,
                           std::function<void()> createPageAgain)
    : QObject(&page), m_page(page), m_dataSource(dataSource), m_createPageAgain(std::move(createPageAgain)) {}

bool PagePurchase::bookIsAutoBuy() const {
    return hub().readingBook && PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(
                                    hub().readingBook->bookID) == BookAutoBuyStatus::On;
}

// With no book open bookHas answers false, which makes this true; code that goes on to use the
// book has to check readingBook itself.
bool PagePurchase::isOwnBook() const {
    return !bookHas(EKOBookOption::Partner);
}

bool PagePurchase::isInPreview() const {
    const ChapterItemPtr& chapter = m_page.getCurChapterItem();
    return chapter && chapter->previewMode;
}

bool PagePurchase::isVisible() const {
    return m_purchaseView && !m_purchaseView->isHidden() && m_purchaseView->superview();
}

// Abandons the offer requests under way without cancelling them. Moving the counters on makes late
// replies recognisable: if request 3 is out and the counter goes to 4, reply 3 no longer matches
// and is dropped. m_isAutoBuying is left alone, since an order already begun still has to finish
// before the buttons may act.
void PagePurchase::clearIsUpdaingStatus() {
    m_isUpdatingBatch = false;
    m_isUpdatingMonthly = false;
    m_updateBatchStatus = BatchWait::PassOn;
    ++m_batchRequest;
    ++m_monthlyRequest;
}

// The view is kept for the next preview chapter. isVisible looks at both the hidden flag and the
// superview, and both change here.
void PagePurchase::hidePurchaseView() {
    if (m_purchaseView) {
        m_purchaseView->setHidden(true);
        m_purchaseView->removeFromSuperview();
    }
}

// The back of a sheet, and a page being made again for new settings, show the purchase but buy nothing.
bool PagePurchase::isHeldBack() const {
    return m_page.isNegative() || m_page.isRefreshing();
}

// Brings the purchase half in line with the page's present chapter and may be called repeatedly:
// the view is created once and refilled on later calls. Offers already loaded stay in their
// members; just the requests are dropped.
void PagePurchase::autoShowPurchaseView() {
    clearIsUpdaingStatus();
    if (!isInPreview()) {
        // A panel still waiting to open would offer a chapter that no longer has to be bought.
        m_pendingPanel = false;
        hidePurchaseView();
        return;
    }

    // The book is checked first because a missing one also lacks PayByChapter and would pass for a
    // book sold whole.
    const bool byBook = hub().readingBook && !bookHas(EKOBookOption::PayByChapter);
    // A partner chapter is sold in batches when the partner sent batch orders with it.
    const ChapterItemPtr& chapter = m_page.getCurChapterItem();
    const bool batch =
        isOwnBook() ? bookHas(EKOBookOption::BatchBuy) : hub().canBatchBuyMiguChapters(chapter->chapterID);
    // The link needs both a book the membership takes in and the screens that can sell the
    // membership.
    const bool monthly = bookHas(EKOBookOption::MonthlyBuy) && isPortConnected<MonthlyScreens>();
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();

    if (!m_purchaseView) {
        const QRectF screen = screenBounds();
        const double top = screen.height() / 2;
        m_purchaseView = m_page.view()->add<NVKPurchaseView>(m_page.themeManager(),
                                                             QRectF(0, top, screen.width(), screen.height() - top));
        m_purchaseView->setDelegate(this);
    }
    // Starts with no spinner and no free chapters, as the requests that could fill them were
    // abandoned above; a new reply sets the count.
    m_purchaseView->setBatchBuyInfo(batch, false, 0);
    m_purchaseView->setSupportMonthly(monthly, user.monthlyType == MonthlyType::None, false);
    // The extra discount belongs to current members and to the reader's own books; a partner book
    // or any other user gets 10, which hides the mark.
    m_purchaseView->setDiscount(!isOwnBook() || user.monthlyType != MonthlyType::Member ? kNoDiscount
                                                                                        : user.extraDiscount);
    m_purchaseView->setTextForPurchaseIsByBook(byBook, false);
    m_purchaseView->setHidden(false);
    // Over the page's picture and under its title.
    m_page.insertBelowTitle(m_purchaseView);
    m_purchaseView->setAlpha(m_page.isNegative() ? EKOReadPageViewController::kShowThroughAlpha : 1);

    // From here on orders are placed and questions armed, so a page that is held back stops with
    // its view merely filled.
    if (isHeldBack())
        return;
    if (!isOwnBook())
        return partnerAutoBuy();
    const bool readAloud = m_dataSource && m_dataSource->isAudioBookMode();
    // The count is read last, once the book is known to buy by itself, to have batches and not to
    // be read aloud. With a count of 0 it is refilled and the question is armed instead of an
    // order; with 1 the order goes ahead. While reading aloud the question is skipped and chapters
    // go on being ordered.
    if (bookIsAutoBuy() && batch && !readAloud && hub().updateAutoBuyCount(AutoBuyChange::Read) < 1) {
        // The allowance is used up: ask whether to buy in batches instead, once the page is on screen.
        hub().updateAutoBuyCount(AutoBuyChange::Refill);
        m_pendingSuggestion = true;
        return;
    }
    autoBuyThenFetchOffer();
}

void PagePurchase::autoBuyThenFetchOffer() {
    // The buttons wait from the login to the answer; every way out of the purchase lifts the wait.
    m_isAutoBuying = true;
    // The flag has to be set before this call: for a book that does not buy by itself the
    // completion runs inside it, and setting the flag afterwards would leave the buttons dead.
    // Such a book comes here too, and for it the call amounts to fetching the batch offer.
    tryAutoBuyWithCompletion([this](bool bought) {
        m_isAutoBuying = false;
        if (!bought && bookHas(EKOBookOption::BatchBuy) && !m_batchBuyModel)
            updateBatchPurchaseInfo();
    });
}

void PagePurchase::partnerAutoBuy() {
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    // One order a chapter while its page lasts: the partner's answer to the chapter decides, and a chapter that is
    // still not bought is not ordered again and again.
    if (!bookIsAutoBuy() || !chapter || !chapter->shouldUserPay || !hub().readingBook || m_isAutoBuying ||
        m_partnerAutoBuyTried.contains(chapter->chapterID))
        return;
    // Noted before the login, so a cancelled login uses up the chapter's one try as well.
    m_partnerAutoBuyTried.append(chapter->chapterID);
    const QString bookId = hub().readingBook->bookID;
    const qint64 chapterId = chapter->chapterID;
    m_isAutoBuying = true;
    // Ends an order whose outcome is known. The ids were copied beforehand, so the delegate hears
    // about the chapter that was ordered, even if the page has moved on to another.
    const auto finish = [this, bookId, chapterId](PLVBuyResult state) {
        m_isAutoBuying = false;
        if (state == PLVBuyResult::Bought) {
            reloadChapterShouldNotCharge();
        } else {
            setAutoBuyingTexts(false);
            // The flag goes first, because the call opens nothing while the page is outside a
            // window; the panel then waits for a later call.
            m_pendingPanel = true;
            autoCallBatchBuyAlertOrPurchaseView(false);
        }
        if (m_dataSource && m_dataSource->delegate())
            m_dataSource->delegate()->autoBuyFinish(bookId, chapterId, state);
    };
    // A partner order spends the reader's points, so a login that merely looks valid is confirmed first.
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::VerifyOnline | LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, bookId, chapterId, finish](LoginGateOutcome outcome) {
            // No order was placed and the texts have not changed yet, so releasing the buttons and
            // reporting the failure is enough; no panel opens.
            if (outcome != LoginGateOutcome::SameUser) {
                m_isAutoBuying = false;
                if (m_dataSource && m_dataSource->delegate())
                    m_dataSource->delegate()->autoBuyFinish(bookId, chapterId, PLVBuyResult::Failed);
                return;
            }
            setAutoBuyingTexts(true);
            // This call takes no context object, unlike the login around it, so the guarded
            // pointer has to tell whether this object still exists when the answer comes.
            port<PartnerContent>().autoPurchase(
                bookId, chapterId, [self = QPointer(this), chapterId, finish](int code) {
                    if (!self)
                        return;
                    // The outcome is already certain, so the chapter is not loaded again.
                    if (code == kPartnerMustRecharge)
                        return finish(PLVBuyResult::PartnerMustRecharge);
                    if (code != kPartnerAsked && code != kPartnerNotAsked) {
                        self->m_isAutoBuying = false;
                        return self->setAutoBuyingTexts(false);
                    }
                    // The chapter, asked for again, tells whether the order went through: a bought chapter comes
                    // whole, one still to buy as a mark of a character or two.
                    hub().asynLoadChapterContent(chapterId, self, [self, finish](const ChapterContent& content) {
                        // Two characters count as the mark and give Failed; three or more give
                        // Bought.
                        if (self)
                            finish(content.succeeded() && content.text.size() > kPartnerMarkLength
                                       ? PLVBuyResult::Bought
                                       : PLVBuyResult::Failed);
                    });
                });
        });
}

// Works out again whether the book is sold whole, so that switching the automatic texts off brings
// back the right wording for the buttons.
void PagePurchase::setAutoBuyingTexts(bool autoBuying) {
    if (m_purchaseView)
        m_purchaseView->setTextForPurchaseIsByBook(hub().readingBook && !bookHas(EKOBookOption::PayByChapter),
                                                   autoBuying);
}

// Orders the current chapter if its book buys by itself. The completion is called once on each
// path, provided the login and the order answer; its value tells whether the chapter can now be
// read whole, not whether money was spent.
void PagePurchase::tryAutoBuyWithCompletion(std::function<void(bool bought)> completion) {
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    // bookIsAutoBuy is false when no book is open, which is why readingBook can be used below
    // without another check.
    if (!bookIsAutoBuy() || !chapter)
        return completion(false);

    // A login that is cancelled answers too, so that the buttons come back to life.
    const QString bookId = hub().readingBook->bookID;
    const qint64 chapterId = chapter->chapterID;
    // Shared, because the login answer, the order answer and both endings in handleAutoBuyResult
    // hold the same completion. It is moved here after the early return above, which still needed
    // it.
    const auto done = std::make_shared<std::function<void(bool)>>(std::move(completion));
    PLVUserManager::sharedInstance().autoCheckLoginOpt(
        LoginGateOption::ReportOtherUser | LoginGateOption::ReportCancel, this,
        [this, bookId, chapterId, done](LoginGateOutcome outcome) {
            if (outcome != LoginGateOutcome::SameUser) {
                (*done)(false);
                if (m_dataSource && m_dataSource->delegate())
                    m_dataSource->delegate()->autoBuyFinish(bookId, chapterId, PLVBuyResult::Failed);
                return;
            }
            const EKOChapterPurchaseInfo info = hub().getChapterPurchaseInfo(chapterId);
            // Without valid price data no order can be placed; the false answer frees the buttons
            // and lets the batch offer be fetched.
            if (!info.valid)
                return (*done)(false);
            setAutoBuyingTexts(true);
            PLVPurchaseManager::staticAutoPurchaseForBook(bookId, chapterId, info.payStatus, info.price, this,
                                                          [this, bookId, chapterId, done](PLVBuyResult result) {
                                                              // The page settles its own state before the delegate
                                                              // hears the result.
                                                              handleAutoBuyResult(result, done);
                                                              if (m_dataSource && m_dataSource->delegate())
                                                                  m_dataSource->delegate()->autoBuyFinish(
                                                                      bookId, chapterId, result);
                                                          });
        });
}

// Sorts the results of an order into those that open the whole chapter, those that offer the
// purchase panel and those that just restore the buttons. In both endings the completion runs
// first, since it clears m_isAutoBuying and may start the batch offer request.
void PagePurchase::handleAutoBuyResult(PLVBuyResult result,
                                       const std::shared_ptr<std::function<void(bool)>>& completion) {
    const auto full = [this, completion] {
        (*completion)(true);
        reloadChapterShouldNotCharge();
    };
    const auto panel = [this, completion] {
        (*completion)(false);
        setAutoBuyingTexts(false);
        m_pendingPanel = true;
        autoCallBatchBuyAlertOrPurchaseView(false);
    };
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    switch (result) {
    case PLVBuyResult::Bought:
        // A real purchase alone is counted; the results below that also open the chapter leave the
        // allowance as it is.
        hub().updateAutoBuyCount(AutoBuyChange::CountOne);
        if (chapter)
            hub().setPurchaseResultForChaptersSuccess({chapter->chapterID});
        return full();
    case PLVBuyResult::Failed:
    case PLVBuyResult::NeedRecharge:
    case PLVBuyResult::IdentityFailed:
    case PLVBuyResult::RefreshBatchInfo:
        return panel();
    case PLVBuyResult::PriceChanged:
    case PLVBuyResult::RefreshBookAndBatchInfo:
        // The refresh runs in the background and the panel does not wait for it.
        hub().asyncUpdateBookAndChapterData();
        return panel();
    case PLVBuyResult::OffShelf:
        // Nothing is left to sell or to show in full, so neither a panel nor a new page follows.
        hub().asyncUpdateBookAndChapterData();
        (*completion)(false);
        return setAutoBuyingTexts(false);
    case PLVBuyResult::LimitedFree:
        // The chapter has become free for a while, or the membership takes the book in: the reader is told which.
        hub().asyncUpdateBookAndChapterData(this, noticeAfterUpdateBookAndChapterData);
        return full();
    case PLVBuyResult::NotCharged:
        hub().asyncUpdateBookAndChapterData();
        return full();
    default:
        setAutoBuyingTexts(false);
        (*completion)(false);
    }
}

// Arms a flag and opens nothing. The membership flag is set without conditions, because they are
// tested when it is spent.
void PagePurchase::resumePurchase(PageCreateOption options) {
    if (options == PageCreateOption::ResumeMonthly)
        m_pendingMonthly = true;
    // A book that buys by itself has already been asked to.
    else if (options == PageCreateOption::ResumePurchase && isInPreview() && !bookIsAutoBuy())
        m_pendingPanel = true;
}

// Spends at most one pending request a call, in the order membership, batch question, purchase
// panel. With both membership and panel armed, the first call takes the membership and the panel
// waits for the next one.
void PagePurchase::autoCallBatchBuyAlertOrPurchaseView(bool force) {
    // Leaves before any flag is touched, so they survive until the page is on screen.
    if (!force && !m_page.view()->isInWindow())
        return;
    // The exchange clears the flag even if the conditions below fail; a request that no longer
    // fits is dropped, not kept for later.
    if (std::exchange(m_pendingMonthly, false)) {
        if (isInPreview() && isVisible() && !isHeldBack() && bookHas(EKOBookOption::MonthlyBuy)) {
            if (m_monthlyModel)
                callDelegateMonthlyPurchase();
            else
                updateMonthlyPurchaseInfo();
        }
        return;
    }
    if (std::exchange(m_pendingSuggestion, false)) {
        if (!isHeldBack())
            showBatchSuggestion();
        return;
    }
    if (!std::exchange(m_pendingPanel, false))
        return;
    if (isInPreview() && isVisible() && !isHeldBack()) {
        callDelegatePurchaseWithItemIndex(BatchIndex::kSingleChapter);
        // The panel opens without waiting for the offer, which is asked for half a second later.
        // If a request is already running by then, updateBatchPurchaseInfo returns at once.
        if (!m_batchBuyModel && bookHas(EKOBookOption::BatchBuy))
            m_offerDelay = after(kOfferAfterPanel, this, [this] { updateBatchPurchaseInfo(); });
    }
}

void PagePurchase::showBatchSuggestion() {
    auto* alert =
        new AlertView(QString(), localized("StringPurchaseBatchBuyAlert"),
                      localized("StringPurchaseBatchBuyAlertCancel"), {localized("StringPurchaseBatchBuyAlertOk")});
    alert->onClicked(this, [this](int index) {
        if (index != kSuggestionBatch) {
            // Go on chapter by chapter.
            autoBuyThenFetchOffer();
            return;
        }
        PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
            // An offer at hand needs neither the network nor the loading view.
            if (m_batchBuyModel)
                return callDelegatePurchaseWithItemIndex(BatchIndex::kNoneChosen);
            // Being offline matters just when a new request would have to be sent; one already
            // under way will bring its own reply.
            if (!m_isUpdatingBatch && !PLVNetWorkManager::isReachable())
                return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
            // Set before the request, because the reply looks at it to decide how to go on. If a
            // background request is already running, its reply now serves this answer.
            m_updateBatchStatus = BatchWait::Suggestion;
            m_page.showLoadingBatchView(true);
            updateBatchPurchaseInfo();
            // The update can decline to start, for example with no current chapter. No reply would
            // then come to take the loading view away.
            if (!m_isUpdatingBatch)
                m_page.showLoadingBatchView(false);
        });
    });
    alert->show();
}

// Asks for the batch offer of the current chapter, one request at a time. What happens to the
// reply depends on m_updateBatchStatus at the time it arrives, so a tap made meanwhile can still
// claim it.
void PagePurchase::updateBatchPurchaseInfo() {
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    if (m_isUpdatingBatch || !isOwnBook() || !chapter || !hub().readingBook)
        return;
    m_isUpdatingBatch = true;
    const quint64 request = ++m_batchRequest;
    if (m_purchaseView)
        m_purchaseView->setBatchBuyInfo(true, true, 0);
    PLVPurchaseManager::staticGetBatchBuyInfoForBook(
        hub().readingBook->bookID, chapter->chapterID, this,
        [this, request, chapter](const BatchBuyPtr& offer, OfferResult code) {
            // Comes before the test for an abandoned request, because clearIsUpdaingStatus does
            // not take the loading view away itself.
            m_page.showLoadingBatchView(false);
            if (m_purchaseView)
                m_purchaseView->setBatchBuyInfo(true, false, 0);
            // A reply for a request that a newer picture of the page abandoned.
            if (request != m_batchRequest || !m_isUpdatingBatch)
                return;
            // Cleared before the reply is handled; otherwise the repeated request after a new
            // login would be turned away as a duplicate.
            m_isUpdatingBatch = false;

            // The login is asked for again when the reader is waiting for this reply.
            // m_updateBatchStatus keeps its value, so the repeated request finishes what the tap
            // began. A background request does not interrupt the reader with a login.
            if (code == OfferResult::IdentityRefused && m_updateBatchStatus != BatchWait::PassOn) {
                PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { updateBatchPurchaseInfo(); });
                return;
            }
            // An offer that starts at another chapter is not kept. States 1 and 2 both make the
            // current chapter readable, and 2 also records it as bought; other states change
            // nothing. An id that is not a number converts to 0 and so differs from a nonzero
            // chapter id.
            if (offer && offer->batchInfo && offer->batchInfo->chapterId.toLongLong() != chapter->chapterID) {
                const qint64 state = offer->batchInfo->orgCidState;
                if (state == 2)
                    hub().setPurchaseResultForChaptersSuccess({chapter->chapterID});
                if (state == 1 || state == 2)
                    reloadChapterShouldNotCharge();
                return;
            }

            m_batchBuyModel = offer;
            // A free item of 5 chapters puts 5 on the button; with no offer or no free item the
            // count is 0.
            const BatchItemPtr freeItem = offer ? offer->getFreeItem() : nullptr;
            if (m_purchaseView)
                m_purchaseView->setBatchBuyInfo(true, false, freeItem ? freeItem->chapterCount : 0);
            // The status falls back to PassOn as it is read, so the next background reply is not
            // mistaken for the answer to an old tap.
            switch (std::exchange(m_updateBatchStatus, BatchWait::PassOn)) {
            case BatchWait::PassOn:
                // Nobody is waiting, so the offer is handed on, even when null, and no panel is
                // asked for.
                if (m_dataSource && m_dataSource->delegate())
                    m_dataSource->delegate()->updateBatchModel(offer, chapter);
                break;
            case BatchWait::BatchButton:
                if (offer)
                    callDelegatePurchaseWithItemIndex(freeItem ? BatchIndex::kFreeOffer : BatchIndex::kNoneChosen);
                else
                    showBatchInfoAlertWithErrorCode(code);
                break;
            case BatchWait::Suggestion:
                if (offer) {
                    callDelegatePurchaseWithItemIndex(BatchIndex::kNoneChosen);
                } else {
                    // The reader agreed to buy, so without an offer the message is followed by the
                    // panel for the single chapter. The batch button stops at the message.
                    showBatchInfoAlertWithErrorCode(code);
                    callDelegatePurchaseWithItemIndex(BatchIndex::kSingleChapter);
                }
                break;
            }
        });
}

void PagePurchase::showBatchInfoAlertWithErrorCode(OfferResult code) {
    switch (code) {
    case OfferResult::NoNetwork:
        return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
    case OfferResult::NoBatchPurchase:
        return PLVToastManager::showNoticeToastWithName("StringPurchaseBatchBuyNotSupport", PLVToastMark::Error,
                                                        m_page.view());
    case OfferResult::Failed:
        return PLVToastManager::showNoticeToastWithName("StringToastNotReachableError", PLVToastMark::Error,
                                                        m_page.view());
    default:
        // The remaining codes are passed over without a message.
        return;
    }
}

// The offer can be null, as when a single chapter is bought before a reply came or a partner batch
// is chosen, so the index carries the choice.
void PagePurchase::callDelegatePurchaseWithItemIndex(qint64 index) {
    if (m_dataSource && m_dataSource->delegate())
        m_dataSource->delegate()->purchaseFromChapter(m_page.getCurChapterItem(), m_batchBuyModel, index);
}

// Returns the notices actually shown, not those due. A due MonthlyChanged for a reader who is no
// member shows nothing and is missing from the result.
BookNotices PagePurchase::noticeAfterUpdateBookAndChapterData(BookNotices due) {
    BookNotices shown;
    if (due.testFlag(BookNotice::LimitedFree)) {
        PLVToastManager::showNoticeToastWithName("StringToastChargeBecomeLimitFree", PLVToastMark::Error);
        shown |= BookNotice::LimitedFree;
    }
    if (due.testFlag(BookNotice::MonthlyChanged) && PLVUserManager::sharedInstance().isMonthlyUser() &&
        PLVAppInfoManager::sharedInstance().supportMonthly()) {
        PLVToastManager::showNoticeToastWithName(bookHas(EKOBookOption::MonthlyBuy) ? "StringMonthlyBookAvailable"
                                                                                    : "StringMonthlyBookNotAvailable",
                                                 PLVToastMark::Error);
        shown |= BookNotice::MonthlyChanged;
    }
    return shown;
}

// Opens the current chapter as one that needs no payment, whether it was bought, is free or the
// catalogue says so. Both the hub and the page's item are changed before the page is created
// again, since the new page is built from them. Returns false when there is no chapter.
bool PagePurchase::reloadChapterShouldNotCharge() {
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    if (!chapter)
        return false;
    // The catalogue may not know yet, and the book would then give the beginning in the preview cache for the whole.
    hub().setChaptersReadable({chapter->chapterID});
    chapter->shouldUserPay = false;
    // Otherwise the purchase panel could still open over a chapter that can now be read.
    m_pendingPanel = false;
    m_createPageAgain();
    return true;
}

// Compares the page's preview with refreshed book data. Just the page holding the very chapter
// object being read acts; a page of another chapter leaves itself alone.
void PagePurchase::checkChargedStatusAfterUpdate() {
    const ChapterItemPtr chapter = m_page.getCurChapterItem();
    // A book that buys by itself has settled its chapter already.
    if (!chapter || !chapter->previewMode || chapter != hub().readingChapter || !isOwnBook() ||
        bookHas(EKOBookOption::LocalFile) || bookIsAutoBuy())
        return;
    const ChapterItemPtr refreshed = hub().chapterByID(chapter->chapterID);
    if (!refreshed || refreshed->shouldUserPay) {
        // The chapter must still be paid for, but the update may have changed whether the
        // membership takes the book in, so the link is set anew. Passing m_isUpdatingMonthly keeps
        // the spinner of a request under way.
        if (m_purchaseView)
            m_purchaseView->setSupportMonthly(bookHas(EKOBookOption::MonthlyBuy) && isPortConnected<MonthlyScreens>(),
                                              PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None,
                                              m_isUpdatingMonthly);
        return;
    }
    reloadChapterShouldNotCharge();
}

void PagePurchase::onThemeChange() {
    if (isVisible())
        m_purchaseView->onThemeChange();
}

// --- The buttons ---

void PagePurchase::purchaseButtonClick() {
    // A tap during an automatic order is ignored, or the same chapter could be ordered a second
    // time.
    if (!m_page.getCurChapterItem() || m_isAutoBuying)
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        const bool byChapter = bookHas(EKOBookOption::PayByChapter);
        if (!isOwnBook()) {
            // A partner book bought whole is not counted here.
            if (byChapter)
                reportClick(Stat::Click_MiguReader_BuyChapter, Stat::PageView_MiguReader);
        } else {
            reportClick(byChapter ? Stat::Click_Reader_BuyChapter : Stat::Click_Reader_BuyBook, Stat::PageView_Reader);
        }
        callDelegatePurchaseWithItemIndex(BatchIndex::kSingleChapter);
    });
}

void PagePurchase::batchPurchaseButtonClick() {
    // The automatic order holds this button back too, as its chapter could be part of the batch.
    if (!m_page.getCurChapterItem() || m_isAutoBuying)
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        if (!isOwnBook()) {
            // The partner's own batch orders, from the first of their sizes.
            reportClick(Stat::Click_MiguReader_BuyBatch, Stat::PageView_MiguReader);
            return callDelegatePurchaseWithItemIndex(kPartnerFirstBatch);
        }
        // Without an offer the tap becomes a request, and the reply opens the panel because the
        // status says the button is waiting.
        if (!m_batchBuyModel) {
            reportClick(Stat::Click_Reader_BatchGetInfo, Stat::PageView_Reader);
            if (!m_isUpdatingBatch && !PLVNetWorkManager::isReachable())
                return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
            // A pending suggestion keeps its status, since its reply also falls back to the single
            // chapter, which the button's does not.
            if (m_updateBatchStatus != BatchWait::Suggestion)
                m_updateBatchStatus = BatchWait::BatchButton;
            // A request under way is not repeated: its reply goes on with the purchase.
            updateBatchPurchaseInfo();
            return;
        }
        const bool free = m_batchBuyModel->getFreeItem() != nullptr;
        reportClick(free ? Stat::Click_Reader_FreeBuy : Stat::Click_Reader_BatchBuy, Stat::PageView_Reader);
        // A free item takes precedence; otherwise the panel opens with no size chosen.
        callDelegatePurchaseWithItemIndex(free ? BatchIndex::kFreeOffer : BatchIndex::kNoneChosen);
    });
}

void PagePurchase::monthlyButtonClick() {
    if (!m_page.getCurChapterItem() || m_isAutoBuying)
        return;
    PLVUserManager::sharedInstance().autoCheckLogin(this, [this] {
        const bool neverMember = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
        // A reader who never was a member sends event 140029; a current or former one sends
        // 140030.
        reportClickThenEvent(neverMember ? kMonthlyOpenEvent : kMonthlyOpenEvent + 1,
                             neverMember ? Stat::Click_Reader_MonthlyOpen : Stat::Click_Reader_MonthlyReopen,
                             Stat::PageView_Reader);
        if (m_monthlyModel)
            return callDelegateMonthlyPurchase();
        updateMonthlyPurchaseInfo();
    });
}

// Fetches the membership offer and goes straight on to the panels when it comes. Both the link and
// a resumed purchase lead here, and a second call during a request does nothing.
void PagePurchase::updateMonthlyPurchaseInfo() {
    if (m_isUpdatingMonthly || !hub().readingBook)
        return;
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
    m_isUpdatingMonthly = true;
    const quint64 request = ++m_monthlyRequest;
    // Captured, so that the reply restores the link with the same title it had while the spinner
    // ran.
    const bool newUser = PLVUserManager::sharedInstance().user().monthlyType == MonthlyType::None;
    if (m_purchaseView)
        m_purchaseView->setSupportMonthly(true, newUser, true);
    const QString bookId = hub().readingBook->bookID;
    PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
        bookId, this,
        [this, request, newUser, bookId](const MonthlyPtr& offer, PLVMonthlyPurchaseFlow::OfferResult code) {
            // A reply for a request that a newer picture of the page abandoned.
            if (request != m_monthlyRequest || !m_isUpdatingMonthly)
                return;
            m_isUpdatingMonthly = false;
            // The spinner stops with every reply, also while a login is asked for again, which may never come.
            if (m_purchaseView)
                m_purchaseView->setSupportMonthly(true, newUser, false);
            if (code == PLVMonthlyPurchaseFlow::OfferResult::IdentityRefused) {
                // m_isUpdatingMonthly is already false here, so the repeated call can start a
                // fresh request with a number of its own.
                PLVUserManager::sharedInstance().validateFailedLogin(this, [this] { updateMonthlyPurchaseInfo(); });
                return;
            }
            if (!offer)
                return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
            // Held just until callDelegateMonthlyPurchase takes it out again below. An offer for
            // another book id counts as not covering this one, and the hub learns that before the
            // panels open.
            m_monthlyModel = offer;
            // The offer tells whether the membership still takes the book in.
            if (offer->bookInfo.bookId != bookId || !offer->bookInfo.isMonthlyBook)
                hub().setUpdatedIsMonthlyBook(false);
            callDelegateMonthlyPurchase();
        });
}

void PagePurchase::callDelegateMonthlyPurchase() {
    // An offer serves one opening of the membership's panels, which keep it up to date while they are open; the next
    // tap asks the server again rather than show what it said before.
    const MonthlyPtr offer = std::exchange(m_monthlyModel, nullptr);
    if (m_dataSource && m_dataSource->delegate())
        m_dataSource->delegate()->purchaseMonthly(m_page.getCurChapterItem(), offer);
}

} // namespace pelio
