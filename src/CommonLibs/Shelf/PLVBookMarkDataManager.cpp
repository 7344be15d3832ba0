/*
 * Holds one user's shelf in memory and writes its changes to that user's tables. Two lists, a map
 * by id and a count describe the same books; insert() and remove() change them together, and
 * loadUserBooks() rebuilds them at the start and on a change of user. Deletions are kept apart, in
 * a file written before the rows go, until the book is added again or the deletion is reported
 * settled. Weak references to the models let a reload find the same objects again, so holders of a
 * model and the shelf do not drift apart.
 */
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"

#include "CommonLibs/Database/DatabaseRescue.h"
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/LocalBookFiles.h"
#include "CommonLibs/Shelf/ShelfTables.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"

#include <QFileInfo>

namespace pelio {
namespace {

// The id also names files and directories, so it has to be a plain path component.
bool isValid(const BookPtr& book) {
    return book && !book->bookName.isEmpty() && isPlainPathComponent(book->bookID);
}

QString tableOf(const PLVBookModel& book) {
    return book.isLocalBook() ? kLocalBooksTable : kOnlineBooksTable;
}

// Zero stands for a book that has no reading record.
qint64 readTimeOf(const PLVBookModel& book) {
    const ReadingInfoPtr record = port<ReadingRecordSource>().readingRecord(book.bookID);
    return record ? record->readTime : 0;
}

QString presetFlagKey(const QString& userId) {
    return "hasAddedPresentBook" + userId;
}

// The shipped list names no host: its covers are paths on the book server. Each book carries its name and author for a
// reader of English too, so that a shelf made before the server has answered is already in the app's language.
QJsonArray presetBooks() {
    const QByteArray list = readFile(resourcePath("library/PresetBooks.json")).value_or(QByteArray());
    const QString host = withScheme(appConfig("innerBookServer"));

    QJsonArray books;
    for (const QJsonValue preset : parseJsonArray(list).value_or(QJsonArray())) {
        QJsonObject book = preset.toObject();
        // Taken out of the book, so that the translations do not travel on as a member of their
        // own.
        const QJsonObject english = book.take("en").toObject();
        if (language() == Language::English)
            for (auto word = english.begin(); word != english.end(); ++word)
                book[word.key()] = word.value();
        // Without a configured host the cover address is left empty, as a bare path could not be
        // loaded.
        book["imgUrl"] = host.isEmpty() ? QString() : host + preset["imgUrl"].toString();
        books.append(book);
    }
    return books;
}

QMap<QString, DeletedBook> readDeletedBooks(const QString& userId) {
    QMap<QString, DeletedBook> books;
    const QString path = PLVFileManager::sharedInstance().getDeletedBooksFile(userId);
    // An entry without an id is dropped, and of two with the same id the later one counts.
    for (const QVariant& stored : PropertyList::readOrSetAside(path).toList()) {
        const QVariantMap entry = stored.toMap();
        const DeletedBook book{entry["bookid"].toString(), entry["actionTime"].toLongLong(),
                               static_cast<BookSource>(entry["bookSource"].toInt())};
        if (!book.bookID.isEmpty())
            books.insert(book.bookID, book);
    }
    return books;
}

} // namespace

PLVBookMarkDataManager& PLVBookMarkDataManager::sharedInstance() {
    // Never deleted, so it can still be used while the program shuts down.
    static PLVBookMarkDataManager* const manager = new PLVBookMarkDataManager;
    return *manager;
}

PLVBookMarkDataManager::PLVBookMarkDataManager() {
    loadUserBooks(PLVUserManager::sharedInstance().userId());
    // Comes after the load, which may itself have moved the default user's last rows; while any
    // import is left there, this removes nothing.
    LocalBookFiles::discardAdoptedFiles();

    // Paths follow the new user at once, so the books must too.
    kUserDidChanged.observe(this, [this](const QString& userId) { loadUserBooks(userId); });
    // A file found damaged while the app runs loses rows that the shelf still holds.
    kShelfStartedAfresh.observe(this, [this] {
        for (const BookPtr& book : userBooks())
            store(*book, When::Now);
    });
}

// Rebuilds the shelf from the tables, for a new user or again for the same one. The order matters:
// rows first, then the deletions they disprove, then files without a row, which can only be told
// apart once the other two are settled.
void PLVBookMarkDataManager::loadUserBooks(const QString& userId) {
    const BookPtr recent = m_recentBook;
    // Keeps the models alive until the rows have claimed them.
    const BookList inMemory = userBooks();
    forgetBooks();
    // The references are dropped only when the user really changes, as a book of the former user
    // may have the same id. On a reload for the same user they stay, and the rows find their
    // models through them.
    if (std::exchange(m_userId, userId) != userId) {
        m_lentBooks.clear();
        m_deletedBooks = readDeletedBooks(userId);
        LocalBookFiles::adoptFromDefaultUser(userId);
    }

    const PLVKeyValueStore rows = PLVDBManager::sharedManager().storeForUser(userId);
    for (const QString table : {kOnlineBooksTable, kLocalBooksTable}) {
        for (const PLVKeyValueItem& item : rows.getAllItemsFromTable(table)) {
            // A model that is still alive wins over its row, so changes not yet written are kept
            // and nobody is left holding a second copy.
            BookPtr book = m_lentBooks.value(item.itemId).lock();
            if (!book)
                book = PLVBookModel::fromDBJson(item.itemObject.toObject());
            // An id that is in both tables is taken from the online one, which is read first.
            if (isValid(book) && !isBookExist(book))
                insert(book);
        }
    }
    // A deletion is noted before the row goes; when the app died in between, the book stays.
    m_deletedBooks.removeIf([this](const auto& deletion) { return isBookIDExist(deletion.key()); });
    adoptStrayBooks();
    // Kept only if the very same model came back, not merely one with its id.
    if (recent && bookModelByID(recent->bookID) == recent)
        m_recentBook = recent;
    renameBooksForLanguage();
}

void PLVBookMarkDataManager::adoptStrayBooks() {
    // Deleted ids count as known, so a file that outlived its book's deletion does not bring the
    // book back.
    QSet<QString> known(m_deletedBooks.keyBegin(), m_deletedBooks.keyEnd());
    for (const QString& bookID : m_booksByID.keys())
        known.insert(bookID);

    const PLVKeyValueStore rows = PLVDBManager::sharedManager().storeForUser(m_userId);
    for (const BookPtr& book : LocalBookFiles::strayBooks(m_userId, known)) {
        book->doVerification(true);
        // Goes on the shelf only once its row is written; otherwise the file stays a stray for a
        // later load to find.
        if (rows.putObject(book->toDBJson(), book->bookID, kLocalBooksTable)) {
            insert(book);
            Log::warning("Shelf", QString("%1 was back on the shelf, found among the book files").arg(book->bookID));
        }
    }
}

void PLVBookMarkDataManager::clearBookTableWithType() {
    // While the books are still here, so that whatever is saved on the way out finds its table.
    emit shelfCleared();
    forgetBooks();
}

// Empties memory only: the rows stay in the database, and so do the weak references and the noted
// deletions, which loadUserBooks() still needs.
void PLVBookMarkDataManager::forgetBooks() {
    m_onlineBooks.clear();
    m_localBooks.clear();
    m_booksByID.clear();
    m_recentBook.reset();
    m_bookCount = 0;
}

// The caller makes sure that the id is not on the shelf yet. A second book with the same id would
// stand twice in a list but once in the map, from which the count is taken.
void PLVBookMarkDataManager::insert(const BookPtr& book) {
    (book->isLocalBook() ? m_localBooks : m_onlineBooks).append(book);
    m_booksByID.insert(book->bookID, book);
    m_lentBooks.insert(book->bookID, book);
    m_bookCount = static_cast<int>(m_booksByID.size());
}

void PLVBookMarkDataManager::store(PLVBookModel& book, When when) {
    book.doVerification(true);
    const BookPtr onShelf = bookModelByID(book.bookID);
    // Only a book on the shelf is written, so a late save cannot bring back the row of a deleted
    // one, and a new book has to be inserted first. The kind must match too, or the row would land
    // in the other table.
    if (!onShelf || onShelf->isLocalBook() != book.isLocalBook())
        return;

    // The JSON, id and table are captured by value, so a delayed write stores the book as it was
    // at this call and does not need the model any more.
    const auto write = [json = book.toDBJson(), id = book.bookID, table = tableOf(book)](const PLVKeyValueStore& rows) {
        rows.putObject(json, id, table);
    };
    const PLVKeyValueStore rows = PLVDBManager::sharedManager().storeForUser(m_userId);
    if (when == When::Now)
        write(rows);
    else
        rows.later(write);
}

BookList PLVBookMarkDataManager::userBooks() const {
    return m_onlineBooks + m_localBooks;
}

QStringList PLVBookMarkDataManager::onlineBookIDArray() const {
    QStringList ids;
    for (const BookPtr& book : m_onlineBooks)
        ids.append(book->bookID);
    return ids;
}

BookList PLVBookMarkDataManager::miguBooksArray() const {
    BookList books = m_onlineBooks;
    books.removeIf([](const BookPtr& book) { return !book->isMiguBook(); });
    return books;
}

// Picks unfinished online books whose reader has nearly reached the end. A user other than the one
// whose shelf is loaded gets an empty list.
BookList PLVBookMarkDataManager::loadMiguBooksForBackgroundFetch(const QString& userId) const {
    constexpr qsizetype kMostBooks = 100; // the list stops once it holds more
    constexpr float kNearlyFinished = 0.95F;
    BookList books;
    if (userId != m_userId)
        return books;
    for (const BookPtr& book : m_onlineBooks) {
        // Checked before a book is added, so up to 101 can come back: with 100 in the list, 100 >
        // 100 is false and one more goes in.
        if (books.size() > kMostBooks)
            break;
        if (!book->isMiguBook() || book->bookState == BookState::Finished || book->lastChapterCid.isEmpty())
            continue;
        const ReadingInfoPtr record = port<ReadingRecordSource>().readingRecord(book->bookID);
        // A book without a reading record was not begun and is left out.
        if (record && record->readingProgress >= kNearlyFinished)
            books.append(book);
    }
    return books;
}

// Sorts by time of reading, or by actionTime for books not read, and moves the last read book to
// the front, behind a leading placeholder. With placeholder P at 400, unread U at 350 and read
// books R at 300 and S at 200, the order P, U, R, S becomes P, R, U, S. It also sets the recent
// book, which is null when nothing was read.
BookList PLVBookMarkDataManager::sortedUserBooks() {
    // The time is looked up once per book and kept here, as the comparison would otherwise ask for
    // the record again and again.
    struct Place {
        BookPtr book;
        qint64 time;
        bool wasRead;
    };
    std::vector<Place> places;
    for (const BookPtr& book : userBooks()) {
        const qint64 readTime = readTimeOf(*book);
        const bool wasRead = readTime > 0 && !book->isRecommendBookPlaceholder();
        places.push_back({book, readTime > 0 ? readTime : book->actionTime, wasRead});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        if (a.time != b.time)
            return a.time > b.time;
        // At equal times a placeholder goes first; otherwise the stable sort keeps the order of
        // userBooks(), online books before local ones.
        return a.book->isRecommendBookPlaceholder() && !b.book->isRecommendBookPlaceholder();
    });

