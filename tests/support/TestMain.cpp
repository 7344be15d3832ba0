/*
 * One executable plays three parts here, told apart by environment variables. Without a test
 * directory, main() adds the Supervisor, which starts a child for each chosen test and exits
 * before GoogleTest runs one itself. With the directory set, the process prepares an offscreen
 * app, runs the test it was filtered to and turns the result into its exit code. A test that calls
 * launches() starts further children, which inherit the directory and pick their run by its index.
 */
#include "support/TestMain.h"

#include "Platform/Services/Speech.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Memory.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The process that is started is only a supervisor. It runs each chosen test in a child with a directory of its own,
// and removes that directory when the child is gone, however it ended.
namespace pelio::test {
namespace {

const char* const kDirectoryVariable = "PELIO_TEST_DIRECTORY";
const char* const kRunVariable = "PELIO_TEST_RUN";

// Managers live as long as the process and workers may still be running, so nothing is torn down.
[[noreturn]] void leave(bool passed) {
    // _Exit() does not flush stdio buffers, so without this the last lines of output would be
    // lost.
    std::fflush(nullptr);
    std::_Exit(passed ? EXIT_SUCCESS : EXIT_FAILURE);
}

bool runInChild(const testing::TestInfo& test, const char* variable, const QString& value) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child writes to the same output, so what is still buffered here goes out first and the
    // lines keep their order.
    std::fflush(nullptr);
    // Resolving the link starts the same binary whatever the working directory is. The child must
    // accept disabled tests, because the choice was already made by its parent: a disabled test
    // chosen there would otherwise be skipped here.
    child.start(QFile::symLinkTarget("/proc/self/exe"),
                {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name()), "--gtest_brief=1",
                 "--gtest_also_run_disabled_tests"});
    child.waitForFinished(-1);
    if (child.exitStatus() == QProcess::CrashExit)
        std::printf("The test's process crashed.\n");
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == EXIT_SUCCESS;
}

class Supervisor : public testing::EmptyTestEventListener {
    // GoogleTest has applied its filter by now but has run nothing. leave() ends the process at
    // the bottom, so RUN_ALL_TESTS() in main() does not go on to the tests.
    void OnTestProgramStart(const testing::UnitTest& tests) override {
        int passed = 0;
        int failed = 0;
        for (int suiteIndex = 0; suiteIndex < tests.total_test_suite_count(); ++suiteIndex) {
            const testing::TestSuite& suite = *tests.GetTestSuite(suiteIndex);
            for (int index = 0; index < suite.total_test_count(); ++index) {
                if (suite.GetTestInfo(index)->should_run())
                    ++(run(*suite.GetTestInfo(index)) ? passed : failed);
            }
        }
        std::printf("%d passed, %d failed\n", passed, failed);
        leave(failed == 0);
    }

    static bool run(const testing::TestInfo& test) {
        // Has to be local to this function: leave() runs no destructors, so a directory that lived
        // until then would stay on the disk.
        const QTemporaryDir directory(QDir::tempPath() + "/pelio-XXXXXX");
        const bool passed = runInChild(test, kDirectoryVariable, directory.path());
        std::printf("%s %s.%s\n", passed ? "[       OK ]" : "[  FAILED  ]", test.test_suite_name(), test.name());
        return passed;
    }
};

// Ends the child with its test, before the usual summary.
class LeaveAfterTest : public testing::EmptyTestEventListener {
    // A skipped test has not failed, so it ends with success.
    void OnTestEnd(const testing::TestInfo& test) override { leave(!test.result()->Failed()); }
};

// Has to run before the QGuiApplication is made, which reads the platform and the scale as it is
// constructed.
void isolateFromTheDesktop() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_SCALE_FACTOR", "2"); // the scale of the default device profile
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("XDG_RUNTIME_DIR", testDirectory().toUtf8());
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "http_proxy", "https_proxy",
                             "HTTP_PROXY", "HTTPS_PROXY", "all_proxy"})
        qunsetenv(name);
}

void prepareApp() {
    QDir().mkpath(scratchPath({}));
    AppPaths::setDataRoot(testDirectory() + "/data");
    Clock::freeze();
    setLanguage(Language::Chinese);
    Reachability::simulate(NetworkKind::WiFi);
    // Reports each link as opened, opens nothing and drops the callback.
    LifeCycle::setOutsideLinkOpener([](const QString&, const std::function<void()>&) { return true; });
    setMissingResourceHandler([](const QString& description) { ADD_FAILURE() << description.toStdString(); });
    Speech::install(std::make_unique<Speech::SilentSynthesizer>());
}

} // namespace

QString testDirectory() {
    return qEnvironmentVariable(kDirectoryVariable);
}

void launches(const std::vector<std::function<void()>>& runs) {
    // In a child started by the loop below. It makes its one run and leaves, so what follows
    // launches() in the test is not reached here.
    if (qEnvironmentVariableIsSet(kRunVariable)) {
        runs.at(qEnvironmentVariableIntValue(kRunVariable))();
        leave(!testing::Test::HasFailure());
    }
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    // Runs are numbered from 0 in the variable and from 1 in the message: "0" is launch 1. The
    // first failing run ends the series, as later ones build on its data.
    for (size_t run = 0; run < runs.size(); ++run)
        ASSERT_TRUE(runInChild(test, kRunVariable, QString::number(run))) << "in launch " << run + 1;
}

} // namespace pelio::test

int main(int argc, char** argv) {
    using namespace pelio::test;
    // Takes GoogleTest's own options out of argv before Qt reads the rest.
    testing::InitGoogleMock(&argc, argv);
    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    if (testDirectory().isEmpty()) {
        const QCoreApplication application(argc, argv);
        listeners.Append(new Supervisor);
        return RUN_ALL_TESTS();
    }

    pelio::keepFreedMemoryForReuse(); // as the app does
    isolateFromTheDesktop();
    // Qt wants this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QGuiApplication application(argc, argv);
    prepareApp();
    listeners.Append(new LeaveAfterTest);
    return RUN_ALL_TESTS();
}
