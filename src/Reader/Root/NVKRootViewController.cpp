/*
 * Opens a book in the one long-lived reading screen, puts its pages there and closes it again. A
 * book counts as open while `m_pageDataSource` exists, and most actions test that first through
 * `isShowing`. The first page, jumps and reloads are built in a new page turner kept in
 * `m_pending`, which then replaces the shown one; taps and listening put their page into the
 * turner already on screen. Either way the place goes to ReadingPosition once the page is shown.
 * `loadConfig` has to run before `openBook`, because it makes the theme and the collaborators.
 */
#include "Reader/Root/NVKRootViewController.h"

#include "Reader/Root/ReaderPurchases.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Content/DataSource/PLVBookReaderDataSource.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Content/Records/ReadingRecords.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Memory.h"
#include "Platform/System/Port.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Controls/ZBTilingPatternView.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Core/LocalBookSource.h"
#include "Reader/Engine/EKOReadEngine.h"
#include "Reader/Menu/ReaderPanels.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/BookStatusCheck.h"
#include "Reader/Root/ChapterNavigator.h"
#include "Reader/Root/FirstUseGuideView.h"
#include "Reader/Root/ReaderListening.h"
#include "Reader/Root/ReaderTypography.h"
#include "Reader/Root/ReadingPosition.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Navigator.h"
#include "Shared/Toast/PLVToastManager.h"

namespace pelio {
namespace {

// A jump or a reload puts its page on the screen this long after it was asked for, ready or not; a page still being
// made shows that it is loading.
constexpr Duration kNewPageDelay = 100ms;
// The shorter wait of a page that goes into the turner already on screen, after a tap or a step of
// listening.
constexpr Duration kTappedPageDelay = 50ms;
constexpr int kShowMenuEvent = 30006;
constexpr int kTurnWhileListeningEvent = 160023;

// The code is declared in two places, and openings hand it out through `OpenBookErrorCode`.
// Changing only one of them stops the build.
static_assert(NVKRootViewController::kErrorNoContent == EKOReadEngine::kErrorNoContent);

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// The curl setting is read each time a turner is made, so a change of it shows only with the next
// one; `refreshView` makes one for the same place.
std::unique_ptr<PageViewController> makePageViewController(bool userTurns) {
    using Style = PageViewController::TransitionStyle;
    const bool curls = UserDefaults::value(NVKRootViewController::kPageCurlKey).toBool();
    auto turner = std::make_unique<PageViewController>(curls ? Style::PageCurl : Style::Scroll);
    turner->setUserTurnsEnabled(userTurns);
    return turner;
}

// False only when there is an offline catalogue and the chapter counts as offline in it. Without a
// catalogue the chapter is not looked up.
bool needsLoadingView(const EKOChapterItem& chapter) {
    return !hub().hasOfflineCatalog() || !hub().isOfflineChapterIncludeProbation(chapter.chapterID);
}

// No value means that the key turns nothing, and `keyPressed` goes on to look for Escape.
std::optional<TurnDirection> turnForKey(Qt::Key key) {
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return TurnDirection::Forward;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return TurnDirection::Backward;
    default:
        return std::nullopt;
    }
}

} // namespace

// The first call makes the reader. Only the pointer is static, so no destructor is run from here
// when the program ends.
NVKRootViewController& NVKRootViewController::shareInstance() {
    static auto* const reader = new NVKRootViewController;
    return *reader;
}

NVKRootViewController::NVKRootViewController() {
    // With a parent it is not deleted when it is popped.
    setParent(processOwner());

    // Leaves without animation, and only when the reader is the screen being seen.
    kCheckNeedExitViews.observe(this, [this] {
        if (isOnScreen())
            closeAndPop(false);
    });
    // The program may be ended while it is in the background, so the place is saved on the way
    // there and not only when the book is closed.
    LifeCycle::kWillResignActive.observe(this, [this] {
        if (isShowing())
            ReadingPosition::saveCurrentBookmarkToReadingInfo();
    });
    LifeCycle::kDidBecomeActive.observe(this, [this] { didBecomeActive(); });
}

// Defined here because the header only declares the types behind its `unique_ptr` members, and
// deleting them needs the full types.
NVKRootViewController::~NVKRootViewController() = default;

// --- Configuration ---

