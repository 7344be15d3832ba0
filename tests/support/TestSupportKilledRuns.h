#pragma once

#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

// Trials in which the app is killed outright: the test runs itself again in a child process, once as the "work" that is
// killed part-way and once as the "check" that starts on the same data afterwards.
namespace pelio::test {

// The environment variable that tells a child run its role; empty in the test that drives the rounds.
inline constexpr const char* kKillRoleVariable = "PELIO_KILL_ROLE";

QString killRole();

// Runs the current test in a child with `role`. The work run's output is dropped, the check's is shown. With
// `killAfterMs` the child is killed unless it has ended by then. A check that does not pass fails the test.
QProcess::ExitStatus runTestAs(const QString& role, std::optional<int> killAfterMs = std::nullopt);

// Rounds of work killed at a random moment between `shortestMs` and `longestMs`, each followed by a check.
// PELIO_KILL_ROUNDS overrides `defaultRounds`. On a loaded machine a run may be killed before it has done anything, so
// while `hasGoneFarEnough` does not hold more rounds follow, up to three times as many.
void killAndCheckInRounds(quint32 seed, int defaultRounds, int shortestMs, int longestMs,
                          const std::function<bool()>& hasGoneFarEnough = {});

} // namespace pelio::test
