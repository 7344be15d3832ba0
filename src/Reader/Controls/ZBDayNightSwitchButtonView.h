#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class Button;
class EKOThemeManager;

// Switches between night and the last day style. It sinks out of sight, changes the theme and rises again, showing the
// mode that the next tap leads to.
class ZBDayNightSwitchButtonView : public View {
public:
    ZBDayNightSwitchButtonView(const QRectF& frame, EKOThemeManager& theme);

private:
    void updateStyle();
    void switchBtnClick();
    void doAnimation(int targetStyle);

    EKOThemeManager& m_theme;
    Button* m_switchButton;
};

} // namespace pelio