    m_recentBook.reset();
    const auto recent = std::find_if(places.begin(), places.end(), [](const Place& place) { return place.wasRead; });
    if (recent != places.end()) {
        m_recentBook = recent->book;
        // A placeholder never counts as read, so the recent book cannot lie before this position
        // and the rotation stays in range.
        const auto head = places.begin() + (places.front().book->isRecommendBookPlaceholder() ? 1 : 0);
        std::rotate(head, recent, recent + 1);
    }

    BookList books;
    for (const Place& place : places) {
        // Books past the limit are missing from this list only; they stay on the shelf.
        if (books.size() < m_maxCount)
            books.append(place.book);
    }
    return books;
}

// A directory for an online book, the file itself for a local one, and an empty string for a local
// book whose id is no plain file name.
QString PLVBookMarkDataManager::findModelPathWithBookModel(const PLVBookModel& book) const {
    const PLVFileManager& files = PLVFileManager::sharedInstance();
    if (!book.isLocalBook())
        return files.getChaptersDirByBookID(book.bookID);
    return isPlainPathComponent(book.bookID) ? files.getLocalBooksDir() + '/' + book.bookID : QString();
}

QString PLVBookMarkDataManager::readingInfoTableNameWithBookId(const QString& bookID) const {
    const BookPtr book = bookModelByID(bookID);
    // A book that is not on the shelf gets the online table, so a local book must be asked about
    // before it is removed.
    return book && book->isLocalBook() ? PLVBookReadingInfo::kLocalTable : PLVBookReadingInfo::kOnlineTable;
}

