/*
 * Builds a row of equally wide buttons and keeps two pointers into it: the highlighted button,
 * which is drawn as chosen, and the selected one, which is reported as current. A tap moves the
 * highlight, then tells the receivers, and only then lets the selection catch up. Selecting an
 * item from code moves both at once and sends no signal.
 */
#include "Shared/TabBar/PLVTabbarView.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/Toolbar.h"

#include <QMetaMethod>

namespace pelio {

namespace {
constexpr double kShadowHeight = 10;
}

PLVTabbarView::PLVTabbarView(const QRectF& frame) : PLVUIView(frame) {
    setName("tabBar");
    add<Toolbar>(bounds())->setClipsToBounds(true);
    add<ImageView>(QRectF(0, -kShadowHeight, width(), kShadowHeight), picture("tabbar_shadow"));
}

void PLVTabbarView::setTabItems(const QList<PLVTabbarItem>& items) {
    if (items.isEmpty() || items == m_tabItems)
        return;

    // Both pointers are cleared before the buttons go, since highlight() would otherwise restyle a
    // discarded one.
    m_highlighted = nullptr;
    m_selected = nullptr;
    for (PLVTabbarButton* button : std::exchange(m_buttons, {}))
        button->discard();

    m_tabItems = items;
    // Five items in a bar 400 wide get 80 each, at 0, 80, 160, 240 and 320.
    QRectF frame(0, 0, width() / static_cast<double>(items.size()), height());
    for (const PLVTabbarItem& item : items) {
        auto* button = add<PLVTabbarButton>(frame, item, false);
        button->onClick([this, button] { tabItemClicked(button); });
        m_buttons.append(button);
        frame.translate(frame.width(), 0);
    }
    if (const PLVTabbarButton* first = buttonWithTag(0))
        setItemHilightedAndSelected(first->item());
}

PLVTabbarButton* PLVTabbarView::buttonWithTag(int tag) const {
    const auto found = std::ranges::find(m_buttons, tag, &View::tag);
    return found == m_buttons.end() ? nullptr : *found;
}

void PLVTabbarView::tabItemClicked(PLVTabbarButton* button) {
    highlight(button);
    // Without a receiver nobody switches the screen, so the selection stays with the tab that is shown.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PLVTabbarView::didSelectItem)))
        return;
    emit didSelectItem(button->item());
    // A receiver may have chosen another tab, so the selection follows what is highlighted by now.
    setHighlightedItemSelected();
}

void PLVTabbarView::highlight(PLVTabbarButton* button) {
    if (m_highlighted)
        m_highlighted->setHighlightedAndSelected(false);
    m_highlighted = button;
    button->setHighlightedAndSelected(true);
}

void PLVTabbarView::setItemHilightedAndSelected(const PLVTabbarItem& item) {
    if (PLVTabbarButton* button = buttonWithTag(item.tag)) {
        highlight(button);
        m_selected = button;
    }
}

void PLVTabbarView::setItemHilightedAndSelectedByTag(int tag) {
    // The number is a position in the list here; the item's own tag then finds the button.
    if (tag >= 0 && tag < m_tabItems.size())
        setItemHilightedAndSelected(m_tabItems.at(tag));
}

void PLVTabbarView::setHighlightedItemSelected() {
    if (m_highlighted)
        m_selected = m_highlighted;
}

void PLVTabbarView::setTabWithType(int tag, FloatNewMark mark) {
    onMain(this, [this, tag, mark] {
        // Looked up when the call runs, so a mark set just before the items are replaced lands on
        // the new button. A tag without a button is ignored.
        if (PLVTabbarButton* button = buttonWithTag(tag))
            button->showFloatNew(mark);
    });
}

} // namespace pelio
