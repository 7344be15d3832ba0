/*
 * Ties one button to one style: a tap sets the style on the manager, and the manager's signal sets
 * the selection.
 */
#include "Reader/Settings/NVKThemeButton.h"

namespace pelio {

NVKThemeButton::NVKThemeButton(EKOThemeManager& theme, int style, QPointF origin)
    : EKOButton(theme, ObserveMode::Night, {origin, QSizeF(kSize, kSize)}) {
    // Pictures are numbered from 1 by position in kDayStyles: style 2 has picture 3, style 0 has
    // picture 6. The style must be in that list.
    const auto pictureNumber = std::ranges::find(kDayStyles, style) - kDayStyles.begin() + 1;
    const QString imageName = QString("rd_theme_day%1").arg(pictureNumber);
    setName(QString("theme.%1").arg(style));
    setImageName(imageName + "_normal");
    setImageName(imageName + "_selected", ControlState::Selected);
    setDimsWhenHighlighted(false);
    setTouchMargins({5, 5, 5, 5});
    onClick([&theme, style] { theme.setThemeStyle(style); });

    const auto followStyle = [this, &theme, style] { setSelected(theme.getThemeStyle() == style); };
    theme.observe(ObserveMode::Style, this, followStyle);
    // The signal comes with a change, so the first state is set by hand.
    followStyle();
}

} // namespace pelio
