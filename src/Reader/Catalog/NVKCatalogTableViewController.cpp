/*
 * Fills the reader's catalogue list from the shared data manager and tells its owner which entry
 * was chosen and when the list reaches or leaves an edge. A row is a place on the screen and an
 * index a place in the catalogue; inOrder() turns one into the other, and didSelectAtIndex gets an
 * index. reloadData() stores the entry count and the current entry, and the cells, the scrolling
 * and the edge reports then work from these stored values. A change in the catalogue, the order or
 * the lock setting therefore needs a reload before the rows agree with it.
 */
#include "Reader/Catalog/NVKCatalogTableViewController.h"

#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Queues.h"
#include "Reader/Catalog/CatalogRow.h"
#include "Reader/Catalog/EKOCatalogTableViewCell.h"
#include "Reader/Controls/EKOTableView.h"

namespace pelio {
namespace {

constexpr double kTopInset = 8;
constexpr double kEdgeTolerance = 8;

EKODataManager& hub() {
    return EKODataManager::sharedInstance();
}

// Needs a count above 0. A stored start index past the end is cut back, so 12 in a catalogue of 10
// entries gives 9. A negative one means a search by chapterID, and the first entry stands in when
// nothing matches.
qint64 firstEntryOf(const EKOChapterItem& chapter, qint64 count) {
    if (chapter.startCatalogIndex >= 0)
        return std::min(chapter.startCatalogIndex, count - 1);

    for (qint64 index = 0; index < count; ++index) {
        if (const auto item = hub().getCatalogItemByIndex(index); item && item->chapterID == chapter.chapterID)
            return index;
    }
    return 0;
}

// A chapter of a local book can have several entries, which point at anchors in it.
qint64 lastAnchorReached(const EKOChapterItem& chapter, qint64 firstEntry, qint64 pageIndex) {
    qint64 reached = firstEntry;
    // Stops at the first entry of another chapter or at the end of the catalogue. With further
    // anchors on pages 3 and 6 and the reader on page 4, the entry for page 3 is the result.
    for (qint64 index = firstEntry + 1;; ++index) {
        const auto item = hub().getCatalogItemByIndex(index);
        if (!item || item->chapterIndex != chapter.chapterIndex)
            return reached;
        // An entry without a uri gets page 0 and is passed over, but the search goes on behind it.
        const qint64 page = item->uri.isEmpty() ? 0 : hub().getPageIndexForChapter(chapter.chapterIndex, item->uri);
        if (page >= 1 && page <= pageIndex)
            reached = index;
    }
}

} // namespace

NVKCatalogTableViewController::NVKCatalogTableViewController(const EKOThemeManager& theme, Actions actions)
    : m_theme(theme), m_actions(std::move(actions)) {
    auto* table = new EKOTableView(theme, ObserveMode::Night, {});
    table->setName("catalog.list");
    table->setBackgroundColorName("CatalogBackground");
    table->setSeparatorColorName("CatalogSeparator");
    table->setContentInset({0, kTopInset, 0, 0});
    table->setRowHeight(CatalogRow::kHeight);
    table->setSource(this);
    connect(table, &TableView::didSelect, this, [this](IndexPath path) { select(path.row); });
    connect(table, &TableView::didDeselect, this, [this](IndexPath path) { deselect(path.row); });
    // Until the first reload m_totalCount is 0, and reportEdges() returns before it uses m_table.
    connect(table, &TableView::scrolled, this, [this] { reportEdges(); });
    m_table = table;
    setView(table);
}

void NVKCatalogTableViewController::reloadData() {
    // The count comes first because findCurrentEntry() limits its result with it, and both must be
    // set before the table asks for cells.
    m_totalCount = static_cast<int>(hub().getCatalogItemCount());
    m_selectIndex = findCurrentEntry();
    m_table->reloadData();
    scrollToRow(inOrder(m_selectIndex), false);
    // Reported here as well, so that the owner learns the edges even if the reload did not move
    // the list.
    reportEdges();
}

void NVKCatalogTableViewController::scrollToRow(int row, bool animated) {
    m_table->scrollToEntry({0, row}, TableView::ScrollPosition::Middle, animated);
}

int NVKCatalogTableViewController::findCurrentEntry() const {
    const ChapterItemPtr chapter = hub().readingChapter;
    if (!chapter || m_totalCount == 0)
        return 0;

    const qint64 first = firstEntryOf(*chapter, m_totalCount);
    const qint64 pageIndex = hub().readingProgress ? hub().readingProgress->pageIndex : 0;
    // Page positions matter just for local books from page 1 on; otherwise the chapter's first
    // entry is marked.
    const bool mayHaveAnchors =
        pageIndex >= 1 && hub().readingBook && hub().readingBook->hasOptionSet(EKOBookOption::LocalFile);
    return static_cast<int>(mayHaveAnchors ? lastAnchorReached(*chapter, first, pageIndex) : first);
}

TableViewCell* NVKCatalogTableViewController::cellForRow(TableView& table, IndexPath path) {
    const int index = inOrder(path.row);
    auto* cell = table.dequeue<EKOCatalogTableViewCell>(m_theme);
    // An index without an entry still gets a cell, filled from an empty item.
    cell->showItem(hub().getCatalogItemByIndex(index).value_or(EKOCatalogItem()), m_hideLockIcon,
                   index == m_selectIndex);
    return cell;
}

// The row chosen is marked at once; the panel then closes.
void NVKCatalogTableViewController::select(int row) {
    // No cell means there is nothing to recolour; m_selectIndex still makes cellForRow() mark the
    // row when its cell is built.
    if (auto* chosen = static_cast<EKOCatalogTableViewCell*>(m_table->cellAt({0, row})))
        chosen->updateViewType(EKOCatalogTableViewCell::Type::Current);

    m_selectIndex = inOrder(row);
    if (m_actions.didSelectAtIndex)
        m_actions.didSelectAtIndex(m_selectIndex);
}

// A row chosen before goes back to the colour of what it holds; marking it as downloaded would tell the reader that a
// chapter is on the device when it is not.
void NVKCatalogTableViewController::deselect(int row) {
    if (auto* cell = static_cast<EKOCatalogTableViewCell*>(m_table->cellAt({0, row})))
        cell->updateViewType(cell->isDownloaded() ? EKOCatalogTableViewCell::Type::Downloaded
                                                  : EKOCatalogTableViewCell::Type::NotDownloaded);
}

void NVKCatalogTableViewController::reportEdges() {
    if (m_totalCount <= 0)
        return;

    // Stores the new state and returns it if it differs from the old one, else Unchanged. Both
    // edges start as Unknown, so the first report names a state for each.
    const auto status = [](EdgeStatus& known, bool isAtEdge) {
        const EdgeStatus now = isAtEdge ? EdgeStatus::Reached : EdgeStatus::Left;
        return std::exchange(known, now) == now ? EdgeStatus::Unchanged : now;
    };
    const double top = m_table->contentOffset().y();
    const EdgeStatus topStatus = status(m_scollTop, top <= kEdgeTolerance);
    // With a content height of 1000 and a list height of 500, the bottom counts as reached from an
    // offset of 492. A list shorter than its view is at both edges at once.
    const EdgeStatus bottomStatus =
        status(m_scollBottom, top + m_table->height() >= m_table->contentSize().height() - kEdgeTolerance);
    if (m_actions.scrollStatus)
        m_actions.scrollStatus(topStatus, bottomStatus);
}

// After the touch that asked for it has been handled.
void NVKCatalogTableViewController::doubleClickTopSelSwitch() {
    if (m_table->numberOfRows(0) == 0)
        return;
    // The target is settled now, from the last edge report, and the scroll follows later. In
    // descending order with 100 entries, index 10 is row 89.
    const int row = m_scollTop != EdgeStatus::Reached ? 0 : inOrder(m_selectIndex);
    onMain(this, [this, row] { scrollToRow(row, true); });
}

} // namespace pelio
