#pragma once

#include "Content/ReaderData/EKOReadConfig.h"
#include "Content/ReaderData/ReaderRecords.h"
#include "Platform/Ui/ViewController.h"
#include "Reader/Core/EKOReadPageViewControllerDataSourceDelegate.h"

#include <memory>

namespace pelio {

class BookStatusCheck;
class ChapterNavigator;
class EKOReadPageNormalViewController;
class EKOReadPageViewControllerDataSource;
class EKOReadViewController;
class NVKRootViewController;
class PageViewController;
class ReaderMenu;
class ReaderPurchases;
struct PageTapResult;
class TapGesture;

// Whoever opens the reader.
class EKORootViewControllerDelegate : public WeakTarget {
public:
    // The reader has let go of its book, whichever way it is being left.
    virtual void dismissReadPageRootViewController(NVKRootViewController& reader) = 0;
    // Follows the call above when the user goes back to the shelf; the delegate takes the reader off the stack. The
    // view of `pages` still holds the last page read. It is in no window and lives until the current event is over,
    // so take its `snapshot` at once.
    virtual void gotoBookShelfFromReadPageRootViewController(NVKRootViewController& reader, ViewController& pages) = 0;
};

// The reading screen. There is one, and it outlives every navigation stack that it is pushed on. To open a book: make
// it the reader data manager's current book, call `loadConfig`, `setDelegate` and `openBook`, and push the reader.
//
// It opens and closes books and puts pages on the screen. The rest is the work of its collaborators: ReaderMenu (the
// overlay and the panels), ChapterNavigator, BookStatusCheck, ReaderTypography and ReadingPosition.
class NVKRootViewController : public ViewController, public EKOReadPageViewControllerDataSourceDelegate {
    Q_OBJECT

public:
    // The `from` of a book that was opened on the shelf; going back then closes it onto the shelf.
    static constexpr int kOpenedFromBookShelf = 1;
    // The OpenBookErrorCode of a file that holds nothing to read.
    static constexpr qint64 kErrorNoContent = -7;
    // The user default that chooses the page curl (true) or sliding.
    static constexpr const char* kPageCurlKey = "reader_scroll_type";

    static NVKRootViewController& shareInstance();

    // --- For the owner ---

    void setDelegate(EKORootViewControllerDelegate* delegate) { m_delegate = delegate; }
    // Always true: every configuration is taken.
    bool loadConfig(const EKOReadConfig& config);
    // True when the reader is set up and the first page is on its way; else see OpenBookErrorCode.
    bool openBook(const BookItemPtr& book, int from, const ChapterItemPtr& chapter, const ReadingProgressPtr& progress);
    qint64 OpenBookErrorCode() const { return m_openBookErrorCode; }
    // Counts the openings, failed ones too: work begun for an earlier one ends without effect.
    qint64 curOpenBookIndexTag() const { return m_curOpenBookIndexTag; }
    // Closes the book that is showing, if any. True when the reader is free.
    bool autoSaveAndClearBeforeNewBookOpen();
    void bookShelfOpenAnimateEnd() { emit openAnimationEnded(); }

    bool isShowing() const { return m_pageDataSource != nullptr; }
    bool isAudioBookMode() const;
    // Listening: switches the mode of the page data source and of the engine, and keeps the user's turns off while on.
    void setAudioBookMode(bool enabled);
    // Listening turns to this page by itself, as a tap would.
    void showPageForListening(EKOReadPageViewController& page);

    // --- For the collaborators. They exist from the first `loadConfig` on. ---

    EKOThemeManager& getThemeManager() override { return *m_themeManager; }
    ReaderMenu& menu() const { return *m_menu; }
    ChapterNavigator& chapterNavigator() const { return *m_chapterNavigator; }
    ReaderPurchases& purchases() const { return *m_purchases; }
    // Every other child controller is a panel.
    EKOReadViewController& readViewController() const { return *m_readViewController; }
    // Null while no book is open.
    EKOReadPageViewControllerDataSource* pageDataSource() const { return m_pageDataSource.get(); }
    // Null also on the page after the end of the book.
    EKOReadPageNormalViewController* currentReadPageViewController() const;
    // A jump or a reload whose page has not replaced the shown one yet.
    bool hasPageOnItsWay() const { return m_pending.turner != nullptr; }
    bool isLastChapterRecommendPage() const;
    // The chapter being read is stored whole on this device.
    bool isLocalOfCurrentChapter() const;
    // The open book's cover, as the purchase panels show it; null until the cover has come.
    QImage coverImage() const;

