/*
 * Presents the state's books as a collection of three sections, a banner row, the books and
 * another banner row, and answers the collection view's questions about counts, sizes, spacing and
 * cells from the shared ShelfState. The grid holds only a reference to that state, so whoever
 * changes the books must follow with a reload or with removeBooksMissingFrom. Taps and long
 * presses on cells leave as signals for others to act on. A closed banner is handled here: a flag
 * in its slot makes the row measure zero from then on.
 */
#include "Modules/BookShelfClasses/BookShelfViews/ShelfGrid.h"

#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfMeasures.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Gestures.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr int kAddCellTag = 100001;
constexpr Duration kLongPressTime = 800ms;
constexpr double kBooksTop = 20;
constexpr double kShortBooksTop = 10;

} // namespace

ShelfGrid::ShelfGrid(const QRectF& frame, const ShelfState& state)
    : CollectionView(frame, std::make_unique<FlowLayout>()), m_state(state) {
    setName("shelf.grid");
    setBackgroundColor(themeColor("BookShelfCellBackgroundColor"));
    setAlwaysBounces(Qt::Vertical);
    setShowsScrollIndicator(false);
    setSource(this);

    // A tap on the add cell or a banner fails the cast, and a book cell that holds no book is
    // passed over, so a listener of bookTapped can count on bookDataSource().
    connect(this, &ListView::didSelect, this, [this](IndexPath path) {
        if (auto* cell = dynamic_cast<PLVBookItemView*>(cellAt(path)); cell && cell->bookDataSource())
            emit bookTapped(cell);
    });
    addGesture<LongPressGesture>(
        [this](LongPressGesture& press) {
            if (press.state() == GestureState::Began)
                longPressed(press.locationIn(this));
        },
        kLongPressTime);
}

void ShelfGrid::longPressed(QPointF point) {
    const std::optional<IndexPath> path = indexPathAt(point);
    Cell* cell = path ? cellAt(*path) : nullptr;
    // The add cell is a plain Cell and is known only by its tag. A press between the cells leaves
    // cell null, the cast of null gives null again, and no signal goes out.
    if (cell && cell->tag() == kAddCellTag)
        emit addCellLongPressed();
    else if (auto* book = dynamic_cast<PLVBookItemView*>(cell))
        emit bookLongPressed(book);
}

void ShelfGrid::setBanners(const std::optional<ShelfBanner>& header, const std::optional<ShelfBanner>& footer) {
    // Only the banner is replaced. The slot's wasClosed stays as it was, so a fresh banner for a
    // closed row still gets no height.
    m_header.banner = header;
    m_footer.banner = footer;
    reloadData();
}

PLVBookItemView* ShelfGrid::cellOf(const BookPtr& book) {
    const int row = static_cast<int>(m_state.currentCollectionBooks.indexOf(book));
    // indexOf gives -1 for a book outside the current collection, and that must not reach cellAt
    // as a row.
    return row < 0 ? nullptr : dynamic_cast<PLVBookItemView*>(cellAt({Books, row}));
}

void ShelfGrid::removeBooksMissingFrom(const BookList& booksBefore, QObject* owner, std::function<void()> completion) {
    QList<IndexPath> paths;
    // The rows are counted in the old list, because the grid still shows that one. With A, B, C, D
    // before and A, C in the state now, rows 1 and 3 are deleted. The state must therefore have
    // changed already, and booksBefore must be the list that the grid was last laid out from.
    for (int row = 0; row < booksBefore.size(); ++row) {
        if (!m_state.currentCollectionBooks.contains(booksBefore[row]))
            paths.append({Books, row});
    }
    deleteItems(paths, owner, std::move(completion));
}

std::optional<QRectF> ShelfGrid::footerBannerFrame(const View* in) {
    // The size is zero without a banner, after the user has closed it and in edit mode, so asking
    // for it covers all three cases.
    const std::optional<QSizeF> size = itemSize(*this, {FooterRow, 0});
    // The cells as placed: asking for a load here would lay out again from inside the layout.
    const auto found = shownCells().find({FooterRow, 0});
    auto* row = found == shownCells().end() ? nullptr : dynamic_cast<ShelfBannerRow*>(found->second.data());
    if (isHidden() || !row || !size || size->height() <= 0 || row->isHidden())
        return std::nullopt;
    const PLVBannerView* banner = row->bannerView();
    return banner->convertTo(banner->bounds(), in);
}

void ShelfGrid::didPlaceCells(const QRectF& /*rect*/) {
    emit cellsPlaced();
}

int ShelfGrid::itemCount(CollectionView&, int section) {
    if (section != Books)
        return 1;
    // Seven books make eight items with the add cell, and seven in edit mode.
    return static_cast<int>(m_state.currentCollectionBooks.size()) + (m_state.editStatus ? 0 : 1);
}

