#pragma once

#include "Platform/System/Clock.h"

#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

// Every test runs in a process of its own, offscreen, in Chinese, on Wi-Fi, with a fresh data directory and a clock
// that stands still until the test moves it.
namespace pelio::test {

// Handles the events that are waiting, deferred deletions included. No time passes.
void pump();
// Lets workers and transfers finish without moving the clock. Gives up quietly on a transfer that the server holds.
void settle();
// Moves the clock, frame by frame at first, handling events on the way. Does not wait for workers or transfers.
void step(Duration duration);

// Handles events until `condition` holds. The clock runs fast while nothing else is under way and crawls while workers
// or transfers are, so no time-out fires because the machine is slow. False after `limit` on the app's clock.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition, Duration limit = 20s);
// The same with the clock standing still.
[[nodiscard]] bool waitWithoutTime(const std::function<bool()>& condition);
// Moves the clock by `duration` in slices, handling events for `realPause` of real time before each, so that what the
// server sends at its own pace (a reply that trickles in) keeps arriving while the app's time goes on. Stops early once
// `until` holds.
void stepAlongRealTime(Duration duration, Duration slice, Duration realPause, const std::function<bool()>& until = {});

// A path in this test's own directory, beside the app's data.
QString scratchPath(const QString& name);
// Writes a file there and gives its path.
QString scratchFile(const QString& name, const QByteArray& content);

// Restarts. A test that needs them is written as a series of runs:
//
//     TEST(Shelf, KeepsItsBooks) {
//         launches({[] { ...add a book... }, [] { ...it is still there... }});
//     }
//
// Each run gets a new process on the same data and scratch directories, and ends abruptly, like a killed app, unless
// it calls LifeCycle::terminate(). The code before launches() runs in every process, so keep set-up inside the runs.
void launches(const std::vector<std::function<void()>>& runs);

} // namespace pelio::test

#define ASSERT_EVENTUALLY(...) ASSERT_TRUE(::pelio::test::waitFor([&] { return static_cast<bool>(__VA_ARGS__); }))
#define EXPECT_EVENTUALLY(...) EXPECT_TRUE(::pelio::test::waitFor([&] { return static_cast<bool>(__VA_ARGS__); }))

void PrintTo(const QString& text, std::ostream* stream);
void PrintTo(const QByteArray& bytes, std::ostream* stream);
