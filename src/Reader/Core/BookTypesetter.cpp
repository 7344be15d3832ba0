/*
 * Lays out chapters through the book engine and keeps their page counts and a few rendered pages.
 * A chapter has to be paginated before page or prerender can find it. One mutex guards the caches,
 * the busy list and the generation counters, and it is released around engine calls, so state can
 * change during them. An index stays in the busy list while its chapter is being laid out or
 * dropped, which makes other requests for it wait. Work that returns from the engine compares
 * generations to learn whether its result is out of date.
 */
#include "Reader/Core/BookTypesetter.h"

#include "Platform/System/Device.h"
#include "Reader/Core/ChapterText.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr qsizetype kCachedChapters = 6;
constexpr qsizetype kCachedPages = 5;
constexpr double kPreviewFadeHeight = 300; // points
// How long a second request for a chapter waits for the one that lays it out; past it, it does the work itself.
constexpr auto kBusyWait = std::chrono::milliseconds(500);

// Negative results become 0, which counts as failure, and a preview has one page at most: 12 gives
// 1 for a preview and 12 otherwise.
qint64 countedPages(qint64 pageCount, bool previewMode) {
    return std::clamp<qint64>(pageCount, 0, previewMode ? 1 : std::numeric_limits<qint64>::max());
}

// DestinationIn multiplies the picture by the gradient's alpha, so the white itself is never seen.
// At scale 2 an image 2000 pixels high fades out over min(600, 1000) = 600 pixels, and everything
// below that is transparent.
void fadeOut(QImage& image, double scale) {
    QLinearGradient fade(0, 0, 0, std::min(kPreviewFadeHeight * scale, image.height() / 2.0));
    fade.setColorAt(0, Qt::white);
    fade.setColorAt(1, Qt::transparent);

    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), fade);
}

} // namespace

BookTypesetter::BookTypesetter(std::shared_ptr<EKOBook> book, bool isLocalBook)
    : m_book(std::move(book)), m_isLocalBook(isLocalBook), m_scale(Device::profile().scale),
      m_pageSize(static_cast<int>(Device::profile().screenSize.width() * m_scale),
                 static_cast<int>(Device::profile().screenSize.height() * m_scale)) {}

Queue& BookTypesetter::queue() {
    // Created on first use and never deleted, so its lifetime does not depend on the order of
    // destruction at exit.
    static Queue* const queue = new Queue;
    return *queue;
}

Queue& BookTypesetter::neighbourQueue() {
    // Two threads and no more, so that the pictures of pages are made in few places and their memory is used again.
    static Queue* const queue = new Queue(2);
    return *queue;
}

// Matches the index alone, so the entry may be a preview or have no pages. It takes the mutex
// itself and must not be called with it held.
std::optional<PaginatedChapter> BookTypesetter::getCachedChapterItem(qint64 index) const {
    const std::lock_guard lock(m_mutex);
    const auto found = std::ranges::find(m_cachedPaginateChapters, index, &PaginatedChapter::chapterIndex);
    return found == m_cachedPaginateChapters.end() ? std::nullopt : std::optional(*found);
}

// Call with the mutex held; the pointer is good only until the list changes or the lock is
// released. An entry without pages counts as missing, so that the chapter is laid out again.
const PaginatedChapter* BookTypesetter::findChapter(const EKOChapterItem& chapter) const {
    const auto found = std::ranges::find_if(m_cachedPaginateChapters, [&](const PaginatedChapter& cached) {
        return cached.chapterIndex == chapter.chapterIndex && cached.chapterID == chapter.chapterID &&
               cached.previewMode == chapter.previewMode && cached.pageCount > 0;
    });
    return found == m_cachedPaginateChapters.end() ? nullptr : &*found;
}

// The wait frees the mutex, so anything read before it may have changed. After a timeout the index
// can stand in the list twice, so each claim needs its own release.
void BookTypesetter::claim(std::unique_lock<std::mutex>& lock, qint64 chapterIndex) {
    m_released.wait_for(lock, kBusyWait, [&] { return !m_busyChapters.contains(chapterIndex); });
    m_busyChapters.append(chapterIndex);
}

