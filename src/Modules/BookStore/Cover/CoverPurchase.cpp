/*
 * Runs the purchase of a whole book: network check, panels, login, then a chain of results that
 * the panels report back. Results arrive by two ways, a purchase made in the panels or one made
 * automatically after a recharge, and both pass through `settle` for the outcomes they share and
 * `postPurchase` for the shelf. The page learns of it by signals alone, and reloads its cover or
 * redraws its bar in answer. The panels are made on the first purchase and kept for later ones.
 */
#include "Modules/BookStore/Cover/CoverPurchase.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Catalogue/CatalogKeeper.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/ImageView.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

constexpr Duration kAddAfterPurchaseDelay = 1500ms;

bool isFreeAfterAll(PLVBuyResult result) {
    return result == PLVBuyResult::LimitedFree || result == PLVBuyResult::NotCharged;
}

} // namespace

CoverPurchase::CoverPurchase(PLVBookBaseWebViewController& page) : QObject(&page), m_page(page) {}

void CoverPurchase::buy(const QString& bookId, double price, const QString& coverUrl) {
    if (!PLVNetWorkManager::isReachable())
        return PLVToastManager::showNotReachableErrorToastInView(m_page.view());
    // Still null after this when no panels could be made, in which case the user gets a notice and
    // the next tap tries again.
    if (!m_panels)
        m_panels = port<BookPurchases>().makePanels(m_page);
    if (!m_panels)
        return PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    if (!m_panels->canDoAutoShow())
        return;

    auto& users = PLVUserManager::sharedInstance();
    // `neededLogin` is taken before the login, because afterwards `shouldLogin` would no longer
    // tell that one took place. Only a login that was needed makes the page reload.
    users.autoCheckLogin(this, [=, this, neededLogin = users.shouldLogin()] {
        if (neededLogin)
            emit userMayHaveChanged();
        showPanels(bookId, price, coverUrl);
    });
}

void CoverPurchase::showPanels(const QString& bookId, double price, const QString& coverUrl) {
    PLVUserStatisticManager::sharedInstance().createBookBinding(bookId, PLVUserManager::sharedInstance().userId());
    // Both callbacks are in place before the panels show, so that no result is lost.
    m_panels->buyChaptersWithResult = std::bind_front(&CoverPurchase::buyChaptersWithResult, this);
    m_panels->rechargeResult = std::bind_front(&CoverPurchase::rechargeResult, this);
    m_panels->configureForBook(bookId, price);
    if (ImageView* cover = m_panels->getBookCoverImageView(); cover && !coverUrl.isEmpty())
        cover->setImageUrl(coverUrl, picture("bookshelf_default_cover_0"));
    m_panels->autoShowBatchSelectOrBuyView();
    reportClick(40002, Stat::Click_Bookcover_Buy, Stat::PageView_Bookcover);
}

// True means the panels and the page have been dealt with. False leaves both untouched:
// `buyChaptersWithResult` then does nothing more with the panels, while `autoPurchaseResult` shows
// the buy view.
bool CoverPurchase::settle(PLVBuyResult result, const QString& bookId) {
    if (result == PLVBuyResult::Bought) {
        m_panels->hideAllViews();
        emit bought();
        doWifiAutoDownload(bookId);
    } else if (isFreeAfterAll(result)) {
        m_panels->hideAllViews();
        emit turnedOutFree();
    } else if (result == PLVBuyResult::IdentityFailed) {
        // The page reloads for the user as they are now, while the buy view comes up again for
        // another try.
        emit userMayHaveChanged();
        m_panels->hideAllViews();
        m_panels->showBuyView(false);
    } else {
        return false;
    }
    return true;
}

