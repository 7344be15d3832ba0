#pragma once

#include "Platform/Ui/CollectionLayout.h"

namespace pelio {

// What a collection shows.
class CollectionSource {
public:
    virtual ~CollectionSource() = default;

    virtual int sectionCount(CollectionView&) { return 1; }
    virtual int itemCount(CollectionView& collection, int section) = 0;
    // From `collection.dequeue<MyCell>()`, which already has the item's size. Not asked for an item without area.
    virtual Cell* cellForItem(CollectionView& collection, IndexPath path) = 0;

    // For a flow layout, in place of its own settings.
    virtual std::optional<QSizeF> itemSize(CollectionView&, IndexPath) { return {}; }
    virtual std::optional<FlowSpacing> sectionSpacing(CollectionView&, int /*section*/) { return {}; }
};

// Items in sections, placed by a layout. Its background is clear. A banner above or below the items is a section
// with one wide item.
//
//     m_grid = view()->add<CollectionView>(frame, std::make_unique<FlowLayout>(QSizeF(88, 150)));
//     m_grid->setSource(this);
class CollectionView : public ListView {
public:
    CollectionView(const QRectF& frame, std::unique_ptr<CollectionLayout> layout);

    CollectionSource* source() const { return m_source; }
    void setSource(CollectionSource* source); // not owned
    CollectionLayout& layout() const { return *m_layout; }
    // After a change to the layout's settings: asks it again and moves the cells in sight to their new places, keeping
    // them. Counts must be as they were.
    void invalidateLayout() { remeasure(); }
    // Asks again for these sections' sizes and cells; the cells of the others move to their new places and keep what
    // they are showing, animations included. Counts must be as they were.
    void reloadSections(const QList<int>& sections);

    // Call this when the source has already lost the items; the paths are those from before. The items fade and the
    // rest close up. Should the counts not add up, everything is reloaded. The completion runs either way.
    void deleteItems(const QList<IndexPath>& paths, QObject* owner = nullptr, std::function<void()> completion = {});

protected:
    QList<int> countEntries() override;
    QSizeF measure(const QList<int>& counts) override;
    QList<CellPlacement> placementsIn(const QRectF& rect) const override;
    QRectF frameOf(IndexPath path) const override;
    Cell* makeCell(IndexPath path) override;
    std::optional<QPointF> snapTarget(QPointF proposed, QPointF velocity) const override;

private:
    std::unique_ptr<CollectionLayout> m_layout;
    CollectionSource* m_source = nullptr;
};

} // namespace pelio
