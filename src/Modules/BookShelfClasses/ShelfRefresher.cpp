/*
 * Runs two kinds of refresh that end in the same title messages. A pull goes through the header's
 * delegate calls straight to the shelf update, while refreshBooks() synchronises bookmarks first
 * and looks for chapters after a pause. Each has its own flag, and refreshBooks() does not start
 * while either is set. Synchronisation notices are followed separately, whoever started the
 * synchronisation. Messages go to the navigation bar, and one shared timer brings the default
 * title back.
 */
#include "Modules/BookShelfClasses/ShelfRefresher.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Shared/Pop/PLVTitleAnimatedView.h"

namespace pelio {
namespace {

constexpr Duration kPause = 333ms; // between two steps that each change the title
constexpr Duration kMessageTime = 2s;

} // namespace

// The grid and header must already exist in the view, as their signals are connected here.
ShelfRefresher::ShelfRefresher(ShelfState& state, ShelfView& view, QObject* parent)
    : QObject(parent), m_state(state), m_view(view) {
    followGrid();
    followSynchronisation();
}

void ShelfRefresher::followGrid() {
    PLVRefreshHeaderView* header = m_view.refreshHeaderView();
    ShelfGrid* grid = m_view.grid();
    header->setDelegate(this);

    // During a refresh the header just fades with the strip. Otherwise it follows the finger, and
    // it gets the pull distance before it judges the scroll position. Edit mode leaves it alone.
    connect(&m_view, &ShelfView::didFollowGrid, this, [this, header, grid](double stripAlpha) {
        if (m_isRefreshing) {
            header->setAlpha(stripAlpha);
        } else if (!m_state.editStatus) {
            header->setDragDistance(m_view.pullDistance());
            header->refreshScrollViewDidScroll(*grid, m_view.restingOffset());
        }
    });
    // A new pull starts from the default title instead of a leftover message, but a running
    // refresh keeps its title.
    connect(grid, &ScrollView::willBeginDragging, this, [this] {
        if (!m_isRefreshing && !m_state.editStatus)
            m_view.naviBar()->naviTitleView()->resetDefaultTitle();
    });
    connect(grid, &ScrollView::didEndDragging, this, [this, header, grid] {
        if (!m_state.editStatus)
            header->refreshScrollViewDidEndDragging(*grid, m_view.restingOffset());
    });
}

bool ShelfRefresher::refreshHeaderDataSourceIsReachable(PLVRefreshHeaderView&) {
    return PLVNetWorkManager::isReachable();
}

// The flag is set first, since the header learns through refreshHeaderDataSourceIsLoading() that a
// load is running. It stays set until the completion, which also lets the header close.
void ShelfRefresher::refreshHeaderDidTriggerRefresh(PLVRefreshHeaderView& header) {
    m_isRefreshing = true;
    reportClick(10022, Stat::Click_BookShelf_PullUpdate, Stat::PageView_BookShelf);
    checkPartnerBooks();
    PLVBookMarkDataManager::sharedInstance().updateBookShelfWithCompletionBlock(
        this, [this, &header](ShelfUpdate update) {
            m_isRefreshing = false;
            header.refreshScrollViewDataSourceDidFinishedLoading(*m_view.grid(), m_view.restingOffset());
            showUpdate(update);
            restoreTitleAfter(kMessageTime);
            // Cells are rebuilt just when a book changed; a failed or empty update leaves the grid
            // as it is.
            if (update.updatedBooks > 0)
                m_view.reloadBooks();
        });
}

// Does nothing offline, in edit mode or during another refresh. The outcome of the synchronisation
// is ignored, so new chapters are looked for even after a failed one.
void ShelfRefresher::refreshBooks() {
    if (!PLVNetWorkManager::isReachable() || m_state.editStatus || m_isAutoRefreshing || m_isRefreshing)
        return;
    PLVBookMarkSyncManager::sharedInstance().syncBookMarksWithCompletion(
        this, [this](const auto&, bool) { after(kPause, this, [this] { checkForNewChapters(); }); });
}

// Each book the check reports reloads the whole shelf, whichever book it was.
void ShelfRefresher::checkPartnerBooks() {
    port<PartnerUpdateCheck>().checkShelfBooksWhenDue(PLVBookMarkDataManager::sharedInstance().miguBooksArray(),
                                                      [this](const BookPtr&) { m_view.reloadBooks(); });
}

void ShelfRefresher::checkForNewChapters() {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    checkPartnerBooks();
    // Without online books there is nothing to ask the server; the title still has to return from
    // an earlier message.
    if (shelf.onlineBookIDArray().isEmpty())
        return restoreTitleAfter(kMessageTime);

    m_isAutoRefreshing = true;
    shelf.updateBookShelfWithCompletionBlock(this, [this](ShelfUpdate update) {
        m_isAutoRefreshing = false;
        // Both delays start together: the message appears after 333 ms and the title returns at
        // 2000 ms, which leaves the message about 1667 ms. The signal goes out whatever the update
        // brought.
        after(kPause, this, [this, update] {
            showUpdate(update);
            emit shelfMayHaveChanged();
        });
        restoreTitleAfter(kMessageTime);
    });
}

void ShelfRefresher::followSynchronisation() {
    kSyncBookMarkStart.observe(this, [this] { m_state.isSyncBookMarking = true; });
    kSyncBookMarkSuccess.observe(this, [this] { synchronisationDidEnd(true); });
    kSyncBookMarkFail.observe(this, [this] { synchronisationDidEnd(false); });
}

// The flag is cleared before the edit mode check, otherwise a synchronisation ending during edit
// mode would leave the state marked as synchronising. In edit mode neither message nor signal
// follows.
void ShelfRefresher::synchronisationDidEnd(bool succeeded) {
    m_state.isSyncBookMarking = false;
    if (m_state.editStatus)
        return;
    after(kPause, this, [this, succeeded] {
        m_view.naviBar()->showMessage(
            localized(succeeded ? "StringBookShelfSynBookMarksSuccess" : "StringBookShelfSynBookMarksFail"));
        restoreTitleAfter(kMessageTime);
        // Announced after the message has had its time: 333 + 2000 = 2333 ms after the end of the
        // synchronisation, and not at all after a failure.
        if (succeeded)
            after(kMessageTime, this, [this] { emit shelfMayHaveChanged(); });
    });
}

// The count wins over the success flag: three updated books are reported as three even if the
// update as a whole did not succeed.
void ShelfRefresher::showUpdate(const ShelfUpdate& update) {
    if (update.updatedBooks > 0)
        m_view.naviBar()->showMessage(localized("StringBookshelfSomeBooksUpdated").arg(update.updatedBooks));
    else if (update.succeeded)
        m_view.naviBar()->showMessage(localized("StringBookshelfAllBooksUpdated"));
    else
        m_view.naviBar()->showMessage(localized("StringToastNotReachableError"));
}

// One timer for all messages, so that an earlier one's end does not cut a later one short.
void ShelfRefresher::restoreTitleAfter(Duration delay) {
    m_titleReturn = after(delay, this, [this] { m_view.naviBar()->showDefaultTitle(); });
}

} // namespace pelio
