/*
 * Shows one package's emoji as pages of cells and hands the chosen item to the host. A worker
 * reads the package and puts delete keys into the list; showItems then stores the list, sets the
 * dots and reloads the collection. Page and row map to the flat list as page * 24 + row, and the
 * data source, the selection handler and screenFrameOfItem have to agree on that. The delete keys
 * are ordinary entries of the list, so they count in its size and in the number of pages.
 */
#include "Modules/Comments/PLVEmojiBoardView.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"

#include <QPainter>

namespace pelio {
namespace {

constexpr double kDotsWidth = 100;
constexpr double kDotsHeight = 24;
constexpr double kDot = 6;
constexpr double kDotGap = 8;

} // namespace

// --- Layout ---

QSizeF PLVEmojiLayout::prepareLayout(const QList<int>& counts) {
    // The frames are built afresh on each call and placementsIn searches them. The content height
    // is 12 + 4 * (32 + 12) = 188 however few cells the last page has, while the width is a whole
    // number of pages.
    m_attributes.clear();
    for (int page = 0; page < counts.size(); ++page) {
        for (int item = 0; item < counts[page]; ++item)
            m_attributes.append({{page, item}, frameOf({page, item})});
    }
    return {counts.size() * m_pageWidth, kMargin + kMaxRow * (kCell + kMargin)};
}

QList<CellPlacement> PLVEmojiLayout::placementsIn(const QRectF& rect) const {
    QList<CellPlacement> shown;
    for (const CellPlacement& placement : m_attributes) {
        if (placement.frame.intersects(rect))
            shown.append(placement);
    }
    return shown;
}

QRectF PLVEmojiLayout::frameOf(IndexPath path) const {
    const int column = path.row % kMaxColumn;
    const int row = path.row / kMaxColumn;
    return {kHorMargin + (kCell + horSpacing()) * column + path.section * m_pageWidth,
            kMargin + (kCell + kMargin) * row, kCell, kCell};
}

// --- Page dots ---

class PLVEmojiPageDots : public PaintedView {
public:
    using PaintedView::PaintedView;

    int numberOfPages() const { return m_pages; }
    int currentPage() const { return m_current; }
    void setNumberOfPages(int pages) {
        m_pages = pages;
        setNeedsDisplay();
    }
    void setCurrentPage(int page) {
        m_current = page;
        setNeedsDisplay();
    }

protected:
    void draw(QPainter& painter, const QRectF& rect) override {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Three pages take 3 * 6 + 2 * 8 = 34, so the first dot starts at (100 - 34) / 2 = 33. The
        // max keeps the gaps from going negative before there are pages.
        const double row = m_pages * kDot + std::max(0, m_pages - 1) * kDotGap;
        double x = (rect.width() - row) / 2;
        for (int page = 0; page < m_pages; ++page, x += kDot + kDotGap) {
            painter.setBrush(colorWithHex(page == m_current ? 0x999999 : 0xcccccc));
            painter.drawEllipse(QRectF(x, (rect.height() - kDot) / 2, kDot, kDot));
        }
    }

private:
    int m_pages = 0;
    int m_current = 0;
};

// --- Cells ---

namespace {

class PLVEmojiCollectionViewCell : public Cell {
public:
    PLVEmojiCollectionViewCell() { m_button = add<ImageView>(); }

    void setEmojiItem(const PLVEmojiItem& item) {
        m_button->setImage(item.deleteBtn ? item.deleteImage : item.pngImage);
        setName(item.deleteBtn ? "emoji.delete" : "emoji." + item.emojiStr);
    }

protected:
    void layoutSubviews() override { m_button->setFrame(bounds()); }
    // Clears the picture so that a reused cell does not show its former emoji.
    void prepareForReuse() override { m_button->setImage({}); }

private:
    ImageView* m_button;
};

} // namespace

// Answers the collection from the board's current list and keeps no copy. It holds the board by
// reference, and the board owns it.
class PLVEmojiBoardView::Source : public CollectionSource {
public:
    explicit Source(PLVEmojiBoardView& board) : m_board(board) {}