void BookTypesetter::release(qint64 chapterIndex) {
    m_busyChapters.removeOne(chapterIndex);
    // Wakes all waiters, since they may be waiting for different chapters or for the list to
    // become empty.
    m_released.notify_all();
}

qint64 BookTypesetter::paginateForChapter(const EKOChapterItem& chapter, const QString& content) {
    std::unique_lock lock(m_mutex);
    claim(lock, chapter.chapterIndex);
    // Looked up only after the claim: a request that waited for another one finds its result here.
    if (const PaginatedChapter* cached = findChapter(chapter)) {
        const qint64 pageCount = cached->pageCount;
        release(chapter.chapterIndex);
        return pageCount;
    }

    // The index may still stand for the preview of this chapter, or for another one of an older catalogue.
    const auto isSuperseded = [&](const auto& cached) { return cached.chapterIndex == chapter.chapterIndex; };
    m_cachedPaginateChapters.removeIf(isSuperseded);
    m_cachedRenderedPages.removeIf(isSuperseded);
    // Read before the lock is given up, to be compared once the layout is done.
    const quint64 generation = m_layoutGeneration;
    lock.unlock();

    const QString text = chapter.previewMode ? previewText(content) : content;
    const qint64 pageCount = countedPages(
        m_isLocalBook ? paginateLocal(chapter.chapterIndex) : paginateOnline(chapter, text), chapter.previewMode);
    // Laid out for a size that is no longer wanted: the engine must not keep it either.
    const bool isStale = [&] {
        const std::lock_guard check(m_mutex);
        return generation != m_layoutGeneration;
    }();
    if (pageCount == 0 || isStale)
        m_book->depaginateForChapterIndex(chapter.chapterIndex);

    lock.lock();
    QList<qint64> evicted;
    // A count from a stale layout is still returned but not cached, so page will not find the
    // chapter.
    if (pageCount > 0 && !isStale)
        evicted = storePaginateChapter(
            {chapter.chapterID, chapter.chapterIndex, pageCount, text.size(), chapter.previewMode});
    release(chapter.chapterIndex);
    depaginate(lock, evicted);
    return pageCount;
}

qint64 BookTypesetter::paginateLocal(int index) {
    const auto info = m_book->getChapterInfo(index);
    if (!info)
        return 0;
    // A negative count makes the engine lay the chapter out; 0 or more is taken as it stands.
    return info->pageCount >= 0 ? info->pageCount : m_book->repaginateForChapterIndex(index);
}

qint64 BookTypesetter::paginateOnline(const EKOChapterItem& chapter, const QString& content) {
    // The engine draws the title itself.
    const qsizetype titleEnd = matchTitle(chapter.chapterName, content);
    // If the title reaches the end of the text, all of it is kept rather than passing on an empty
    // body. With 100 characters and a title ending at 8, the body starts at 8.
    const QString body = titleEnd < content.size() ? content.mid(titleEnd) : content;

    m_book->depaginateForChapterIndex(chapter.chapterIndex);
    return m_book->paginateAutoAddChapterForIndex(chapter.chapterIndex, chapter.chapterName, body);
}

// Makes room by dropping chapters more than one away from both the new one and the one being read.
// When reading 10 and storing 11, chapters 9 to 12 stay and 8 may go. If none is far enough, the
// list grows past its limit. The returned indexes are already marked busy, so the caller must pass
// them to depaginate, which releases them.
QList<qint64> BookTypesetter::storePaginateChapter(const PaginatedChapter& chapter) {
    const qint64 reading = m_readingChapterIndex;
    const auto isFar = [&](const PaginatedChapter& cached) {
        return std::abs(cached.chapterIndex - chapter.chapterIndex) > 1 &&
               (reading < 0 || std::abs(cached.chapterIndex - reading) > 1);
    };
    QList<qint64> evicted;
    while (m_cachedPaginateChapters.size() >= kCachedChapters) {
        // Takes the first match, so among the far chapters the one stored earliest goes first.
        const auto far = std::ranges::find_if(m_cachedPaginateChapters, isFar);
        if (far == m_cachedPaginateChapters.end())
            break;
        const qint64 index = far->chapterIndex;
        m_cachedPaginateChapters.erase(far);
        m_cachedRenderedPages.removeIf([&](const RenderedPage& page) { return page.chapterIndex == index; });
        m_busyChapters.append(index);
        evicted.append(index);
    }
    m_cachedPaginateChapters.append(chapter);
    return evicted;
}

