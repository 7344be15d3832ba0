#pragma once

#include "Modules/BookStore/Recommend/PLVRecommendBookUpdater.h"
#include "Platform/System/Notification.h"
#include "Platform/System/Queues.h"

#include <QObject>

#include <functional>
#include <mutex>

namespace pelio {

// New recommendations have arrived; the object is the shelf entry that stands for them.
inline constexpr Notification<BookPtr> kDidReceiveNewRecommendBooks{"DidReceiveNewRecommendBooksNotification"};

// The current reader's recommended books, newest first: fetched at most once a day, at launch, on every return to the
// foreground and after a change of user, and kept for each user. Lives as long as the process.
class PLVRecommendBookManager : public QObject, public PLVRecommendBookUpdaterDelegate {
public:
    static constexpr qsizetype kMostBooks = PLVRecommendBookUpdater::kMostBooks;

    static PLVRecommendBookManager& sharedInstance();

    // Loads the current user's list and then asks the server for news.
    void start();
    // Takes the earlier check's delegate away and starts a new check.
    void checkUpdateForUser(const QString& userId);

    // The list, with each book's shelf mark renewed. The records are shared, so a mark set on one is seen by all.
    QList<RecommendBookPtr> recommendBooks() const;

    // Both run on the manager's own serial queue; `completion` then runs on the main thread.
    void loadFromDatabaseWithUser(const QString& userId, std::function<void()> completion = {});
    void saveToDatabaseWithUser(const QString& userId, std::function<void()> completion = {});

    static QString databaseTableNameForUser(const QString& userId);
    static QString lastRequestDateKey(const QString& userId);

    void didFinishUpdating(const PLVRecommendBookRequestModel& reply, const QList<RecommendBookPtr>& books,
                           const QString& userId, bool hasNewBooks) override;

    BookPtr createPlaceholderBookModel(const PLVRecommendBookRequestModel& reply) const;
    void updatePlaceholderCoverImage(const PLVRecommendBookRequestModel& reply) const;

private:
    PLVRecommendBookManager();

    mutable std::mutex m_lock;
    QList<RecommendBookPtr> m_allRecommendBooks;
    Queue m_dbQueue{1};
    std::shared_ptr<PLVRecommendBookUpdater> m_updater;
};

} // namespace pelio
