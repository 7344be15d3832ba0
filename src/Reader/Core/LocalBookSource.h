#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"
#include "Platform/System/Notification.h"

#include <QObject>

namespace pelio {

class BookTypesetter;

// The chapters of the open book file have all been found, after its first page was shown.
inline constexpr Notification<> kLocalBookChaptersCounted{"Notification_LocalBookChaptersCounted"};

// The data hub's content source for a book file: the engine reads the chapters itself, and a chapter's id is its index.
// Chapters without pages are passed over.
//
// A text file is read only as far as the chapter asked for first; the rest is counted behind its page, a part at a
// time on the reader's worker, so that the pages that are wanted meanwhile get their turn.
class LocalBookSource : public QObject, public EKODataManagerDelegate {
public:
    LocalBookSource(const QString& bookID, std::shared_ptr<BookTypesetter> typesetter);

    // 0 for a text file until its first chapter has been asked for; negative when it could not be split.
    qint64 chapterCountOrErrorCode() const { return m_contents.chapterCount; }
    // The chapter with its pages counted; null when it has none.
    ChapterItemPtr paginateLocalChapter(qint64 index);

    std::optional<EKOBookOptions> getBookOptions() override { return kLocalBookOptions; }
    std::optional<qint64> getChapterCount() override { return std::max<qint64>(m_contents.chapterCount, 0); }

    ChapterItemPtr chapterByID(qint64 chapterID) override { return chapterByIndex(chapterID); }
    ChapterItemPtr chapterByIndex(qint64 index) override;
    ChapterItemPtr noCacheChapterByIndex(qint64 index) override;
    ChapterItemPtr nextChapter(qint64 chapterID) override { return firstWithPages(chapterID + 1, 1); }
    ChapterItemPtr previousChapter(qint64 chapterID) override;

    qint64 getCatalogItemCount() override { return m_contents.catalog.size(); }
    std::optional<EKOCatalogItem> getCatalogItemByIndex(qint64 row) override;
    bool hasOfflineCatalog() override { return true; }
    bool isCountingChapters() override { return m_contents.chapterCount > 0 && !m_contents.isComplete; }
    qint64 getPageIndexForChapter(qint64 chapterIndex, const QString& uri) override;

    bool isBookReadable() override { return true; }
    bool isOfflineChapter(qint64) override { return true; }
    bool isOfflineChapterIncludeProbation(qint64) override { return true; }

    // Splits a text file into chapters the first time, on the reader's worker.
    void asyncLoadChapter(qint64 chapterID, bool errDeal, ChapterCompletion completion) override;

private:
    struct Contents {
        qint64 chapterCount = 0;
        QList<EKOCatalogItem> catalog;
        bool isComplete = false;
    };

    // Finds a chapter that the counting has not reached yet at once, for a reader who is ahead of it.
    bool knowsChapter(qint64 index);
    void countTheRest();
    ChapterItemPtr firstWithPages(qint64 from, int step);
    qint64 findFirstCatalog(qint64 chapterIndex) const;

    QString m_bookID;
    std::shared_ptr<BookTypesetter> m_typesetter;
    Contents m_contents;
    bool m_isCounting = false;
};

} // namespace pelio
