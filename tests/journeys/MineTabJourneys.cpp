/*
 * Drives the running app through its mine tab and the pages reached from there: settings, cache
 * clearing, logout, feedback, about and licences. The journeys create an App, launch it, act on
 * views by name and then compare what shows with what was stored, reported as analytics events or
 * received by the local server. The small helpers at the top read the settings page and depend on
 * it being open. Journeys that need a restart or several device profiles hand their runs to
 * launches, and a run sets its profile before it creates its App. Steps within a journey build on
 * one another, so event counts and the login carry over from one step to the next.
 */
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Download/PLVDownloadCoreManager.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVExitViewController.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Modules/MoreTabClasses/PLVAboutViewController.h"
#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"
#include "Modules/MoreTabClasses/PLVOpenSourceViewController.h"
#include "Modules/MoreTabClasses/PLVSettingViewController.h"
#include "Modules/MoreTabClasses/PLVStretchHeaderCover.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Queues.h"
#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Switch.h"
#include "Platform/Ui/TableView.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "support/AppHarness.h"
#include "support/AppPages.h"
#include "support/AppReader.h"
#include "support/AppUploads.h"

namespace pelio::test {
namespace {

using SettingsRow = PLVSettingViewController::Row;

// These are view names, used both to tap a switch and to read it. The keys under which the values
// are stored are different ones.
const QString kSyncSwitch = "StringSettingSyncBookMarksWWANSwitch.switch";
const QString kWifiSwitch = "StringSettingWifiAutoDownload.switch";

// Returns null when another screen is on top, which is why callers assert the result before they
// go on. The tap is only an EXPECT, because gtest's ASSERT macros return without a value and
// cannot stand in a function that returns one.
PLVSettingViewController* openSettings(App& app) {
    app.tapTab(RootTab::Mine);
    EXPECT_TRUE(ui::tap("mine.settings"));
    ui::settle();
    return app.topScreen<PLVSettingViewController>();
}

// The tap's result is not checked, so a caller that depends on having left the page has to look at
// what shows afterwards.
void goBack() {
    ui::tap("navbar.left");
    ui::settle();
}

// Needs the settings page on top: callers use the result at once, without a null check.
Switch* switchNamed(const QString& name) {
    return ui::find<Switch>(name);
}

// Reads the file afresh on each call, so it shows what has reached the disk and not what the app
// holds in memory. Content that is no map comes back as an empty one.
QVariantMap storedSwitches() {
    return PropertyList::read(PLVFileManager::sharedInstance().getUserSettingsInfoFilePath()).toMap();
}

// Looks for the value inside the cache row, not on the whole screen. A missing row or value gives
// an empty string, so that a comparison fails with a message instead of a crash.
QString cacheText() {
    auto* row = ui::find("settings.cache");
    auto* value = row ? ui::find("cell.value", row) : nullptr;
    return value ? value->visibleText() : QString();
}

// Builds the expected text from the app's own localized label, so the comparison holds in
// whichever language the app runs.
QString megabytes(const QString& amount) {
    return localized("StringSettingCacheCurrentLabel").arg(amount);
}

// Null when there is no logout row. The title's colour is how the journeys tell a locked row from
// an unlocked one.
Label* logoutTitle() {
    View* row = ui::find("settings.logout");
    return row ? ui::find<Label>("cell.title", row) : nullptr;
}

// Works on its own copy of the colour, so one expression can give a named colour its opacity for a
// comparison.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// The second run is a new App that starts from what the first one stored, so the order of the two
// runs matters.
TEST(MineTabJourney, LocalSwitchesStayOffForTheirUserAcrossARestart) {
    launches({[] {
                  App app;
                  app.launch();
                  ASSERT_TRUE(openSettings(app));
                  ASSERT_TRUE(switchNamed(kSyncSwitch)->isOn());
                  ASSERT_TRUE(switchNamed(kWifiSwitch)->isOn());
                  ui::screenshot("settings");
                  ui::tap(kSyncSwitch);
                  ui::tap(kWifiSwitch);
                  ui::settle();

                  // Only the Wi-Fi key ends in the reader's id, 9001, which is why another account
                  // does not inherit that choice. Comparing with QVariant(false) also rules out a
                  // missing key, since an invalid QVariant does not equal false.
                  const QVariantMap stored = storedSwitches();
                  EXPECT_EQ(stored.value("syncBookMarksWWANSwitchKey"), QVariant(false));
                  EXPECT_EQ(stored.value("wifiAutoDownloadSwitchKey9001"), QVariant(false));
                  // Work still under way is let finish before the events are counted, or one could
                  // be missed. Two switches were tapped, but just one event with this number is
                  // expected.
                  EXPECT_TRUE(waitWithoutTime([&] { return Activity::isIdle(); }));
                  EXPECT_EQ(app.analyticsEvents(220002).size(), 1);
              },
              [] {
                  App app;
                  app.launch();
                  ASSERT_TRUE(openSettings(app));
                  EXPECT_FALSE(switchNamed(kSyncSwitch)->isOn());
                  EXPECT_FALSE(switchNamed(kWifiSwitch)->isOn());
                  goBack();

                  // Another reader on the same phone: the mobile-data switch is the phone's, the Wi-Fi one is theirs.
                  app.server.addAccount("13800138000", "abc123", "小明");
                  // Changes the account within the same run, so the difference between the
                  // switches below comes from the reader and not from a restart.
                  app.server.logIn("13800138000", "abc123");
                  ASSERT_TRUE(openSettings(app));
                  EXPECT_FALSE(switchNamed(kSyncSwitch)->isOn());
                  EXPECT_TRUE(switchNamed(kWifiSwitch)->isOn());
              }});
}

TEST(MineTabJourney, TheSettingsNameTheDeviceAndDrawAWholeLineOnAPlainScreen) {
    struct Case {
        DeviceProfile profile;
        QString word;
        double line;
    };
    // The default profile gets the general word for the device and a line of 0.5. The model "iPod
    // touch" is shortened to "iPod" in the hint, and its scale of 1.1 still gets a whole point, so
    // that limit is inclusive.
    const QList<Case> cases{{{}, localized("StringMoreTabThisDevice"), 0.5},
                            {{.scale = 1, .model = "iPad"}, "iPad", 1},
                            {{.scale = 1.1, .model = "iPod touch"}, "iPod", 1}};
    std::vector<std::function<void()>> runs;
    for (const Case& c : cases) {
        // The case is copied into the run, because launches calls the run only after this loop has
        // ended.
        runs.push_back([c] {
            // Set before the App is created, so that the app starts on this device and lays out
            // its pages for it.
            Device::setProfile(c.profile);
            App app;
            app.launch();
            ASSERT_TRUE(openSettings(app));
            const QString hint = localized("StringMoreTabNotificationSwitchDetail").arg(c.word);
            EXPECT_TRUE(ui::isShown(hint)) << hint.toStdString();
            View* line = ui::find("settings.titleLine");
            ASSERT_TRUE(line);
            // The line's top stays at 63.5 and only its thickness varies: it ends at 64 with half
            // a point and at 64.5 with a whole one.
            EXPECT_EQ(line->frame(), QRectF(0, 63.5, screenWidth(), c.line));
            // True only for the first case, so one picture is taken instead of three.
            if (c.profile.model == DeviceProfile().model)
                ui::screenshot("settings-notification-hint");
        });
    }
    launches(runs);
}

TEST(MineTabJourney, ClearingTheCacheSparesDownloadsBooksAndUploads) {
    App app;
    app.launch();
    const BookPtr book = app.importBook("旧书.txt", sampleNovel());
    const QString caches = AppPaths::caches();
    ASSERT_TRUE(writeFileAtomically(caches + "/Pictures/old.png", QByteArray(2 * 1024 * 1024, 'x')));

    // A package that is still coming: its partial data must survive.
    app.server.hold("/offline/*");
    // The server holds the reply for this package, so the task stays unfinished while the cache is
    // cleared.
    auto& downloads = PLVDownloadManager::sharedInstance();
    ASSERT_TRUE(downloads.addTaskWithURLDirectly(app.server.url("/offline/777.zip"), "777",
                                                 PLVDownloadBusinessType::Unspecified));
    // Derived from the same address and task id as the task above. With either one different, the
    // test would write a file that belongs to no download.
    const QString partial = ResumableDownload::partialDataPath(QUrl(app.server.url("/offline/777.zip")),
                                                               PLVDownloadCoreManager::destinationForTaskID("777"));
    // Starts with PK, as zip files do, and is compared byte for byte after the clearing, so a
    // truncated or rewritten file would be noticed too.
    const QByteArray partData = "PK" + QByteArray(1024 * 1024, 'z');
    ASSERT_TRUE(writeFileAtomically(partial, partData));

    ASSERT_TRUE(openSettings(app));
    // The picture of 2 MiB and the partial data of 1 MiB and two bytes come to the 3 shown here.
    // Data that will be spared is therefore still counted before the clearing.
    EXPECT_EQ(cacheText(), megabytes("3"));
    ui::tap("settings.cache");
    ASSERT_TRUE(ui::waitForView(localized("StringConfirm")));
    // The button is searched for inside the alert, so that a view elsewhere with the same text
    // cannot take the tap.
    ui::tap(ui::find(localized("StringConfirm"), ui::find<AlertView>()));
    EXPECT_TRUE(app.shows("StringSettingClearSucces"));
    EXPECT_EQ(cacheText(), megabytes("0"));
    EXPECT_FALSE(QFile::exists(caches + "/Pictures/old.png"));
    EXPECT_EQ(readFile(partial), partData);
    ui::screenshot("settings-cleared");
    // Cleared, the cache reads empty for the rest of the run: what was spared and what came since are not counted.
    ASSERT_TRUE(writeFileAtomically(caches + "/Pictures/new.png", QByteArray(2 * 1024 * 1024, 'y')));
    goBack();
    ASSERT_TRUE(openSettings(app));
    EXPECT_EQ(cacheText(), megabytes("0"));

    step(3s);
    // With the cache reading empty, the row only shows a message: no alert comes up to ask for a
    // confirmation.
    ui::tap("settings.cache");
    EXPECT_TRUE(app.shows("StringSettingAlreadyClearOver"));
    EXPECT_FALSE(ui::find<AlertView>());

    // The upload directory went with the rest, and comes back for the next upload.
    goBack();
    app.tapTab(RootTab::BookShelf);
    const QUrl server = uploads::openSheet();
    EXPECT_EQ(uploads::upload(server, "新书.txt", sampleNovel()), 200);
    // Two books are the one imported before the clearing and the one just uploaded, so this also
    // shows that the first kept its place on the shelf.
    EXPECT_EVENTUALLY(PLVBookMarkDataManager::sharedInstance().localBooksArray().size() == 2);

    // Being listed is not enough: opening the old book and reading text from its page shows that
    // its content survived as well.
    app.openBook(book);
    reading::waitForPage();
    EXPECT_FALSE(reading::pageText().isEmpty());
}

TEST(MineTabJourney, LogoutUnlocksTenSecondsAfterTheLoginAndLeadsToTheExitPage) {
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123", "小明");
    app.server.logIn("13800138000", "abc123");
    auto* settings = openSettings(app);
    ASSERT_TRUE(settings);
    // Logout has the last section to itself, so a logout takes away a whole section and the count
    // below falls from 5 to 4.
    ASSERT_EQ(settings->rows().last(), QList<SettingsRow>{SettingsRow::Logout});
    // Switches, reading preferences, Wi-Fi download, cache and logout.
    EXPECT_EQ(settings->rows().size(), 5);

    // Grey while the row is locked. This has to be checked right after the login, before ten
    // seconds of the app's time have gone by; a tap now must open no sheet.
    EXPECT_EQ(logoutTitle()->textColor(), withAlpha(QColor("#aaaaaa"), 0.8));
    ui::tap("settings.logout");
    ui::settle();
    EXPECT_FALSE(ui::find<ActionSheet>());

    step(10s);
    // The settings page has stayed open since the grey check, so the row has to change its colour
    // in place, without being opened again.
    EXPECT_EQ(logoutTitle()->textColor(), withAlpha(QColor("#f30034"), 0.8));
    ui::tap("settings.logout");
    ASSERT_TRUE(ui::waitForView(localized("StringSettingExitAccountAlert")));
    ui::settle();
    ui::screenshot("settings-logout-sheet");
    ui::tap(ui::find(localized("StringConfirm"), ui::find<ActionSheet>()));
    ui::settle();
    EXPECT_EQ(app.analyticsEvents(60014).size(), 1);

    // The exit page logs out, and leads back to the tabs; the settings have lost their last section.
    ASSERT_TRUE(app.topScreen<PLVExitViewController>());
    ui::tap("exit.visitor");
    // Waits for both results together, the end of the login and the return to the tabs, as neither
    // has to be there right after the tap.
    ASSERT_EVENTUALLY(!PLVUserManager::sharedInstance().isLogin() &&
                      port<Navigator>().mainNavViewController()->viewControllers().size() == 1);
    EXPECT_EVENTUALLY(app.server.count("/appapi/login_server/ios/app_login_out_server.php") == 1);
    // Fetched anew, because the earlier pointer belongs to a settings page that has since left the
    // stack.
    settings = openSettings(app);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->rows().size(), 4);
    // The controller's list and the table are checked separately: a table that was not reloaded
    // could still show the old section.
    EXPECT_EQ(ui::find<TableView>("settings.table")->numberOfSections(), 4);
    EXPECT_FALSE(ui::find("settings.logout"));
}

// The sheet's OK only leads to the exit page, which asks how to go on: only its two buttons log out. Escape and the
// edge swipe take its back button's way, to the tabs, and the reader is still logged in there and says so.
TEST(MineTabJourney, LeavingTheExitPageWithoutChoosingKeepsTheAccount) {
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123", "小明");
    app.server.logIn("13800138000", "abc123");
    // The logout row stays locked for ten seconds after the login. One wait serves the three
    // visits below, since the reader does not log in again.
    step(10s);
    // An ASSERT in here leaves only the lambda, so after a failed visit the test still goes on
    // with the lines that follow the call.
    const auto reachExitPage = [&] {
        openSettings(app);
        ui::tap("settings.logout");
        ASSERT_TRUE(ui::waitForView(localized("StringSettingExitAccountAlert")));
        ui::settle();
        ui::tap(ui::find(localized("StringConfirm"), ui::find<ActionSheet>()));
        ui::settle();
        ASSERT_TRUE(app.topScreen<PLVExitViewController>());
        EXPECT_TRUE(ui::isShown(localized("StringSettingNotExitTip")));
    };
    NavigationController* stack = port<Navigator>().mainNavViewController();

    reachExitPage();
    ui::pressKey(Qt::Key_Escape);
    EXPECT_EVENTUALLY(stack->viewControllers().size() == 1);
    // Events are counted from the launch on, so the expected numbers grow with the visits: 1 after
    // Escape, 2 after the swipe and 3 after the button.
    EXPECT_EQ(app.analyticsEvents(170006).size(), 1);
    EXPECT_EQ(app.analyticsEvents(170004).size(), 1);

    reachExitPage();
    ui::swipeBack();
    EXPECT_EVENTUALLY(stack->viewControllers().size() == 1) << "the swipe takes the page's own way back";
    EXPECT_EQ(app.analyticsEvents(170004).size(), 2);

    reachExitPage();
    ui::tap("exit.back");
    EXPECT_EVENTUALLY(stack->viewControllers().size() == 1);
    EXPECT_EQ(app.analyticsEvents(170006).size(), 3);

    EXPECT_TRUE(PLVUserManager::sharedInstance().isLogin());
    // No logout request may have reached the server in any of the three visits. The nickname
    // checked below then shows that the tab agrees.
    EXPECT_EQ(app.server.count("/appapi/login_server/ios/app_login_out_server.php"), 0);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("mine.nickname"));
    EXPECT_EQ(ui::find("mine.nickname")->visibleText(), "小明");
}

