#include "Reader/Catalog/NVKCatalogTableViewController.h"

#include "Content/ReaderData/EKODataManager.h"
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
    for (qint64 index = firstEntry + 1;; ++index) {
        const auto item = hub().getCatalogItemByIndex(index);
        if (!item || item->chapterIndex != chapter.chapterIndex)
            return reached;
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
    connect(table, &TableView::scrolled, this, [this] { reportEdges(); });
    m_table = table;
    setView(table);
}

void NVKCatalogTableViewController::reloadData() {
    m_totalCount = static_cast<int>(hub().getCatalogItemCount());
    m_selectIndex = findCurrentEntry();
    m_table->reloadData();
    m_table->scrollToEntry({0, inOrder(m_selectIndex)}, TableView::ScrollPosition::Middle);
    reportEdges();
}

int NVKCatalogTableViewController::findCurrentEntry() const {
    const ChapterItemPtr chapter = hub().readingChapter;
    if (!chapter || m_totalCount == 0)
        return 0;

    const qint64 first = firstEntryOf(*chapter, m_totalCount);
    const qint64 pageIndex = hub().readingProgress ? hub().readingProgress->pageIndex : 0;
    const bool mayHaveAnchors = pageIndex >= 1 && hub().readingBook->hasOptionSet(EKOBookOption::LocalFile);
    return static_cast<int>(mayHaveAnchors ? lastAnchorReached(*chapter, first, pageIndex) : first);
}

TableViewCell* NVKCatalogTableViewController::cellForRow(TableView& table, IndexPath path) {
    const int index = inOrder(path.row);
    auto* cell = table.dequeue<EKOCatalogTableViewCell>(m_theme);
    cell->showItem(hub().getCatalogItemByIndex(index).value_or(EKOCatalogItem()), m_hideLockIcon);
    cell->setCurrent(index == m_selectIndex);
    return cell;
}

void NVKCatalogTableViewController::select(int row) {
    const Cell* chosen = m_table->cellAt({0, row});
    for (Cell* cell : m_table->visibleCells())
        static_cast<EKOCatalogTableViewCell*>(cell)->setCurrent(cell == chosen);

    m_selectIndex = inOrder(row);
    m_actions.didSelectAtIndex(m_selectIndex);
}

void NVKCatalogTableViewController::reportEdges() {
    if (m_totalCount == 0)
        return;

    const auto report = [this](Qt::Edge edge, std::optional<bool>& known, bool isAtEdge) {
        if (std::exchange(known, isAtEdge) != isAtEdge)
            m_actions.edgeStatusChanged(edge, isAtEdge);
    };
    const double top = m_table->contentOffset().y();
    report(Qt::TopEdge, m_isAtTop, top <= kEdgeTolerance);
    report(Qt::BottomEdge, m_isAtBottom, top + m_table->height() >= m_table->contentSize().height() - kEdgeTolerance);
}

void NVKCatalogTableViewController::doubleClickTopSelSwitch() {
    const int row = m_isAtTop.value_or(false) ? inOrder(m_selectIndex) : 0;
    m_table->scrollToEntry({0, row}, TableView::ScrollPosition::Middle, true);
}

} // namespace pelio