    // Every change of chapter that is not a page turn. An empty URI means the chapter's start. The page shows 0.1 s
    // later, and then the completion runs. False when nothing was started.
    bool gotoChapter(const ChapterItemPtr& chapter, const QString& uri = {}, std::function<void(bool)> completion = {});
    // Shows the same place again in the turning style that is set now and, when asked, with the engine's present font.
    // The page so made buys nothing by itself until it has been on screen.
    void refreshView(bool repaginate);
    // Forgets every chapter laid out and loads the current chapter again, as the page's own reload does.
    void reloadCurrentChapter();

    // Leaves the way the user came: onto the shelf, or to the screen below.
    void goBack();
    void goToBookShelf();

    void setHiddenStautsBar(bool hidden);
    bool prefersStatusBarHidden() const override { return m_hiddenStatusBar; }
    StatusBarStyle preferredStatusBarStyle() const override;

signals:
    // Steps that would have disturbed the shelf's opening animation may run now.
    void openAnimationEnded();
    // A page has come to rest, and the reading record in memory holds its place.
    void placeSettled();

protected:
    void viewWillAppear(bool animated) override;
    bool keyPressed(Qt::Key key) override;

private:
    // A page that is to replace the shown one, in a turner of its own.
    struct PendingPage {
        std::unique_ptr<PageViewController> turner;
        bool movesOn = false; // to another place, which has to be recorded
    };

    NVKRootViewController();
    ~NVKRootViewController() override;

    View* backgroundView() override;
    void pageViewControllerChangeFinished(EKOReadPageViewController& page, bool completed,
                                          PageChangeOperation operation) override;
    void pageViewControllerWillShowNull(NoPageReason reason) override;
    void doUpdateBookDataAndCheckStatus() override;
    void realDoCreateReadPageFinish(EKOReadPageViewController& page) override;
    void clearPageState() override;
    void autoBuyFinish(const QString& bookId, qint64 chapterId, PLVBuyResult result) override;
    void purchaseFromChapter(const ChapterItemPtr& chapter, const BatchBuyPtr& offer, qint64 batchIndex) override;
    void purchaseMonthly(const ChapterItemPtr& chapter, const MonthlyPtr& offer) override;
    void updateBatchModel(const BatchBuyPtr& offer, const ChapterItemPtr& chapter) override;

    void setUpOnce(const EKOReadConfig& config);
    bool openPageDataSource(EKOBookItem& book, EKOChapterItem& chapter);
    void loadFirstChapter(EKOReadPageViewController& page, const EKOReadingProgress& progress);
    void clearBookReader();
    void closeAndPop(bool animated);
    void didBecomeActive();

    EKOReadPageViewController* shownPage() const;
    void showCurrentPlaceAgain(bool refreshing);
    EKOReadPageViewController& preparePendingPage(const ChapterItemPtr& chapter, bool movesOn);
    void showPendingPage();

    void tapGesture(QPointF point);
    bool tapSlideToNewViewController(QPointF point);
    PageTapResult pictureAt(QPointF point) const;
    void showPictureAt(QPointF point);

    WeakRef<EKORootViewControllerDelegate> m_delegate;
    std::unique_ptr<EKOThemeManager> m_themeManager;
    EKOReadViewController* m_readViewController = nullptr;
    std::unique_ptr<ReaderMenu> m_menu;
    std::unique_ptr<ChapterNavigator> m_chapterNavigator;
    ReaderPurchases* m_purchases = nullptr;

    // These three last for one opening, and whatever was waiting on them is dropped with them.
    std::unique_ptr<EKOReadPageViewControllerDataSource> m_pageDataSource;
    std::unique_ptr<BookStatusCheck> m_statusCheck;
    PendingPage m_pending;

    qint64 m_openBookErrorCode = 0;
    qint64 m_curOpenBookIndexTag = 0;
    int m_bookOpenFrom = 0;
    bool m_hiddenStatusBar = true;
};

} // namespace pelio