    int sectionCount(CollectionView&) override { return m_board.numberOfPages(); }
    int itemCount(CollectionView&, int page) override {
        const int count = int(m_board.m_currentEmojis.size());
        // The last page gets the remainder: with 53 items, pages 0 and 1 have 24 and page 2 has 53
        // - 48 = 5.
        return (page + 1) * kItemsPerPage <= count ? kItemsPerPage : count - page * kItemsPerPage;
    }
    Cell* cellForItem(CollectionView& collection, IndexPath path) override {
        auto* cell = collection.dequeue<PLVEmojiCollectionViewCell>();
        cell->setEmojiItem(m_board.m_currentEmojis[path.section * kItemsPerPage + path.row]);
        return cell;
    }

private:
    PLVEmojiBoardView& m_board;
};

// --- Board ---

PLVEmojiBoardView::PLVEmojiBoardView(const QRectF& frame, double topViewHeight)
    : View(frame), m_source(std::make_unique<Source>(*this)) {
    const double width = frame.width();
    m_collectionView = add<CollectionView>(QRectF(0, topViewHeight, width, kBoardHeight - topViewHeight),
                                           std::make_unique<PLVEmojiLayout>(width));
    m_collectionView->setName("emoji.board");
    m_collectionView->setBackgroundColor(colorWithHex(0xf9f9f9));
    m_collectionView->setPagingEnabled(true);
    m_collectionView->setShowsScrollIndicator(false);
    m_collectionView->setSource(m_source.get());
    QObject::connect(m_collectionView, &ListView::didSelect, this, [this](IndexPath path) {
        m_collectionView->deselect(path);
        if (m_emojiHandle)
            m_emojiHandle(*this, m_currentEmojis[path.section * kItemsPerPage + path.row]);
    });
    QObject::connect(m_collectionView, &ScrollView::didEndScrolling, this, [this] {
        // The page follows from the resting offset: 750 on a width of 375 is page 2.
        m_pageControl->setCurrentPage(int(m_collectionView->contentOffset().x() / m_collectionView->width()));
    });

    m_pageControl =
        add<PLVEmojiPageDots>(QRectF((width - kDotsWidth) / 2, kBoardHeight - kDotsHeight, kDotsWidth, kDotsHeight));
    m_pageControl->setName("emoji.pages");

    // Reading the package and drawing its pictures is the slow part. The work is static and
    // touches no member of the board; only the second function, which is given the finished list,
    // does.
    Queue::background().run(
        [] {
            const QList<PLVEmojiPackage>& packages = PLVEmojiManager::emojiPackages();
            return packages.isEmpty() ? QList<PLVEmojiItem>() : withDeleteKeys(packages.first());
        },
        this, [this](QList<PLVEmojiItem> items) { showItems(std::move(items)); });
}

// A page is 23 emoji and a delete key. Fifty emoji fill two pages, so keys go in at 23 and 47, and
// the four left over get one at the end: 53 items. With 46 the second key already lands at the end
// and none is appended.
QList<PLVEmojiItem> PLVEmojiBoardView::withDeleteKeys(const PLVEmojiPackage& package) {
    constexpr int kEmojiPerPage = kItemsPerPage - 1;
    QList<PLVEmojiItem> items = package.emojis;
    if (items.isEmpty())
        return items;
    const PLVEmojiItem deleteKey = PLVEmojiItem::make(package.id, {}, true);
    // Counted before the inserts, which lengthen the list. The insert positions are those of the
    // grown list, so the keys must go in from the first page on.
    const qsizetype emoji = items.size();
    for (qsizetype page = 0; page < emoji / kEmojiPerPage; ++page)
        items.insert(kEmojiPerPage + kItemsPerPage * page, deleteKey);
    if (emoji % kEmojiPerPage != 0)
        items.append(deleteKey);
    return items;
}

void PLVEmojiBoardView::showItems(QList<PLVEmojiItem> items) {
    m_currentEmojis = std::move(items);
    if (!m_currentEmojis.isEmpty())
        m_pageControl->setNumberOfPages(numberOfPages());
    m_collectionView->reloadData();
}

// Rounds up: 53 items give 76 / 24 = 3 pages, and an empty list gives 0.
int PLVEmojiBoardView::numberOfPages() const {
    return int((m_currentEmojis.size() + kItemsPerPage - 1) / kItemsPerPage);
}

int PLVEmojiBoardView::currentPage() const {
    // The dots hold the page and change when scrolling ends, so during a swipe this is still the
    // page it started from.
    return m_pageControl->currentPage();
}

QRectF PLVEmojiBoardView::screenFrameOfItem(int index) const {
    // Computed from the layout, so no cell has to exist for the item; an item on another page gets
    // a frame off to the side. Index 30 is row 6 of page 1.
    const QRectF frame = m_collectionView->layout().frameOf({index / kItemsPerPage, index % kItemsPerPage});
    return m_collectionView->convertTo(frame, nullptr);
}

} // namespace pelio
