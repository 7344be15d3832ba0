#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "CommonLibs/Models/PLVChapterModel.h"

namespace pelio {

// Port: the stored catalogues, which a book rewrites when a purchase or a merge changed its chapters. Called on the
// main thread; the writing is meant to happen in the background.
class ChapterListStore {
public:
    virtual ~ChapterListStore() = default;

    virtual void storeChapterList(const PLVBookModel& /*book*/) {}
    virtual void storeChangedChapters(const QList<PLVChapterModel>& /*chapters*/, const PLVBookModel& /*book*/) {}
};

// Port: the current user's reading records, by which the shelf is ordered. Called on the main thread.
class ReadingRecordSource {
public:
    virtual ~ReadingRecordSource() = default;

    // Null when the book has none.
    virtual ReadingInfoPtr readingRecord(const QString& /*bookID*/) { return nullptr; }
};

} // namespace pelio
