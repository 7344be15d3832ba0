#include "CommonLibs/Settings/PLVAppSettings.h"

#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVUDID.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/PropertyList.h"
#include "support/TestSupport.h"

#include <thread>

namespace pelio::test {
namespace {

QString settingsPath() {
    return PLVFileManager::sharedInstance().getAppSettingsInfoFilePath();
}

TEST(AppSettings, AConfigFileIsLaidOverTheShippedOne) {
    AppPaths::setConfigFiles({scratchPath("config.plist")});
    PropertyList::write(AppPaths::configFiles().first(),
                        QVariantMap{{"innerServer", " a.test\n"}, {"SoftID", ""}, {"dateVersion", 5}});

    const PLVAppSettings settings;
    EXPECT_EQ(settings.innerServer(), "a.test");
    EXPECT_EQ(settings.softID(), "21");
    EXPECT_EQ(settings.dateVersion(), "");
    EXPECT_EQ(settings.configValue("signAccount").size(), 32);
}

TEST(AppSettings, TheFirstRunIsRemembered) {
    PLVAppSettings first;
    EXPECT_TRUE(first.isNewUser());
    EXPECT_EQ(PropertyList::read(settingsPath()).toMap(),
              (QVariantMap{{"firstchannel", first.channel()},
                           {"kVersionUpdateShowTimes", QVariantMap{{first.displayVersion(), 3}}}}));
    first.saveAppSettingWithKey("firstchannel", "older");

    // Spoilt identity files are made anew from the secret store.
    writeFileAtomically(PLVFileManager::sharedInstance().getDeviceIDFilePath(), QByteArray(39, 'A'));
    writeFileAtomically(PLVFileManager::sharedInstance().getSimulatedSNFilePath(), QByteArray(39, 'A') + ' ');

    const PLVAppSettings second;
    EXPECT_FALSE(second.isNewUser());
    EXPECT_TRUE(PLVUDID::isBrandNewDevice());
    EXPECT_EQ(second.firstChannel(), "older");
    EXPECT_EQ(second.DeviceID(), first.DeviceID());
    EXPECT_EQ(second.simulatedSN(), first.simulatedSN());
    EXPECT_NE(second.DeviceID(), second.simulatedSN());
}

TEST(AppSettings, ADamagedFileIsSetAside) {
    writeFileAtomically(settingsPath(), "<plist><dict><key>cut");

    PLVAppSettings settings;
    settings.saveAppSettingWithKey("size", 18);
    EXPECT_EQ(settings.readAppSettingsValueWithKey("size").toInt(), 18);
    EXPECT_EQ(readFile(settingsPath() + ".damaged"), "<plist><dict><key>cut");
}

TEST(AppSettings, EachFileOperationWritesTheWholeFileOnlyWhereThereIsOne) {
    PLVAppSettings settings;
    QFile::remove(settingsPath());
    settings.deleteAppSettingWithKey("firstchannel");
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_FALSE(settings.readAppSettingsValueWithKey("").isValid());

    // A save that sets nothing still writes the file, as every save does.
    settings.saveAppSettingWithKey("", 1);
    EXPECT_EQ(PropertyList::read(settingsPath()), QVariantMap());
    settings.saveAppSettingWithDict({{"a", 1}, {"b", "x"}});
    settings.deleteAppSettingWithKeys({"a", "none"});
    EXPECT_EQ(PropertyList::read(settingsPath()), (QVariantMap{{"b", "x"}}));
}

TEST(AppSettings, SavesFromSeveralThreadsLoseNoKey) {
    PLVAppSettings settings;
    QStringList keys;
    for (int index = 0; index < 12; ++index)
        keys.append(QString("key%1").arg(index));

    std::vector<std::jthread> writers;
    for (const QString& key : keys)
        writers.emplace_back([&settings, key] { settings.saveAppSettingWithKey(key, true); });
    writers.clear();
    EXPECT_THAT(PropertyList::read(settingsPath()).toMap().keys(), ::testing::IsSupersetOf(keys));

    settings.deleteAppSettingWithKeys(keys);
    EXPECT_EQ(PropertyList::read(settingsPath()).toMap().size(), 2);
}

} // namespace
} // namespace pelio::test
