#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/PropertyList.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

TEST(UserSettings, TheDownloadSwitchFollowsTheUserAndTheOtherTheInstallation) {
    const QString path = PLVFileManager::sharedInstance().getUserSettingsInfoFilePath();
    PropertyList::write(path,
                        QVariantMap{{"syncBookMarksWWANSwitchKey", 0}, {"wifiAutoDownloadSwitchKey8000000", "0"}});

    PLVUserSettings& settings = PLVUserSettings::sharedInstance();
    EXPECT_TRUE(settings.wifiAutoDownloadSwitch());
    settings.saveSettingWithKey(PLVUserSettings::wifiAutoDownloadSwitchKey() + "11", false);
    EXPECT_EQ(PropertyList::read(path).toMap().size(), 3);

    for (const auto& [userId, isOn] : {std::pair{"11", false}, {"12", true}}) {
        PLVUserManager::sharedInstance().saveUserInfoWithDict({{"userId", userId}});
        EXPECT_EQ(settings.wifiAutoDownloadSwitch(), isOn);
        EXPECT_FALSE(settings.syncBookMarksWWANSwitch());
    }
}

} // namespace
} // namespace pelio::test