bool NVKRootViewController::loadConfig(const EKOReadConfig& config) {
    // The theme manager is the first thing `setUpOnce` makes, so its presence tells that the views
    // and collaborators have been made. Later calls only apply the new settings.
    if (!m_themeManager)
        setUpOnce(config);

    ReaderTypography::applyConfig(config);
    ReaderTypography::applyColors(*m_themeManager);
    setHiddenStautsBar(true);
    return true;
}

// The order matters: the theme manager comes first because the page container and the background
// take a reference to it. The gestures name `m_menu` before it exists, which works because they
// use it only when a touch arrives.
void NVKRootViewController::setUpOnce(const EKOReadConfig& config) {
    m_themeManager = std::make_unique<EKOThemeManager>(config.skinDir);
    m_themeManager->loadThemeStyleConfig();
    EKOThemeManager::updateCurrentThemeManager(m_themeManager.get());
    // As the first observer, this gives the engine the new colours before any page asks to be drawn again.
    m_themeManager->observe(ObserveMode::Style, this, [this] {
        ReaderTypography::applyColors(*m_themeManager);
        Screen::sharedInstance().updateStatusBar();
        // `m_purchases` is made at the end of this method, so no change of style may be announced
        // before then.
        m_purchases->purchaseManager().setIsNight(m_themeManager->isNightMode());
    });

    m_readViewController = new EKOReadViewController(*m_themeManager, backgroundView());
    addChild(m_readViewController);
    view()->addSubview(m_readViewController->view());

    // A gesture takes a touch only if the view under the finger is a page view. Touches on panels
    // or other views above the page stay with those; a touch without a view fails the cast and is
    // refused too.
    const auto onPage = [](const Touch& touch) { return dynamic_cast<NVKReadPageView*>(touch.view.data()) != nullptr; };
    auto* tap = view()->addGesture<TapGesture>([this](TapGesture& tap) { tapGesture(tap.locationIn(view())); });
    tap->shouldReceiveTouch = onPage;
    // Holding a finger on a picture shows it large, also a picture that fills the page and leaves no room to tap.
    auto* press = view()->addGesture<LongPressGesture>([this](LongPressGesture& press) {
        if (press.state() == GestureState::Began)
            showPictureAt(press.locationIn(view()));
    });
    press->shouldReceiveTouch = onPage;
    // Away from a picture the hold never begins.
    press->shouldBegin = [this, press] { return !pictureAt(press->locationIn(view())).picture.isNull(); };
    // The tap waits for the hold to fail. Without this, holding a picture could also turn the page
    // or open the menu.
    tap->requireToFail(press);

    m_chapterNavigator = std::make_unique<ChapterNavigator>(*this);
    m_menu = std::make_unique<ReaderPanels>(*this);
    m_purchases = new ReaderPurchases(*this);
}

void NVKRootViewController::purchaseFromChapter(const ChapterItemPtr& chapter, const BatchBuyPtr& offer,
                                                qint64 batchIndex) {
    m_purchases->purchaseFromChapter(chapter, offer, batchIndex);
}

void NVKRootViewController::purchaseMonthly(const ChapterItemPtr& chapter, const MonthlyPtr& offer) {
    m_purchases->purchaseMonthly(chapter, offer);
}

void NVKRootViewController::updateBatchModel(const BatchBuyPtr& offer, const ChapterItemPtr& chapter) {
    m_purchases->updateBatchModel(offer, chapter);
}

View* NVKRootViewController::backgroundView() {
    return new ZBTilingPatternView(*m_themeManager, screenBounds());
}

// --- Opening and closing ---

