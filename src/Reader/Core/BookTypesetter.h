#pragma once

#include "Platform/System/Queues.h"
#include "Reader/Core/PageTarget.h"
#include "Reader/Engine/EKOBook.h"

#include <atomic>
#include <mutex>

namespace pelio {

struct PaginatedChapter {
    qint64 chapterID = 0;
    qint64 chapterIndex = 0;
    qint64 pageCount = 0;
    qint64 words = 0;
    bool previewMode = false;
};

struct TypesetPage {
    PaginatedChapter chapter;
    qint64 pageIndex = 0;
    AtBookmark bookmark;
    QImage image; // null when the page could not be drawn
};

// Keeps a few chapters of one book paginated and the last few pages drawn. Safe on any thread.
//
// One lock is held across every pagination, render and clearing. So a chapter never goes away under a render, and a
// page begun before a change of colour or size is cleared with the rest instead of slipping in afterwards.
class BookTypesetter {
public:
    BookTypesetter(std::shared_ptr<EKOBook> book, bool isLocalBook);

    // The reader's worker: one thread, so that work ahead of time never crowds out the page that is wanted now.
    static Queue& queue();

    EKOBook& book() const { return *m_book; }
    QSize pageSize() const { return m_pageSize; }
    // The chapter being read and its neighbours are never evicted.
    void setReadingChapterIndex(qint64 index) { m_readingChapterIndex = index; }

    std::optional<PaginatedChapter> getCachedChapterItem(qint64 index) const;
    // Gives the page count, 0 on failure. A chapter that is cached in the item's preview mode is left as it is. The
    // text is needed for online books only.
    qint64 paginateForChapter(const EKOChapterItem& chapter, const QString& content = {});

    // Nothing unless the chapter is cached in the item's preview mode. Draws the page if it is not at hand.
    std::optional<TypesetPage> page(const EKOChapterItem& chapter, const PageTarget& target);

    void clearRenderedPages();
    // For new fonts or sizes: forgets every other chapter and gives this one's new page count.
    qint64 clearAllAndRepaginate(qint64 chapterIndex);

private:
    struct RenderedPage {
        qint64 chapterIndex;
        qint64 pageIndex;
        bool preview;
        QImage image;
    };

    const PaginatedChapter* findChapter(const EKOChapterItem& chapter) const;
    qint64 paginateLocal(int index);
    qint64 paginateOnline(const EKOChapterItem& chapter, const QString& content);
    void storePaginateChapter(const PaginatedChapter& chapter);
    qint64 pageIndexOf(const PaginatedChapter& chapter, const PageTarget& target) const;
    QImage cachedOrRenderedPage(const PaginatedChapter& chapter, qint64 pageIndex);
    QImage renderPageForChapter(const PaginatedChapter& chapter, qint64 pageIndex) const;

    const std::shared_ptr<EKOBook> m_book;
    const bool m_isLocalBook;
    const double m_scale;
    const QSize m_pageSize;
    std::atomic<qint64> m_readingChapterIndex = 0;

    mutable std::mutex m_mutex;
    QList<PaginatedChapter> m_cachedPaginateChapters; // oldest first
    QList<RenderedPage> m_cachedRenderedPages;        // oldest first
};

} // namespace pelio
