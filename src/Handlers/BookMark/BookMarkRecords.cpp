/*
 * Turns shelf books, deletions and reading positions into JSON records and applies incoming
 * records to the same two shared stores. A caller sends what pending() gives, hands that same
 * array to settle() once the reply is in, and passes the ids it returns to merge() as the books to
 * leave alone. settle() has to run before merge(), since it compares the shelf as it stands with
 * what was sent.
 */
#include "Handlers/BookMark/BookMarkRecords.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/PLVBookReaderDataManager.h"

namespace pelio::BookMarkRecords {
namespace {

constexpr int kActionAdded = 1;
constexpr int kActionRead = 2;
constexpr int kActionDeleted = 3;
// What "percent" counts up to.
constexpr float kWholeBook = 10000;

// settle() compares these records by value, so the same book state must always give the same
// record. A progress of 0.25 goes out as 2500; a book without a stored position sends -1, chapter
// 0 and offset 0.
QJsonObject recordOf(const PLVBookModel& book) {
    const ReadingInfoPtr position = PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book.bookID);
    return {{"bid", book.bookID},
            {"action", book.actionFlag.testFlag(BookAction::Added) ? kActionAdded : kActionRead},
            {"source", static_cast<int>(book.bookSource)},
            {"chapterid", position ? position->currentChapterIndex : 0},
            {"percent", position ? position->readingProgress * kWholeBook : -1},
            {"max_chapter", book.chapterNumber},
            {"last_update", book.actionTime},
            {"offset", position ? position->currentChapterOffset : 0},
            {"cover", book.coverUrl},
            {"state", static_cast<int>(book.bookState)},
            {"title", book.bookName},
            {"author", book.bookAuthor},
            {"cname", position ? position->currentChapterName : QString()}};
}

QJsonObject recordOf(const DeletedBook& book) {
    return {{"bid", book.bookID},
            {"action", kActionDeleted},
            {"source", static_cast<int>(book.bookSource)},
            {"last_update", book.actionTime}};
}

// A value of another type than expected changes nothing.
void takeText(const QJsonValue& value, QString& field) {
    field = value.toString(field);
}

// The cast lets the enum fields for source and state pass through here as well as plain integers.
template <class Integer>
void takeNumber(const QJsonValue& value, Integer& field) {
    if (value.isDouble())
        field = static_cast<Integer>(jsonInteger(value));
}

void takePosition(const QJsonObject& record, PLVBookReadingInfo& position, PLVBookModel& book) {
    if (const QJsonValue percent = record["percent"]; percent.isDouble()) {
        const double progress = percent.toDouble() / kWholeBook;
        // Any negative progress becomes exactly -1, the mark of an unread book: a percent of -1
        // first gives -0.0001. At the other end 12000 gives 1.2 and is cut to 1.
        position.readingProgress = progress < 0 ? -1 : static_cast<float>(std::min(progress, 1.0));
    }
    if (record["offset"].isDouble())
        position.currentOffsetType = PLVBookReadingInfo::kCharacterOffset;
    takeNumber(record["offset"], position.currentChapterOffset);
    takeText(record["cname"], position.currentChapterName);
    takeNumber(record["chapterid"], position.currentChapterIndex);

    // Judged after the percent has been taken, so the record decides; without a percent the stored
    // progress does. It also picks which time "last_update" sets.
    const bool wasRead = position.readingProgress >= 0;
    if (const QJsonValue time = record["last_update"]; time.isString())
        (wasRead ? position.readTime : book.actionTime) = jsonInteger(time);
    // Has to follow the takes above, because it overrides an offset that came with an unread book.
    // Chapter index and name stay.
    if (!wasRead) {
        position.readTime = 0;
        position.currentChapterOffset = 0;
        position.currentOffsetType = 0;
    }
}

void takeDescription(const QJsonObject& record, PLVBookModel& book) {
    // Without a name the book would drop off the shelf.
    if (!record["title"].toString().isEmpty())
        takeText(record["title"], book.bookName);
    // Compared before the URL is overwritten, or a change would go unseen and the old picture
    // would stay. A missing cover falls back to the present URL and keeps the picture.
    if (record["cover"].toString(book.coverUrl) != book.coverUrl)
        book.coverImage = {};
    takeText(record["cover"], book.coverUrl);
    takeText(record["author"], book.bookAuthor);
    takeText(record["mgBookId"], book.externalBid);
    takeNumber(record["max_chapter"], book.chapterNumber);
    takeNumber(record["source"], book.bookSource);
    takeNumber(record["state"], book.bookState);
}

void mergeRecord(const QString& bookID, const QJsonObject& record) {
    PLVBookMarkDataManager& shelf = PLVBookMarkDataManager::sharedInstance();
    ReadingRecords& positions = PLVBookReaderDataManager::sharedInstance();
    BookPtr book = shelf.bookModelByID(bookID);

    // Imported books exist on this device only. The echo of an old deletion must not cost a file imported since.
    if ((book && book->isLocalBook()) || record["source"] == static_cast<int>(BookSource::Local))
        return;

    // Returns before the part that creates books, so a deletion for an id the shelf lacks adds
    // nothing; `book` is null in that case.
    if (record["action"] == kActionDeleted) {
        positions.deleteBookReadingInfoByBookID(bookID);
        shelf.deleteBookRemovedElsewhere(book);
        return;
    }

    const bool isNew = !book;
    if (isNew) {
        book = std::make_shared<PLVBookModel>();
        book->bookID = bookID;
        book->updateStatus = UpdateStatus::FetchWhole;
        // pending() picks books by their flags, so an empty set keeps this one from counting as a
        // local change to send back.
        book->actionFlag = {};
    }
    ReadingInfoPtr position = positions.getBookReadingInfoByBookID(bookID);
    if (!position)
        position = positions.newReadingInfoByBookID(bookID);

    takePosition(record, *position, *book);
    takeDescription(record, *book);
    if (isNew)
        shelf.addBookDirectlyWithModel(book);
    else
        book->save();
    positions.addOrUpdateBookReadingInfo(position);
}

} // namespace

