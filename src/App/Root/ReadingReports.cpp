/*
 * Sends the statistics for the start, the resumption and the end of one reading, as page views,
 * clicks and events. Migu books get a second page view of their own. The figures sent at the end
 * come from counters in the shared EKODataManager, which are read first and then reset, so the
 * next reading counts from zero.
 */
#include "App/Root/ReadingReports.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

void reportReadingBegan(const PLVBookModel& book) {
    // A local book sends neither its ID nor its name from this block; event 30000 below goes out
    // for it as well.
    if (!book.isLocalBook()) {
        beginPageView(Stat::PageView_Reader);
        PLVUserStatisticManager::sharedInstance().setBookShelfJumpClick(false);
        reportClick(Stat::Click_EnterReader, Stat::PageView_Reader,
                    {{"bookID", book.bookID}, {"bookName", book.bookName}});
    }
    reportEvent(30000);
    if (book.isMiguBook()) {
        beginPageView(Stat::PageView_MiguReader);
        reportClick(Stat::Click_MiguReader_ReadBook, Stat::PageView_MiguReader, {{"bookID", book.bookID}});
    }
}

void reportReadingResumed(const PLVBookModel& book) {
    reportEvent(30004);
    reportEvent(30000);
    beginPageView(Stat::PageView_Reader);
    if (book.isMiguBook())
        beginPageView(Stat::PageView_MiguReader);
}

void reportReadingEnded(const PLVBookModel& book) {
    endPageView(Stat::PageView_Reader);
    if (book.isMiguBook())
        endPageView(Stat::PageView_MiguReader);

    auto& hub = EKODataManager::sharedInstance();
    PLVUserStatisticManager::sharedInstance().clickReadingBook(book.bookID, hub.readChapters.keys());
    // The chapters travel in the record above; the server expects this field, but empty.
    reportClick(Stat::Click_Reader_ReadInfo, Stat::PageView_Reader,
                {{"readPages", QString::number(hub.readPageCount)},
                 {"bookId", book.bookID},
                 {"chapters", ""},
                 {"readwords", QString::number(hub.readWords)}});
    // Cleared only after both reports above have read them; any earlier, and they would carry no
    // chapters and zeros.
    hub.readChapters.clear();
    hub.readWords = 0;
    hub.readPageCount = 0;

    // The flag is inverted on its way out: a stored true is sent as "0", a false as "1".
    reportClick(Stat::Click_Reader_ReadPageMode, Stat::PageView_Reader,
                {{"pagemode", UserDefaults::value("reader_scroll_type").toBool() ? "0" : "1"}});
}

} // namespace pelio
