/*
 * Runs the app's start and then passes system events on to the parts that handle them.
 * didFinishLaunchingWithOptions sets up observers, ports and the window, then lets the first-run
 * guide and the preference page go by before start() does the launching tasks. Either of these may
 * hold start() back, so m_hasStarted tells whether it has run, and until then open() collects
 * links and paths in m_waitingToOpen. After that, a path is imported as a book and a link goes to
 * the link handlers.
 */
#include "App/VadavIzudidAppDelegate.h"

#include "App/Commands/BookFileOpener.h"
#include "App/Commands/NotificationRouting.h"
#include "App/Commands/PLVCommandManager.h"
#include "App/Launch/OutsideServices.h"
#include "App/Launch/PLVCommonLogicManager.h"
#include "App/Launch/PLVGuideAnimationController.h"
#include "App/Launch/PLVLogViewController.h"
#include "App/Root/PLVRootViewController.h"
#include "App/Update/PLVUpgrateManager.h"
#include "App/Wiring.h"
#include "CommonLibs/Database/Database.h"
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Statistics/PLVLogManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserPorts.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/Social/Social.h"
#include "Handlers/WifiTransportManager/PLVWifiTransportManage.h"
#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Memory.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Window.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Ports/ReadingPreferences.h"
#include "Shared/RemoteControl.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace pelio {
namespace {

void showAlert(const QString& text) {
    auto* alert = new PLVUtilAlertView(PLVUtilAlertView::Scheme::Day);
    alert->setupWithTitle({}, text, {}, {}, {localized("StringConfirm")});
    alert->show();
}

// Reached from the observer and from the direct check in observeSystem; the static flag limits it
// to one alert per run.
void showDatabaseAlert() {
    static bool isShown = false;
    if (!std::exchange(isShown, true))
        showAlert(localized("StringDatabaseCannotSave"));
}

// Told once, in the run that set the damaged file aside; the launches after it are ordinary ones.
void shelfDidStartAfresh(const QString& setAsideName) {
    // The same name can arrive twice, from the notification and from the direct call at launch.
    // The exchange remembers it the first time and returns on the second, so places are taken back
    // and the shelf refilled once per file. An empty name means that no file was set aside.
    static QString told;
    if (setAsideName.isEmpty() || std::exchange(told, setAsideName) == setAsideName)
        return;
    // Before the server's shelf comes, so that the newer of two places wins.
    PLVBookReaderDataManager::sharedInstance().takeBackPlaces(
        QFileInfo(PLVFileManager::sharedInstance().getDatabaseFilePath()).dir().filePath(setAsideName));
    port<ShelfSynchronizer>().refillShelf();
    showAlert(localized("StringDatabaseStartedAfresh").arg(setAsideName));
}

constexpr int kMainWindowTag = 1002;
// Counted from the last notice that was shown, not from the last failed write.
constexpr Duration kStorageNoticeInterval = 10s;

const Notification<>& notificationFor(SystemEvents::RemoteControlEvent event) {
    using enum SystemEvents::RemoteControlEvent;
    switch (event) {
    case Play:
        return RemoteControl::kPlay;
    case Pause:
        return RemoteControl::kPause;
    case Stop:
        return RemoteControl::kStop;
    case TogglePlayPause:
        return RemoteControl::kTogglePlayPause;
    case NextTrack:
        return RemoteControl::kForward;
    case PreviousTrack:
        return RemoteControl::kBackward;
    }
    // Reached only by a value that no case names.
    return RemoteControl::kOther;
}

} // namespace

// Never deleted, so the observers registered with this stay valid until the process ends.
VadavIzudidAppDelegate& VadavIzudidAppDelegate::sharedInstance() {
    static auto* delegate = new VadavIzudidAppDelegate;
    return *delegate;
}

void VadavIzudidAppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options) {
    if (options.developer)
        PLVLogManager::configLog();
    observeSystem();
    PLVWifiTransportManage::sweepUploads();
    // Has to come before the shelf check below, which may already reach for the ShelfSynchronizer
    // port.
    connectPorts();
    // The shelf's file may have been set aside before anyone listened.
    kShelfStartedAfresh.observe(this, shelfDidStartAfresh);
    shelfDidStartAfresh(PLVDBManager::sharedManager().setAsideFileName());
    // A book given at start is the first screen; what else the start does waits for its page where it can.
    const bool opensBookFirst =
        options.argument.startsWith('/') && !PLVCommonLogicManager::sharedInstance().isFirstNeedShowGuide();
    // Decided before the root controller goes into the window. A leading slash marks a file path;
    // a link as argument, or a first run with the guide, leaves the tab screens as they are.
    if (opensBookFirst)
        PLVRootViewController::sharedInstance().deferTabScreens();
    PLVCommonLogicManager::doNetWorkConfig();
    startAnalyticsStat();
    configPushSDK();

    // The window must exist before autoSetupGuide, since the guide and the preference page are
    // both placed in it.
    m_window = new Window;
    m_window->setTag(kMainWindowTag);
    m_window->setBackgroundColor(Qt::white);
    m_window->setRootViewController(&PLVRootViewController::sharedInstance());
    m_window->makeKeyAndVisible();

    // The options are captured by copy because start() may run long after this method has
    // returned. Without a guide it runs inside this call, and m_hasStarted is already true on the
    // next line.
    autoSetupGuide([this, options] { start(options); });
    PLVCommonLogicManager::sharedInstance().loadLaunchAnimationView(m_window);
    remoteControll();
    // If the guide is holding the start back, the wish for the log viewer is kept in
    // m_showsLogWhenStarted, and start() fulfils it.
    if (options.developer && m_hasStarted)
        showLogViewer();
    else
        m_showsLogWhenStarted = options.developer;
    // Opens at once if the start is done. Otherwise the argument joins the queue, which keeps only
    // the text, so the book later opens as FromShelf instead of AtOnce.
    if (!options.argument.isEmpty())
        open(options.argument, true);
}

// Both branches end in start(). With a guide, the preference page comes in between, and start()
// follows whatever result that page gives; without one, the local preference cache is checked
// first.
void VadavIzudidAppDelegate::autoSetupGuide(std::function<void()> start) {
    setupGuide([this, start = std::move(start)](bool shown) {
        if (shown) {
            preferGuide([start](bool) { start(); });
        } else {
            port<ReadingPreferences>().checkPreferLocalCache();
            start();
        }
    });
}

// Without a guide the completion is called with false before this returns; otherwise the guide
// takes it over and calls it later.
void VadavIzudidAppDelegate::setupGuide(std::function<void(bool)> completion) {
    if (!PLVCommonLogicManager::sharedInstance().isFirstNeedShowGuide())
        return completion(false);
    auto* guide = new PLVGuideAnimationController(this); // it goes once it has faded out
    guide->setCompletedfunc(std::move(completion));
    m_window->addSubview(guide->view());
    // The answer is not used here; preferGuide asks isShowPreferVC() when the guide is done.
    port<ReadingPreferences>().checkIsNewUserToShowPrefer([](bool) {});
}

void VadavIzudidAppDelegate::preferGuide(std::function<void(bool)> completion) {
    auto& preferences = port<ReadingPreferences>();
    // With nothing to choose, the completion runs at once and no page view or click is reported.
    if (!preferences.isShowPreferVC())
        return completion(true);
    beginPageView(Stat::PageView_PreferSelect);
    reportClick(Stat::Click_PreferSelect_Show, Stat::PageView_PreferSelect);
    reportEvent(190001);
    preferences.showPreferSelect(*m_window, std::move(completion));
}

// The launching tasks come first, then the notifications that launched the app, and only then the
// links and paths that were waiting.
void VadavIzudidAppDelegate::start(const LaunchOptions& options) {
    auto& logic = PLVCommonLogicManager::sharedInstance();
    logic.setFirstNeedShowGuideTrue();
    logic.doLaunchingTasks();
    if (options.remoteNotification)
        launchedByRemoteNotification(*options.remoteNotification);
    if (options.localNotification)
        launchedByLocalNotification(*options.localNotification);

    // Must be set before the queue is emptied: open() would otherwise put each entry straight back
    // into it.
    m_hasStarted = true;
    if (std::exchange(m_showsLogWhenStarted, false))
        showLogViewer();
    // The exchange empties the member first, so the loop walks a list of its own that nothing
    // called from open() can change.
    for (const QString& linkOrPath : std::exchange(m_waitingToOpen, {}))
        open(linkOrPath);
}

void VadavIzudidAppDelegate::showLogViewer() {
    PLVRootViewController::sharedInstance().present(new PLVLogViewController);
}

// Before the start everything is queued in order of arrival, links and paths alike.
void VadavIzudidAppDelegate::open(const QString& linkOrPath, bool isLaunchArgument) {
    if (!m_hasStarted)
        m_waitingToOpen << linkOrPath;
    else if (linkOrPath.startsWith('/'))
        importAndOpenBook(linkOrPath, isLaunchArgument ? BookOpening::AtOnce : BookOpening::FromShelf);
    else
        openURL(linkOrPath);
}

