#pragma once

namespace pelio {

// Takes the fatal signals, on a stack of their own, and uncaught exceptions; at a crash it steps aside and hands on to
// whatever handled them before. Does nothing while it is installed.
void installCrashGuard();
// Restores the handlers from before the guard, which also drops any that were installed after it.
void removeCrashGuard();
// While the running build is the one that the store released less than six hours ago, removes the guard.
void crashGuardReleaseCheck();

// Reports an uncaught exception to the analytics service and then calls the handler that is in place now.
void installUncaughtExceptionReporter();

} // namespace pelio
