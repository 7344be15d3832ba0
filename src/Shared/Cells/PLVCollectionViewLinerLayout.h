#pragma once

#include "Platform/Ui/CollectionLayout.h"

namespace pelio {

// A carousel: one row of cards that comes to rest with a card in the middle. The further a card is from the middle,
// the smaller it is drawn. The gap between cards is the line spacing.
class PLVCollectionViewLinerLayout : public FlowLayout {
public:
    PLVCollectionViewLinerLayout(double itemWidth, double itemHeight);

    double itemWidth() const { return itemSize().width(); }
    double itemHeight() const { return itemSize().height(); }
    void setItemWidth(double width) { setItemSize({width, itemHeight()}); }
    void setItemHeight(double height) { setItemSize({itemWidth(), height}); }
    void setMinimumLineSpacing(double lineSpacing);
    double minScale() const { return m_minScale; } // one step from the middle
    void setMinScale(double scale) { m_minScale = scale; }
    double maxScale() const { return m_maxScale; } // in the middle
    void setMaxScale(double scale) { m_maxScale = scale; }

    QSizeF prepareLayout(const QList<int>& counts) override;
    QList<CellPlacement> placementsIn(const QRectF& rect) const override;
    std::optional<QPointF> targetContentOffset(QPointF proposed, QPointF velocity) const override;

private:
    double step() const { return itemSize().width() + spacing().line; }

    double m_minScale = 0.7;
    double m_maxScale = 1;
};

} // namespace pelio
