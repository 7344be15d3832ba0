/*
 * Turns elapsed time into progress and hands that to views or callbacks. Timing::progressAt() is
 * the core: it finds the place within delay, repeats and way back, then applies a Bézier curve or
 * a spring. animate() passes view changes to the Animator as a change set, while ValueAnimator
 * calls a step function on each frame itself. Spring holds the motion formula that timed springs
 * use too.
 */
#include "Platform/Ui/Animation.h"

#include "Platform/Ui/Internal/Animator.h"

#include <QEasingCurve>

#include <cmath>

namespace pelio {
namespace {

constexpr double kSmallestDampingRatio = 0.02;

QEasingCurve bezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, {1, 1});
    return curve;
}

// The frequency times the time after which a spring has a thousandth of its way left. The first term is the decay
// alone; the second makes it exact for critical damping.
double settlingPhase(double dampingRatio) {
    // A ratio of 1 gives 9.234 and 0.5 gives about 16.14: the looser the spring, the longer it
    // takes. The ratio must not be 0, which the clamps in the callers ensure.
    return (6.908 + 2.326 * dampingRatio) / dampingRatio;
}

double frequencyOf(const Spring& spring) {
    return std::sqrt(spring.stiffness / spring.mass);
}

double dampingRatioOf(const Spring& spring) {
    // 1 is critical damping. Stiffness 100, mass 1 and damping 10 give 10 / 20 = 0.5. Anything
    // beyond critical is treated as critical.
    return std::clamp(spring.damping / (2 * std::sqrt(spring.stiffness * spring.mass)), kSmallestDampingRatio, 1.0);
}

double springProgress(const Timing& timing, double share) {
    const double seconds = toSeconds(timing.duration);
    const double ratio = std::clamp(timing.springDamping, kSmallestDampingRatio, 1.0);
    // Chooses the spring that settles within the duration: critically damped over 0.5 s, the
    // frequency is 9.234 / 0.5, about 18.5.
    const double frequency = settlingPhase(ratio) / seconds;
    const Spring spring{.stiffness = frequency * frequency, .damping = 2 * ratio * frequency};
    // The spring starts one whole way short of its rest, at -1, so progress begins at 0 and may
    // pass 1 before it settles.
    return 1 + spring.displacement(share * seconds, -1, timing.springVelocity);
}

} // namespace

double eased(Curve curve, double progress) {
    static const QEasingCurve easeIn = bezier({0.42, 0}, {1, 1});
    static const QEasingCurve easeOut = bezier({0, 0}, {0.58, 1});
    static const QEasingCurve easeInOut = bezier({0.42, 0}, {0.58, 1});

    if (progress <= 0 || progress >= 1 || curve == Curve::Linear)
        return std::clamp(progress, 0.0, 1.0);
    return (curve == Curve::EaseIn ? easeIn : curve == Curve::EaseOut ? easeOut : easeInOut).valueForProgress(progress);
}

Duration Timing::total() const {
    // A delay of 0.1 s and a duration of 0.2 s, repeated 3 times with the way back, give 0.1 + 0.2
    // * 3 * 2 = 1.3 s.
    return delay + duration * std::max(repeatCount, 1) * (autoreverses ? 2 : 1);
}

double Timing::progressAt(Duration elapsed) const {
    if (elapsed < delay)
        return 0;
    // Must come before the divisions below, which a duration of 0 would break. An animation that
    // reverses ends where it began, at 0.
    if (duration <= 0ms || (repeatCount != kRepeatForever && elapsed >= total()))
        return autoreverses ? 0 : 1;

    const Duration running = elapsed - delay;
    // Odd rounds lead back. With 200 ms and no delay, 250 ms is in round 1 with 0.25 passed, so
    // the share is 0.75 and the curve is retraced.
    const bool returning = autoreverses && (running / duration) % 2 == 1;
    const double passed = toSeconds(running % duration) / toSeconds(duration);
    const double share = returning ? 1 - passed : passed;
    return springDamping > 0 ? springProgress(*this, share) : eased(curve, share);
}

void animate(const Timing& timing, const std::function<void()>& changes, QObject* owner,
             AnimationCompletion completion) {
    auto set = std::make_shared<ChangeSet>(ChangeSet{.timing = timing, .start = Clock::uptime()});
    if (completion) {
        // Without an owner the guard is processOwner(), which is never deleted, so the completion
        // is not dropped.
        set->completion = [guard = QPointer(owner ? owner : processOwner()), completion](bool finished) {
            if (guard)
                completion(finished);
        };
    }
    Animator::sharedInstance().collect(std::move(set), changes);
}

