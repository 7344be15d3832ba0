#pragma once

#include "Reader/Controls/EKOButton.h"

#include <array>

namespace pelio {

// A round sample of one day style. A tap chooses the style, and it is selected for as long as the style is chosen.
class NVKThemeButton : public EKOButton {
public:
    static constexpr double kSize = 35;
    // In the order of their pictures.
    static constexpr std::array<int, 10> kDayStyles{5, 6, 2, 3, 7, 0, 1, 8, 9, 10};

    NVKThemeButton(EKOThemeManager& theme, int style, QPointF origin);
};

} // namespace pelio
