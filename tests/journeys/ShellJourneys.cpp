/*
 * Runs the app in a harness with a scripted server and checks the shell by what a user sees and
 * what the server receives. A journey builds an App, launches it, moves the test clock with step,
 * lets pending work finish with settle, then reads the current tab, the screen or the recorded
 * requests. Setup that must differ from the defaults, such as device, language, network or server
 * answers, is made before launch. Tests about a restart pass several functions to launches, and
 * the later ones build on the files the earlier ones left. Statistics are read back from uploads,
 * so these tests first send the app to the background.
 */
#include "App/Root/PLVRootViewController.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/PLVKQUserStatDefines.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/User/UserPorts.h"
#include "Handlers/OperationManager/PLVAdManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/PropertyList.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/AppLinks.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Ports/ReadingPreferences.h"
#include "Shared/RemoteControl.h"
#include "Shared/SceneDirector.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/AppHarness.h"

#include <QRegularExpression>

namespace pelio::test {
namespace {

// Keeps just the path of the configured address, since the test server files requests by path. The
// trailing star is a wildcard, so a request still matches when more follows the path.
QString statisticsPath() {
    return QUrl(PLVAppSettings::sharedInstance().innerKQServer()).path() + '*';
}

// Joins the log parameter of the matching requests received since the last clearReceived. A count
// taken on the result therefore spans several uploads, which is how a click sent twice would show
// up.
QString uploadedStatistics(App& app) {
    QString logs;
    for (const auto& request : app.server.received(statisticsPath()))
        logs += request.param("log");
    return logs;
}

// Going to the background sets off the statistics upload, and the five seconds give it time to be
// sent. The app is still in the background on return, so a test that goes on tapping must call
// enterForeground first.
void leaveAndWaitForUpload() {
    LifeCycle::enterBackground();
    step(5s);
    settle();
    settle();
}

} // namespace

// Follows three tab taps from the change notice to the uploaded log. The second tap on Mine is the
// edge case: it changes nothing, so it must yield neither a notice nor a click.
TEST(Shell, TabsSwitchAndTheirClicksReachTheStatisticsServer) {
    App app;
    app.launch({.userId = {}});
    EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
    EXPECT_EQ(app.server.last("/api/appinfo").param("updateLocale"), "1");
    // The bar sits flush with the bottom of the 375 by 667 screen: 619 + 48 = 667.
    EXPECT_EQ(ui::find<PLVTabbarView>()->screenFrame(), QRectF(0, 619, 375, 48));
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    // The launch puts some of its tasks off by up to three seconds. Letting them finish here keeps
    // their requests and clicks out of what is measured below.
    step(3s);
    settle();

    QList<RootTab> changes;
    kRootTabBarDidChanged.observe(processOwner(), [&](RootTab tab) { changes << tab; });
    app.tapTab(RootTab::BookStore);
    app.tapTab(RootTab::Mine);
    app.tapTab(RootTab::Mine);
    EXPECT_EQ(changes, (QList{RootTab::BookStore, RootTab::Mine}));

    // Drops what the launch already sent, so the counts of one below come from this upload alone.
    app.server.clearReceived();
    leaveAndWaitForUpload();
    const QString log = uploadedStatistics(app);
    EXPECT_EQ(log.count("\"ios_click_bookstore\""), 1);
    EXPECT_EQ(log.count("\"ios_click_mine\""), 1);
    EXPECT_TRUE(log.contains("\"ios_pv_maintab\""));
    // Once the server has accepted the log, its file on disk must be gone, or the same clicks
    // would be sent again later.
    EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getUserStatLogFile()));
    const auto sent = app.server.last(statisticsPath());
    EXPECT_EQ(sent.param("plf"), "iOS");
    EXPECT_EQ(sent.param("msdk"), "7.0.0");
    // Forty characters is also the length of the device ids that the hot fix test builds.
    EXPECT_EQ(sent.param("imei").size(), 40);
    EXPECT_EQ(sent.param("reqEncryptParam"), ":");
}

// Calls the root's notice directly, with the current tab first and the coming tab second, and
// measures it by the balance requests that the mine tab makes.
TEST(Shell, TheRootTellsATabAheadThatItWillAppear) {
    App app;
    app.launch();
    step(3s);
    settle();
    PLVRootViewController& root = PLVRootViewController::sharedInstance();
    EXPECT_EQ(root.switchTabNumbers(), 0);

    // The mine tab reads the balance whenever it is about to appear; told twice, it hears it once.
    const int reads = app.server.count("/iosapi/userinfo/info");
    // The same pair is announced twice without a real switch in between. The requests rise by one,
    // not two, so the root has to remember that it already told this tab.
    root.notifyViewAppearCurTab(RootTab::BookShelf, RootTab::Mine);
    root.notifyViewAppearCurTab(RootTab::BookShelf, RootTab::Mine);
    settle();
    EXPECT_EQ(app.server.count("/iosapi/userinfo/info"), reads + 1);
    // With the same tab on both sides there is no tab ahead to tell, and the count stays where it
    // was.
    root.notifyViewAppearCurTab(RootTab::Mine, RootTab::Mine);
    settle();
    EXPECT_EQ(app.server.count("/iosapi/userinfo/info"), reads + 1);
}

