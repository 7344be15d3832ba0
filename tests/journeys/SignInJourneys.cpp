#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Modules/BookShelfClasses/ShelfSignInTip.h"
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Calendar/PLVMonthView.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Game/PLVSignInLoading.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Notices/PLVSignInNotices.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Ports/SignInGame.h"
#include "server/SignIn.h"
#include "server/ZipWriter.h"
#include "support/AppHarness.h"

#include <QDir>
#include <QFileInfo>

namespace pelio::test {
namespace {

using Day = server::SignInMonths::Day;

// The app on the shelf on a day of the server's choosing, with the sign-in switched on.
void launchOn(App& app, const QDate& date) {
    fixSignInTimeZone();
    Clock::setNow(QDateTime::fromSecsSinceEpoch(serverTimeOf(date.year(), date.month(), date.day())));
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    // No guide card in the way.
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
}

// The server's sign-in months, with its site locked for as long as this lives: the server's threads share the store.
struct LockedMonths {
    server::LockedSite site;
    server::SignInMonths months{site->store()};
    server::SignInMonths* operator->() { return &months; }
};

LockedMonths months(App& app) {
    return {app.server.site()};
}

// What the game's strip does with a tap on one of its days, or on its more-days button (-1).
std::optional<PLVSignInCalendarStatus> openCalendar(int day, bool withCompletion = true) {
    auto status = std::make_shared<std::optional<PLVSignInCalendarStatus>>();
    auto& calendar = PLVCalendarViewController::sharedInstance();
    if (withCompletion)
        calendar.showSignInCalendar(day, [status](PLVSignInCalendarStatus answer) { *status = answer; });
    else
        calendar.showSignInCalendar(day);
    if (withCompletion)
        EXPECT_EVENTUALLY(status->has_value());
    ui::settle();
    return *status;
}

PLVCalendarCell* dayCell(int day) {
    return ui::find<PLVCalendarCell>(QString("signIn.calendar.day.%1").arg(day));
}

int columnOf(int day) {
    PLVMonthView* month = PLVCalendarViewController::sharedInstance().monthView();
    const QRectF frame = dayCell(day)->frame();
    for (int column = 0; column < 7; ++column)
        if (month->itemFrame(PLVMonthView::kSectionDays, column).x() == frame.x())
            return column;
    return -1;
}

// The game, opened from the shelf's menu, with its strip of days.
bool openGame() {
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipMySignIn"));
    const auto running = [] {
        return scene::Director::existing() ? scene::Director::existing()->runningScene() : nullptr;
    };
    if (!waitFor([&] { return running() && running()->childByName("signin.day.5"); }))
        return false;
    step(1500ms);
    return true;
}

// A tap through the window on a node of the game's scene.
void tapNode(const QString& name) {
    scene::Node* node = scene::Director::existing()->runningScene()->childByName(name);
    ASSERT_TRUE(node) << name.toStdString();
    ui::tapAt(scene::Director::shared().screenRect(node).center());
}

// The game, past its first notice, and its calendar from the strip's day button.
bool openTheCalendar() {
    if (!openGame())
        return false;
    if (ui::waitForView(localized("StringToastKnown")))
        ui::tap(localized("StringToastKnown"));
    ui::settle();
    tapNode("signin.day.5");
    if (!ui::waitForView("signIn.calendar.card"))
        return false;
    ui::settle();
    return true;
}

void closeCalendar() {
    ASSERT_TRUE(ui::tap("signIn.calendar.close"));
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.calendar.card"));
}

} // namespace

TEST(SignInJourneys, MoreDaysOpensTheMonthWithItsWeekdaysColoursAndPrizes) {
    App app;
    // 1 May 2024 is a Wednesday; the 10th is not watered yet.
    const QList<int> days{Day::Watered, Day::Watered, Day::Missed,  Day::Watered, Day::Watered,
                          Day::Missed,  Day::Watered, Day::Watered, Day::Watered};
    launchOn(app, QDate(2024, 5, 10));
    months(app)->setMonth("9001", QDate(2024, 5, 10), days, 1);
    // Seven watered days: a prize at nine is three waterings away, today's included, and falls on the 12th.
    months(app)->setPrizes({prizeEntry("nine", 1, 1, "10")});

    // The strip's more-days button.
    ASSERT_TRUE(openGame());
    // This version says once that last month's fruit can be picked.
    ASSERT_TRUE(ui::waitForView(localized("StringToastKnown")));
    ui::tap(localized("StringToastKnown"));
    ui::settle();
    tapNode("signin.day.5");
    ASSERT_TRUE(ui::waitForView("signIn.calendar.card"));
    ui::settle();
    ui::screenshot("signin_calendar_may");
    EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Light);
    EXPECT_EQ(PLVCalendarViewController::sharedInstance().monthView()->blanks(), 3);
    EXPECT_EQ(columnOf(1), 3);
    EXPECT_EQ(columnOf(5), 0) << "Sunday the 5th starts the second row";
    EXPECT_EQ(dayCell(1)->dayLabel()->textColor(), QColor("#d1e58d"));
    EXPECT_EQ(dayCell(3)->dayLabel()->textColor(), QColor("#ff8e40"));
    EXPECT_EQ(dayCell(10)->dayLabel()->textColor(), QColor(Qt::white));
    EXPECT_FALSE(dayCell(10)->todayCover()->isHidden());
    EXPECT_TRUE(dayCell(11)->todayCover()->isHidden());
    EXPECT_FALSE(dayCell(12)->giftIcon()->isHidden());
    EXPECT_EQ(pictureName(dayCell(12)->giftIcon()->image()), "calendar_gift_addup_icon");
    EXPECT_TRUE(dayCell(12)->dayLabel()->isHidden());
    EXPECT_EQ(ui::find<PLVWaterDaysView>("signIn.calendar.watered")->daysLabel()->text(), "7");
    EXPECT_EQ(ui::find<PLVWaterDaysView>("signIn.calendar.missed")->daysLabel()->text(), "2");

