#pragma once

#include <QObject>
#include <QString>

namespace pelio {

// The two switches of the settings screen; both start on. To change one for good, set it and then save it.
class PLVUserSettings : public QObject {
public:
    static PLVUserSettings& sharedInstance();

    // Bookmarks are synchronised over mobile data too. One value for the installation.
    bool syncBookMarksWWANSwitch() const { return m_syncBookMarksWWAN; }
    void setSyncBookMarksWWANSwitch(bool on) { m_syncBookMarksWWAN = on; }
    static QString syncBookMarksWWANSwitchKey() { return "syncBookMarksWWANSwitchKey"; }

    // Bought chapters are downloaded on Wi-Fi. One value per user, saved under the key followed by the user id.
    bool wifiAutoDownloadSwitch() const { return m_wifiAutoDownload; }
    void setWifiAutoDownloadSwitch(bool on) { m_wifiAutoDownload = on; }
    static QString wifiAutoDownloadSwitchKey() { return "wifiAutoDownloadSwitchKey"; }

    // Writes one entry of the file and leaves the switches as they are.
    void saveSettingWithKey(const QString& key, bool value);

private:
    PLVUserSettings();

    bool m_syncBookMarksWWAN = true;
    bool m_wifiAutoDownload = true;
};

} // namespace pelio
