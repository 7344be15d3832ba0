#include "App/Process/CommandLine.h"
#include "App/Process/SingleInstance.h"
#include "App/Process/StartupTrace.h"
#include "App/Root/PLVRootViewController.h"
#include "App/VadavIzudidAppDelegate.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Memory.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/DrawingChoice.h"
#include "Platform/Ui/Screen.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>

using namespace pelio;

namespace {

int fail(const QString& reason) {
    std::fprintf(stderr, "pelio: %s\n", qPrintable(reason));
    return EXIT_FAILURE;
}

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void showAndOpen(const QString& linkOrPath) {
    Screen::sharedInstance().show();
    if (!linkOrPath.isEmpty())
        VadavIzudidAppDelegate::sharedInstance().open(linkOrPath);
}

} // namespace

int main(int argc, char** argv) {
    // The C library reads the time zone's file again at every local-time conversion unless TZ names it, and a book's
    // archive converts the date of each of its entries when it opens: thousands of reads before a large EPUB's first
    // page. Set before any thread starts.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    keepFreedMemoryForReuse();
    const CommandLine commandLine = CommandLine::parse(argumentList(argc, argv));
    if (!hasDisplay())
        return fail("there is no display to open a window on (set DISPLAY or WAYLAND_DISPLAY)");
    if (!commandLine.dataDirectory.isEmpty())
        AppPaths::setDataRoot(commandLine.dataDirectory);
    AppPaths::setConfigFiles(commandLine.configFiles);
    if (!QFileInfo(AppPaths::documents()).isWritable())
        return fail("cannot write to " + AppPaths::documents());

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the web engine asks for this before it starts
    chooseDrawingBeforeApplication();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName("Pelio");
    QGuiApplication::setDesktopFileName("pelio");
    QGuiApplication::setWindowIcon(QIcon(resourcePath("shell/pelio.svg")));

    SingleInstance instance(AppPaths::documents());
    if (!instance.claim(showAndOpen))
        return instance.handOver(commandLine.linkOrPath) ? EXIT_SUCCESS : fail("already running, but not answering");
    // The system's fonts are listed on a worker meanwhile, so that the first text on screen does not wait for them.
    Queue::background().run([] { QFontDatabase::families(); });

    chooseDrawingBeforeFirstWindow();
    Device::setProfile({.screenSize = commandLine.screenSize,
                        .scale = std::ceil(QGuiApplication::primaryScreen()->devicePixelRatio())});
    LifeCycle::follow(&Screen::sharedInstance().quickWindow());
    traceStartup(Screen::sharedInstance().quickWindow(),
                 [] { return PLVRootViewController::sharedInstance().isShowingReadingPage(); });
    // The argument opens before the window shows, so that a book's page is its first frame.
    VadavIzudidAppDelegate::sharedInstance().didFinishLaunchingWithOptions(
        {.developer = commandLine.isDeveloper, .argument = commandLine.linkOrPath});
    Screen::sharedInstance().show();

    const int status = QGuiApplication::exec();
    LifeCycle::terminate();
    // All is saved. The managers live as long as the process, so nothing is torn down under their feet.
    std::fflush(nullptr);
    std::_Exit(status);
}
