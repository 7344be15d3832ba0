#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>

namespace pelio {

// One value of resources/config/AppConfigInfo.plist, or of the file given with --config, which wins. Trimmed; empty
// when it is missing or not a text. Every address, signing constant and key is read this way: appConfig("signCatalog").
QString appConfig(const QString& key);

// What the app package says about itself, the device's identity, and a small writable settings file.
// Safe on any thread.
class PLVAppSettings {
public:
    static PLVAppSettings& sharedInstance();
    PLVAppSettings();

    QString configValue(const QString& key) const;
    // Holds for this process only.
    void setConfigValue(const QString& key, const QString& value);
    // Lays the entries of a property list over the configuration. False when the file is not a dictionary.
    bool overlayConfig(const QString& path);

    // The default address of each kind of request, and the statistics server.
    QString innerServer() const { return configValue("innerServer"); }
    QString innerAccountServer() const { return configValue("innerAccountServer"); }
    QString innerBookServer() const { return configValue("innerBookServer"); }
    QString innerBookMarkServer() const { return configValue("innerBookMarkServer"); }
    QString innerNoticeServer() const { return configValue("innerNoticeServer"); }
    QString innerFontsServer() const { return configValue("innerFontsServer"); }
    QString innerSpendServer() const { return configValue("innerSpendServer"); }
    QString innerCouponServer() const { return configValue("innerCouponServer"); }
    QString innerBSCommentServer() const { return configValue("innerBSCommentServer"); }
    QString innerPayServer() const { return configValue("innerPayServer"); }
    QString innerKQServer() const { return configValue("innerKQServer"); }

    // Page hosts. Pages get theirs from PLVAppInfoManager, which prefers what the server delivers and falls back on
    // these.
    QString innerBSIndex() const { return configValue("innerBSIndex"); }
    QString innerBSPage() const { return configValue("innerBSPage"); }
    QString innerBSSearch() const { return configValue("innerBSSearch"); }
    QString innerBSCList() const { return configValue("innerBSCList"); }
    QString innerBSCDetail() const { return configValue("innerBSCDetail"); }
    QString innerBSCMine() const { return configValue("innerBSCMine"); }
    QString innerBSLastPageURL() const { return configValue("innerBSLastPageURL"); }
    QString innerPurchaseBookHost() const { return configValue("innerPurchaseBookHost"); }
    QString innerPurchaseChapterHost() const { return configValue("innerPurchaseChapterHost"); }
    QString innerBillingRecordHost() const { return configValue("innerBillingRecordHost"); }
    QString innerCouponInfoHost() const { return configValue("innerCouponInfoHost"); }
    QString userRegisterAgreementHost() const { return configValue("userRegisterAgreementHost"); }
    QString innerMonthlyPrerogativeHost() const { return configValue("innerMonthlyPrerogativeHost"); }
    QString innerMonthlyRuleHost() const { return configValue("innerMonthlyRuleHost"); }
    QString innerMonthlyAreaHost() const { return configValue("innerMonthlyAreaHost"); }
    QString innerSignInRuleHost() const { return configValue("innerSignInRuleHost"); }
    QString innerSignInShareHost() const { return configValue("innerSignInShareHost"); }
    QString innerRechargeRuleHost() const { return configValue("innerRechargeRuleHost"); }

    QString innerVersion() const { return configValue("innerVersion"); }
    QString displayVersion() const { return configValue("displayVersion"); }
    QString dateVersion() const { return configValue("dateVersion"); }
    QString softID() const;

    // Each is set while the settings are made and stays so; a setter is for the start-up, before other threads ask.
    QString channel() const { return m_channel; }
    void setChannel(const QString& channel) { m_channel = channel; }
    // The channel of the first run on this device.
    QString firstChannel() const { return m_firstChannel; }
    void setFirstChannel(const QString& channel) { m_firstChannel = channel; }

    // Forty characters each; sent as "imei" and "sn".
    QString DeviceID() const { return m_deviceId; }
    void setDeviceID(const QString& identifier) { m_deviceId = identifier; }
    QString simulatedSN() const { return m_serial; }
    void setSimulatedSN(const QString& serial) { m_serial = serial; }
    // The secret store held no device id when this process started.
    bool isNewUser() const { return m_isNewUser; }
    void setIsNewUser(bool isNew) { m_isNewUser = isNew; }
    // How often the update offer may show for a new version. Nothing reads it: the counts live in the settings file.
    unsigned versionUpdateTiems() const { return m_versionUpdateTiems; }
    void setVersionUpdateTiems(unsigned times) { m_versionUpdateTiems = times; }

    // The writable file, read anew on every call. Values are what a property list holds; a missing one is invalid.
    QVariant readAppSettingsValueWithKey(const QString& key) const;
    void saveAppSettingWithKey(const QString& key, const QVariant& value);
    void saveAppSettingWithDict(const QVariantMap& entries);
    void deleteAppSettingWithKey(const QString& key);
    void deleteAppSettingWithKeys(const QStringList& keys);

    // The steps that make the settings, in their order. Each reads its files anew.
    void readAppConfigInfo();
    void readAppChannelInfo();
    void readAppSettingsInfo();
    // The cached identifier, or a new one, which is then cached.
    QString readDeviceIDValue() const;
    QString readSimulatedSNValue() const;
    // The secret store's device id in capitals, or a stand-in when it has none.
    static QString createDeviceID();

private:
    mutable std::mutex m_configMutex;
    QHash<QString, QString> m_config;

    mutable std::mutex m_fileMutex;
    QString m_settingsPath;

    QString m_channel;
    QString m_firstChannel;
    QString m_deviceId;
    QString m_serial;
    bool m_isNewUser = false;
    unsigned m_versionUpdateTiems = 3;
};

} // namespace pelio
