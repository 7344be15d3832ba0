/*
 * Moves the reader's place from a page into the data hub, and from the hub into the reading
 * record. A page at rest goes through all the steps: statistics, follow, then the save, which
 * reads the hub and not the page.
 */
#include "Reader/Root/ReadingPosition.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Reader/Pages/EKOReadPageViewController.h"

namespace pelio::ReadingPosition {

void saveReadingProgressForPageViewController(const EKOReadPageViewController& page) {
    const ChapterItemPtr& chapter = page.getCurChapterItem();
    if (!chapter || page.pageType() == PageType::Last || page.isNegative())
        return;

    // Previews are not counted, and a chapter without pages would divide by zero below.
    if (chapter->pageCount > 0 && !chapter->previewMode) {
        EKODataManager& hub = EKODataManager::sharedInstance();
        hub.readChapters[QString::number(chapter->chapterID)] = chapter->payStatus;
        // A page adds an equal share of its chapter: 3000 words on 10 pages add 300.
        hub.readWords += chapter->words / chapter->pageCount;
        ++hub.readPageCount;
    }
    // Must come before the save, which would otherwise record the previous place.
    follow(page);
    saveCurrentBookmarkToReadingInfo();
}

void follow(const EKOReadPageViewController& page) {
    EKODataManager& hub = EKODataManager::sharedInstance();
    hub.readingChapter = page.getCurChapterItem();
    hub.readingProgress = page.getReadingProgress();
}

void saveCurrentBookmarkToReadingInfo() {
    EKODataManager& hub = EKODataManager::sharedInstance();
    // Without both a chapter and a progress there is no place to record, and the old record stays.
    if (!hub.readingChapter || !hub.readingProgress)
        return;

    const EKOReadingProgress& progress = *hub.readingProgress;
    hub.saveReadingRecord(hub.readingChapter->chapterID, hub.readingChapter->chapterName, progress.curProgress,
                          progress.bookmarkPos, progress.bookmarkType);
}

} // namespace pelio::ReadingPosition
