#pragma once

#include "Platform/System/Clock.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/SystemEvents.h"

#include <QObject>

#include <optional>

namespace pelio {

class Window;

// What started the app.
struct LaunchOptions {
    std::optional<QVariantMap> remoteNotification;
    std::optional<LocalNotification> localNotification;
    // Writes the full log and opens its viewer.
    bool developer = false;
    // A book or link given on the command line. Unless the guide is due, a book is the first screen.
    QString argument;
};

// Runs the start-up, and from then on answers the system: life cycle, links, notifications and remote control.
class VadavIzudidAppDelegate : public QObject {
public:
    static VadavIzudidAppDelegate& sharedInstance();

    void didFinishLaunchingWithOptions(const LaunchOptions& options = {});
    // A link, or the path of a book to import and open. It waits until the guide is out of the way.
    void open(const QString& linkOrPath, bool isLaunchArgument = false);

private:
    VadavIzudidAppDelegate() = default;

    // The first-launch guide and, for a new user, the reading-preference page come before the launch tasks.
    void autoSetupGuide(std::function<void()> start);
    void setupGuide(std::function<void(bool shown)> completion);
    void preferGuide(std::function<void(bool)> completion);
    void start(const LaunchOptions& options);
    void showLogViewer();
    void observeSystem();
    void remoteControll();

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void openURL(const QString& url);
    void performFetch(const SystemEvents::FetchCompletion& completion);

    Window* m_window = nullptr;
    bool m_hasStarted = false;
    // The developer's log viewer waits for the first-launch guide, which would otherwise lie under it.
    bool m_showsLogWhenStarted = false;
    QStringList m_waitingToOpen;
    std::optional<Duration> m_storageFullShown;
};

} // namespace pelio