    // A tap on the prize day names the prize for three seconds.
    ASSERT_TRUE(ui::tap(dayCell(12)));
    ASSERT_TRUE(ui::isShown("signIn.calendar.bubble"));
    EXPECT_TRUE(ui::isShown("奖品nine"));
    ui::screenshot("signin_calendar_bubble");
    step(3100ms);
    EXPECT_FALSE(ui::find("signIn.calendar.bubble"));

    // Taps on the dimmed backdrop or the header are noted and leave the calendar open.
    const QString logPath = scratchPath("calendar.log");
    Log::setLevel(Log::Level::Debug);
    Log::addRollingFile(logPath, 1 << 20, 1);
    ui::tapAt(QPointF(5, 20));
    ui::tapAt(ui::find("signIn.calendar.watered")->screenFrame().topLeft() + QPointF(10, 10));
    ui::settle();
    EXPECT_TRUE(ui::isShown("signIn.calendar.card"));
    const QString log = QString::fromUtf8(readFile(logPath).value_or(QByteArray()));
    EXPECT_EQ(log.count("日历背景被点击了，啥也不干"), 2) << log.toStdString();
    closeCalendar();

    // Built anew in English, it reads so.
    setLanguage(Language::English);
    EXPECT_EQ(openCalendar(-1), PLVSignInCalendarStatus::Shown);
    EXPECT_TRUE(ui::isShown("5 / 2024"));
    const QList<View*> weekdays =
        ui::findAll([](View* view) { return dynamic_cast<PLVCalendarWeekHeaderCell*>(view) && view->isVisible(); });
    ASSERT_EQ(weekdays.size(), 7);
    // Sunday stands first.
    const View* first = *std::min_element(weekdays.begin(), weekdays.end(),
                                          [](View* a, View* b) { return a->screenFrame().x() < b->screenFrame().x(); });
    const ImageView* sunday = static_cast<const PLVCalendarWeekHeaderCell*>(first)->weekHeaderImageView();
    EXPECT_EQ(pictureName(sunday->image()), "calendar_weekday_7");
    EXPECT_EQ(sunday->image(), picture("calendar_weekday_7")) << "written in English";
    ui::screenshot("signin_calendar_may_en");
    closeCalendar();
}

