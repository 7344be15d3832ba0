/*
 * Keeps the server's latest app information in memory as a model that is replaced whole, and on
 * disk as JSON together with the server it came from. The constructor restores the stored copy; a
 * successful update first adopts the new data and then stores it. Switches are read from the
 * current model and have a default for when there is none. Host lists and page addresses pass
 * through serverList, which yields nothing once the configured server is no longer the one the
 * data came from. One mutex guards the model and its source.
 */
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"

#include "CommonLibs/AppInfo/PLVAppInfoRequest.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Platform/System/Files.h"
#include "Platform/System/UserDefaults.h"

namespace pelio {

namespace {

// Written by store and read back by enableMiguBook.
constexpr const char* kSavedLocaleKey = "savedLocale";

// The entry of the server list that names the hosts; empty for the types that have none.
QString hostListName(PLVRequestBusinessType type) {
    using enum PLVRequestBusinessType;
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new type. Several types share the "book" entry, and Pay reads "spay" where Spend reads
    // "spend".
    switch (type) {
    case Book:
        return "content";
    case Account:
        return "account";
    case AppInfo:
    case General:
    case Notice:
    case Launch:
    case SignIn:
        return "book";
    case BookMark:
        return "bookmark";
    case Spend:
        return "spend";
    case Coupon:
        return "coupon";
    case Comment:
        return "comment";
    case Pay:
        return "spay";
    case Fonts:
    case Partner:
    case Statistics:
        break;
    }
    return {};
}

// On low storage neither the file nor the locale is written. The adopted model still serves this
// run, and the next one starts from the older file.
void store(const QJsonObject& data, const QString& source) {
    if (PLVCommonUtility::avaiableDiskStorage() <= PLVCommonUtility::kLowStorageMegabytes)
        return;

    // The constructor reads back these two keys, so both places must change together.
    writeFileAtomically(PLVFileManager::sharedInstance().getAppInfoFilePath(),
                        toJsonText(QJsonObject{{"source", source}, {"data", data}}).toUtf8());

    // An answer without a locale leaves the saved one and its date as they were.
    if (const QString locale = jsonText(data["locale"]); !locale.isEmpty()) {
        PLVAppSettings::sharedInstance().saveAppSettingWithDict(
            {{kSavedLocaleKey, locale}, {PLVAppInfoRequest::kLocaleDateKey, Clock::now()}});
    }
}

} // namespace

PLVAppInfoManager& PLVAppInfoManager::sharedInstance() {
    // Never deleted, so the getters still work while other static objects are being destroyed.
    static auto* const instance = new PLVAppInfoManager;
    return *instance;
}

PLVAppInfoManager::PLVAppInfoManager() {
    // A missing or unreadable file becomes an empty object. The model then stays null and the
    // switches give their defaults.
    const auto content = readFile(PLVFileManager::sharedInstance().getAppInfoFilePath());
    const QJsonObject stored = parseJsonObject(content.value_or(QByteArray())).value_or(QJsonObject());
    if (stored["data"].isObject())
        adopt(stored["data"].toObject(), stored["source"].toString());
}

void PLVAppInfoManager::updateAppInfoWithCompletionBlock(const QObject* owner, std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    // Offline, no request is made and the information in force stays.
    if (!PLVNetWorkManager::isReachable())
        return answer(false);

    // Taken before the request starts. If the setting changes while the answer is under way, the
    // data still carry the server that was configured when they were asked for.
    const QString source = PLVAppSettings::sharedInstance().innerServer();
    const auto request = std::make_shared<PLVAppInfoRequest>();
    // Tests a single bit: options 0x3 turn the pre-release host on, 0x1 does not.
    request->setUsePreReleaseHostForDebug((m_debugOptions & kPreReleaseHostOption) != 0);
    request->start(processOwner(), [=, this](const Result<QJsonObject>& data) {
        if (data) {
            // Adopted before it is stored, so success does not depend on the disk. A failed
            // request leaves the old model in place.
            adopt(*data, source);
            store(*data, source);
        }
        answer(static_cast<bool>(data));
    });
}

// Model and source change under one lock, so serverList never compares one answer's source with
// another's hosts. Snapshots handed out earlier stay valid and unchanged.
void PLVAppInfoManager::adopt(const QJsonObject& data, const QString& source) {
    const std::lock_guard lock(m_mutex);
    m_model = std::make_shared<PLVAppInfoModel>(PLVAppInfoModel::fromJson(data));
    m_source = source;
}

std::shared_ptr<const PLVAppInfoModel> PLVAppInfoManager::appinfoModel() const {
    const std::lock_guard lock(m_mutex);
    return m_model;
}

// Works on a snapshot, so an update arriving meanwhile cannot change the model being read.
bool PLVAppInfoManager::switchValue(const char* name, bool fallback) const {
    const auto model = appinfoModel();
    return model ? jsonBool(model->configinfo.value(QLatin1String(name)), fallback) : fallback;
}

bool PLVAppInfoManager::isChargedAppVer() const {
    return switchValue("ischarge", true);
}

// Membership needs paid content: with "ischarge" off this is false even if "monthly" is on.
bool PLVAppInfoManager::supportMonthly() const {
    return isChargedAppVer() && switchValue("monthly", true);
}

bool PLVAppInfoManager::needReleaseToUse() const {
    return switchValue("isRelease", true);
}

bool PLVAppInfoManager::isSpportSignIn() const {
    return switchValue("isSpportSignIn", true);
}

bool PLVAppInfoManager::signGuidePageSwitch() const {
    return switchValue("signGuidePageSwitch", true);
}

bool PLVAppInfoManager::allowVisitor() const {
    return switchValue("allowVisitor", true);
}

bool PLVAppInfoManager::enableForceUpdate() const {
    return switchValue("enableForceUpdate", false);
}

bool PLVAppInfoManager::enableHotfix() const {
    return switchValue("enableHotfix", false);
}

bool PLVAppInfoManager::enableMiguBook() const {
    if (!switchValue("enableMiguBook", false))
        return false;
    if (!switchValue("enableMiguIPFilter", false))
        return true;

    // The filter lets an unknown locale through. Otherwise the locale must equal one entry of the
    // configured list exactly, case included: "AA, BB" becomes "AA" and "BB", which admits "BB"
    // but not "bb". An empty list admits no known locale.
    const QString locale = PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(kSavedLocaleKey).toString();
    return locale.isEmpty() || appConfig("partnerLocales").remove(u' ').split(u',').contains(locale);
}

bool PLVAppInfoManager::isUseMonthlyGuide() const {
    return supportMonthly() && UserDefaults::value(kMonthlyGuideKey).toString() != "1";
}

QJsonObject PLVAppInfoManager::serverList() const {
    // Once the app is pointed at another server, the hosts that the old one named would only lead it astray.
    const QString configured = PLVAppSettings::sharedInstance().innerServer();
    // Locked only after the setting has been read, so the settings are never called with the mutex
    // held.
    const std::lock_guard lock(m_mutex);
    return m_model && m_source == configured ? m_model->serverlist : QJsonObject();
}

QStringList PLVAppInfoManager::getHostsByBussinessType(PLVRequestBusinessType type) const {
    const QString name = hostListName(type);
    if (name.isEmpty())
        return {};

    // The entry may be an array or an object. toArray and toObject give an empty result for the
    // other kind, so at most one of the loops adds hosts. An array keeps its own order; an
    // object's values come in the order of its keys.
    const QJsonValue entry = serverList().value(name);
    QStringList hosts;
    for (const QJsonValue host : entry.toArray())
        hosts.append(host.toString().trimmed());
    for (const QJsonValue host : entry.toObject())
        hosts.append(host.toString().trimmed());
    return hosts;
}

QStringList PLVAppInfoManager::deliveredPageHosts() const {
    const QJsonObject list = serverList();
    QStringList hosts;
    // These are the groups that the page getters ask for. Configured addresses are not included,
    // so the list is empty when serverList is.
    for (const char* group : {"bookstore", "rule"}) {
        for (const QJsonValue host : list.value(group).toObject())
            hosts.append(host.toString());
    }
    return hosts;
}

// A missing group or entry falls through the chain as an empty text, so no step needs a check.
// Trimming comes first, which makes an address of blanks count as missing and brings in the
// configured one.
QString PLVAppInfoManager::pageHost(const char* group, const char* entry, const char* configKey) const {
    const QString delivered = serverList().value(group).toObject().value(entry).toString().trimmed();
    return delivered.isEmpty() ? appConfig(configKey) : delivered;
}

} // namespace pelio
