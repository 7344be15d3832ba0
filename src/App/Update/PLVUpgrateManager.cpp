/*
 * Looks up the store's newest version, remembers the reply, and offers the update or, when the
 * server demands it, shows an alert that leads to the store. The lookup fills the fields that
 * isJustReleased and appUpdate read; while they are empty, the first is false and the second
 * returns at once. The offers left are counted per version in the app settings, so they outlast a
 * run. The forced alert needs no lookup.
 */
#include "App/Update/PLVUpgrateManager.h"

#include "App/Update/Versions.h"
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Shared/AppLinks.h"

namespace pelio {
namespace {

const char* const kOffersLeftKey = "kVersionUpdateShowTimes";
constexpr int kOffersPerVersion = 3;
constexpr qint64 kJustReleasedSeconds = 6 * 3600;

QVariantMap offersLeftByVersion() {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kOffersLeftKey).toMap();
}

} // namespace

// Created at first use and never deleted, so callbacks that capture this find it alive for the
// whole run.
PLVUpgrateManager& PLVUpgrateManager::sharedInstance() {
    static auto* manager = new PLVUpgrateManager;
    return *manager;
}

void PLVUpgrateManager::notifyCheckModelBegin(bool /*ready*/) {}

void PLVUpgrateManager::fetchAppStoreinfoWithCompletionBlock(std::function<void(bool)> completion) {
    const QString address = appConfig("storeLookupURL");
    if (address.isEmpty())
        return completion(false);
    PLVNetWorkManager::getJson(address, {}, this, [this, completion](const Result<QJsonObject>& reply) {
        // A failed request and an empty results list both end up as an empty object here, so the
        // one shape check below covers them.
        const QJsonObject newest = reply ? (*reply)["results"][0].toObject() : QJsonObject();
        const bool isUsable = hasJsonShape(newest, {{"releaseNotes", JsonKind::Text},
                                                    {"trackViewUrl", JsonKind::Text},
                                                    {"version", JsonKind::Text},
                                                    {"currentVersionReleaseDate", JsonKind::Text}});
        // The four fields change together or not at all: an unusable reply leaves the values of
        // the last good lookup in place.
        if (isUsable) {
            m_vsMsg = newest["releaseNotes"].toString();
            m_vsUrl = newest["trackViewUrl"].toString();
            m_updateVersion = newest["version"].toString();
            m_releaseDate = newest["currentVersionReleaseDate"].toString();
        }
        completion(isUsable);
    });
}

bool PLVUpgrateManager::isJustReleased() const {
    // The limit is 21600 seconds: a release five hours old (18000) counts, one exactly six hours
    // old does not. A missing or malformed date is invalid and gives false.
    const QDateTime released = QDateTime::fromString(m_releaseDate, Qt::ISODate);
    return m_updateVersion == bundleVersion() && released.isValid() &&
           released.secsTo(Clock::now()) < kJustReleasedSeconds;
}

void PLVUpgrateManager::appUpdate() {
    if (m_updateVersion.isEmpty() || m_vsMsg.isEmpty())
        return;
    m_vsUrl = m_vsUrl.trimmed();
    // A version without an entry starts at 3.
    int offersLeft = offersLeftByVersion().value(m_updateVersion, kOffersPerVersion).toInt();
    if (isVersionGreater(m_updateVersion, bundleVersion()) && offersLeft > 0 &&
        PLVNetWorkManager::isReachableViaWiFi()) {
        auto* alert = new AlertView(localized("AppVersionUpdateTitleTip"), m_vsMsg, localized("AppVersionUpdateCancel"),
                                    {localized("AppVersionUpdateGotoStore")});
        alert->onClicked(this, [this](int button) { offerAnswered(button); });
        alert->show();
        // Being shown uses up an offer, whatever the answer: 3, 2, 1, and at 0 the condition above
        // fails.
        --offersLeft;
    }
    setOffersLeft(offersLeft);
}

void PLVUpgrateManager::offerAnswered(int button) {
    if (button == 0)
        reportClick(10011, Stat::Click_BookShelf_UpdatePopupNotUpdateClick, Stat::PageView_BookShelf);
    if (button != 1)
        return;
    reportClick(10010, Stat::Click_BookShelf_UpdatePopupToUpdateClick, Stat::PageView_BookShelf);
    // Choosing the store gives up the offers that remain for this version, so it is not offered
    // again.
    setOffersLeft(0);
    if (!LifeCycle::openOutsideLink(m_vsUrl))
        openStorePage();
}

void PLVUpgrateManager::setOffersLeft(int count) {
    // The whole map is read, changed and written back, which keeps the counts of other versions.
    QVariantMap counts = offersLeftByVersion();
    counts[m_updateVersion] = count;
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(kOffersLeftKey, counts);
}

void PLVUpgrateManager::doforceUpdateApp() {
    // This runs at every return to the foreground, so an alert still on screen must not get a
    // second one on top. The QPointer turns null when its alert is destroyed.
    if (!PLVAppInfoManager::sharedInstance().enableForceUpdate() || (m_forcedAlert && m_forcedAlert->isShowing()))
        return;
    m_forcedAlert = new AlertView({}, localized("StringForceUpdateTip"), localized("StringUpdateActionButton"));
    m_forcedAlert->onClicked(this, [](int) { openStorePage(); });
    m_forcedAlert->show();
}

} // namespace pelio
