/*
 * Stacks a header view, sections of rows and a footer view, and works out which rows lie in a
 * given area. countEntries asks the source for the numbers, measure turns heights into row edges
 * in m_sections, and placements, frames and separators are read from those edges. A change of
 * height or view therefore needs a new measuring, while separator colours and insets are applied
 * to what is already shown. In plain tables didPlaceCells then moves the section headers so that
 * they stay in sight.
 */
#include "Platform/Ui/TableView.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr double kGroupGap = 18;
constexpr double kNoteLineSpacing = 3;
constexpr QMarginsF kNoteMargins(15, 8, 15, 8);

// The view is as high as the note needs.
View* makeNote(const QString& text, double width) {
    const QFont font = systemFont(12);
    const double textWidth = width - kNoteMargins.left() - kNoteMargins.right();
    const QRectF textFrame(kNoteMargins.left(), kNoteMargins.top(), textWidth,
                           textSize(text, font, textWidth, kNoteLineSpacing).height());
    // Returned without a parent; measureSection hands it to replace(), which adds it to the table.
    auto* note = new View({0, 0, width, textFrame.bottom() + kNoteMargins.bottom()});
    auto* label = note->add<Label>(textFrame, text, font, colorWithHex(0x999999));
    // Font, width and line spacing must be those measured above, or the text may not fit its
    // frame.
    label->setNumberOfLines(0);
    label->setLineSpacing(kNoteLineSpacing);
    return note;
}

} // namespace

TableView::TableView(const QRectF& frame, TableStyle style) : ListView(frame), m_style(style) {
    setAlwaysBounces(Qt::Vertical);
    setBackgroundColor(style == TableStyle::Grouped ? colorWithHex(0xf5f5f7) : QColor(Qt::white));
    if (style == TableStyle::Grouped)
        m_headerHeight = m_footerHeight = kGroupGap;
}

void TableView::setSource(TableSource* source) {
    m_source = source;
    invalidate();
}

void TableView::setRowHeight(double height) {
    m_rowHeight = height;
    remeasure();
}

void TableView::setSectionHeaderHeight(double height) {
    m_headerHeight = height;
    remeasure();
}

void TableView::setSectionFooterHeight(double height) {
    m_footerHeight = height;
    remeasure();
}

void TableView::setTableHeaderView(View* view) {
    replace(m_tableHeader, view);
    remeasure();
}

void TableView::setTableFooterView(View* view) {
    replace(m_tableFooter, view);
    remeasure();
}

void TableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    updateSeparators();
}

void TableView::setSeparatorInset(const QMarginsF& inset) {
    m_separatorInset = inset;
    updateSeparators();
}

void TableView::updateSeparators() {
    for (const auto& [path, cell] : shownCells()) {
        if (cell)
            showSeparator(static_cast<TableViewCell&>(*cell), path);
    }
    for (const Section& section : m_sections) {
        if (section.topLine)
            section.topLine->setBackgroundColor(m_separatorColor);
    }
}

void TableView::showSeparator(TableViewCell& cell, IndexPath path) const {
    // rowEdges has one entry more than there are rows: 3 rows give 4 edges, and the last row is 2.
    const bool isLast = path.row + 2 == m_sections[path.section].rowEdges.size();
    cell.showSeparator(m_separatorColor, m_separatorInset, isLast && m_style == TableStyle::Grouped);
}

void TableView::replace(QPointer<View>& slot, View* view) {
    // A source may give the same view at each measuring; it then stays in place and is not
    // discarded.
    if (slot == view)
        return;
    if (slot)
        slot->discard();
    slot = view;
    if (view)
        addSubview(view);
}

QList<int> TableView::countEntries() {
    QList<int> counts(m_source ? std::max(0, m_source->sectionCount(*this)) : 0);
    for (int section = 0; section < counts.size(); ++section)
        counts[section] = std::max(0, m_source->rowCount(*this, section));
    return counts;
}

QSizeF TableView::measure(const QList<int>& counts) {
    // Views of sections that are going away are discarded before the resize drops the pointers to
    // them. Otherwise they would stay in the table with nothing left to remove them.
    for (qsizetype index = counts.size(); index < m_sections.size(); ++index) {
        Section& section = m_sections[index];
        for (QPointer<View>* view : {&section.header, &section.footer, &section.topLine})
            replace(*view, nullptr);
    }
    m_sections.resize(counts.size());

    double y = 0;
    const auto stack = [&](View* view) {
        if (view) {
            view->setFrame(0, y, width(), view->height());
            y += view->height();
        }
    };
    stack(m_tableHeader);
    for (int section = 0; section < counts.size(); ++section)
        y = measureSection(section, counts[section], y);
    stack(m_tableFooter);
    return {width(), y};
}