bool NVKRootViewController::openBook(const BookItemPtr& book, int from, const ChapterItemPtr& chapter,
                                     const ReadingProgressPtr& progress) {
    ++m_curOpenBookIndexTag;
    // A call refused for a missing argument leaves 0 here; another value comes only from
    // `openPageDataSource`.
    m_openBookErrorCode = 0;
    if (!book || !chapter || !progress || !m_themeManager)
        return false;

    // A book that is still open is not closed or saved here; `autoSaveAndClearBeforeNewBookOpen`
    // does that and belongs before this call. From here on the shared records name the new book,
    // also if its data source then refuses it.
    m_bookOpenFrom = from;
    hub().readingBook = book;
    hub().readingChapter = chapter;
    hub().readingProgress = progress;
    ++hub().curBookTag;
    if (!openPageDataSource(*book, *chapter))
        return false;

    m_statusCheck = std::make_unique<BookStatusCheck>(*this);
    m_purchases->initBookInfoForPurchaseManager();
    m_chapterNavigator->forgetChapters();
    m_menu->quickHideSubVCs();
    m_readViewController->setPageDataSource(m_pageDataSource.get());

    // The page holds the saved place from the start, so that place is what is recorded should the chapter never load.
    EKOReadPageViewController& page = preparePendingPage(chapter, true);
    page.copyReadProgress(*progress);
    page.updateProgress();
    // Shows the page at once instead of after the delay. It has to be on screen before the chapter
    // is asked for, because the callback in `loadFirstChapter` fills only the shown page. The
    // timer started for it finds the turner gone from `m_pending` and does nothing.
    showPendingPage();
    loadFirstChapter(page, *progress);

    if (ReadingRecords::isFirstOpenBookReader())
        view()->add<FirstUseGuideView>(*m_themeManager);
    return true;
}

// The new source becomes `m_pageDataSource` only in the last step, so a refused file does not make
// the reader count as showing it.
bool NVKRootViewController::openPageDataSource(EKOBookItem& book, EKOChapterItem& chapter) {
    hub().setDataSource(&PLVBookReaderDataSource::sharedInstance());
    hub().setRecordSource(&PLVBookReaderDataSource::sharedInstance());

    auto source = std::make_unique<EKOReadPageViewControllerDataSource>(book, this);
    // One number with two meanings: below zero it is an error and refuses the book, such as -7 for
    // a file without content. Otherwise it is no error, and it stays in the field after a
    // successful opening: a local book of 12 chapters leaves 12 there.
    m_openBookErrorCode = source->localChapterCountOrErrCode();
    if (!source->isOpen() || m_openBookErrorCode < 0)
        return false;

    if (source->isLocalBook()) {
        // A local file brings its own chapters, so it takes the place of the shared data source
        // set above. The record source stays the shared one.
        hub().setDataSource(source->localSource());
        // In a local book the chapter's ID serves as its index: ID 3 gets index 3. Preloading by
        // index relies on this.
        chapter.chapterIndex = chapter.chapterID;
        book.chapterCount = source->localChapterCountOrErrCode();
        // A file without a title keeps the name that the book's record already had.
        if (const QString title = source->getBookTitle(); !title.isEmpty())
            book.bookName = title;
    }
    m_pageDataSource = std::move(source);
    return true;
}

// The chapter and the place are copied before loading starts, so the callback does not depend on
// the records it was called with. The page is held weakly, since it may be deleted before the
// chapter comes.
void NVKRootViewController::loadFirstChapter(EKOReadPageViewController& page, const EKOReadingProgress& progress) {
    const ChapterItemPtr given = page.getCurChapterItem();
    const AtBookmark place{progress.bookmarkType, progress.bookmarkPos};

    const auto fillPage = [this, page = QPointer(&page), given, place,
                           tag = m_curOpenBookIndexTag](const ChapterItemPtr& loaded) {
        // Another opening has raised the counter since, so this chapter belongs to an earlier one
        // and must not touch the new book's records.
        if (tag != m_curOpenBookIndexTag)
            return;
        // A load without a result gives null. The chapter that the book was opened with is used
        // then, and the steps below run all the same.
        const ChapterItemPtr chapter = loaded ? loaded : given;
        // The key is the ID as text, so chapter 42 is found under "42".
        hub().readChapters[QString::number(chapter->chapterID)] = chapter->payStatus;

        // The page may have been replaced meanwhile, by one of another font size for instance.
        if (page && page == shownPage()) {
            // The record and the page get the loaded chapter before the page is made and its place
            // saved, so that both steps work with it and not with the one given at opening.
            hub().readingChapter = chapter;
            page->replaceChapterItem(chapter);
            m_pageDataSource->pageMaker().createReadPageForChapter(chapter->chapterID, *page, place);
            ReadingPosition::saveReadingProgressForPageViewController(*page);
            emit placeSettled();
        }
        if (!m_pageDataSource->isLocalBook())
            m_statusCheck->checkOpenedBook();
        hub().preLoadChapterContentByChapterIndex(chapter->chapterIndex);
    };
    hub().asyncLoadChapter(given->chapterID, true, m_pageDataSource.get(), fillPage);
}

