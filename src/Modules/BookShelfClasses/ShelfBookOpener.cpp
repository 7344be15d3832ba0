/*
 * Takes a tapped cover to the open reader and the reader back to the cover. A tap passes
 * checkDownloadTaskFinished, then beginOpening prepares the animation view, keeps the cover's
 * picture in the shared state and shows the reader after a delay. In between, useAnimateView hands
 * the prepared view to whoever runs the animation. m_state.clickAsyncBlock is set for the whole
 * opening and holds off further taps, also those handled by the controller and the editor. On the
 * way back, makeClosingView hides the strip's cover, and releaseAnimateView(true) has to follow to
 * show it again.
 */
#include "Modules/BookShelfClasses/ShelfBookOpener.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/Navigator.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"

#include <utility>

namespace pelio {
namespace {

using Purpose = PLVOpenBookAnimationView::Purpose;

// The cover bounces for this long before it swings open.
constexpr Duration kOpenDelay = 600ms;

// Opens the reader at the book's recorded place, and makes a record first if the book has none.
// When the navigator does not show the reader, the shelf's page view goes on and no reading event
// is reported.
void readingBook(const BookPtr& book) {
    auto& records = PLVBookReaderDataManager::sharedInstance();
    ReadingInfoPtr record = records.getBookReadingInfoByBookID(book->bookID);
    if (!record)
        record = records.newReadingInfoByBookID(book->bookID);
    records.addOrUpdateBookReadingInfo(record);

    const ReadingPlace place{record->currentChapterIndex, record->currentChapterOffset, record->currentOffsetType};
    if (!port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, place))
        return;
    endPageView(Stat::PageView_BookShelf);
    reportEvent(30001);
}

// Looks the item up afresh, because the answer to the mobile data alert may come long after the
// tap. An item that is gone, or has left Failed and Stopped by then, is left alone.
void continueDownload(const QString& bookID) {
    auto& downloads = PLVDownloadManager::sharedInstance();
    const DownloadItemPtr item = downloads.downloadItemByID(bookID);
    if (item && item->status() == PLVDownloadStatus::Failed)
        downloads.retryDownloadItem(bookID);
    else if (item && item->status() == PLVDownloadStatus::Stopped)
        downloads.resumeDownloadItem(bookID);
}

} // namespace

ShelfBookOpener::ShelfBookOpener(ShelfState& state, ShelfView& view, QObject* parent)
    : QObject(parent), m_state(state), m_view(view) {}

void ShelfBookOpener::openFromGrid(PLVBookItemView& cell) {
    const BookPtr book = cell.bookDataSource();
    // The block is tested first, since the download check has effects of its own: a tap during an
    // opening must not pause or continue a download.
    if (!m_state.clickAsyncBlock && checkDownloadTaskFinished(*book))
        beginOpening(cell);
}

void ShelfBookOpener::openRecentBook(bool fromButton) {
    const BookPtr book = m_state.recentBookModel;
    if (!book || m_state.clickAsyncBlock)
        return;
    // The check stands before fromButton so that it runs for both ways in. A tap on the cover
    // stops here when the check pauses or continues a download, while the button goes on to open
    // the book.
    if (!checkDownloadTaskFinished(*book) && !fromButton)
        return;

    if (fromButton)
        reportClick(10020, Stat::Click_BookShelf_RecentContinueReadClick, Stat::PageView_BookShelf);
    else
        reportClick(10021, Stat::Click_BookShelf_RecentCoverClick, Stat::PageView_BookShelf);
    beginOpening(*m_view.topArea()->recentBookCoverView());
}