// Overlaps two tab transitions and looks between their ends. The first tap is at 0 ms, the second
// at 200 ms and the check at 450 ms, when the second transition has run for just 250 ms. Removing
// the shelf as soon as the first transition ends would leave a hole under the half-drawn mine tab.
TEST(Shell, ASecondTabSwitchDuringTheFirstKeepsTheTabsBelowUntilItIsOpaque) {
    App app;
    app.launch();
    step(3s);
    settle();
    // Searches inside the tab bar, because a page may show the same words as a tab's title.
    const auto tabAt = [](const char* key) {
        return ui::find(localized(key), ui::find<PLVTabbarView>())->screenFrame().center();
    };
    // A QPointer turns null if the view is deleted, so a shelf that was destroyed can be told from
    // one that merely left the window.
    const QPointer<View> shelf = ui::find<ShelfView>();
    ASSERT_TRUE(shelf);
    // Visits the tabs once at rest and ends on the shelf, so the quick taps below start from a
    // settled shelf and meet pages that were shown before.
    app.tapTab(RootTab::BookStore);
    app.tapTab(RootTab::Mine);
    app.tapTab(RootTab::BookShelf);

    // Taps at once, without waiting for the screen to come to rest.
    ui::tapAt(tabAt("StringHomeTabBookStore"));
    step(200ms);
    ui::tapAt(tabAt("StringHomeTabMore"));
    // The current tab changes with the tap itself, long before the transition has finished
    // drawing.
    ASSERT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);
    // The store's entry is over, the mine tab's is not: what lies under the half-drawn tab must still be there.
    step(250ms);
    EXPECT_TRUE(shelf->isInWindow());
    ui::screenshot("tab-switch-midway");
    // With both transitions at rest the mine tab covers the page, and the shelf must now have left
    // the window. Keeping it for good would be as wrong as dropping it early.
    ui::settle();
    EXPECT_FALSE(shelf->isInWindow());
}

// Makes clicks while an upload is still unanswered. When the answer comes, the app may forget the
// clicks it had sent but not the newer ones, and it must not send the old ones again.
TEST(Shell, ClicksMadeDuringASlowUploadAreSentOnceWithTheNext) {
    App app;
    app.launch();
    step(3s);
    settle();
    app.tapTab(RootTab::BookStore);
    app.tapTab(RootTab::Mine);
    app.server.clearReceived();
    // The server records a held request but keeps back its answer, so the count below reaches one
    // while the app is still waiting.
    app.server.hold(statisticsPath());
    leaveAndWaitForUpload();
    ASSERT_EQ(app.server.count(statisticsPath()), 1);

    LifeCycle::enterForeground();
    for (const RootTab tab :
         {RootTab::BookShelf, RootTab::BookStore, RootTab::Mine, RootTab::BookShelf, RootTab::BookStore})
        app.tapTab(tab);
    // The answer arrives after the five new taps, which is the moment when clearing the whole log
    // would lose them.
    app.server.release(statisticsPath());
    settle();
    leaveAndWaitForUpload();
    ASSERT_EQ(app.server.count(statisticsPath()), 2);
    const QString log = uploadedStatistics(app);
    // Both uploads are added up. The store was tapped once before the hold and twice after it, 1 +
    // 2 = 3; the mine tab 1 + 1 = 2; the shelf 0 + 2 = 2. A lost click would lower a count and a
    // repeated one would raise it.
    EXPECT_EQ(log.count("\"ios_click_bookstore\""), 3);
    EXPECT_EQ(log.count("\"ios_click_mine\""), 2);
    EXPECT_EQ(log.count("\"ios_click_bookshelf\""), 2);
}

