#include "App/LaterFeatures.h"
#include "App/Root/PLVRootViewController.h"
#include "App/Shared/AppLinks.h"
#include "App/Shared/SceneDirector.h"
#include "App/Shared/TabBar/PLVTabbarView.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/UserPorts.h"
#include "Platform/Ui/AlertView.h"
#include "support/AppHarness.h"

namespace pelio::test {
namespace {

QString statisticsPath() {
    return QUrl(PLVAppSettings::sharedInstance().innerKQServer()).path() + '*';
}

QString uploadedStatistics(App& app) {
    QString logs;
    for (const auto& request : app.server.received(statisticsPath()))
        logs += request.param("log");
    return logs;
}

void leaveAndWaitForUpload() {
    LifeCycle::enterBackground();
    step(5s);
    settle();
    settle();
}

} // namespace

TEST(Shell, TabsSwitchAndTheirClicksReachTheStatisticsServer) {
    App app;
    app.launch({.userId = {}});
    EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
    EXPECT_EQ(app.server.last("/api/appinfo").param("updateLocale"), "1");
    EXPECT_EQ(ui::find<PLVTabbarView>()->screenFrame(), QRectF(0, 619, 375, 48));
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    step(3s);
    settle();

    QList<RootTab> changes;
    kRootTabBarDidChanged.observe(processOwner(), [&](RootTab tab) { changes << tab; });
    app.tapTab(RootTab::BookStore);
    app.tapTab(RootTab::Mine);
    app.tapTab(RootTab::Mine);
    EXPECT_EQ(changes, (QList{RootTab::BookStore, RootTab::Mine}));

    app.server.clearReceived();
    leaveAndWaitForUpload();
    const QString log = uploadedStatistics(app);
    EXPECT_EQ(log.count("\"ios_click_bookstore\""), 1);
    EXPECT_EQ(log.count("\"ios_click_mine\""), 1);
    EXPECT_TRUE(log.contains("\"ios_pv_maintab\""));
    EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getUserStatLogFile()));
}

TEST(Shell, StaysUsableWithoutAServer) {
    App app;
    app.server.stop();
    app.launch({.userId = {}});
    app.tapTab(RootTab::Mine);
    app.tapTab(RootTab::BookShelf);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
}

TEST(Shell, ALinkForANewerAppOffersTheStoreAndMovesNothing) {
    App app;
    app.launch();
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=mine&action=openmine&minver=99.0");
    ASSERT_TRUE(app.shows("StringForceUpdateTip"));
    ui::tap(localized("AppVersionUpdateCancel"));
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);

    SystemEvents::kOpenLink.post(makeAppLink("mine", "recharge"));
    EXPECT_TRUE(app.shows("StringFeatureNotAvailable"));
}

TEST(Shell, APushMovesTheAppOnlyWhenTheUserChoseIt) {
    const QVariantMap push{{"pushType", "3"}, {"target", makeAppLink("mine", "openmine")}};
    App app;
    app.launch();
    SystemEvents::kRemoteNotification.post(push);
    step(1s);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    EXPECT_EQ(app.analyticsEvents(11105).size(), 1);

    LifeCycle::enterBackground();
    SystemEvents::kRemoteNotification.post(push);
    LifeCycle::enterForeground();
    EXPECT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::Mine);
    EXPECT_EQ(app.analyticsEvents(11109).value(0)["attributes"].toObject(),
              (QJsonObject{{"module", "mine"}, {"action", "openmine"}, {"pushType", "3"}}));
    EXPECT_TRUE(app.server.last("/sandbox/push").body.contains(R"("alias":"9001")"));
}

TEST(Shell, TheForcedUpdateReturnsWithTheUserButNeverStacks) {
    App app;
    app.server.site()->setAppInfo("configinfo", "enableForceUpdate", true);
    app.launch();
    ASSERT_TRUE(app.shows("StringForceUpdateTip"));
    LifeCycle::enterBackground();
    LifeCycle::enterForeground();
    ui::settle();
    EXPECT_EQ(ui::findAll<AlertView>().size(), 1);

    ui::tap(localized("StringUpdateActionButton"));
    ASSERT_EVENTUALLY(LifeCycle::state() == LifeCycle::State::Background && !ui::find<AlertView>());
    LifeCycle::enterForeground();
    EXPECT_TRUE(app.shows("StringForceUpdateTip"));
}

TEST(Shell, ARefusedRechargeDoesNotLeaveTheAppBlocked) {
    struct : RechargeScreens {
        void fetchRechargeMethods(std::function<void(const RechargeMethods&)> completion) override {
            after(1s, processOwner(), [completion] { completion({.status = 401, .needLogin = true}); });
        }
    } recharge;
    struct : LoginPresenter {
        void presentLogin(PLVUserLoginVCShowType, QObject*, std::function<void(PLVLoginResult)> closure) override {
            asked = true;
            closure(PLVLoginResult::Closed);
        }
        bool asked = false;
    } login;
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    connectPort<RechargeScreens>(&recharge);
    connectPort<LoginPresenter>(&login);

    SystemEvents::kOpenLink.post(makeAppLink("mine", "recharge"));
    ASSERT_TRUE(app.shows("StringToastLoading"));
    ASSERT_EVENTUALLY(login.asked);
    step(1s);
    app.tapTab(RootTab::BookShelf);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
}

TEST(SceneDirector, LeavesOutTheTimeInTheBackground) {
    auto& director = SceneDirector::sharedInstance();
    Duration played{};
    QObject::connect(&director, &SceneDirector::tick, [&](Duration step) { played += step; });
    director.initSceneDirector();
    director.setHadShowSceneDirector(true);
    step(1s);
    LifeCycle::enterBackground();
    step(1min);
    LifeCycle::enterForeground();
    step(1s);
    EXPECT_NEAR(toSeconds(played), 2, 0.05);
}

} // namespace pelio::test
