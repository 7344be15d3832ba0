#pragma once

#include "CommonLibs/Models/PLVChapterModel.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace pelio {

// A book's volumes and chapters in reading order. Copies are cheap and independent, so a worker can build or store a
// catalogue while the main thread keeps reading its own.
class BookCatalog {
public:
    // Appends the entry and sets its two indexes; an entry whose id is known is replaced in place. Needs an id.
    void add(PLVChapterModel entry);

    // Adds the entries of an incremental reply, whose first volume may go on from this catalogue's last.
    void extend(const BookCatalog& newer);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // Volumes included.
    const QList<PLVChapterModel>& entries() const { return m_entries; }
    // Volumes left out.
    const QStringList& chapterIds() const { return m_chapterIds; }
    int volumeCount() const { return static_cast<int>(m_entries.size() - m_chapterIds.size()); }

    bool contains(const QString& id) const { return m_positions.contains(id); }
    std::optional<PLVChapterModel> entry(const QString& id) const;
    std::optional<PLVChapterModel> chapterAt(qint64 chapterIndex) const;

private:
    bool hasChapterInVolume(const QString& volumeID) const;

    QList<PLVChapterModel> m_entries;
    QStringList m_chapterIds;
    QHash<QString, qsizetype> m_positions;
};

} // namespace pelio