void NVKRootViewController::doUpdateBookDataAndCheckStatus() {
    m_statusCheck->doUpdateBookDataAndCheckStatus();
}

bool NVKRootViewController::autoSaveAndClearBeforeNewBookOpen() {
    clearBookReader();
    return !isShowing();
}

// Does nothing when no book is open, so the ways of closing may call it freely, also one after
// another.
void NVKRootViewController::clearBookReader() {
    if (!isShowing())
        return;

    // Comes first, because the listening mode is asked of the data source; once that is reset,
    // listening would look switched off and would not be ended.
    if (isAudioBookMode())
        port<ReaderListening>().audioBookExit();
    PLVToastManager::dismissToast();
    // Saved while the page and its data source still exist; the steps below take both away.
    ReadingPosition::saveCurrentBookmarkToReadingInfo();
    ++hub().curBookTag;

    // Pages go before the source they came from. The page container holds a plain pointer to that
    // source, so it is set to null before the source is deleted.
    m_pending = {};
    m_readViewController->setPageViewController(nullptr);
    m_readViewController->setPageDataSource(nullptr);
    m_statusCheck.reset();
    m_pageDataSource.reset();

    // By now `isShowing` is false, so a delegate that asks finds the reader free.
    if (auto* delegate = m_delegate.get())
        delegate->dismissReadPageRootViewController(*this);
    // The book's pages, their pictures and its listening are gone: the room they took goes back to the system.
    giveBackFreedMemoryWhenQuiet();
}

void NVKRootViewController::goBack() {
    if (m_bookOpenFrom == kOpenedFromBookShelf)
        goToBookShelf();
    else
        closeAndPop(true);
}

void NVKRootViewController::goToBookShelf() {
    // Fetched before `clearBookReader` takes the turner out of the page container, since the
    // delegate needs it afterwards for its picture of the last page.
    PageViewController* pages = m_readViewController->pageViewController();
    if (!pages || !m_delegate.get())
        return closeAndPop(true);

    m_menu->quickHideSubVCs();
    clearBookReader();
    m_delegate.get()->gotoBookShelfFromReadPageRootViewController(*this, *pages);
}

void NVKRootViewController::closeAndPop(bool animated) {
    m_menu->quickHideSubVCs();
    clearBookReader();
    // A pop removes whatever is on top. If another screen lies above the reader, the book is
    // closed but the stack is left alone.
    if (NavigationController* navigation = navigationController();
        navigation && navigation->topViewController() == this)
        navigation->popViewController(animated);
}

// False without a book, so it can be asked at any time.
bool NVKRootViewController::isAudioBookMode() const {
    return m_pageDataSource && m_pageDataSource->isAudioBookMode();
}

void NVKRootViewController::setAudioBookMode(bool enabled) {
    if (!m_pageDataSource)
        return;
    // The mode is kept in the data source, so it ends with the book.
    m_pageDataSource->setAudioBookMode(enabled);
    EKOReadEngine::sharedInstance().enableOrDisableSentenceMode(enabled);
    if (PageViewController* turner = m_readViewController->pageViewController())
        turner->setUserTurnsEnabled(!enabled);
    // A turner still waiting was made under the old mode and would bring the wrong setting with it
    // when it replaces the shown one.
    if (m_pending.turner)
        m_pending.turner->setUserTurnsEnabled(!enabled);
}

void NVKRootViewController::showPageForListening(EKOReadPageViewController& page) {
    PageViewController* turner = m_readViewController->pageViewController();
    if (!turner)
        return;
    turner->addChild(&page);
    // A jump or a reload may put in another turner during the wait. The page belongs to the old
    // one then and is not shown, nor is its place saved.
    after(kTappedPageDelay, &page, [this, turner = QPointer(turner), page = QPointer(&page)] {
        if (!turner || !page || turner != m_readViewController->pageViewController())
            return;
        turner->setShownPage(page);
        pageViewControllerChangeFinished(*page, true, PageChangeOperation::AudioPageStep);
    });
}

