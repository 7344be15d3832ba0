/*
 * Keeps the tint in a subview of its own that grows with the bar and lies behind its other
 * content, so tint and translucency change independently.
 */
#include "Platform/Ui/Toolbar.h"

#include "Platform/Ui/Colors.h"

namespace pelio {

Toolbar::Toolbar(const QRectF& frame) : View(frame), m_tint(add<View>(bounds())) {
    m_tint->setAutoresizing(Flexible::Size);
    m_tint->setUserInteractionEnabled(false);
    m_tint->setZPosition(-1);
    setTranslucent(true);
}

void Toolbar::setBarTintColor(const QColor& color) {
    m_tint->setBackgroundColor(color);
}

void Toolbar::setTranslucent(bool translucent) {
    setBackgroundColor(colorWithHex(0xfbfbfb, translucent ? 0.98 : 1));
}

} // namespace pelio
