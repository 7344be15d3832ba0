#pragma once

#include "Platform/Ui/TableViewCell.h"

namespace pelio {

// A button or a choice in an alert's list: a centred text on a clear background, above a thin line.
class PLVModalItemTableViewCell : public TableViewCell {
public:
    explicit PLVModalItemTableViewCell(const QColor& lineColor);

    View* lineView() const { return m_lineView; }
    void setTintColor(const QColor& color); // of the text

    // Off: the text is grey and taps do nothing.
    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool enabled);

protected:
    void layoutSubviews() override;

private:
    void updateTextColor();

    View* m_lineView;
    QColor m_tintColor = Qt::black;
    bool m_isEnabled = true;
};

} // namespace pelio
