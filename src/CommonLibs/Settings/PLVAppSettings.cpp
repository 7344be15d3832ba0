#include "CommonLibs/Settings/PLVAppSettings.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVUDID.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"

#include <functional>

namespace pelio {

namespace {

constexpr const char* kDefaultSoftId = "21";
constexpr const char* kFirstChannelKey = "firstchannel";
constexpr const char* kUpdateAlertsLeftKey = "kVersionUpdateShowTimes";
constexpr int kUpdateAlertsPerVersion = 3;

QString trimmedText(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

// Stands in for a device id that the secret store could not give. It is too short to pass as a cached id, so the next
// run asks the store again.
constexpr const char* kStandInDeviceId = "PLVSTATICUDID";

// The identifier cached in a file, or else a new one, which is then cached. A failed write keeps it for this run.
QString cachedIdentifier(const QString& path, const std::function<QString()>& make) {
    const QString cached = QString::fromUtf8(readFile(path).value_or(QByteArray()));
    if (PLVUDID::isWellFormed(cached))
        return cached;

    const QString identifier = make();
    writeFileAtomically(path, identifier.toUtf8(), FileAccess::OwnerOnly);
    return identifier;
}

QVariantMap readSettings(const QString& path) {
    const QVariant settings = PropertyList::readOrSetAside(path);
    if (settings.isValid() && settings.typeId() != QMetaType::QVariantMap)
        setAsideDamagedFile(path);
    return settings.toMap();
}

void writeSettings(const QString& path, const QVariantMap& settings) {
    if (!PropertyList::write(path, settings))
        Log::error("Settings", "The app settings could not be saved");
}

} // namespace

QString appConfig(const QString& key) {
    return PLVAppSettings::sharedInstance().configValue(key);
}

PLVAppSettings& PLVAppSettings::sharedInstance() {
    static auto* const instance = new PLVAppSettings;
    return *instance;
}

PLVAppSettings::PLVAppSettings() {
    m_settingsPath = PLVFileManager::sharedInstance().getAppSettingsInfoFilePath();
    readAppConfigInfo();
    readAppChannelInfo();
    readAppSettingsInfo();
    // Asked before the device id is made, which ends a device's being new.
    m_isNewUser = PLVUDID::isNewDevice();
    m_deviceId = readDeviceIDValue();
    m_serial = readSimulatedSNValue();
}

void PLVAppSettings::readAppConfigInfo() {
    const QString shipped = PLVFileManager::sharedInstance().getAppConfigInfoFilePath();
    for (const QString& path : QStringList{shipped} + AppPaths::configFiles()) {
        if (!path.isEmpty() && !overlayConfig(path))
            Log::error("Settings", QString("%1 is not a readable configuration").arg(path));
    }
}

void PLVAppSettings::readAppChannelInfo() {
    const QString path = PLVFileManager::sharedInstance().getAppChannelInfoFilePath();
    m_channel = trimmedText(PropertyList::read(path).toMap().value("Channel"));
}

QString PLVAppSettings::readDeviceIDValue() const {
    return cachedIdentifier(PLVFileManager::sharedInstance().getDeviceIDFilePath(), createDeviceID);
}

QString PLVAppSettings::readSimulatedSNValue() const {
    return cachedIdentifier(PLVFileManager::sharedInstance().getSimulatedSNFilePath(),
                            [] { return PLVUDID::SimulatedSNValue().toUpper(); });
}

QString PLVAppSettings::createDeviceID() {
    const QString stored = PLVUDID::UDIDValue().toUpper();
    return stored.isEmpty() ? kStandInDeviceId : stored;
}

void PLVAppSettings::readAppSettingsInfo() {
    m_versionUpdateTiems = kUpdateAlertsPerVersion;
    m_firstChannel = trimmedText(readAppSettingsValueWithKey(kFirstChannelKey));

    if (!QFile::exists(m_settingsPath) && !displayVersion().isEmpty())
        saveAppSettingWithKey(kUpdateAlertsLeftKey, QVariantMap{{displayVersion(), kUpdateAlertsPerVersion}});

    if (m_firstChannel.isEmpty() && !m_channel.isEmpty()) {
        m_firstChannel = m_channel;
        saveAppSettingWithKey(kFirstChannelKey, m_channel);
    }
}

QString PLVAppSettings::configValue(const QString& key) const {
    const std::lock_guard lock(m_configMutex);
    return m_config.value(key);
}

void PLVAppSettings::setConfigValue(const QString& key, const QString& value) {
    const std::lock_guard lock(m_configMutex);
    m_config.insert(key, value);
}

bool PLVAppSettings::overlayConfig(const QString& path) {
    const QVariant config = PropertyList::read(path);
    if (config.typeId() != QMetaType::QVariantMap)
        return false;

    const QVariantMap entries = config.toMap();
    for (const auto& [key, value] : entries.asKeyValueRange())
        setConfigValue(key, trimmedText(value));
    return true;
}

QString PLVAppSettings::softID() const {
    const QString configured = configValue("SoftID");
    return configured.isEmpty() ? kDefaultSoftId : configured;
}

QVariant PLVAppSettings::readAppSettingsValueWithKey(const QString& key) const {
    if (key.isEmpty())
        return {};

    const std::lock_guard lock(m_fileMutex);
    return readSettings(m_settingsPath).value(key);
}

void PLVAppSettings::saveAppSettingWithKey(const QString& key, const QVariant& value) {
    QVariantMap entries;
    if (!key.isEmpty() && value.isValid())
        entries.insert(key, value);
    saveAppSettingWithDict(entries);
}

void PLVAppSettings::saveAppSettingWithDict(const QVariantMap& entries) {
    const std::lock_guard lock(m_fileMutex);
    QVariantMap settings = readSettings(m_settingsPath);
    settings.insert(entries);
    writeSettings(m_settingsPath, settings);
}

void PLVAppSettings::deleteAppSettingWithKey(const QString& key) {
    deleteAppSettingWithKeys({key});
}

void PLVAppSettings::deleteAppSettingWithKeys(const QStringList& keys) {
    const std::lock_guard lock(m_fileMutex);
    if (!QFile::exists(m_settingsPath))
        return;
    QVariantMap settings = readSettings(m_settingsPath);
    // A damaged file has just been set aside: there is nothing to remove the keys from.
    if (!QFile::exists(m_settingsPath))
        return;
    settings.removeIf([&](QVariantMap::iterator entry) { return keys.contains(entry.key()); });
    writeSettings(m_settingsPath, settings);
}

} // namespace pelio
