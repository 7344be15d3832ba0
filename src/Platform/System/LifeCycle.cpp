#include "Platform/System/LifeCycle.h"

#include "Platform/System/Queues.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <csignal>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace pelio::LifeCycle {
namespace {

constexpr int kExitDrainMs = 5000;

State currentState = State::Active;
bool terminating = false;
int quitSignalEvent = -1;

// The desktop's opener tells by its exit status whether a program took the link. It may wait for the browser it
// started, so it is never stopped: a run that outlasts the app is left to go on.
bool openWithDesktop(const QString& link, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl(link));
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({link});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, processOwner(),
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                     });
    process->start();
    if (process->waitForStarted())
        return true;
    delete process;
    return false;
}

OutsideLinkOpener outsideLinkOpener = openWithDesktop;
QHash<QString, LinkTaker> linkTakers;

// A signal handler may do next to nothing, so it only wakes the main loop.
void terminateOnQuitSignals() {
    quitSignalEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto* notifier = new QSocketNotifier(quitSignalEvent, QSocketNotifier::Read, processOwner());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        notifier->setEnabled(false);
        terminate();
    });
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, [](int) { eventfd_write(quitSignalEvent, 1); });
}

// Follows the window: closing it ends the app, and any sign of the user brings the app back after an outside link.
class WindowWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            terminate();
            break;
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::KeyPress:
            enterForeground();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

State state() {
    return currentState;
}

void enterBackground() {
    if (currentState != State::Active)
        return;
    currentState = State::Inactive;
    kWillResignActive.post();
    currentState = State::Background;
    kDidEnterBackground.post();
}

void enterForeground() {
    if (currentState != State::Background || terminating)
        return;
    currentState = State::Inactive;
    kWillEnterForeground.post();
    currentState = State::Active;
    kDidBecomeActive.post();
}

void terminate() {
    if (std::exchange(terminating, true))
        return;
    enterBackground();
    kWillTerminate.post();
    Queue::drainAll(kExitDrainMs);
    QCoreApplication::exit();
}

void follow(QWindow* window) {
    window->installEventFilter(new WindowWatcher(window));
    QObject::connect(window, &QWindow::windowStateChanged, [](Qt::WindowState windowState) {
        if (windowState == Qt::WindowMinimized)
            enterBackground();
        else
            enterForeground();
    });
    terminateOnQuitSignals();
}

bool openOutsideLink(const QString& link, std::function<void()> failed) {
    static const QStringList allowedSchemes{"http", "https", "appstream", "itms-apps", "weixin", "tolvex", "sms"};
    const QUrl url(link);
    if (!url.isValid() || !allowedSchemes.contains(url.scheme()))
        return false;
    // The taker leaves the app and comes back by itself.
    if (const LinkTaker taker = linkTakers.value(url.scheme()); taker && taker(link))
        return true;
    if (!outsideLinkOpener(link, std::move(failed)))
        return false;
    onMain(processOwner(), enterBackground);
    return true;
}

void setLinkTaker(const QString& scheme, LinkTaker taker) {
    if (taker)
        linkTakers.insert(scheme, std::move(taker));
    else
        linkTakers.remove(scheme);
}

void setOutsideLinkOpener(OutsideLinkOpener opener) {
    outsideLinkOpener = std::move(opener);
}

} // namespace pelio::LifeCycle
