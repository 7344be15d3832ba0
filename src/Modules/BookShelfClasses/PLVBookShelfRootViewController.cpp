/*
 * Assembles the bookshelf tab around one shared m_state, which the view, the opener, the editor
 * and the refresher all receive by reference. Changes of the shelf's books, the user or the
 * network lead to refreshBookShelf, which fetches the sorted books, puts them into the state, lets
 * the editor mark them and has the view redraw. Touches run the other way, from the grid and the
 * top strip, and m_state.editStatus decides whether a tap chooses a book or opens it. The parts
 * exist from loadView on, which is why methods that can be called from outside ask isViewLoaded
 * first.
 */
#include "Modules/BookShelfClasses/PLVBookShelfRootViewController.h"

#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"
#include "Modules/BookStore/Recommend/PLVRecommendBookViewController.h"
#include "Platform/Ui/NavigationController.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookShelfClasses/ShelfBookOpener.h"
#include "Modules/BookShelfClasses/ShelfEditor.h"
#include "Modules/BookShelfClasses/ShelfOperations.h"
#include "Modules/BookShelfClasses/ShelfRefresher.h"
#include "Modules/BookShelfClasses/ShelfShortcuts.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Gestures.h"

namespace pelio {
namespace {

constexpr Duration kAutoRefreshDelay = 800ms;
// The first report of the network comes right after the launch, and is no change.
constexpr Duration kNetworkWatchDelay = 3s;

} // namespace

// The order matters: each part takes a reference to the shelf view, so the view is made first, and
// the touch and notification handlers use the parts, so those are connected last.
void PLVBookShelfRootViewController::loadView() {
    m_shelfView = new ShelfView(m_state);
    setView(m_shelfView);

    m_opener = new ShelfBookOpener(m_state, *m_shelfView, this);
    m_editor = new ShelfEditor(m_state, *m_shelfView, this);
    m_refresher = new ShelfRefresher(m_state, *m_shelfView, this);
    m_operations = new ShelfOperations(m_state, *m_shelfView, this);
    connect(m_refresher, &ShelfRefresher::shelfMayHaveChanged, this, [this] { refreshBookShelf(); });
    const auto* shortcuts = new ShelfShortcuts(m_state, *m_shelfView, this);
    connect(shortcuts, &ShelfShortcuts::bookImported, this, [this] { refreshBookShelf(); });

    routeTouches();
    observeShelf();
}

// The shelf's present data is shown at once; the refresher's own work starts 800 ms later.
void PLVBookShelfRootViewController::viewDidLoad() {
    refreshBookShelf();
    after(kAutoRefreshDelay, this, [this] { m_refresher->refreshBooks(); });
}

void PLVBookShelfRootViewController::routeTouches() {
    connect(m_shelfView->grid(), &ShelfGrid::bookTapped, this, &PLVBookShelfRootViewController::bookTapped);
    connect(m_shelfView->grid(), &ShelfGrid::bookLongPressed, this,
            [this](const PLVBookItemView* cell) { m_editor->enterEditModeChoosing(BookPtr(cell->bookDataSource())); });

    PLVBookItemView* recentCover = m_shelfView->topArea()->recentBookCoverView();
    recentCover->onTap([this, recentCover] {
        if (m_state.editStatus)
            m_editor->toggle(*recentCover);
        else
            m_opener->openRecentBook(false);
    });
    // A long press reports several states. Reacting to Began alone makes one press act once, and a
    // press during edit mode is left without effect.
    recentCover->addGesture<LongPressGesture>([this, recentCover](const LongPressGesture& press) {
        if (press.state() != GestureState::Began || m_state.editStatus)
            return;
        // The editor may refuse, for instance when there is no recent book or a book is just
        // opening, so the edit status is read again before the cover bounces.
        m_editor->enterEditModeChoosing(m_state.recentBookModel);
        // The press chose the cover, which answers as a tap in edit mode would.
        if (m_state.editStatus)
            recentCover->bounce(m_shelfView->tapFeedbackKey(*recentCover));
    });
    m_shelfView->topArea()->readingRecentBookBtn()->onClick([this] { m_opener->openRecentBook(true); });
}

void PLVBookShelfRootViewController::observeShelf() {
    const auto refresh = [this] { refreshBookShelf(); };
    kShelfBooksRefresh.observe(this, refresh);
    kShelfBooksReload.observe(this, refresh);
    kUserDidChangedWithDataUpdated.observe(this, refresh);
    // The shelf is redrawn only when the data manager answers that it took the placeholder in.
    kDidReceiveNewRecommendBooks.observe(this, [this](const BookPtr& placeholder) {
        if (PLVBookMarkDataManager::sharedInstance().addOrUpdateRecommendBookWithModel(placeholder))
            refreshBookShelf();
    });
    kRootTabBarDidChanged.observe(this, [this](RootTab tab) { didEnterBookShelf(tab); });
    // A changed offline status concerns a single book, so its cell is updated and the lists stay
    // untouched. A book that is no longer on the shelf is passed over.
    kBookModelOfflineStatus.observe(this, [this](const QString& bookID) {
        if (const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID))
            m_shelfView->updateBook(book);
    });
    after(kNetworkWatchDelay, this, [this] {
        kNetworkReachabilityStatusDidChanged.observe(this, [this](ReachabilityStatus status) {
            if (status == ReachabilityStatus::ReachableViaWWAN || status == ReachabilityStatus::ReachableViaWiFi)
                refreshBookShelf();
        });
    });
}

