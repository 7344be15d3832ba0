/*
 * Builds ease-out animations for single properties, and runs a two-step tilt that pushes a view
 * back or brings it forward again. Hiding and showing share moveThrough: it puts the view at a
 * start transform, turns it to a tilted one and then moves it to the end transform. The two
 * directions differ in which of upright and sunk is the start and which the end. Distances and
 * times come from the manager the run was started on.
 */
#include "Shared/Pop/PLVAnimationManager.h"

#include "Platform/System/Result.h"
#include "Platform/Ui/View.h"

#include <cmath>

namespace pelio {
namespace {

Animation easeOut(Property property, Duration delay, Duration duration, AnimationValue from, AnimationValue to) {
    return {
        .property = property, .from = from, .to = to, .duration = duration, .delay = delay, .curve = Curve::EaseOut};
}

// The two steps, with the tuning they were started with.
class Tilt {
public:
    explicit Tilt(const PLVAnimationManager& manager) : m_manager(manager) {}

    Transform upright() const { return {.perspective = -1 / m_manager.MultiWindows_Animation_Prospective()}; }

    // Turning about the centre brings the bottom edge forward by half * sin and lifts it by half *
    // (1 - cos). The depth and the shift make up for both, so that edge stays put. At height 800
    // and 10 degrees they are 69.5 and 6.1, the shift before scaling.
    Transform tilted(const View& view, double angle) const {
        const double half = view.height() / 2;
        return setBack(half * std::sin(angle), half * (1 - std::cos(angle)), angle);
    }

    Transform sunk(const View& view, double angle) const {
        return setBack(view.height() * std::sin(angle), m_manager.MultiWindows_Animation_Top_Margin(), 0);
    }

    void moveThrough(View* view, double angle, const Transform& from, const Transform& to,
                     PLVAnimationManager::Completion completion) const {
        view->setTransform(from);
        // The Tilt is a local of the caller and is gone when this runs, so the end transform and
        // the move time are copied in.
        const auto finish = [view, to, moveTime = m_manager.MultiWindows_Animation_Move_Time(),
                             completion = std::move(completion)](bool finished) {
            // The way back may have begun meanwhile, and must not be undone.
            if (!finished)
                return complete(completion, true);
            animate(
                moveTime, [&] { view->setTransform(to); }, view, [completion](bool) { complete(completion, true); });
        };
        animate(
            m_manager.MultiWindows_Animation_Rotate_Time(), [&] { view->setTransform(tilted(*view, angle)); }, view,
            finish);
    }

private:
    // A transform has no depth, so a view that stands further back is drawn as much smaller as the viewer would see it.
    Transform setBack(double depth, double shift, double angle) const {
        // With a distance of 500, a depth of 500 draws the view at half its size. The distance
        // must not be 0.
        const double scale = 1 / (1 + depth / m_manager.MultiWindows_Animation_Prospective());
        return {.scaleX = scale,
                .scaleY = scale,
                .rotationX = angle,
                .translation = {0, shift * scale},
                .perspective = upright().perspective};
    }

    const PLVAnimationManager& m_manager;
};

} // namespace

PLVAnimationManager& PLVAnimationManager::sharedInstance() {
    // Never deleted, so references to it hold until the process ends.
    static auto* const instance = new PLVAnimationManager;
    return *instance;
}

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

// Animates the width of the border, not that of the view.
Animation PLVAnimationManager::boardWidthAnimationWithBeginTime(Duration beginTime, Duration duration, double from,
                                                                double to) {
    return easeOut(Property::BorderWidth, beginTime, duration, from, to);
}

Animation PLVAnimationManager::positionAnimationWithBeginTime(Duration beginTime, Duration duration, QPointF from,
                                                              QPointF to) {
    return easeOut(Property::Position, beginTime, duration, from, to);
}

void PLVAnimationManager::hiddenViewAnimationWithLayer(View* view, double rotateAngle, Completion completion) const {
    if (view->superview() && !view->subviews().isEmpty())
        view->superview()->setBackgroundColor(Qt::black);
    const Tilt tilt(*this);
    tilt.moveThrough(view, rotateAngle, tilt.upright(), tilt.sunk(*view, rotateAngle), std::move(completion));
}

// The view is put at the sunk transform first, wherever it stands. The angle and the tuning must
// therefore be those it was hidden with, or it jumps before it moves.
void PLVAnimationManager::showViewAnimationWithLayer(View* view, double rotateAngle, Completion completion) const {
    const Tilt tilt(*this);
    tilt.moveThrough(view, rotateAngle, tilt.sunk(*view, rotateAngle), tilt.upright(), std::move(completion));
}

} // namespace pelio