AddBookResult PLVBookMarkDataManager::addBookFromBookStoreWithModel(const BookPtr& book) {
    if (!isValid(book))
        return AddBookResult::Failed;
    // The limit holds for new books only. One that has been paid for goes in regardless, with a
    // message instead of a refusal.
    if (!isBookExist(book) && isBookShelfOverMax()) {
        if (!book->hasCharged)
            return AddBookResult::ShelfFull;
        port<Notifier>().showToast(localized("StringBookShelfPaidBookAddedToFullShelf"), Notifier::Mark::None);
    }

    addBookDirectlyWithModel(book);
    // The shelf's own model is marked, which is not the given one when the id was already there.
    markAdded(bookModelByID(book->bookID));
    return AddBookResult::Added;
}

void PLVBookMarkDataManager::markAdded(const BookPtr& book) {
    book->actionFlag.setFlag(BookAction::Added);
    book->actionTime = Clock::secondsSinceEpoch();
    // Adding a book again ends its noted deletion, and the file is rewritten only when there was
    // one.
    if (m_deletedBooks.remove(book->bookID) > 0)
        saveDeletedBooks();
    book->save();
}

// A book already on the shelf also gives Added and is left as it is; addImportedBook() builds on
// this when a file is replaced.
AddBookResult PLVBookMarkDataManager::addBookDirectlyWithModel(const BookPtr& book) {
    if (!isValid(book))
        return AddBookResult::Failed;
    if (!isBookExist(book)) {
        insert(book);
        book->save();
        book->prepareBookDir();
    }
    return AddBookResult::Added;
}

