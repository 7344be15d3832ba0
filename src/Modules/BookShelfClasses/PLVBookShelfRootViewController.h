#pragma once

#include "Modules/BookShelfClasses/ShelfState.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"

namespace pelio {

class PLVBookItemView;
class PLVOpenBookAnimationView;
class ShelfBookOpener;
class ShelfEditor;
class ShelfOperations;
class ShelfRefresher;
class ShelfView;

// The bookshelf tab. It keeps the book lists and hands each touch to the part that deals with it: opening, editing,
// refreshing or the ways to more books.
class PLVBookShelfRootViewController : public PLVUIViewController {
public:
    // Takes the books from the shelf's data anew and shows them before it returns. Main thread only.
    void refreshBookShelf();
    void autoExitEditMode();

    // Hands over the view that opens the tapped book, or closes the reader into the recent book's cover. May be null.
    PLVOpenBookAnimationView* useAnimateView(bool forClose);
    // That view has served and is gone.
    void releaseAnimateView(bool showsRecentCover);
    // The cover drawn for the book last opened from the shelf; null for any other book.
    QImage coverImageOf(const QString& bookId) const {
        return !bookId.isEmpty() && bookId == m_state.coverImageBookId ? m_state.coverImage : QImage();
    }

    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::Light; }

private:
    void loadView() override;
    void viewDidLoad() override;
    bool keyPressed(Qt::Key key) override;

    void routeTouches();
    void observeShelf();
    void bookTapped(PLVBookItemView* cell);
    void didEnterBookShelf(RootTab tab);
    void showRecommendViewController(PLVBookItemView& cell);

    ShelfState m_state;
    ShelfView* m_shelfView = nullptr;
    ShelfBookOpener* m_opener = nullptr;
    ShelfEditor* m_editor = nullptr;
    ShelfRefresher* m_refresher = nullptr;
    ShelfOperations* m_operations = nullptr;
};

} // namespace pelio
