/*
 * Lays the cards out as a plain flow, then scales those in view by their distance from the middle
 * and moves the end of a scroll to the centre of a card.
 */
#include "Shared/Cells/PLVCollectionViewLinerLayout.h"

#include "Platform/Ui/CollectionView.h"

namespace pelio {
namespace {

constexpr double kOneRowSpacing = 1e4; // however high the collection is, no two cards stand above each other

} // namespace

PLVCollectionViewLinerLayout::PLVCollectionViewLinerLayout(double itemWidth, double itemHeight)
    : FlowLayout({itemWidth, itemHeight}, {.item = kOneRowSpacing}, Qt::Horizontal) {}

void PLVCollectionViewLinerLayout::setMinimumLineSpacing(double lineSpacing) {
    FlowSpacing changed = spacing();
    changed.line = lineSpacing;
    setSpacing(changed);
}

QSizeF PLVCollectionViewLinerLayout::prepareLayout(const QList<int>& counts) {
    // The first and the last card can stand in the middle too.
    const double side = (collectionView().width() - itemSize().width()) / 2;
    FlowSpacing changed = spacing();
    // In a view 375 wide with cards of 200 the side is 87.5, so at offset 0 the first card's
    // centre is at 187.5, the middle.
    changed.inset = {side, 0, side, 0};
    setSpacing(changed);
    return FlowLayout::prepareLayout(counts);
}

QList<CellPlacement> PLVCollectionViewLinerLayout::placementsIn(const QRectF& rect) const {
    const QRectF visible = collectionView().bounds();
    QList<CellPlacement> placements = FlowLayout::placementsIn(rect);
    for (CellPlacement& placement : placements) {
        if (placement.frame.intersects(visible)) {
            // The scale falls evenly with the distance: with a step of 220 and the default scales,
            // a card 110 away gets 0.85. The minimum is no floor, as two steps away give 0.4.
            const double steps = std::abs(visible.center().x() - placement.frame.center().x()) / step();
            placement.scale = m_maxScale - steps * (m_maxScale - m_minScale);
        }
    }
    return placements;
}

std::optional<QPointF> PLVCollectionViewLinerLayout::targetContentOffset(QPointF proposed, QPointF velocity) const {
    const QRectF rect(proposed, collectionView().size());
    std::optional<double> shift;
    for (const CellPlacement& placement : FlowLayout::placementsIn(rect)) {
        const double distance = placement.frame.center().x() - rect.center().x();
        if (!shift || std::abs(distance) < std::abs(*shift))
            shift = distance;
    }
    if (!shift)
        return proposed;

    // A flick goes one card past the nearest. With a step of 220, a proposed offset of 250 and a
    // positive velocity, the shift is -30, then 190, and the scroll ends at 440.
    if (velocity.x() != 0)
        *shift += velocity.x() > 0 ? step() : -step();
    return QPointF(std::max(0.0, proposed.x() + *shift), proposed.y());
}

} // namespace pelio