void NVKRootViewController::clearPageState() {
    if (isAudioBookMode())
        port<ReaderListening>().clearPageState();
}

void NVKRootViewController::autoBuyFinish(const QString& bookId, qint64 chapterId, PLVBuyResult result) {
    if (isAudioBookMode())
        port<ReaderListening>().autoBuyFinish(bookId, chapterId, static_cast<qint64>(result));
}

void NVKRootViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Screen::sharedInstance().updateStatusBar();
    // There is no menu before the first `loadConfig`. Taps and Escape do nothing to the menu while
    // a panel counts as moving, so the state is put back to None whenever the reader appears.
    if (m_menu)
        m_menu->setPanelAnimating(PanelAnimation::None);
}

// The page after the end of the book has no way out but the top panel.
void NVKRootViewController::didBecomeActive() {
    if (isShowing() && !currentReadPageViewController())
        m_menu->showAuxiliaryViewControllerEx();
}

// --- Putting pages on the screen ---

EKOReadPageViewController* NVKRootViewController::shownPage() const {
    // There is no page container before the first `loadConfig`, and no turner between books; both
    // give null. The cast relies on turners being given only reader pages.
    const PageViewController* turner = m_readViewController ? m_readViewController->pageViewController() : nullptr;
    return turner ? static_cast<EKOReadPageViewController*>(turner->shownPage()) : nullptr;
}

EKOReadPageNormalViewController* NVKRootViewController::currentReadPageViewController() const {
    return dynamic_cast<EKOReadPageNormalViewController*>(shownPage());
}

bool NVKRootViewController::isLocalOfCurrentChapter() const {
    return hub().readingChapter && hub().isOfflineChapter(hub().readingChapter->chapterID);
}

QImage NVKRootViewController::coverImage() const {
    const ImageView* cover = m_purchases ? m_purchases->purchaseManager().getBookCoverImageView() : nullptr;
    return cover ? cover->image() : QImage();
}

bool NVKRootViewController::isLastChapterRecommendPage() const {
    return shownPage() && shownPage()->pageType() == PageType::Last;
}

// Gives back the page so that the caller can fill it while it waits. A page still waiting from an
// earlier request is dropped with its turner, so the last request wins.
EKOReadPageViewController& NVKRootViewController::preparePendingPage(const ChapterItemPtr& chapter, bool movesOn) {
    EKOReadPageViewController* page = m_pageDataSource->getPageViewControllerForChapter(chapter);
    page->showLoadingView(needsLoadingView(*chapter));

    m_pending = {.turner = makePageViewController(!isAudioBookMode()), .movesOn = movesOn};
    m_pending.turner->setShownPage(page);
    // The turner may have been shown early or replaced by a newer request. It no longer matches
    // `m_pending` then, and the timer must not show another request's page ahead of its time.
    after(kNewPageDelay, m_pending.turner.get(), [this, turner = m_pending.turner.get()] {
        if (turner == m_pending.turner.get())
            showPendingPage();
    });
    return *page;
}

void NVKRootViewController::showPendingPage() {
    if (!m_pending.turner)
        return;

    m_readViewController->setTipViewShowOption(EdgeTip::None);
    // Releasing empties `m_pending` and hands the turner over, so `shownPage` means the new page
    // from the next line on.
    m_readViewController->setPageViewController(m_pending.turner.release());
    // A jump is saved as a new place and announced. A reload stays where it was, so its page is
    // only followed and `placeSettled` is not sent.
    if (m_pending.movesOn) {
        ReadingPosition::saveReadingProgressForPageViewController(*shownPage());
        emit placeSettled();
    } else {
        ReadingPosition::follow(*shownPage());
    }
}

void NVKRootViewController::realDoCreateReadPageFinish(EKOReadPageViewController& page) {
    // Pages that are waiting or were made ahead finish here too; their place must not be recorded
    // as the reader's.
    if (&page == shownPage()) {
        // It came to rest before it knew its exact place.
        ReadingPosition::follow(page);
        ReadingPosition::saveCurrentBookmarkToReadingInfo();
    }
}

