#include "Platform/Ui/Internal/ScrollAxis.h"

#include <algorithm>
#include <cmath>

namespace pelio {
namespace {

constexpr double kResistance = 0.55; // how much of the finger's way the content follows just beyond an edge
constexpr double kBounceFrequency = 14;
constexpr double kGlideFrequency = 22;
constexpr double kFastestBounce = 3500;
constexpr double kRestingSpeed = 12;
constexpr double kRestingDistance = 0.3;

} // namespace

void ScrollAxis::setLimits(double minimum, double maximum, double stretch) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_stretch = stretch;
}

double ScrollAxis::clamped(double position) const {
    return std::clamp(position, m_minimum, m_maximum);
}

double ScrollAxis::dragged(double position, double distance) const {
    if (m_stretch <= 0)
        return clamped(position + distance);

    // Working back from what is shown, the content never jumps when the limits change under the finger.
    const double shown = std::min(std::abs(position - clamped(position)), m_stretch * 0.99);
    const double pulled = shown * m_stretch / (kResistance * (m_stretch - shown));
    const double free = clamped(position) + std::copysign(pulled, position - clamped(position)) + distance;

    const double excess = free - clamped(free);
    return clamped(free) + excess * kResistance * m_stretch / (std::abs(excess) * kResistance + m_stretch);
}

void ScrollAxis::coast(double position, double velocity) {
    stop(position);
    const bool headsOutwards = velocity * (position - clamped(position)) > 0;
    m_velocity = headsOutwards ? 0 : velocity;
    m_moving = isBeyondEdge() || std::abs(m_velocity) > kRestingSpeed;
}

void ScrollAxis::glide(double position, double velocity, double target) {
    stop(position);
    const double distance = clamped(target) - position;
    if (distance == 0)
        return;

    // Any faster, and the content would shoot past the target.
    const double fastest = distance * kGlideFrequency;
    m_velocity = std::clamp(velocity, std::min(0.0, fastest), std::max(0.0, fastest));
    m_target = clamped(target);
    m_moving = true;
}

void ScrollAxis::stop(double position) {
    m_position = position;
    m_velocity = 0;
    m_target.reset();
    m_moving = false;
    m_bouncing = false;
}

void ScrollAxis::advance(double seconds) {
    if (!m_moving)
        return;
    if (m_target) {
        springTo(clamped(*m_target), kGlideFrequency, seconds);
        return;
    }
    if (isBeyondEdge()) {
        m_bouncing = true;
        m_velocity = std::clamp(m_velocity, -kFastestBounce, kFastestBounce);
        springTo(clamped(m_position), kBounceFrequency, seconds);
        return;
    }
    // A bounce that finds itself inside, because the content or an inset has grown, must not turn into a flick.
    if (m_bouncing && std::abs(m_velocity) < kFastestBounce / 4) {
        stop(m_position);
        return;
    }

    m_bouncing = false;
    const double decay = std::exp(-seconds / kCoastingTime);
    m_position += m_velocity * kCoastingTime * (1 - decay);
    m_velocity *= decay;
    if (isBeyondEdge() ? m_stretch <= 0 : std::abs(m_velocity) < kRestingSpeed)
        stop(clamped(std::round(m_position)));
}

// One step of a critically damped spring, solved exactly so that a late frame cannot upset it.
void ScrollAxis::springTo(double target, double frequency, double seconds) {
    const double distance = m_position - target;
    const double slope = m_velocity + frequency * distance;
    const double decay = std::exp(-frequency * seconds);
    m_position = target + (distance + slope * seconds) * decay;
    m_velocity = (m_velocity - frequency * slope * seconds) * decay;
    if (std::abs(m_position - target) < kRestingDistance && std::abs(m_velocity) < kRestingSpeed)
        stop(target);
}

} // namespace pelio
