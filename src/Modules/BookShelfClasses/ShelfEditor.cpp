/*
 * Runs the shelf's edit mode: entering it, choosing books, and deleting them after a confirmation.
 * The choice is kept in each book model's selectionStatus, not in a list here, so chosenBooks
 * gathers it anew from the shown books whenever it is needed. Whatever changes the mode or the
 * lists must call booksDidChange afterwards, which brings the models' flags and the bars in line
 * with m_state. Deleting goes from the toolbar through a short delay and a sheet to
 * deleteChosenBooks, which updates the shelf data, then the state, then the grid, and leaves edit
 * mode once the cells are gone.
 */
#include "Modules/BookShelfClasses/ShelfEditor.h"

#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ActionSheet.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"

namespace pelio {
namespace {

constexpr Duration kSheetDelay = 300ms;
constexpr Duration kExitDelay = 100ms; // after the cells have closed up

// A partner book is counted twice, by its own event and by the general one for deleted books.
void reportDeletion(const PLVBookModel& book) {
    const StatExtras extras{{"bookID", book.bookID}};
    if (book.isMiguBook())
        reportClick(Stat::Click_BookShelf_DelMigu, Stat::PageView_BookShelf, extras);
    if (book.isRecommendBookPlaceholder())
        reportClick(10029, Stat::Click_BookShelf_RecommendBook_Remove, Stat::PageView_BookShelf);
    else
        reportClick(10014, Stat::Click_BookShelf_DeleteBookSuccess, Stat::PageView_BookShelf, extras);
}

// Moves the first book that was read to the head of the list, and gives it; null when none was read.
BookPtr promoteNextRecentBook(BookList& books) {
    auto& records = PLVBookReaderDataManager::sharedInstance();
    for (qsizetype index = 0; index < books.size(); ++index) {
        const ReadingInfoPtr record = records.getBookReadingInfoByBookID(books[index]->bookID);
        // A record alone does not make a book recent: a read time of 0 counts as unread, and
        // placeholders are passed over.
        if (!record || record->readTime == 0 || books[index]->isRecommendBookPlaceholder())
            continue;

        // Recommendations that headed the shelf stay behind the book when it is next sorted.
        if (const ReadingInfoPtr head = records.getBookReadingInfoByBookID(books.first()->bookID);
            head && books.first()->isRecommendBookPlaceholder()) {
            // If the promoted book was read at 500, the placeholder gets 499 and so ranks directly
            // after it.
            head->readTime = record->readTime - 1;
            records.addOrUpdateBookReadingInfo(head);
        }
        books.move(index, 0);
        return books.first();
    }
    return nullptr;
}

} // namespace

ShelfEditor::ShelfEditor(ShelfState& state, ShelfView& view, QObject* parent)
    : QObject(parent), m_state(state), m_view(view) {
    const ShelfNaviBar* bar = view.naviBar();
    connect(bar->editBooksBtn(), &Control::clicked, this, [this] {
        if (!canEnterEditMode())
            return;
        reportClick(10013, Stat::Click_BookShelf_EditModeButtonClick, Stat::PageView_BookShelf);
        enterEditMode();
    });
    connect(bar->cancelEditBooksBtn(), &Control::clicked, this, &ShelfEditor::exitEditMode);
    connect(bar->allSelEditBooksBtn(), &Control::clicked, this, &ShelfEditor::selectAllOrNone);
    connect(view.deletingToolBar()->actionButton(), &Control::clicked, this, &ShelfEditor::deleteBooksConfirming);
}

// --- Entering and leaving ---

bool ShelfEditor::canEnterEditMode() const {
    // Editing is refused while bookmarks synchronise, which may change the lists, and while a book
    // is opening.
    return !m_state.editStatus && !m_state.isSyncBookMarking && !m_state.clickAsyncBlock;
}

void ShelfEditor::enterEditModeChoosing(const BookPtr& book) {
    if (!book || !canEnterEditMode())
        return;
    reportClick(10012, Stat::Click_BookShelf_EditModeByLongPress, Stat::PageView_BookShelf);
    // Marked after the refusals, so a rejected press leaves no stray choice, and before
    // enterEditMode, whose booksDidChange counts the chosen books for the toolbar.
    book->selectionStatus = true;
    enterEditMode();
}

void ShelfEditor::enterEditMode() {
    // Set before booksDidChange, which copies it to the models and would clear the choice just
    // made if it were still false.
    m_state.editStatus = true;
    booksDidChange();
    port<Navigator>().rootVCHideTabbarWithAnimation();
    m_view.updateEditMode();
}

void ShelfEditor::exitEditMode() {
    if (!m_state.editStatus)
        return;
    // A sheet that is still waiting is called off, and one already on screen is closed with its
    // cancel button's index, so no deletion can follow once edit mode is over.
    m_sheetDelay.cancel();
    if (m_confirmingSheet)
        m_confirmingSheet->dismiss(m_confirmingSheet->cancelButtonIndex());

    m_state.editStatus = false;
    booksDidChange();
    port<Navigator>().rootVCShowTabbarWithAnimation();
    m_view.updateEditMode();
}

// Also called by the controller after each refresh, so books that arrive during editing get the
// edit flag. A choice survives while editing goes on and is dropped as soon as it ends.
void ShelfEditor::booksDidChange() {
    for (const BookPtr& book : m_state.shownBooks()) {
        book->editStatus = m_state.editStatus;
        book->selectionStatus = book->selectionStatus && m_state.editStatus;
    }
    updateDeletingSelectionNumber();
}

// --- Choosing ---

BookList ShelfEditor::chosenBooks() const {
    BookList books = m_state.shownBooks();
    books.removeIf([](const BookPtr& book) { return !book->selectionStatus; });
    return books;
}

ShelfEditor::AllSelectionStatus ShelfEditor::allSelectionStatus() const {
    const qsizetype chosen = chosenBooks().size();
    // Tested before the comparison with the total, as an empty shelf would otherwise count as All
    // with 0 of 0. With three books, one chosen gives Mixed and three give All.
    if (chosen == 0)
        return AllSelectionStatus::None;
    return chosen == m_state.shownBooks().size() ? AllSelectionStatus::All : AllSelectionStatus::Mixed;
}

void ShelfEditor::toggle(PLVBookItemView& cell) {
    const BookPtr book = cell.bookDataSource();
    book->selectionStatus = !book->selectionStatus;
    m_view.updateBook(book);
    updateDeletingSelectionNumber();
    cell.bounce(m_view.tapFeedbackKey(cell));
}

void ShelfEditor::selectAllOrNone() {
    if (!m_state.editStatus)
        return;
    // From None or Mixed everything becomes chosen; only a complete choice is turned into none.
    const bool choosesAll = allSelectionStatus() != AllSelectionStatus::All;
    for (const BookPtr& book : m_state.shownBooks())
        book->selectionStatus = choosesAll;
    updateDeletingSelectionNumber();
    m_view.reloadBooks();
}

void ShelfEditor::updateDeletingSelectionNumber() {
    m_view.deletingToolBar()->showChosenCount(static_cast<int>(chosenBooks().size()), m_state.editStatus);
    m_view.naviBar()->setOffersUnselectAll(allSelectionStatus() == AllSelectionStatus::All);
}

// --- Deleting ---

void ShelfEditor::deleteBooksConfirming() {
    // Nothing happens without a choice, or while an earlier tap's sheet is waiting or showing, so
    // two taps cannot bring up two sheets.
    if (chosenBooks().isEmpty() || m_sheetDelay.isActive() || (m_confirmingSheet && m_confirmingSheet->isShowing()))
        return;
    m_view.deletingToolBar()->springBack();
    m_sheetDelay = after(kSheetDelay, this, [this] {
        // The choice is tested again because a refresh may have taken the chosen books off the
        // shelf during the delay.
        if (chosenBooks().isEmpty())
            return;
        m_confirmingSheet =
            new ActionSheet(localized("StringBookShelfBooksDeleteConfirmTitle").arg(chosenBooks().size()),
                            localized("StringCommonCancel"), localized("StringBookShelfDeleteAction"));
        m_confirmingSheet->onClicked(this, [this, deleting = m_confirmingSheet->destructiveButtonIndex()](int index) {
            if (index == deleting)
                deleteChosenBooks();
        });
        m_confirmingSheet->show();
    });
}

void ShelfEditor::deleteChosenBooks() {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    // Both lists are copied before anything changes: the loop below clears the flags from which
    // chosenBooks is made, and the grid needs its former content to find the cells that go.
    const BookList chosen = chosenBooks();
    const BookList gridBefore = m_state.currentCollectionBooks;
    BookList remaining = m_state.currentBooks;
    for (const BookPtr& book : chosen) {
        reportDeletion(*book);
        remaining.removeOne(book);
        // A page or the reader may still hold the model, and add it again.
        book->selectionStatus = false;
        book->editStatus = false;
    }
    shelf.deleteBooks(chosen);

    BookPtr recent = m_state.recentBookModel;
    // A new recent book is needed only if the old one is deleted. The next one moves to the head
    // of the remaining books; if none was read, the recent book becomes null.
    if (chosen.contains(recent)) {
        recent = promoteNextRecentBook(remaining);
        shelf.setRecentBookModel(recent);
    }
    m_state.setBooks(remaining, recent);

    // The bar keeps its red while it leaves with the books.
    m_view.deletingToolBar()->showChosenCount(0, false);
    // The state already lacks the books while their cells close up. The empty display and the end
    // of edit mode wait for that, the latter by another 100 ms.
    m_view.grid()->removeBooksMissingFrom(gridBefore, this, [this] {
        m_view.updateDisplayState();
        after(kExitDelay, this, [this] { exitEditMode(); });
    });
    // The upload starts right after the data has changed and does not wait for the animation.
    PLVBookMarkSyncManager::sharedInstance().uploadBookMarks();
}

} // namespace pelio
