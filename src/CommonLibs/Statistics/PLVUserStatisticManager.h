#pragma once

#include "CommonLibs/Statistics/Statistics.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pelio {

class BookBindings;
class StatLogUploader;

// The app's own usage log: records are buffered, written five at a time in the background, and uploaded at launch,
// after leaving the app, and when the network returns. Any thread may report; a report is built on the caller's thread
// and never waits for the disk. Screens use Statistics.h.
class PLVUserStatisticManager : public QObject {
public:
    static PLVUserStatisticManager& sharedInstance();

    void beginLogPageView(const QString& page);
    // Records nothing for a page that was not begun.
    void endLogPageView(const QString& page);
    void logPageView(const QString& page, qint64 beginTimestamp, qint64 endTimestamp);

    // Records nothing when a name is empty.
    void clickCommon(const QString& click, const QString& page, const StatExtras& extras = {});
    // The user left the reader after reading these chapters of a shelf book. The shelf is looked at on the main thread.
    void clickReadingBook(const QString& bookID, const QStringList& chapterIds);

    // Whether the user has opened or added no book since the app came to the front. Kept for the root controller.
    bool bookShelfJumpClick() const { return m_bookShelfJumpClick; }
    void setBookShelfJumpClick(bool jump) { m_bookShelfJumpClick = jump; }

    // Uploads one file. The completion hears whether the server took it, and is not called when nothing was sent.
    void sendUserStatLogWithCompletion(std::function<void(bool)> completion = {});

    // The source ("rid") through which the store offered a book: the latest one is cached, and the first one that the
    // user acted on is bound for good.
    void cacheBookBinding(const QString& bookID, const QString& rid, const QString& userId);
    void createBookBinding(const QString& bookID, const QString& userId);
    void deleteBookBinding(const QString& bookID, const QString& userId);
    // Nothing unless the book is bound, on the shelf, and has a title and an author. Main thread only, as the shelf is.
    std::optional<StatExtras> generatePubBindingExtInfo(const QString& bookID, const QString& userId);
    void saveBookBindRidData();

private:
    PLVUserStatisticManager();
    ~PLVUserStatisticManager() override;

    void recordPageView(const QString& page, qint64 beginTimestamp, qint64 endTimestamp);
    void appendStatInfo(const QJsonObject& record);
    void writeCachedInfoToLogFile();
    void responseAppDidEnterBackground();

    // Each lock guards the fields below it; no two are ever held together.
    std::mutex m_writeLock;
    QJsonArray m_cachedRecords;
    std::unique_ptr<StatLogUploader> m_log; // its batches are handed over under m_writeLock, so they keep their order
    std::mutex m_pagesLock;
    QHash<QString, qint64> m_pageBeginTimes;
    std::mutex m_ridSaveLock;
    std::unique_ptr<BookBindings> m_bindings;
    std::atomic<bool> m_bookShelfJumpClick = true;
};

} // namespace pelio