std::optional<QSizeF> ShelfGrid::itemSize(CollectionView&, IndexPath path) {
    if (path.section == Books)
        return PLVBookItemView::cellSize();
    const BannerSlot& slot = slotOf(path.section);
    // A banner section keeps its single item even with nothing to show and only shrinks to
    // nothing, so the path {FooterRow, 0} stays valid at all times.
    if (!slot.banner || slot.wasClosed || m_state.editStatus)
        return QSizeF(0, 0);
    return QSizeF(width(), path.section == HeaderRow ? PLVBookShelfHeaderView::rowHeight()
                                                     : PLVBookShelfFooterView::rowHeight());
}

std::optional<FlowSpacing> ShelfGrid::sectionSpacing(CollectionView&, int section) {
    if (section != Books)
        return FlowSpacing{.line = 0, .item = 0};
    // A fourth cell never fits, and the layout spreads the three from edge to edge.
    const double side = contentsScale() * 15;
    return FlowSpacing{.inset = {side, isShortShelf() ? kShortBooksTop : kBooksTop, side, 0}, .line = 15, .item = 0};
}

Cell* ShelfGrid::cellForItem(CollectionView&, IndexPath path) {
    if (path.section != Books)
        return bannerCell(path.section);
    // The row just past the last book is the add cell: row 7 with seven books. Edit mode never
    // asks for it, since itemCount then stops at the books.
    return path.row < m_state.currentCollectionBooks.size() ? bookCell(path.row) : addCell();
}

Cell* ShelfGrid::bookCell(int row) {
    using Mode = PLVBookItemView::Mode;
    const BookPtr& book = m_state.currentCollectionBooks[row];
    const QRectF frame({}, PLVBookItemView::cellSize());
    // The two reuse names keep cells built in Recommend mode apart from those of ordinary books.
    auto* cell = book->isRecommendBookPlaceholder()
                     ? dequeueAs<PLVBookItemView>("bookShelfRecommendCell", frame, Mode::Recommend)
                     : dequeueAs<PLVBookItemView>("bookShelfBookCell", frame, Mode::Grid);
    doUpdateCell(*cell, book);
    return cell;
}

void ShelfGrid::doUpdateCell(PLVBookItemView& cell, const BookPtr& book) const {
    const bool isEditing = m_state.editStatus;
    cell.updateBookInfo(book);
    // Null is passed on rather than the call left out, since a reused cell may still carry the
    // download of the book it showed before.
    cell.updateDownloadInfo(isEditing || !book->isDownloading()
                                ? nullptr
                                : PLVDownloadManager::sharedInstance().downloadItemByID(book->bookID));
    cell.updateBookReadingInfo(PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(book->bookID));
    cell.setEditStatus(isEditing);
    // A book's own selectionStatus counts only while editing.
    cell.setSelectionStatus(isEditing && book->selectionStatus);
    if (isEditing)
        return cell.updateBadgeNumber(0);
    // The cell may have been given another book by the time this runs, so the badge is set only if
    // it still shows the same one. The number is read at that moment, not when the block was
    // queued.
    onMain(&cell, [cell = &cell, book] {
        if (cell->bookDataSource() == book)
            cell->updateBadgeNumber(book->badgeNumber);
    });
}

Cell* ShelfGrid::addCell() {
    auto* cell = dequeueAs<Cell>("bookShelfAddCell");
    // A recycled cell comes back with its tag and its button. Adding a second button would stack
    // the two.
    if (cell->tag() == kAddCellTag)
        return cell;

    cell->setTag(kAddCellTag);
    auto* button = cell->add<Button>(QRectF({}, PLVBookItemView::cellCoverSize()));
    button->setName("shelf.add");
    button->setBackgroundImage(picture("bookshelf_collection_add_normal.png"));
    button->setBackgroundImage(picture("bookshelf_collection_add_highlighted.png"), ControlState::Highlighted);
    button->onClick([this, button] { emit addButtonTapped(button); });
    return cell;
}

Cell* ShelfGrid::bannerCell(int section) {
    ShelfBannerRow* row = nullptr;
    if (section == HeaderRow)
        row = dequeue<PLVBookShelfHeaderView>();
    else
        row = dequeue<PLVBookShelfFooterView>();

    // The collection can ask for this cell while its slot is empty, as the section still has one
    // item; an empty banner stands in then.
    row->setBannerModel(slotOf(section).banner.value_or(ShelfBanner()));
    row->tapBannerBlock = [] { reportClick(10006, Stat::Click_BookShelf_BannerClick, Stat::PageView_BookShelf); };
    row->closeBannerBlock = [this, section] {
        reportClick(10007, Stat::Click_BookShelf_BannerClose, Stat::PageView_BookShelf);
        // The flag has to be set before the reload, which asks itemSize again and must get zero.
        slotOf(section).wasClosed = true;
        // The books keep their cells, and whatever those are showing.
        reloadSections({section});
    };
    return row;
}

} // namespace pelio
