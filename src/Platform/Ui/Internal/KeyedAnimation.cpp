/*
 * Turns a moment in time into channel values for one property. The constructor fixes the start
 * and, for a spring, the length; begin() settles the ends that the Animation left open, so it has
 * to run before apply() or applyEnd() can use them. apply() goes from elapsed time to progress,
 * from there to a value in valueAt(), and through write() into the caller's channels. Values
 * travel as pairs, even for a property of one number.
 */
#include "Platform/Ui/Internal/KeyedAnimation.h"

#include <cmath>

namespace pelio {
namespace {

QPointF pairOf(const AnimationValue& value) {
    return {value.x, value.y};
}

// The channels that hold a property; a property of one number names its channel twice.
std::pair<Channel::Id, Channel::Id> channelsOf(Property property) {
    const auto one = [](Channel::Id id) { return std::pair(id, id); };
    switch (property) {
    case Property::Position:
        return {Channel::X, Channel::Y};
    case Property::PositionX:
        return one(Channel::X);
    case Property::PositionY:
        return one(Channel::Y);
    case Property::Size:
        return {Channel::Width, Channel::Height};
    case Property::Alpha:
        return one(Channel::Alpha);
    case Property::Scale:
        return {Channel::ScaleX, Channel::ScaleY};
    case Property::ScaleX:
        return one(Channel::ScaleX);
    case Property::ScaleY:
        return one(Channel::ScaleY);
    case Property::Rotation:
        return one(Channel::Rotation);
    case Property::RotationX:
        return one(Channel::RotationX);
    case Property::RotationY:
        return one(Channel::RotationY);
    case Property::Translation:
        return {Channel::TranslationX, Channel::TranslationY};
    case Property::TranslationX:
        return one(Channel::TranslationX);
    case Property::TranslationY:
        return one(Channel::TranslationY);
    case Property::CornerRadius:
        return one(Channel::CornerRadius);
    case Property::BorderWidth:
        return one(Channel::BorderWidth);
    case Property::StrokeEnd:
        break;
    }
    return one(Channel::StrokeEnd);
}

// The channels hold the frame's corner, while a position is that of the anchor point.
double anchorOffset(Channel::Id id, const Channel::Values& values, QPointF anchor) {
    // With X at 10, a width of 100 and an anchor of 0.5, the offset is 50 and the position reads
    // 60.
    if (id == Channel::X)
        return anchor.x() * values[Channel::Width];
    if (id == Channel::Y)
        return anchor.y() * values[Channel::Height];
    return 0;
}

} // namespace

KeyedAnimation::KeyedAnimation(QString key, Animation animation, QObject* view, Duration now)
    : m_key(std::move(key)), m_animation(std::move(animation)), m_start(now + m_animation.delay) {
    if (!m_animation.owner)
        m_animation.owner = view;
    // The spring decides how long it runs; a duration given beside it is dropped.
    if (m_animation.spring)
        m_animation.duration = m_animation.spring->settlingTime();
}

Duration KeyedAnimation::end() const {
    // A repeat count of 0 still plays once. 200 ms played 3 times with autoreverses ends 1200 ms
    // after the start.
    return m_start + m_animation.duration * std::max(m_animation.repeatCount, 1) * (m_animation.autoreverses ? 2 : 1);
}

void KeyedAnimation::begin(const Channel::Values& shown, const Channel::Values& own, QPointF anchor) {
    const bool additive = m_animation.additive;
    // The open ends of an additive animation are zero, as its values are offsets; any other runs
    // from what is shown to the view's own value.
    m_from = m_animation.from ? pairOf(*m_animation.from) : additive ? QPointF() : read(shown, anchor);
    m_to = m_animation.to ? pairOf(*m_animation.to) : additive ? QPointF() : read(own, anchor);
    m_begun = true;
}

void KeyedAnimation::apply(Duration now, Channel::Values& values, QPointF anchor) const {
    // Springs and key curves do their shaping further down, in valueAt() and keyFrameAt(), so
    // progress stays linear here; a curve on top would ease twice.
    const Timing timing{.duration = m_animation.duration,
                        .curve = m_animation.spring || hasKeyCurves() ? Curve::Linear : m_animation.curve,
                        .repeatCount = m_animation.repeatCount,
                        .autoreverses = m_animation.autoreverses};
    const QPointF value = valueAt(timing.progressAt(now - m_start));
    // An additive value lands on whatever the channels hold by now, so the order in which
    // animations are applied matters.
    write(m_animation.additive ? read(values, anchor) + value : value, values, anchor);
}

void KeyedAnimation::applyEnd(Channel::Values& values, QPointF anchor) const {
    // With autoreverses the run ends where it began, hence progress 0.
    write(valueAt(m_animation.autoreverses ? 0 : 1), values, anchor);
}

std::function<void()> KeyedAnimation::completion(bool finished) const {
    // Captures copies and not `this`, and looks at the owner when called, not when made.
    return [owner = m_animation.owner, completion = m_animation.completion, finished] {
        if (owner && completion)
            completion(finished);
    };
}

QPointF KeyedAnimation::read(const Channel::Values& values, QPointF anchor) const {
    const auto [first, second] = channelsOf(m_animation.property);
    return {values[first] + anchorOffset(first, values, anchor), values[second] + anchorOffset(second, values, anchor)};
}

void KeyedAnimation::write(QPointF value, Channel::Values& values, QPointF anchor) const {
    // Resizing keeps the anchor point still. This needs the old size, so it comes before the new
    // one is written: growing from 100 to 200 wide with an anchor of 0.5 moves X by -50.
    if (m_animation.property == Property::Size) {
        values[Channel::X] -= (value.x() - values[Channel::Width]) * anchor.x();
        values[Channel::Y] -= (value.y() - values[Channel::Height]) * anchor.y();
    }
    const auto [first, second] = channelsOf(m_animation.property);
    // The first channel is written last: where both are the same one, x() has to win.
    values[second] = value.y() - anchorOffset(second, values, anchor);
    values[first] = value.x() - anchorOffset(first, values, anchor);
}

QPointF KeyedAnimation::valueAt(double progress) const {
    // A path goes before key values, and those before the two ends. Progress is a share of the
    // path's length, which percentAtLength() turns into Qt's own, uneven percent.
    if (const QPainterPath& path = m_animation.path; !path.isEmpty())
        return progress >= 1 ? path.currentPosition()
                             : path.pointAtPercent(path.percentAtLength(progress * path.length()));
    if (!m_animation.values.isEmpty())
        return keyFrameAt(progress);
    if (progress >= 1)
        return m_to;

    const QPointF distance = m_from - m_to;
    if (const auto& spring = m_animation.spring) {
        // The duration is the settling time here, so linear progress converts straight back to
        // elapsed seconds.
        const double seconds = progress * toSeconds(m_animation.duration);
        return m_to + QPointF(spring->displacement(seconds, distance.x(), m_animation.velocity.x),
                              spring->displacement(seconds, distance.y(), m_animation.velocity.y));
    }
    return m_from - distance * progress;
}

QPointF KeyedAnimation::keyFrameAt(double progress) const {
    const QList<AnimationValue>& values = m_animation.values;
    const qsizetype last = values.size() - 1;
    const auto timeOf = [&](qsizetype index) {
        // Key times that are missing are spread evenly: three values fall at 0, 0.5 and 1. A
        // single value never gets here, so there is no division by zero.
        return m_animation.keyTimes.value(index, static_cast<double>(index) / static_cast<double>(last));
    };

    for (qsizetype next = 1; next <= last; ++next) {
        if (progress >= timeOf(next))
            continue;
        const double span = timeOf(next) - timeOf(next - 1);
        // Before the first key time the share stays 0, which holds the first value. With even
        // times for three values, progress 0.75 is halfway from the second to the third.
        double share = span > 0 ? std::max(0.0, progress - timeOf(next - 1)) / span : 0;
        if (hasKeyCurves())
            share = eased(m_animation.keyCurves.value(next - 1, Curve::Linear), share);
        return pairOf(values[next - 1]) * (1 - share) + pairOf(values[next]) * share;
    }
    return pairOf(values.last());
}

} // namespace pelio