void PLVBookShelfRootViewController::refreshBookShelf() {
    // Notifications and other screens can ask for a refresh before loadView has made the editor
    // and the view, whose pointers are still null then.
    if (!isViewLoaded())
        return;
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    // Sorting is what finds the recent book.
    const BookList books = shelf.sortedUserBooks();
    // The state comes first, because the editor reads the shown books from it and stamps the edit
    // and selection flags on them; the reload comes last, so that the cells are drawn with those
    // flags.
    m_state.setBooks(books, shelf.recentBookModel());
    m_editor->booksDidChange();
    m_shelfView->reloadBooks();
}

// Runs for each change of the root tab, with the tab that is now in front. Edit mode may have
// outlasted a visit to another tab, so the tab bar is hidden again in that case and not brought
// back.
void PLVBookShelfRootViewController::didEnterBookShelf(RootTab tab) {
    if (static_cast<int>(tab) != viewIndex())
        return endPageView(Stat::PageView_BookShelf);

    refreshBookShelf();
    if (m_state.editStatus)
        port<Navigator>().hideTabbar();
    else
        port<Navigator>().resumeTabbar();
    beginPageView(Stat::PageView_BookShelf);
}

// Edit mode is asked first, so a recommendation's placeholder can be chosen for deletion like a
// book. Outside it, a placeholder leads to the recommendation screen, unless another book is in
// the middle of opening.
void PLVBookShelfRootViewController::bookTapped(PLVBookItemView* cell) {
    if (m_state.editStatus)
        m_editor->toggle(*cell);
    else if (!cell->bookDataSource()->isRecommendBookPlaceholder())
        m_opener->openFromGrid(*cell);
    else if (!m_state.clickAsyncBlock)
        showRecommendViewController(*cell);
}

void PLVBookShelfRootViewController::showRecommendViewController(PLVBookItemView& cell) {
    reportClick(10024, Stat::Click_BookShelf_RecommendBook_Click, Stat::PageView_BookShelf);
    cell.bounce();
    // The cast gives null when the main controller is of another type or missing; the screen then
    // starts with an empty background image.
    auto* main = dynamic_cast<PLVUIViewController*>(port<Navigator>().mainViewController());
    auto* screen = new PLVRecommendBookViewController(main ? main->screenShot() : QImage());
    screen->setInitialFrame(cell.getCoverFrameToView(view()));
    screen->setInitialImage(cell.getCoverSnapshotImage());
    port<Navigator>().mainNavViewController()->present(screen, true);
}

// Escape is consumed only while editing. Other keys, and Escape outside edit mode, go on to the
// base class.
bool PLVBookShelfRootViewController::keyPressed(Qt::Key key) {
    if (key != Qt::Key_Escape || !m_state.editStatus)
        return PLVUIViewController::keyPressed(key);
    m_editor->exitEditMode();
    return true;
}

void PLVBookShelfRootViewController::autoExitEditMode() {
    if (isViewLoaded())
        m_editor->exitEditMode();
}

PLVOpenBookAnimationView* PLVBookShelfRootViewController::useAnimateView(bool forClose) {
    return isViewLoaded() ? m_opener->useAnimateView(forClose) : nullptr;
}

void PLVBookShelfRootViewController::releaseAnimateView(bool showsRecentCover) {
    if (isViewLoaded())
        m_opener->releaseAnimateView(showsRecentCover);
}

} // namespace pelio
