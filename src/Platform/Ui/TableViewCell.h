#pragma once

#include "Platform/Ui/Cell.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"

namespace pelio {

// A row. From the left it shows a picture, a text, a grey detail text and an accessory, each only when it is given
// one. Subviews of a subclass's own go into the content view. It is white, 44 high and as wide as the screen at first.
class TableViewCell : public Cell {
public:
    enum class Accessory { None, DisclosureIndicator, Checkmark };

    TableViewCell();

    View* contentView() const { return m_contentView; } // the cell without its accessory
    // Made on first use. The cell sets their frames when it is laid out.
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    void setAccessory(Accessory accessory);
    View* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(View* view); // at its own size; the one before is discarded

    // Laid under the content while the row is pressed or selected. Transparent shows nothing.
    void setSelectionColor(const QColor& color);
    // In place of the table's. Only left and right count.
    void setSeparatorInset(const QMarginsF& inset);
    // Leaves out the line under the row, whatever the table draws.
    void setSeparatorHidden(bool hidden);

protected:
    void layoutSubviews() override;
    void cellStateChanged(bool animated) override;

private:
    friend class TableView;

    void showSeparator(const QColor& color, const QMarginsF& tableInset, bool closesGroup);
    void layOutSeparator();

    View* m_selectionView;
    View* m_contentView;
    View* m_separator;
    Label* m_textLabel = nullptr;
    Label* m_detailLabel = nullptr;
    ImageView* m_imageView = nullptr;
    QPointer<View> m_accessoryView;
    std::optional<QMarginsF> m_ownSeparatorInset;
    QMarginsF m_tableSeparatorInset;
    bool m_closesGroup = false;
};

} // namespace pelio
