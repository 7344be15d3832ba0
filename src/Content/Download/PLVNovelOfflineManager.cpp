/*
 * Brings a book to the disk in two stages tied together by the book ID, which serves as the
 * download's task ID as well. The first asks the server for the package's address and queues it
 * with the download manager. The second starts when kDownloadTasksFinished names the task: its
 * ending is put off, the package is unpacked on the background queue, and only then are the
 * shelf's book updated and the task ended.
 */
#include "Content/Download/PLVNovelOfflineManager.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/PLVNovelOfflineRequest.h"
#include "Content/Download/ZipPackage.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Queues.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

BookPtr shelfBook(const QString& bookID) {
    return PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID);
}

void markBookStored(const QString& bookID) {
    if (const BookPtr book = shelfBook(bookID)) {
        book->updateOfflineStatusForDownload();
        book->save();
    }
}

void markBookNotDownloaded(const QString& bookID) {
    Log::warning("Download", "The package of book " + bookID + " could not be unpacked");
    if (const BookPtr book = shelfBook(bookID)) {
        book->setOfflineStatus(OfflineStatus::None);
        book->save();
        kBookModelOfflineStatus.post(bookID);
    }
    PLVToastManager::showNoticeToastWithName("StringToastCanNotDownloadPleaseRetryLater", PLVToastMark::Error);
}

} // namespace

PLVNovelOfflineManager& PLVNovelOfflineManager::sharedInstance() {
    // Never deleted, so the observer and the unpacking jobs that take it as their context cannot
    // outlast it.
    static auto* manager = new PLVNovelOfflineManager;
    return *manager;
}

PLVNovelOfflineManager::PLVNovelOfflineManager() {
    kDownloadTasksFinished.observe(this, [this](const QString& taskID) { downloadTaskFinished(taskID); });
}

void PLVNovelOfflineManager::addOfflineTaskWithBookID(const QString& bookID, bool isProbation, const QObject* owner,
                                                      std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    // The ID later picks the directory to unpack into, so one that is not a plain path component
    // is refused here and again once the download has finished. A refusal answers before this
    // method returns.
    if (!isPlainPathComponent(bookID) || !PLVNetWorkManager::isReachable())
        return answer(false);

    using Type = PLVNovelOfflineRequest::Type;
    const auto request =
        std::make_shared<PLVNovelOfflineRequest>(bookID, isProbation ? Type::Preview : Type::WholeBook);
    // A package can only be read by the user it was made for.
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The checks run in order: after a failed reply or a change of user nothing is queued, and the
    // answer is false.
    request->start(this, [bookID, userId, answer](const Result<QJsonObject>& reply) {
        answer(reply && userId == PLVUserManager::sharedInstance().userId() &&
               PLVDownloadManager::sharedInstance().addTaskWithURL(PLVNovelOfflineRequest::packageUrl(*reply), bookID,
                                                                   PLVDownloadBusinessType::Text));
    });
}

void PLVNovelOfflineManager::downloadTaskFinished(const QString& taskID) {
    PLVDownloadManager& downloads = PLVDownloadManager::sharedInstance();
    const DownloadItemPtr item = downloads.downloadItemByID(taskID);
    if (!item || item->businessType() != PLVDownloadBusinessType::Text || !isPlainPathComponent(taskID))
        return;
    const auto finish = downloads.deferFinish(taskID);
    if (!finish)
        return;

    // The items are compared by pointer, so an unpacking whose task has since been replaced under
    // the same ID neither ends the new task nor touches the shelf.
    const auto unpacked = [item, finish](bool succeeded) {
        // The book was deleted meanwhile, or the user has changed.
        if (PLVDownloadManager::sharedInstance().downloadItemByID(item->taskID) != item)
            return;

        if (succeeded) {
            markBookStored(item->taskID);
            QFile::remove(item->playurl);
            finish(true);
        } else {
            finish(false);
            markBookNotDownloaded(item->taskID);
        }
    };
    // Looked up before the job starts, so that the worker gets two strings and calls no manager.
    const QString directory = PLVFileManager::sharedInstance().getChaptersDirByBookID(taskID);
    Queue::background().run([package = item->playurl, directory] { return unpackZipPackage(package, directory); }, this,
                            unpacked);
}

} // namespace pelio
