/*
 * Builds the app's standard animations as plain values; only rotateViewAroundBottomEdge touches a
 * view. The pressing effects share kPressedScale and the dialog effects kDialogScale, so that the
 * end of one and the start of its counterpart agree.
 */
#include "Shared/Pop/PLVPopUitl.h"

#include "Platform/Ui/View.h"

#include <cmath>

namespace pelio::PLVPopUitl {

namespace {

// Single-precision values, widened: the pressed and the dialog scales have always been these.
constexpr double kPressedScale = 0.94F;
constexpr double kDialogScale = 0.9F;
constexpr Duration kDialogDuration{200};

Animation bounce(double velocity) {
    return {.property = Property::Scale, .to = 1, .spring = Spring::withFeel({.bounciness = 18}), .velocity = velocity};
}

Animation springScale(double from, double to, const Spring::Feel& feel) {
    return {.property = Property::Scale, .from = from, .to = to, .spring = Spring::withFeel(feel)};
}

} // namespace

Animation PopAnimationScale94Animation() {
    return {.property = Property::Scale, .to = kPressedScale};
}

Animation PopAnimationScaleDefaultAnimation() {
    return {.property = Property::Scale, .to = 1};
}

// Starts at the pressed 0.94 whatever the view's scale is at that moment, so a tap too short to
// finish the press still springs the whole way.
Animation PopAnimationPressReleaseAnimation() {
    return springScale(kPressedScale, 1, {.bounciness = 2, .friction = 12});
}

Animation PopAnimationSpringOneAnimation() {
    return bounce(3);
}

Animation PopAnimationSpringTwoAnimation() {
    return bounce(1);
}

Animation PopAnimationFadeToValueAnimation(double alpha) {
    return {.property = Property::Alpha, .to = alpha};
}

Animation PopAnimationSpringRotateLayerTo(double radians) {
    return {.property = Property::Rotation,
            .to = radians,
            .spring = Spring::withFeel({.bounciness = 20, .speed = 8, .tension = 800})};
}

Animation PopAnimationSpringPopMenuAnimation() {
    return {.property = Property::Scale, .spring = Spring::withFeel({.bounciness = 8, .speed = 35})};
}

Animation PopAnimationPopMenuHideAnimation() {
    return {.property = Property::Scale, .duration = 120ms};
}

Animation PopAnimationScaleFrom90To100Animation() {
    return {.property = Property::Scale, .from = kDialogScale, .to = 1, .duration = kDialogDuration};
}

Animation PopAnimationScaleFrom100To90Animation() {
    return {.property = Property::Scale, .from = 1, .to = kDialogScale, .duration = kDialogDuration};
}

Animation PopAnimationScaleFrom0To100Animation() {
    return springScale(0, 1, {.bounciness = 10});
}

Animation PopAnimationScaleFrom100To0Animation() {
    return springScale(1, 0, {.bounciness = 10});
}

} // namespace pelio::PLVPopUitl

namespace pelio {

void rotateViewAroundBottomEdge(View* view, double radians) {
    // Seen without perspective, a tilt about the anchor differs from one about the bottom edge only by a shift.
    const double anchorToBottom = view->height() * (1 - view->anchorPoint().y());
    // For a view 100 high anchored at its middle, anchorToBottom is 50. A tilt of 60 degrees has
    // cosine 0.5, which brings the bottom edge up to 25 below the anchor; the shift of 50 * (1 -
    // 0.5) = 25 puts it back at 50. Without a tilt the shift is 0.
    view->setTransform({.rotationX = radians, .translation = {0, anchorToBottom * (1 - std::cos(radians))}});
}

} // namespace pelio
