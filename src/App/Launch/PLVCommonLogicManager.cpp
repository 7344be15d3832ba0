#include "App/Launch/PLVCommonLogicManager.h"

#include "App/Launch/CrashGuard.h"
#include "App/Launch/OutsideServices.h"
#include "App/Launch/PLVLaunchAnimationViewController.h"
#include "App/Launch/PLVLaunchConfigRequest.h"
#include "App/Root/PLVRootViewController.h"
#include "App/Update/PLVUpgrateManager.h"
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/Download/PLVNovelOfflineManager.h"
#include "Content/ReaderData/EKOReaderUtils.h"
#include "Handlers/OperationManager/PLVAdManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Handlers/OperationManager/PLVLaunchConfigManager.h"
#include "Handlers/OperationManager/PLVOpeningDisplayManager.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/OperationManager/PLVPromoteManager.h"
#include "Modules/BookStore/Recommend/PLVRecommendBookManager.h"
#include "Platform/Services/PushKit.h"
#include "Platform/System/Files.h"
#include "Platform/System/Queues.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Window.h"
#include "Shared/Ports/LaterFeatures.h"

#include <QFile>

namespace pelio {
namespace {

const char* const kGuideDueKey = "firstShowGuide";
const char* const kLastVersionKey = "lastinnerversion";
const char* const kOldScreenOnKey = "allow_screen_on";

constexpr Duration kNetworkStatisticsDelay = 3s;
constexpr Duration kDelayedTasksDelay = 2s;
constexpr Duration kBackgroundFetchInterval = 15min;

bool isNumber(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong ||
           type == QMetaType::Double;
}

void staticsForNetwork() {
    const auto count = [](int event, const QString& click) { reportClick(event, click, Stat::PageView_AppStartUp); };
    if (!PLVNetWorkManager::isReachable())
        return count(11203, Stat::Click_Startup_Network_None);
    if (PLVNetWorkManager::isReachableViaWiFi())
        return count(11202, Stat::Click_Startup_Network_Wifi);

    count(11201, Stat::Click_Startup_Network_Mobile);
    switch (PLVNetWorkManager::currentNetworkDetailedStatus()) {
    case NetworkDetailedStatus::Mobile4G:
        return count(11206, Stat::Click_Startup_Network_4G);
    case NetworkDetailedStatus::Mobile3G:
        return count(11205, Stat::Click_Startup_Network_3G);
    case NetworkDetailedStatus::Mobile2G:
        return count(11204, Stat::Click_Startup_Network_2G);
    default:
        return;
    }
}

// Older versions kept this choice as a switch under another key.
void migrateScreenOnSetting() {
    if (isNumber(UserDefaults::value(EKOReaderUtils::kScreenOnTypeKey)))
        return;
    const QVariant old = UserDefaults::value(kOldScreenOnKey);
    const bool keepsOn = isNumber(old) && old.toBool();
    UserDefaults::remove(kOldScreenOnKey);
    UserDefaults::setValue(EKOReaderUtils::kScreenOnTypeKey,
                           keepsOn ? EKOReaderUtils::kKeepScreenOn : EKOReaderUtils::kSystemScreenTimeout);
}

} // namespace

PLVCommonLogicManager& PLVCommonLogicManager::sharedInstance() {
    static auto* manager = new PLVCommonLogicManager;
    return *manager;
}

PLVCommonLogicManager::PLVCommonLogicManager() {
    // Moves what older versions kept in the user defaults into the secret store.
    PLVAdManager::sharedInstance();
    checkFirstLaunch();
    checkFirstLaunchAfterUpdating();
    PushKit::silenceRequestErrors();
}

void PLVCommonLogicManager::doNetWorkConfig() {
    // The system's network state comes over its message bus, through plugins of their own: no part of a book's first
    // page either. The launch's requests come after it.
    PLVRootViewController::sharedInstance().afterTabScreens(processOwner(),
                                                            PLVNetWorkManager::startMonitoringReachabilityStatus);
    PLVNetworkConfig::sharedInstance().setBaseUrl(PLVAppSettings::sharedInstance().innerServer());
    PLVNetworkConfig::sharedInstance().addUrlFilter(PLVUrlManager::sharedInstance());
    after(kNetworkStatisticsDelay, processOwner(), staticsForNetwork);
}

void PLVCommonLogicManager::checkFirstLaunch() {
    const QString marker = PLVFileManager::sharedInstance().getAppFirstInstallFilePath();
    m_isFirstLaunch = !QFile::exists(marker);
    if (!m_isFirstLaunch)
        return;
    UserDefaults::setValue("reader_scroll_type", true); // the page curl
    UserDefaults::setValue(kGuideDueKey, true);
    writeFileAtomically(marker, "1");
}

void PLVCommonLogicManager::checkFirstLaunchAfterUpdating() {
    auto& settings = PLVAppSettings::sharedInstance();
    const QString lastVersion = settings.readAppSettingsValueWithKey(kLastVersionKey).toString();
    m_isFirstLaunchAfterUpdting = lastVersion.isEmpty() || lastVersion != settings.innerVersion();
    if (!m_isFirstLaunchAfterUpdting)
        return;
    UserDefaults::setValue(kGuideDueKey, true);
    settings.saveAppSettingWithKey(kLastVersionKey, settings.innerVersion());
    PLVHighOpinionManager::clearRecordData();
}

bool PLVCommonLogicManager::isFirstNeedShowGuide() const {
    return UserDefaults::value(kGuideDueKey).toBool();
}

void PLVCommonLogicManager::setFirstNeedShowGuideTrue() {
    UserDefaults::setValue(kGuideDueKey, false);
}

void PLVCommonLogicManager::doLaunchingTasks() {
    reportEvent(11100);
    beginPageView(Stat::PageView_AppStartUp);
    SystemEvents::setBackgroundFetchInterval(kBackgroundFetchInterval);
    // What the launch asks of the server is no part of a book's first page, which it would only hold back.
    PLVRootViewController::sharedInstance().afterTabScreens(this,
                                                            [this] { onMain(this, [this] { runLaunchBlock(); }); });
    // A phone is told at this point that the app's sounds mix with other audio and keep quiet when it is set to silent.
    // The desktop's sound server mixes every stream and has no silent setting, so there is nothing to ask of it.
}

void PLVCommonLogicManager::runLaunchBlock() {
    auto& users = PLVUserManager::sharedInstance();
    port<PaymentService>().registerSDK(users.userId());
    users.activateUserWithCompletion(this, [](bool activated) {
        if (activated)
            startLaunchConfig();
    });
    PLVRecommendBookManager::sharedInstance().start();
    doFirstLauchingTasks();
    PLVPromoteManager::start();
    PLVAppInfoManager::sharedInstance().updateAppInfoWithCompletionBlock(this, [this](bool) { appInfoDidUpdate(); });
    // Whether the game is offered is read from the app information stored by the last launch.
    port<SignInNotices>().checkNoticeSignIn(true);
    PLVOperationManager::sharedInstance().updateOperation();
    port<CouponDelivery>().getBeanCouponsDeliverList();
    // From now on it unpacks each offline package that the download manager finishes.
    PLVNovelOfflineManager::sharedInstance();
    PLVUpgrateManager::sharedInstance().fetchAppStoreinfoWithCompletionBlock([](bool fetched) {
        if (fetched)
            crashGuardReleaseCheck();
    });
    after(kDelayedTasksDelay, this, [this] { doDelayLauchingTasks(); });
    registPush();
}

void PLVCommonLogicManager::startLaunchConfig() {
    // Whether the device still owes its report is read off the main thread; the request starts back on it.
    Queue::background().run([] { return PLVLaunchConfigManager::manager().isSendLaunchConfigRequest(); },
                            processOwner(),
                            [](bool send) {
                                if (send)
                                    sendLaunchConfigRequest();
                            });
}

void PLVCommonLogicManager::sendLaunchConfigRequest() {
    auto request = std::make_shared<PLVLaunchConfigRequest>();
    // The state is text on this endpoint.
    request->startWithCompletionBlockWithSuccess(
        processOwner(),
        [](PLVBaseRequest& done) {
            const QJsonObject reply = done.responseBusinessObject().value_or(QJsonObject());
            const QJsonValue data = reply.value("data");
            if (jsonText(reply.value("state")) == u"200" && data.isObject())
                PLVLaunchConfigManager::manager().configModel(PLVLaunchConfigModel::initWithDict(data.toObject()));
        },
        {});
}

// Asking makes the opening-display manager, which sends its request now; the reply serves later launches.
void PLVCommonLogicManager::loadLaunchAnimationView(Window* window) {
    const QImage picture = PLVOpeningDisplayManager::sharedInstance().getCanDisplayAdImage();
    if (picture.isNull() || !window) {
        // Those waiting for the end of the overlay hear of it all the same, once the launch has run its course.
        onMain(processOwner(), [] { kLauchAnimationCompleted.post(); });
        return;
    }
    auto* animation = new PLVLaunchAnimationViewController;
    window->addSubview(animation->view());
    animation->startTwinkle();
}

void PLVCommonLogicManager::doFirstLauchingTasks() {
    if (m_isFirstLaunch)
        UserDefaults::setValue(EKOReaderUtils::kScreenOnTypeKey, EKOReaderUtils::kSystemScreenTimeout);
    if (m_isFirstLaunchAfterUpdting)
        migrateScreenOnSetting();
}

// Also runs when the update failed, on the information that was stored.
void PLVCommonLogicManager::appInfoDidUpdate() {
    PLVUpgrateManager::sharedInstance().doforceUpdateApp();
    checkAndStartHotfix();
    port<Navigator>().updateTabBarFloatNew();
    if (PLVAppInfoManager::sharedInstance().enableMiguBook() && !PLVUserManager::sharedInstance().isDefaultUser()) {
        port<PartnerSession>().clearCookies();
        port<PartnerSession>().login([](bool loggedIn) {
            if (loggedIn)
                PLVUserManager::sharedInstance().wallet().getMIGuBalance();
        });
    }
}

void PLVCommonLogicManager::doDelayLauchingTasks() {
    for (const auto page : {Stat::PageView_BookShelf, Stat::PageView_MainTab, Stat::PageView_Buy,
                            Stat::PageView_Monthly, Stat::PageView_Server_Migu, Stat::PageView_GrabBeanCoupons})
        beginPageView(page);
    auto& statistics = PLVUserStatisticManager::sharedInstance();
    statistics.setBookShelfJumpClick(true);
    PLVHighOpinionManager::recordStartAction();
    statistics.sendUserStatLogWithCompletion();
    port<PaymentService>().requestProductInfos();
    PLVUserManager::sharedInstance().notices().updateCustomResponse();
    port<PaymentService>().retryFailedReceipt();
    configAnalyticsTrack();
    if (PLVAppInfoManager::sharedInstance().isSpportSignIn())
        port<SignInGame>().signInCheckResourceRequest();
}

} // namespace pelio
