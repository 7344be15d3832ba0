/*
 * Asks the hub for the download state, so without an open book it is false.
 */
#include "Content/ReaderData/ReaderRecords.h"

#include "Content/ReaderData/EKODataManager.h"

namespace pelio {

bool EKOChapterItem::isDownloaded() const {
    return EKODataManager::sharedInstance().isOfflineChapter(chapterID);
}

} // namespace pelio