void CoverPurchase::buyChaptersWithResult(PLVBuyResult result, const QString& bookId) {
    if (result == PLVBuyResult::NeedRecharge)
        m_panels->showRechargeView();
    else if (result == PLVBuyResult::PanelClosed)
        m_panels->hideAllViews();
    else if (result == PLVBuyResult::ChooseCoupon)
        m_panels->showCouponSelectView();
    else if (result == PLVBuyResult::RefreshBatchInfo)
        m_panels->tryUpdateBatchInfo();
    else
        settle(result, bookId);
    // Called for every result, those that only switch panels included; it picks the ones that
    // concern the shelf. It must follow `settle`, whose automatic download is posted to run after
    // it.
    postPurchase(bookId, result);
}

void CoverPurchase::rechargeResult(PLVRechargeResult result) {
    switch (result) {
    case PLVRechargeResult::Success:
        // The purchase the recharge was for goes on by itself, and ends in `autoPurchaseResult`.
        return m_panels->autoPurchase(std::bind_front(&CoverPurchase::autoPurchaseResult, this));
    case PLVRechargeResult::Cancelled:
        return m_panels->hideAllViews();
    case PLVRechargeResult::UserChanged:
        emit userMayHaveChanged();
        // A changed user also returns to the view above, after the page was told to reload.
        [[fallthrough]];
    case PLVRechargeResult::Back:
        return m_panels->backToUpperView();
    case PLVRechargeResult::BalanceStale:
        return m_panels->showBuyView(true);
    case PLVRechargeResult::Failed:
        return;
    }
}

void CoverPurchase::autoPurchaseResult(PLVBuyResult result) {
    // Asked before anything below hides or changes the panels.
    const QString bookId = m_panels->getCurrentBokId();
    // `settle` does not know this result, so the buy view is shown again after the refresh:
    // update, hide, show.
    if (result == PLVBuyResult::RefreshBatchInfo) {
        m_panels->tryUpdateBatchInfo();
        m_panels->hideAllViews();
    }
    if (!settle(result, bookId))
        m_panels->showBuyView(false);
    postPurchase(bookId, result);
}

void CoverPurchase::doWifiAutoDownload(const QString& bookId) {
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
    // Downloads by itself only on Wi-Fi, with the setting on and the whole book bought. A book
    // that is not on the shelf yet passes the first test, as it is null here.
    if ((book && book->isMiguBook()) || !PLVUserSettings::sharedInstance().wifiAutoDownloadSwitch() ||
        !PLVNetWorkManager::isReachableViaWiFi() || !m_panels->isWholeBookPurchase())
        return;
    PLVToastManager::showNoticeToastWithName("StringPurchaseWifiAutoDownload", PLVToastMark::Error, m_page.view());
    // After `postPurchase`: until the shelf's copy counts as bought, its preview would pass for the whole book.
    onMain(this, [this] { emit wantsAutomaticDownload(); });
}

// Three cases. A shelf book that was bought is marked as bought. A shelf book that proved free,
// changed its price or went off sale gets fresh data from the catalogue. A book not on the shelf
// is added if it was bought or free, so a changed price alone adds nothing.
void CoverPurchase::postPurchase(const QString& bookId, PLVBuyResult result) {
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
    if (book && result == PLVBuyResult::Bought) {
        book->setIsBuyForChaptersAndAutoSave();
    } else if (book &&
               (isFreeAfterAll(result) || result == PLVBuyResult::PriceChanged || result == PLVBuyResult::OffShelf)) {
        CatalogKeeper::fetchCatalogByBookID(bookId, 0, 0, processOwner(), [book](const BookPtr& fetched) {
            // A failed fetch leaves the shelf's copy as it is.
            if (fetched)
                book->updateBookAndChapterData(*fetched, true);
        });
    } else if (!book && (result == PLVBuyResult::Bought || isFreeAfterAll(result))) {
        // The process owns the wait, so the book is still added after the page has closed; page
        // and purchase are therefore held weakly.
        after(kAddAfterPurchaseDelay, processOwner(), [page = QPointer(&m_page), self = QPointer(this), bookId] {
            PLVBookBaseWebViewController::addAppBookMarkWithBookId(page, bookId, [self](bool added) {
                if (self && added)
                    emit self->addedToShelf();
            });
        });
    }
}

} // namespace pelio
