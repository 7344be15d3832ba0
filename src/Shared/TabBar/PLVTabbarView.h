#pragma once

#include "Shared/Base/PLVUIView.h"
#include "Shared/TabBar/PLVTabbarButton.h"

namespace pelio {

// The bar at the bottom of the root screen. It starts with the tab of tag 0 selected.
class PLVTabbarView : public PLVUIView {
    Q_OBJECT

public:
    explicit PLVTabbarView(const QRectF& frame);

    const QList<PLVTabbarItem>& tabItems() const { return m_tabItems; }
    // An empty list, or the one that is set, changes nothing.
    void setTabItems(const QList<PLVTabbarItem>& items);

    const PLVTabbarItem* selectedItem() const { return m_selected ? &m_selected->item() : nullptr; }
    PLVTabbarButton* highlighted() const { return m_highlighted; } // drawn in the selected style
    PLVTabbarButton* buttonWithTag(int tag) const;

    // These select a tab without sending `didSelectItem`.
    void setItemHilightedAndSelected(const PLVTabbarItem& item);
    void setItemHilightedAndSelectedByTag(int tag);
    void setHighlightedItemSelected();

    // Takes effect on the next turn of the main loop.
    void setTabWithType(int tag, FloatNewMark mark);
    void enableTabBarButtonClick(bool enabled) { setUserInteractionEnabled(enabled); }

signals:
    // A tab was tapped, the selected one included. `selectedItem` names the former tab until the receivers return.
    void didSelectItem(const pelio::PLVTabbarItem& item);

private:
    void tabItemClicked(PLVTabbarButton* button);
    void highlight(PLVTabbarButton* button);

    QList<PLVTabbarItem> m_tabItems;
    QList<PLVTabbarButton*> m_buttons;
    PLVTabbarButton* m_highlighted = nullptr;
    PLVTabbarButton* m_selected = nullptr;
};

} // namespace pelio
