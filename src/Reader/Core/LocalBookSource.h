#pragma once

#include "Content/ReaderData/EKODataManagerDelegate.h"

#include <QObject>

namespace pelio {

class BookTypesetter;

// The data hub's content source for a book file: the engine reads the chapters itself, and a chapter's id is its index.
// Chapters without pages are passed over. A text file has no chapters until the first one is asked for.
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
    qint64 getPageIndexForChapter(qint64 chapterIndex, const QString& uri) override;

    bool isBookReadable() override { return true; }
    bool isOfflineChapter(qint64) override { return true; }
    bool isOfflineChapterIncludeProbation(qint64) override { return true; }

    // Splits a text file into its chapters the first time, on the reader's worker.
    void asyncLoadChapter(qint64 chapterID, bool errDeal, ChapterCompletion completion) override;

private:
    struct Contents {
        qint64 chapterCount = 0;
        QList<EKOCatalogItem> catalog;
    };

    bool knowsChapter(qint64 index) const;
    ChapterItemPtr firstWithPages(qint64 from, int step);
    qint64 findFirstCatalog(qint64 chapterIndex) const;

    QString m_bookID;
    std::shared_ptr<BookTypesetter> m_typesetter;
    Contents m_contents;
};

} // namespace pelio
