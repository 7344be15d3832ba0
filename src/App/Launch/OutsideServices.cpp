#include "App/Launch/OutsideServices.h"

#include "App/Launch/CrashGuard.h"
#include "App/Update/Versions.h"
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/PLVAdManager.h"
#include "Platform/Services/Analytics.h"
#include "Platform/Services/HotFix.h"
#include "Platform/Services/PushKit.h"
#include "Platform/System/Device.h"

#include <QSysInfo>

namespace pelio {

void startAnalyticsStat() {
    installCrashGuard();
    // Its own log stays quiet and its uploads are encrypted; it counts crashes, but does not keep the app awake.
    Analytics::start(appConfig("analyticsServer"), appConfig("analyticsAppKey"),
                     PLVAppSettings::sharedInstance().channel(), bundleShortVersion(),
                     {.reportPolicy = 1,
                      .logEnabled = false,
                      .crashReportsEnabled = true,
                      .encryptEnabled = true,
                      .backgroundTaskEnabled = false});
    installUncaughtExceptionReporter();
}

void configAnalyticsTrack() {
    const QString server = withScheme(appConfig("analyticsTrackingServer"));
    if (server.isEmpty())
        return;
    const QString url = server + "/ping/" + appConfig("analyticsAppKey") +
                        "/?devicename=" + urlEncoded(QSysInfo::machineHostName()) +
                        "&mac=02:00:00:00:00:00&idfa=" + PLVAdManager::sharedInstance().getAdIdfaStr() +
                        "&idfv=" + Device::vendorIdentifier();
    PLVNetWorkManager::get(url, {}, processOwner(), {});
}

QString PLVPushConfigInfo::getAppKey() {
    return appConfig("pushAppKey");
}

void configPushSDK() {
    PushKit::configure(appConfig("pushServer"), {.appKey = PLVPushConfigInfo::getAppKey(),
                                                 .deviceKind = "iphone",
                                                 .gatewayEnvironment = 4,
                                                 .networkEnvironment = 0});
    kUserDidChanged.observe(processOwner(), [](const QString& userId) {
        if (userId != kDefaultUserId)
            bindUserID(userId);
    });
}

void registPush() {
    const QString token = PushKit::registerForRemoteNotifications();
    if (token.isEmpty())
        return;
    PushKit::uploadDeviceToken(token, [](bool uploaded) {
        if (uploaded)
            bindUserID(PLVUserManager::sharedInstance().userId());
    });
}

void bindUserID(const QString& userId) {
    if (!userId.isEmpty())
        PushKit::bindAlias(userId);
}

void checkAndStartHotfix() {
    if (!PLVAppInfoManager::sharedInstance().enableHotfix() || !shouldStartHotfixForDevice())
        return;
    reportEvent(11207);
    HotFix::start(appConfig("hotfixServer"),
                  {appConfig("hotfixAppID"), appConfig("hotfixAppSecret"), appConfig("hotfixPrivateKey")});
    reportEvent(230001);
}

bool shouldStartHotfixForDevice() {
    return PLVAppSettings::sharedInstance().DeviceID().endsWith('a', Qt::CaseInsensitive);
}

} // namespace pelio
