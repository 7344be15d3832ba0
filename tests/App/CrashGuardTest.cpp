/*
 * Checks that the crash guard passes crashes on and steps aside for a fresh release. Handlers
 * belong to the whole process and a crash ends it, so the crashes happen in forked children. Each
 * handler leaves with its own exit code, by which the parent knows which one ran.
 */
#include "App/Launch/CrashGuard.h"
#include "App/Update/PLVUpgrateManager.h"
#include "App/Update/Versions.h"
#include "Platform/System/Clock.h"
#include "support/TestSupport.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace pelio::test {
namespace {

constexpr int kEarlierHandlerRan = 42;

int exitCodeOfChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        // Not `exit`, which would run the exit handlers and flush the buffers copied from the
        // parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and gives -1, which matches no handler.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(CrashGuard, HandsACrashOnToTheEarlierHandler) {
    EXPECT_EQ(exitCodeOfChild([] {
                  std::signal(SIGSEGV, [](int) { _exit(kEarlierHandlerRan); });
                  installCrashGuard();
                  // Installing twice must not lose the way to the earlier handler.
                  installCrashGuard();
                  std::raise(SIGSEGV);
              }),
              kEarlierHandlerRan);
    EXPECT_EQ(exitCodeOfChild([] {
                  std::set_terminate([] { _exit(kEarlierHandlerRan); });
                  installCrashGuard();
                  installUncaughtExceptionReporter();
                  std::terminate();
              }),
              kEarlierHandlerRan);
}

TEST(CrashGuard, StepsAsideForABuildReleasedInTheLastSixHours) {
    constexpr int kLaterHandlerRan = 7;
    const auto crashAfterReleaseCheck = [](int hoursAgo) {
        return exitCodeOfChild([hoursAgo] {
            std::signal(SIGSEGV, [](int) { _exit(kEarlierHandlerRan); });
            installCrashGuard();
            std::signal(SIGSEGV, [](int) { _exit(kLaterHandlerRan); });
            auto& store = PLVUpgrateManager::sharedInstance();
            store.setUpdateVersion(bundleVersion());
            // Five hours ago is inside the limit of six: the guard goes and the earlier handler
            // returns. At seven it stays, and the handler set last runs. That its code is also 7
            // has nothing to do with the hours.
            store.setReleaseDate(Clock::now().toUTC().addSecs(-hoursAgo * 3600).toString(Qt::ISODate));
            crashGuardReleaseCheck();
            std::raise(SIGSEGV);
        });
    };
    // Removing the guard also takes away the handler that came after it.
    EXPECT_EQ(crashAfterReleaseCheck(5), kEarlierHandlerRan);
    EXPECT_EQ(crashAfterReleaseCheck(7), kLaterHandlerRan);
}

} // namespace pelio::test
