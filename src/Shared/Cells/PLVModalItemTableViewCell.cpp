/*
 * Derives the text colour from two stored values, the tint and the enabled state; both setters go
 * through one function, so they can be called in any order. The constructor does not, so the tint
 * first reaches the label with one of those calls.
 */
#include "Shared/Cells/PLVModalItemTableViewCell.h"

#include "Platform/Ui/Colors.h"

namespace pelio {
namespace {

constexpr double kLineThickness = 0.5;

} // namespace

PLVModalItemTableViewCell::PLVModalItemTableViewCell(const QColor& lineColor) {
    setBackgroundColor(Qt::transparent);
    textLabel()->setAlignment(Qt::AlignHCenter);
    textLabel()->setMinimumScale(0.5);
    m_lineView = contentView()->add<View>();
    m_lineView->setBackgroundColor(lineColor);
}

void PLVModalItemTableViewCell::setTintColor(const QColor& color) {
    m_tintColor = color;
    updateTextColor();
}

void PLVModalItemTableViewCell::setIsEnabled(bool enabled) {
    m_isEnabled = enabled;
    setUserInteractionEnabled(enabled);
    updateTextColor();
}

void PLVModalItemTableViewCell::updateTextColor() {
    // The tint stays stored while the cell is off, so enabling it again brings the colour back.
    textLabel()->setTextColor(m_isEnabled ? m_tintColor : colorWithHex(0x8e8e93, 0.6));
}

void PLVModalItemTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    m_lineView->setFrame(0, height() - kLineThickness, contentView()->width(), kLineThickness);
}

} // namespace pelio
