/*
 * Shows entries in sections, keeps cells for the placements in sight and reuses those that leave.
 * Layout and most questions call loadIfNeeded, which counts and measures the entries before
 * placeCells matches cells to the visible rectangle; scrolling goes to placeCells alone. While
 * m_updating is set, placing and measuring return at once and a reload is postponed, so calls back
 * into the list do not disturb a pass under way. A touch on a row becomes a press, which can end
 * in tapped; there the selection changes and the signals are sent.
 */
#include "Platform/Ui/ListView.h"

#include "Platform/System/Queues.h"

namespace pelio {
namespace {

// A finger that is about to scroll should not light up the row that it lands on.
constexpr Duration kHighlightDelay = 80ms;
constexpr Duration kRemovalDuration = 300ms;
constexpr double kRemovedScale = 0.8;

} // namespace

ListView::ListView(const QRectF& frame) : ScrollView(frame) {
    setAutoresizesSubviews(false);
}

// --- Loading ---

void ListView::reloadData() {
    // A reload asked for during a pass, say by a cell being made, would empty m_cells in the
    // middle of it, so it is noted here and queued by finishUpdate.
    if (m_updating) {
        m_reloadWanted = true;
        return;
    }
    m_updating = true;
    m_loaded = true;
    endPress();
    m_selection.clear();
    // Backwards, so that each entry is likely to get the cell that it had.
    const auto cells = std::exchange(m_cells, {});
    for (auto entry = cells.rbegin(); entry != cells.rend(); ++entry)
        recycle(entry->second);
    m_counts = countEntries();
    m_updating = false;
    remeasure();
}

void ListView::remeasure() {
    if (!m_loaded || m_updating)
        return;
    m_updating = true;
    m_measuredSize = size();
    QSizeF content;
    withoutAnimation([&] { content = measure(m_counts); });
    setContentSize(content);
    m_updating = false;
    placeCells();
}

void ListView::loadIfNeeded() {
    if (!m_loaded)
        reloadData();
    else if (m_measuredSize != size())
        remeasure();
}

void ListView::invalidate() {
    // Until the next layout or question loads again, remeasure and placeCells do nothing, so the
    // old cells stay where they are.
    m_loaded = false;
    setNeedsLayout();
}

void ListView::reloadCells(const QList<IndexPath>& paths) {
    for (const IndexPath& path : paths) {
        if (const auto entry = m_cells.extract(path))
            recycle(entry.mapped());
    }
    placeCells();
}

void ListView::layoutSubviews() {
    loadIfNeeded();
    ScrollView::layoutSubviews();
}

void ListView::visibleRectChanged() {
    placeCells();
}

// --- Cells ---

void ListView::placeCells() {
    if (!m_loaded || m_updating)
        return;
    m_updating = true;

    // While an animation is still bringing the new offset, what was in sight has to stay.
    QRectF rect = bounds();
    const QRectF before = std::exchange(m_coveredRect, rect);
    if (isAnimating() && rect.intersects(before))
        rect = rect.united(before);

    withoutAnimation([&] {
        QList<CellPlacement> placements = placementsIn(rect);
        placements.removeIf([](const CellPlacement& placement) { return placement.frame.isEmpty(); });

        // Cells whose path is still placed move across; extracting an unknown path yields an empty
        // node, whose insertion does nothing. What remains is recycled before any new cell is
        // made, so a row scrolling in can take the cell of one scrolling out.
        auto leaving = std::exchange(m_cells, {});
        for (const CellPlacement& placement : placements)
            m_cells.insert(leaving.extract(placement.path));
        for (const auto& [path, cell] : leaving)
            recycle(cell);

        for (const CellPlacement& placement : placements) {
            if (Cell* cell = shownCell(placement.path))
                place(*cell, placement);
            else
                showCell(placement);
        }
        didPlaceCells(bounds());
    });
    finishUpdate();
}

void ListView::finishUpdate() {
    // Hidden only now: a cell that was taken again at once keeps its touch and its focus.
    for (const auto& spares : std::as_const(m_spareCells)) {
        for (Cell* cell : spares) {
            if (cell)
                cell->setHidden(true);
        }
    }
    m_updating = false;
    if (std::exchange(m_reloadWanted, false))
        onMain(this, [this] { reloadData(); });
}

void ListView::showCell(const CellPlacement& placement) {
    // makeCell is given no size; takeSpareCell and adopt read it from here, so it must be set
    // first.
    m_wantedCellSize = placement.frame.size();
    Cell* cell = makeCell(placement.path);
    if (!cell)
        return;

    // takeSpareCell may have changed the size without updating this record. Empty placements were
    // dropped before, so an empty frame differs from the new one and place sets it.
    cell->m_placedFrame = {};
    place(*cell, placement);
    if (cell->superview() != this) {
        // Adding the cell to the list can change its QObject parent. The earlier one is put back,
        // as recycle tells by the parent whether a cell without a reuse key is discarded or only
        // hidden.
        QObject* keeper = cell->parent();
        insertSubview(cell, 0);
        if (keeper)
            cell->setParent(keeper);
    }
    cell->setHidden(false);
    cell->setSelected(m_selection.contains(placement.path));
    cell->layoutIfNeeded();
    m_cells[placement.path] = cell;
}

// Touches only what has changed, so that scrolling does not cut a cell's own animation short.
void ListView::place(Cell& cell, const CellPlacement& placement) {
    if (std::exchange(cell.m_placedFrame, placement.frame) != placement.frame)
        cell.setFrame(placement.frame);
    if (std::exchange(cell.m_placedScale, placement.scale) != placement.scale)
        cell.setScale(placement.scale);
}

// A cell with a reuse key joins the spares and is not hidden until finishUpdate. Without a key,
// one whose parent is the list is discarded, while one that belongs to another owner is only
// hidden.
void ListView::recycle(Cell* cell) {
    if (!cell)
        return;
    cell->setHighlighted(false);
    if (!cell->m_reuseKey.isEmpty())
        m_spareCells[cell->m_reuseKey].append(cell);
    else if (cell->parent() == this)
        cell->discard();
    else
        cell->setHidden(true);
}

Cell* ListView::takeSpareCell(const QString& key) {
    QList<QPointer<Cell>>& spares = m_spareCells[key];
    spares.removeAll(nullptr);
    if (spares.isEmpty())
        return nullptr;
    // Last in, first out: rows 0, 1, 2 put away backwards by reloadData come out as 0, 1, 2 again.
    Cell* cell = spares.takeLast();
    cell->removeAllAnimations();
    cell->setTransform({});
    // Must match the transform just reset, or place would compare with the old scale and could
    // skip setting the new one.
    cell->m_placedScale = 1;
    cell->setSize(m_wantedCellSize);
    cell->prepareForReuse();
    return cell;
}

Cell* ListView::adopt(Cell* cell, const QString& key) {
    cell->m_reuseKey = key;
    cell->setParent(this);
    cell->setSize(m_wantedCellSize);
    return cell;
}

Cell* ListView::shownCell(IndexPath path) const {
    const auto entry = m_cells.find(path);
    return entry == m_cells.end() ? nullptr : entry->second.data();
}

// Animates entries out after the data has already lost them. If the paths do not account for the
// whole change in the counts, it reloads without this animation; the completion is scheduled
// before that choice, so it covers both ways.
void ListView::removeEntries(QList<IndexPath> paths, QObject* owner, std::function<void()> completion) {
    if (completion)
        after(kRemovalDuration, owner ? owner : this, std::move(completion));

    // The set drops duplicates, so no entry is subtracted twice, and its order lets lower_bound
    // count the removed rows ahead of another.
    const std::set<IndexPath> removed(paths.begin(), paths.end());
    QList<int> expected = m_counts;
    bool addsUp = m_loaded && !m_updating;
    for (const IndexPath& path : removed) {
        addsUp = addsUp && path.row >= 0 && path.row < m_counts.value(path.section);
        if (addsUp)
            --expected[path.section];
    }
    if (!addsUp || expected != countEntries()) {
        reloadData();
        return;
    }

    m_updating = true;
    endPress();
    // Done while m_cells still has the old paths, by which deselect finds its cells.
    clearSelection();
    QList<Cell*> leaving;
    for (const auto& [path, cell] : std::exchange(m_cells, {})) {
        // Counts the removed rows of the same section that lie before path: with rows 1 and 3
        // gone, row 4 has two before it and becomes row 2.
        const auto removedBefore = std::distance(removed.lower_bound({path.section, 0}), removed.lower_bound(path));
        if (cell && removed.contains(path))
            leaving.append(cell);
        else if (cell)
            m_cells[{path.section, path.row - static_cast<int>(removedBefore)}] = cell;
    }
    m_counts = expected;
    const QSizeF content = measure(m_counts);

    animate(kRemovalDuration, [&] {
        for (Cell* cell : leaving) {
            cell->setAlpha(0);
            cell->setScale(kRemovedScale);
            after(kRemovalDuration, cell, [cell] { cell->discard(); });
        }
        for (const auto& [path, cell] : m_cells)
            place(*cell, {path, frameOf(path), cell->m_placedScale});
        setContentSize(content);
    });
    m_updating = false;

    // Cells that placeCells adds beyond these have come into sight through the removal and get the
    // arrival animation.
    const auto staying = m_cells;
    placeCells();
    for (const auto& [path, cell] : m_cells) {
        if (!staying.contains(path))
            cell->addAnimation("arrive", {.from = 0, .duration = kRemovalDuration, .keepsEndValue = false});
    }
}

// --- Questions ---

int ListView::numberOfSections() {
    loadIfNeeded();
    return static_cast<int>(m_counts.size());
}

int ListView::numberOfRows(int section) {
    loadIfNeeded();
    return m_counts.value(section);
}

bool ListView::hasEntry(IndexPath path) {
    return path.row >= 0 && path.row < numberOfRows(path.section);
}

QRectF ListView::rectForEntry(IndexPath path) {
    return hasEntry(path) ? frameOf(path) : QRectF();
}

Cell* ListView::cellAt(IndexPath path) {
    loadIfNeeded();
    return shownCell(path);
}

QList<Cell*> ListView::visibleCells() {
    loadIfNeeded();
    QList<Cell*> cells;
    for (const auto& [path, cell] : m_cells) {
        if (cell)
            cells.append(cell);
    }
    return cells;
}

std::optional<IndexPath> ListView::indexPathOf(const View* cellOrDescendant) const {
    for (const auto& [path, cell] : m_cells) {
        if (cell && cellOrDescendant && cellOrDescendant->isDescendantOf(cell))
            return path;
    }
    return {};
}

std::optional<IndexPath> ListView::indexPathAt(QPointF point) {
    loadIfNeeded();
    // The small rectangle may also touch neighbours, so the frames are tested against the point
    // itself.
    for (const CellPlacement& placement : placementsIn(QRectF(point, QSizeF(1, 1)))) {
        if (placement.frame.contains(point))
            return placement.path;
    }
    return {};
}

void ListView::scrollToEntry(IndexPath path, ScrollPosition position, bool animated) {
    if (!hasEntry(path))
        return;
    const QRectF entry = frameOf(path);
    const QRectF visible = bounds().marginsRemoved(contentInset());
    QPointF shift;
    switch (position) {
    case ScrollPosition::Nearest:
        scrollRectToVisible(entry, animated);
        return;
    case ScrollPosition::Top:
        shift = entry.topLeft() - visible.topLeft();
        break;
    case ScrollPosition::Middle:
        shift = entry.center() - visible.center();
        break;
    case ScrollPosition::Bottom:
        shift = entry.bottomRight() - visible.bottomRight();
        break;
    }
    setContentOffset(clampedOffset(contentOffset() + shift), animated);
}

// --- Selection ---

void ListView::select(IndexPath path) {
    if (!hasEntry(path))
        return;
    if (!m_allowsMultipleSelection)
        clearSelection();
    m_selection.insert(path);
    if (Cell* cell = shownCell(path))
        cell->setSelected(true);
}

void ListView::deselect(IndexPath path, bool animated) {
    m_selection.erase(path);
    if (Cell* cell = shownCell(path))
        cell->setSelected(false, animated);
}

void ListView::clearSelection(bool animated) {
    for (const IndexPath& path : selectedPaths())
        deselect(path, animated);
}

void ListView::touchBegan(const Touch& touch) {
    m_pressed = m_allowsSelection ? indexPathOf(touch.view) : std::nullopt;
    if (m_pressed) {
        // endPress cancels this wait before it resets m_pressed, which the delayed step reads.
        m_highlightWait = after(kHighlightDelay, this, [this] {
            if (Cell* cell = shownCell(*m_pressed))
                cell->setHighlighted(true);
        });
    }
    // A touch on a row is the list's alone; one on the empty space goes on outwards.
    if (!indexPathOf(touch.view))
        ScrollView::touchBegan(touch);
}

void ListView::touchMoved(const Touch& touch) {
    // Past the slop the touch is no tap any more: with m_pressed reset, touchEnded selects
    // nothing.
    if (touch.distanceMoved() > kTouchSlop)
        endPress();
    if (touch.view == this)
        ScrollView::touchMoved(touch);
}

void ListView::touchEnded(const Touch& touch) {
    const std::optional<IndexPath> pressed = m_pressed;
    endPress();
    if (pressed)
        tapped(*pressed);
    else if (!indexPathOf(touch.view))
        ScrollView::touchEnded(touch);
}

void ListView::touchCancelled(const Touch& touch) {
    endPress();
    if (!indexPathOf(touch.view))
        ScrollView::touchCancelled(touch);
}

void ListView::endPress() {
    m_highlightWait.cancel();
    if (Cell* cell = m_pressed ? shownCell(*m_pressed) : nullptr)
        cell->setHighlighted(false);
    m_pressed.reset();
}

void ListView::tapEntryOf(const View* cellOrDescendant) {
    if (const std::optional<IndexPath> path = m_allowsSelection ? indexPathOf(cellOrDescendant) : std::nullopt)
        tapped(*path);
}

// Turns a tap into selection and signals; select and deselect themselves send none. With multiple
// selection a second tap takes the entry out. Otherwise tapping B while A is selected sends
// didDeselect for A, then didSelect for B, and tapping B again sends didSelect once more.
void ListView::tapped(IndexPath path) {
    if (m_allowsMultipleSelection && m_selection.contains(path)) {
        deselect(path);
        emit didDeselect(path);
        return;
    }
    if (!m_allowsMultipleSelection && !m_selection.empty() && !m_selection.contains(path)) {
        const IndexPath previous = *m_selection.begin();
        deselect(previous);
        emit didDeselect(previous);
    }
    select(path);
    emit didSelect(path);
}

} // namespace pelio
