#include "Shared/Pop/PLVAnimationManager.h"

#include "Platform/System/Result.h"
#include "Platform/Ui/View.h"

#include <cmath>

namespace pelio {
namespace {

using Manager = PLVAnimationManager;

constexpr Transform kUpright{.perspective = -1 / Manager::MultiWindows_Animation_Prospective};

Animation easeOut(Property property, Duration delay, Duration duration, double from, double to) {
    return {
        .property = property, .from = from, .to = to, .duration = duration, .delay = delay, .curve = Curve::EaseOut};
}

// A transform has no depth, so a view that stands further back is drawn as much smaller as the viewer would see it.
Transform setBack(double depth, double shift, double angle) {
    const double scale = 1 / (1 + depth / Manager::MultiWindows_Animation_Prospective);
    return {.scaleX = scale,
            .scaleY = scale,
            .rotationX = angle,
            .translation = {0, shift * scale},
            .perspective = kUpright.perspective};
}

Transform tilted(const View& view, double angle) {
    const double half = view.height() / 2;
    return setBack(half * std::sin(angle), half * (1 - std::cos(angle)), angle);
}

Transform sunk(const View& view, double angle) {
    return setBack(view.height() * std::sin(angle), Manager::MultiWindows_Animation_Top_Margin, 0);
}

void moveThroughTilt(View* view, double angle, const Transform& from, const Transform& to,
                     Manager::Completion completion) {
    view->setTransform(from);
    const auto finish = [view, to, completion = std::move(completion)](bool finished) {
        // The way back may have begun meanwhile, and must not be undone.
        if (!finished)
            return complete(completion);
        animate(
            Manager::MultiWindows_Animation_Move_Time, [&] { view->setTransform(to); }, view,
            [completion](bool) { complete(completion); });
    };
    animate(
        Manager::MultiWindows_Animation_Rotate_Time, [&] { view->setTransform(tilted(*view, angle)); }, view, finish);
}

} // namespace

Animation PLVAnimationManager::scaleSizeAnimationWithBeginTime(Duration beginTime, Duration duration, double from,
                                                               double to) {
    return easeOut(Property::Scale, beginTime, duration, from, to);
}

Animation PLVAnimationManager::rotationAnimationWithBeginTime(Duration beginTime, Duration duration, double from,
                                                              double to) {
    return easeOut(Property::Rotation, beginTime, duration, from, to);
}

Animation PLVAnimationManager::alphaAnimationWithBeginTime(Duration beginTime, Duration duration, double from,
                                                           double to) {
    return easeOut(Property::Alpha, beginTime, duration, from, to);
}

void PLVAnimationManager::hiddenViewAnimationWithLayer(View* view, double rotateAngle, Completion completion) {
    if (view->superview() && !view->subviews().isEmpty())
        view->superview()->setBackgroundColor(Qt::black);
    moveThroughTilt(view, rotateAngle, kUpright, sunk(*view, rotateAngle), std::move(completion));
}

void PLVAnimationManager::showViewAnimationWithLayer(View* view, double rotateAngle, Completion completion) {
    moveThroughTilt(view, rotateAngle, sunk(*view, rotateAngle), kUpright, std::move(completion));
}

} // namespace pelio
