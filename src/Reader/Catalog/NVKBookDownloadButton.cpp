/*
 * Keeps a button's title and enabled state in step with a book's download, and starts that
 * download. A tap passes a network check and, away from Wi-Fi, a question about mobile data; then
 * the catalogue is fetched if it is lacking, and the data manager is asked for the download. The
 * outcome arrives in didStart() or didFailToStart(). refresh() works the title out afresh from the
 * book and its download item, while updateProgress() and setStatus() act only while isMirroring()
 * holds.
 */
#include "Reader/Catalog/NVKBookDownloadButton.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Reader/Controls/MobileDataAlert.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

using enum EKOBookOption;

constexpr auto kCannotDownload = "StringToastCanNotDownloadPleaseRetryLater";
constexpr auto kFailedRetry = "StringToastDownloadFailedClickHereRetry";

constexpr double kSomeProgress = 0.001;
constexpr double kFullProgress = 0.999;

constexpr Duration kShelfToastDelay = 300ms;
constexpr Duration kFailureToastDelay = 400ms;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// Only the two failures put up a toast; any other result passes in silence.
void reportShelfResult(AddBookResult result, View* view) {
    if (result == AddBookResult::Failed) {
        PLVToastManager::showNoticeToastWithName("StringBookShelfAddBookFailed", PLVToastMark::Error, kShelfToastDelay,
                                                 view);
    } else if (result == AddBookResult::ShelfFull) {
        PLVToastManager::showNoticeToastWithName("StringBookshelfAddBookFailedDismissBookReader", PLVToastMark::Error,
                                                 kShelfToastDelay, view);
    }
}

} // namespace

NVKBookDownloadButton::NVKBookDownloadButton(const EKOThemeManager& theme, const QRectF& frame, BookItemPtr book,
                                             Actions actions)
    : EKOButton(theme, ObserveMode::Night, frame), m_book(std::move(book)), m_actions(std::move(actions)) {
    setName("catalog.download");
    setTitleColorName("CatalogDownloadNormal");
    setTitleColorName("CatalogDownloadDisabled", ControlState::Disabled);
    // A disabled button still serves as a status line, with a title colour of its own, so it is
    // not dimmed.
    setDimsWhenDisabled(false);
    onClick([this] { requestDownload(PLVDownloadSource::User); });
}

bool NVKBookDownloadButton::servesOpenBook() const {
    return m_book == hub().readingBook;
}

// Looked up by book ID at each call rather than kept, since an item can appear or go between
// calls; callers check for null.
DownloadItemPtr NVKBookDownloadButton::downloadItem() const {
    return PLVDownloadManager::sharedInstance().downloadItemByID(m_book->bookID);
}

bool NVKBookDownloadButton::checkNetwork() const {
    // The toast goes up here, so callers need only return.
    if (!PLVNetWorkManager::isReachable())
        PLVToastManager::showNotReachableErrorToastInView(toastView());
    return PLVNetWorkManager::isReachable();
}

// --- Title ---

bool NVKBookDownloadButton::isOffered() const {
    // A book that must be bought counts as sold whole unless it is paid by chapter. One with both
    // options can still be offered, for its free chapters.
    const bool isSoldWhole = m_book->hasOptionSet(MustBuy) && !m_book->hasOptionSet(PayByChapter);
    return !m_book->hasOptionSet(LocalFile | Partner) && !isSoldWhole && hub().isBookReadable() &&
           hub().hasOfflineCatalog();
}

void NVKBookDownloadButton::refresh() {
    setHidden(!isOffered());
    if (isHidden())
        return;

    const bool isPreview = m_book->hasOptionSet(MustBuy) || !hub().hasOfflineCatalog();
    // A book that is already complete on the device is settled first, before any download item is
    // looked at, and leaves the button disabled.
    if (m_book->hasOptionSet(AllOffline)) {
        if (isPreview)
            return inform(localized("StringReadPageProbationChaptersDownloaded"));
        return inform(localized(m_book->hasOptionSet(Serializing) ? "StringReadPageLatestChaptersDownloaded"
                                                                  : "StringReadPageTheWholeBookDownloaded"));
    }

    if (const DownloadItemPtr item = downloadItem()) {
        item->addView(this);
        // Relies on the order of the statuses: everything up to Downloading counts as still under
        // way.
        if (item->status() <= PLVDownloadStatus::Downloading)
            return offer("StringReadPageIsDownloading");
        // An unfinished item must have passed 0.1 percent to be continued: progress 0.02 offers to
        // continue, while 0.0005 falls through to the titles for a new download.
        if (item->status() != PLVDownloadStatus::Finished && item->progress() > kSomeProgress)
            return offer("StringReadPageContinueToDownload");
    }

    if (isPreview)
        return offer("StringReadPageDownloadProbations");
    offer(m_book->hasOptionSet(OfflineOutdated) ? "StringReadPageUpdateDownload"
                                                : "StringReadPageDownloadCacheTheWholeBook");
}

