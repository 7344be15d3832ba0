/*
 * Takes a book file onto the shelf, then opens the shelf's own entry for it at the saved reading
 * place. Control runs one way: the shelf is brought forward first when asked for, the file is
 * added, and nothing but a result of Added goes on to the reader. Other results end in a toast,
 * whose cause is worked out afterwards from the disk and the file.
 */
#include "App/Commands/BookFileOpener.h"

#include "App/Root/PLVRootViewController.h"

#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/Files.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QFileInfo>

namespace pelio {
namespace {

void tellWhyNotAdded(const QString& path, AddBookResult result) {
    if (result == AddBookResult::ShelfFull)
        return PLVBookMarkDataManager::showAddToShelfToastView(result);
    if (!hasRoomFor(QFileInfo(path).size()))
        return PLVToastManager::showNoticeToastWithName("StringBookShelfOfflineStorageNotAvaliable",
                                                        PLVToastMark::Error);
    // QFileInfo gives size 0 for a missing file too, so without exists() a path that leads nowhere
    // would be called an empty book.
    const bool isEmpty = QFileInfo::exists(path) && QFileInfo(path).size() == 0;
    PLVToastManager::showNoticeToastWithName(isEmpty ? "StringBookshelfBookContentEmpty" : "StringBookshelfCannotOpen",
                                             PLVToastMark::Error);
}

} // namespace

void importAndOpenBook(const QString& path, BookOpening opening) {
    if (opening == BookOpening::FromShelf) {
        kCheckNeedExitViews.post();
        port<Navigator>().GotoBookShelfAnimated(false);
    }

    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    if (const AddBookResult result = shelf.addBookFromFile(path); result != AddBookResult::Added) {
        PLVRootViewController::sharedInstance().buildDeferredTabScreens();
        return tellWhyNotAdded(path, result);
    }
    kShelfBooksRefresh.post();

    const BookPtr book = shelf.localBookForFile(path);
    // With no saved record the place keeps its default values.
    ReadingPlace place;
    if (const auto record = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book->bookID))
        place = {record->currentChapterIndex, record->currentChapterOffset, record->currentOffsetType};
    if (opening == BookOpening::AtOnce)
        PLVRootViewController::sharedInstance().showReaderAtOnce(book, place);
    else
        port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, place);
}

} // namespace pelio
