/*
 * Takes a book from a tap on the download button to a queued or resumed download, and mirrors its
 * progress on the cover page's bar. A request passes the network check, puts the book on the
 * shelf, and only then looks at what is already offline or under way. Steps after the shelf are
 * static and hold this object weakly, so they go on without the page and merely skip the drawing.
 * The button is drawn from the watched item's current status, apart from states that no item has.
 */
#include "Modules/BookStore/Cover/CoverDownload.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/PLVNovelOfflineManager.h"
#include "Modules/BookStore/BookSourceReports.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

BookPtr shelfBook(const QString& bookId) {
    return PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
}

void reportDownload(const CoverDownload::Order& order) {
    // Two clicks go out together once the source is known, but only the shelf's click carries it.
    // Without a known source neither is sent.
    reportBookSourceLater(order.bookId, [isPreview = order.isPreview](const StatExtras& source) {
        reportClick(isPreview ? 40001 : 40000,
                    isPreview ? Stat::Click_BookShelf_InDownTry : Stat::Click_BookShelf_InDownAll,
                    Stat::PageView_BookShelf, source);
        reportClick(isPreview ? Stat::Click_Bookcover_Downloadtry : Stat::Click_Bookcover_Downloadfull,
                    Stat::PageView_Bookcover);
    });
}

} // namespace

CoverDownload::CoverDownload(PLVBookBaseWebViewController& page, PLVBookCoverBottomView& bar)
    : QObject(&page), m_page(page), m_bar(bar) {
    // The item tells one view only, and the shelf behind this page takes it over whenever it reloads: the end of the
    // download, which changes the list, must still reach the button.
    connect(&PLVDownloadManager::sharedInstance(), &PLVDownloadManager::updateDownloadList, this, [this] {
        // Other changes reach the button through the view callbacks; this signal serves just the
        // end.
        if (m_item && m_item->status() == PLVDownloadStatus::Finished)
            showItem();
    });
}

// The shelf's copy is asked first, so a book that is wholly offline counts as finished even if its
// item is gone or says otherwise. The cast needs both enums to keep the same numbers. A book
// without an item gives `Waiting`, which `display` draws as an offer like any unfinished state.
CoverDownloadState CoverDownload::stateOf(const QString& bookId) {
    if (const BookPtr book = shelfBook(bookId); book && book->isAllCandidateOffline())
        return CoverDownloadState::Finished;
    const DownloadItemPtr item = PLVDownloadManager::sharedInstance().downloadItemByID(bookId);
    return item ? static_cast<CoverDownloadState>(item->status()) : CoverDownloadState::Waiting;
}

void CoverDownload::watch(const QString& bookId) {
    // The old item must let go of this view before it is replaced, or it would go on reporting to
    // the bar. The new item may be null, and then `showItem` leaves the bar alone.
    if (m_item)
        m_item->removeView(this);
    m_item = PLVDownloadManager::sharedInstance().downloadItemByID(bookId);
    if (m_item)
        m_item->addView(this);
}

// The arguments of both callbacks are ignored: `showItem` reads status and progress from the item
// together, so the two always match.
void CoverDownload::setStatus(PLVDownloadStatus) {
    showItem();
}

void CoverDownload::updateProgress(double, qint64, qint64) {
    showItem();
}

void CoverDownload::showItem() {
    if (m_item)
        m_bar.downloadState(static_cast<CoverDownloadState>(m_item->status()), m_item->progress());
}

void CoverDownload::show(const Weak& self, CoverDownloadState state) {
    if (self)
        self->m_bar.downloadState(state);
}

void CoverDownload::request(const Order& order) {
    if (!PLVNetWorkManager::isReachable())
        PLVToastManager::showNotReachableErrorToastInView(m_page.view());
    else if (PLVNetWorkManager::isReachableViaWiFi())
        start(order);
    else
        showWWANAlert(order);
}