bool NVKRootViewController::gotoChapter(const ChapterItemPtr& chapter, const QString& uri,
                                        std::function<void(bool)> completion) {
    // The completion runs on failure as well, before this method returns.
    if (!chapter || !isShowing()) {
        complete(completion, false);
        return false;
    }

    EKOReadPageViewController& page = preparePendingPage(chapter, true);
    m_pageDataSource->pageMaker().createReadPageForChapter(chapter->chapterID, page, AtUri{uri});
    hub().preLoadChapterContentByChapterIndex(chapter->chapterIndex);

    if (completion) {
        // Asked for after the page with the same delay. The reader outlives its books, so the weak
        // pointer to the data source tells whether this book was closed meanwhile; the completion
        // then gets false, even if another book is open by now.
        after(kNewPageDelay, this,
              [completion, source = QPointer(m_pageDataSource.get())] { completion(!source.isNull()); });
    }
    return true;
}

void NVKRootViewController::refreshView(bool repaginate) {
    if (!isShowing())
        return;

    // A jump that is still on its way says where the reader is.
    showPendingPage();
    if (repaginate)
        m_pageDataSource->pageMaker().clearAllAndRepaginateCurrent();
    showCurrentPlaceAgain(true);
}

void NVKRootViewController::reloadCurrentChapter() {
    if (!isShowing())
        return;

    // Puts a waiting jump on the screen first, so that the chapter loaded again is the one jumped
    // to.
    showPendingPage();
    m_pageDataSource->pageMaker().clearAllPaginatedData();
    showCurrentPlaceAgain(false);
}

// Serves both kinds of reload; `refreshing` is true for a new look of the same text and false for
// a real reload. Without a recorded chapter or place nothing happens.
void NVKRootViewController::showCurrentPlaceAgain(bool refreshing) {
    const ChapterItemPtr chapter = hub().readingChapter;
    if (!chapter || !hub().readingProgress)
        return;
    // A copy, so the place asked for stays the same even if the shared record is written during
    // the steps below.
    const EKOReadingProgress progress = *hub().readingProgress;
    EKOReadPageViewController& page = preparePendingPage(chapter, false);
    page.setRefreshing(refreshing);
    page.copyReadProgress(progress);
    m_pageDataSource->pageMaker().createReadPageForChapter(chapter->chapterID, page,
                                                           AtBookmark{progress.bookmarkType, progress.bookmarkPos});
}

// --- Turns, taps and keys ---

void NVKRootViewController::pageViewControllerChangeFinished(EKOReadPageViewController& page, bool completed,
                                                             PageChangeOperation operation) {
    // An edge tip goes only when the page number really changes. With 4 on record, coming to rest
    // on 5 clears it, while falling back to 4 keeps it. This has to precede the save, which brings
    // the record to the page's own place.
    if (completed && hub().readingProgress && hub().readingProgress->pageIndex != page.getReadingProgress()->pageIndex)
        m_readViewController->setTipViewShowOption(EdgeTip::None);
    // Saved for a turn that was not completed too: `page` is then the one that the reader rests
    // on.
    ReadingPosition::saveReadingProgressForPageViewController(page);
    emit placeSettled();

    // A page that comes to rest closes the overlay and its panels, while listening too.
    if (isLastChapterRecommendPage())
        m_menu->showAuxiliaryViewControllerForLastPageRecommend();
    else if (m_menu->panelAnimating() != PanelAnimation::Hiding)
        m_menu->hideAuxiliaryVCAndAllSubViews();

    if (isAudioBookMode()) {
        port<ReaderListening>().removePanGesture();
        port<ReaderListening>().readPageAfterPageChangeFinished(operation);
    }
}

void NVKRootViewController::pageViewControllerWillShowNull(NoPageReason reason) {
    // For a reason other than the two ends of the book, a tip still showing is taken away.
    EdgeTip tip = EdgeTip::None;
    if (reason == NoPageReason::BeforeStart)
        tip = EdgeTip::FirstPage;
    else if (reason == NoPageReason::AfterEnd)
        tip = EdgeTip::LastPage;
    m_readViewController->setTipViewShowOption(tip);
}

