#pragma once

#include "Platform/Ui/TableView.h"
#include "Platform/Ui/ViewController.h"

namespace pelio {

class EKOThemeManager;

// The open book's catalogue, in either order, with the entry that is being read marked.
class NVKCatalogTableViewController : public ViewController, private TableSource {
public:
    struct Actions {
        std::function<void(qint64 catalogIndex)> didSelectAtIndex;
        // The list has reached its top or bottom edge, or has left it.
        std::function<void(Qt::Edge edge, bool isAtEdge)> edgeStatusChanged;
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

private:
    int rowCount(TableView&, int) override { return m_totalCount; }
    TableViewCell* cellForRow(TableView& table, IndexPath path) override;

    int findCurrentEntry() const;
    // From a row to its catalogue index, and the other way round.
    int inOrder(int position) const { return m_isAscending ? position : m_totalCount - 1 - position; }
    void select(int row);
    void reportEdges();

    const EKOThemeManager& m_theme;
    Actions m_actions;
    TableView* m_table;
    int m_totalCount = 0;
    int m_selectIndex = 0;
    bool m_isAscending = true;
    bool m_hideLockIcon = false;
    std::optional<bool> m_isAtTop;
    std::optional<bool> m_isAtBottom;
};

} // namespace pelio
