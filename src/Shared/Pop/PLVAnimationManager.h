#pragma once

#include "Platform/Ui/Animation.h"

#include <numbers>

namespace pelio {

class View;

// Ease-out animations that keep their end value, and the two steps by which a screen makes room for a sheet.
class PLVAnimationManager {
public:
    using Completion = std::function<void()>;

    static constexpr Duration MultiWindows_Animation_Rotate_Time{240};
    static constexpr Duration MultiWindows_Animation_Move_Time{240};
    static constexpr double MultiWindows_Animation_Prospective = 500; // the viewer's distance
    static constexpr double MultiWindows_Animation_Angle = std::numbers::pi / 18;
    static constexpr double MultiWindows_Animation_Top_Margin = -22;

    // `beginTime` counts from the moment the animation is added to a view.
    static Animation scaleSizeAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    static Animation rotationAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);
    static Animation alphaAnimationWithBeginTime(Duration beginTime, Duration duration, double from, double to);

    // The view tips backwards about its bottom edge and then sinks back, with black around it.
    static void hiddenViewAnimationWithLayer(View* view, double rotateAngle, Completion completion = {});
    // The same way in reverse.
    static void showViewAnimationWithLayer(View* view, double rotateAngle, Completion completion = {});
};

} // namespace pelio