// Carries a click over a restart: the first launch cannot deliver it and leaves it in the log
// file, the second sends it and removes the file.
TEST(Shell, ClicksThatTheServerRefusedArriveAtTheNextLaunch) {
    launches({
        [] {
            App app;
            app.launch();
            app.server.fail(statisticsPath(), 500, 100);
            app.tapTab(RootTab::BookStore);
            leaveAndWaitForUpload();
            // At least one, because the app may try a refused upload more than once.
            EXPECT_GE(app.server.count(statisticsPath()), 1);
            EXPECT_TRUE(QFile::exists(PLVFileManager::sharedInstance().getUserStatLogFile()));
        },
        [] {
            App app;
            app.launch();
            // The leftover log is not sent at once. At 1.5 seconds nothing may have gone out, and
            // the upload is looked for from 2.5 seconds on.
            step(1500ms);
            EXPECT_EQ(uploadedStatistics(app), "");
            step(1s);
            settle();
            EXPECT_EVENTUALLY(uploadedStatistics(app).count("\"ios_click_bookstore\"") == 1);
            EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getUserStatLogFile()));
        },
    });
}

// Uses three launches over the same stored files. The first shows the guide and must hold back the
// launch tasks, the second asks for it with the same options and gets none, and the third gets it
// again because the app's version has grown. The request for /api/appinfo stands for the launch
// tasks throughout.
TEST(Shell, TheGuideComesBeforeTheLaunchTasksOnceAndAgainAfterAnUpdate) {
    const App::Start fresh{.showsGuide = true, .userId = {}};
    launches({
        [&] {
            // A new user's preference page holds the start-up until it closes.
            struct : ReadingPreferences {
                bool isShowPreferVC() const override { return true; }
                void showPreferSelect(View&, std::function<void(bool)> completion) override { close = completion; }
                std::function<void(bool)> close;
            } preferences;
            App app;
            app.launch(fresh);
            connectPort<ReadingPreferences>(&preferences);
            // Three pictures of the screen's own size, and one button, on the last page only.
            ASSERT_TRUE(ui::isShown("guide.picture1"));
            for (int page = 1; page <= 3; ++page) {
                const View* picture = ui::find(QString("guide.picture%1").arg(page));
                ASSERT_TRUE(picture);
                // The picture has two pixels to the point: 750 by 1334 pixels fill 375 by 667
                // points exactly.
                EXPECT_EQ(pictureName(static_cast<const ImageView*>(picture)->image()),
                          QString("guide%1_750_1334").arg(page));
                EXPECT_EQ(picture->frame(), QRectF(0, 0, 375, 667));
            }
            EXPECT_EQ(ui::findAll<Button>(ui::find("guide.pages")).size(), 1);
            ui::screenshot("guide-first-page");
            auto* pages = ui::find<ScrollView>("guide.pages");
            ui::swipe(pages, Direction::Left);
            step(1s);
            // One swipe moves one page, which is one screen width of 375 points.
            EXPECT_EQ(pages->contentOffset(), QPointF(375, 0));
            ui::screenshot("guide-second-page");
            ui::swipe(pages, Direction::Left);
            ui::swipe(pages, Direction::Left); // goes nowhere
            step(1s);
            EXPECT_EQ(pages->contentOffset(), QPointF(2 * 375, 0));
            ui::screenshot("guide-last-page");
            auto* useNowButton = ui::find<Button>("guide.useNow");
            EXPECT_EQ(useNowButton->title(), "立即使用");
            // The button is centred across, at (375 - 160) / 2 = 107.5, and its top is at 667 *
            // 0.84 - 35 = 525.28.
            EXPECT_EQ(useNowButton->frame(), QRectF((375 - 160) / 2.0, 667 * 0.84 - 35, 160, 40));
            EXPECT_EQ(useNowButton->backgroundColor(), colorWithHex(0x4e9ed7));

            // The place is noted before the tap, so the second tap can aim at the same point
            // without looking for a button that is on its way out.
            const QPointF useNow = ui::find("guide.useNow")->screenFrame().center();
            ui::tap("guide.useNow");
            ASSERT_TRUE(preferences.close);
            // Taking the completion out leaves the field empty. If the second tap asked for the
            // page again, the field would be filled anew and the next check would notice.
            const auto close = std::exchange(preferences.close, {});
            ui::tapAt(useNow); // the fading guide takes no second tap
            EXPECT_FALSE(preferences.close);
            EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Dark); // on the white pages
            step(3s);
            EXPECT_FALSE(ui::find("guide.pages"));
            // The guide is gone and three seconds have passed, yet no launch task has run, because
            // the preference page has not reported back.
            EXPECT_EQ(app.server.count("/api/appinfo"), 0);

            close(true);
            EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
            EXPECT_EQ(app.server.last("/api/appinfo").param("updateLocale"), "1");
            EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
            EXPECT_EQ(ui::find<PLVTabbarView>()->screenFrame(), QRectF(0, 619, 375, 48));
            EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Light); // the shelf's again
            // The check above is content with the first request. Waiting on shows that no second
            // start-up follows from the delayed tasks.
            step(2s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinfo"), 1);
            LifeCycle::terminate();
        },
        [&] {
            App app;
            // The options still ask for the guide, so it is the record left by the first launch
            // that keeps it away.
            app.launch(fresh);
            EXPECT_FALSE(ui::find("guide.pages"));
            EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
            LifeCycle::terminate();
        },
        [&] {
            // The replaced configuration gives the app a higher inner version, which makes the
            // stored record of a seen guide out of date. It has to be in place before the app is
            // built.
            AppPaths::setConfigFiles({scratchPath("newer.plist")});
            PropertyList::write(scratchPath("newer.plist"), QVariantMap{{"innerVersion", "2.6.0.0"}});
            Device::setProfile({.screenSize = {320, 480}});
            setLanguage(Language::English);
            App app;
            app.launch(fresh);
            ASSERT_TRUE(ui::isShown("guide.picture1"));
            EXPECT_EQ(app.server.count("/api/appinfo"), 0);
            // The short screen's picture, centred at its own size on the white page.
            const View* first = ui::find("guide.picture1");
            // A screen of 320 by 480 points gets the 640 by 960 picture, again two pixels to the
            // point.
            EXPECT_EQ(pictureName(static_cast<const ImageView*>(first)->image()), "guide1_640_960");
            EXPECT_EQ(first->center(), QPointF(160, 240));
            ui::swipe(ui::find("guide.pages"), Direction::Left);
            step(1s);
            ui::screenshot("guide-small-english-second");
            ui::swipe(ui::find("guide.pages"), Direction::Left);
            step(1s);
            ui::screenshot("guide-small-english");
            // The short screen places the button by a different share of its height: 480 * 0.86 -
            // 35 = 377.8. The tolerance absorbs rounding.
            EXPECT_NEAR(ui::find("guide.useNow")->screenFrame().top(), 480 * 0.86 - 35, 0.01);
            EXPECT_EQ(ui::find<Button>("guide.useNow")->title(), "Get started");
            ui::tap("guide.useNow"); // no preference page is offered: the start-up goes on at once
            EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
        },
    });
}