void NVKRootViewController::tapGesture(QPointF point) {
    if (!isShowing())
        return;
    // A tap during a turn only counts as a wish to turn while listening.
    if (m_pageDataSource->isPageAnimating()) {
        if (isAudioBookMode())
            reportClick(kTurnWhileListeningEvent, Stat::Click_AudioBook_Page_Turning, Stat::PageView_AudioBook);
        return;
    }
    // The page has the first claim on a tap, even with the menu open. Only a tap it does not use
    // goes on to close the menu, then to listening, and last to open the menu.
    if (tapSlideToNewViewController(point))
        return;
    // While a panel moves the tap is dropped, so that it cannot reverse the movement. Otherwise,
    // closing something uses it up.
    if (m_menu->panelAnimating() != PanelAnimation::None || m_menu->hideAuxiliaryVCAndAllSubViews())
        return;

    if (isAudioBookMode()) {
        port<ReaderListening>().tapPage();
        return;
    }
    reportClick(kShowMenuEvent, Stat::Click_Reader_ShowMainMenu, Stat::PageView_Reader);
    m_menu->showAuxiliaryViewController();
}

// Needs an open book. `openBook` puts up a turner before it returns and closing removes it
// together with the data source, so the callers' test of `isShowing` is enough.
bool NVKRootViewController::tapSlideToNewViewController(QPointF point) {
    PageViewController* turner = m_readViewController->pageViewController();
    const PageTapResult result = m_pageDataSource->tapGestureAtPoint(*turner, point);

    if (result.page) {
        setHiddenStautsBar(true);
        turner->addChild(result.page);
        // The page is the timer's context, so its plain pointer is not used after the page is
        // deleted. The turner is checked because a jump may have replaced it during the wait.
        after(kTappedPageDelay, result.page, [this, turner = QPointer(turner), page = result.page] {
            if (!turner || turner != m_readViewController->pageViewController())
                return;
            turner->setShownPage(page);
            pageViewControllerChangeFinished(*page, true, PageChangeOperation::UserTurn);
        });
    } else if (!result.picture.isNull()) {
        m_menu->showImageBrowser(result.picture, result.pictureFrame);
    }
    // `used` alone decides whether the caller goes on to the menu, whether or not a page or a
    // picture came back.
    return result.used;
}

PageTapResult NVKRootViewController::pictureAt(QPointF point) const {
    if (!isShowing() || m_pageDataSource->isPageAnimating() || m_menu->panelAnimating() != PanelAnimation::None)
        return {};
    return m_pageDataSource->pressGestureAtPoint(*m_readViewController->pageViewController(), point);
}

void NVKRootViewController::showPictureAt(QPointF point) {
    // With the menu open, holding the page closes it as a tap would.
    if (m_menu->hideAuxiliaryVCAndAllSubViews())
        return;
    // Looked up again, although the hold began over a picture: the book, the page or a panel may
    // have changed since, and the result is empty then.
    if (const PageTapResult result = pictureAt(point); !result.picture.isNull())
        m_menu->showImageBrowser(result.picture, result.pictureFrame);
}

bool NVKRootViewController::keyPressed(Qt::Key key) {
    if (!isShowing())
        return false;

    // Turning keys count as handled while listening too, but turn nothing, as the user's turns are
    // off then.
    if (const auto direction = turnForKey(key)) {
        if (!isAudioBookMode())
            m_readViewController->pageViewController()->turnPage(*direction);
        return true;
    }
    if (key != Qt::Key_Escape)
        return false;
    // Each Escape takes off one layer: first the menu, then the listening panel, and only then the
    // book. During a panel's movement the key is used up without effect.
    if (m_menu->panelAnimating() != PanelAnimation::None || m_menu->hideAuxiliaryVCAndAllSubViews())
        return true;
    // The listening panel is one of the reader's panels too: Escape closes it, and listening goes on.
    if (!isAudioBookMode() || !port<ReaderListening>().closePanel())
        goBack();
    return true;
}

// --- Status strip ---

void NVKRootViewController::setHiddenStautsBar(bool hidden) {
    // Set before the update, because `prefersStatusBarHidden` answers with this field.
    m_hiddenStatusBar = hidden;
    Screen::sharedInstance().updateStatusBar();
}

// Before the first `loadConfig` there is no theme to ask, and the dark style is used.
StatusBarStyle NVKRootViewController::preferredStatusBarStyle() const {
    return m_themeManager && m_themeManager->isNightMode() ? StatusBarStyle::Light : StatusBarStyle::Dark;
}

} // namespace pelio
