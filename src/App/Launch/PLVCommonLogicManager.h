#pragma once

#include <QObject>

namespace pelio {

class Window;

// Knows what kind of launch this is, and starts the work that every launch needs.
class PLVCommonLogicManager : public QObject {
public:
    // The first call runs the first-launch and after-update checks.
    static PLVCommonLogicManager& sharedInstance();

    static void doNetWorkConfig();

    bool isFirstLaunch() const { return m_isFirstLaunch; }
    bool isFirstLaunchAfterUpdting() const { return m_isFirstLaunchAfterUpdting; }
    bool isFirstNeedShowGuide() const;
    // The guide has been dealt with.
    void setFirstNeedShowGuideTrue();

    // Once per process, when the guide is out of the way. No task waits for another.
    void doLaunchingTasks();
    // Puts the opening display over the window when a picture is due; otherwise nothing at all happens.
    void loadLaunchAnimationView(Window* window);
    // Reports the advertising identifier until the server has confirmed it for this device.
    static void startLaunchConfig();

private:
    PLVCommonLogicManager();

    static void sendLaunchConfigRequest();

    void checkFirstLaunch();
    void checkFirstLaunchAfterUpdating();

    void runLaunchBlock();
    void doFirstLauchingTasks();
    void appInfoDidUpdate();
    void doDelayLauchingTasks();

    bool m_isFirstLaunch = false;
    bool m_isFirstLaunchAfterUpdting = false;
};

} // namespace pelio