void NVKBookDownloadButton::offer(const QString& titleKey) {
    setTitle(localized(titleKey));
    setFont(appFont(14));
    setEnabled(true);
}

// The counterpart of offer(): a smaller font for the longer status texts, and no taps until
// offer() enables the button again.
void NVKBookDownloadButton::inform(const QString& title) {
    setTitle(title);
    setFont(appFont(12));
    setEnabled(false);
}

void NVKBookDownloadButton::showProgress(double progress) {
    // Progress 0.4567 shows as 45.7, and anything above 0.999 as a plain 100.
    const QString percent = progress > kFullProgress ? "100" : QString::number(progress * 100, 'f', 1);
    inform(localized("StringReadPageDownloading3Dot") + percent + '%');
}

void NVKBookDownloadButton::updateProgress(double progress, qint64, qint64) {
    if (isMirroring())
        showProgress(progress);
}

void NVKBookDownloadButton::setStatus(PLVDownloadStatus status) {
    // Statuses up to Downloading need no action here. Every later one ends the download, so
    // downloadStopped follows whether it failed or not.
    if (!isMirroring() || status <= PLVDownloadStatus::Downloading)
        return;
    if (status == PLVDownloadStatus::Failed)
        PLVToastManager::showNoticeToastWithName(kCannotDownload, PLVToastMark::Error);
    m_actions.downloadStopped();
}

// --- Starting ---

void NVKBookDownloadButton::requestDownload(PLVDownloadSource source) {
    if (!checkNetwork())
        return;
    if (PLVNetWorkManager::isReachableViaWiFi())
        doDownloadActionAutoGetCatalog(source);
    else
        askToDownloadOverMobileData(this, [this, source] { doDownloadActionAutoGetCatalog(source); });
}

void NVKBookDownloadButton::doDownloadActionAutoGetCatalog(PLVDownloadSource source) {
    // Checked again because the question about mobile data may have stood open for a while, in
    // which the open book or the network can have changed.
    if (!servesOpenBook() || !checkNetwork())
        return;
    // The catalogue and the package's address may take a while to come: the button is at work from the tap on, and
    // takes no second tap meanwhile.
    inform(localized("StringReadPageIsDownloading"));
    if (hub().hasOfflineCatalog())
        return doDownloadAction(source);

    // The button may be gone when the catalogue arrives, hence the guarded pointer. If loading
    // fails, offer() makes the button tappable again for a retry.
    m_actions.loadCatalog([button = QPointer(this), source](bool isLoaded) {
        if (button)
            isLoaded ? button->doDownloadAction(source) : button->offer(kFailedRetry);
    });
}

void NVKBookDownloadButton::doDownloadAction(PLVDownloadSource source) {
    // Reported only when the book has no download item yet, so continuing an existing download is
    // not counted as a new click.
    if (!downloadItem()) {
        reportClick(m_book->hasOptionSet(MustBuy) ? Stat::Click_ReaderCataLog_Probation
                                                  : Stat::Click_ReaderCataLog_Whole,
                    Stat::PageView_ReaderCataLog, {{"bookID", m_book->bookID}});
    }
    const auto completion = [this, source](bool isStarted) { isStarted ? didStart(source) : didFailToStart(); };
    // The shelf result is still reported when the button has gone, just without a view.
    const auto addedToShelf = [button = QPointer(this)](AddBookResult result) {
        reportShelfResult(result, button ? button->toastView() : nullptr);
    };
    hub().downloadBook(this, this, {.completion = completion, .addedToShelf = addedToShelf});
}

void NVKBookDownloadButton::didStart(PLVDownloadSource source) {
    PLVDownloadManager::sharedInstance().addTaskSource(m_book->bookID, source);
    // The item may have moved on before this call, so its present progress and status are replayed
    // through the same methods that take later changes.
    if (const DownloadItemPtr item = downloadItem()) {
        updateProgress(item->progress(), item->totalBytes, item->receivedBytes);
        setStatus(item->status());
        return;
    }
    // Nothing is left to fetch (the chapters were already all on the device), so no download will report its end:
    // the title follows the book now.
    refresh();
    complete(m_actions.downloadStopped);
}

void NVKBookDownloadButton::didFailToStart() {
    // A book that is not on the shelf could not be added, and the toast that says so comes first.
    const BookPtr book = PLVBookReaderDataManager::sharedInstance().currentBookModel();
    const bool isOnShelf = PLVBookMarkDataManager::sharedInstance().isBookExist(book);
    // A shelf failure toast starts after 300 ms. For a book that is not on the shelf, this one
    // waits 400 ms plus the length of a notice, and so starts 100 ms after the first has had its
    // time. Otherwise 400 ms is enough.
    const Duration delay = kFailureToastDelay + (isOnShelf ? 0ms : PLVToastManager::kNoticeDuration);
    PLVToastManager::showNoticeToastWithName(kCannotDownload, PLVToastMark::Error, delay);
    // Lifts the disabled state set when the download was requested; without this the user could
    // not tap to retry.
    offer(kFailedRetry);
}

} // namespace pelio