// The guide's words are texts in the app's language, over artwork that holds none of its own: each page's headline
// and line under it fit the page whole on every phone, above the button of the last page.
class GuideWords : public testing::TestWithParam<std::pair<QSize, Language>> {};

// Walks the three pages for each pairing of screen and language, and checks that each text is the
// localized one, in the right script, unclipped, inside the screen and clear of what stands above
// it.
TEST_P(GuideWords, StandInTheAppsLanguageOverArtworkWithoutWords) {
    const auto [size, language] = GetParam();
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    app.launch({.showsGuide = true, .userId = {}});
    ASSERT_TRUE(ui::isShown("guide.picture1"));
    auto* pages = ui::find<ScrollView>("guide.pages");
    for (int page = 1; page <= 3; ++page) {
        const QRectF picture = ui::find(QString("guide.picture%1").arg(page))->screenFrame();
        // Holds the lower edge of what was checked last. It starts at the picture's top, moves to
        // the bottom of the title and then to the bottom of the subtitle, so each line must begin
        // where the previous one ended or lower.
        double above = picture.top();
        for (const QString line : {"Title", "Subtitle"}) {
            auto* label = ui::find<Label>(QString("guide.%1%2").arg(line.toLower()).arg(page));
            ASSERT_TRUE(label && ui::isShown(label)) << line.toStdString() << page;
            EXPECT_EQ(label->text(), localized(QString("StringGuide%1%2").arg(line).arg(page)));
            // Compares two truths: Chinese text must contain Han characters and English text must
            // contain none, so a missing translation fails in either direction.
            EXPECT_EQ(label->text().contains(QRegularExpression("\\p{Han}")), language == Language::Chinese);
            // Offers the label practically endless width to learn what its text needs at the
            // present height. If that is more than the real width, the text would be cut off.
            EXPECT_LE(label->sizeThatFits({1e6, label->height()}).width(), label->width())
                << label->text().toStdString();
            EXPECT_GE(label->screenFrame().left(), 0);
            EXPECT_LE(label->screenFrame().right(), size.width());
            EXPECT_GE(label->screenFrame().top(), above) << label->text().toStdString();
            above = label->screenFrame().bottom();
        }
        // After the third page's subtitle, the variable holds that line's lower edge, which must
        // not reach into the button.
        if (page == 3)
            EXPECT_LE(above, ui::find("guide.useNow")->screenFrame().top());
        ui::screenshot(QString("guide-words-%1x%2-%3-%4")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(language == Language::English ? "en" : "zh")
                           .arg(page));
        ui::swipe(pages, Direction::Left);
        step(1s);
    }
    // A file that cannot be read is replaced by the very tag searched for, so a missing picture
    // fails the test instead of passing as one without words.
    for (int page = 1; page <= 3; ++page)
        EXPECT_FALSE(readFile(resourcePath(QString("shell/guide%1.svg").arg(page))).value_or("<text").contains("<text"))
            << page;
}

