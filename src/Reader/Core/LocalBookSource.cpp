#include "Reader/Core/LocalBookSource.h"

#include "Reader/Core/BookTypesetter.h"

namespace pelio {
namespace {

constexpr int kDeepestCatalogLevel = 4;

} // namespace

LocalBookSource::LocalBookSource(const QString& bookID, std::shared_ptr<BookTypesetter> typesetter)
    : m_bookID(bookID), m_typesetter(std::move(typesetter)) {
    m_contents.chapterCount = m_typesetter->book().getChapterCount();
    if (m_contents.chapterCount > 0)
        m_contents.catalog = m_typesetter->book().getCatalog(kDeepestCatalogLevel);
}

void LocalBookSource::asyncLoadChapter(qint64 chapterID, bool, ChapterCompletion completion) {
    if (m_contents.chapterCount < 0)
        return complete(completion, nullptr);

    // A text file is split into its chapters, all of them, when the first is asked for; the chapter is laid out here
    // too, so that answering with it does not hold up the interface.
    const auto prepare = [typesetter = m_typesetter, contents = m_contents, chapterID]() mutable {
        if (contents.chapterCount == 0) {
            EKOBook& book = typesetter->book();
            contents.chapterCount = book.generateChapters();
            if (contents.chapterCount > 0)
                contents.catalog = book.getCatalog(kDeepestCatalogLevel);
        }
        if (chapterID >= 0 && chapterID < contents.chapterCount)
            typesetter->paginateForChapter({.chapterID = chapterID, .chapterIndex = chapterID});
        return contents;
    };
    BookTypesetter::queue().run(prepare, this, [this, chapterID, completion](Contents contents) {
        // A request that was answered first has split the file already.
        if (m_contents.chapterCount == 0)
            m_contents = std::move(contents);
        complete(completion, chapterByID(chapterID));
    });
}

bool LocalBookSource::knowsChapter(qint64 index) const {
    return index >= 0 && index < m_contents.chapterCount;
}

ChapterItemPtr LocalBookSource::chapterByIndex(qint64 index) {
    const ChapterItemPtr chapter = firstWithPages(index, 1);
    return chapter ? chapter : previousChapter(index);
}

// Only from a chapter of the book: there is nothing before a place beyond its end.
ChapterItemPtr LocalBookSource::previousChapter(qint64 chapterID) {
    return chapterID > 0 && knowsChapter(chapterID) ? firstWithPages(chapterID - 1, -1) : nullptr;
}

ChapterItemPtr LocalBookSource::firstWithPages(qint64 from, int step) {
    for (qint64 index = from; knowsChapter(index); index += step) {
        if (ChapterItemPtr chapter = paginateLocalChapter(index))
            return chapter;
    }
    return nullptr;
}

ChapterItemPtr LocalBookSource::paginateLocalChapter(qint64 index) {
    const ChapterItemPtr chapter = noCacheChapterByIndex(index);
    if (!chapter)
        return nullptr;
    chapter->pageCount = m_typesetter->paginateForChapter(*chapter);
    return chapter->pageCount > 0 ? chapter : nullptr;
}

ChapterItemPtr LocalBookSource::noCacheChapterByIndex(qint64 index) {
    if (!knowsChapter(index))
        return nullptr;
    const auto info = m_typesetter->book().getChapterInfo(index);
    if (!info)
        return nullptr;

    return std::make_shared<EKOChapterItem>(EKOChapterItem{
        .bookID = m_bookID,
        .chapterID = index,
        .chapterName = info->title,
        .chapterIndex = index,
        .startCatalogIndex = findFirstCatalog(index),
        .pageCount = std::max(info->pageCount, 0),
        .startProgress = info->start,
        .endProgress = info->end,
    });
}

// Halves towards the last row that lies before the chapter, then takes the row after it when that one does not lie past
// the chapter: the chapter's row, or the last one before it.
qint64 LocalBookSource::findFirstCatalog(qint64 chapterIndex) const {
    const QList<EKOCatalogItem>& catalog = m_contents.catalog;
    if (catalog.isEmpty())
        return -1;

    qint64 low = 0;
    qint64 high = catalog.size() - 1;
    if (high >= 2) {
        while (high - low > 1) {
            const qint64 middle = (low + high) / 2;
            (catalog[middle].chapterIndex < chapterIndex ? low : high) = middle;
        }
    }
    return high > low && catalog[high].chapterIndex <= chapterIndex ? high : low;
}

std::optional<EKOCatalogItem> LocalBookSource::getCatalogItemByIndex(qint64 row) {
    if (row < 0 || row >= m_contents.catalog.size())
        return std::nullopt;
    return m_contents.catalog.at(row);
}

qint64 LocalBookSource::getPageIndexForChapter(qint64 chapterIndex, const QString& uri) {
    const auto cached = m_typesetter->getCachedChapterItem(chapterIndex);
    return cached && cached->pageCount > 0 ? m_typesetter->book().getPageIndexByURI(uri) : -1;
}

} // namespace pelio
