/*
 * Hands the content manager to the ports that other code calls, and ties content to the shelf and
 * the user. Deleting a book from the shelf drops its record, requests, chapters and package, while
 * clearing the shelf drops every record and task. A second call to connectContent() would connect
 * the shelf's handlers again and run them twice.
 */
#include "Content/ContentWiring.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"

namespace pelio {
namespace {

void forgetBook(const BookPtr& book) {
    auto& content = PLVBookReaderDataManager::sharedInstance();
    content.deleteBookReadingInfoByBookID(book->bookID);
    if (book->isLocalBook())
        return;

    // Requests are cancelled before the chapters are cleared; a transfer still running could
    // otherwise write a file back afterwards.
    content.cancelChapterDownloads(book->bookID);
    content.clearChaptersWithBookID(book->bookID);
    PLVDownloadManager::sharedInstance().removeDownloadItem(book->bookID);
}

void forgetUser() {
    auto& content = PLVBookReaderDataManager::sharedInstance();
    content.clearAllLocalReadingInfos();
    // A local book may stay open across a change of user; an online one may not.
    if (content.currentBookModel() && !content.currentBookModel()->isLocalBook())
        content.setCurrentBookModel(nullptr);
    PLVDownloadManager::sharedInstance().clearAllTasks();
}

} // namespace

void connectContent() {
    auto& content = PLVBookReaderDataManager::sharedInstance();
    connectPort<ChapterListStore>(&content);
    connectPort<ReadingRecordSource>(&content);
    connectPort<ReadingRecordLoader>(&content);

    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    QObject::connect(&shelf, &PLVBookMarkDataManager::willDeleteBook, processOwner(), forgetBook);
    QObject::connect(&shelf, &PLVBookMarkDataManager::shelfCleared, processOwner(), forgetUser);

    // The shelf is cleared a moment after the user has changed. A package that finished in between would be unpacked
    // for the new user, who cannot decode it.
    kUserDidChanged.observe(processOwner(), [] { PLVDownloadManager::sharedInstance().clearAllTasks(); });
}

} // namespace pelio