INSTANTIATE_TEST_SUITE_P(SmallAndUsualPhones, GuideWords,
                         testing::Values(std::pair{QSize(320, 480), Language::English},
                                         std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(375, 667), Language::English},
                                         std::pair{QSize(414, 736), Language::Chinese}));

// The start tells the analytics service how to run and what kind of network the app found, and the delayed tasks
// ping its install tracking.
TEST(Shell, TheLaunchReportsItsNetworkAndPingsTheInstallTracking) {
    // Pairs a network with the analytics events and the clicks that must each be reported once for
    // it. A mobile network reports two: that it is mobile, and which generation it is.
    struct Case {
        NetworkKind network;
        QList<int> events;
        QStringList clicks;
    };
    const QList<Case> cases{
        {NetworkKind::WiFi, {11202}, {Stat::Click_Startup_Network_Wifi}},
        {NetworkKind::Mobile4G, {11201, 11206}, {Stat::Click_Startup_Network_Mobile, Stat::Click_Startup_Network_4G}},
        {NetworkKind::Mobile3G, {11201, 11205}, {Stat::Click_Startup_Network_Mobile, Stat::Click_Startup_Network_3G}},
        {NetworkKind::Mobile2G, {11201, 11204}, {Stat::Click_Startup_Network_Mobile, Stat::Click_Startup_Network_2G}},
    };
    // The union over the cases. Going through it for each network also proves that the events of
    // the other networks stay at zero.
    const QList<int> allNetworkEvents{11201, 11202, 11204, 11205, 11206};
    std::vector<std::function<void()>> runs;
    for (const Case& each : cases) {
        // The case is copied, since its loop variable is gone when the function runs. The event
        // list is captured by reference and lives until launches returns at the end of the test.
        runs.push_back([&, each] {
            Reachability::simulate(each.network);
            App app;
            app.launch({.userId = {}});
            step(1s);
            settle();
            // The start event is already there after one second, whereas the network events must
            // wait for the third second.
            EXPECT_EQ(app.analyticsEvents(11100).size(), 1);
            for (const int event : allNetworkEvents)
                EXPECT_EQ(app.analyticsEvents(event).size(), 0) << event << ": only three seconds after the start";
            step(2s);
            settle();
            for (const int event : allNetworkEvents)
                EXPECT_EQ(app.analyticsEvents(event).size(), each.events.contains(event) ? 1 : 0) << event;
            const QString log = app.uploadedStatistics();
            for (const QString& click : each.clicks)
                EXPECT_EQ(log.count('"' + click + '"'), 1) << click.toStdString();
            // The service's settings and the ping are checked in the Wi-Fi run alone.
            if (each.network != NetworkKind::WiFi)
                return;

            // Several calls go to the same analytics address, so the start call is picked out by
            // its name.
            QJsonObject start;
            for (const auto& request : app.server.received("/sandbox/analytics")) {
                const QJsonObject call = QJsonDocument::fromJson(request.body).object();
                if (call["call"] == "start")
                    start = call;
            }
            EXPECT_EQ(start["appKey"], "9c526cce53cbfc9b7949b3e7");
            EXPECT_EQ(start["channel"], PLVAppSettings::sharedInstance().channel());
            EXPECT_EQ(start["reportPolicy"], 1);
            EXPECT_EQ(start["logEnabled"], false);
            EXPECT_EQ(start["crashReportsEnabled"], true);
            EXPECT_EQ(start["encryptEnabled"], true);
            EXPECT_EQ(start["backgroundTaskEnabled"], false);

            ASSERT_EQ(app.server.count("/sandbox/tracking/ping/*"), 1);
            const auto ping = app.server.last("/sandbox/tracking/ping/*");
            EXPECT_EQ(ping.method, "GET");
            EXPECT_EQ(ping.path, "/sandbox/tracking/ping/9c526cce53cbfc9b7949b3e7/");
            // Compares the complete set of names, so an additional parameter would fail here as
            // well.
            EXPECT_EQ(ping.query.keys(), (QStringList{"devicename", "idfa", "idfv", "mac"}));
            // iOS gives apps this same constant instead of the real hardware address.
            EXPECT_EQ(ping.param("mac"), "02:00:00:00:00:00");
            EXPECT_EQ(ping.param("idfa"), PLVAdManager::sharedInstance().getAdIdfaStr());
            // A text that is not a well-formed identifier parses to a null one, so this checks the
            // form and not a particular value.
            EXPECT_FALSE(QUuid::fromString(ping.param("idfv")).isNull());
        });
    }
    // Starts without a network, then brings it back, so that what was stored in the meantime can
    // be seen in an upload.
    runs.push_back([] {
        Reachability::simulate(NetworkKind::None);
        App app;
        app.launch({.userId = {}});
        step(3s);
        settle();
        EXPECT_EQ(app.server.count("/sandbox/tracking/ping/*"), 0) << "no network, no ping";
        // The analytics service is out of reach too; the statistics keep their click for later.
        Reachability::simulate(NetworkKind::WiFi);
        const QString log = app.uploadedStatistics();
        EXPECT_EQ(log.count('"' + Stat::Click_Startup_Network_None + '"'), 1);
        EXPECT_FALSE(log.contains(Stat::Click_Startup_Network_Mobile));
    });
    launches(runs);
}