TEST(SignInJourneys, AStripDayOpensItsMonthAndANewMonthStandsUnderItsOwnWeekdays) {
    App app;
    launchOn(app, QDate(2018, 1, 15));
    // The shelf's reminder has popped in and wiggled, so that waiting for animations waits for the calendar's alone.
    step(5s);
    QList<int> days(14, Day::Watered);
    days[4] = days[8] = Day::Missed;
    days[9] = Day::ReWatered;
    months(app)->setMonth("9001", QDate(2018, 1, 15), days, 2);
    const QString activity = app.server.url("/pages/home.html?a=1&b=2");
    months(app)->setPrizes(
        {prizeEntry("gift", 2, 4, "16"), prizeEntry("party", 2, 5, "18", activity), prizeEntry("beans", 1, 1, "20")});

    // The 16th of the strip, which runs from the 14th: its date prize is named 0.5 s after the card has come up, for
    // 3 s.
    ASSERT_TRUE(openGame());
    ASSERT_TRUE(ui::waitForView(localized("StringToastKnown")));
    ui::tap(localized("StringToastKnown"));
    ui::settle();
    tapNode("signin.day.2");
    ASSERT_TRUE(ui::waitForView("signIn.calendar.card"));
    step(1500ms);
    EXPECT_TRUE(ui::isShown("2018年1月"));
    EXPECT_EQ(PLVCalendarViewController::sharedInstance().monthView()->blanks(), 1);
    EXPECT_EQ(ui::find<PLVWaterDaysView>("signIn.calendar.missed")->daysLabel()->text(), "2");
    EXPECT_EQ(ui::find<PLVWaterDaysView>("signIn.calendar.watered")->daysLabel()->text(), "12")
        << "11 watered and 1 made up";
    ASSERT_TRUE(ui::isShown("signIn.calendar.bubble"));
    EXPECT_TRUE(ui::isShown("奖品gift"));
    ui::screenshot("signin_calendar_january");
    step(3s);
    EXPECT_FALSE(ui::find("signIn.calendar.bubble"));

    // An activity prize opens its whole address, from its pop-up.
    ASSERT_TRUE(ui::tap(dayCell(18)));
    ASSERT_TRUE(ui::waitForView(localized("StringSigninGiftActivityActionTitle")));
    ui::screenshot("signin_calendar_activity");
    ui::tap(localized("StringSigninGiftActivityActionTitle"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPublicBookBasedWebViewController>());
    EXPECT_TRUE(app.topScreen<PLVPublicBookBasedWebViewController>()->urlString().contains("home.html?a=1&b=2"));
    EXPECT_EQ(app.analyticsEvents(150039).size(), 1);
    EXPECT_EQ(app.analyticsEvents(150040).size(), 2) << "the bubble's prize, and the activity's pop-up";
    app.topScreen<PLVPublicBookBasedWebViewController>()->back(false);
    ui::settle();
    closeCalendar();

    // February 2018 starts on a Thursday: the strip's more-days button brings it.
    Clock::setNow(QDateTime::fromSecsSinceEpoch(serverTimeOf(2018, 2, 2)));
    tapNode("signin.day.5");
    ASSERT_TRUE(waitFor([] { return ui::isShown("2018年2月"); }));
    ui::settle();
    EXPECT_EQ(PLVCalendarViewController::sharedInstance().monthView()->blanks(), 4);
    EXPECT_EQ(columnOf(1), 4);
    EXPECT_TRUE(ui::isShown("2018年2月"));
    EXPECT_FALSE(dayCell(29));
    ui::screenshot("signin_calendar_february");
    closeCalendar();
}

TEST(SignInJourneys, BadBundlesFullDisksAndRefusedLoginsLoseNothing) {
    App app;
    launchOn(app, QDate(2018, 1, 15));
    // The launch fetches the month's bundle by itself a moment later; start from none.
    auto& resources = PLVSignInResourceManager::sharedInstance();
    step(3s);
    ASSERT_TRUE(waitFor([&] { return !resources.isRequesting(); }));
    resources.clearAllResouces();
    const QString dataDir = QFileInfo(SignInPaths::signInDir() + "/..").canonicalFilePath();
    const auto appFiles = [dataDir] {
        QStringList files = QDir(dataDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        files.removeAll("signInMore"); // the prize list, which the game loads
        return files;
    };
    const QStringList before = appFiles();

    // The game's loading scene says so; the close button leads back to the shelf.
    const auto loadingFails = [] {
        return waitFor([] {
            auto* loading = scene::Director::existing()
                                ? dynamic_cast<PLVSignInLoading*>(scene::Director::existing()->runningScene())
                                : nullptr;
            return loading && loading->isFailed() &&
                   loading->progressText()->text() == localized("StringSigninLoadFailed");
        });
    };
    for (const QByteArray& body :
         {QByteArray("PK\3\4 broken"), server::zipArchive({{"beanImages/seed_1@2x.png", "x"}, {"../x", "out"}})}) {
        app.server.clearScripts();
        app.server.reply("/signin/bundle/*", server::Response::bytes(body, "application/zip"), TestServer::kAlways);
        ui::tap("shelf.more");
        ui::tap(localized("StringBookShelfPopTipMySignIn"));
        EXPECT_TRUE(loadingFails());
        ui::settle();
        ui::screenshot("signin_loading_failed");
        // Only the archive is left, for the next download to replace; no directory poses as the bundle.
        const QStringList left = QDir(SignInPaths::signInDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(left.size(), 1);
        EXPECT_TRUE(left.value(0).endsWith(".zip")) << left.join(' ').toStdString();
        EXPECT_EQ(appFiles(), before);
        tapNode("signin.loading.close");
        EXPECT_TRUE(waitFor([] { return ui::isShown("shelf.more"); }));
        ui::settle();
    }
    EXPECT_EQ(app.analyticsEvents(150042).size(), 2);
    app.server.clearScripts();

    Device::simulateFreeDiskSpace(99LL * 1024 * 1024);
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipMySignIn"));
    EXPECT_TRUE(app.shows("StringSigninStorageNotAvaliable"));
    EXPECT_TRUE(loadingFails());
    ui::settle();
    tapNode("signin.loading.close");
    EXPECT_TRUE(waitFor([] { return ui::isShown("shelf.more"); }));
    ui::settle();
    Device::simulateFreeDiskSpace(std::nullopt);

    // A login that the server no longer takes: the login screen, and the month again after the login.
    const QString user = app.server.addAccount("13800138000", "abc123", "小苗");
    app.server.replyScrambled("/api/signv2/page", {{"state", 304}});
    app.server.clearReceived();
    openCalendar(-1, false);
    ASSERT_TRUE(ui::waitForView("login.userName"));
    EXPECT_FALSE(ui::find("signIn.calendar.card"));
    ui::tap("login.userName");
    ui::type("13800138000");
    ui::tap("login.password");
    ui::type("abc123");
    ui::tap("login.button");
    EXPECT_EVENTUALLY(PLVUserManager::sharedInstance().userId() == user);
    EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") == 2);
    EXPECT_EQ(app.server.last("/api/signv2/page").param("user_id"), user);
}

TEST(SignInJourneys, EveryOpeningOfTheCalendarAnswersOnceAndShowsAtMostOneCard) {
    App app;
    launchOn(app, QDate(2018, 1, 15));
    months(app)->setMonth("9001", QDate(2018, 1, 15), QList<int>(14, Day::Watered), 0);
    const auto cards = [] {
        return ui::findAll([](View* view) { return view->objectName() == "signIn.calendar.card"; }).size();
    };
    using Status = PLVSignInCalendarStatus;

    // Without network nothing is asked or shown.
    Reachability::simulate(NetworkKind::None);
    app.server.clearReceived();
    EXPECT_EQ(openCalendar(-1), Status::NoNetwork);
    EXPECT_EQ(app.server.count("/api/signv2/page"), 0);
    EXPECT_EQ(cards(), 0);
    Reachability::simulate(NetworkKind::WiFi);

    // Two taps close together: the second is told a calendar is on its way, and one card comes.
    QList<Status> answers;
    auto& calendar = PLVCalendarViewController::sharedInstance();
    calendar.showSignInCalendar(-1, [&](Status answer) { answers << answer; });
    calendar.showSignInCalendar(3, [&](Status answer) { answers << answer; });
    EXPECT_EVENTUALLY(answers.size() == 2);
    ui::settle();
    EXPECT_EQ(answers, (QList<Status>{Status::Shown, Status::Shown}));
    EXPECT_EQ(app.server.count("/api/signv2/page"), 1);
    EXPECT_EQ(cards(), 1);
    closeCalendar();

    // A day outside the month shows the month without focusing any day.
    EXPECT_EQ(openCalendar(40), Status::Shown);
    step(1s);
    EXPECT_FALSE(ui::find("signIn.calendar.bubble"));
    closeCalendar();

    // Replies that give no month, each told apart; nothing is shown, and the next opening works.
    const struct {
        const char* name;
        std::function<void()> script;
        Status status;
    } failures[] = {
        {"server error", [&] { app.server.fail("/api/signv2/page", 500); }, Status::Failure},
        {"refused",
         [&] {
             app.server.replyScrambled("/api/signv2/page", {{"state", 328}});
         },
         Status::Failure},
        {"state as text",
         [&] {
             app.server.replyScrambled("/api/signv2/page", {{"state", "200"}});
         },
         Status::Failure},
        {"login gone",
         [&] {
             app.server.replyScrambled("/api/signv2/page", {{"state", 304}});
         },
         Status::LoginInvalid},
        {"unknown state",
         [&] {
             app.server.replyScrambled("/api/signv2/page", {{"state", 99999}});
         },
         Status::Failure},
        {"nothing", [&] { app.server.reply("/api/signv2/page", server::Response{}); }, Status::Failure},
        {"garbage",
         [&] { app.server.reply("/api/signv2/page", server::Response::bytes("\xff\xfe<{\"", "application/json")); },
         Status::Failure},
        {"cut", [&] { app.server.cut("/api/signv2/page", 5); }, Status::Failure},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.script();
        EXPECT_EQ(openCalendar(-1), failure.status);
        EXPECT_EQ(cards(), 0);
        EXPECT_FALSE(ui::find("login.userName")) << "the caller that asked handles the login";
    }
    // A month held past the request's wait fails too, and a late answer shows nothing.
    app.server.clearReceived();
    app.server.hold("/api/signv2/page");
    std::optional<Status> held;
    calendar.showSignInCalendar(-1, [&](Status answer) { held = answer; });
    ASSERT_EVENTUALLY(app.server.count("/api/signv2/page") == 1);
    step(31s);
    ASSERT_EVENTUALLY(held.has_value());
    EXPECT_EQ(*held, Status::Failure);
    app.server.release("/api/signv2/page");
    step(2s);
    ui::settle();
    EXPECT_EQ(cards(), 0);

    EXPECT_EQ(openCalendar(-1), Status::Shown);
    EXPECT_EQ(cards(), 1);
}

// Stands in for the game, which the guide leads to.
struct Game : SignInGame {
    int opened = 0;
    void showSignInView(bool) override { ++opened; }
};

TEST(SignInJourneys, TheGuideInvitesOnTheShelfOnceAndItsSeedHopsAway) {
    App app;
    fixSignInTimeZone();
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
    auto* game = new Game;
    connectPort<SignInGame>(game);
    app.server.deliverSwitch("signGuidePageSwitch", true);

    // A first visit: the first-time guide, once. The shelf's open menu makes way for it, and only what lies over the
    // shelf is asked to close.
    int exitsAsked = 0;
    QObject exits;
    kCheckNeedExitViews.observe(&exits, [&exitsAsked] { ++exitsAsked; });
    ASSERT_TRUE(ui::tap("shelf.more"));
    ui::settle();
    ASSERT_TRUE(ui::find<PLVBookShelfMenuPopView>());
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    ASSERT_TRUE(ui::waitForView(localized("StringSigninGuideDefaultTitle")));
    ui::settle();
    EXPECT_FALSE(ui::find<PLVBookShelfMenuPopView>());
    EXPECT_EQ(exitsAsked, 0);
    ui::screenshot("signin_guide_first");
    EXPECT_TRUE(ui::isShown(localized("StringSigninGuideDefaultMessage")));
    EXPECT_TRUE(PLVSignInNotices::sharedInstance().isSignInGuideDue());
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(false);
    ui::settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "signIn.pop.card"; }).size(), 1);

    // Without network the main button says so and the card stays.
    Reachability::simulate(NetworkKind::None);
    ui::tap("signIn.guide.main");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_TRUE(ui::isShown("signIn.pop.card"));
    Reachability::simulate(NetworkKind::WiFi);

    // Closed without a choice, the seed leaves the card for the shelf.
    ui::tap("signIn.pop.close");
    EXPECT_TRUE(ui::find("signIn.seed"));
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card"));
    EXPECT_FALSE(ui::find("signIn.seed")) << "no shelf takes it over yet";
    EXPECT_FALSE(PLVSignInNotices::sharedInstance().isSignInGuideDue()) << "shown today";
    EXPECT_EQ(game->opened, 0);

    // The next day, with a plant that has grown, the return guide's main button opens the game.
    Clock::setNow(Clock::now().addDays(1));
    app.server.clearReceived();
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    ASSERT_TRUE(ui::waitForView("signIn.guide.stop"));
    ui::settle();
    ui::screenshot("signin_guide_water");
    EXPECT_TRUE(ui::isShown(localized("StringSigninGuideWaterTitle")));
    ui::tap("signIn.guide.main");
    ui::settle();
    EXPECT_EQ(game->opened, 1);
    EXPECT_FALSE(ui::find("signIn.seed")) << "the game opened: no seed flies";
}

