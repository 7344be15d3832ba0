#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"

#include <QMap>

class QObject;

namespace pelio {

// The one place where the reading screen asks for content and writes its position. It forwards to a content source
// and a record sink (see their interfaces for what each operation means) while a book is open, and otherwise answers
// false, 0 or null. Main thread only.
class EKODataManager {
public:
    static EKODataManager& sharedInstance();

    // The root controller raises it for every opening and closing; answers asked for under another tag are dropped.
    quint16 curBookTag = 0;
    // Null while no book is open.
    BookItemPtr readingBook;
    ChapterItemPtr readingChapter;
    ReadingProgressPtr readingProgress;

    // For the statistics of one reading: the pay status of each chapter read, by its id.
    QMap<QString, qint64> readChapters;
    qint64 readWords = 0;
    qint64 readPageCount = 0;

    // Both are held weakly.
    EKODataManagerDelegate* dataSource() const { return m_dataSource.get(); }
    void setDataSource(EKODataManagerDelegate* source) { m_dataSource = source; }
    EKODataManagerRecordDelegate* recordSource() const { return m_recordSource.get(); }
    void setRecordSource(EKODataManagerRecordDelegate* sink) { m_recordSource = sink; }

    // Forgets the book, the chapter and the position. The counters and the tag stay.
    void clear();

    EKOBookOptions getBookOptions() const;
    qint64 getChapterCount() const;
    ChapterItemPtr chapterByID(qint64 chapterID) const;
    ChapterItemPtr chapterByIndex(qint64 index) const;
    ChapterItemPtr noCacheChapterByIndex(qint64 index) const;
    ChapterItemPtr nextChapter(qint64 chapterID) const;
    ChapterItemPtr previousChapter(qint64 chapterID) const;

    qint64 getCatalogItemCount() const;
    std::optional<EKOCatalogItem> getCatalogItemByIndex(qint64 row) const;
    bool hasOfflineCatalog() const;
    qint64 getPageIndexForChapter(qint64 chapterIndex, const QString& uri) const;

    bool isBookReadable() const;
    bool isBookAllOffline() const;
    bool isOfflineChapter(qint64 chapterID) const;
    bool isOfflineChapterIncludeProbation(qint64 chapterID) const;

    // These four need a content source but no open book.
    bool setNewBookModel(const BookItemPtr& book);
    bool isChargedAppVer() const;
    bool isMiguBook() const;
    bool canBatchBuyMiguChapters(qint64 chapterID) const;

    EKOChapterPurchaseInfo getChapterPurchaseInfo(qint64 chapterID) const;
    // Also renews the options of readingBook.
    void setUpdatedIsMonthlyBook(bool isMonthly);
    // Also unlocks readingChapter when it is among them.
    void setPurchaseResultForChaptersSuccess(const QList<qint64>& chapterIDs);
    // The server has said that the user may read these chapters whole without buying them. The book learns it
    // together with readingChapter, so that the text is fetched whole instead of taken from the preview cache.
    void setChaptersReadable(const QList<qint64>& chapterIDs);

    // These three need a readable book.
    void downloadChapterAll();
    void downloadChapter(const QList<qint64>& chapterIDs);
    void preLoadChapterContentByChapterIndex(qint64 index, bool forward = true, bool backward = true);

    // A completion may be empty and may run before the call returns. It is dropped when its owner is gone or
    // curBookTag has changed. Without a book or a source the first two fail at once and the others do nothing.
    void asynLoadChapterContent(qint64 chapterID, const QObject* owner, ContentCompletion completion);
    // Renews the options and the chapter count of readingBook before it answers.
    void asyncLoadChapter(qint64 chapterID, bool errDeal, const QObject* owner, ChapterCompletion completion);
    // Renews the options of readingBook before it answers.
    void asyncUpdateBookAndChapterData(const QObject* owner = nullptr, BookUpdateCompletion completion = {});
    void downloadBook(PLVDownloadItemDelegate* view, const QObject* owner, BookDownloadHandlers handlers);

    bool saveReadingRecord(qint64 chapterID, const QString& chapterName, float progress, qint64 bookmarkOffset,
                           qint64 bookmarkType);
    bool getReadingInfoCatalogOrder() const;
    void saveReadingInfoCatologOrder(bool ascending);
    qint64 updateAutoBuyCount(AutoBuyChange change);
    bool setCoverImageForImageView(ImageView* view);

private:
    EKODataManager() = default;

    // Null unless a book is open.
    EKODataManagerDelegate* openSource() const { return readingBook ? dataSource() : nullptr; }
    EKODataManagerRecordDelegate* openSink() const { return readingBook ? recordSource() : nullptr; }
    void renewBookOptions();

    template <class... Arguments>
    std::function<void(Arguments...)> guarded(const QObject* owner, std::function<void(Arguments...)> completion);

    WeakRef<EKODataManagerDelegate> m_dataSource;
    WeakRef<EKODataManagerRecordDelegate> m_recordSource;
};

} // namespace pelio
