#pragma once

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Screen.h"

// The measures and fonts that all screens share. The screen's own measures (screenBounds, screenWidth, screenHeight,
// hairline, kStatusBarHeight) and the common font (appFont) come with the view layer; Qt converts angles.
namespace pelio {

// The status strip and a screen's top bar together.
constexpr double kNavigationBarHeight = 64;
constexpr double kTabBarHeight = 48;

// The factor for layouts that were drawn for a screen 320 points wide.
inline double contentsScale() {
    return screenWidth() / 320;
}

inline QFont signInFont(double size) {
    return namedFont(QStringLiteral("FZMiaoWuS-R-GB"), size);
}

} // namespace pelio