void animate(Duration duration, const std::function<void()>& changes, QObject* owner, AnimationCompletion completion) {
    animate(Timing{.duration = duration}, changes, owner, std::move(completion));
}

void withoutAnimation(const std::function<void()>& changes) {
    Animator::sharedInstance().collect(nullptr, changes);
}

ValueAnimator::~ValueAnimator() {
    stop();
}

void ValueAnimator::start(const Timing& timing, std::function<void(double)> step, std::function<void()> completion) {
    begin(timing, 0ms, std::move(step), std::move(completion));
}

void ValueAnimator::startAtOnce(const Timing& timing, std::function<void(double)> step,
                                std::function<void()> completion) {
    // Dates the start back by one frame, so that the first step runs within this call and already
    // shows movement.
    begin(timing, kFrameInterval, std::move(step), std::move(completion));
}

void ValueAnimator::begin(const Timing& timing, Duration ahead, std::function<void(double)> step,
                          std::function<void()> completion) {
    // Must come before m_ends changes, as stop() needs the old run's value, and before the
    // generation is captured, as stop() raises it.
    stop();
    m_running = true;
    m_ends = timing.repeatCount != kRepeatForever;

    const auto advance = [=, this, start = Clock::uptime() - ahead, generation = m_generation] {
        // Either callback may restart or delete the animator, and with it this very function.
        const auto [stepNow, completeNow, run] = std::tuple(step, completion, generation);
        const QPointer<ValueAnimator> self(this);
        const Duration elapsed = Clock::uptime() - start;
        const bool over = m_ends && elapsed >= timing.total();

        stepNow(timing.progressAt(elapsed));
        if (!over || !self || self->m_generation != run)
            return;
        // Stopping first lets the completion start a new run, and keeps the other timer from
        // completing this one again.
        self->stop();
        if (completeNow)
            completeNow();
    };

    m_frames = everyFrame(this, advance);
    if (m_ends) {
        // Fires at the end itself instead of on the next frame after it.
        m_lastFrame = after(timing.total() - ahead, this, advance);
        Animator::sharedInstance().valueAnimationStarted();
    }
    if (ahead > 0ms)
        advance();
}

void ValueAnimator::stop() {
    // Only runs with an end were reported as started. m_running keeps a repeated stop from
    // reporting twice.
    if (m_running && m_ends)
        Animator::sharedInstance().valueAnimationEnded();
    m_running = false;
    ++m_generation;
    m_frames.cancel();
    m_lastFrame.cancel();
}

Spring Spring::withFeel(const Feel& feel) {
    // Speed 10 and bounciness 10 give frequency 17 and ratio 0.5, hence stiffness 289 and damping
    // 17. Bounciness 0 is critical damping. A given tension replaces the stiffness but keeps the
    // ratio, unless friction is given too.
    const double frequency = 10 + 0.7 * feel.speed;
    const double ratio = 1 / (1 + feel.bounciness / 10);
    const double stiffness = feel.tension.value_or(frequency * frequency);
    return {.stiffness = stiffness, .damping = feel.friction.value_or(2 * ratio * std::sqrt(stiffness))};
}

Duration Spring::settlingTime() const {
    return fromSeconds(settlingPhase(dampingRatioOf(*this)) / frequencyOf(*this));
}

// The offset from rest after `seconds`, for a spring released at `distance` with `velocity`; at 0
// seconds it is `distance` itself.
double Spring::displacement(double seconds, double distance, double velocity) const {
    const double frequency = frequencyOf(*this);
    const double ratio = dampingRatioOf(*this);
    const double decay = std::exp(-ratio * frequency * seconds);
    const double push = velocity + ratio * frequency * distance;
    // Near critical damping the swing below approaches 0 and would be divided by, so the limit
    // formula takes over.
    if (ratio > 0.9999)
        return decay * (distance + push * seconds);

    const double swing = frequency * std::sqrt(1 - ratio * ratio);
    return decay * (distance * std::cos(swing * seconds) + push / swing * std::sin(swing * seconds));
}

} // namespace pelio
