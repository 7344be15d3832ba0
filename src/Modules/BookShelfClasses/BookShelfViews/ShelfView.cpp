/*
 * Puts the shelf screen together and passes the state on to its parts. The update methods read
 * m_state afresh, so the state must be changed before they are called. Scrolling takes a path of
 * its own: each move of the grid reaches followGrid, which lets the strip above follow and reports
 * its new alpha. What the grid leaves free at its top is m_recentBookViewHeight, from which both
 * the resting offset and the pull distance are measured.
 */
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"

#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Refresh/PLVRefreshHeaderView.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kGridBottomInset = 69;

QRectF belowNaviBar() {
    return screenBounds().adjusted(0, kNavigationBarHeight, 0, 0);
}

} // namespace

ShelfView::ShelfView(const ShelfState& state) : View(screenBounds()), m_state(state) {
    m_grid = add<ShelfGrid>(belowNaviBar(), state);
    m_topArea = add<PLVBookShelfTitleEventView>();
    m_naviBar = add<ShelfNaviBar>();
    addEmptyShelfView();
    m_deletingToolBar = add<ShelfDeletingToolBar>();
    m_refreshHeader = add<PLVRefreshHeaderView>(QRectF(20, 69, width() - 40, 20));
    m_refreshHeader->setAlpha(0);

    // The height has to be stored before the offset is set, since restingOffset derives from it;
    // with a height of 0 the first row would start beneath the strip. The signal is connected only
    // after that, so followGrid is called once by hand to match the final offset.
    setRecentBookViewHeight(PLVBookShelfTitleEventView::stripHeight());
    m_grid->setContentOffset(restingOffset());
    connect(m_grid, &ScrollView::scrolled, this, &ShelfView::followGrid);
    followGrid();
}

void ShelfView::addEmptyShelfView() {
    constexpr double kContentHeight = 334;
    m_emptyShelfView = add<View>(belowNaviBar());
    m_emptyShelfView->setBackgroundColor(Qt::white);
    m_emptyShelfView->setHidden(true);

    // Centred above the tab bar, and on a short screen below the notice bar that may come over its top.
    const double top =
        std::max((m_emptyShelfView->height() - kTabBarHeight - kContentHeight) / 2, PLVNoticeView::kHeight);
    auto* content = m_emptyShelfView->add<View>(QRectF(0, top, width(), kContentHeight));
    const auto* image =
        content->add<ImageView>(QRectF((width() - 160) / 2, 0, 160, 160), picture("bookshelf_empty_image.png"));
    content->add<Label>(QRectF(0, image->bottom() + 30, width(), 18), localized("StringBookShelfNoBookNotice"),
                        appFont(18), themeColor("CommonTitleTextColor2"), Qt::AlignHCenter);

    m_storeButton = content->add<PLVPopSpringButton>(QRectF((width() - 200) / 2, 274, 200, 40));
    m_storeButton->setBackgroundColor(themeColor("AppCommonThemeColor"));
    m_storeButton->setCornerRadius(3);
    m_storeButton->setTitle(localized("StringBookShelfGoBookStore"));
    m_storeButton->setFont(appFont(18));
}

void ShelfView::setRecentBookViewHeight(double height) {
    m_recentBookViewHeight = height;
    m_grid->setContentInset({0, height, 0, kGridBottomInset});
    followGrid();
}

void ShelfView::followGrid() {
    // With a height of 100, a grid offset of -130 gives a pull of 30, and an offset of -60 gives
    // -40.
    emit didFollowGrid(m_topArea->followGrid(pullDistance(), m_recentBookViewHeight));
}

void ShelfView::updateDisplayState() {
    const bool isEmpty = m_state.currentBooks.isEmpty();
    // The strip needs both a recent book and a shelf that is not empty.
    m_topArea->setShowsRecentBook(!isEmpty && m_state.recentBookModel);
    m_grid->setHidden(isEmpty);
    m_emptyShelfView->setHidden(!isEmpty);
    m_naviBar->setCanEdit(!isEmpty);
    if (m_state.recentBookModel)
        m_grid->doUpdateCell(*m_topArea->recentBookCoverView(), m_state.recentBookModel);
    emit displayStateChanged();
}

void ShelfView::reloadBooks() {
    updateDisplayState();
    m_grid->reloadData();
}

void ShelfView::updateBook(const BookPtr& book) {
    if (book == m_state.recentBookModel)
        m_grid->doUpdateCell(*m_topArea->recentBookCoverView(), book);
    // A book out of sight has no cell to update; cellForItem fills one from the book when it
    // scrolls in.
    if (PLVBookItemView* cell = m_grid->cellOf(book))
        m_grid->doUpdateCell(*cell, book);
}

QString ShelfView::tapFeedbackKey(const PLVBookItemView& cell) const {
    // Row 4 gives "collectionview_cell_4_animation". A cell that the grid doesn't know is taken
    // for the strip's cover.
    if (const std::optional<IndexPath> path = m_grid->indexPathOf(&cell))
        return QStringLiteral("collectionview_cell_%1_animation").arg(path->row);
    return QStringLiteral("recentBookCoverShadowViewAnimation");
}

void ShelfView::updateEditMode() {
    const bool isEditing = m_state.editStatus;
    m_naviBar->setEditing(isEditing);
    m_topArea->readingRecentBookBtn()->setAlpha(isEditing ? 0.1 : 1);
    m_topArea->readingRecentBookBtn()->setUserInteractionEnabled(!isEditing);
    if (isEditing)
        m_deletingToolBar->slideIn();
    else
        m_deletingToolBar->slideOut();
    // The reload is needed because the mode changes the rows themselves: the add cell and the
    // banners go or come back, and each book cell shows or drops its selection. The signal comes
    // last, so listeners find the parts already told of the new mode.
    reloadBooks();
    emit editModeChanged(isEditing);
}

} // namespace pelio
