#include "Reader/Core/BookTypesetter.h"

#include "Platform/System/Device.h"
#include "Reader/Core/ChapterText.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr qsizetype kCachedChapters = 6;
constexpr qsizetype kCachedPages = 5;
constexpr double kPreviewFadeHeight = 300; // points

qint64 countedPages(qint64 pageCount, bool previewMode) {
    return std::clamp<qint64>(pageCount, 0, previewMode ? 1 : std::numeric_limits<qint64>::max());
}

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
    static Queue* const queue = new Queue;
    return *queue;
}

std::optional<PaginatedChapter> BookTypesetter::getCachedChapterItem(qint64 index) const {
    const std::lock_guard lock(m_mutex);
    const auto found = std::ranges::find(m_cachedPaginateChapters, index, &PaginatedChapter::chapterIndex);
    return found == m_cachedPaginateChapters.end() ? std::nullopt : std::optional(*found);
}

const PaginatedChapter* BookTypesetter::findChapter(const EKOChapterItem& chapter) const {
    const auto found = std::ranges::find_if(m_cachedPaginateChapters, [&](const PaginatedChapter& cached) {
        return cached.chapterIndex == chapter.chapterIndex && cached.chapterID == chapter.chapterID &&
               cached.previewMode == chapter.previewMode;
    });
    return found == m_cachedPaginateChapters.end() ? nullptr : &*found;
}

qint64 BookTypesetter::paginateForChapter(const EKOChapterItem& chapter, const QString& content) {
    const std::lock_guard lock(m_mutex);
    if (const PaginatedChapter* cached = findChapter(chapter))
        return cached->pageCount;

    // The index may still stand for the preview of this chapter, or for another one of an older catalogue.
    const auto isSuperseded = [&](const auto& cached) { return cached.chapterIndex == chapter.chapterIndex; };
    m_cachedPaginateChapters.removeIf(isSuperseded);
    m_cachedRenderedPages.removeIf(isSuperseded);

    const QString text = chapter.previewMode ? previewText(content) : content;
    const qint64 pageCount = countedPages(
        m_isLocalBook ? paginateLocal(chapter.chapterIndex) : paginateOnline(chapter, text), chapter.previewMode);
    if (pageCount == 0)
        m_book->depaginateForChapterIndex(chapter.chapterIndex);
    else
        storePaginateChapter({chapter.chapterID, chapter.chapterIndex, pageCount, text.size(), chapter.previewMode});
    return pageCount;
}

qint64 BookTypesetter::paginateLocal(int index) {
    const auto info = m_book->getChapterInfo(index);
    if (!info)
        return 0;
    return info->pageCount >= 0 ? info->pageCount : m_book->repaginateForChapterIndex(index);
}

qint64 BookTypesetter::paginateOnline(const EKOChapterItem& chapter, const QString& content) {
    // The engine draws the title itself.
    const qsizetype titleEnd = matchTitle(chapter.chapterName, content);
    const QString body = titleEnd < content.size() ? content.mid(titleEnd) : content;

    m_book->depaginateForChapterIndex(chapter.chapterIndex);
    return m_book->paginateAutoAddChapterForIndex(chapter.chapterIndex, chapter.chapterName, body);
}

void BookTypesetter::storePaginateChapter(const PaginatedChapter& chapter) {
    const auto isFar = [&](const PaginatedChapter& cached) {
        return std::abs(cached.chapterIndex - chapter.chapterIndex) > 1 &&
               std::abs(cached.chapterIndex - m_readingChapterIndex) > 1;
    };
    while (m_cachedPaginateChapters.size() >= kCachedChapters) {
        const auto evicted = std::ranges::find_if(m_cachedPaginateChapters, isFar);
        if (evicted == m_cachedPaginateChapters.end())
            break;
        m_book->depaginateForChapterIndex(evicted->chapterIndex);
        m_cachedPaginateChapters.erase(evicted);
    }
    m_cachedPaginateChapters.append(chapter);
}

std::optional<TypesetPage> BookTypesetter::page(const EKOChapterItem& chapter, const PageTarget& target) {
    const std::lock_guard lock(m_mutex);
    const PaginatedChapter* cached = findChapter(chapter);
    if (!cached)
        return std::nullopt;

    TypesetPage page{.chapter = *cached, .pageIndex = pageIndexOf(*cached, target)};
    // A place that was asked for is kept as it is, so that it does not creep from one pagination to the next.
    if (const auto* bookmark = std::get_if<AtBookmark>(&target))
        page.bookmark = *bookmark;
    else if (const auto first = m_book->getBookMarkObject(cached->chapterIndex, page.pageIndex))
        page.bookmark = {first->kind, first->offset};

    page.image = cachedOrRenderedPage(*cached, page.pageIndex);
    return page;
}

qint64 BookTypesetter::pageIndexOf(const PaginatedChapter& chapter, const PageTarget& target) const {
    qint64 index = 0;
    if (const auto* page = std::get_if<AtPage>(&target)) {
        index = page->index < 0 ? chapter.pageCount - 1 : page->index;
    } else if (const auto* link = std::get_if<AtUri>(&target)) {
        index = link->uri.isEmpty() ? 0 : m_book->getPageIndexByURI(link->uri);
    } else {
        const auto& bookmark = std::get<AtBookmark>(target);
        const auto offset = std::min<qint64>(bookmark.position, std::numeric_limits<int>::max());
        index = m_book->getPageIndex(
            {static_cast<int>(bookmark.type), static_cast<int>(chapter.chapterIndex), static_cast<int>(offset)});
    }
    return std::clamp<qint64>(index, 0, chapter.pageCount - 1);
}

QImage BookTypesetter::cachedOrRenderedPage(const PaginatedChapter& chapter, qint64 pageIndex) {
    for (const RenderedPage& page : std::as_const(m_cachedRenderedPages)) {
        if (page.chapterIndex == chapter.chapterIndex && page.pageIndex == pageIndex &&
            page.preview == chapter.previewMode)
            return page.image;
    }

    const QImage image = renderPageForChapter(chapter, pageIndex);
    if (!image.isNull()) {
        if (m_cachedRenderedPages.size() >= kCachedPages)
            m_cachedRenderedPages.removeFirst();
        m_cachedRenderedPages.append({chapter.chapterIndex, pageIndex, chapter.previewMode, image});
    }
    return image;
}

QImage BookTypesetter::renderPageForChapter(const PaginatedChapter& chapter, qint64 pageIndex) const {
    QImage image(m_pageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!m_book->renderToImage(image, chapter.chapterIndex, pageIndex))
        return {};

    if (chapter.previewMode)
        fadeOut(image, m_scale);
    image.setDevicePixelRatio(m_scale);
    return image;
}

void BookTypesetter::clearRenderedPages() {
    const std::lock_guard lock(m_mutex);
    m_cachedRenderedPages.clear();
}

qint64 BookTypesetter::clearAllAndRepaginate(qint64 chapterIndex) {
    const std::lock_guard lock(m_mutex);
    m_cachedRenderedPages.clear();

    qint64 pageCount = 0;
    for (PaginatedChapter chapter : std::exchange(m_cachedPaginateChapters, {})) {
        if (chapter.chapterIndex == chapterIndex) {
            pageCount = countedPages(m_book->repaginateForChapterIndex(chapterIndex), chapter.previewMode);
            chapter.pageCount = pageCount;
        }
        if (chapter.chapterIndex == chapterIndex && pageCount > 0)
            m_cachedPaginateChapters.append(chapter);
        else
            m_book->depaginateForChapterIndex(chapter.chapterIndex);
    }
    return pageCount;
}

} // namespace pelio
