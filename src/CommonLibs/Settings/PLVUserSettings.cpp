/*
 * Loads two switches from a property list into memory and writes single entries back. The
 * constructor reads both, and the per-user one is read again whenever the user changes. Setting a
 * switch touches memory only, so it outlasts the run only after saveSettingWithKey().
 */
#include "CommonLibs/Settings/PLVUserSettings.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/PropertyList.h"

namespace pelio {
namespace {

QString settingsPath() {
    return PLVFileManager::sharedInstance().getUserSettingsInfoFilePath();
}

// On, unless the file holds a number or a Boolean that says otherwise.
bool storedSwitch(const QString& key) {
    const QVariant value = PropertyList::readOrSetAside(settingsPath()).toMap().value(key);
    // Text converts to double as well, so it is ruled out first: the number 0 turns a switch off,
    // the text "0" leaves it on.
    const bool isNumber =
        value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray && value.canConvert<double>();
    return !isNumber || value.toDouble() != 0;
}

} // namespace

PLVUserSettings& PLVUserSettings::sharedInstance() {
    static PLVUserSettings* const settings = new PLVUserSettings;
    return *settings;
}

PLVUserSettings::PLVUserSettings() : m_syncBookMarksWWAN(storedSwitch(syncBookMarksWWANSwitchKey())) {
    const auto loadForUser = [this](const QString& userId) {
        m_wifiAutoDownload = storedSwitch(wifiAutoDownloadSwitchKey() + userId);
    };
    loadForUser(PLVUserManager::sharedInstance().userId());
    kUserDidChanged.observe(this, loadForUser);
}

void PLVUserSettings::saveSettingWithKey(const QString& key, bool value) {
    // The whole map is read and written back, so that the other entries survive.
    QVariantMap entries = PropertyList::readOrSetAside(settingsPath()).toMap();
    entries.insert(key, value);
    PropertyList::write(settingsPath(), entries);
}

} // namespace pelio
