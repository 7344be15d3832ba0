#pragma once

#include "Platform/Ui/Animation.h"

// The app's standard effects by name. Each gives a value that the caller may change before adding it to a view:
//
//     cell->addAnimation("scaleAnim1", PLVPopUitl::PopAnimationScale94Animation());
namespace pelio::PLVPopUitl {

// Pressing.
Animation PopAnimationScale94Animation();
Animation PopAnimationScaleDefaultAnimation();
Animation PopAnimationPressReleaseAnimation(); // springs from the pressed size back to 1

// A strong and a slight bounce that end at scale 1.
Animation PopAnimationSpringOneAnimation();
Animation PopAnimationSpringTwoAnimation();

Animation PopAnimationFadeToValueAnimation(double alpha);
Animation PopAnimationSpringRotateLayerTo(double radians);

// Scale animations of pop-out menus; the caller sets `from` and `to`.
Animation PopAnimationSpringPopMenuAnimation();
Animation PopAnimationPopMenuHideAnimation();

// Dialogs.
Animation PopAnimationScaleFrom90To100Animation();
Animation PopAnimationScaleFrom100To90Animation();
Animation PopAnimationScaleFrom0To100Animation();
Animation PopAnimationScaleFrom100To0Animation();

} // namespace pelio::PLVPopUitl

namespace pelio {

class View;

// Tilts the view about its bottom edge, in place of whatever transform it had. It can be called inside `animate`.
void rotateViewAroundBottomEdge(View* view, double radians);

} // namespace pelio
