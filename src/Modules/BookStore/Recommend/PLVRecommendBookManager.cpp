/*
 * Holds the current reader's recommended books in memory, mirrors them in one database table per
 * user and has an updater ask the server for news. At start the stored list is loaded first, since
 * the updater is given the list in memory to work from. Its answer replaces that list, is saved,
 * and either announces a new shelf entry or renews the cover of the existing one. Database work
 * runs on a serial queue and its results come back to the main thread, while a mutex guards the
 * list itself. As the user can change meanwhile, loaded lists and server answers are checked
 * against the current user id before they are taken.
 */
#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/LifeCycle.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio {
namespace {

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

// A stored row is the record's JSON text as an array of one element, or the record's object itself.
RecommendBookPtr fromRow(const QJsonValue& row) {
    if (row.isArray()) {
        const QJsonArray array = row.toArray();
        // An empty array, a first element that is not a string and text that is not a JSON object
        // all end in a null record, which the loader leaves out.
        const QString text = array.isEmpty() ? QString() : array.first().toString();
        const auto object = text.isEmpty() ? std::nullopt : parseJsonObject(text.toUtf8());
        return object ? PLVRecommendBookModel::fromStored(*object) : nullptr;
    }
    return row.isObject() ? PLVRecommendBookModel::fromStored(row.toObject()) : nullptr;
}

} // namespace

PLVRecommendBookManager& PLVRecommendBookManager::sharedInstance() {
    static auto* manager = new PLVRecommendBookManager;
    return *manager;
}

PLVRecommendBookManager::PLVRecommendBookManager() {
    // A return to the foreground only starts a check, as the list is still in memory; a change of
    // user has to load the other user's list first. The user id is read when the block runs on the
    // main thread, not when the notification is posted.
    LifeCycle::kWillEnterForeground.observe(this,
                                            [this] { onMain(this, [this] { checkUpdateForUser(currentUserId()); }); });
    kUserDidChangedWithDataUpdated.observe(this, [this] { onMain(this, [this] { start(); }); });
}

QString PLVRecommendBookManager::databaseTableNameForUser(const QString& userId) {
    return "recommendBooks_for_" + userId;
}

QString PLVRecommendBookManager::lastRequestDateKey(const QString& userId) {
    // A throwaway updater with an empty list is asked for the key, so that the key's form is
    // defined in one place only.
    return PLVRecommendBookUpdater(userId, {}).lastRequestDataKey();
}

void PLVRecommendBookManager::start() {
    const QString userId = currentUserId();
    // The id is captured once, so that the load and the check that follows concern the same user.
    loadFromDatabaseWithUser(userId, [this, userId] { checkUpdateForUser(userId); });
}

void PLVRecommendBookManager::loadFromDatabaseWithUser(const QString& userId, std::function<void()> completion) {
    const std::optional<PLVKeyValueStore> store =
        userId.isEmpty() ? std::nullopt : std::optional(PLVDBManager::sharedManager().storeForUser(userId));
    m_dbQueue.run(
        [store, table = databaseTableNameForUser(userId)] {
            // No value means that there is no user to load for, and the list in memory stays as it
            // is. A list without elements means that the table held nothing usable, and that does
            // replace the one in memory.
            std::optional<QList<RecommendBookPtr>> books;
            if (!store)
                return books;
            books.emplace();
            for (const PLVKeyValueItem& item : store->getAllItemsFromTable(table))
                if (RecommendBookPtr book = fromRow(item.itemObject))
                    books->append(book);
            return books;
        },
        this,
        [this, userId, completion = std::move(completion)](const std::optional<QList<RecommendBookPtr>>& books) {
            // A list that arrives after its reader has gone is not the current reader's.
            if (books && userId == currentUserId()) {
                std::scoped_lock lock(m_lock);
                m_allRecommendBooks = *books;
            }
            // Runs whether or not the list was taken, so a caller can rely on it for its next
            // step.
            if (completion)
                completion();
        });
}