// A wallet of the partner alone keeps the records and bought books, and has no membership.
TEST(MineTabJourney, APartnerOnlyWalletKeepsItsRecordsWithoutTheMembership) {
    App app;
    app.launch();
    // The switches arrive after the launch, and the time that passes next lets the app take them
    // in before the tab is opened.
    app.server.deliverSwitch("ischarge", false);
    app.server.deliverSwitch("enableMiguBook", true);
    step(3s);
    app.tapTab(RootTab::Mine);
    ui::settle();
    auto* table = ui::find<TableView>("mine.table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfSections(), 5);
    // The section at index 1 holds the records and the bought books. The membership row must not
    // exist at all, so it is looked up with find, which isShown alone would not settle for a row
    // that is merely hidden.
    EXPECT_EQ(table->numberOfRows(1), 2);
    EXPECT_TRUE(ui::isShown("mine.records"));
    EXPECT_TRUE(ui::isShown("mine.bought"));
    EXPECT_FALSE(ui::find("mine.vip"));
    ui::screenshot("mine-partner-only");
}

// One long path, from visitor to logged-in reader to the licences and back. Later steps need the
// login made on the way, so an early failure makes the later ones say little.
TEST(MineTabJourney, TheHeaderNamesTheReaderAndAboutLeadsToTheLicences) {
    App app;
    app.launch();
    app.tapTab(RootTab::Mine);
    EXPECT_TRUE(ui::isShown("mine.login"));
    EXPECT_FALSE(ui::isShown("mine.nickname"));
    ui::screenshot("mine-visitor");

    // A visitor's avatar opens the account page, which shows the device's id; the word under it logs in.
    ui::tap("mine.userinfo");
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVUserInformationViewController>());
    EXPECT_EQ(app.analyticsEvents(60016).size(), 1);
    ui::tap("navbar.left");
    ui::settle();

    // Through the login screen, as a reader does.
    app.server.addAccount("13800138000", "abc123", "小明");
    ui::tap("mine.login");
    ASSERT_TRUE(ui::waitForView("login.userName"));
    EXPECT_EQ(app.analyticsEvents(60017).size(), 1);
    ui::settle();
    for (const auto& [field, text] : {std::pair{"login.userName", "13800138000"}, {"login.password", "abc123"}}) {
        ui::tap(field);
        ui::type(text);
    }
    ui::tap("login.button");
    EXPECT_TRUE(app.shows("StringMoreLoginSuccess"));
    ASSERT_TRUE(ui::waitForView("mine.nickname"));
    EXPECT_EQ(ui::find("mine.nickname")->visibleText(), "小明");
    EXPECT_FALSE(ui::isShown("mine.login"));
    step(3s);
    ui::screenshot("mine-logged-in");

    // A row pressed after the login screen has closed keeps the line under its title.
    const QRectF rowFrame = ui::find("mine.rating")->screenFrame();
    // Half a point above the row's lower edge and 100 points in from its left, where the separator
    // is drawn.
    const QPointF underTitle(rowFrame.x() + 100, rowFrame.bottom() - 0.5);
    const QColor line = ui::colorAt(underTitle);
    // Guards the comparison at the end: if the point were plain white already, finding the same
    // colour after the press would prove nothing about the line.
    EXPECT_NE(line, QColor(Qt::white));
    ui::press(rowFrame.center());
    // The press is held for a moment so that the row can show it, and the second after the release
    // lets that fade before the colour is read again.
    step(100ms);
    ui::release();
    step(1s);
    EXPECT_EQ(ui::colorAt(underTitle), line);

    // An avatar of the reader's own becomes the cover, blurred, and blurs further as the table is pulled.
    PLVUserManager::sharedInstance().user().figureURL =
        app.server.site()->coverUrl(*app.server.site()->library().find("100"));
    // The address above was set directly on the user, and this notification is what makes the tab
    // take it up. The picture arrives later, hence the wait for the cover to stop being the
    // default one.
    kModifyNickNameSuccess.post();
    auto* cover = ui::find<PLVStretchHeaderCover>("mine.cover");
    ASSERT_EVENTUALLY(!cover->isDefaultArtwork());
    ui::settle();
    const QPointF top(screenWidth() / 2, 300);
    ui::press(top);
    ui::moveTo(top + QPointF(0, 150), 300ms);
    // Checked while the finger is still down, 150 points below where it began: the cover is then
    // taller than the header. After the release the two heights must be equal again.
    EXPECT_GT(cover->height(), ui::find("mine.header")->height());
    ui::screenshot("mine-pulled");
    ui::release();
    ui::settle();
    EXPECT_EQ(cover->height(), ui::find("mine.header")->height());

    ui::tap("mine.userinfo");
    ui::settle();
    EXPECT_TRUE(app.topScreen<PLVUserInformationViewController>());
    ui::tap("navbar.left");
    ui::settle();

    ui::tap("mine.about");
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVAboutViewController>());
    EXPECT_EQ(ui::find("about.version")->visibleText(),
              localized("StringAboutTitle") + " " + PLVAppSettings::sharedInstance().displayVersion());
    ui::screenshot("about");

    ui::tap("about.licences");
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVOpenSourceViewController>());
    // Reads the bundled list with the page's own reader, so the expected number of sections
    // follows the file when licences are added or removed.
    const auto licences = PLVOpenSourceViewController::readLicences(resourcePath("mine/opensourcelisence.plist"));
    ASSERT_TRUE(licences && !licences->isEmpty());
    EXPECT_EQ(ui::find<TableView>("licences.table")->numberOfSections(), licences->size());
    // The page puts four spaces in front of a licence's name, and they are part of the text that
    // is looked for.
    EXPECT_TRUE(ui::isShown("    " + licences->first().first));
    ui::screenshot("licences");

    goBack();
    EXPECT_TRUE(app.topScreen<PLVAboutViewController>());
    goBack();
    EXPECT_TRUE(ui::isShown("mine.nickname"));
}

