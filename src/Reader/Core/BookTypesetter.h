#pragma once

#include "Platform/System/Queues.h"
#include "Reader/Core/PageTarget.h"
#include "Reader/Engine/EKOBook.h"

#include <atomic>
#include <condition_variable>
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
// The lock guards the two caches only and is never held while the engine paginates or draws, so a page of a chapter
// that is ready is drawn at once however long another chapter takes. The engine keeps a layout alive for as long as a
// render uses it. A chapter that is being paginated, or dropped from the engine, is marked busy: a second request for
// it waits for the first instead of doing the work twice. Every clearing starts a new generation, and work begun in an
// older one is not cached, so a page in old colours or an old size cannot slip in afterwards.
class BookTypesetter {
public:
    BookTypesetter(std::shared_ptr<EKOBook> book, bool isLocalBook);

    // The reader's worker: one thread, so that work ahead of time never crowds out the page that is wanted now.
    static Queue& queue();
    // Draws the pages on either side of the one shown, the two side by side.
    static Queue& neighbourQueue();

    EKOBook& book() const { return *m_book; }
    QSize pageSize() const { return m_pageSize; }
    // The chapter being read and its neighbours are never evicted. Negative while none is read.
    static constexpr qint64 kNoChapter = -1;
    void setReadingChapterIndex(qint64 index) { m_readingChapterIndex = index; }

    std::optional<PaginatedChapter> getCachedChapterItem(qint64 index) const;
    // Gives the page count, 0 on failure. A chapter that is cached in the item's preview mode is left as it is. The
    // text is needed for online books only.
    qint64 paginateForChapter(const EKOChapterItem& chapter, const QString& content = {});

    // Nothing unless the chapter is cached in the item's preview mode with pages, nor when it is laid out anew
    // meanwhile. Draws the page if it is not at hand.
    std::optional<TypesetPage> page(const EKOChapterItem& chapter, const PageTarget& target);
    // Draws the page ahead of time unless it is at hand, or its chapter is not cached in the item's preview mode.
    void prerender(const EKOChapterItem& chapter, qint64 pageIndex);

    void clearRenderedPages();
    // Drops every chapter from the engine and forgets every page.
    void clearAllPaginatedData();
    // For new fonts or sizes: forgets every other chapter and lays out the one being read again, whether it was cached
    // or not, in its preview mode when it was not cached. It stays cached even without pages, so that the next request
    // for it lays it out once more. Gives its new page count; 0 without a chapter.
    qint64 clearAllAndRepaginate(const EKOChapterItem* reading);

private:
    struct RenderedPage {
        qint64 chapterIndex;
        qint64 pageIndex;
        bool preview;
        QImage image;
    };

    const PaginatedChapter* findChapter(const EKOChapterItem& chapter) const;
    // Both with the lock held. Waits, within a bound, until nobody else changes the chapter in the engine.
    void claim(std::unique_lock<std::mutex>& lock, qint64 chapterIndex);
    void release(qint64 chapterIndex);
    qint64 paginateLocal(int index);
    qint64 paginateOnline(const EKOChapterItem& chapter, const QString& content);
    // With the lock held; gives the chapters to drop from the engine, which are claimed.
    QList<qint64> storePaginateChapter(const PaginatedChapter& chapter);
    void depaginate(std::unique_lock<std::mutex>& lock, const QList<qint64>& chapterIndexes);
    qint64 pageIndexOf(const PaginatedChapter& chapter, const PageTarget& target) const;
    // Null when the page could not be drawn.
    QImage cachedOrRenderedPage(const PaginatedChapter& chapter, qint64 pageIndex);
    QImage renderPageForChapter(const PaginatedChapter& chapter, qint64 pageIndex) const;

    const std::shared_ptr<EKOBook> m_book;
    const bool m_isLocalBook;
    const double m_scale;
    const QSize m_pageSize;
    std::atomic<qint64> m_readingChapterIndex = kNoChapter;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QList<PaginatedChapter> m_cachedPaginateChapters; // oldest first
    QList<RenderedPage> m_cachedRenderedPages;        // oldest first
    QList<qint64> m_busyChapters;                     // being paginated or dropped
    quint64 m_layoutGeneration = 0;                   // a new size or font
    quint64 m_pictureGeneration = 0;                  // that, or new colours
};

} // namespace pelio
