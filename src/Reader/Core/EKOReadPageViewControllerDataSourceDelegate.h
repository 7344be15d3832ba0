#pragma once

#include "Content/ReaderData/ReaderRecords.h"
#include "Content/WeakRef.h"
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/WebPage/Books/PurchasePorts.h"

namespace pelio {

class EKOReadPageViewController;
class EKOThemeManager;
class View;

// Why a turn has no page to go to.
enum class NoPageReason { Unavailable = 1, Animating = 2, BeforeStart = 3, AfterEnd = 4 };

// What brought a page to the screen.
enum class PageChangeOperation { AudioPageStep = 1, AudioChapterStep = 2, AfterPurchase = 3, UserTurn = 4 };

// The owner of a page data source.
class EKOReadPageViewControllerDataSourceDelegate : public WeakTarget {
public:
    // A new view for every page.
    virtual View* backgroundView() = 0;
    virtual EKOThemeManager& getThemeManager() = 0;

    virtual void pageViewControllerChangeFinished(EKOReadPageViewController& page, bool completed,
                                                  PageChangeOperation operation) = 0;
    virtual void pageViewControllerWillShowNull(NoPageReason reason) = 0;
    // A page of an online book is being made, and the book has not been refreshed from the server yet.
    virtual void doUpdateBookDataAndCheckStatus() = 0;
    // The page has its picture and knows its place.
    virtual void realDoCreateReadPageFinish(EKOReadPageViewController& page) = 0;

    // Only while the book is read aloud.
    virtual void audioShowLoading() {}
    virtual void audioLoadFailed() {}
    // Comes before every decision about a turn.
    virtual void clearPageState() {}

    // A page's buttons: buy its chapter (BatchIndex::kSingleChapter), a batch (kNoneChosen: the reader chooses) or the
    // free offer, with the panels.
    virtual void purchaseFromChapter(const ChapterItemPtr& /*chapter*/, const BatchBuyPtr& /*offer*/,
                                     qint64 /*batchIndex*/) {}
    // A page's membership button, with the offer that the page fetched: the package chooser and the membership panel
    // over the reader.
    virtual void purchaseMonthly(const ChapterItemPtr& /*chapter*/, const MonthlyPtr& /*offer*/) {}
    // A page has fetched the offer of its chapter.
    virtual void updateBatchModel(const BatchBuyPtr& /*offer*/, const ChapterItemPtr& /*chapter*/) {}
    // A page has bought its chapter as it turned, or failed to.
    virtual void autoBuyFinish(const QString& /*bookId*/, qint64 /*chapterId*/, PLVBuyResult /*result*/) {}
};

} // namespace pelio
