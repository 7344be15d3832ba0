#pragma once

#include "Modules/BookShelfClasses/BookShelfViews/ShelfBannerRow.h"
#include "Modules/BookShelfClasses/ShelfState.h"
#include "Platform/Ui/CollectionView.h"

namespace pelio {

class PLVBookItemView;

// The books, three to a row and closed by the add cell, between two optional banner rows. Edit mode shows the books
// alone.
class ShelfGrid : public CollectionView, private CollectionSource {
    Q_OBJECT

public:
    ShelfGrid(const QRectF& frame, const ShelfState& state);

    // A row that the user has closed stays closed.
    void setBanners(const std::optional<ShelfBanner>& header, const std::optional<ShelfBanner>& footer);

    PLVBookItemView* cellOf(const BookPtr& book); // null while it is out of sight
    // Hands a cell, of the grid or the strip, all that it shows of the book.
    void doUpdateCell(PLVBookItemView& cell, const BookPtr& book) const;
    // Call this when the state has lost books: their cells fade and the rest close up.
    void removeBooksMissingFrom(const BookList& booksBefore, QObject* owner, std::function<void()> completion);

    // Where the footer banner lies, in the given view's coordinates, while it is in sight.
    std::optional<QRectF> footerBannerFrame(const View* in);

signals:
    void cellsPlaced(); // after a scroll, a reload or a change of the rows
    void bookTapped(pelio::PLVBookItemView* cell);
    void bookLongPressed(pelio::PLVBookItemView* cell);
    void addButtonTapped(pelio::View* button);
    void addCellLongPressed();

private:
    enum Section { HeaderRow, Books, FooterRow, SectionCount };

    struct BannerSlot {
        std::optional<ShelfBanner> banner;
        bool wasClosed = false;
    };

    int sectionCount(CollectionView&) override { return SectionCount; }
    int itemCount(CollectionView&, int section) override;
    Cell* cellForItem(CollectionView&, IndexPath path) override;
    std::optional<QSizeF> itemSize(CollectionView&, IndexPath path) override;
    std::optional<FlowSpacing> sectionSpacing(CollectionView&, int section) override;
    void didPlaceCells(const QRectF& rect) override;

    BannerSlot& slotOf(int section) { return section == HeaderRow ? m_header : m_footer; }
    Cell* bookCell(int row);
    Cell* addCell();
    Cell* bannerCell(int section);
    void longPressed(QPointF point);

    const ShelfState& m_state;
    BannerSlot m_header;
    BannerSlot m_footer;
};

} // namespace pelio