// An animation view left from an earlier tap that nobody took over is discarded first, so at most
// one waits in m_openingView.
void ShelfBookOpener::beginOpening(PLVBookItemView& cell) {
    releaseAnimateView(false);
    m_openingView = new PLVOpenBookAnimationView(Purpose::Open, cell.getCoverFrameToView(&m_view));
    // Image and book ID are set together: the controller's coverImageOf gives out the image only
    // for the matching ID.
    m_state.coverImage = cell.getCoverSnapshotImage();
    m_state.coverImageBookId = cell.bookDataSource() ? cell.bookDataSource()->bookID : QString();
    m_openingView->setCoverSnapshot(m_state.coverImage);
    cell.bounce(m_view.tapFeedbackKey(cell));

    // The block lasts for kOpenDelay plus the length of the animation, and is lifted even if the
    // reader was not shown. The book is captured here because a reload may give the cell another
    // one before the delay ends.
    m_state.clickAsyncBlock = true;
    after(kOpenDelay, this, [this, book = cell.bookDataSource()] {
        readingBook(book);
        after(PLVOpenBookAnimationView::kDuration, this, [this] { m_state.clickAsyncBlock = false; });
    });
}

// A book that cannot be read opens regardless: the reader explains why.
bool ShelfBookOpener::checkDownloadTaskFinished(PLVBookModel& book) {
    auto& downloads = PLVDownloadManager::sharedInstance();
    const DownloadItemPtr item = downloads.downloadItemByID(book.bookID);
    // The download matters only for a readable book that is marked as downloading, has an item and
    // can reach the network. If one of these is missing, the book opens; offline, for example, a
    // tap could not continue the download anyway.
    if (!book.canRead() || !book.isDownloading() || !PLVNetWorkManager::isReachable() || !item)
        return true;

    switch (item->status()) {
    case PLVDownloadStatus::Waiting:
    case PLVDownloadStatus::Downloading:
        downloads.stopDownloadItem(book.bookID);
        break;
    case PLVDownloadStatus::Stopped:
    case PLVDownloadStatus::Failed:
        if (PLVNetWorkManager::isReachableViaWiFi())
            continueDownload(book.bookID);
        else
            showWWANAlert(book.bookID);
        break;
    // The item is done but the book is still marked as downloading. Its offline status is brought
    // up to date and saved, and the tap opens it.
    case PLVDownloadStatus::Finished:
        book.updateOfflineStatusForDownload();
        book.asyncSave();
        return true;
    }
    return false;
}

void ShelfBookOpener::showWWANAlert(const QString& bookID) {
    auto* alert = new AlertView({}, localized("StringDownloadManagerCurrent3GTip"), localized("StringContinueDownload"),
                                {localized("StringCancelDownload")});
    alert->onClicked(this, [bookID](int index) {
        if (index == 0)
            continueDownload(bookID);
    });
    alert->show();
}

PLVOpenBookAnimationView* ShelfBookOpener::useAnimateView(bool forClose) {
    // The exchange leaves m_openingView null, so a second call gets nothing and a later
    // releaseAnimateView cannot discard a view that the caller now owns.
    return forClose ? makeClosingView() : std::exchange(m_openingView, nullptr).data();
}

PLVOpenBookAnimationView* ShelfBookOpener::makeClosingView() {
    const BookPtr book = PLVBookReaderDataManager::sharedInstance().currentBookModel();
    // A book that did not get onto the shelf has no cover to close into.
    if (!m_state.currentBooks.contains(book))
        return nullptr;
    // The book just read becomes the recent one without a new sort: with A, B, C on the shelf and
    // C closing, the list becomes C, A, B.
    if (book != m_state.recentBookModel) {
        BookList books = m_state.currentBooks;
        books.move(books.indexOf(book), 0);
        m_state.setBooks(books, book);
    }
    // The strip must show this book before its snapshot is taken below, and the grid must be at
    // the top, since the closing view is aimed at the cover's resting frame.
    m_view.reloadBooks();
    m_view.grid()->scrollToTop();

    PLVBookItemView* cover = m_view.topArea()->recentBookCoverView();
    auto* closingView = new PLVOpenBookAnimationView(Purpose::Close, PLVBookShelfTitleEventView::restingCoverFrame());
    closingView->setCoverSnapshot(cover->getCoverSnapshotImage());
    // The real cover stays hidden under the animation until releaseAnimateView(true).
    cover->setHideCoverContentView(true);
    return closingView;
}

void ShelfBookOpener::releaseAnimateView(bool showsRecentCover) {
    if (m_openingView)
        std::exchange(m_openingView, nullptr)->discard();
    if (showsRecentCover)
        m_view.topArea()->recentBookCoverView()->setHideCoverContentView(false);
}

} // namespace pelio
