/*
 * Keeps one stored map from book ID to the badge number and chapter with which that book was last
 * announced. isNews compares a book with its entry, and record replaces the entries of the books
 * it is given while the others stay as they were.
 */
#include "Modules/BookShelfClasses/Notifications/ReportedUpdates.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "Platform/System/PropertyList.h"

namespace pelio::ReportedUpdates {
namespace {

// Spelt as the stored files have them.
const QString kChapterCountKey = QStringLiteral("chpaterNumber");
const QString kLastChapterKey = QStringLiteral("lastChpaterId");
const QString kBadgeKey = QStringLiteral("badgeNumber");

QString path() {
    return PLVFileManager::sharedInstance().getBackgroundFetchBooksListFile();
}

} // namespace

// A book without an entry reads as badge 0 and chapter count 0. With a badge of 2 it is news at
// once; with entry {2, 40} it becomes news again at badge 3 or chapter 41.
bool isNews(const PLVBookModel& book) {
    const QVariantMap reported = PropertyList::read(path()).toMap().value(book.bookID).toMap();
    if (reported.value(kBadgeKey).toInt() != book.badgeNumber)
        return true;
    if (book.isMiguBook())
        return book.lastChapterCid.isEmpty() || reported.value(kLastChapterKey).toString() != book.lastChapterCid;
    return reported.value(kChapterCountKey).toLongLong() != book.chapterNumber;
}

void record(const BookList& books) {
    QVariantMap reported = PropertyList::readOrSetAside(path()).toMap();
    for (const BookPtr& book : books) {
        QVariantMap entry{{kBadgeKey, book->badgeNumber}};
        if (book->isMiguBook())
            entry[kLastChapterKey] = book->lastChapterCid;
        else
            entry[kChapterCountKey] = book->chapterNumber;
        reported[book->bookID] = entry;
    }
    PropertyList::write(path(), reported);
}

} // namespace pelio::ReportedUpdates
