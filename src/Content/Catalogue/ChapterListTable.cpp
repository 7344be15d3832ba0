#include "Content/Catalogue/ChapterListTable.h"

#include <algorithm>

namespace pelio {
namespace {

bool isStorable(const PLVChapterModel& chapter) {
    return !chapter.chapterId.isEmpty() && !chapter.isVolume() && chapter.isVerified();
}

} // namespace

ChapterListTable::ChapterListTable(PLVKeyValueStore store, const QString& bookID)
    : m_store(std::move(store)), m_name("book_" + bookID + "_for_" + m_store.userId()),
      m_isUsable(!bookID.isEmpty() && !m_store.userId().isEmpty() && PLVKeyValueStore::isValidTableName(m_name)) {}

std::optional<BookCatalog> ChapterListTable::load() const {
    BookCatalog catalog;
    for (const PLVKeyValueItem& row : m_store.getAllItemsFromTable(m_name)) {
        // Skipping an unreadable row would silently lose a chapter and shift all later ones.
        std::optional<PLVChapterModel> chapter = PLVChapterModel::fromJsonString(row.string());
        if (!chapter || !chapter->isVerified())
            return std::nullopt;
        catalog.add(std::move(*chapter));
    }
    return catalog;
}

std::optional<PLVChapterModel> ChapterListTable::chapter(const QString& chapterId) const {
    return PLVChapterModel::fromJsonString(m_store.getStringById(chapterId, m_name));
}

std::optional<PLVChapterModel> ChapterListTable::firstChapter() const {
    const QJsonValue row = m_store.getFirstObjectfromTable(m_name);
    return PLVChapterModel::fromJsonString(row[0].toString());
}

bool ChapterListTable::replace(const BookCatalog& catalog) const {
    const auto write = [this](const PLVChapterModel& entry) { return !isStorable(entry) || writeRow(entry); };
    return m_isUsable && m_store.inTransaction([&] {
        return m_store.dropTable(m_name) && m_store.createTableWithName(m_name) &&
               std::ranges::all_of(catalog.entries(), write);
    });
}

bool ChapterListTable::update(const QList<PLVChapterModel>& chapters) const {
    const auto rewrite = [this](const PLVChapterModel& chapter) {
        const bool hasRow = !m_store.getObjectById(chapter.chapterId, m_name).isUndefined();
        return !hasRow || !isStorable(chapter) || writeRow(chapter);
    };
    return m_isUsable && m_store.inTransaction(
                             [&] { return m_store.isTableExists(m_name) && std::ranges::all_of(chapters, rewrite); });
}

bool ChapterListTable::put(const PLVChapterModel& chapter) const {
    return m_isUsable && isStorable(chapter) && writeRow(chapter);
}

bool ChapterListTable::writeRow(const PLVChapterModel& chapter) const {
    return m_store.putString(chapter.getJsonString(), chapter.chapterId, m_name);
}

bool ChapterListTable::drop() const {
    return m_isUsable && m_store.dropTable(m_name);
}

bool ChapterListTable::later(std::function<void(const ChapterListTable&)> write) const {
    if (m_isUsable)
        m_store.later([table = *this, write = std::move(write)](const PLVKeyValueStore&) { write(table); });
    return m_isUsable;
}

} // namespace pelio
