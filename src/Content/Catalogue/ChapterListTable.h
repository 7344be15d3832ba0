#pragma once

#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "CommonLibs/Models/BookCatalog.h"

namespace pelio {

// One user's stored copy of one book's catalogue: its chapters in reading order, without the volume headings. A small
// value; its operations wait for the database and are safe on any thread.
class ChapterListTable {
public:
    ChapterListTable(PLVKeyValueStore store, const QString& bookID);

    const QString& name() const { return m_name; }
    // False without a user or a book id, and for ids that cannot be part of a table's name. No rows are written then.
    bool isUsable() const { return m_isUsable; }
    bool exists() const;

    struct Loaded {
        // Up to the first row that fails, when one does.
        BookCatalog catalog;
        // False when a row was changed behind the app's back.
        bool isVerified = true;
    };
    // Rows that hold no chapter text are passed over.
    Loaded load() const;
    // Without verification.
    std::optional<PLVChapterModel> chapter(const QString& chapterId) const;
    // The first that is not a volume.
    std::optional<PLVChapterModel> firstChapter() const;

    // Each of these is one transaction, and leaves out chapters whose digest does not fit. Without a user the table is
    // made again, empty.
    bool replace(const BookCatalog& catalog) const;
    // Rewrites rows in place and adds none. False when there is no table.
    bool update(const QList<PLVChapterModel>& chapters) const;
    bool put(const PLVChapterModel& chapter) const;
    bool drop() const;

    // Runs `write` in the background, ahead of every later use of the database. False when the name is not usable.
    bool later(std::function<void(const ChapterListTable&)> write) const;

private:
    bool writeRow(const PLVChapterModel& chapter) const;

    PLVKeyValueStore m_store;
    QString m_name;
    bool m_hasValidName = false;
    bool m_isUsable = false;
};

} // namespace pelio