// The first launch creates real data and then spoils it on disk. The second must come up all the
// same, stay usable, and set the spoiled files aside under a ".damaged" name with their bytes
// unchanged.
TEST(Shell, StartsOverDamagedSettingsAndShelfAndKeepsTheDamage) {
    const QByteArray rubbish(3000, 'x');
    const QByteArray cutSettings = "<plist><dict><key>cut";
    launches({
        [&] {
            App app;
            app.launch();
            app.importBook("first.txt", sampleNovel());
            // Ends the app's life before the files are spoiled, so that its own last saving does
            // not write over the damage.
            LifeCycle::terminate();
            auto& files = PLVFileManager::sharedInstance();
            ASSERT_TRUE(writeFileAtomically(files.getDatabaseFilePath(), rubbish));
            // SQLite keeps recent changes in these two companion files. They belong to the old
            // database and must not be found beside the rubbish.
            removePath(files.getDatabaseFilePath() + "-wal");
            removePath(files.getDatabaseFilePath() + "-shm");
            ASSERT_TRUE(writeFileAtomically(files.getAppSettingsInfoFilePath(), cutSettings));
        },
        [&] {
            App app;
            app.launch();
            // The shelf starts afresh, and says so once.
            ASSERT_TRUE(app.shows("StringConfirm"));
            ui::tap(ui::find(localized("StringConfirm"), ui::find<AlertView>()));
            app.tapTab(RootTab::Mine);
            app.tapTab(RootTab::BookShelf);
            EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
            // Importing and opening a book proves that the new database takes writes and reads,
            // not just that the shelf appears.
            app.openBook(app.importBook("second.txt", sampleNovel()));
            auto& files = PLVFileManager::sharedInstance();
            EXPECT_EQ(readFile(files.getDatabaseFilePath() + ".damaged"), rubbish);
            EXPECT_EQ(readFile(files.getAppSettingsInfoFilePath() + ".damaged"), cutSettings);
        },
    });
}

// The server is stopped before the launch, so already the first request finds nobody. Switching
// tabs must not depend on an answer.
TEST(Shell, StaysUsableWithoutAServer) {
    App app;
    app.server.stop();
    app.launch({.userId = {}});
    app.tapTab(RootTab::Mine);
    app.tapTab(RootTab::BookShelf);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
}

// A link may name the lowest version that understands it. With 99.0 the app is too old, so it
// shows the update alert and drops the link's own target.
TEST(Shell, ALinkForANewerAppOffersTheStoreAndMovesNothing) {
    App app;
    app.launch();
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=mine&action=openmine&minver=99.0");
    ASSERT_TRUE(app.shows("StringForceUpdateTip"));
    step(1s);
    ui::screenshot("shell-update-alert");
    ui::tap(localized("AppVersionUpdateCancel"));
    // The link named the mine module, so remaining on the shelf after the alert is cancelled shows
    // that its target was not followed.
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);

    // The current version's own link goes through, to the store's products while outside channels are held back.
    SystemEvents::kOpenLink.post(makeAppLink("mine", "recharge"));
    EXPECT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
}

// The same push is sent twice. In the foreground it is merely counted; arriving in the background
// with a return to the foreground right after, it stands for the user's tap and its link is
// followed.
TEST(Shell, APushMovesTheAppOnlyWhenTheUserChoseIt) {
    const QVariantMap push{{"pushType", "3"}, {"target", makeAppLink("mine", "openmine")}};
    App app;
    app.launch();
    SystemEvents::kRemoteNotification.post(push);
    // Leaves a second in which a wrong move would become visible, since the tab is expected not to
    // change.
    step(1s);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    EXPECT_EQ(app.analyticsEvents(11105).size(), 1);

    LifeCycle::enterBackground();
    SystemEvents::kRemoteNotification.post(push);
    LifeCycle::enterForeground();
    EXPECT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::Mine);
    // The value call yields an empty entry when no event was recorded, so the comparison fails
    // cleanly instead of reading past the end.
    EXPECT_EQ(app.analyticsEvents(11109).value(0)["attributes"].toObject(),
              (QJsonObject{{"module", "mine"}, {"action", "openmine"}, {"pushType", "3"}}));
    EXPECT_TRUE(app.server.last("/sandbox/push").body.contains(R"("alias":"9001")"));
}