QJsonArray pending() {
    const PLVBookMarkDataManager& shelf = PLVBookMarkDataManager::sharedInstance();
    QJsonArray records;
    for (const BookPtr& book : shelf.onlineBooksArray()) {
        const bool isChanged =
            book->actionFlag.testFlag(BookAction::Added) || book->actionFlag.testFlag(BookAction::PositionSaved);
        if (isChanged && !book->bookID.isEmpty())
            records.append(recordOf(*book));
    }
    // The server cannot place a record without a book id.
    for (const DeletedBook& book : shelf.deletedBooks()) {
        if (!book.bookID.isEmpty())
            records.append(recordOf(book));
    }
    return records;
}

// A book sent at percent 2500 and since read on to 3000 no longer matches its record: it keeps its
// flags and lands in `changed`. So does a book that became pending after the sending, as its
// lookup gives a null value. An id that was sent but is no longer pending lands in neither set.
QSet<QString> settle(const QJsonArray& sent) {
    QHash<QString, QJsonValue> sentByID;
    for (const QJsonValue& record : sent)
        sentByID.insert(record["bid"].toString(), record);

    QSet<QString> settled;
    QSet<QString> changed;
    // Taken before the flags are cleared below, since clearing them would empty the very list to
    // compare.
    const QJsonArray pendingNow = pending();
    for (const QJsonValue& record : pendingNow) {
        const QString bookID = record["bid"].toString();
        (sentByID.value(bookID) == record ? settled : changed).insert(bookID);
    }
    PLVBookMarkDataManager::sharedInstance().clearAllLocalBooksSyncFlag(settled);
    return changed;
}

void merge(const QJsonArray& records, const QSet<QString>& skipped) {
    for (const QJsonValue& record : records) {
        const QString bookID = record["bid"].toString();
        if (!bookID.isEmpty() && !skipped.contains(bookID))
            mergeRecord(bookID, record.toObject());
    }
}

} // namespace pelio::BookMarkRecords