// The table is written anew in one step. The rows are taken now, on the main thread, where the records change.
void PLVRecommendBookManager::saveToDatabaseWithUser(const QString& userId, std::function<void()> completion) {
    QList<RecommendBookPtr> books;
    {
        // Only the copying of the list needs the lock; the records are turned into text after it
        // is released.
        std::scoped_lock lock(m_lock);
        books = m_allRecommendBooks;
    }
    QList<QPair<QString, QString>> rows;
    // The book id is the row's key, so a record without one cannot be stored.
    for (const RecommendBookPtr& book : books)
        if (!book->bookID.isEmpty())
            rows.append({book->bookID, toJsonText(book->toStored())});
    // An empty list leaves the stored one as it was.
    const std::optional<PLVKeyValueStore> store =
        userId.isEmpty() || books.isEmpty() ? std::nullopt
                                            : std::optional(PLVDBManager::sharedManager().storeForUser(userId));
    m_dbQueue.run(
        [store, rows, table = databaseTableNameForUser(userId)] {
            if (!store)
                return;
            // Dropping the table first removes the rows of books that have left the list, which
            // writing over single keys would leave behind. The first step that fails ends the work
            // with false, and no further row is written.
            store->inTransaction([&] {
                if (store->isTableExists(table) && !store->dropTable(table))
                    return false;
                if (!store->createTableWithName(table))
                    return false;
                return std::ranges::all_of(
                    rows, [&](const auto& row) { return store->putJSONString(row.second, row.first, table); });
            });
        },
        this,
        [completion = std::move(completion)] {
            // Tells only that the work is over, not whether the rows were written.
            if (completion)
                completion();
        });
}

QList<RecommendBookPtr> PLVRecommendBookManager::recommendBooks() const {
    QList<RecommendBookPtr> books;
    {
        // The lock is released before the shelf is asked. The mutex is not recursive, so a call
        // that came back here from the shelf while it was held would block for good.
        std::scoped_lock lock(m_lock);
        books = m_allRecommendBooks;
    }
    const auto& shelf = PLVBookMarkDataManager::sharedInstance();
    for (const RecommendBookPtr& book : books)
        book->inBookShelf = shelf.isBookIDExist(book->bookID);
    return books;
}

void PLVRecommendBookManager::checkUpdateForUser(const QString& userId) {
    // An earlier updater may outlive its replacement here if something else still shares it, so it
    // is cut off first and its late answer cannot overwrite the newer one.
    if (m_updater)
        m_updater->setDelegate(nullptr);
    m_updater = std::make_shared<PLVRecommendBookUpdater>(userId, recommendBooks());
    // The delegate has to be in place before the check starts, or an immediate answer would reach
    // nobody.
    m_updater->setDelegate(this);
    m_updater->checkUpdate();
}

void PLVRecommendBookManager::didFinishUpdating(const PLVRecommendBookRequestModel& reply,
                                                const QList<RecommendBookPtr>& books, const QString& userId,
                                                bool hasNewBooks) {
    // An answer for a reader who has gone is dropped whole: neither the list, the table nor the
    // shelf entry changes.
    if (userId != currentUserId())
        return;
    {
        std::scoped_lock lock(m_lock);
        m_allRecommendBooks = books;
    }
    // Must follow the assignment, because the save takes its rows from the list in memory.
    saveToDatabaseWithUser(userId);
    if (hasNewBooks)
        kDidReceiveNewRecommendBooks.post(createPlaceholderBookModel(reply));
    else
        updatePlaceholderCoverImage(reply);
}

// The shelf orders its books by reading time, so the entry comes to the top.
BookPtr PLVRecommendBookManager::createPlaceholderBookModel(const PLVRecommendBookRequestModel& reply) const {
    BookPtr placeholder = PLVBookModel::recommendBookPlaceholder();
    placeholder->coverUrl = reply.imageUrl;
    placeholder->actionTime = 0;

    auto& records = PLVBookReaderDataManager::sharedInstance();
    // The device's clock counts only when there is no recent book. Otherwise the later of that
    // book's reading time and the server's time is taken: 1000 and 900 give 1000, 1000 and 1200
    // give 1200. A recent book without a record counts as 0, which leaves the server's time.
    qint64 readTime = Clock::secondsSinceEpoch();
    if (const BookPtr recent = PLVBookMarkDataManager::sharedInstance().recentBookModel()) {
        const ReadingInfoPtr record = records.getBookReadingInfoByBookID(recent->bookID);
        readTime = std::max(record ? record->readTime : 0, static_cast<qint64>(reply.currentTime));
    }
    // The time is kept in the reading record and not in the book. Without a record the entry is
    // still returned, but no time is stored for it.
    if (ReadingInfoPtr record = records.newReadingInfoByBookID(placeholder->bookID)) {
        record->readTime = readTime;
        records.addOrUpdateBookReadingInfo(record);
    }
    return placeholder;
}

void PLVRecommendBookManager::updatePlaceholderCoverImage(const PLVRecommendBookRequestModel& reply) const {
    const BookPtr entry =
        PLVBookMarkDataManager::sharedInstance().bookModelByID(QString(PLVBookModel::kRecommendPlaceholderID));
    // Saves only when the entry is on the shelf and the answer brings a different, non-empty
    // cover. The reading time is not touched here, so a new cover alone does not move the entry
    // up.
    if (entry && !reply.imageUrl.isEmpty() && reply.imageUrl != entry->coverUrl) {
        entry->coverUrl = reply.imageUrl;
        entry->asyncSave();
    }
}

} // namespace pelio