// Launched with the guide switched off, so that the launch offers none, then switched on by the server.
void launchWithTheGuideOn(App& app) {
    fixSignInTimeZone();
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
    connectPort<SignInGame>(new Game);
    app.server.deliverSwitch("signGuidePageSwitch", true);
    ui::settle();
}

// Closing the shelf's menu decides again on the month as stored, without a request: the guide when it is due, else the
// tip, and the menu's own red dot either way.
TEST(SignInJourneys, TheShelfDecidesAgainOnTheStoredMonthWhenItsMenuCloses) {
    App app;
    launchWithTheGuideOn(app);
    const auto closeMenu = [] {
        ASSERT_TRUE(ui::tap("shelf.more"));
        ui::settle();
        ui::pressKey(Qt::Key_Escape);
        step(1s);
        ui::settle();
    };
    UserNotices& notices = PLVUserManager::sharedInstance().notices();
    PLVSignInPlantModel& plant = PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel();
    plant.waterDays = 1;
    plant.currentDayWateringState = false;
    app.server.clearReceived();

    ASSERT_TRUE(PLVSignInNotices::sharedInstance().isSignInGuideDue());
    // Not over the import sheet that the menu opened.
    ASSERT_TRUE(ui::tap("shelf.more"));
    ui::settle();
    ASSERT_TRUE(ui::tap(localized("StringBookShelfPopTipWifiImport")));
    ASSERT_TRUE(ui::waitForView("wifi.sheet"));
    step(2s);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card"));
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    ui::settle();
    ASSERT_FALSE(ui::find("wifi.sheet"));

    closeMenu();
    ASSERT_TRUE(ui::waitForView("signIn.guide.stop")) << "the return guide, due today";
    EXPECT_TRUE(ShelfSignInTip::sharedInstance().showSignInRedDot());
    EXPECT_EQ(notices.shouldNoticeSignIn(true), SignInNotice::None) << "recorded as shown";
    ui::tap("signIn.pop.close");
    step(2s);
    ui::settle();

    plant.currentDayWateringState = true;
    ShelfSignInTip::sharedInstance().showOptionMenuTipNotice(true);
    closeMenu();
    EXPECT_FALSE(ui::find("shelf.signin.tip")) << "watered today";
    EXPECT_FALSE(ShelfSignInTip::sharedInstance().showSignInRedDot());

    plant.currentDayWateringState = false;
    closeMenu();
    EXPECT_TRUE(ui::isShown("shelf.signin.tip"));
    EXPECT_TRUE(ShelfSignInTip::sharedInstance().showSignInRedDot());
    EXPECT_FALSE(ui::find("signIn.pop.card")) << "shown once today";
    EXPECT_EQ(app.server.count("/api/signv2/page"), 0) << "no request";
}

