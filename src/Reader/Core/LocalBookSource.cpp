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

    const auto prepare = [typesetter = m_typesetter, contents = m_contents, chapterID]() mutable {
        if (contents.chapterCount == 0) {
            contents.chapterCount = typesetter->book().generateChapters();
            contents.catalog = typesetter->book().getCatalog(kDeepestCatalogLevel);
        }
        if (chapterID >= 0 && chapterID < contents.chapterCount)
            typesetter->paginateForChapter({.chapterID = chapterID, .chapterIndex = chapterID});
        return contents;
    };
    BookTypesetter::queue().run(prepare, this, [this, chapterID, completion](Contents contents) {
        m_contents = std::move(contents);
        complete(completion, chapterByID(chapterID));
    });
}

// A place beyond the end, as after the file was replaced by a shorter one, gives the last chapter.
ChapterItemPtr LocalBookSource::chapterByIndex(qint64 index) {
    index = std::clamp<qint64>(index, 0, getChapterCount());
    const ChapterItemPtr chapter = firstWithPages(index, 1);
    return chapter ? chapter : previousChapter(index);
}

ChapterItemPtr LocalBookSource::firstWithPages(qint64 from, int step) {
    for (qint64 index = from; index >= 0 && index < getChapterCount(); index += step) {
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
    if (index < 0 || index >= getChapterCount())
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

// The chapter's first row, else the last row before it, else the first row of all.
qint64 LocalBookSource::findFirstCatalog(qint64 chapterIndex) const {
    const QList<EKOCatalogItem>& catalog = m_contents.catalog;
    if (catalog.isEmpty())
        return -1;

    const qint64 row =
        std::ranges::lower_bound(catalog, chapterIndex, {}, &EKOCatalogItem::chapterIndex) - catalog.begin();
    const bool hasOwnRow = row < catalog.size() && catalog[row].chapterIndex == chapterIndex;
    return hasOwnRow ? row : std::max<qint64>(row - 1, 0);
}

std::optional<EKOCatalogItem> LocalBookSource::getCatalogItemByIndex(qint64 row) {
    if (row < 0 || row >= m_contents.catalog.size())
        return std::nullopt;
    return m_contents.catalog.at(row);
}

qint64 LocalBookSource::getPageIndexForChapter(qint64 chapterIndex, const QString& uri) {
    return m_typesetter->getCachedChapterItem(chapterIndex) ? m_typesetter->book().getPageIndexByURI(uri) : -1;
}

} // namespace pelio
