#pragma once

#include "Platform/Ui/TableView.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

class EKOThemeManager;

// The open book's catalogue, in either order, with the entry that is being read marked.
class NVKCatalogTableViewController : public ViewController, private TableSource {
public:
    // Where the list stands against one of its edges, as told after a scroll.
    enum class EdgeStatus : quint64 { Unknown = 0, Unchanged = 1, Reached = 2, Left = 3 };

    // Either may be left empty.
    struct Actions {
        std::function<void(qint64 catalogIndex)> didSelectAtIndex;
        // After every scroll movement: whether the list has just reached or left its top and its bottom edge.
        std::function<void(EdgeStatus top, EdgeStatus bottom)> scrollStatus;
    };

    NVKCatalogTableViewController(const EKOThemeManager& theme, Actions actions);

    // Both show at the next reload.
    bool isAscending() const { return m_isAscending; }
    void setIsAscending(bool ascending) { m_isAscending = ascending; }
    void setHideLockIcon(bool hides) { m_hideLockIcon = hides; }

    // Also brings the current entry to the middle.
    void reloadData();
    // Scrolls to the top or, from there, to the current entry.
    void doubleClickTopSelSwitch();
    // Brings the row to the middle of the list; a row that does not exist is ignored.
    void scrollToRow(int row, bool animated);

private:
    int rowCount(TableView&, int) override { return m_totalCount; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    int findCurrentEntry() const;
    // From a row to its catalogue index, and the other way round.
    int inOrder(int position) const { return m_isAscending ? position : m_totalCount - 1 - position; }
    void select(int row);
    void deselect(int row);
    void reportEdges();

    const EKOThemeManager& m_theme;
    Actions m_actions;
    TableView* m_table;
    int m_totalCount = 0;
    int m_selectIndex = 0;
    bool m_isAscending = true;
    bool m_hideLockIcon = false;
    // The last state seen at each edge: Unknown before the first report, then Reached or Left. They stay between
    // openings.
    EdgeStatus m_scollTop = EdgeStatus::Unknown;
    EdgeStatus m_scollBottom = EdgeStatus::Unknown;
};

} // namespace pelio