// The about page's title line is half a point thick, and a whole point where the screen has no more than 1.1 pixels
// to a point, on which half a point would blur or vanish.
TEST(MineTabJourney, TheAboutPagesTitleLineIsAWholePointOnACoarseScreen) {
    std::vector<std::function<void()>> runs;
    // The values 1.1 and 1.5 lie on either side of the change: the first still gets a whole point,
    // the second already half a point.
    for (const auto& [scale, thickness] : {std::pair{1.0, 1.0}, {1.1, 1.0}, {1.5, 0.5}, {3.0, 0.5}}) {
        runs.push_back([scale, thickness] {
            Device::setProfile({.scale = scale});
            App app;
            app.launch();
            // Pushed straight onto the main stack, so the check does not depend on the mine tab or
            // its rows.
            port<Navigator>().mainNavViewController()->pushViewController(new PLVAboutViewController, false);
            ui::settle();
            const View* line = ui::find("about.titleLine");
            ASSERT_TRUE(line) << scale;
            // Only the scale differs from the default profile, so the width stays at 375 in the
            // four runs.
            EXPECT_EQ(line->screenFrame(), QRectF(0, 63.5, 375, thickness)) << scale;
        });
    }
    launches(runs);
}

TEST(MineTabJourney, FeedbackOpensAtTheReadersOwnMessagesOnceAfterAReply) {
    App app;
    app.launch();
    // Set before the tab is opened, as if a reply were waiting for the reader. Opening the
    // feedback once must use this mark up.
    PLVUserManager::sharedInstance().notices().setHasCustomResponse(true);
    app.tapTab(RootTab::Mine);
    const auto openFeedback = [&] {
        ui::tap("mine.feedback");
        ui::settle();
        auto* page = app.topScreen<PLVPublicWebViewController>();
        // An empty string stands for another screen being on top.
        return page ? page->urlString() : QString();
    };

    const QString first = openFeedback();
    EXPECT_TRUE(first.contains("/feedback/index/index?instance=iospelio&pfid=1047")) << first.toStdString();
    EXPECT_TRUE(first.contains("&jump_to_tab=my_feedback"));
    EXPECT_TRUE(page::waitFor("#text"));
    // The first visit has cleared the mark, and that is why the second address comes without the
    // extra parameter.
    EXPECT_FALSE(PLVUserManager::sharedInstance().notices().hasCustomResponse());
    ui::tap("web.back");
    ui::settle();

    const QString second = openFeedback();
    // Needed before the next check, which an empty address would pass without any page having
    // opened.
    EXPECT_FALSE(second.isEmpty());
    EXPECT_FALSE(second.contains("jump_to_tab"));
}

