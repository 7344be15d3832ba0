/*
 * Sends one activation report after a full foreground stay and remembers in the user defaults
 * whether that is still owed. Starting the mission sets a timer, saves the open status and watches
 * the app's life cycle, which cancels or restarts the timer. When the timer fires, the report goes
 * out and the watching ends, while the reply decides the saved status later.
 */
#include "Handlers/OperationManager/PLVPromoteManager.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Settings/PLVUDID.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Handlers/OperationManager/PLVAdManager.h"
#include "Handlers/OperationManager/PLVLaunchConfigManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

RequestParams PLVPromoteRequest::requestArgument() const {
    const QJsonObject ad{{"idfa", PLVAdManager::sharedInstance().getAdIdfaStr()}, {"isActivation", "1"}};
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params{{"params", toJsonText(QJsonObject{{"ad", ad}})}, {"timestamp", timeStampStr()}};
    const QString userId = PLVUserManager::sharedInstance().userId();
    // The user, device and serial fields are left out when empty rather than sent blank. The sign
    // comes last, so that it is made from the map with whichever of them are there.
    if (!userId.isEmpty())
        params["user_id"] = userId;
    if (!settings.DeviceID().isEmpty())
        params["imei"] = settings.DeviceID();
    if (!settings.simulatedSN().isEmpty())
        params["sn"] = settings.simulatedSN();
    params["sign"] = signParams(params);
    return params;
}

QString PLVPromoteRequest::signParams(const RequestParams& params) {
    return launchReportSignature(params, "signPromote");
}

std::optional<QJsonObject> PLVPromoteRequest::responseBusinessObject() const {
    return parseJsonObject(responseString().toUtf8());
}

PLVPromoteManager& PLVPromoteManager::sharedInstance() {
    static auto* manager = new PLVPromoteManager;
    return *manager;
}

void PLVPromoteManager::start() {
    auto& manager = sharedInstance();
    if (manager.hasUncompletedMission() || PLVUDID::isBrandNewDevice())
        manager.startMission();
}

bool PLVPromoteManager::hasUncompletedMission() const {
    return UserDefaults::value(kMissionStatusKey).toBool();
}

void PLVPromoteManager::startMission() {
    startTimer();
    // Saved as open before the time has run, so that quitting early still resumes the mission at
    // the next launch, when the install may no longer count as brand new.
    saveMissionStatus(true);
    registerNotifications();
}

void PLVPromoteManager::saveMissionStatus(bool open) {
    UserDefaults::setValue(kMissionStatusKey, open);
}

void PLVPromoteManager::startTimer() {
    m_timer = after(m_foregroundTime, this, [this] { missionComplete(); });
}

void PLVPromoteManager::stopTimer() {
    m_timer.cancel();
}

// Only an unbroken stay in the foreground counts: coming back starts the full time again.
void PLVPromoteManager::registerNotifications() {
    // Dropping the old observers first keeps a repeated start from observing twice and starting
    // two timers on one return.
    unregisterNotifications();
    LifeCycle::kDidEnterBackground.observe(this, [this] { stopTimer(); });
    LifeCycle::kWillEnterForeground.observe(this, [this] { startTimer(); });
}

void PLVPromoteManager::unregisterNotifications() {
    LifeCycle::kDidEnterBackground.stopObserving(this);
    LifeCycle::kWillEnterForeground.stopObserving(this);
}

// Any reply with a good HTTP status closes the mission; a failure leaves it open for the next launch.
void PLVPromoteManager::missionComplete() {
    auto request = std::make_shared<PLVPromoteRequest>();
    request->startWithCompletionBlockWithSuccess(
        processOwner(), [](PLVBaseRequest&) { sharedInstance().saveMissionStatus(false); },
        [](PLVBaseRequest&) { sharedInstance().saveMissionStatus(true); });
    // Runs without waiting for the reply. A failed report is therefore not tried again in this
    // run, even if the app leaves the foreground and comes back.
    clean();
}

void PLVPromoteManager::clean() {
    stopTimer();
    unregisterNotifications();
}

} // namespace pelio