// Updates the name, cover and time of a known book and leaves the rest of its entry alone. An
// invalid book falls through to addBookDirectlyWithModel(), which refuses it, so the answer is
// false.
bool PLVBookMarkDataManager::addOrUpdateRecommendBookWithModel(const BookPtr& book) {
    const BookPtr known = isValid(book) ? bookModelByID(book->bookID) : nullptr;
    if (!known)
        return addBookDirectlyWithModel(book) == AddBookResult::Added;

    // Compared before the address is overwritten below; the loaded picture belongs to the old
    // address.
    if (known->coverUrl != book->coverUrl)
        known->coverImage = {};
    known->bookName = book->bookName;
    known->coverUrl = book->coverUrl;
    known->actionTime = book->actionTime;
    known->asyncSave();
    return true;
}

bool PLVBookMarkDataManager::addPresetBooksForUser(const QString& userId) {
    if (userId != m_userId || UserDefaults::value(presetFlagKey(userId)).toBool())
        return false;
    return addRemotePresentBooks(presetBooks());
}

bool PLVBookMarkDataManager::addRemotePresentBooks(const QJsonArray& books) {
    // An empty list does not set the flag, so a list that could not be read is tried again next
    // time.
    if (books.isEmpty())
        return false;

    bool addedAny = false;
    for (const QJsonValue& dictionary : books) {
        const BookPtr book = PLVBookModel::fromJsonDicFromWebPage(dictionary.toObject());
        if (!isBookExist(book) && addBookFromBookStoreWithModel(book) == AddBookResult::Added)
            addedAny = true;
    }
    // Set even when no book was new, so that preset books the reader has deleted do not return
    // through addPresetBooksForUser().
    UserDefaults::setValue(presetFlagKey(m_userId), true);
    return addedAny;
}

void PLVBookMarkDataManager::showAddToShelfToastView(AddBookResult result) {
    if (result == AddBookResult::Failed)
        port<Notifier>().showToast(localized("StringBookShelfAddBookFailed"), Notifier::Mark::Error);
    else if (result == AddBookResult::ShelfFull)
        port<Notifier>().showToast(localized("StringBookShelfBookMaxCountAlertTitle"), Notifier::Mark::Error);
}

// Looks for the file on disk, whereas localBookForFile() looks for the book on the shelf; a file
// can be there without a book.
bool PLVBookMarkDataManager::localBookAddCheckRecur(const QString& path) const {
    return QFileInfo::exists(PLVFileManager::sharedInstance().getLocalBooksDir() + '/' +
                             LocalBookFiles::storedName(path));
}

BookPtr PLVBookMarkDataManager::localBookForFile(const QString& path) const {
    return bookModelByID(LocalBookFiles::storedName(path));
}

AddBookResult PLVBookMarkDataManager::addBookFromWifiImportWithPath(const QString& path) {
    // A full shelf still takes a file whose stored name it knows, since that replaces a book and
    // adds none. This is asked before the import, which would already have moved the file.
    if (isBookShelfOverMax() && !localBookForFile(path))
        return AddBookResult::ShelfFull;
    return addImportedBook(LocalBookFiles::import(path, LocalBookFiles::Transfer::Move));
}

AddBookResult PLVBookMarkDataManager::addBookFromFile(const QString& path) {
    if (isBookShelfOverMax() && !localBookForFile(path))
        return AddBookResult::ShelfFull;
    return addImportedBook(LocalBookFiles::import(path, LocalBookFiles::Transfer::Copy));
}

