/*
 * Runs one reader's daily check for recommendations, from the stored date of the last request to
 * the merged list given to the delegate. checkUpdate asks when the day is still open, and a usable
 * reply passes through handleRequestResult, which refreshes known books, adds new ones, marks the
 * day and reports. The books are shared pointers, so a refreshed read count is seen by whoever
 * else holds the same book. The object must be owned by a shared_ptr before a request starts,
 * because shared_from_this needs one.
 */
#include "Modules/BookStore/Recommend/PLVRecommendBookUpdater.h"

#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/System/Clock.h"
#include "Platform/System/UserDefaults.h"

#include <QSet>

#include <algorithm>

namespace pelio {
namespace {

constexpr qint64 kStateOk = 200;
constexpr int kReceiveEvent = 10023;
constexpr int kDuplicateEvent = 10030;

} // namespace

PLVRecommendBookUpdater::PLVRecommendBookUpdater(QString userId, QList<RecommendBookPtr> books)
    : m_userID(std::move(userId)), m_books(std::move(books)) {}

// The reader's id is part of the key, so two readers on one device have separate days.
QString PLVRecommendBookUpdater::lastRequestDataKey() const {
    return "recommendBookLastRequestData_" + m_userID;
}

bool PLVRecommendBookUpdater::shouldSendRequest() const {
    const QDateTime last = UserDefaults::value(lastRequestDataKey()).toDateTime();
    // Compares local calendar dates for inequality, not elapsed time: a request at 23:59 allows
    // another at 00:01, and so does a clock set back by a day.
    return !last.isValid() || last.toLocalTime().date() != Clock::now().toLocalTime().date();
}

void PLVRecommendBookUpdater::saveLastReqeustDate() const {
    UserDefaults::setValue(lastRequestDataKey(), Clock::now());
}

void PLVRecommendBookUpdater::checkUpdate() {
    if (!m_userID.isEmpty() && shouldSendRequest())
        requestNewRecommendBooks();
}

void PLVRecommendBookUpdater::requestNewRecommendBooks() {
    QStringList known;
    for (const RecommendBookPtr& book : m_books)
        if (!book->bookID.isEmpty())
            known.append(book->bookID);
    // The member is emptied before stop is called, and the local pointer keeps the old request
    // alive during that call.
    if (const auto running = std::exchange(m_request, nullptr))
        running->stop();

    m_request = std::make_shared<PLVRecommendBookRequest>(known);
    // The request keeps this check alive until it ends. A failure leaves the day unmarked, so the next trigger asks
    // again.
    auto self = shared_from_this();
    m_request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [self](PLVBaseRequest& done) {
            // Lets go of the request, which through this handler holds the check itself; without
            // that, the two would keep each other alive. The local pointer keeps the request until
            // the handler returns, as done is still read below.
            const auto finished = std::exchange(self->m_request, nullptr);
            const std::optional<QJsonObject> reply = done.responseBusinessObject();
            if (!reply || reply->isEmpty())
                return self->saveLastReqeustDate();
            self->handleRequestResult(PLVRecommendBookRequestModel::fromReply(*reply));
        },
        [self](PLVBaseRequest&) { const auto finished = std::exchange(self->m_request, nullptr); });
}

QList<RecommendBookPtr> PLVRecommendBookUpdater::sortAndTrimBooks(QList<RecommendBookPtr> books) {
    std::stable_sort(books.begin(), books.end(),
                     [](const RecommendBookPtr& a, const RecommendBookPtr& b) { return a->pushTime > b->pushTime; });
    // With 28 known books and 5 new ones, the 3 oldest of the 33 drop out; a shorter list comes
    // back whole.
    return books.mid(0, kMostBooks);
}

void PLVRecommendBookUpdater::handleRequestResult(const std::optional<PLVRecommendBookRequestModel>& reply) {
    // Returning here leaves the day unmarked, so a reply with another state is asked for again at
    // the next trigger.
    if (!reply || !m_delegate || reply->state != kStateOk)
        return;
    reportClick(kReceiveEvent, Stat::Click_BookShelf_RecommendBook_Receive, Stat::PageView_BookShelf);

    QList<RecommendBookPtr> books;
    QHash<QString, RecommendBookPtr> known;
    for (const RecommendBookPtr& book : m_books) {
        // Of two known books with one id, the first is kept.
        if (!book->bookID.isEmpty() && !known.contains(book->bookID)) {
            known.insert(book->bookID, book);
            books.append(book);
        }
    }
    // Only books known before this reply take its fresh counts.
    for (auto count = reply->bookInfos.begin(); count != reply->bookInfos.end(); ++count)
        if (const RecommendBookPtr book = known.value(count.key()))
            book->readNumber = count.value();

    const auto& shelf = PLVBookMarkDataManager::sharedInstance();
    bool hasNewBooks = false;
    bool hasDuplicate = false;
    for (const RecommendBookPtr& book : reply->recommendBookList) {
        // The shelf is tested first, so a book that is both on the shelf and known is not reported
        // as a duplicate.
        if (book->bookID.isEmpty() || shelf.isBookIDExist(book->bookID))
            continue;
        // A book known already keeps its arrival time and so its place.
        if (known.contains(book->bookID)) {
            hasDuplicate = true;
            continue;
        }
        // Recording the new id also catches a second entry with it later in the same reply.
        known.insert(book->bookID, book);
        books.append(book);
        hasNewBooks = true;
    }
    if (hasDuplicate)
        reportClick(kDuplicateEvent, Stat::Click_BookShelf_RecommendBook_Duplicate, Stat::PageView_BookShelf);
    // Marked before the delegate is told, so a check begun from that call finds today already
    // taken.
    saveLastReqeustDate();
    m_delegate->didFinishUpdating(*reply, sortAndTrimBooks(books), m_userID, hasNewBooks);
}

} // namespace pelio