void VadavIzudidAppDelegate::observeSystem() {
    LifeCycle::kDidEnterBackground.observe(this, [this] { applicationDidEnterBackground(); });
    LifeCycle::kWillEnterForeground.observe(this, [this] { applicationWillEnterForeground(); });
    SystemEvents::kOpenLink.observe(this, [this](const QString& url) { openURL(url); });
    SystemEvents::kBackgroundFetch.observe(
        this, [this](const SystemEvents::FetchCompletion& completion) { performFetch(completion); });
    SystemEvents::kRemoteNotification.observe(this, didReceiveRemoteNotification);
    // A notification delivered while the app is not active is left alone here and handled only if
    // the user taps it.
    LocalNotifications::kDelivered.observe(this, [](const LocalNotification& notification) {
        if (LifeCycle::state() == LifeCycle::State::Active)
            didReceiveLocalNotification(notification);
    });
    LocalNotifications::kTapped.observe(this, [](const LocalNotification& notification) {
        didReceiveLocalNotification(notification);
        Screen::sharedInstance().show();
    });
    // A write that found the disk full kept the old file; the user has to make room. One notice for a burst.
    kStorageFull.observe(this, [this] {
        const Duration time = Clock::uptime();
        // With a notice shown at 100 s, a failure at 105 s is dropped and one at 110 s is shown.
        // Dropped ones do not move the time, so steady failures still bring a notice about every
        // ten seconds.
        if (m_storageFullShown && time - *m_storageFullShown < kStorageNoticeInterval)
            return;
        m_storageFullShown = time;
        PLVToastManager::showNoticeToastWithName("StringBookShelfOfflineStorageNotAvaliable", PLVToastMark::Error);
    });
    // Unlike a full disk this lasts: an alert, which no later toast covers. The database may have found out before
    // anyone listened.
    kDatabaseUnavailable.observe(this, showDatabaseAlert);
    // Asked after the observer is in place, so a failure before or after this point is noticed
    // either way.
    if (!PLVDBManager::sharedManager().canSave())
        showDatabaseAlert();
}

// Translates system events into the app's own RemoteControl notifications, so whoever plays sound
// has only those to observe. Losing the audio output and being interrupted are posted separately
// from the key presses.
void VadavIzudidAppDelegate::remoteControll() {
    SystemEvents::kRemoteControl.observe(this,
                                         [](SystemEvents::RemoteControlEvent event) { notificationFor(event).post(); });
    SystemEvents::kAudioOutputLost.observe(this, [] { RemoteControl::kEarPhoneDragOut.post(); });
    SystemEvents::kAudioInterruptionBegan.observe(this, [] { RemoteControl::kPlayingInterruption.post(); });
}

void VadavIzudidAppDelegate::applicationDidEnterBackground() {
    for (const auto page : {Stat::PageView_AppStartUp, Stat::PageView_MainTab, Stat::PageView_MineTab,
                            Stat::PageView_Buy, Stat::PageView_Monthly, Stat::PageView_GrabBeanCoupons,
                            Stat::PageView_Downloaded, Stat::PageView_PreferSelect})
        endPageView(page);
    PLVLocalNotifcationManager::sharedInstace().clearLocalNotifcation();
    PLVLocalNotifcationManager::sharedInstace().registerWakeUpNotification();
    // Nothing is drawn while the app is away, so what the heaps keep for the next pictures goes back to the system.
    giveBackFreedMemoryWhenQuiet();
}

void VadavIzudidAppDelegate::applicationWillEnterForeground() {
    reportEvent(11100);
    // Asked again at each return, because the user may come back from the store without having
    // updated.
    PLVUpgrateManager::sharedInstance().doforceUpdateApp();
    for (const auto page : {Stat::PageView_AppStartUp, Stat::PageView_MainTab, Stat::PageView_Buy,
                            Stat::PageView_Monthly, Stat::PageView_GrabBeanCoupons, Stat::PageView_Downloaded})
        beginPageView(page);
    port<PaymentService>().retryFailedReceipt();
    bindUserID(PLVUserManager::sharedInstance().userId());
}

// Every handler sees every link and ignores what is not its own.
void VadavIzudidAppDelegate::openURL(const QString& url) {
    Social::handleOpenURL(url);
    PLVCommandManager::sharedInstance().handleCommandUrl(url, PLVCommandSource::OtherApp);
    port<PaymentService>().handleUrlTLVX(url);
}

// The completion is either answered here or handed on, never both. In audio book mode the check
// for book updates is skipped and the answer is NoData.
void VadavIzudidAppDelegate::performFetch(const SystemEvents::FetchCompletion& completion) {
    if (port<ListeningState>().isAudioBookMode())
        return completion(SystemEvents::FetchResult::NoData);
    PLVLocalNotifcationManager::sharedInstace().checkBooksUpdateWithCompletionHandler(completion);
}

} // namespace pelio