// Here the push comes with the launch options. Neither the tab nor the count changes straight
// after the launch; both follow once the second has passed, when the pages that the link leads to
// are in place.
TEST(Shell, APushThatStartedTheAppIsRoutedASecondLater) {
    const QVariantMap push{{"pushType", "2"}, {"target", makeAppLink("mine", "openmine")}};
    App app;
    app.launch({.options = {.remoteNotification = push}});
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    EXPECT_TRUE(app.analyticsEvents(11101).isEmpty());
    step(1s);
    EXPECT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::Mine);
    EXPECT_EQ(app.analyticsEvents(11101).size(), 1);
    EXPECT_TRUE(app.analyticsEvents(11103).isEmpty());
}

// A wake-up notice that started the app is counted as one, and leads nowhere.
TEST(Shell, ALocalNotificationThatStartedTheAppIsOnlyCounted) {
    const LocalNotification wakeUp{.userInfo = {{PLVLocalNotifcationManager::kWakeUpKey.toString(), "WeakUp"}}};
    App app;
    app.launch({.options = {.localNotification = wakeUp}});
    // Leaves the shelf first, so that a notice leading there, as an ordinary one does, would be
    // seen as a jump away from the mine tab.
    app.tapTab(RootTab::Mine);
    step(2s);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);
    EXPECT_EQ(app.analyticsEvents(11107).size(), 1);
    EXPECT_EQ(app.analyticsEvents(11102).size(), 1);
    // This event is counted when a tapped notice leads to the shelf, as the next test shows, so
    // none may appear here.
    EXPECT_TRUE(app.analyticsEvents(11104).isEmpty());
}

// Starts on the mine tab, so going to the shelf is a visible change. A notice delivered in the
// foreground is counted and nothing more; a tapped one opens the shelf and refreshes its books
// once.
TEST(Shell, ALocalNotificationLeadsToTheShelfOnlyWhenTheUserChoseIt) {
    App app;
    app.launch();
    app.tapTab(RootTab::Mine);
    int refreshes = 0;
    // The observer ends with this object. It is declared after the counter and so is destroyed
    // first, which keeps the callback from outliving what it writes to.
    QObject owner;
    kShelfBooksRefresh.observe(&owner, [&refreshes] { ++refreshes; });
    const LocalNotification update{.alertBody = "new chapters"};

    LocalNotifications::kDelivered.post(update);
    EXPECT_EQ(app.analyticsEvents(11106).size(), 1);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);

    // The tap is posted between leaving and returning, in the order in which a user opens the app
    // from a notice.
    LifeCycle::enterBackground();
    LocalNotifications::kTapped.post(update);
    LifeCycle::enterForeground();
    EXPECT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::BookShelf);
    EXPECT_EQ(app.analyticsEvents(11108).size(), 1);
    EXPECT_EQ(app.analyticsEvents(11104).size(), 1);
    EXPECT_TRUE(app.analyticsEvents(11107).isEmpty());
    EXPECT_EQ(refreshes, 1);
}

// Checks two separate things: how system remote events become the app's own notices, and which id
// goes to the push service.
TEST(Shell, EachRemoteControlEventIsOneNoticeAndTheVisitorIsNeverThePushAlias) {
    App app;
    app.launch();
    // One list collects the names from nine notices, so comparing the whole list shows both that
    // the right notice came and that no other did.
    QStringList heard;
    QObject owner;
    for (const Notification<>* notice :
         {&RemoteControl::kPlay, &RemoteControl::kPause, &RemoteControl::kStop, &RemoteControl::kTogglePlayPause,
          &RemoteControl::kForward, &RemoteControl::kBackward, &RemoteControl::kOther, &RemoteControl::kEarPhoneDragOut,
          &RemoteControl::kPlayingInterruption})
        notice->observe(&owner, [&heard, name = notice->name] { heard << name; });
    using Event = SystemEvents::RemoteControlEvent;
    const struct {
        int subtype;
        const char* name;
    } cases[] = {{100, "remoteControlPlayButtonTapped"},    {101, "remoteControlPauseButtonTapped"},
                 {102, "remoteControlStopButtonTapped"},    {103, "remoteControlTogglePlayPauseTapped"},
                 {104, "remoteControlForwardButtonTapped"}, {105, "remoteControlBackwardButtonTapped"},
                 {106, "remoteControlOtherButtonTapped"}};
    for (const auto& [subtype, name] : cases) {
        heard.clear();
        SystemEvents::kRemoteControl.post(static_cast<Event>(subtype));
        EXPECT_EQ(heard, QStringList{name}) << subtype;
    }
    // Losing the earphones and being interrupted come from system notices of their own, not from
    // remote control events, and each has its own notice in the app.
    heard.clear();
    SystemEvents::kAudioOutputLost.post();
    SystemEvents::kAudioInterruptionBegan.post();
    EXPECT_EQ(heard, (QStringList{"remoteControlEarPhoneDragOut", "remoteControlPlayingInterruption"}));

    // The visitor's id is shared by every device, so the push alias never becomes it.
    ASSERT_EVENTUALLY(app.server.count("/sandbox/push") > 0);
    settle();
    kUserDidChanged.post(QString(kDefaultUserId));
    step(1s);
    settle();
    // Goes through the requests one by one instead of taking the last, because the alias must not
    // have been the visitor's id at any time.
    for (const auto& request : app.server.received("/sandbox/push"))
        EXPECT_FALSE(request.body.contains(kDefaultUserId.toUtf8()));
}

