/*
 * Handles Qt's events by hand around a clock that only moves when told to. The waits are loops
 * around pump(): settle() and waitWithoutTime() repeat it in real time with the clock still,
 * step() alternates it with advances of the clock, and waitFor() combines the two. Where a loop
 * depends on workers, a real-time deadline ends it.
 */
#include "support/TestSupport.h"

#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace pelio::test {
namespace {

// Real time, and only reached by a test that is failing or a transfer that the server holds.
constexpr auto kPatience = 60s;
constexpr auto kSettlePatience = 5s;

void yieldToWorkers() {
    QThread::usleep(500);
}

} // namespace

void pump() {
    // Handlers and deletions can post new events, which the later rounds pick up.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        // processEvents() alone leaves deferred deletions pending when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void settle() {
    const QDeadlineTimer deadline(kSettlePatience);
    for (pump(); !Activity::isIdle() && !deadline.hasExpired(); pump())
        yieldToWorkers();
}

void step(Duration duration) {
    constexpr auto kFineSpan = 5s;
    constexpr auto kCoarseStep = 500ms;
    pump();
    for (Duration passed = 0ms; passed < duration;) {
        // For 6 s, the clock goes in single frames until 5 s have passed, then in slices of at
        // most 500 ms. The last slice is cut so that the sum is exact.
        const Duration slice = std::min(duration - passed, passed < kFineSpan ? kFrameInterval : kCoarseStep);
        Clock::advance(slice);
        pump();
        passed += slice;
    }
}

bool waitFor(const std::function<bool()>& condition, Duration limit) {
    constexpr auto kCrawlPause = 100ms;
    const Duration end = Clock::uptime() + limit;
    const QDeadlineTimer deadline(kPatience);
    QDeadlineTimer nextCrawl(kCrawlPause);
    // The condition is tested before the limit, so one that comes true with the last advance still
    // counts.
    for (pump(); !condition(); pump()) {
        if (Clock::uptime() >= end || deadline.hasExpired())
            return false;
        // Idle, the clock gains a frame each round; with work under way, only one for each 100 ms
        // of real time.
        if (Activity::isIdle() || nextCrawl.hasExpired()) {
            Clock::advance(kFrameInterval);
            nextCrawl.setRemainingTime(kCrawlPause);
        }
        yieldToWorkers();
    }
    return true;
}

bool waitWithoutTime(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(kPatience);
    for (pump(); !condition(); pump()) {
        if (deadline.hasExpired())
            return false;
        yieldToWorkers();
    }
    return true;
}

void stepAlongRealTime(Duration duration, Duration slice, Duration realPause, const std::function<bool()>& until) {
    for (Duration passed{0}; passed < duration && !(until && until()); passed += slice) {
        const QDeadlineTimer pause(realPause);
        for (pump(); !pause.hasExpired(); pump())
            yieldToWorkers();
        // 250 ms in slices of 100 ms gives steps of 100, 100 and 50 ms.
        step(std::min(slice, duration - passed));
    }
}

QString scratchPath(const QString& name) {
    return testDirectory() + "/scratch/" + name;
}

QString scratchFile(const QString& name, const QByteArray& content) {
    EXPECT_TRUE(writeFileAtomically(scratchPath(name), content));
    return scratchPath(name);
}

} // namespace pelio::test

// Stands in the global namespace because GoogleTest finds PrintTo through the namespace of the
// argument's type, and Qt's classes are global.
void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* stream) {
    *stream << testing::PrintToString(bytes.toStdString());
}
