#include "CommonLibs/Settings/PLVAppSettings.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVUDID.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"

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

// The identifier cached in a file, or else the secret store's (or the stand-in when that is empty), which is then
// cached.
QString cachedIdentifier(const QString& path, QString (*fromSecretStore)(), const QString& standIn = {}) {
    const QString cached = QString::fromUtf8(readFile(path).value_or(QByteArray()));
    if (PLVUDID::isWellFormed(cached))
        return cached;

    const QString stored = fromSecretStore().toUpper();
    const QString identifier = stored.isEmpty() ? standIn : stored;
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
    const PLVFileManager& files = PLVFileManager::sharedInstance();
    m_settingsPath = files.getAppSettingsInfoFilePath();

    for (const QString& path : QStringList{files.getAppConfigInfoFilePath()} + AppPaths::configFiles()) {
        if (!path.isEmpty() && !overlayConfig(path))
            Log::error("Settings", QString("%1 is not a readable configuration").arg(path));
    }
    m_channel = trimmedText(PropertyList::read(files.getAppChannelInfoFilePath()).toMap().value("Channel"));
    readAppSettingsInfo();

    m_isNewUser = PLVUDID::isNewDevice();
    m_deviceId = cachedIdentifier(files.getDeviceIDFilePath(), PLVUDID::UDIDValue, kStandInDeviceId);
    m_serial = cachedIdentifier(files.getSimulatedSNFilePath(), PLVUDID::SimulatedSNValue);
}

void PLVAppSettings::readAppSettingsInfo() {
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
    const QVariantMap before = settings;
    settings.insert(entries);
    // Each write waits for the disk, and some keys are saved again and again with the same value.
    if (settings != before)
        writeSettings(m_settingsPath, settings);
}

void PLVAppSettings::deleteAppSettingWithKey(const QString& key) {
    deleteAppSettingWithKeys({key});
}

void PLVAppSettings::deleteAppSettingWithKeys(const QStringList& keys) {
    const std::lock_guard lock(m_fileMutex);
    QVariantMap settings = readSettings(m_settingsPath);
    const auto removed = settings.removeIf([&](QVariantMap::iterator entry) { return keys.contains(entry.key()); });
    if (removed > 0)
        writeSettings(m_settingsPath, settings);
}

} // namespace pelio
