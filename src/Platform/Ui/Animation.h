#pragma once

#include "Platform/System/Clock.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

namespace pelio {

enum class Curve { Linear, EaseIn, EaseOut, EaseInOut };
double eased(Curve curve, double progress);

constexpr int kRepeatForever = -1;

// Runs exactly once unless its owner has gone; `finished` is false when the animation was replaced or removed.
using AnimationCompletion = std::function<void(bool finished)>;

// --- Animated changes ---

struct Timing {
    Duration duration{250};
    Duration delay{0};
    Curve curve = Curve::EaseInOut;
    // Above 0 a spring that settles within the duration replaces the curve: 1 does not overshoot, less does.
    double springDamping = 0;
    double springVelocity = 0; // whole distances a second
    int repeatCount = 1;
    bool autoreverses = false; // each repeat goes there and back
    // Otherwise the changed views swallow touches, without acting on them, from now until the end.
    bool allowsTouches = false;

    Duration total() const;
    double progressAt(Duration elapsed) const;
};

// Runs `changes` now. The frames, bounds origins, alphas, transforms, background colours, corner radii and stroke ends
// that it sets have their new values at once, and the screen follows from what it shows. Setting one of them again
// ends its part of the animation.
//
//     animate({.duration = 300ms, .curve = Curve::EaseOut}, [&] { panel->setY(top); }, this, [this](bool) { ... });
void animate(const Timing& timing, const std::function<void()>& changes, QObject* owner = nullptr,
             AnimationCompletion completion = {});
void animate(Duration duration, const std::function<void()>& changes, QObject* owner = nullptr,
             AnimationCompletion completion = {});
// Inside `animate`: these changes show at once.
void withoutAnimation(const std::function<void()>& changes);

// Animates anything else: `step` gets the eased progress on every frame, and the end value last. Starting again,
// `stop` or destroying the animator ends the animation without its completion.
class ValueAnimator : public QObject {
public:
    ~ValueAnimator() override;

    void start(const Timing& timing, std::function<void(double progress)> step, std::function<void()> completion = {});
    // For an answer to input: the first step is made at once, as far on as it will be when its frame is seen, so that
    // the very next frame shows the movement under way rather than where it starts. It ends a frame sooner.
    void startAtOnce(const Timing& timing, std::function<void(double progress)> step,
                     std::function<void()> completion = {});
    void stop();
    bool isRunning() const { return m_running; }

private:
    void begin(const Timing& timing, Duration ahead, std::function<void(double)> step,
               std::function<void()> completion);

    Timer m_frames;
    Timer m_lastFrame;
    int m_generation = 0;
    bool m_ends = true;
    bool m_running = false;
};

// --- Keyed animations: View::addAnimation ---

enum class Property {
    Position,  // point: where the anchor point lies in the superview
    PositionX, // number
    PositionY, // number
    Size,      // size, grown around the anchor point
    Alpha,
    Scale, // one number for both axes, or a size
    ScaleX,
    ScaleY,
    Rotation,
    RotationX,
    RotationY,
    Translation, // point
    TranslationX,
    TranslationY,
    CornerRadius,
    BorderWidth,
    StrokeEnd, // of a ShapeView
};

// A number, a point or a size.
struct AnimationValue {
    AnimationValue(double number = 0) : x(number), y(number) {}
    AnimationValue(QPointF point) : x(point.x()), y(point.y()) {}
    AnimationValue(QSizeF size) : x(size.width()), y(size.height()) {}
    double x;
    double y;
};

// A mass on a spring. Damping beyond the critical counts as critical, since more would only make it creep.
struct Spring {
    double mass = 1;
    double stiffness = 340;
    double damping = 26;

    // By feel: the angular frequency is 10 + 0.7 * speed and the damping ratio 1 / (1 + bounciness / 10). A tension
    // replaces the stiffness that follows from that, and a friction the damping.
    struct Feel {
        double bounciness = 4;
        double speed = 12;
        std::optional<double> tension{};
        std::optional<double> friction{};
    };
    static Spring withFeel(const Feel& feel);

    Duration settlingTime() const; // until a thousandth of the way is left
    // The distance from the rest position after `seconds`, given the distance and the velocity at the start.
    double displacement(double seconds, double distance, double velocity) const;
};

// One property's way. It follows `path` if there is one, else `values`, else goes from `from` to `to`, by `spring` if
// there is one. The view swallows no touches meanwhile.
//
//     button->addAnimation("press", {.property = Property::Scale, .to = 1, .spring = Spring::withFeel({18})});
//     field->addAnimation("shake", {.property = Property::TranslationX, .values = {-2, 2}, .duration = 87ms,
//                                   .repeatCount = 3, .autoreverses = true, .keepsEndValue = false});
struct Animation {
    Property property = Property::Alpha;
    std::optional<AnimationValue> from{}; // none: what is shown when the delay is over
    std::optional<AnimationValue> to{};   // none: the view's own value
    QList<AnimationValue> values{};       // key frames
    QList<double> keyTimes{};             // 0 to 1, one for each value; none: evenly spread
    QPainterPath path{};                  // for Position and Translation, at an even pace
    std::optional<Spring> spring{};       // lasts until it has settled, whatever the duration
    AnimationValue velocity{};            // of the spring at its start, in the property's units a second

    Duration duration{400};
    Duration delay{0};
    Curve curve = Curve::EaseInOut; // over the whole way, also for key frames
    // One for each stretch between two key frames, in place of `curve`: a bounce that rises fast and falls slowly.
    QList<Curve> keyCurves{};
    int repeatCount = 1;
    bool autoreverses = false;
    bool additive = false;     // the values are added to the view's own, which does not change
    bool keepsEndValue = true; // false: only the screen changes, and shows the view's own value again afterwards

    QPointer<QObject> owner{}; // of the completion; none: the view
    AnimationCompletion completion{};
};

} // namespace pelio