// The alert has to come back whenever the user returns, yet a return while it is still open must
// not put a second one on top.
TEST(Shell, TheForcedUpdateReturnsWithTheUserButNeverStacks) {
    App app;
    // Set before the launch, so the first app information the app receives already demands the
    // update.
    app.server.site()->setAppInfo("configinfo", "enableForceUpdate", true);
    app.launch();
    ASSERT_TRUE(app.shows("StringForceUpdateTip"));
    LifeCycle::enterBackground();
    LifeCycle::enterForeground();
    ui::settle();
    EXPECT_EQ(ui::findAll<AlertView>().size(), 1);

    ui::tap(localized("StringUpdateActionButton"));
    // Accepting the update takes the user out of the app and closes the alert. Both must have
    // happened, or the alert found after the return could be the old one.
    ASSERT_EVENTUALLY(LifeCycle::state() == LifeCycle::State::Background && !ui::find<AlertView>());
    LifeCycle::enterForeground();
    EXPECT_TRUE(app.shows("StringForceUpdateTip"));
}

// Two conditions must hold together: the server's switch and a device id that ends in the letter
// A, in either case. A start shows as one request and two analytics events, a refusal as none of
// them.
TEST(Shell, TheHotFixStartsOnlyWhereTheServerAllowsItOnDevicesEndingInA) {
    const auto launchWith = [](const QString& deviceId, bool allowed, bool starts) {
        // Captures by copy, because the returned function runs after launchWith and its arguments
        // are gone.
        return [=] {
            App app;
            app.server.site()->setAppInfo("configinfo", "enableHotfix", allowed);
            PLVAppSettings::sharedInstance().setDeviceID(deviceId);
            app.launch();
            EXPECT_EQ(app.server.count("/sandbox/hotfix"), starts ? 1 : 0);
            EXPECT_EQ(app.analyticsEvents(11207).size(), starts ? 1 : 0);
            EXPECT_EQ(app.analyticsEvents(230001).size(), starts ? 1 : 0);
            if (starts) {
                // Only the app id leaves the device.
                EXPECT_TRUE(app.server.last("/sandbox/hotfix").body.contains("31920-7"));
                EXPECT_FALSE(app.server.last("/sandbox/hotfix").body.contains("Secret"));
            }
        };
    };
    // With the letter added the id has 40 characters. The four launches try a small a and a
    // capital A, which start, then a B with the switch on and an A with the switch off, which do
    // not.
    const QString id = QString(39, '7');
    launches({launchWith(id + 'a', true, true), launchWith(id + 'A', true, true), launchWith(id + 'B', true, false),
              launchWith(id + 'A', false, false)});
}

// Opens the recharge page by link, has the server side demand a login, and has the user close that
// login. The waiting state shown meanwhile must then end, so that the tabs can be used again.
TEST(Shell, ARefusedRechargeDoesNotLeaveTheAppBlocked) {
    // Answers after a second, not at once, so the loading notice has time to be seen before the
    // refusal arrives.
    struct : RechargeScreens {
        void fetchRechargeMethods(std::function<void(const RechargeMethods&)> completion) override {
            after(1s, processOwner(), [completion] { completion({.status = 401, .needLogin = true}); });
        }
    } recharge;
    struct : LoginPresenter {
        // Reports a closed login within the call itself, the quickest answer the caller can meet.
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

// Adds up the time steps the director hands out over one second, a minute in the background and
// another second. The sum must be about 2 seconds; counting the background would give 62, in one
// large jump or in many small steps.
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
