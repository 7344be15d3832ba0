/*
 * Checks that the switches and host names sent by the server are kept, trimmed and replaced by
 * local settings where they are missing. A test shapes the reply on a TestServer, calls update(),
 * which waits for the completion block, and then asks the shared manager. That manager and the
 * settings are singletons, so what one step stores is still there for the next.
 */
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Device.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

constexpr const char* kPath = "/api/appinfo";

PLVAppInfoManager& info() {
    return PLVAppInfoManager::sharedInstance();
}

bool update() {
    std::optional<bool> result;
    // The block writes to a local variable, so the wait below must last until it has run. The
    // optional tells no answer yet from an answer of false.
    info().updateAppInfoWithCompletionBlock(nullptr, [&](bool arrived) { result = arrived; });
    EXPECT_TRUE(waitWithoutTime([&] { return result.has_value(); }));
    return result.value_or(false);
}

TEST(AppInfo, SwitchesAndHostsOutliveBadRepliesAndRestarts) {
    launches({
        [] {
            TestServer server;
            // Before a first reply both switches read true and there is no model, so the false
            // values found later must come from a stored reply.
            EXPECT_TRUE(info().needReleaseToUse() && info().supportMonthly() && !info().appinfoModel());

            server.site()->setAppInfo("configinfo", "monthly", "1");
            server.site()->setAppInfo("configinfo", "ischarge", "0");
            server.site()->setAppInfo("serverlist", "bookstore", QJsonObject{{"index", " a.test/i "}, {"page", ""}});
            ASSERT_TRUE(update());

            // A refused reply must leave the stored one alone; the next launch reads it back
            // without asking the server again.
            server.replyJson(kPath, {{"state", 500}, {"data", "none"}});
            EXPECT_FALSE(update());
        },
        [] {
            TestServer server;
            PLVAppSettings::sharedInstance().setConfigValue("innerBSPage", "configured");
            EXPECT_FALSE(info().needReleaseToUse() || info().supportMonthly());
            EXPECT_TRUE(info().isPurePelioFreeVer());
            EXPECT_EQ(info().appinfoModel()->pushConf.wakeUpInterval, "7");
            // The reply named this page with an empty string, which counts as missing.
            EXPECT_EQ(info().bookStorePageHost(), "configured");
        },
    });
}

TEST(AppInfo, StaleHostsDoNotStrandTheApp) {
    TestServer server;
    // The first update reaches the test server and learns of this dead host; the second one has it
    // in the list.
    server.site()->setAppInfo("serverlist", "book", QJsonArray{"127.0.0.1:1"});
    server.site()->setAppInfo("serverlist", "bookstore", QJsonObject{{"index", " a.test/i "}});
    ASSERT_TRUE(update());
    EXPECT_EQ(info().bookStoreIndexHost(), "a.test/i");
    EXPECT_TRUE(update()) << "the configured server is tried after the dead host";

    // With innerServer changed, hosts learned from the former server no longer count, and the
    // index comes from the setting although another was stored.
    PLVAppSettings::sharedInstance().setConfigValue("innerServer", "elsewhere.test");
    PLVAppSettings::sharedInstance().setConfigValue("innerBSIndex", "elsewhere.test/i");
    EXPECT_TRUE(info().getHostsByBussinessType(PLVRequestBusinessType::Account).isEmpty());
    EXPECT_EQ(info().bookStoreIndexHost(), "elsewhere.test/i");
}

TEST(AppInfo, TheMembershipPagesAreEntriesOfTheStoreList) {
    TestServer server;
    PLVAppSettings::sharedInstance().setConfigValue("innerMonthlyRuleHost", "configured/rule");
    server.site()->setAppInfo("serverlist", "bookstore",
                              QJsonObject{{"monthlyArea", " m.test/area\n"}, {"monthlyPrerogative", "m.test/p"}});
    server.site()->setAppInfo("serverlist", "rule", QJsonObject{{"monthlyRule", "elsewhere.test/rule"}});
    ASSERT_TRUE(update());
    EXPECT_EQ(info().monthlyAreaHost(), "m.test/area");
    EXPECT_EQ(info().monthlyPrerogativeHost(), "m.test/p");
    EXPECT_EQ(info().monthlyRuleHost(), "configured/rule") << "the store list names none";
}

TEST(AppInfo, TheSignInPagesComeFromTheStoreAndRuleLists) {
    TestServer server;
    PLVAppSettings::sharedInstance().setConfigValue("innerSignInRuleHost", "configured/signrule");
    server.site()->setAppInfo("serverlist", "bookstore", QJsonObject{{"signShare", " s.test/share/\n"}});
    server.site()->setAppInfo("serverlist", "rule", QJsonObject{{"signRule", "r.test/sign"}});
    server.site()->setAppInfo("serverlist", "signin", QJsonObject{{"share", "wrong.test"}, {"rule", "wrong.test"}});
    ASSERT_TRUE(update());
    EXPECT_EQ(info().signInShareHost(), "s.test/share/");
    EXPECT_EQ(info().signInRuleHost(), "r.test/sign");
    server.site()->setAppInfo("serverlist", "rule", QJsonObject{{"signRule", "  "}});
    ASSERT_TRUE(update());
    EXPECT_EQ(info().signInRuleHost(), "configured/signrule") << "an empty entry falls back to the setting";
}

TEST(AppInfo, TheLocaleIsAskedForEveryThirdDayAndFiltersThePartner) {
    TestServer server;
    const QDateTime start = Clock::now();
    // The mark is three days of 24 hours, counted from the last time it was asked: the update at
    // 71 does not move it, or 72 would not ask.
    for (const auto& [hours, asks] : {std::pair{0, true}, {71, false}, {72, true}}) {
        Clock::setNow(start.addSecs(hours * 3600));
        ASSERT_TRUE(update());
        EXPECT_EQ(server.last(kPath).query.contains("updateLocale"), asks) << hours;
    }

    server.deliverSwitch("enableMiguBook", true);
    server.deliverSwitch("enableMiguIPFilter", true);
    EXPECT_TRUE(info().enableMiguBook());
    // Both switches stay on; the saved locale alone changes the answer.
    PLVAppSettings::sharedInstance().saveAppSettingWithKey("savedLocale", "FR");
    EXPECT_FALSE(info().enableMiguBook());
}

TEST(AppInfo, ANearlyFullDiskKeepsItInMemoryOnly) {
    TestServer server;
    // The shift gives 100 MiB. The reply still takes effect in memory, shown by the switch that
    // reads true without one.
    Device::simulateFreeDiskSpace(100 << 20);
    EXPECT_TRUE(update());
    EXPECT_FALSE(info().needReleaseToUse());
    EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getAppInfoFilePath()));
}

} // namespace
} // namespace pelio::test
