#pragma once

#include <optional>

namespace pelio {

// The physics of scrolling along one axis: following a finger, coasting, bouncing and gliding to a target.
class ScrollAxis {
public:
    // How far content coasts: this many seconds at its starting speed.
    static constexpr double kCoastingTime = 0.5;

    // `stretch` is the most that the content can be pulled beyond an edge; 0 does not bounce.
    void setLimits(double minimum, double maximum, double stretch);

    // Where the content lies after the finger has moved it on by `distance`, with the resistance beyond the edges.
    double dragged(double position, double distance) const;

    void coast(double position, double velocity);
    void glide(double position, double velocity, double target);
    void stop(double position);
    void advance(double seconds);

    bool isMoving() const { return m_moving; }
    bool isBeyondEdge() const { return m_position != clamped(m_position); }
    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    double destination() const { return m_target.value_or(m_position); }

private:
    double clamped(double position) const;
    void springTo(double target, double frequency, double seconds);

    double m_minimum = 0;
    double m_maximum = 0;
    double m_stretch = 0;

    double m_position = 0;
    double m_velocity = 0;
    std::optional<double> m_target;
    bool m_moving = false;
    bool m_bouncing = false;
};

} // namespace pelio