// A refresh that the server does not answer offers no guide and does not count the day as the guide's: the guide comes
// with the first check that reaches the server.
TEST(SignInJourneys, ADayWhoseRefreshFailedKeepsItsGuideForWhenTheServerAnswers) {
    App app;
    launchWithTheGuideOn(app);
    UserNotices& notices = PLVUserManager::sharedInstance().notices();
    ASSERT_NE(notices.shouldNoticeSignIn(true), SignInNotice::None);

    app.server.fail("/api/signv2/page", 500, 100);
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    ASSERT_EVENTUALLY(app.server.count("/api/signv2/page") >= 1);
    step(3s);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card"));
    EXPECT_NE(notices.shouldNoticeSignIn(true), SignInNotice::None) << "not counted as shown";

    app.server.clearScripts();
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    EXPECT_TRUE(ui::waitForView("signIn.pop.card"));
    EXPECT_EQ(notices.shouldNoticeSignIn(true), SignInNotice::None);
}

// The guide's seed ends its flight on the seedling's place on the shelf's more button, a little left of and above the
// button's centre, and the button then twinkles.
TEST(SignInJourneys, TheGuidesSeedLandsWhereTheSeedlingStands) {
    App app;
    app.launch();
    View* more = ui::find("shelf.more");
    ASSERT_TRUE(more);
    View* shelf = more->viewController()->view();
    auto* seed = more->hostWindow()->add<ImageView>(QRectF(150, 300, 40, 40));
    seed->setName("signIn.seed");
    ShelfSignInTip::sharedInstance().seedAnimationStarting(seed);
    const QPointF landing = shelf->convertFrom(more->screenFrame().center() + QPointF(-4, -8), nullptr);
    step(719ms);
    ASSERT_EQ(ui::find("signIn.seed"), seed);
    EXPECT_LT((seed->shownFrame().center() - landing).manhattanLength(), 2);
    step(50ms);
    EXPECT_FALSE(ui::find("signIn.seed")) << "the seed is gone once it has landed";
    EXPECT_GT(more->shownTransform().scaleX, 1.0);
}

