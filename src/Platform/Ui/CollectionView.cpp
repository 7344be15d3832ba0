/*
 * Joins a source, which tells how many items there are and makes their cells, to a layout, which
 * sizes and places them. The overrides answer the base list's questions by passing each to one of
 * the two. The layout is owned and must not be null; the source is borrowed and must stay alive
 * while it is set here.
 */
#include "Platform/Ui/CollectionView.h"

namespace pelio {

CollectionView::CollectionView(const QRectF& frame, std::unique_ptr<CollectionLayout> layout)
    : ListView(frame), m_layout(std::move(layout)) {
    m_layout->m_view = this;
}

void CollectionView::setSource(CollectionSource* source) {
    m_source = source;
    invalidate();
}

void CollectionView::deleteItems(const QList<IndexPath>& paths, QObject* owner, std::function<void()> completion) {
    removeEntries(paths, owner, std::move(completion));
}

void CollectionView::reloadSections(const QList<int>& sections) {
    remeasure();
    QList<IndexPath> paths;
    for (const auto& [path, cell] : shownCells()) {
        if (sections.contains(path.section))
            paths.append(path);
    }
    // The paths are collected first, so the loop over the shown cells has ended before any of them
    // is reloaded.
    reloadCells(paths);
}

QList<int> CollectionView::countEntries() {
    // Without a source the list is empty, so the loop never reaches the null pointer. Negative
    // counts become 0.
    QList<int> counts(m_source ? std::max(0, m_source->sectionCount(*this)) : 0);
    for (int section = 0; section < counts.size(); ++section)
        counts[section] = std::max(0, m_source->itemCount(*this, section));
    return counts;
}

QSizeF CollectionView::measure(const QList<int>& counts) {
    return m_layout->prepareLayout(counts);
}

QList<CellPlacement> CollectionView::placementsIn(const QRectF& rect) const {
    return m_layout->placementsIn(rect);
}

QRectF CollectionView::frameOf(IndexPath path) const {
    return m_layout->frameOf(path);
}

Cell* CollectionView::makeCell(IndexPath path) {
    return m_source->cellForItem(*this, path);
}

std::optional<QPointF> CollectionView::snapTarget(QPointF proposed, QPointF velocity) const {
    return m_layout->targetContentOffset(proposed, velocity);
}

} // namespace pelio
