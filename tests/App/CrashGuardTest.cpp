#include "App/Launch/CrashGuard.h"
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
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(CrashGuard, HandsACrashOnToTheEarlierHandler) {
    EXPECT_EQ(exitCodeOfChild([] {
                  std::signal(SIGSEGV, [](int) { _exit(kEarlierHandlerRan); });
                  installCrashGuard();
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

} // namespace pelio::test