void CoverDownload::showWWANAlert(const Order& order) {
    auto* alert = new AlertView({}, localized("StringDownloadManagerCurrent3GTip"), localized("StringContinueDownload"),
                                {localized("StringCancelDownload")});
    // Index 0 goes on with the download; any other answer leaves the bar untouched.
    alert->onClicked(this, [this, order](int index) {
        if (index == 0)
            start(order);
    });
    m_page.showAlertView(alert);
}

void CoverDownload::start(const Order& order) {
    // Checked again because the network may have gone while the alert was open.
    if (!PLVNetWorkManager::isReachable())
        return giveUp();

    // This look disables the button, so a second tap cannot start the same order while the shelf
    // is being changed.
    m_bar.downloadState(CoverDownloadState::Waiting);
    PLVBookBaseWebViewController::addAppBookMarkWithBookId(&m_page, order.bookId,
                                                           [self = Weak(this), order](bool added) {
                                                               if (self && added)
                                                                   self->m_bar.addBookmark(true);
                                                               else if (self)
                                                                   self->giveUp();
                                                               // Outside the check of `self` on purpose: with the
                                                               // page closed the bar is skipped, but the shelf
                                                               // reloads and the download starts all the same.
                                                               if (added) {
                                                                   kShelfBooksReload.post();
                                                                   downloadShelfBook(self, order);
                                                               }
                                                           });
}

void CoverDownload::giveUp() {
    m_bar.downloadState(CoverDownloadState::FailedToStart);
    PLVToastManager::showNotReachableErrorToastInView(m_page.webView());
}

// Relies on the add having succeeded, since the shelf's copy of the book decides what happens
// next.
void CoverDownload::downloadShelfBook(const Weak& self, const Order& order) {
    const BookPtr book = shelfBook(order.bookId);
    if (book->isAllCandidateOffline())
        return show(self, CoverDownloadState::AllOffline);

    auto& downloads = PLVDownloadManager::sharedInstance();
    const DownloadItemPtr item = downloads.downloadItemByID(order.bookId);
    // An item counts only if the book is marked as downloading too; otherwise it is a leftover,
    // which `startNewDownload` removes before it queues a new one.
    if (!item || !book->isDownloading())
        return startNewDownload(self, order);

    // The item ended but the book still says it is downloading, so the book's status is brought up
    // to date and saved instead of downloading again.
    if (item->status() == PLVDownloadStatus::Finished) {
        book->updateOfflineStatusForDownload();
        book->asyncSave();
        return show(self, CoverDownloadState::AllOffline);
    }
    if (item->status() == PLVDownloadStatus::Stopped || item->status() == PLVDownloadStatus::Failed)
        downloads.resumeDownloadItem(order.bookId);
    // From the item as it is now, since the manager may have refused.
    if (self) {
        self->watch(order.bookId);
        self->showItem();
    }
}

void CoverDownload::startNewDownload(const Weak& self, const Order& order) {
    // Removed first, so that the new task does not meet an old item for the same book.
    PLVDownloadManager::sharedInstance().removeDownloadItem(order.bookId);
    reportDownload(order);

    const auto finish = [self, order](bool queued) {
        // The button stays enabled in this state, so the user can try again.
        if (!queued)
            return show(self, CoverDownloadState::Paused);
        // A page that is covered does not watch now; it does so in `viewWillAppear` when it comes
        // back.
        if (self && self->m_page.isOnScreen())
            self->watch(order.bookId);
        PLVDownloadManager::sharedInstance().addTaskSource(order.bookId, order.source);
        // Looked up again, since the book may have left the shelf before the answer came.
        if (const BookPtr book = shelfBook(order.bookId)) {
            book->setOfflineStatus(order.isPreview ? OfflineStatus::PreviewDownloading
                                                   : OfflineStatus::WholeDownloading);
            book->asyncSave();
        }
    };
    PLVNovelOfflineManager::sharedInstance().addOfflineTaskWithBookID(order.bookId, order.isPreview, processOwner(),
                                                                      finish);
}

} // namespace pelio