// Entered and left with the lock held, but the engine works without it. The indexes must already
// be in the busy list, where they hold back new layouts of these chapters.
void BookTypesetter::depaginate(std::unique_lock<std::mutex>& lock, const QList<qint64>& chapterIndexes) {
    if (chapterIndexes.isEmpty())
        return;
    lock.unlock();
    for (const qint64 index : chapterIndexes)
        m_book->depaginateForChapterIndex(index);
    lock.lock();
    for (const qint64 index : chapterIndexes)
        release(index);
}

std::optional<TypesetPage> BookTypesetter::page(const EKOChapterItem& chapter, const PageTarget& target) {
    std::unique_lock lock(m_mutex);
    const PaginatedChapter* cached = findChapter(chapter);
    if (!cached)
        return std::nullopt;
    // A copy, because the cached entry may vanish once the lock is released.
    TypesetPage page{.chapter = *cached};
    const quint64 generation = m_layoutGeneration;
    lock.unlock();

    page.pageIndex = pageIndexOf(page.chapter, target);
    // A place that was asked for is kept as it is, so that it does not creep from one pagination to the next.
    if (const auto* bookmark = std::get_if<AtBookmark>(&target))
        page.bookmark = *bookmark;
    else if (const auto first = m_book->getBookMarkObject(page.chapter.chapterIndex, page.pageIndex))
        page.bookmark = {first->kind, first->offset};
    page.image = cachedOrRenderedPage(page.chapter, page.pageIndex);

    // The chapter was laid out anew or dropped meanwhile, so the page and its place may not belong together.
    lock.lock();
    // A failed rendering alone does not reject the page: while the chapter is still cached, it is
    // returned with a null image.
    if (generation != m_layoutGeneration || (page.image.isNull() && !findChapter(chapter)))
        return std::nullopt;
    return page;
}

void BookTypesetter::prerender(const EKOChapterItem& chapter, qint64 pageIndex) {
    std::unique_lock lock(m_mutex);
    const PaginatedChapter* cached = findChapter(chapter);
    // An index outside the chapter is ignored, not clamped as in page, so a caller can ask for the
    // neighbour of the first or last page.
    if (!cached || pageIndex < 0 || pageIndex >= cached->pageCount)
        return;
    const PaginatedChapter paginated = *cached;
    lock.unlock();
    cachedOrRenderedPage(paginated, pageIndex);
}

// Needs a chapter with at least one page, as findChapter ensures; otherwise the final clamp would
// have its bounds reversed. With 12 pages, a page index of -1 means the last, 11, and 40 also ends
// at 11, while -1 from a link lookup becomes 0.
qint64 BookTypesetter::pageIndexOf(const PaginatedChapter& chapter, const PageTarget& target) const {
    qint64 index = 0;
    if (const auto* page = std::get_if<AtPage>(&target)) {
        index = page->index < 0 ? chapter.pageCount - 1 : page->index;
    } else if (const auto* link = std::get_if<AtUri>(&target)) {
        index = link->uri.isEmpty() ? 0 : m_book->getPageIndexByURI(link->uri);
    } else {
        const auto& bookmark = std::get<AtBookmark>(target);
        // Capped before the cast to int, which could otherwise turn a large position into a wrong
        // one.
        const auto offset = std::min<qint64>(bookmark.position, std::numeric_limits<int>::max());
        index = m_book->getPageIndex(
            {static_cast<int>(bookmark.type), static_cast<int>(chapter.chapterIndex), static_cast<int>(offset)});
    }
    return std::clamp<qint64>(index, 0, chapter.pageCount - 1);
}

