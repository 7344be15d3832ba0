#pragma once

#include "Modules/BookStore/Recommend/PLVRecommendBookModel.h"
#include "Platform/System/Notification.h"

#include <QObject>

#include <mutex>

namespace pelio {

// New recommendations have arrived; the object is the shelf entry that stands for them.
inline constexpr Notification<BookPtr> kDidReceiveNewRecommendBooks{"DidReceiveNewRecommendBooksNotification"};

// The current reader's recommended books, newest first: fetched at most once a day, at launch, on every return to the
// foreground and after a change of user, and kept for each user. Lives as long as the process.
class PLVRecommendBookManager : public QObject {
public:
    static constexpr qsizetype kMostBooks = 30;

    static PLVRecommendBookManager& sharedInstance();

    // Loads the current user's list and asks the server for news.
    void start();
    void checkUpdateForUser(const QString& userId);

    // The list, with each book's shelf mark renewed. The records are shared, so a mark set on one is seen by all.
    QList<RecommendBookPtr> recommendBooks() const;

    static QString databaseTableNameForUser(const QString& userId);
    static QString lastRequestDateKey(const QString& userId);

private:
    PLVRecommendBookManager();

    void loadFromDatabaseWithUser(const QString& userId);
    void saveToDatabaseWithUser(const QString& userId);
    void requestNewRecommendBooks(const QString& userId);
    void handleRequestResult(const QString& userId, const PLVRecommendBookRequestModel& reply);
    BookPtr createPlaceholderBookModel(const PLVRecommendBookRequestModel& reply) const;
    void updatePlaceholderCoverImage(const PLVRecommendBookRequestModel& reply) const;

    mutable std::mutex m_lock;
    QList<RecommendBookPtr> m_allRecommendBooks;
    // Each check has its own owner: starting a new one drops the reply of the one before.
    std::unique_ptr<QObject> m_updater;
};

} // namespace pelio
