/*
 * Sets up what the purchase rows share: transparent selection, no built-in separator, the screen's
 * width, a hairline measured once, and picture lookup through the colour table.
 */
#include "Modules/Purchase/View/Cells/PLVBuyBaseCell.h"

#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {

PLVBuyBaseCell::PLVBuyBaseCell(DisplayModePtr displayMode)
    : m_displayMode(std::move(displayMode)), m_sepLineWidth(hairline()) {
    setSelectionColor(Qt::transparent);
    setSeparatorHidden(true);
    setWidth(screenWidth());
}

QImage PLVBuyBaseCell::pictureFor(const QString& key) const {
    const auto name = m_displayMode->getImageName(key);
    return name ? picture(*name) : QImage();
}

} // namespace pelio
