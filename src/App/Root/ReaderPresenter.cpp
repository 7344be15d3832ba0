/*
 * Takes a book from the request to open it to the reader on top of the main navigation, and back
 * out again, keeping the reading place saved in between. show() has openBook() load the book into
 * the one shared reader, pushes that reader directly or from the opening animation, and starts the
 * timed saves. While the book is open, a settled page writes just the reading record, and a
 * regular check writes record and book once the place has moved. Leaving the reader or going to
 * the background makes a full save.
 */
#include "App/Root/ReaderPresenter.h"

#include "App/Root/PLVRootViewController.h"
#include "App/Root/ReadingReports.h"
#include "App/Update/PLVUpgrateManager.h"
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Content/DataSource/PLVBookReaderDataSource.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKOReadConfig.h"
#include "Content/ReaderData/EKOReaderUtils.h"
#include "Modules/BookShelfClasses/PLVBookShelfRootViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"

#include <utility>

namespace pelio {
namespace {

using Stage = PLVOpenBookAnimationView::Stage;

// The first save also puts a new book on the shelf. A book left sooner gets there through
// didExitBookReaderView().
constexpr Duration kFirstSaveDelay = 500ms;
// The most reading that a killed process can lose.
constexpr Duration kRegularSaveInterval = 2s;

PLVBookReaderDataManager& content() {
    return PLVBookReaderDataManager::sharedInstance();
}

PLVBookMarkDataManager& shelf() {
    return PLVBookMarkDataManager::sharedInstance();
}

void showError(const QString& key, Duration delay = 0ms) {
    PLVToastManager::showNoticeToastWithName(key, PLVToastMark::Error, delay, port<Navigator>().rootView());
}

ChapterItemPtr chapterItemFor(const PLVBookModel& book, qint64 chapterID) {
    if (auto item = PLVBookReaderDataSource::transChapterModel(book.getChapterModelByID(chapterID), book))
        return item;
    // Without a chapter in the catalogue the reader gets a bare item with only the IDs. The saved
    // progress goes into it only when the catalogue is empty; if there is one that lacks this
    // chapter, the item keeps its default start.
    auto item = std::make_shared<EKOChapterItem>(EKOChapterItem{.bookID = book.bookID, .chapterID = chapterID});
    if (const ReadingInfoPtr record = content().getBookReadingInfoByBookID(book.bookID);
        record && book.catalogItemCount() == 0)
        item->startProgress = record->readingProgress;
    return item;
}

} // namespace

// The root owns the presenter as its QObject parent and must have made its main navigation
// already.
ReaderPresenter::ReaderPresenter(PLVRootViewController& root) : QObject(&root), m_root(root) {
    connect(root.mainNavViewController(), &NavigationController::didShowViewController, this,
            &ReaderPresenter::navigationDidShowScreen);
}

void ReaderPresenter::navigationDidShowScreen() {
    // Null until a first book has been opened, although the navigation reports its screens from
    // the start.
    if (!m_reader)
        return;
    NavigationController* navigation = m_root.mainNavViewController();
    if (navigation->topViewController() == m_reader)
        navigation->backSwipeGesture()->setEnabled(false);
    // A jump, or a stack grown too deep, has taken the reader away without asking it.
    if (m_reader->isShowing() && !m_isOpening && !navigation->viewControllers().contains(m_reader))
        m_reader->autoSaveAndClearBeforeNewBookOpen();
}

bool ReaderPresenter::show(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place,
                           PLVOpenBookAnimationView* animationView, Entrance entrance) {
    // Asking the root for the shelf makes tab screens that were put off, so an entrance at once
    // leaves the animation out altogether.
    if (!animationView && from == ReaderOrigin::BookShelf && entrance == Entrance::Animated)
        animationView = m_root.bookShelfRootViewController()->useAnimateView(false);

    // A second request during an opening is refused before it can touch the shared reader. The
    // animation view has been taken from the shelf by then, or handed in by the caller, and is
    // given back on both kinds of failure.
    if (m_isOpening || !openBook(book, from, place)) {
        if (animationView) {
            animationView->discard();
            m_root.bookShelfRootViewController()->releaseAnimateView(true);
        }
        return false;
    }

    // Stays set until the push is done. Until then the reader can be showing a book without being
    // in the stack, which navigationDidShowScreen() would take for a reader that was removed,
    // clearing the book just opened.
    m_isOpening = true;
    if (animationView)
        presentThrough(animationView);
    else
        doOpenReaderViewControllerAnimated(entrance == Entrance::Animated);

    reportReadingBegan(*book);
    if (!book->isLocalBook() && !shelf().isBookExist(book))
        PLVBookReaderDataManager::saveChapterlistForBook(*book);

    // Regular saves start only after the first one, so that m_savedRecord can hold this book's
    // record to compare with. The first save comes 0.5 s after opening, and the checks follow at
    // about 2.5 s, 4.5 s and so on.
    m_firstSave = after(kFirstSaveDelay, this, [this] {
        saveBookReaderStatus();
        m_root.bookShelfRootViewController()->refreshBookShelf();
        m_regularSaves = every(kRegularSaveInterval, this, [this] { saveIfMoved(); });
    });
    return true;
}

bool ReaderPresenter::openBook(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place) {
    if (!book) {
        showError("StringToastLoadingContentError");
        return false;
    }
    // An ID such as "a/b" is turned down here, before prepareBookDir() sets up the book's
    // directory.
    if (!isPlainPathComponent(book->bookID)) {
        showError("StringBookshelfCannotOpen");
        return false;
    }
    // Only a warning: the book opens all the same.
    if (PLVCommonUtility::avaiableDiskStorage() < PLVCommonUtility::kLowStorageMegabytes)
        showError("StringBookShelfOfflineStorageNotAvaliable", 400ms);
    // The previous book is put away while it is still the current one, that is before
    // setCurrentBookModel() below. If the reader refuses, the new book is not opened.
    if (m_reader && !m_reader->autoSaveAndClearBeforeNewBookOpen())
        return false;
    // Otherwise a check left over from the previous book could fire while the new one is being set
    // up.
    m_regularSaves.cancel();

    if (book->isMiguBook()) {
        port<PartnerSession>().clearCookies();
        port<PartnerReading>().bookWillOpen(book);
    }
    content().setCurrentBookModel(book);
    book->prepareBookDir();

    const ChapterItemPtr chapter = chapterItemFor(*book, place.chapterID);
    // The place's bookmark goes in beside the chapter's start progress, which is the saved
    // progress if chapterItemFor() took it from the record.
    const auto progress =
        std::make_shared<EKOReadingProgress>(EKOReadingProgress{.curProgress = chapter->startProgress,
                                                                .bookmarkType = place.bookmarkType,
                                                                .bookmarkPos = place.bookmarkPosition});

    m_root.saveSystemBrightness();
    EKOReaderUtils::changeReaderScreenActivateOption(UserDefaults::value(EKOReaderUtils::kScreenOnTypeKey).toInt());

    m_reader = &NVKRootViewController::shareInstance();
    // The reader is the same object for each book, so this line runs again on an existing
    // connection. Without UniqueConnection a settled page would call placeSettled() once for every
    // book opened so far.
    connect(m_reader, &NVKRootViewController::placeSettled, this, &ReaderPresenter::placeSettled, Qt::UniqueConnection);
    m_reader->loadConfig(EKOReadConfig());
    m_reader->setDelegate(this);
    if (m_reader->openBook(PLVBookReaderDataSource::transBookModel(book), static_cast<int>(from), chapter, progress))
        return true;

    // The screen option was applied before the reader tried the book, so a failed opening has to
    // let the device go idle again.
    Device::setIdleTimerDisabled(false);
    showError(m_reader->OpenBookErrorCode() == NVKRootViewController::kErrorNoContent
                  ? "StringBookshelfBookContentEmpty"
                  : "StringBookshelfCannotOpen");
    return false;
}

void ReaderPresenter::presentThrough(PLVOpenBookAnimationView* animationView) {
    NavigationController* navigation = m_root.mainNavViewController();
    // Above the navigation's view, so that the push does not cover it before the reader has drawn; and above a screen
    // presented over it, whose book it is and which fades away beneath it.
    ViewController* front = m_root.presentedController();
    // Screens can be presented on top of one another; the animation has to lie above the last of
    // them.
    while (front && front->presentedController())
        front = front->presentedController();
    if (View* cover = front ? front->view() : nullptr; cover && cover->superview())
        cover->superview()->insertSubviewAbove(animationView, cover);
    else
        m_root.view()->addSubview(animationView);
    animationView->setExtContentViewRef(m_reader->view());
    // Taken before the push, so this is the screen that the book is opened from, not the reader.
    animationView->setExtBackgroundViewRef(navigation->topViewController()->view());
    animationView->openBookWithBlock([this, animationView](Stage stage) {
        if (stage != Stage::DidOpen)
            return;
        // Pushed without a slide, because the animation view still covers the navigation.
        doOpenReaderViewControllerAnimated(false);
        // Keeps the cover up a little longer while the reader draws beneath it. The timer is tied
        // to the animation view and does not fire once that has been destroyed.
        after(100ms, animationView, [this, animationView] {
            animationView->discard();
            m_root.bookShelfRootViewController()->releaseAnimateView(false);
            m_reader->bookShelfOpenAnimateEnd();
        });
    });
}

// The navigation ignores a screen that it holds already, so a reader further down the stack leaves it first.
void ReaderPresenter::doOpenReaderViewControllerAnimated(bool animated) {
    NavigationController* navigation = m_root.mainNavViewController();
    QList<ViewController*> stack = navigation->viewControllers();
    if (stack.removeAll(m_reader) > 0)
        navigation->setViewControllers(stack);
    navigation->pushViewController(m_reader, animated);
    // From here on, a stack without the reader means that it has been left.
    m_isOpening = false;
}

void ReaderPresenter::dismissReadPageRootViewController(NVKRootViewController&) {
    Device::setIdleTimerDisabled(false);
    didExitBookReaderView();
    m_root.resumeTabbar();
}

void ReaderPresenter::gotoBookShelfFromReadPageRootViewController(NVKRootViewController&, ViewController& pages) {
    // A book that cannot join the shelf has no cover there to close into.
    if (!shelf().isBookExist(content().currentBookModel()) &&
        shelf().onlineBooksArray().size() >= PLVBookMarkDataManager::kDefaultMaxCount)
        return m_root.GotoBookShelfAnimated(true);

    // The page is gone once the reader has left the stack.
    ImageView lastPage(pages.view()->snapshot());
    // Not animated, since the closing book is the transition. This call also takes the reader off
    // the stack.
    m_root.GotoBookShelfAnimated(false);

    // Without an animation the shelf is simply there, as the jump is already done.
    PLVOpenBookAnimationView* animationView = m_root.bookShelfRootViewController()->useAnimateView(true);
    if (!animationView)
        return;
    View* navigationView = m_root.mainNavViewController()->view();
    navigationView->addSubview(animationView);
    animationView->setExtBackgroundViewRef(m_root.mainViewController()->view());
    animationView->setExtContentViewRef(&lastPage);
    navigationView->setBackgroundColor(Qt::black);
    animationView->closeBookWithBlock([this, animationView](Stage stage) {
        if (stage != Stage::DidClose)
            return;
        animationView->discard();
        m_root.bookShelfRootViewController()->releaseAnimateView(true);
    });
}

void ReaderPresenter::didExitBookReaderView() {
    // Both timers go before the last save, so that none fires after the book has been left.
    m_firstSave.cancel();
    m_regularSaves.cancel();
    saveBookReaderStatus();
    // The reader may be left for another screen than the shelf, such as the book's page it was opened from; the
    // shelf below shows the place just saved all the same.
    kShelfBooksRefresh.post();
    if (const BookPtr& book = content().currentBookModel())
        reportReadingEnded(*book);

    // The exchange sets the flag and returns its old value, so leaving further books does not ask
    // again.
    if (!std::exchange(m_hasOfferedUpdate, true))
        after(300ms, this, [] { PLVUpgrateManager::sharedInstance().appUpdate(); });
    if (m_root.currentTabType() == RootTab::BookShelf)
        beginPageView(Stat::PageView_BookShelf);

    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    if (PLVAppInfoManager::sharedInstance().isChargedAppVer())
        wallet.updateBalance();
    if (PLVAppInfoManager::sharedInstance().enableMiguBook())
        wallet.getMIGuBalance();
}

void ReaderPresenter::saveBookReaderStatus() {
    const BookPtr book = content().currentBookModel();
    if (!book)
        return;
    // The place is kept only for books on the shelf. If the book cannot be added, the user is told
    // why and nothing is written.
    if (!shelf().isBookExist(book)) {
        const AddBookResult result = shelf().addBookFromBookStoreWithModel(book);
        if (result != AddBookResult::Added)
            return showError(result == AddBookResult::ShelfFull ? "StringBookshelfAddBookFailedDismissBookReader"
                                                                : "StringBookShelfAddBookFailed",
                             300ms);
    }

    const ReadingInfoPtr record = content().currentBookReadingInfo();
    // The record may still belong to another book, whose place must not be stamped or stored for
    // this one.
    if (!record || record->bookID != book->bookID)
        return;
    record->readTime = Clock::secondsSinceEpoch();
    book->actionFlag |= BookAction::PositionSaved;
    // Book and record get the same time, so neither looks newer than the other.
    book->actionTime = record->readTime;
    content().addOrUpdateBookReadingInfo(record);
    book->asyncSave();
    // A copy, not the shared pointer: the live record goes on changing as pages turn, and
    // saveIfMoved() needs the old state to compare it with.
    m_savedRecord = *record;
}

void ReaderPresenter::saveIfMoved() {
    const ReadingInfoPtr record = content().currentBookReadingInfo();
    // The shelf is tested here too, because saveBookReaderStatus() would try again to add a book
    // that did not fit and show its error at each check, every 2 seconds.
    if (record && *record != m_savedRecord && shelf().isBookExist(content().currentBookModel()))
        saveBookReaderStatus();
}

// A killed process keeps the place of the last page that came to rest. The write waits for the turn's frame to end
// and goes to the database's own queue; several turns in one frame make one write.
void ReaderPresenter::placeSettled() {
    m_settledSave = after(0ms, this, [this] { saveSettledPlace(); });
}

// Only the record, which is small; the book's row follows with the regular saves.
void ReaderPresenter::saveSettledPlace() {
    const BookPtr book = content().currentBookModel();
    const ReadingInfoPtr record = content().currentBookReadingInfo();
    // The save runs on a later turn of the main loop, when the reader may have been left.
    // isReaderShowing() stands first because it also makes sure that there is a book, which the
    // comparison of IDs goes on to use.
    if (!isReaderShowing() || !record || record->bookID != book->bookID || !shelf().isBookExist(book))
        return;
    record->readTime = Clock::secondsSinceEpoch();
    // m_savedRecord is left as it was, so the next regular check still sees that the place has
    // moved and writes the book's row.
    content().addOrUpdateBookReadingInfo(record);
}

bool ReaderPresenter::showsLoadedPage() const {
    const NavigationController* navigation = m_root.mainNavViewController();
    const EKOReadPageViewController* page = m_reader ? m_reader->currentReadPageViewController() : nullptr;
    // The root asks this after each frame while its tabs are put off, so a reader still sliding in
    // or a page without its image must not count.
    return page && navigation->topViewController() == m_reader && !navigation->isTransitioning() &&
           page->hadLoadedFinish() && page->hasPageImage();
}

bool ReaderPresenter::isReaderShowing() const {
    // m_reader stays set after a book is left, so the pointer alone does not say that one is open.
    return m_reader && m_reader->isShowing() && content().currentBookModel();
}

void ReaderPresenter::appDidEnterBackground() {
    if (!isReaderShowing())
        return;
    // Repeats the full save that leaving makes, since a process in the background may be ended
    // without another chance.
    saveBookReaderStatus();
    reportReadingEnded(*content().currentBookModel());
}

void ReaderPresenter::appWillEnterForeground() {
    // Matches the end that appDidEnterBackground() reported. With no book open neither of the two
    // reports anything.
    if (isReaderShowing())
        reportReadingResumed(*content().currentBookModel());
}

} // namespace pelio
