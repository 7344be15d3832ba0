/*
 * Breaks each section's items into lines and stores a frame for each item and a record for each
 * line. prepareLayout does all the measuring and has to run first; placementsIn and frameOf only
 * read what it stored, so scrolling does not ask the source for sizes again.
 */
#include "Platform/Ui/CollectionLayout.h"

#include "Platform/Ui/CollectionView.h"

// The layout is worked out as if it scrolled vertically; for the other direction all measures are mirrored on the
// diagonal on their way in and out.

namespace pelio {
namespace {

constexpr double kRoundingAllowance = 0.01; // items that are meant to fill a line exactly must fit

// Swapping the axes twice gives the original back, so the same function serves both ways.
QRectF mirrored(const QRectF& rect) {
    return {rect.y(), rect.x(), rect.height(), rect.width()};
}

QMarginsF mirrored(const QMarginsF& margins) {
    return {margins.top(), margins.left(), margins.bottom(), margins.right()};
}

} // namespace

FlowLayout::FlowLayout(QSizeF itemSize, const FlowSpacing& spacing, Qt::Orientation direction)
    : m_itemSize(itemSize), m_spacing(spacing), m_direction(direction) {}

QSizeF FlowLayout::prepareLayout(const QList<int>& counts) {
    const bool vertical = m_direction == Qt::Vertical;
    const QSizeF room = collectionView().size().shrunkBy(collectionView().contentInset());
    const double breadth = vertical ? room.width() : room.height();

    m_lines.clear();
    // Empty sections keep an empty list here, so that section numbers still match the indexes.
    m_frames = QList<QList<QRectF>>(counts.size());
    double end = 0;
    for (int section = 0; section < counts.size(); ++section) {
        // An empty section takes up no room at all, not even its insets.
        if (counts[section] > 0)
            end = layOutSection(section, counts[section], end, breadth);
    }
    return vertical ? QSizeF(breadth, end) : QSizeF(end, breadth);
}

// Gives the section's end.
double FlowLayout::layOutSection(int section, int count, double start, double breadth) {
    const bool vertical = m_direction == Qt::Vertical;
    CollectionView& view = collectionView();
    const FlowSpacing spacing = view.source()->sectionSpacing(view, section).value_or(m_spacing);
    // Only the inset is tied to sides and needs mirroring; the line and item spacings already
    // refer to the direction of scrolling and the one across it.
    const QMarginsF inset = vertical ? spacing.inset : mirrored(spacing.inset);
    const double room = breadth - inset.left() - inset.right();

    QList<QSizeF> sizes(count);
    for (int item = 0; item < count; ++item) {
        const QSizeF size = view.source()->itemSize(view, {section, item}).value_or(m_itemSize);
        sizes[item] = vertical ? size : size.transposed();
    }
    // Beyond the last item, more of its kind are imagined to fill the line, so that it keeps to the columns.
    const auto widthOf = [&](int item) { return std::max(1.0, sizes[std::min(item, count - 1)].width()); };

    double y = start + inset.top();
    for (int first = 0; first < count;) {
        int places = 1;
        double taken = widthOf(first);
        // A room of 320 with items of 100 and a spacing of 10 gives 3 places, since 300 + 20 just
        // fits. Starting from one place gives an item that is too wide a line of its own, and the
        // least width of 1 ends the loop even for items without width or spacing.
        while (taken + widthOf(first + places) + places * spacing.item <= room + kRoundingAllowance)
            taken += widthOf(first + places++);

        const int items = std::min(places, count - first);
        double lineHeight = 0;
        for (int item = first; item < first + items; ++item)
            lineHeight = std::max(lineHeight, sizes[item].height());

        // The gap follows from the places, not the items, so a short last line starts at the edge
        // with the same gaps. A single place is centred instead: 200 in 320 starts 60 in.
        const double gap = places > 1 ? (room - taken) / (places - 1) : 0;
        double x = inset.left() + (places > 1 ? 0 : (room - taken) / 2);
        for (int item = first; item < first + items; ++item) {
            const QRectF frame(QPointF(x, y + (lineHeight - sizes[item].height()) / 2), sizes[item]);
            m_frames[section].append(vertical ? frame : mirrored(frame));
            x += widthOf(item) + gap;
        }
        // Appended from top to bottom, the order on which the binary search in placementsIn
        // relies.
        m_lines.append({y, y + lineHeight, {section, first}, items});
        first += items;
        y += lineHeight + (first < count ? spacing.line : 0);
    }
    return y + inset.bottom();
}

QList<CellPlacement> FlowLayout::placementsIn(const QRectF& rect) const {
    const QRectF upright = m_direction == Qt::Vertical ? rect : mirrored(rect);
    // Skips the lines that end at or before the top edge. Lines that merely touch the rect at
    // either edge are left out.
    auto line = std::partition_point(m_lines.begin(), m_lines.end(),
                                     [&](const Line& candidate) { return candidate.end <= upright.top(); });
    QList<CellPlacement> placements;
    for (; line != m_lines.end() && line->start < upright.bottom(); ++line) {
        for (int item = 0; item < line->count; ++item) {
            const IndexPath path{line->first.section, line->first.row + item};
            placements.append({path, frameOf(path)});
        }
    }
    return placements;
}

QRectF FlowLayout::frameOf(IndexPath path) const {
    // A path out of range gives an empty rect, as value() falls back to a default.
    return m_frames.value(path.section).value(path.row);
}

} // namespace pelio
