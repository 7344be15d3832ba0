/*
 * Starts the current test again in child processes that learn their role from an environment
 * variable. The rest of the environment is passed on, test directory included, so a work run and
 * the check after it see the same data. killAndCheckInRounds() alternates the two and stops at the
 * first failure.
 */
#include "support/TestSupportKilledRuns.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

namespace pelio::test {

namespace {

constexpr int kLongestRunMs = 120000;

} // namespace

QString killRole() {
    return qEnvironmentVariable(kKillRoleVariable);
}

QProcess::ExitStatus runTestAs(const QString& role, std::optional<int> killAfterMs) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kKillRoleVariable, role);
    child.setProcessEnvironment(environment);
    if (role == "work") {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
    } else {
        child.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    child.start(QFile::symLinkTarget("/proc/self/exe"),
                {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name()), "--gtest_brief=1"});
    if (killAfterMs && !child.waitForFinished(*killAfterMs))
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(kLongestRunMs);
    if (role == "check")
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << "the check failed";
    // A child ended by a signal is reported as CrashExit, one that returned by itself as
    // NormalExit; the rounds below tell the two apart by this.
    return child.exitStatus();
}

void killAndCheckInRounds(quint32 seed, int defaultRounds, int shortestMs, int longestMs,
                          const std::function<bool()>& hasGoneFarEnough) {
    constexpr int kMostRoundsFactor = 3;
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("PELIO_KILL_ROUNDS", &ok);
    // An unset or unreadable variable leaves `ok` false and the default in force. A value of 0 is
    // valid and means no rounds.
    const int wanted = ok ? rounds : defaultRounds;
    const auto isDone = [&](int round) {
        // With 5 wanted, the callback is first asked after 5 rounds, and the rounds end after 15
        // whatever it says.
        return round >= wanted && (!hasGoneFarEnough || round >= kMostRoundsFactor * wanted || hasGoneFarEnough());
    };
    // A fixed seed repeats the same series of delays. The upper bound is exclusive: 200 and 900
    // give 200 to 899 ms.
    QRandomGenerator random(seed);
    for (int round = 0; !isDone(round) && !::testing::Test::HasFailure(); ++round) {
        EXPECT_EQ(runTestAs("work", static_cast<int>(random.bounded(shortestMs, longestMs))), QProcess::CrashExit)
            << "the working run ended by itself";
        runTestAs("check");
    }
}

} // namespace pelio::test
