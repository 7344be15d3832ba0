#pragma once

#include "Modules/Comments/PLVEmojiManager.h"
#include "Platform/Ui/CollectionView.h"

#include <functional>

namespace pelio {

class PLVEmojiPageDots;

// Pages of 6 columns and 4 rows side by side, one screen width apart: cells of 32 points, 20 from the page's sides
// and spread evenly between, 12 below the top and 12 between the rows.
class PLVEmojiLayout : public CollectionLayout {
public:
    static constexpr int kMaxColumn = 6;
    static constexpr int kMaxRow = 4;
    static constexpr double kMargin = 12;
    static constexpr double kCell = 32;
    static constexpr double kHorMargin = 20;

    explicit PLVEmojiLayout(double pageWidth) : m_pageWidth(pageWidth) {}

    double horSpacing() const { return (m_pageWidth - 2 * kHorMargin - kMaxColumn * kCell) / (kMaxColumn - 1); }

    QSizeF prepareLayout(const QList<int>& counts) override;
    // Every cell that reaches into the rectangle, so that cells do not pop in at the edge of a page.
    QList<CellPlacement> placementsIn(const QRectF& rect) const override;
    QRectF frameOf(IndexPath path) const override;

private:
    double m_pageWidth;
    QList<CellPlacement> m_attributes;
};

// The panel that takes the keyboard's place for picking emoji: the first package's emoji on pages of 24 cells, the
// last cell of a full page and the cell after the last emoji being the delete key, with page dots below. Its frame is
// the host's (the screen's width and 265 high); the host lays its own bar over the top strip of `topViewHeight`.
class PLVEmojiBoardView : public View {
public:
    static constexpr double kBoardHeight = 265;
    static constexpr int kItemsPerPage = PLVEmojiLayout::kMaxColumn * PLVEmojiLayout::kMaxRow;

    // The emoji are read on a worker; until then the board shows no pages.
    PLVEmojiBoardView(const QRectF& frame, double topViewHeight);

    // Delete keys are handed over like emoji; the board itself changes nothing.
    using EmojiHandle = std::function<void(PLVEmojiBoardView& board, const PLVEmojiItem& emoji)>;
    void emojiDidSelected(EmojiHandle handle) { m_emojiHandle = std::move(handle); }

    // The emoji of one package with its delete keys in their cells.
    static QList<PLVEmojiItem> withDeleteKeys(const PLVEmojiPackage& package);

    const QList<PLVEmojiItem>& currentEmojis() const { return m_currentEmojis; }
    int numberOfPages() const;
    int currentPage() const;
    CollectionView* collectionView() const { return m_collectionView; }
    // Where the cell of an item lies on the screen, for a finger.
    QRectF screenFrameOfItem(int index) const;

private:
    class Source;

    void showItems(QList<PLVEmojiItem> items);

    std::unique_ptr<Source> m_source;
    CollectionView* m_collectionView = nullptr;
    PLVEmojiPageDots* m_pageControl = nullptr;
    QList<PLVEmojiItem> m_currentEmojis;
    EmojiHandle m_emojiHandle;
};

} // namespace pelio
