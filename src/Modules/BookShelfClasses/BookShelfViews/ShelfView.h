#pragma once

#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfTitleEventView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfDeletingToolBar.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfGrid.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfNaviBar.h"

namespace pelio {

class PLVRefreshHeaderView;

// All that the shelf screen shows. It draws the state and decides nothing.
class ShelfView : public View {
    Q_OBJECT

public:
    explicit ShelfView(const ShelfState& state);

    ShelfGrid* grid() const { return m_grid; }
    PLVBookShelfTitleEventView* topArea() const { return m_topArea; }
    ShelfNaviBar* naviBar() const { return m_naviBar; }
    View* emptyShelfView() const { return m_emptyShelfView; }
    Button* GotoBookStoreBtn() const { return m_storeButton; }
    ShelfDeletingToolBar* deletingToolBar() const { return m_deletingToolBar; }
    PLVRefreshHeaderView* refreshHeaderView() const { return m_refreshHeader; }

    // The room above the grid's first row: the strip, and a notice bar while one shows.
    double recentBookViewHeight() const { return m_recentBookViewHeight; }
    void setRecentBookViewHeight(double height);
    QPointF restingOffset() const { return {0, -m_recentBookViewHeight}; }
    // How far the grid is pulled down from its rest; negative when it is scrolled up.
    double pullDistance() const { return restingOffset().y() - m_grid->contentOffset().y(); }

    // Shows the strip, the empty strip or the empty shelf, as the books demand.
    void updateDisplayState();
    // The same, and the grid anew.
    void reloadBooks();
    // One book, wherever it shows: behind the recommendations the recent book has a cell of the grid as well, which
    // must not go on showing what was.
    void updateBook(const BookPtr& book);
    // The key of a tap's bounce: one per grid row, another for the strip's cover.
    QString tapFeedbackKey(const PLVBookItemView& cell) const;
    // Follows a change of the state's edit mode.
    void updateEditMode();

signals:
    void displayStateChanged();
    void editModeChanged(bool isEditing);
    // The grid has moved, and the strip has this alpha now.
    void didFollowGrid(double stripAlpha);

private:
    void addEmptyShelfView();
    void followGrid();

    const ShelfState& m_state;
    double m_recentBookViewHeight = 0;
    ShelfGrid* m_grid;
    PLVBookShelfTitleEventView* m_topArea;
    ShelfNaviBar* m_naviBar;
    View* m_emptyShelfView = nullptr;
    Button* m_storeButton = nullptr;
    ShelfDeletingToolBar* m_deletingToolBar;
    PLVRefreshHeaderView* m_refreshHeader;
};

} // namespace pelio