// The card and the launch chain's pop-ups never lie over one another: the card waits for the chain's pop-up to be
// closed, and while the card is up the chain holds its own back. A card that waits counts nothing: left for another
// tab, it waits for the shelf, and only its showing marks the day.
TEST(SignInJourneys, TheGuideWaitsForTheLaunchChainsPopUp) {
    App app;
    fixSignInTimeZone();
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
    connectPort<SignInGame>(new Game);
    app.server.deliverSwitch("signGuidePageSwitch", true);
    auto chainPopUp = std::make_unique<QObject>();
    bool chainShowing = true;
    PLVPopUpManager::shareInstance().addShowingCheck(chainPopUp.get(), [&] { return chainShowing; });

    UserNotices& notices = PLVUserManager::sharedInstance().notices();

    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    step(3s);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card")) << "not over the chain's pop-up";
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(false);
    EXPECT_NE(notices.shouldNoticeSignIn(true), SignInNotice::None) << "a card on its way is not yet shown";
    app.tapTab(RootTab::BookStore);
    chainShowing = false;
    step(3s);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card")) << "not over the store";
    EXPECT_NE(notices.shouldNoticeSignIn(true), SignInNotice::None);

    chainShowing = true;
    app.tapTab(RootTab::BookShelf);
    step(3s);
    ui::settle();
    EXPECT_FALSE(ui::find("signIn.pop.card"));
    chainShowing = false;
    step(1s);
    ASSERT_TRUE(ui::waitForView("signIn.pop.card"));
    ui::settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "signIn.pop.card"; }).size(), 1)
        << "three checks, one card";
    EXPECT_EQ(notices.shouldNoticeSignIn(true), SignInNotice::None) << "shown, and counted";
    chainPopUp.reset();
    EXPECT_TRUE(PLVPopUpManager::shareInstance().isChainPopUpShowing()) << "the chain waits for the card";
    ui::tap("signIn.pop.close");
    ui::settle();
    EXPECT_FALSE(PLVPopUpManager::shareInstance().isChainPopUpShowing());
}

// The launch looks for the guide in a step of its own, without waiting for this launch's app information: what the
// last launch stored decides whether it is offered.
TEST(SignInJourneys, TheLaunchLooksForTheGuideOnTheAppInformationItStored) {
    const auto switchTheGuideOff = [](App& app) {
        fixSignInTimeZone();
        app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
        app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    };
    launches({
        [&] {
            App app;
            switchTheGuideOff(app);
            app.launch();
            settle();
            step(2s);
            EXPECT_FALSE(ui::find("signIn.pop.card"));
        },
        [&] {
            App app;
            switchTheGuideOff(app);
            app.server.hold("/api/appinfo");
            app.launch();
            ASSERT_EVENTUALLY(app.server.count("/api/signv2/page") >= 1) << "asked before the information is in";
            settle();
            step(2s);
            EXPECT_FALSE(ui::find("signIn.pop.card"));
            app.server.release("/api/appinfo");
        },
    });
}

