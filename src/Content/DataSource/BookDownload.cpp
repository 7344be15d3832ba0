/*
 * Fetches a book ahead of need in three sizes: the whole offline package, a list of chapters, or
 * the few around the one being read. The package goes through the shelf's model and the download
 * managers, while the other two hand single chapters to PLVBookReaderDataManager. Requests are
 * made in the name of the process, so they do not depend on the screen that asked.
 */
#include "Content/DataSource/BookDownload.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/Download/AutoDownloadReport.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/PLVNovelOfflineManager.h"
#include "Content/PLVBookReaderDataManager.h"

namespace pelio {
namespace {

constexpr qint64 kWifiPreloadForward = 5;
constexpr qint64 kWifiPreloadBackward = 2;
constexpr qint64 kMobilePreload = 1;
// Lets the chapter that the reader is waiting for go first.
constexpr Duration kPreloadDelay = 250ms;

// Called when the book is marked as downloading and the manager still has its task. A finished
// task only needs the book's status moved on; a task in any state not named here is left to run.
void continueDownload(PLVBookModel& book, const PLVDownloadItem& item) {
    if (item.status() == PLVDownloadStatus::Finished) {
        book.updateOfflineStatusForDownload();
        book.asyncSave();
    } else if (item.status() == PLVDownloadStatus::Failed) {
        PLVDownloadManager::sharedInstance().retryDownloadItem(item.taskID);
    } else if (item.status() == PLVDownloadStatus::Stopped) {
        PLVDownloadManager::sharedInstance().resumeDownloadItem(item.taskID);
    }
}

void queuePackage(const BookPtr& book, WeakRef<PLVDownloadItemDelegate> view,
                  const std::function<void(bool)>& completion) {
    PLVDownloadManager::sharedInstance().removeDownloadItem(book->bookID);

    // Captured before queueing, so that the status set in the answer matches the package that was
    // requested, even if the book is bought in between.
    const bool isPreview = book->shouldCharge() || book->isLimitedFreeAndNotBuyWholeBook();
    PLVNovelOfflineManager::sharedInstance().addOfflineTaskWithBookID(
        book->bookID, isPreview, processOwner(), [=](bool isQueued) {
            // The status changes only once the task is queued, so a refused task leaves the book
            // as it was.
            if (isQueued) {
                book->setOfflineStatus(isPreview ? OfflineStatus::PreviewDownloading : OfflineStatus::WholeDownloading);
                book->save();
                PLVDownloadManager::sharedInstance().downloadItemByID(book->bookID)->addView(view.get());
            }
            complete(completion, isQueued);
        });
}

void preloadChapter(const BookPtr& book, qint64 index) {
    after(kPreloadDelay, processOwner(), [book, index] {
        auto& content = PLVBookReaderDataManager::sharedInstance();
        // After a change of user this model's bought flags are no longer the reader's.
        if (content.currentBookModel() != book)
            return;

        // Looked up after the delay, so the catalogue as it is now decides. The empty completion
        // below means that nobody waits for the text; only the file matters.
        const auto chapter = book->getChapterModelByIndex(index);
        // A chapter without an address has nothing to fetch yet.
        if (chapter && !ChapterLoader::isStored(*chapter, *book) && !chapter->contentURL().isEmpty())
            content.getChapterContentByChapterModel(*chapter, book, processOwner(), {});
    });
}

} // namespace

void downloadWholeBook(const BookPtr& book, PLVDownloadItemDelegate* view, const BookDownloadHandlers& handlers) {
    if (!book || !book->canRead())
        return complete(handlers.completion, false);

    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    if (!shelf.isBookExist(book)) {
        // The result is passed on for a failure too, so the caller learns the reason before the
        // completion gets false.
        const AddBookResult result = shelf.addBookFromBookStoreWithModel(book);
        complete(handlers.addedToShelf, result);
        if (result != AddBookResult::Added)
            return complete(handlers.completion, false);
    }

    // The offline status is kept, and moved on after unpacking, in the shelf's own model.
    const BookPtr shelved = shelf.bookModelByID(book->bookID);
    // A package that is complete or already under way answers true at once; a new one answers when
    // it has been queued.
    if (shelved->isAllCandidateOffline())
        return complete(handlers.completion, true);

    const DownloadItemPtr item = PLVDownloadManager::sharedInstance().downloadItemByID(book->bookID);
    // Both sides must agree. If the shelf says downloading but the manager has no task, or the
    // other way round, the package is queued afresh.
    if (item && shelved->isDownloading()) {
        continueDownload(*shelved, *item);
        item->addView(view);
        return complete(handlers.completion, true);
    }

    complete(handlers.started);
    queuePackage(shelved, view, handlers.completion);
}

void downloadChapters(const BookPtr& book, const QStringList& chapterIds) {
    struct Tally {
        qsizetype outstanding;
        bool allFetched = true;
    };
    // The tally starts at the full count, so an answer that comes during the loop cannot end it
    // early. With three ids, one of them not in the catalogue, it runs 3, 2, 1, 0 and the last
    // answer reports false. An empty list reports nothing.
    const auto count = [tally = std::make_shared<Tally>(Tally{chapterIds.size()})](bool isFetched) {
        tally->allFetched &= isFetched;
        if (--tally->outstanding == 0)
            reportAutoDownload(tally->allFetched);
    };

    for (const QString& id : chapterIds) {
        if (const auto chapter = book->catalog().entry(id))
            PLVBookReaderDataManager::sharedInstance().downloadChapter(*chapter, book, processOwner(), count);
        else
            count(false);
    }
}

void preloadChaptersAround(const BookPtr& book, qint64 index) {
    if (!PLVNetWorkManager::isReachable())
        return;

    const bool isOnWifi = PLVNetWorkManager::isReachableViaWiFi();
    // The reach is cut off at the ends of the book. On Wi-Fi at index 1 of 4 chapters, forward is
    // min(5, 4 - 1 - 1) = 2 and backward is min(2, 1) = 1.
    const qint64 forward = std::min(isOnWifi ? kWifiPreloadForward : kMobilePreload, book->chapterCount() - index - 1);
    const qint64 backward = std::min(isOnWifi ? kWifiPreloadBackward : kMobilePreload, index);

    // Nearer chapters go first, and at equal distance the one ahead goes before the one behind: 2,
    // 0, 3 in that example.
    for (qint64 distance = 1; distance <= std::max(forward, backward); ++distance) {
        if (distance <= forward)
            preloadChapter(book, index + distance);
        if (distance <= backward)
            preloadChapter(book, index - distance);
    }
}

} // namespace pelio
