/*
 * Supplies the time and runs delayed and repeating steps against it, on a clock that can be frozen
 * and moved by hand. One schedule holds all entries in order of due time and wakes through a
 * single QTimer set for the earliest. While frozen, uptime stands still until advance() walks it
 * from one due entry to the next. The date is derived from the same uptime plus a shift, so both
 * move together. The schedule has no lock and belongs to one thread, whereas the clock values are
 * atomic.
 */
#include "Platform/System/Clock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace pelio {
namespace {

// Real uptime is never negative, so -1 cannot be mistaken for a frozen value.
constexpr qint64 kRunning = -1;
std::atomic<qint64> frozenUptime{kRunning};
std::atomic<qint64> frozenDateAtStart{0};
std::atomic<qint64> dateShift{0};

qint64 realUptime() {
    // Uptime counts from the first call, on a clock that changes to the system date do not affect.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start).count();
}

qint64 unshiftedDate() {
    return Clock::isFrozen() ? frozenDateAtStart + frozenUptime : QDateTime::currentMSecsSinceEpoch();
}

class Schedule {
public:
    static Schedule& instance() {
        // Never destroyed, so timers can still be cancelled while other statics are being torn
        // down.
        static auto* schedule = new Schedule;
        return *schedule;
    }

    Timer add(Duration due, Duration interval, const QObject* owner, std::function<void()> step) {
        // Without an owner the step never runs and the returned timer is inactive.
        if (!owner)
            return {};
        const quint64 id = ++m_lastId;
        const auto ownerGone = QObject::connect(owner, &QObject::destroyed, [this, id] { remove(id); });
        m_due[id] = due;
        m_entries[{due, id}] = {interval, owner, ownerGone, std::make_shared<std::function<void()>>(std::move(step))};
        arm();
        return Timer(id);
    }

    void remove(quint64 id) {
        // An id that has already run or been cancelled is not found, so removing twice does no
        // harm.
        const auto due = m_due.extract(id);
        if (due.empty())
            return;
        // The step's captures are released only after the lists are in order: their destructors may cancel timers.
        const auto entry = m_entries.extract({due.mapped(), id});
        QObject::disconnect(entry.mapped().ownerGone);
    }

    bool contains(quint64 id) const { return m_due.contains(id); }

    void runDue(Duration until) {
        // Looks up the earliest entry afresh each time, because a step may add or cancel others;
        // those it adds within the span still run.
        while (!m_entries.empty() && m_entries.begin()->first.first <= until) {
            const auto [due, id] = m_entries.begin()->first;
            // The copy shares ownership of the step, which therefore survives if it cancels its
            // own timer while running.
            const Entry entry = m_entries.begin()->second;
            if (Clock::isFrozen())
                frozenUptime = std::max<qint64>(frozenUptime, due.count());
            // Settled before the step runs, so a step can cancel its repetition and a one-shot
            // timer already counts as inactive.
            if (entry.interval > 0ms)
                repeat(id, due, entry.interval);
            else
                remove(id);
            if (entry.owner)
                (*entry.step)();
        }
        arm();
    }

private:
    struct Entry {
        Duration interval;
        QPointer<const QObject> owner;
        QMetaObject::Connection ownerGone;
        std::shared_ptr<std::function<void()>> step;
    };

    Schedule() {
        m_wakeUp.setSingleShot(true);
        m_wakeUp.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_wakeUp, &QTimer::timeout, [this] { runDue(Clock::uptime()); });
    }

    // Beats that were missed are skipped, not made up for.
    void repeat(quint64 id, Duration due, Duration interval) {
        auto entry = m_entries.extract({due, id});
        // Due at 1000 with an interval of 100 and run at 1350, the next beat is 1400, still on the
        // original grid.
        const Duration next = due + interval * ((Clock::uptime() - due) / interval + 1);
        entry.key() = {next, id};
        m_due[id] = next;
        m_entries.insert(std::move(entry));
    }

    void arm() {
        const Duration wait = m_entries.empty() ? Duration::max() : m_entries.begin()->first.first - Clock::uptime();
        // While frozen, only entries already due are left to the event loop; later ones wait for
        // advance(). The upper limit keeps the wait within QTimer's range, and waking early merely
        // arms it again.
        if (m_entries.empty() || (Clock::isFrozen() && wait > 0ms))
            m_wakeUp.stop();
        else
            m_wakeUp.start(std::clamp<Duration>(wait, 0ms, 1h));
    }

    std::map<std::pair<Duration, quint64>, Entry> m_entries;
    // Finds the due time for an id, which is needed to build the key of m_entries. Both must
    // change together.
    std::unordered_map<quint64, Duration> m_due;
    quint64 m_lastId = 0;
    QTimer m_wakeUp;
};

} // namespace

Timer::Timer(Timer&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
    // Taken out before the cancel, so assigning a timer to itself keeps it running.
    const quint64 id = std::exchange(other.m_id, 0);
    cancel();
    m_id = id;
    return *this;
}

void Timer::cancel() {
    if (m_id)
        Schedule::instance().remove(std::exchange(m_id, 0));
}

bool Timer::isActive() const {
    return m_id && Schedule::instance().contains(m_id);
}

Timer after(Duration delay, const QObject* owner, std::function<void()> step) {
    return Schedule::instance().add(Clock::uptime() + std::max(delay, 0ms), 0ms, owner, std::move(step));
}

Timer every(Duration interval, const QObject* owner, std::function<void()> step) {
    // An interval of zero would mark the entry as a one-shot.
    interval = std::max(interval, 1ms);
    return Schedule::instance().add(Clock::uptime() + interval, interval, owner, std::move(step));
}

Timer everyFrame(const QObject* owner, std::function<void()> step) {
    // Rounds up to the next multiple of the frame interval, so all frame timers beat together
    // whenever they were started.
    const Duration nextFrame = (Clock::uptime() / kFrameInterval + 1) * kFrameInterval;
    return Schedule::instance().add(nextFrame, kFrameInterval, owner, std::move(step));
}

Duration Clock::uptime() {
    const qint64 frozen = frozenUptime;
    return Duration(frozen == kRunning ? realUptime() : frozen);
}

qint64 Clock::millisecondsSinceEpoch() {
    return unshiftedDate() + dateShift;
}

qint64 Clock::secondsSinceEpoch() {
    return millisecondsSinceEpoch() / 1000;
}

QDateTime Clock::now() {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch());
}

void Clock::freeze() {
    if (isFrozen())
        return;
    const qint64 uptime = realUptime();
    // The date at uptime zero, stored before frozenUptime so that a thread which sees the clock
    // frozen also finds its date.
    frozenDateAtStart = QDateTime::currentMSecsSinceEpoch() - uptime;
    frozenUptime = uptime;
}

bool Clock::isFrozen() {
    return frozenUptime != kRunning;
}

void Clock::advance(Duration duration) {
    freeze();
    const Duration until = uptime() + duration;
    Schedule::instance().runDue(until);
    // A step may itself have advanced the clock further; the maximum keeps it from going back.
    frozenUptime = std::max<qint64>(frozenUptime, until.count());
}

void Clock::setNow(const QDateTime& date) {
    // Measured from the unshifted date, so repeated calls do not add up. Uptime and timers are
    // unaffected, and the date runs on from the new value.
    dateShift = date.toMSecsSinceEpoch() - unshiftedDate();
}

} // namespace pelio
