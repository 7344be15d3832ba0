#pragma once

#include <array>
#include <bitset>

namespace pelio {

// The numbers of a view that can be animated, each on its own.
namespace Channel {

enum Id {
    X,
    Y,
    Width,
    Height,
    BoundsX,
    BoundsY,
    Alpha,
    ScaleX,
    ScaleY,
    Rotation,
    RotationX,
    RotationY,
    TranslationX,
    TranslationY,
    Perspective,
    CornerRadius,
    BorderWidth,
    BackgroundRed,
    BackgroundGreen,
    BackgroundBlue,
    BackgroundAlpha,
    StrokeEnd,
    Count,
};

using Values = std::array<double, Count>;
using Set = std::bitset<Count>;

} // namespace Channel
} // namespace pelio