// Gives the section's bottom.
double TableView::measureSection(int index, int rows, double top) {
    Section& section = m_sections[index];
    section.top = top;
    // A height from the source goes before the table's own.
    double y = top + m_source->headerHeight(*this, index).value_or(m_headerHeight);
    replace(section.header, m_source->headerView(*this, index));
    if (section.header)
        section.header->setFrame(0, top, width(), y - top);

    // A grouped section with rows gets a new line at each measuring, and replace() discards the
    // old one.
    replace(section.topLine,
            m_style == TableStyle::Grouped && rows > 0 ? new View({0, y, width(), hairline()}) : nullptr);
    if (section.topLine) {
        section.topLine->setBackgroundColor(m_separatorColor);
        section.topLine->setUserInteractionEnabled(false);
    }

    // The first edge is the top of row 0: rows of 44 from 18 give 18, 62, 106. A section without
    // rows still has this one edge, which didPlaceCells relies on when it takes the last.
    section.rowEdges = {y};
    section.rowEdges.reserve(rows + 1);
    for (int row = 0; row < rows; ++row) {
        y += m_source->rowHeight(*this, {index, row}).value_or(m_rowHeight);
        section.rowEdges.append(y);
    }

    double footerHeight = m_source->footerHeight(*this, index).value_or(m_footerHeight);
    View* footer = m_source->footerView(*this, index);
    // The title is asked for only when there is no footer view. Its note can raise the footer's
    // height but not lower it.
    if (const QString title = footer ? QString() : m_source->footerTitle(*this, index); !title.isEmpty()) {
        footer = makeNote(title, width());
        footerHeight = std::max(footerHeight, footer->height());
    }
    replace(section.footer, footer);
    if (footer)
        footer->setFrame(0, y, width(), footerHeight);
    return y + footerHeight;
}

QList<CellPlacement> TableView::placementsIn(const QRectF& rect) const {
    QList<CellPlacement> placements;
    // Sections lie in order of their tops, so the first one that starts at or below the area's
    // bottom ends the search.
    for (int index = 0; index < m_sections.size() && m_sections[index].top < rect.bottom(); ++index) {
        const QList<double>& edges = m_sections[index].rowEdges;
        const auto firstEdgeBelow = std::upper_bound(edges.begin(), edges.end(), rect.top());
        // The row before the first edge below the top is the one that holds the top. With edges
        // 18, 62, 106 and a top of 70 that edge is number 2, so row 1 comes first. A top above all
        // edges would give -1, hence the 0; a top below them all gives no rows.
        int row = std::max(0, static_cast<int>(firstEdgeBelow - edges.begin()) - 1);
        for (; row + 1 < edges.size() && edges[row] < rect.bottom(); ++row)
            placements.append({{index, row}, frameOf({index, row})});
    }
    return placements;
}

QRectF TableView::frameOf(IndexPath path) const {
    // value() gives an empty section for an index out of range, and so a frame without height.
    const QList<double> edges = m_sections.value(path.section).rowEdges;
    return {0, edges.value(path.row), width(), edges.value(path.row + 1) - edges.value(path.row)};
}

Cell* TableView::makeCell(IndexPath path) {
    TableViewCell* cell = m_source->cellForRow(*this, path);
    if (cell) {
        showSeparator(*cell, path);
        cell->setNeedsLayout();
    }
    return cell;
}

void TableView::didPlaceCells(const QRectF& rect) {
    if (m_style != TableStyle::Plain)
        return;
    for (const Section& section : std::as_const(m_sections)) {
        if (section.header) {
            const double lowest = section.rowEdges.last() - section.header->height();
            // The header follows the visible top but stays within its section. For a section from
            // 100 with its last edge at 400 and a header 30 high, a visible top of 50 gives 100,
            // 200 gives 200, and 390 gives 370, where the end of the rows pushes it up.
            section.header->setY(std::max(section.top, std::min(rect.top() + contentInset().top(), lowest)));
        }
    }
}

} // namespace pelio
