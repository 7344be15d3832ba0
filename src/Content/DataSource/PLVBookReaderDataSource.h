#pragma once

#include "CommonLibs/Models/PLVBookModel.h"
#include "Content/ReaderData/EKODataManagerDelegate.h"

namespace pelio {

// The reader's content source for online and partner books, and its record sink for all books. It always speaks of
// the reader data manager's current book, and answers false, 0 or null when there is none. Every chapter item that it
// hands out is a new one. Main thread only.
class PLVBookReaderDataSource : public EKODataManagerDelegate, public EKODataManagerRecordDelegate {
public:
    static PLVBookReaderDataSource& sharedInstance();

    // The reader's view of any book, local ones included, and of its chapters. Null for nothing.
    static BookItemPtr transBookModel(const BookPtr& book);
    static ChapterItemPtr transChapterModel(const std::optional<PLVChapterModel>& chapter, const PLVBookModel& book);
    static EKOBookOptions getBookOptions(const PLVBookModel& book);

    std::optional<EKOBookOptions> getBookOptions() override;
    std::optional<qint64> getChapterCount() override;
    ChapterItemPtr chapterByID(qint64 chapterID) override;
    ChapterItemPtr chapterByIndex(qint64 index) override;
    ChapterItemPtr noCacheChapterByIndex(qint64 index) override { return chapterByIndex(index); }
    ChapterItemPtr nextChapter(qint64 chapterID) override { return neighbour(chapterID, 1); }
    ChapterItemPtr previousChapter(qint64 chapterID) override { return neighbour(chapterID, -1); }

    qint64 getCatalogItemCount() override;
    std::optional<EKOCatalogItem> getCatalogItemByIndex(qint64 row) override;
    // Also true while an outdated catalogue stands in for one that could not be fetched.
    bool hasOfflineCatalog() override;

    bool isBookReadable() override;
    bool isBookAllOffline() override;
    bool isOfflineChapter(qint64 chapterID) override;
    bool isOfflineChapterIncludeProbation(qint64 chapterID) override;

    bool setNewBookModel(const BookItemPtr& item) override;

    bool isChargedAppVer() override;
    bool isMiguBook() override;
    EKOChapterPurchaseInfo getChapterPurchaseInfo(qint64 chapterID) override;
    bool canBatchBuyMiguChapters(qint64 chapterID) override;
    void setUpdatedIsMonthlyBook(bool isMonthly) override;
    void setPurchaseResultForChaptersSuccess(const QList<qint64>& chapterIDs) override;
    void setChaptersReadable(const QList<qint64>& chapterIDs) override;

    void downloadChapterAll() override;
    void downloadChapter(const QList<qint64>& chapterIDs) override;
    // Always preloads in both directions.
    void preLoadChapterContentByChapterIndex(qint64 index, bool forward, bool backward) override;

    void asyncLoadChapter(qint64 chapterID, bool errDeal, ChapterCompletion completion) override;
    void chapterContent(qint64 chapterID, ContentCompletion completion) override;
    void asyncUpdateBookAndChapterData(BookUpdateCompletion completion) override;
    void downloadBook(PLVDownloadItemDelegate* view, BookDownloadHandlers handlers) override;

    bool saveReadingRecord(qint64 chapterID, const QString& chapterName, float progress, qint64 bookmarkOffset,
                           qint64 bookmarkType) override;
    bool getReadingInfoCatalogOrder() override;
    // Puts the book on the shelf first.
    void saveReadingInfoCatologOrder(bool ascending) override;
    qint64 updateAutoBuyCount(AutoBuyChange change) override;
    bool setCoverImageForImageView(ImageView* view) override;

private:
    struct ChapterQuery;

    PLVBookReaderDataSource() = default;

    bool hasUsableCatalog(const PLVBookModel& book) const;
    ChapterItemPtr neighbour(qint64 chapterID, int step);
    ChapterItemPtr resolveChapter(const PLVBookModel& book, qint64 chapterID, bool orFirst) const;
    void fetchCatalog(const ChapterQuery& query, bool mayFallBack);

    // The opening in which the stored catalogue stands in for one that could not be fetched.
    std::optional<quint64> m_fallbackOpening;
};

} // namespace pelio
