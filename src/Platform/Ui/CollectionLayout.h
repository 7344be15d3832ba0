#pragma once

#include "Platform/Ui/ListView.h"

namespace pelio {

class CollectionView;

// Decides where a collection's items lie.
class CollectionLayout {
public:
    virtual ~CollectionLayout() = default;

    // Runs at each reload and whenever the collection's size changes, with the number of items of each section.
    // Gives the content's size.
    virtual QSizeF prepareLayout(const QList<int>& counts) = 0;
    // Asked again at every scroll, so the answer may depend on the offset.
    virtual QList<CellPlacement> placementsIn(const QRectF& rect) const = 0;
    virtual QRectF frameOf(IndexPath path) const = 0;
    // Where the content should come to rest after a drag; none lets it coast.
    virtual std::optional<QPointF> targetContentOffset(QPointF /*proposed*/, QPointF /*velocity*/) const { return {}; }

protected:
    CollectionView& collectionView() const { return *m_view; }

private:
    friend class CollectionView;

    CollectionView* m_view = nullptr;
};

// How a flow layout spaces one section.
struct FlowSpacing {
    QMarginsF inset{};
    double line = 10; // between lines
    double item = 10; // at least this between the items of a line
};

// Fills lines with as many items as fit and spreads them from edge to edge; a last line that is not full keeps to the
// columns above it. Sections follow each other. The source may give sizes and spacings in place of the layout's own.
class FlowLayout : public CollectionLayout {
public:
    explicit FlowLayout(QSizeF itemSize = {50, 50}, const FlowSpacing& spacing = {},
                        Qt::Orientation direction = Qt::Vertical);

    // A change shows at the next reload.
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(QSizeF size) { m_itemSize = size; }
    FlowSpacing spacing() const { return m_spacing; }
    void setSpacing(const FlowSpacing& spacing) { m_spacing = spacing; }

    QSizeF prepareLayout(const QList<int>& counts) override;
    QList<CellPlacement> placementsIn(const QRectF& rect) const override;
    QRectF frameOf(IndexPath path) const override;

private:
    struct Line {
        double start; // along the direction of scrolling
        double end;
        IndexPath first;
        int count;
    };

    double layOutSection(int section, int count, double start, double breadth);

    QSizeF m_itemSize;
    FlowSpacing m_spacing;
    Qt::Orientation m_direction;
    QList<QList<QRectF>> m_frames;
    QList<Line> m_lines;
};

} // namespace pelio