// The calendar, its prize views and the pop-ups of the sign-in on a phone of this size, in this language: nothing
// leaves its card or overlaps.
void lookAtTheCalendar(QSize size, Language language) {
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    launchOn(app, QDate(2018, 1, 15));
    QList<int> days(14, Day::Watered);
    days[4] = Day::Missed;
    months(app)->setMonth("9001", QDate(2018, 1, 15), days, 2);
    months(app)->setPrizes({prizeEntry("gift", 2, 4, "16"),
                            prizeEntry("party", 2, 5, "18", app.server.url("/pages/home.html")),
                            prizeEntry("nine", 1, 1, "20")});
    const QString look = QString("%1-%2").arg(size.width()).arg(language == Language::Chinese ? "zh" : "en");
    const auto inside = [look](const QString& name, const QString& in) {
        View* view = ui::find(name);
        View* card = ui::find(in);
        ASSERT_TRUE(view && card) << name.toStdString();
        const QRectF frame = view->mapRectToItem(card, view->boundingRect());
        EXPECT_TRUE(card->boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame))
            << name.toStdString() << " " << look.toStdString();
    };

    ASSERT_TRUE(openTheCalendar());
    ui::screenshot("signin-look-calendar-" + look);
    for (const char* name : {"signIn.calendar.watered", "signIn.calendar.missed"})
        inside(name, "signIn.calendar.card");
    // Thirteen days watered, one missed: the unit follows the count.
    EXPECT_TRUE(ui::find(localized("StringSigninDayUnit"), ui::find("signIn.calendar.watered")));
    EXPECT_TRUE(ui::find(localized("StringSigninDayUnitOne"), ui::find("signIn.calendar.missed")));
    for (int day : {1, 7, 31})
        inside(QString("signIn.calendar.day.%1").arg(day), "signIn.calendar.card");
    ASSERT_TRUE(ui::tap(dayCell(16)));
    ASSERT_TRUE(ui::isShown("signIn.calendar.bubble"));
    ui::screenshot("signin-look-bubble-" + look);
    // Dragged up, the grid takes the bubble away and brings the month's last days and the legend into view.
    View* month = PLVCalendarViewController::sharedInstance().monthView();
    const QRectF grid = month->screenFrame();
    const auto pullUp = [grid] {
        ui::drag(QPointF(grid.center().x(), grid.bottom() - 50), QPointF(grid.center().x(), grid.top() + 30));
        ui::settle();
    };
    pullUp();
    EXPECT_FALSE(ui::find("signIn.calendar.bubble"));
    EXPECT_TRUE(grid.contains(dayCell(31)->screenFrame())) << look.toStdString();
    pullUp();
    ui::screenshot("signin-look-calendar-legend-" + look);
    for (int pull = 0; pull < 2; ++pull)
        ui::drag(QPointF(grid.center().x(), grid.top() + 30), QPointF(grid.center().x(), grid.bottom() - 50));
    ui::settle();
    step(3100ms);
    ASSERT_TRUE(ui::tap(dayCell(18)));
    ASSERT_TRUE(ui::waitForView(localized("StringSigninGiftActivityActionTitle")));
    const QImage kindPicture = picture("calendar_prize_popup_default_giftbag");
    EXPECT_NE(ui::find<ImageView>("signIn.pop.icon")->image(), kindPicture)
        << "a prize with a picture of its own never shows the picture of its kind";
    EXPECT_TRUE(waitFor([&] { return !ui::find<ImageView>("signIn.pop.icon")->image().isNull(); }))
        << "the server's own picture";
    EXPECT_NE(ui::find<ImageView>("signIn.pop.icon")->image(), kindPicture);
    ui::settle();
    ui::screenshot("signin-look-activity-" + look);
    inside("signIn.pop.title", "signIn.pop.card");
}

TEST(SignInLooks, TheCalendarOnTheSmallestPhoneInChinese) {
    lookAtTheCalendar({320, 568}, Language::Chinese);
}

TEST(SignInLooks, TheCalendarOnTheSmallestPhoneInEnglish) {
    lookAtTheCalendar({320, 568}, Language::English);
}

TEST(SignInLooks, TheCalendarOnAMiddlePhoneInEnglish) {
    lookAtTheCalendar({375, 667}, Language::English);
}

TEST(SignInLooks, TheCalendarOnAMiddlePhoneInChinese) {
    lookAtTheCalendar({375, 667}, Language::Chinese);
}