QImage BookTypesetter::cachedOrRenderedPage(const PaginatedChapter& chapter, qint64 pageIndex) {
    // Call with the mutex held; the pointer refers into the list.
    const auto find = [&]() -> const RenderedPage* {
        for (const RenderedPage& page : std::as_const(m_cachedRenderedPages)) {
            if (page.chapterIndex == chapter.chapterIndex && page.pageIndex == pageIndex &&
                page.preview == chapter.previewMode)
                return &page;
        }
        return nullptr;
    };

    std::unique_lock lock(m_mutex);
    if (const RenderedPage* found = find())
        return found->image;
    const quint64 generation = m_pictureGeneration;
    lock.unlock();

    const QImage image = renderPageForChapter(chapter, pageIndex);

    lock.lock();
    // Another thread may have rendered the same page meanwhile, hence the second search. A picture
    // begun before a clearing is returned but not stored.
    if (!image.isNull() && generation == m_pictureGeneration && !find()) {
        // The earliest stored picture goes first; being used again does not move one back.
        if (m_cachedRenderedPages.size() >= kCachedPages)
            m_cachedRenderedPages.removeFirst();
        m_cachedRenderedPages.append({chapter.chapterIndex, pageIndex, chapter.previewMode, image});
    }
    return image;
}

QImage BookTypesetter::renderPageForChapter(const PaginatedChapter& chapter, qint64 pageIndex) const {
    QImage image(m_pageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (m_book->renderToImage(image, chapter.chapterIndex, pageIndex) != 0)
        return {};

    if (chapter.previewMode)
        fadeOut(image, m_scale);
    // Set after the fade, whose sizes are in pixels; with the ratio already set, the painter would
    // scale the gradient once more.
    image.setDevicePixelRatio(m_scale);
    return image;
}

void BookTypesetter::clearRenderedPages() {
    const std::lock_guard lock(m_mutex);
    m_cachedRenderedPages.clear();
    // Keeps pictures still being rendered out of the emptied cache. Layouts stay valid.
    ++m_pictureGeneration;
}

void BookTypesetter::clearAllPaginatedData() {
    std::unique_lock lock(m_mutex);
    // Does not wait for layouts under way; the new generation tells them that they are stale.
    ++m_layoutGeneration;
    ++m_pictureGeneration;
    const QList<PaginatedChapter> chapters = std::exchange(m_cachedPaginateChapters, {});
    QList<qint64> indexes;
    for (const PaginatedChapter& chapter : chapters)
        indexes.append(chapter.chapterIndex);
    m_busyChapters.append(indexes);
    depaginate(lock, indexes);
    // Cleared last, because pictures may have been stored while depaginate had the lock released.
    m_cachedRenderedPages.clear();
}

// Drops every other chapter from the engine, but lays the one being read out again in place.
// Returns its page count, or 0 if none is given.
qint64 BookTypesetter::clearAllAndRepaginate(const EKOChapterItem* reading) {
    std::unique_lock lock(m_mutex);
    // A pagination under way may have begun before the new settings; it is cleared with the rest.
    m_released.wait_for(lock, kBusyWait, [&] { return m_busyChapters.isEmpty(); });
    ++m_layoutGeneration;
    ++m_pictureGeneration;
    m_cachedRenderedPages.clear();
    const QList<PaginatedChapter> chapters = std::exchange(m_cachedPaginateChapters, {});
    QList<qint64> claimed;
    for (const PaginatedChapter& chapter : chapters)
        claimed.append(chapter.chapterIndex);
    // If this chapter was cached too, its index is now claimed twice; the loop at the end releases
    // both.
    if (reading)
        claimed.append(reading->chapterIndex);
    m_busyChapters.append(claimed);
    lock.unlock();

    for (const PaginatedChapter& chapter : chapters) {
        if (!reading || chapter.chapterIndex != reading->chapterIndex)
            m_book->depaginateForChapterIndex(chapter.chapterIndex);
    }
    std::optional<PaginatedChapter> kept;
    if (reading) {
        // What the engine holds of a chapter that was cached is what its entry says, preview or whole.
        const auto cached = std::ranges::find(chapters, reading->chapterIndex, &PaginatedChapter::chapterIndex);
        kept = cached != chapters.end() ? *cached
                                        : PaginatedChapter{reading->chapterID, reading->chapterIndex, 0, reading->words,
                                                           reading->previewMode};
        kept->pageCount = countedPages(m_book->repaginateForChapterIndex(reading->chapterIndex), kept->previewMode);
    }

    lock.lock();
    if (kept)
        m_cachedPaginateChapters.append(*kept);
    for (const qint64 index : claimed)
        release(index);
    return kept ? kept->pageCount : 0;
}

} // namespace pelio