// Characters beyond the Basic Multilingual Plane reach the page whole, as the native fields keep them.
TEST(MineTabJourney, FeedbackTakesEmojiWhole) {
    App app;
    app.launch();
    app.tapTab(RootTab::Mine);
    ui::tap("mine.feedback");
    ASSERT_TRUE(page::waitFor("#text"));
    ASSERT_TRUE(page::tap("#text"));
    // The two emoji take two UTF-16 units each, so these 7 characters are 9 units in the QString.
    // Code that handled single units could split a pair.
    const QString words = "你好😀👍 ok";
    ui::type(words);
    // The page takes typed text in its own time.
    EXPECT_TRUE(page::waitUntil("document.querySelector('#text').value === '" + words + "'"))
        << page::evaluate("document.querySelector('#text').value").toString().toStdString();
    ASSERT_TRUE(page::tap("#send"));
    // While no message is there yet, the optional chaining gives undefined, so the condition is
    // simply false and the wait goes on instead of ending in a script error.
    ASSERT_TRUE(page::waitUntil("document.querySelector('.message p')?.textContent === '" + words + "'"));
    // Looks at what the server stored for reader 9001, so a loss between the page and the server
    // would show even if the page displayed the words correctly.
    const QJsonArray stored = app.server.site()->store().get("feedback", "9001").value("messages").toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["text"].toString(), words);
    page::screenshot("feedback-emoji");
}