TEST(SignInLooks, AMonthOpenedAtALateDayStillNamesItsWeekdays) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    launchOn(app, QDate(2018, 1, 29));
    months(app)->setMonth("9001", QDate(2018, 1, 29), QList<int>(28, Day::Watered), 2);
    ASSERT_TRUE(openTheCalendar());
    ui::screenshot("signin-look-calendar-late-320-zh");

    auto* month = ui::find<PLVMonthView>("signIn.calendar.month");
    ASSERT_TRUE(month);
    const QRectF shown = month->screenFrame();
    EXPECT_GT(month->contentOffset().y(), month->topInset()) << "the month opens at the day";
    EXPECT_TRUE(shown.contains(ui::find("signIn.calendar.day.29")->screenFrame()));
    // The weekday row keeps the place it has in a month at rest, with the days scrolled up under it.
    EXPECT_NEAR(ui::find("signIn.calendar.weekdays")->screenFrame().top(), shown.top() - month->topInset(), 0.5);
    ui::drag(QPointF(shown.center().x(), shown.top() + 60), QPointF(shown.center().x(), shown.bottom() - 10));
    ui::settle();
    EXPECT_NEAR(month->contentOffset().y(), month->topInset(), 0.5);
    EXPECT_TRUE(shown.contains(ui::find("signIn.calendar.day.1")->screenFrame())) << "and back at the month's start";
}

// A month opened at a late day says which days lie above, on every screen and in both languages, and a tap on that
// brings them back; at the month's start it says nothing.
class CalendarFirstView : public testing::TestWithParam<std::pair<QSize, Language>> {};

TEST_P(CalendarFirstView, SaysWhichDaysLieAbove) {
    const auto [size, language] = GetParam();
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    launchOn(app, QDate(2018, 1, 29));
    months(app)->setMonth("9001", QDate(2018, 1, 29), QList<int>(28, Day::Watered), 2);
    // Prizes in the middle of the first row in sight, where the tab would lie at first.
    months(app)->setPrizes({prizeEntry("gift", 2, 4, "17"), prizeEntry("nine", 1, 1, "16")});
    ASSERT_TRUE(openTheCalendar());
    auto* month = ui::find<PLVMonthView>("signIn.calendar.month");
    ASSERT_TRUE(month);
    const QRectF shown = month->screenFrame();
    const QRectF weekdays = ui::find("signIn.calendar.weekdays")->screenFrame();
    // The first day mostly in sight, below the weekday row; every day before it is named.
    int firstShown = 1;
    while (dayCell(firstShown)->screenFrame().center().y() < weekdays.bottom())
        ++firstShown;
    ASSERT_GT(firstShown, 1) << "the month opens at the day";
    auto* earlier = ui::find<Button>("signIn.calendar.earlier");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->titleLabel()->text(), localized("StringSigninCalendarEarlierDays").arg(firstShown - 1));
    EXPECT_TRUE(ui::isReachable(earlier));
    EXPECT_TRUE(shown.contains(earlier->screenFrame()));
    EXPECT_LE(earlier->titleLabel()->sizeThatFits({1000, earlier->height()}).width(), earlier->width());
    // It leaves every prize in sight.
    int prizes = 0;
    for (int day = 1; day <= 31; ++day) {
        if (const PLVCalendarCell* cell = dayCell(day); cell && cell->isGift()) {
            ++prizes;
            EXPECT_FALSE(cell->screenFrame().intersects(earlier->screenFrame())) << day;
        }
    }
    EXPECT_GE(prizes, 2);
    const QString look = QString("%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh");
    ui::screenshot("signin-calendar-first-view-" + look);

    ui::tap(earlier);
    ui::settle();
    EXPECT_NEAR(month->contentOffset().y(), month->topInset(), 0.5);
    EXPECT_TRUE(shown.contains(dayCell(1)->screenFrame()));
    EXPECT_FALSE(ui::isShown("signIn.calendar.earlier"));
}

INSTANTIATE_TEST_SUITE_P(SmallAndUsualPhones, CalendarFirstView,
                         testing::Values(std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(375, 667), Language::Chinese},
                                         std::pair{QSize(375, 667), Language::English}));

// The guide card, both forms, on a phone of this size, in this language.
void lookAtTheGuide(QSize size, Language language) {
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    fixSignInTimeZone();
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
    connectPort<SignInGame>(new Game);
    app.server.deliverSwitch("signGuidePageSwitch", true);
    const QString look = QString("%1-%2").arg(size.width()).arg(language == Language::Chinese ? "zh" : "en");
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    ASSERT_TRUE(ui::waitForView(localized("StringSigninGuideDefaultTitle")));
    ui::settle();
    ui::screenshot("signin-look-guide-first-" + look);
    ui::tap("signIn.pop.close");
    ui::settle();
    Clock::setNow(Clock::now().addDays(1));
    PLVSignInNotices::sharedInstance().checkNoticeSignIn(true);
    ASSERT_TRUE(ui::waitForView("signIn.guide.stop"));
    ui::settle();
    ui::screenshot("signin-look-guide-water-" + look);
}

TEST(SignInLooks, TheGuideOnTheSmallestPhoneInChinese) {
    lookAtTheGuide({320, 568}, Language::Chinese);
}

TEST(SignInLooks, TheGuideOnTheSmallestPhoneInEnglish) {
    lookAtTheGuide({320, 568}, Language::English);
}

TEST(SignInLooks, TheGuideOnAMiddlePhoneInEnglish) {
    lookAtTheGuide({375, 667}, Language::English);
}

} // namespace pelio::test
