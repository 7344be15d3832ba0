#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

class QObject;

namespace pelio {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

constexpr Duration kFrameInterval = 16ms;

constexpr Duration fromSeconds(double seconds) {
    return Duration(static_cast<Duration::rep>(seconds * 1000 + 0.5));
}

constexpr double toSeconds(Duration duration) {
    return static_cast<double>(duration.count()) / 1000;
}

// A handle on a scheduled step. Dropping the handle leaves the step scheduled; assigning to it cancels the earlier
// step.
class Timer {
public:
    Timer() = default;
    explicit Timer(quint64 id) : m_id(id) {}
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;

    void cancel();
    bool isActive() const;

private:
    quint64 m_id = 0;
};

// Scheduled steps belong to the main thread, run in the order they fall due, and are dropped with their owner.
Timer after(Duration delay, const QObject* owner, std::function<void()> step);
Timer every(Duration interval, const QObject* owner, std::function<void()> step);
// Runs once per display frame; all frame steps of one frame see nearly the same time.
Timer everyFrame(const QObject* owner, std::function<void()> step);

// An owner that lives as long as the process, for effects that must not depend on a screen.
QObject* processOwner();

// The one source of time for timers, animations and dates. Reading it is safe on any thread.
namespace Clock {

Duration uptime();
QDateTime now();
qint64 secondsSinceEpoch();
qint64 millisecondsSinceEpoch();

// Stops time from passing by itself; from then on only advance() moves it.
void freeze();
bool isFrozen();
// Moves time on, running each step that falls due at its own moment.
void advance(Duration duration);
// Sets the date without touching timers.
void setNow(const QDateTime& date);

} // namespace Clock
} // namespace pelio