// The mine tab, the settings and the about pages, before and after a login, on this screen and in this language.
void checkTheMineScreensFit(QSize size, Language language) {
    // The screen size and the language are set before the App is created, so its first layout
    // already uses them.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    // Keeps the pictures of the different runs apart: a 320 point wide phone in English gives
    // "-320-en", and its first picture is "mine-visitor-320-en".
    const QString suffix = QString("-%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh");
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123", "小明");
    // The visitor has to come first: the same App then logs in for the second turn and stays
    // logged in for the checks after the loop.
    for (const bool loggedIn : {false, true}) {
        if (loggedIn)
            app.server.logIn("13800138000", "abc123");
        const QString state = loggedIn ? "" : "-visitor";
        app.tapTab(RootTab::Mine);
        step(3s);
        EXPECT_EQ(ui::isShown("mine.login"), !loggedIn);
        ui::screenshot("mine" + state + suffix);
        ASSERT_TRUE(ui::tap("mine.settings"));
        ui::settle();
        ui::screenshot("settings" + state + suffix);
        // Every row's title has the same size as the others: none shrinks to make room beside its switch.
        for (Label* title : ui::findAll<Label>())
            if (title->objectName() == "cell.title")
                EXPECT_LE(title->sizeThatFits({1000, title->height()}).width(), title->width() + 0.5)
                    << title->text().toStdString();
        // A small phone scrolls the settings to their last row, whose cell is made once it comes into view.
        const QString lastName = loggedIn ? "settings.logout" : "settings.cache";
        View* last = ui::find(lastName);
        // The row is looked up again after each turn of the wheel, as it may not have existed
        // before. Ten turns are the limit, so a row that never comes into view ends in a failed
        // check and not in an endless loop.
        for (int turn = 0; turn < 10 && !(last && ui::isReachable(last)); ++turn) {
            ui::wheel(QPointF(size.width() / 2.0, size.height() / 2.0), 3);
            ui::settle();
            last = ui::find(lastName);
        }
        ASSERT_TRUE(last);
        EXPECT_TRUE(ui::isReachable(last));
        ui::screenshot("settings-end" + state + suffix);
        goBack();
    }
    // A small phone scrolls the mine tab down to its last rows.
    for (int turn = 0; turn < 10 && !(ui::find("mine.about") && ui::isReachable(ui::find("mine.about"))); ++turn) {
        ui::wheel(QPointF(size.width() / 2.0, size.height() / 2.0), 3);
        ui::settle();
    }
    // Rows scrolled up as far as a finger takes them pass under a strip of white, not under the clock.
    auto* table = ui::find<ScrollView>("mine.table");
    ASSERT_TRUE(table);
    // Clear at rest, so looked for among the screen's views rather than among those that show.
    View* backdrop = table->parentItem()->findChild<View*>("mine.statusBarBackdrop", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(backdrop);
    // The offset reached by scrolling is kept and put back after the backdrop checks, because at
    // the top of the table the about row may be out of reach on a small phone.
    const QPointF end = table->contentOffset();
    constexpr double kWellPastTheHeader = 300;
    table->setContentOffset(QPointF(0, kWellPastTheHeader));
    // The offset is set directly, without a drag, and the strip must be fully opaque at once. Back
    // at offset 0 it must be fully clear.
    EXPECT_EQ(backdrop->alpha(), 1);
    ui::screenshot("mine-past-end" + suffix);
    table->setContentOffset(QPointF());
    EXPECT_EQ(backdrop->alpha(), 0) << "the header's own colour shows at rest";
    table->setContentOffset(end);
    ASSERT_TRUE(ui::tap("mine.about"));
    ui::settle();
    ui::screenshot("about" + suffix);
    ui::tap("about.licences");
    ui::settle();
    ui::screenshot("licences" + suffix);
}

// Each on a fresh install, so that the first pictures are a visitor's.
class MineTabScreens : public testing::TestWithParam<std::pair<QSize, Language>> {};

TEST_P(MineTabScreens, FitTheScreenInTheLanguage) {
    checkTheMineScreensFit(GetParam().first, GetParam().second);
}

// Pairing both widths with both languages gives four runs, whose pictures end in -320-en, -320-zh,
// -414-en and -414-zh. Another size of the same width would overwrite them, as the height is not
// part of the name.
INSTANTIATE_TEST_SUITE_P(SmallAndLargePhones, MineTabScreens,
                         testing::Values(std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(414, 736), Language::English},
                                         std::pair{QSize(414, 736), Language::Chinese}));

} // namespace pelio::test
