/*
 * Holds a book's entries in one list in reading order, beside a list of chapter ids without
 * volumes and a hash from id to list position. All three change in add(), which replaces or
 * appends but does not move entries, so stored positions stay valid. extend() passes a later piece
 * through add(). Lookups return copies, so an altered entry has to go back through add().
 */
#include "CommonLibs/Models/BookCatalog.h"

namespace pelio {

void BookCatalog::add(PLVChapterModel entry) {
    if (entry.chapterId.isEmpty())
        return;

    if (const auto known = m_positions.constFind(entry.chapterId); known != m_positions.constEnd()) {
        PLVChapterModel& old = m_entries[*known];
        // A volume that shares its id with a chapter must not take that chapter's place, nor the other way round.
        if (old.isVolume() != entry.isVolume())
            return;
        entry.chapterIndex = old.chapterIndex;
        entry.catalogIndex = old.catalogIndex;
        old = std::move(entry);
        return;
    }

    // After one volume and two chapters, a new volume gets chapterIndex 2 and catalogIndex 3; the
    // chapter after it gets 2 and 4.
    entry.chapterIndex = static_cast<int>(m_chapterIds.size());
    entry.catalogIndex = static_cast<int>(m_entries.size());
    if (!entry.isVolume())
        m_chapterIds.append(entry.chapterId);
    m_positions.insert(entry.chapterId, m_entries.size());
    m_entries.append(std::move(entry));
}

void BookCatalog::extend(const BookCatalog& newer) {
    for (PLVChapterModel added : newer.entries()) {
        // A catalogue loaded from its table has no headings; its chapters tell which volumes have begun.
        const std::optional<PLVChapterModel> last = chapterAt(m_chapterIds.size() - 1);
        // Worked out for each entry, since the add() before may have appended a chapter. If the
        // last chapter is in volume 7, new chapters of volumes 7, 7 and 8 leave just the third
        // marked as first.
        const bool continuesVolume = last && last->volumeID == added.volumeID;

        if (const std::optional<PLVChapterModel> known = entry(added.chapterId))
            added.setFirstChildInVol(known->isFirstChildInVol());
        else if (!added.isVolume())
            added.setFirstChildInVol(!continuesVolume);
        else if (hasChapterInVolume(added.volumeID))
            continue;
        add(std::move(added));
    }
}

bool BookCatalog::hasChapterInVolume(const QString& volumeID) const {
    return std::any_of(m_entries.crbegin(), m_entries.crend(),
                       [&](const PLVChapterModel& entry) { return entry.volumeID == volumeID; });
}

std::optional<PLVChapterModel> BookCatalog::entry(const QString& id) const {
    const auto position = m_positions.constFind(id);
    if (position == m_positions.constEnd())
        return std::nullopt;
    return m_entries[*position];
}

std::optional<PLVChapterModel> BookCatalog::chapterAt(qint64 chapterIndex) const {
    if (chapterIndex < 0 || chapterIndex >= m_chapterIds.size())
        return std::nullopt;
    return entry(m_chapterIds[chapterIndex]);
}

} // namespace pelio
