#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/UserDefaults.h"

#include <QJsonArray>

#include <algorithm>

namespace pelio {
namespace {

constexpr qint64 kStateOk = 200;

QString currentUserId() {
    return PLVUserManager::sharedInstance().userId();
}

// A stored row is the record's JSON text as an array of one element, or the record's object itself.
RecommendBookPtr fromRow(const QJsonValue& row) {
    if (row.isArray()) {
        const QString text = row.toArray().first().toString();
        const auto object = text.isEmpty() ? std::nullopt : parseJsonObject(text.toUtf8());
        return object ? PLVRecommendBookModel::fromStored(*object) : nullptr;
    }
    return row.isObject() ? PLVRecommendBookModel::fromStored(row.toObject()) : nullptr;
}

bool checkedToday(const QString& userId) {
    const QDateTime last = UserDefaults::value(PLVRecommendBookManager::lastRequestDateKey(userId)).toDateTime();
    return last.isValid() && last.toLocalTime().date() == Clock::now().toLocalTime().date();
}

void markToday(const QString& userId) {
    UserDefaults::setValue(PLVRecommendBookManager::lastRequestDateKey(userId), Clock::now());
}

} // namespace

PLVRecommendBookManager& PLVRecommendBookManager::sharedInstance() {
    static auto* manager = new PLVRecommendBookManager;
    return *manager;
}

PLVRecommendBookManager::PLVRecommendBookManager() {
    LifeCycle::kWillEnterForeground.observe(this, [this] { checkUpdateForUser(currentUserId()); });
    kUserDidChangedWithDataUpdated.observe(this, [this] { start(); });
}

QString PLVRecommendBookManager::databaseTableNameForUser(const QString& userId) {
    return "recommendBooks_for_" + userId;
}

QString PLVRecommendBookManager::lastRequestDateKey(const QString& userId) {
    return "recommendBookLastRequestData_" + userId;
}

void PLVRecommendBookManager::start() {
    const QString userId = currentUserId();
    loadFromDatabaseWithUser(userId);
    checkUpdateForUser(userId);
}

void PLVRecommendBookManager::loadFromDatabaseWithUser(const QString& userId) {
    if (userId.isEmpty())
        return;
    const PLVKeyValueStore store = PLVDBManager::sharedManager().storeForUser(userId);
    QList<RecommendBookPtr> books;
    for (const PLVKeyValueItem& item : store.getAllItemsFromTable(databaseTableNameForUser(userId))) {
        if (RecommendBookPtr book = fromRow(item.itemObject))
            books.append(book);
    }
    std::scoped_lock lock(m_lock);
    m_allRecommendBooks = books;
}

// Written in one step, and only while the list still belongs to the user who is current.
void PLVRecommendBookManager::saveToDatabaseWithUser(const QString& userId) {
    QList<RecommendBookPtr> books;
    {
        std::scoped_lock lock(m_lock);
        books = m_allRecommendBooks;
    }
    if (userId.isEmpty() || books.isEmpty())
        return;
    QList<QPair<QString, QString>> rows;
    for (const RecommendBookPtr& book : books)
        rows.append({book->bookID, toJsonText(book->toStored())});

    const QString table = databaseTableNameForUser(userId);
    PLVDBManager::sharedManager().storeForUser(userId).later([userId, table, rows](const PLVKeyValueStore& store) {
        if (userId != currentUserId())
            return;
        store.inTransaction([&] {
            if (store.isTableExists(table) && !store.dropTable(table))
                return false;
            if (!store.createTableWithName(table))
                return false;
            return std::ranges::all_of(
                rows, [&](const auto& row) { return store.putJSONString(row.second, row.first, table); });
        });
    });
}

QList<RecommendBookPtr> PLVRecommendBookManager::recommendBooks() const {
    QList<RecommendBookPtr> books;
    {
        std::scoped_lock lock(m_lock);
        books = m_allRecommendBooks;
    }
    const auto& shelf = PLVBookMarkDataManager::sharedInstance();
    for (const RecommendBookPtr& book : books)
        book->inBookShelf = shelf.isBookIDExist(book->bookID);
    return books;
}

void PLVRecommendBookManager::checkUpdateForUser(const QString& userId) {
    m_updater = std::make_unique<QObject>();
    if (!userId.isEmpty() && !checkedToday(userId))
        requestNewRecommendBooks(userId);
}

void PLVRecommendBookManager::requestNewRecommendBooks(const QString& userId) {
    QStringList known;
    for (const RecommendBookPtr& book : recommendBooks())
        known.append(book->bookID);

    auto request = std::make_shared<PLVRecommendBookRequest>(known);
    // A failure leaves the day unmarked, so the next trigger asks again.
    request->startWithCompletionBlockWithSuccess(m_updater.get(),
                                                 [this, userId](PLVBaseRequest& done) {
                                                     const auto reply = done.responseBusinessObject();
                                                     if (!reply || reply->isEmpty())
                                                         return markToday(userId);
                                                     handleRequestResult(
                                                         userId, PLVRecommendBookRequestModel::fromReply(*reply));
                                                 },
                                                 {});
}

void PLVRecommendBookManager::handleRequestResult(const QString& userId, const PLVRecommendBookRequestModel& reply) {
    if (reply.state != kStateOk || userId != currentUserId())
        return;
    reportClick(10023, Stat::Click_BookShelf_RecommendBook_Receive, Stat::PageView_BookShelf);

    QList<RecommendBookPtr> books = recommendBooks();
    QHash<QString, RecommendBookPtr> known;
    for (const RecommendBookPtr& book : books)
        known.insert(book->bookID, book);
    // Only books known before this reply take its fresh counts.
    for (auto count = reply.bookInfos.begin(); count != reply.bookInfos.end(); ++count)
        if (const RecommendBookPtr book = known.value(count.key()))
            book->readNumber = count.value();

    const auto& shelf = PLVBookMarkDataManager::sharedInstance();
    bool hasNewBooks = false;
    bool hasDuplicate = false;
    for (const RecommendBookPtr& book : reply.recommendBookList) {
        if (book->bookID.isEmpty() || shelf.isBookIDExist(book->bookID))
            continue;
        if (known.contains(book->bookID)) {
            hasDuplicate = true;
            continue;
        }
        known.insert(book->bookID, book);
        books.append(book);
        hasNewBooks = true;
    }
    if (hasDuplicate)
        reportClick(10030, Stat::Click_BookShelf_RecommendBook_Duplicate, Stat::PageView_BookShelf);
    markToday(userId);

    std::stable_sort(books.begin(), books.end(),
                     [](const RecommendBookPtr& a, const RecommendBookPtr& b) { return a->pushTime > b->pushTime; });
    {
        std::scoped_lock lock(m_lock);
        m_allRecommendBooks = books.mid(0, kMostBooks);
    }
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
    qint64 readTime = Clock::secondsSinceEpoch();
    if (const BookPtr recent = PLVBookMarkDataManager::sharedInstance().recentBookModel()) {
        const ReadingInfoPtr record = records.getBookReadingInfoByBookID(recent->bookID);
        readTime = std::max(record ? record->readTime : 0, static_cast<qint64>(reply.currentTime));
    }
    if (ReadingInfoPtr record = records.newReadingInfoByBookID(placeholder->bookID)) {
        record->readTime = readTime;
        records.addOrUpdateBookReadingInfo(record);
    }
    return placeholder;
}

void PLVRecommendBookManager::updatePlaceholderCoverImage(const PLVRecommendBookRequestModel& reply) const {
    const BookPtr entry =
        PLVBookMarkDataManager::sharedInstance().bookModelByID(QString(PLVBookModel::kRecommendPlaceholderID));
    if (entry && !reply.imageUrl.isEmpty() && reply.imageUrl != entry->coverUrl) {
        entry->coverUrl = reply.imageUrl;
        entry->asyncSave();
    }
}

} // namespace pelio
