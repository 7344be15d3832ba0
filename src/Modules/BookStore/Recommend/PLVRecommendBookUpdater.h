#pragma once

#include "Modules/BookStore/Recommend/PLVRecommendBookModel.h"

#include <QList>

#include <memory>

namespace pelio {

// Told what became of one check.
class PLVRecommendBookUpdaterDelegate {
public:
    virtual ~PLVRecommendBookUpdaterDelegate() = default;
    virtual void didFinishUpdating(const PLVRecommendBookRequestModel& reply, const QList<RecommendBookPtr>& books,
                                   const QString& userId, bool hasNewBooks) = 0;
};

// One check of one reader's recommendations: it asks the server at most once a calendar day and merges the reply's new
// books into the list known when the check began. A check whose delegate has been taken away still lets its request
// end, but then only marks the day of an empty reply. Main thread only.
class PLVRecommendBookUpdater : public std::enable_shared_from_this<PLVRecommendBookUpdater> {
public:
    static constexpr qsizetype kMostBooks = 30;

    PLVRecommendBookUpdater(QString userId, QList<RecommendBookPtr> books);

    const QString& userID() const { return m_userID; }
    // Not owned; whoever sets it takes it away before it goes.
    void setDelegate(PLVRecommendBookUpdaterDelegate* delegate) { m_delegate = delegate; }

    // Sends the request unless one already succeeded today.
    void checkUpdate();
    bool shouldSendRequest() const;
    void requestNewRecommendBooks();
    // Merges a reply of state 200 while the delegate is there, marks the day and reports.
    void handleRequestResult(const std::optional<PLVRecommendBookRequestModel>& reply);

    // Newest arrival first, at most thirty.
    static QList<RecommendBookPtr> sortAndTrimBooks(QList<RecommendBookPtr> books);
    QString lastRequestDataKey() const;
    void saveLastReqeustDate() const;

private:
    QString m_userID;
    QList<RecommendBookPtr> m_books;
    std::shared_ptr<PLVRecommendBookRequest> m_request;
    PLVRecommendBookUpdaterDelegate* m_delegate = nullptr;
};

} // namespace pelio