AddBookResult PLVBookMarkDataManager::addImportedBook(const BookPtr& imported) {
    // A failed import arrives here as null and is refused by this call.
    if (addBookDirectlyWithModel(imported) == AddBookResult::Failed)
        return AddBookResult::Failed;

    // After a replacement the shelf keeps its entry, and with it the reading position.
    const BookPtr book = bookModelByID(imported->bookID);
    book->bookName = imported->bookName;
    book->bookAuthor = imported->bookAuthor;
    book->coverUrl = imported->coverUrl;
    // The new cover may have the same file name as the old one, so the loaded picture is dropped
    // in either case.
    book->coverImage = {};
    markAdded(book);
    return AddBookResult::Added;
}

void PLVBookMarkDataManager::deleteBook(const BookPtr& book) {
    deleteBooks({book});
}

// Works in two passes: every deletion is noted and saved in one write before the first row goes.
// If the app stops in between, loadUserBooks() finds the rows still there and drops those
// deletions.
void PLVBookMarkDataManager::deleteBooks(const BookList& books) {
    BookList leaving;
    for (const BookPtr& given : books) {
        // The shelf's own model is used in place of the given one; nulls, unknown books and
        // repeated ones are skipped.
        const BookPtr book = given ? bookModelByID(given->bookID) : nullptr;
        if (!book || leaving.contains(book))
            continue;
        if (!book->isLocalBook())
            book->actionTime = Clock::secondsSinceEpoch();
        m_deletedBooks.insert(book->bookID, {book->bookID, book->actionTime, book->bookSource});
        leaving.append(book);
    }
    if (leaving.isEmpty())
        return;

    saveDeletedBooks();
    for (const BookPtr& book : std::as_const(leaving))
        remove(book);
}

// Notes no deletion, unlike deleteBooks().
void PLVBookMarkDataManager::deleteBookRemovedElsewhere(const BookPtr& book) {
    if (isBookExist(book))
        remove(bookModelByID(book->bookID));
}

void PLVBookMarkDataManager::remove(const BookPtr& book) {
    // Sent while the book can still be found by its id. Afterwards
    // readingInfoTableNameWithBookId() would name the online table even for a local book.
    emit willDeleteBook(book);

    m_onlineBooks.removeOne(book);
    m_localBooks.removeOne(book);
    m_booksByID.remove(book->bookID);
    // Without this a reload could take up the removed model again.
    m_lentBooks.remove(book->bookID);
    m_bookCount = static_cast<int>(m_booksByID.size());
    if (m_recentBook == book)
        m_recentBook.reset();

    // The row goes first: files without a book do no harm, a book without its files does.
    PLVDBManager::sharedManager().storeForUser(m_userId).deleteObjectById(book->bookID, tableOf(*book));
    if (book->isLocalBook()) {
        LocalBookFiles::discard(*book);
    } else {
        PLVFileManager::sharedInstance().discard(findModelPathWithBookModel(*book));
        // Whoever still holds the model may add it again.
        book->setOfflineStatus(OfflineStatus::None);
    }
    PLVUserStatisticManager::sharedInstance().deleteBookBinding(book->bookID, m_userId);
}

bool PLVBookMarkDataManager::saveDeletedBooks() {
    const QString path = PLVFileManager::sharedInstance().getDeletedBooksFile(m_userId);
    // No deletions means no file, which readDeletedBooks() reads as an empty list.
    if (m_deletedBooks.isEmpty())
        return removePath(path);

    QVariantList entries;
    for (const DeletedBook& book : std::as_const(m_deletedBooks)) {
        // The keys must match those in readDeletedBooks(). The source is stored as its number, so
        // renumbering BookSource would change the meaning of files already written.
        entries.append(QVariantMap{{"bookid", book.bookID},
                                   {"actionTime", book.actionTime},
                                   {"bookSource", static_cast<int>(book.bookSource)}});
    }
    return PropertyList::write(path, entries);
}

// Called with the ids whose changes need no further report: their deletions are forgotten and the
// flags of books still on the shelf cleared. Ids that are neither are ignored.
void PLVBookMarkDataManager::clearAllLocalBooksSyncFlag(const QSet<QString>& settledBookIDs) {
    bool endedDeletion = false;
    for (const QString& bookID : settledBookIDs) {
        // The removal runs for every id, as |= does not stop once the flag is true.
        endedDeletion |= m_deletedBooks.remove(bookID) > 0;
        if (const BookPtr book = bookModelByID(bookID); book && book->actionFlag) {
            book->actionFlag = {};
            book->asyncSave();
        }
    }
    // One write after the loop covers all removed deletions.
    if (endedDeletion)
        saveDeletedBooks();
}

} // namespace pelio
