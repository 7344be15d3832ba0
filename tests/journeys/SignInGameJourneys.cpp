/*
 * Plays the sign-in game through the app's window, with a test server behind it and a clock set to
 * nine in the morning of a chosen day. A typical test puts a month into the server's store,
 * launches, goes from the shelf's menu into the game, and compares what the scene shows with what
 * the server received and analytics counted. Tests that want the game at once run storeTheBundle
 * as an earlier launch of the same installation, since pictures and one-time flags outlast a
 * launch. Order matters: the clock before App, the month before the launch, scripted replies
 * before the tap that asks for them.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Modules/SignIn/Calendar/PLVCalendarViewController.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Game/PLVAwardUI.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Manager/PLVSignInTipStatusManager.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Models/PLVSignInPlantModel.h"
#include "Modules/SignIn/Pop/SignInPopBaseViewController.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Scene/ScrollingNode.h"
#include "Platform/Ui/Screen.h"
#include "server/Coupons.h"
#include "server/SignIn.h"
#include "server/SignInPictures.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPayments.h"

#include <QDir>
#include <QJsonArray>

namespace pelio::test {
namespace {

using namespace scene;
using Days = server::SignInMonths;

// Nine days lie before it, so a list handed to setMonth for this date has nine entries, or ten
// when today is to count as watered already.
const QDate kTenth(2026, 11, 10);
// Water and magic water are both sent here. The signType tells them apart, 1 for water and 2 for
// magic water, so a count of this path mixes the two.
const QString kSignIn = "/api/signv2/signin";

// Eight days watered and one made up before the tenth, with three magic waters.
void setTheTenth(TestServer& server, const QString& user = "9001") {
    // The place in the list is the day of the month less one: these eight entries are days 1 to 8,
    // and the one appended next is day 9.
    QList<int> days(8, Days::Watered);
    days.append(Days::ReWatered);
    // Writes into the server's store and not through a request, so tests call it ahead of the
    // launch and the app's first page request.
    server::SignInMonths(server.site()->store()).setMonth(user, kTenth, days, 3);
}

// Eight days watered and the ninth missed before the tenth, with the given magic waters.
void missTheNinth(TestServer& server, int magicWaters) {
    // Day 9 is the single gap, so a test that taps magic water knows which day is going to be made
    // up.
    QList<int> days(8, Days::Watered);
    days.append(Days::Missed);
    // The user is fixed to the id that setTheTenth takes by default, the one under which the
    // server keeps the month of a visitor who has not logged in.
    server::SignInMonths(server.site()->store()).setMonth("9001", kTenth, days, magicWaters);
}

// Called before App is constructed, so that whatever the launch reads from the clock already falls
// on the tenth. The zone is fixed before the time is built, because a QDateTime made from a date
// and a time is in local time.
void startOnTheTenth() {
    fixSignInTimeZone();
    Clock::setNow(QDateTime(kTenth, QTime(9, 0)));
}

// The game switched on, and no guide card in the way.
void launchWithTheGame(App& app) {
    // Both entries are stored before launch() runs, so the settings are in place whenever the
    // starting app asks for them.
    app.server.site()->setAppInfo("configinfo", "isSpportSignIn", true);
    app.server.site()->setAppInfo("configinfo", "signGuidePageSwitch", false);
    app.launch();
}

// Goes through existing(), which may be null, so a test can ask at any moment. A null result means
// that no scene runs, whether there is a director or not.
Scene* runningScene() {
    return Director::existing() ? Director::existing()->runningScene() : nullptr;
}

// The cast is also the test for which scene runs: it gives null while the loading scene is up, on
// the shelf, and before there is a director. Each call looks afresh, so a pointer kept from it is
// good only as long as that scene stays.
PLVSignIn* game() {
    return dynamic_cast<PLVSignIn*>(runningScene());
}

// Turns null as soon as the game takes over from the loading scene, which is why waits on it begin
// with `loading() &&` before they read its text or state.
PLVSignInLoading* loading() {
    return dynamic_cast<PLVSignInLoading*>(runningScene());
}

// A tap on a node of the running scene, through the window.
bool tapNode(const QString& name) {
    // The name is looked up in whichever scene runs at this moment, so a tap on a node of the game
    // has to wait until game() is there.
    Scene* scene = runningScene();
    Node* node = scene ? scene->childByName(name) : nullptr;
    if (!node) {
        // Records a failure without stopping the test. The result says the same to a caller who
        // wants to stop; the tests here go on and let their next wait decide.
        ADD_FAILURE() << "no node " << name.toStdString();
        return false;
    }
    // The node's place in the scene is turned into window coordinates and its centre is tapped as
    // a finger would do it. That is why tests close a pop-up before they tap a node that may lie
    // under it.
    ui::tapAt(Director::shared().screenRect(node).center());
    return true;
}

// The reader's own way in: the button on the shelf opens a menu, and the menu's row is found by
// its text, so the language has to be set before this is called.
void openSignIn() {
    ui::tap("shelf.more");
    ui::tap(localized("StringBookShelfPopTipMySignIn"));
}

// Takes the bubbles among the scene's direct children whether they are visible or not, and skips
// one that has no label yet. Checks that depend on a tip being seen use isVisible() themselves, as
// tipsTold does.
QStringList bubbleTexts(PLVSignIn* scene) {
    QStringList texts;
    for (Node* child : scene->children())
        if (auto* bubble = dynamic_cast<PLVCocosSigninPopView*>(child); bubble && bubble->contentLabel())
            texts << bubble->contentLabel()->text();
    return texts;
}

// Hidden buttons are left out and today's title gets a star. On the tenth this gives 9, 10*, 11,
// 12, 13 and then an empty string, for a last button that is visible but has no title.
QStringList stripDays(PLVSignIn* scene) {
    QStringList days;
    for (PLVCocosDayButton* button : scene->fiveDaysView()->dayButtons())
        if (button->dayButton()->isVisible())
            days << button->dayButton()->title() + (button->todayCycle()->isVisible() ? "*" : "");
    return days;
}

// Two launches of one installation. The first has no pictures yet, so it goes through the loading
// scene, the one-time notices and the first watering. The second sets no month of its own and
// relies on what the first one left behind.
TEST(SignInGameJourneys, TheFirstVisitFetchesTheMonthsPicturesAndTheSecondShowsTheGameAtOnce) {
    launches({[] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  // Held so that the loading scene can be looked at; otherwise the transfer might
                  // be over before the first check.
                  app.server.hold("/signin/bundle/*");
                  launchWithTheGame(app);
                  openSignIn();
                  ASSERT_EVENTUALLY(loading());
                  // Nothing has arrived yet. Zero is written without a decimal, unlike the 50.0%
                  // of a half-finished transfer.
                  EXPECT_EQ(loading()->progressText()->text(), "0%");
                  ui::screenshot("signin-first-loading");
                  app.server.release("/signin/bundle/*");
                  ASSERT_EVENTUALLY(game());
                  step(1500ms);
                  // Once with the game and once after it was pushed.
                  EXPECT_EVENTUALLY(app.server.count("/api/signv2/prizelist") == 2);

                  // The expected version is worked out from the date by the server's own helper,
                  // so the paths below hold for whatever month kTenth names.
                  const QString version = Days::bundleVersionOf(kTenth);
                  EXPECT_TRUE(QFileInfo(SignInPaths::bundleDirectory(version) + "/beanImages").isDir());
                  // The archive is gone once its pictures are unpacked; what stays are the
                  // directory and the remembered version.
                  EXPECT_FALSE(QFileInfo::exists(SignInPaths::bundleZipPath(version)));
                  EXPECT_EQ(UserDefaults::value("versionNoKey").toString(), version);
                  PLVSignIn* scene = game();
                  // The count of magic waters is filled in from the page reply, so this wait also
                  // tells that the month has arrived. Checking the level before it could read a
                  // scene that is still blank.
                  ASSERT_EVENTUALLY(scene->magicText()->text() == " x 3");
                  step(1500ms);
                  // Eight watered days and one made up give level 9: both kinds let the plant
                  // grow.
                  EXPECT_EQ(scene->curlevel(), 9);
                  // The strip begins with yesterday and marks the tenth as today. The empty title
                  // at the end belongs to a sixth button that is shown without a day.
                  EXPECT_EQ(stripDays(scene), QStringList({"9", "10*", "11", "12", "13", ""}));
                  EXPECT_TRUE(bubbleTexts(scene).contains(localized("StringSignInTellUserWater")));
                  ui::screenshot("signin-first-game");
                  // The clock stays readable over the dark leaves at the top.
                  EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Light);
                  // This version picks last month's fruit: said once, over the game.
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninCanPickContent")));
                  // The notice lies over the game, so it has to be closed before the can below can
                  // be tapped.
                  ui::tap(localized("StringToastKnown"));
                  step(500ms);

                  // Water: one request, the can, and the plant of the next level.
                  tapNode("signin.water");
                  // The second tap comes while the first watering is still under way and has to be
                  // swallowed: the count below stays at one.
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(scene->wateringCansShown() == 1);
                  EXPECT_EQ(app.server.count(kSignIn), 1);
                  const server::Request sent = app.server.last(kSignIn);
                  EXPECT_EQ(sent.param("signType"), "1");
                  // The key is missing altogether for plain water, not sent empty; a magic water
                  // carries it with the value 1.
                  EXPECT_FALSE(sent.params.contains("propType"));
                  // Compared as one string, so both the set of names and their order are fixed.
                  EXPECT_EQ(sent.form.value("reqEncryptParam"), "user_id:imei:sn:timestamp:sign");
                  step(1200ms);
                  EXPECT_EQ(scene->wateringCansShown(), 0);
                  // Two images are compared by their cache keys: equal keys mean that the button
                  // draws the very picture the texture cache holds under that name, without a
                  // comparison of pixels.
                  EXPECT_EQ(scene->wateringButton()->background(ButtonNode::State::Normal).cacheKey(),
                            TextureCache::shared().image("watering_hadwat").cacheKey());
                  EXPECT_EQ(scene->curlevel(), 10);
                  EXPECT_EQ(app.analyticsEvents(150007).size(), 1);
                  // The month is also written to a file on the device, where waterDays is text. It
                  // counts plain waterings, eight before today and today's: 9. The made-up day is
                  // not among them, although it does count for the level, which is 10 by now.
                  EXPECT_EQ(PropertyList::read(PLVSignInPlantModel::beanInfoFilePath())
                                .toMap()
                                .value("userInfo")
                                .toMap()
                                .value("waterDays"),
                            "9");
                  step(2s);
                  // bubbleTexts reads bubbles that are hidden as well, so this says that the tip
                  // was set up, not that it is on the screen at this instant.
                  EXPECT_TRUE(bubbleTexts(scene).contains(localized("StringSigninFristWaterTip")));
                  ui::screenshot("signin-first-watered");
                  // A visitor is offered a login, once, with the first watering.
                  ASSERT_TRUE(ui::isShown(localized("StringSigninNoLoginTitle")));
                  ui::tap(localized("StringSigninNoLoginLeft"));
                  // Ends the first launch in the app's regular way, before the next one starts on
                  // the same stored data.
                  LifeCycle::terminate();
              },
              [] {
                  startOnTheTenth();
                  App app;
                  launchWithTheGame(app);
                  openSignIn();
                  // Checked directly after the tap, without a wait: with the pictures stored, no
                  // loading scene may come in between, not even for a moment.
                  EXPECT_TRUE(game()) << "the bundle is there: no loading";
                  EXPECT_EQ(app.server.count("/signin/bundle/*"), 0);
                  step(1500ms);
                  // The scenes take drags of their own: a drag from the edge leaves the game where it is.
                  ui::swipeBack();
                  step(1s);
                  // The director itself is the controller that the navigation shows for the game,
                  // so an unchanged top means that the swipe popped nothing.
                  EXPECT_EQ(port<Navigator>().mainNavViewController()->topViewController(), &Director::shared());
                  EXPECT_FALSE(bubbleTexts(game()).contains(localized("StringSigninFristWaterTip")))
                      << "once for the installation";
                  // The game asks for the month's prizes once; that request may still be on its way.
                  EXPECT_EVENTUALLY(app.server.count("/api/signv2/prizelist") == 1);
                  // Today's watering happened in the launch before, so the model can know of it
                  // here only from what was kept.
                  EXPECT_TRUE(PLVSignInViewController::sharedInstance().plantModel().currentDayWateringState);
                  tapNode("signin.close");
                  step(1500ms);
                  // With the game gone both sides are the same pointer and the check holds,
                  // whatever scene is left. With the game still running the right side is null
                  // while the left is not, and it fails.
                  EXPECT_EQ(runningScene(), nullptr == game() ? runningScene() : nullptr);
                  EXPECT_TRUE(ui::isShown("shelf.more"));
                  // Closing lets the month go: a new one starts from the counters stored for the user.
                  const PLVSignInPlantModel& fresh = PLVSignInViewController::sharedInstance().plantModel();
                  // The flag and the date of today are blank in the new model, while the count of
                  // waterings is not: it starts from the 9 that was kept after today's watering.
                  EXPECT_FALSE(fresh.currentDayWateringState);
                  EXPECT_FALSE(fresh.today.isValid());
                  EXPECT_EQ(fresh.waterDays, 9);
              }});
}

// The transfer stops half way, which gives a loading scene with a known share, and then goes on to
// the game over the same request.
TEST(SignInGameJourneys, AHalfDownloadedBundleShowsItsShareAndThenTheGame) {
    startOnTheTenth();
    App app;
    setTheTenth(app.server);
    const QString version = Days::bundleVersionOf(kTenth);
    // Measured on the very bundle that the server is going to send, so half of it stays half even
    // if the pictures of the fixture change.
    const qint64 size = server::signInBundle(version).size();
    app.server.holdAfter("/signin/bundle/*", size / 2);
    launchWithTheGame(app);
    openSignIn();
    // Both conditions sit in one wait because loading() may still be null when the waiting starts,
    // and the share climbs only as the bytes come in.
    ASSERT_EVENTUALLY(loading() && loading()->progressText()->text() == "50.0%");
    EXPECT_EQ(loading()->progressFill()->width(), 50);
    EXPECT_FALSE(game());
    EXPECT_FALSE(QFileInfo::exists(SignInPaths::bundleDirectory(version) + "/beanImages")) << "nothing unpacked yet";
    step(800ms);
    ui::screenshot("signin-half-loaded");

    app.server.release("/signin/bundle/*");
    ASSERT_EVENTUALLY(game());
    EXPECT_TRUE(QFileInfo(SignInPaths::bundleDirectory(version) + "/beanImages").isDir());
    EXPECT_EQ(app.server.count("/signin/bundle/*"), 1) << "the same transfer went on";
    step(1500ms);
    ui::screenshot("signin-after-half");
}

// A first launch that stores the month's pictures, so that the next one enters the game at once.
void storeTheBundle() {
    startOnTheTenth();
    App app;
    // This month serves only to get into the game. A test that needs certain days sets its own
    // month in its own launch.
    setTheTenth(app.server);
    launchWithTheGame(app);
    openSignIn();
    // Waits for the game and not merely for the loading scene, since the game comes after the
    // pictures are unpacked. A launch that ended sooner could leave the next one with nothing
    // stored.
    ASSERT_EVENTUALLY(game());
    LifeCycle::terminate();
}

// On the shelf with the month's pictures already stored, then into the game.
PLVSignIn* enterTheGame(App& app) {
    // The clock and the month have to be set already. The result is null when the game or its
    // strip does not come in time; a fatal gtest assertion needs a function that returns void, so
    // callers assert on the pointer instead.
    launchWithTheGame(app);
    openSignIn();
    if (!waitFor([] { return game() != nullptr; }))
        return nullptr;
    // The page has been applied once the strip shows its days.
    if (!waitFor([] { return game()->fiveDaysView()->dayButtons()[0]->dayButton()->isVisible(); }))
        return nullptr;
    // Gives the notice that may follow the page time to come up, before the check below decides
    // whether there is one to close.
    step(1500ms);
    // Said once for the installation: this version picks last month's fruit.
    if (ui::isShown(localized("StringSigninCanPickContent")))
        ui::tap(localized("StringToastKnown"));
    // Lets the closed notice go, so that the caller's first tap reaches the scene.
    step(500ms);
    return game();
}

// Gives the first text in the toast, and an empty string while there is no toast, so it can be
// used in a wait that begins before the toast appears. It reads whatever toast is there at the
// moment: tests let an old one go before they expect the same words again.
QString toastText(PLVSignIn* scene) {
    Node* toast = scene->toastNode();
    // A missing toast turns into an empty list of children, so the loop falls through to the empty
    // result without a null check of its own.
    for (Node* child : toast ? toast->children() : QList<Node*>())
        if (auto* text = dynamic_cast<TextNode*>(child))
            return text->text();
    // Reached both without a toast and with one that holds no text node; the two look the same to
    // the caller.
    return {};
}

TEST(SignInGameJourneys, AFailedDownloadSaysSoAndTooLittleRoomFailsAtOnce) {
    startOnTheTenth();
    App app;
    setTheTenth(app.server);
    app.server.fail("/signin/bundle/*", 404, 5);
    launchWithTheGame(app);
    openSignIn();
    ASSERT_EVENTUALLY(loading() && loading()->isFailed());
    EXPECT_EQ(loading()->progressText()->text(), localized("StringSigninLoadFailed"));
    // The failure has a node of its own in the scene, in addition to the text in place of the
    // share.
    EXPECT_TRUE(loading()->childByName("signin.loading.failed"));
    ui::screenshot("signin-loading-failed-download");
    // The scene is left to come to rest first, as the tap is aimed at the place where the button
    // is at that moment.
    ui::settle();
    tapNode("signin.loading.close");
    step(1500ms);
    ui::screenshot("signin-loading-closed");
    EXPECT_TRUE(ui::isShown("shelf.more")) << "back on the shelf";
    // No running scene and a scene without a name both give the empty string, so either will do
    // here; a game or loading scene that stayed behind under a name would not.
    EXPECT_EQ(runningScene() ? runningScene()->name() : QString(), QString()) << "only the empty base scene is left";
}

TEST(SignInGameJourneys, TooLittleRoomFailsAtOnceInsteadOfLoadingForEver) {
    startOnTheTenth();
    App app;
    setTheTenth(app.server);
    // 50 * 1024 * 1024 makes 52,428,800 bytes, too little for the game to begin the download. It
    // has to be set before the game is asked for, because that is when the room is checked.
    Device::simulateFreeDiskSpace(50ll * 1024 * 1024);
    launchWithTheGame(app);
    // Tells three cases apart: not answered yet, answered with the game, and answered without it.
    std::optional<bool> shown;
    int answers = 0;
    // Asks the controller directly and not through the menu, since this is how the test can hand
    // in a completion of its own and count how often it is called.
    PLVSignInViewController::sharedInstance().showSignInView([&](bool game) {
        shown = game;
        ++answers;
    });
    ASSERT_TRUE(loading()) << "the scene is up before the room is checked";
    step(1s);
    EXPECT_TRUE(loading()->isFailed());
    // Holds only if the completion has been called, and with false: an optional that is still
    // empty is not equal to false.
    EXPECT_EQ(shown, false);
    EXPECT_TRUE(ui::isShown(localized("StringSigninStorageNotAvaliable")));
    ui::settle();
    tapNode("signin.loading.close");
    step(1s);
    // Checked after the failed scene was closed, since closing is the second moment at which the
    // completion might be called.
    EXPECT_EQ(answers, 1) << "the completion hears once";
    // The refusal comes before the download, so no request for the pictures may reach the server.
    EXPECT_EQ(app.server.count("/signin/bundle/*"), 0);
}

TEST(SignInGameJourneys, WateringAndMagicWaterAnswerEveryReply) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  // Days 1 to 7 watered, 8 and 9 missed, two magic waters.
                  QList<int> days(7, Days::Watered);
                  // Days 8 and 9 are the two gaps and there are two magic waters, so both taps on
                  // the magic water in this launch find a day to make up.
                  days << Days::Missed << Days::Missed;
                  server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, days, 2);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);

                  // Water and magic water a moment apart: both are taken, and each can goes.
                  tapNode("signin.water");
                  step(300ms);
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 2);
                  // Both answers are read before the cans are given their time to go.
                  settle();
                  step(3s);
                  EXPECT_EQ(scene->wateringCansShown(), 0);
                  // The two may reach the server in either order.
                  QStringList kinds;
                  for (const server::Request& request : app.server.received(kSignIn))
                      kinds << request.param("signType") + "/" + request.param("propType");
                  // Sorted, so the comparison does not depend on the order of arrival. `1/` is
                  // plain water, whose missing propType reads as empty, and `2/1` is magic water.
                  kinds.sort();
                  EXPECT_EQ(kinds, QStringList({"1/", "2/1"}));
                  // A visitor is offered a login with the first watering.
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninNoLoginLeft")));
                  ui::tap(localized("StringSigninNoLoginLeft"));
                  // The first made-up day of a visit is shown in the month's calendar.
                  auto& calendar = PLVCalendarViewController::sharedInstance();
                  // The calendar is one shared controller that outlives its showing, so being on
                  // the screen is what is asked, not whether it exists.
                  ASSERT_EVENTUALLY(calendar.isOnScreen());
                  ui::screenshot("signin-calendar-rewatered");
                  ui::tap(calendar.closeButton());
                  ui::settle();
                  // The second made-up day of the visit is only told, not shown in the calendar.
                  tapNode("signin.magic");
                  // The third request in all, after the water and the first magic water.
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 3);
                  // Any number will do for the day, since which of the two gaps is filled second
                  // is not what this test is about. The anchors make sure that the toast says
                  // nothing else.
                  ASSERT_EVENTUALLY(QRegularExpression("^\\d+号补浇成功$").match(toastText(scene)).hasMatch());
                  EXPECT_EQ(app.server.received(kSignIn)[2].param("propType"), "1");
                  ui::settle();

                  // Already watered today, then a dead server, then a working one.
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(toastText(scene) == localized("StringSigninReWaterTip"));
                  // Without this pause the old toast would still be there when the next answer is
                  // looked for.
                  step(3s);
                  app.server.fail(kSignIn, 500, 3);
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(toastText(scene) == localized("StringSigninWaterError"));
                  step(3s);
                  // Taken anew, because the number of requests made by the failing tap is not
                  // fixed here; what counts is that the next tap sends one more.
                  const int sent = app.server.count(kSignIn);
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) > sent) << "a failure leaves the button working";
                  ui::screenshot("signin-rewatered");
              }});
}

// Escape goes back as the close buttons do: out of the loading, out of the calendar and the prize list, then out of
// the game.
TEST(SignInGameJourneys, EscapeClosesWhatTheCloseButtonsClose) {
    // The first launch presses Escape in the loading scene and still has to store the pictures in
    // the end, because the second launch enters the game with them.
    launches({[] {
                  startOnTheTenth();
                  App app;
                  // Keeps the loading scene up for as long as the test needs to press the key in
                  // it.
                  app.server.hold("/signin/bundle/*");
                  launchWithTheGame(app);
                  openSignIn();
                  ASSERT_EVENTUALLY(loading());
                  ui::pressKey(Qt::Key_Escape);
                  step(1500ms);
                  ui::settle();
                  EXPECT_TRUE(ui::isShown("shelf.more"));
                  EXPECT_FALSE(Director::shared().isOnScreen());
                  // The pictures are let through only after the loading was left. The second visit
                  // then has to reach the game, so leaving half way may not block a later try.
                  app.server.release("/signin/bundle/*");
                  openSignIn();
                  ASSERT_EVENTUALLY(game());
                  LifeCycle::terminate();
              },
              [] {
                  startOnTheTenth();
                  App app;
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  auto& calendar = PLVCalendarViewController::sharedInstance();
                  tapNode("signin.day.1");
                  ASSERT_EVENTUALLY(calendar.isOnScreen());
                  ui::settle();
                  ui::pressKey(Qt::Key_Escape);
                  step(1500ms);
                  ui::settle();
                  EXPECT_FALSE(calendar.isOnScreen());
                  // The same pointer as before, not just any game: the key closed the calendar
                  // alone, and the scene beneath was neither left nor built again.
                  EXPECT_EQ(game(), scene);

                  tapNode("signin.award");
                  // The scene may keep its award page after it was closed, so having a parent is
                  // the sign that the page is open. The check after the key asks the same in
                  // reverse.
                  ASSERT_EVENTUALLY(scene->awardUI() && scene->awardUI()->parent());
                  ui::pressKey(Qt::Key_Escape);
                  ui::settle();
                  EXPECT_FALSE(scene->awardUI() && scene->awardUI()->parent());
                  EXPECT_EQ(game(), scene);

                  // The same key as before, but with nothing left open over the game, so this time
                  // the game itself closes.
                  ui::pressKey(Qt::Key_Escape);
                  step(1500ms);
                  ui::settle();
                  EXPECT_TRUE(ui::isShown("shelf.more"));
                  EXPECT_FALSE(Director::shared().isOnScreen());
                  // Closed as the X closes it: the month is let go.
                  EXPECT_FALSE(PLVSignInViewController::sharedInstance().plantModel().today.isValid());
                  EXPECT_EQ(app.analyticsEvents(150001).size(), 1);
              }});
}

// The day that magic water made up turns watered in the strip as the calendar shows it so, not only at the next visit.
TEST(SignInGameJourneys, TheStripShowsTheMadeUpDayWateredWithTheCalendar) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  missTheNinth(app.server, 1);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  // The strip's first button is yesterday. It is fetched on every call, so the
                  // later checks read the button that is in the strip then, even if the buttons
                  // were made anew.
                  const auto ninth = [scene] { return scene->fiveDaysView()->dayButtons()[0]; };
                  // A guard for the rest: if the strip began with another day, the states below
                  // would speak of the wrong one.
                  ASSERT_EQ(ninth()->dayModel().day, 9);
                  EXPECT_EQ(ninth()->dayModel().dayState, PLVCalendarDayModel::Missed);

                  tapNode("signin.magic");
                  auto& calendar = PLVCalendarViewController::sharedInstance();
                  ASSERT_EVENTUALLY(calendar.isOnScreen());
                  // The month's cells begin with the blanks before the first of the month. Day 9
                  // is item 8 when counted from the first, moved on by those blanks: with three of
                  // them it would be item 11.
                  const PLVCalendarCell* cell = calendar.monthView()->cellAtItem(8 + calendar.firstDayinWeek());
                  ASSERT_TRUE(cell);
                  // The cell may have no model when the calendar has just come up, hence the null
                  // check inside the wait.
                  ASSERT_EVENTUALLY(cell->calendarModel() && cell->calendarModel()->isWatered());
                  // Read without a wait, while the calendar is still open: once its cell is
                  // watered, the strip has to be watered too.
                  EXPECT_EQ(ninth()->dayModel().dayState, PLVCalendarDayModel::Watered);
                  ui::tap(calendar.closeButton());
                  ui::settle();
                  // Asked again after the calendar is closed, so that closing it does not bring
                  // the old state back.
                  EXPECT_EQ(ninth()->dayModel().dayState, PLVCalendarDayModel::Watered);
                  ui::screenshot("signin-strip-made-up");
              }});
}

// A hostile answer to the watering says that it failed, and once the server is sound the can waters today, once.
class HostileWatering : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileWatering, IsToldAndTheNextTapWatersToday) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);

                  // Inflicted once the game is up, so that the tap below is what meets the fault
                  // and not the way into the game.
                  GetParam().fault.inflict(app.server, kSignIn, 1);
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 1);
                  // The row knows which text to expect, and the lambda tells whether a given text
                  // can be seen now, here in the scene's toast. HostileGamePictures uses the same
                  // helper with the loading scene's text instead.
                  EXPECT_TRUE(hostile::isTold(GetParam(), [&](const QString& text) {
                      return toastText(scene) == text;
                  })) << toastText(scene).toStdString();
                  // From here on the server answers properly again, which is what the second half
                  // of the test needs.
                  hostile::heal(app.server, kSignIn);
                  step(3s);

                  // Watered now, or by the held request once it was let go: the server has today either way.
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 2);
                  // The answer has to be read before the pause, so that the can and the offer of a
                  // login have their time after it.
                  settle();
                  step(3s);
                  if (ui::isShown(localized("StringSigninNoLoginLeft")))
                      ui::tap(localized("StringSigninNoLoginLeft"));
                  settle();
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 3);
                  // This third request is the proof: the answer that today is already watered can
                  // come only if one of the two before it did water.
                  EXPECT_EVENTUALLY(toastText(scene) == localized("StringSigninReWaterTip"));
              }});
}

// Six kinds of fault and one expected text for all of them. The text stands in each row because
// isTold looks for what its row names.
INSTANTIATE_TEST_SUITE_P(Faults, HostileWatering,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringSigninWaterError"}},
                                         hostile::Row{hostile::kNothing, {"StringSigninWaterError"}},
                                         hostile::Row{hostile::kGarbage, {"StringSigninWaterError"}},
                                         hostile::Row{hostile::kCut, {"StringSigninWaterError"}},
                                         hostile::Row{hostile::kUnknownState, {"StringSigninWaterError"}},
                                         hostile::Row{hostile::kHeld, {"StringSigninWaterError"}}),
                         hostile::rowName);

// A hostile answer to which pictures belong to the month, on a first visit: the loading screen says it failed and
// closes back to the shelf, and the next visit fetches the pictures and shows the game.
class HostileGamePictures : public testing::TestWithParam<hostile::Row> {};

// Runs without storeTheBundle, as the question which pictures belong to the month matters when
// none are stored yet.
TEST_P(HostileGamePictures, FailsTheLoadingAndTheNextVisitShowsTheGame) {
    const QString versions = "/api/sign/topicinfo";
    startOnTheTenth();
    App app;
    setTheTenth(app.server);
    // The fault lasts until heal(), so asking again within the same visit cannot get past it.
    GetParam().fault.inflict(app.server, versions, TestServer::kAlways);
    launchWithTheGame(app);
    openSignIn();
    // The rows of this suite name no text, so a new row is made from the fault and the one text
    // that all of them expect.
    EXPECT_TRUE(hostile::isTold({GetParam().fault, {"StringSigninLoadFailed"}}, [](const QString& text) {
        // The text counts only while the loading scene is there and has marked itself as failed.
        // The null check comes first because the scene may go between two looks.
        return loading() && loading()->isFailed() && loading()->progressText()->text() == text;
    }));
    ui::settle();
    tapNode("signin.loading.close");
    step(1500ms);
    EXPECT_TRUE(ui::isShown("shelf.more")) << "back on the shelf";

    // Healed before the second visit, in the same launch: the earlier failure may not be
    // remembered against it.
    hostile::heal(app.server, versions);
    openSignIn();
    EXPECT_EVENTUALLY(game() != nullptr);
}

// No texts here, since the test adds the expected one itself.
INSTANTIATE_TEST_SUITE_P(Faults, HostileGamePictures,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kUnknownState}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

// A hostile answer to the month's prize list: the game still shows the month's page, and the can waters today.
class HostilePrizeList : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostilePrizeList, LeavesTheGamePlayable) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  // Set before the launch, because the game asks for the prizes as it opens. It
                  // stays for the whole visit, so everything below happens without a good prize
                  // list.
                  GetParam().fault.inflict(app.server, "/api/signv2/prizelist", TestServer::kAlways);
                  // These steps are written out instead of calling enterTheGame, because the
                  // fault's silence has to pass before the strip is waited for.
                  launchWithTheGame(app);
                  openSignIn();
                  ASSERT_EVENTUALLY(game() != nullptr);
                  // Each fault brings its own length of silence. Stepping over it gives the app
                  // the time to stop waiting for an answer that does not come.
                  step(GetParam().fault.silence);
                  ASSERT_EVENTUALLY(game()->fiveDaysView()->dayButtons()[0]->dayButton()->isVisible())
                      << "the page comes whatever became of the prizes";
                  step(2s);
                  // Closed only if it is there: whether the notice about last month's fruit
                  // appears is not what this test is about.
                  if (ui::isShown(localized("StringSigninCanPickContent")))
                      ui::tap(localized("StringToastKnown"));
                  step(500ms);
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 1);
                  settle();
                  step(3s);
                  if (ui::isShown(localized("StringSigninNoLoginLeft")))
                      ui::tap(localized("StringSigninNoLoginLeft"));
                  settle();
                  // Watered: the next tap hears that today is done.
                  tapNode("signin.water");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 2);
                  EXPECT_EVENTUALLY(toastText(game()) == localized("StringSigninReWaterTip"));
                  hostile::heal(app.server, "/api/signv2/prizelist");
              }});
}

INSTANTIATE_TEST_SUITE_P(Faults, HostilePrizeList,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kUnknownState}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

// The tips the game tells, in turn, over the next few seconds, from the first one on.
QStringList tipsTold() {
    // Collects the texts in the order in which they are first seen. A text seen again during the
    // same watch is not added, so the list tells which tips came and in what order, not how often.
    QStringList told;
    // Visible bubbles only, unlike bubbleTexts: the watch should begin when the reader sees the
    // first tip.
    const auto bubbleShown = [] {
        for (Node* child : game()->children())
            if (auto* bubble = dynamic_cast<PLVCocosSigninPopView*>(child); bubble && bubble->isVisible())
                return true;
        return false;
    };
    // If no tip comes in time the list stays empty and nothing fails here; the caller's comparison
    // decides what that means.
    if (!waitFor(bubbleShown))
        return told;
    // Thirty turns of half a second are fifteen seconds, room for three tips of five seconds each,
    // one after the other.
    for (int turn = 0; turn < 30; ++turn) {
        // Two looks a second are enough for tips that stay for seconds. The children are gone
        // through again at each look, because bubbles come and go.
        step(500ms);
        for (Node* child : game()->children())
            if (auto* bubble = dynamic_cast<PLVCocosSigninPopView*>(child); bubble && bubble->isVisible())
                if (!told.contains(bubble->contentText()))
                    told << bubble->contentText();
    }
    return told;
}

// Scripts a page reply for the user 9001 that is the server's own page for the tenth, apart from
// what the test changes. The state is a JSON value, so that a test can send the number 200 or the
// text "200".
void answerThePage(App& app, const QJsonValue& state, const std::function<void(QJsonObject& userInfo)>& change = {}) {
    QJsonObject page =
        server::SignInMonths(app.server.site()->store()).page("9001", kTenth, Clock::now().toSecsSinceEpoch());
    // toObject() gives a copy. The change is made on that copy, so it has to be put back into the
    // page before the reply is set.
    QJsonObject userInfo = page.value("userInfo").toObject();
    if (change)
        change(userInfo);
    page["userInfo"] = userInfo;
    // The data go along whatever the state is, so when such a page is refused the state alone is
    // the reason.
    app.server.replyScrambled("/api/signv2/page", {{"state", state}, {"data", page}});
}

// Every page reply tells its tips again; those with a one-time flag only the first time.
TEST(SignInGameJourneys, EveryPageReplyRetellsItsTipsAndTheOneTimeOnesOnlyOnce) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  QList<int> days(7, Days::Watered);
                  // Days 8 and 9 are missed, which is what brings up the tip about lost water, the
                  // one that is told a single time.
                  days << Days::Missed << Days::Missed;
                  server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, days, 2);
                  // Marks the watering guide as finished before the launch, so that its tip is not
                  // among those compared below.
                  PLVSignInTipStatusManager().waterGuideFinish();
                  launchWithTheGame(app);
                  // Entered without enterTheGame, whose waiting would let time pass after the page
                  // has come; here the tips have to be watched from the first one.
                  openSignIn();
                  ASSERT_EVENTUALLY(game());
                  const QStringList first = tipsTold();
                  const PLVSignInPlantModel& plant = PLVSignInViewController::sharedInstance().plantModel();
                  // The next prize is read through a pointer below, so the test stops here if the
                  // plant has none.
                  ASSERT_TRUE(plant.nextPrize);
                  // Put together from the plant's own numbers and the prize's own words, so it
                  // stays right if the sample prizes of the server change.
                  const QString prizeTip = localized("StringSigninWateringPrizeDisplay")
                                               .arg(plant.seedRipeNeedDays)
                                               .arg(plant.nextPrize->comment);
                  // The order is part of the check: first the tip with the flag, then the one
                  // about the prize.
                  EXPECT_EQ(first, QStringList({localized("StringSigninFirstLoseWaterTip"), prizeTip}));
                  const int pages = app.server.count("/api/signv2/page");
                  PLVSignInViewController::sharedInstance().reloadPageState();
                  ASSERT_EVENTUALLY(app.server.count("/api/signv2/page") == pages + 1);
                  // The second page has the same missed days, yet the tip with the flag is gone
                  // and the prize's tip is told again.
                  EXPECT_EQ(tipsTold(), QStringList({prizeTip}));
              }});
}

// A state that is not the number 200 is a failed page; last month's withered seed is told once a user and theme.
TEST(SignInGameJourneys, ThePageStateIsANumberAndTheWitheredSeedIsToldOnce) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  auto& controller = PLVSignInViewController::sharedInstance();
                  const int pages = app.server.count("/api/signv2/page");
                  std::optional<bool> applied;
                  // A good page in every way but one: the state is the text 200 and not the
                  // number.
                  answerThePage(app, "200");
                  controller.beansInfo([&](bool ok) { applied = ok; });
                  ASSERT_EVENTUALLY(applied.has_value());
                  EXPECT_FALSE(*applied);
                  EXPECT_EVENTUALLY(toastText(scene) == localized("StringSigninSeedPageError"));
                  // One request more and no second try: a page refused for its state is not asked
                  // for again.
                  EXPECT_EQ(app.server.count("/api/signv2/page"), pages + 1);

                  // Makes a change for answerThePage that names last month's theme and takes last
                  // month's prize away, so that there was a seed but nothing to pick from it. The
                  // inner function keeps its own copy of the theme, as it runs after the outer one
                  // has returned.
                  const auto withered = [](const QString& theme) {
                      return [theme](QJsonObject& userInfo) {
                          userInfo["lastSeedThemeId"] = theme;
                          userInfo.remove("lastMonthPrize");
                      };
                  };
                  // Theme 7 twice and then 8. The second 7 stays silent because it has been told,
                  // and 8 speaks up again, which shows that the memory goes by theme and is not
                  // one flag for all.
                  for (const auto& [theme, told] : {std::pair{"7", true}, {"7", false}, {"8", true}}) {
                      // Emptied in each round, or the answer of the round before would end the
                      // wait at once.
                      applied.reset();
                      answerThePage(app, 200, withered(theme));
                      controller.beansInfo([&](bool ok) { applied = ok; });
                      ASSERT_EVENTUALLY(applied.has_value());
                      EXPECT_TRUE(*applied);
                      settle();
                      EXPECT_EQ(ui::isShown(localized("StringSigninNoSeedLongTime")), told) << theme;
                      if (ui::isShown(localized("StringSigninNoSeedLongTime")))
                          ui::tap(localized("StringToastKnown"));
                      step(500ms);
                  }

                  // Without the network the completion hears no at once, and nothing is asked.
                  Reachability::simulate(NetworkKind::None);
                  // Emptied again, so that the comparison after the call can only be met by this
                  // call's own answer.
                  applied.reset();
                  const int before = app.server.count("/api/signv2/page");
                  controller.beansInfo([&](bool ok) { applied = ok; });
                  // No wait here: the completion has to run inside the call itself.
                  EXPECT_EQ(applied, false);
                  EXPECT_EVENTUALLY(toastText(scene) == localized("StringToastNotReachableError"));
                  EXPECT_EQ(app.server.count("/api/signv2/page"), before);
                  Reachability::simulate(NetworkKind::WiFi);
              }});
}

TEST(SignInGameJourneys, NoMagicWaterOffersMoreAndItsCloseOnlyCloses) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  missTheNinth(app.server, 0);
                  ASSERT_TRUE(enterTheGame(app));
                  // The scripted answer to a magic water when there is none left: the switch
                  // allows buying more, and the count of those that may still be bought comes as
                  // text.
                  app.server.replyScrambled(
                      kSignIn, {{"state", 326}, {"data", QJsonObject{{"paySwitch", "1"}, {"remainPayNum", "3"}}}});
                  int closed = 0;
                  QObject observer;
                  kSignInPopShareWindowNotification.observe(&observer, [&] { ++closed; });
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(ui::isShown("signIn.pop.message"));
                  const QString message = ui::find<Label>("signIn.pop.message")->text();
                  // The count from the answer, 3, stands between two fixed pieces of text.
                  EXPECT_EQ(message, localized("StringSigninNoWaterGetTipContentPrefix") + "3" +
                                         localized("StringSigninNoWaterGetTipContentSuffix"));
                  EXPECT_EQ(app.analyticsEvents(150015).size(), 1);
                  ui::settle();
                  ui::screenshot("signin-no-magic-water");
                  ui::tap("signIn.pop.close");
                  ui::settle();
                  // One tap on the close button, one notice: a second one would show here as 2.
                  EXPECT_EQ(closed, 1);
                  EXPECT_FALSE(ui::isShown("signIn.pop.message"));
                  EXPECT_TRUE(game()) << "the game stays";
              }});
}

// With no magic water left, the answer's switch decides: an offer (of five when the count is missing), a tip that
// none can be bought, or, when the switch cannot be read, nothing at all.
TEST(SignInGameJourneys, NoMagicWaterAnswersFollowTheirSwitch) {
    // Three answers to the same tap in one launch, each closed before the next, so that a pop-up
    // left from one cannot pass for the next.
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  missTheNinth(app.server, 0);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  // The switch is on but the count is left out, so the number in the message is
                  // the app's own five.
                  app.server.replyScrambled(kSignIn, {{"state", 326}, {"data", QJsonObject{{"paySwitch", "1"}}}});
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(ui::isShown("signIn.pop.message"));
                  EXPECT_EQ(ui::find<Label>("signIn.pop.message")->text(),
                            localized("StringSigninNoWaterGetTipContentPrefix") + "5" +
                                localized("StringSigninNoWaterGetTipContentSuffix"));
                  ui::tap("signIn.pop.close");
                  ui::settle();
                  step(1s);

                  // The same state with the switch off: the message is then a tip with a single
                  // button to take note of it.
                  app.server.replyScrambled(kSignIn, {{"state", 326}, {"data", QJsonObject{{"paySwitch", "0"}}}});
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninNoWaterTipTitle")));
                  EXPECT_EQ(ui::find<Label>("signIn.pop.message")->text(), localized("StringSigninNoWaterTipContent"));
                  EXPECT_EQ(app.analyticsEvents(150017).size(), 1);
                  ui::settle();
                  ui::screenshot("signin-no-water-tip");
                  ui::tap(localized("StringToastKnown"));
                  ui::settle();
                  step(1s);

                  // The number 1 where the text "1" is expected. The switch is read as text, so to
                  // the game this is neither on nor off.
                  app.server.replyScrambled(kSignIn, {{"state", 326}, {"data", QJsonObject{{"paySwitch", 1}}}});
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 3);
                  // That nothing appears can be checked only after the answer has had time to act,
                  // so the third request is waited for first and then two seconds more.
                  step(2s);
                  EXPECT_FALSE(ui::isShown("signIn.pop.message"));
                  EXPECT_NE(toastText(scene), localized("StringSigninWaterMissError"));
                  // Two after three answers, although a single offer was seen on the screen: this
                  // event is not a count of the offers shown.
                  EXPECT_EQ(app.analyticsEvents(150015).size(), 2);
                  EXPECT_EQ(app.analyticsEvents(150019).size(), 0);
              }});
}

// The server granted the prize; the device merely has no entry under that id to fill a pop-up
// with. The success is told in a toast instead, and the page is read again.
TEST(SignInGameJourneys, APickOfAPrizeThisDeviceDoesNotKnowIsStillASuccess) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  app.server.replyScrambled("/api/signv2/pick",
                                            {{"state", 200}, {"data", QJsonObject{{"prizeId", "no-such-prize"}}}});
                  // Taken before the tap, so that pages read while entering the game do not count
                  // as the reload after the pick.
                  const int pages = app.server.count("/api/signv2/page");
                  tapNode("signin.plant");
                  ASSERT_EVENTUALLY(toastText(scene) == "领取成功");
                  EXPECT_FALSE(ui::isShown("signIn.pop.icon")) << "no prize pop-up";
                  EXPECT_EQ(app.analyticsEvents(150012).size(), 0) << "no failure";
                  EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pages);
              }});
}

// Each refusal of a pick says its own thing; only an answer that the game does not know is a failed pick.
TEST(SignInGameJourneys, EachPickAnswerSaysWhatTheServerMeant) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  // One row for each answer of the server: what the toast says, whether the page
                  // is asked for again, and whether analytics counts a failed pick. Of these
                  // states 500 alone is a failure; the others are answers that the game knows.
                  const struct {
                      int state;
                      // Null for an answer that brings no words of its own. The check is then that
                      // the general pick error does not appear.
                      const char* toast;
                      bool reloadsThePage;
                      bool failed;
                  } answers[] = {
                      {331, nullptr, false, false},
                      {402, "StringSigninNoPick", false, false},
                      {405, "StringSigninNoPick", false, false},
                      {403, "StringSigninPicked", true, false},
                      {500, "StringSigninPickError", false, true},
                  };
                  // Hides the helper of the same name inside this launch, so `game.` means the
                  // controller here and not the running scene.
                  const auto& game = PLVSignInViewController::sharedInstance();
                  for (const auto& answer : answers) {
                      SCOPED_TRACE(answer.state);
                      // All rows run in the same launch, so each one notes the counts before its
                      // tap and compares the differences.
                      const int picks = app.server.count("/api/signv2/pick");
                      const int pages = app.server.count("/api/signv2/page");
                      const auto failures = app.analyticsEvents(150012).size();
                      app.server.replyScrambled("/api/signv2/pick", {{"state", answer.state}});
                      tapNode("signin.plant");
                      ASSERT_EVENTUALLY(app.server.count("/api/signv2/pick") == picks + 1);
                      // The next tap counts only once this answer has been read.
                      ASSERT_EVENTUALLY(!game.isDoing(PLVSignInActionMask::pickIng));
                      if (answer.toast)
                          EXPECT_EVENTUALLY(toastText(scene) == localized(answer.toast))
                              << toastText(scene).toStdString();
                      // Lets the toast go before the next row. The rows 402 and 405 expect the
                      // same words, and the second could otherwise be satisfied by the toast of
                      // the first.
                      step(3s);
                      if (!answer.toast)
                          EXPECT_NE(toastText(scene), localized("StringSigninPickError"));
                      // The page request may still be on its way.
                      if (answer.reloadsThePage)
                          EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pages);
                      else
                          EXPECT_EQ(app.server.count("/api/signv2/page"), pages);
                      EXPECT_EQ(app.analyticsEvents(150012).size(), failures + (answer.failed ? 1 : 0));
                  }
              }});
}

TEST(SignInGameJourneys, TakingAPrizeReadsAStateSentAsText) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  tapNode("signin.award");
                  ASSERT_EVENTUALLY(scene->awardUI());
                  // A pick takes the state 200 as text as well, unlike the month's page, where the
                  // text 200 is a failure.
                  app.server.replyScrambled("/api/signv2/pick",
                                            {{"state", "200"}, {"data", QJsonObject{{"prizeId", "p2"}}}});
                  tapNode("signin.award.take");
                  ASSERT_EVENTUALLY(ui::isShown("领取成功"));
                  EXPECT_FALSE(ui::isShown("领取失败"));
                  // The first message has to be gone before the next tap, or the last check of
                  // this test would still find it.
                  ASSERT_EVENTUALLY(!ui::isShown("领取成功"));

                  // A state that is not a number in any form counts as a failure.
                  app.server.replyScrambled("/api/signv2/pick", {{"state", "granted"}});
                  tapNode("signin.award.take");
                  ASSERT_EVENTUALLY(ui::isShown("领取失败"));
                  EXPECT_FALSE(ui::isShown("领取成功"));
              }});
}

TEST(SignInGameJourneys, TheShelfRemindsUntilTheGameHasBeenSeen) {
    launches({[] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  launchWithTheGame(app);
                  ASSERT_EVENTUALLY(ui::isShown("shelf.signin.tip"));
                  step(5s);
                  ui::screenshot("signin-shelf-tip");
                  // The menu's item carries the mark while the tip shrinks away, and the tip comes back after.
                  ui::tap("shelf.more");
                  ui::settle();
                  const View* dot = ui::find("newMark", ui::find<PLVBookShelfMenuPopView>());
                  // Fatal, because the mark is used through the pointer in the next lines.
                  ASSERT_TRUE(dot);
                  EXPECT_TRUE(ui::isShown(dot));
                  EXPECT_EQ(dot->frame().topLeft(), QPointF(95, 4));
                  // The tip stays among the views and is shrunk to nothing, so its scale is
                  // checked and not its presence.
                  EXPECT_LT(ui::find("shelf.signin.tip")->shownTransform().scaleX, 0.01);
                  ui::screenshot("signin-shelf-menu");
                  // A tap low on the screen, away from the menu, closes it and brings the shelf
                  // back.
                  ui::tapAt({100, screenHeight() - 20});
                  const View* more = ui::find("shelf.more");
                  // A scale above 1 shows that the button's pulse has begun. The next checks are
                  // meant to fall within it.
                  ASSERT_EVENTUALLY(more->shownTransform().scaleX > 1.01);
                  step(150ms); // longer than the tip takes to pop in
                  // If the pulse were over by now, a hidden tip would prove nothing, so the test
                  // stops here in that case.
                  ASSERT_TRUE(more->isAnimating());
                  EXPECT_LT(ui::find("shelf.signin.tip")->shownTransform().scaleX, 0.01) << "not under the pulse";
                  ui::settle();
                  ASSERT_EVENTUALLY(ui::isShown("shelf.signin.tip"));
                  // Back at its full size, now that the pulse has come to its end.
                  EXPECT_NEAR(ui::find("shelf.signin.tip")->shownTransform().scaleX, 1, 0.01);
                  // Seen: no reminder until tomorrow.
                  openSignIn();
                  ASSERT_EVENTUALLY(game());
                  tapNode("signin.close");
                  step(2s);
                  EXPECT_FALSE(ui::isShown("shelf.signin.tip"));
                  LifeCycle::terminate();
              },
              [] {
                  startOnTheTenth();
                  App app;
                  launchWithTheGame(app);
                  // As long as the first launch stepped with its tip on the screen, so a tip that
                  // was due would have shown by now.
                  step(5s);
                  EXPECT_FALSE(ui::isShown("shelf.signin.tip")) << "seen today";
              }});
}

TEST(SignInGameJourneys, TheAwardPageTakesADuePrizeAndTheBoardOpensItsNotice) {
    launches(
        {storeTheBundle, [] {
             startOnTheTenth();
             App app;
             setTheTenth(app.server);
             const QString page = app.server.url("/pages/home.html?from=board&x=1");
             server::SignInMonths(app.server.site()->store())
                 .setNotice({{"noticeType", "1"}, {"title", "新书上架"}, {"content", "本周新书免费读"}, {"url", page}});
             PLVSignIn* scene = enterTheGame(app);
             ASSERT_TRUE(scene);

             // The board's one notice opens its page.
             EXPECT_EQ(scene->operationBoard()->contentEx()->text(), "本周新书免费读");
             tapNode("signin.board");
             ASSERT_EVENTUALLY(dynamic_cast<PLVPublicWebViewController*>(app.topScreen()));
             EXPECT_EQ(app.analyticsEvents(150003).size(), 1);
             // The game is still on the stack under the web page, so one pop without animation
             // leads back to it.
             port<Navigator>().mainNavViewController()->popViewController(false);
             ui::settle();

             // The award page centres the prize that is due, and its button takes it.
             tapNode("signin.award");
             ASSERT_EVENTUALLY(scene->awardUI());
             PLVAwardUI* awards = scene->awardUI();
             // Eight days watered and one made up are nine.
             EXPECT_EQ(awards->dayLabel()->text(), "9天");
             ASSERT_TRUE(awards->getCurAwardItem());
             // The centred card belongs to the prize of seven days, which is due because nine days
             // are more than seven.
             EXPECT_EQ(awards->getCurAwardItem()->timeLabel()->text(), "累计浇水已满7天,可领取了");
             EXPECT_EQ(app.analyticsEvents(150044).size(), 1);
             // Granted, though the page after it fails: still a success, and the page keeps its rows.
             app.server.replyScrambled("/api/signv2/pick", {{"state", 200}, {"data", QJsonObject{{"prizeId", "p2"}}}});
             // Set before the tap, because the page is asked for as soon as the pick has been
             // granted.
             app.server.fail("/api/signv2/page", 500);
             const int pagesBefore = app.server.count("/api/signv2/page");
             tapNode("signin.award.take");
             ASSERT_EVENTUALLY(ui::isShown("领取成功"));
             EXPECT_FALSE(ui::isShown("领取失败"));
             ASSERT_EVENTUALLY(app.server.count("/api/signv2/page") > pagesBefore);
             step(1s);
             EXPECT_FALSE(ui::isShown("领取失败")) << "a failed refresh takes nothing back";
             // Still waiting although the prize was granted: the row changes with a new page, and
             // the page after this pick failed.
             EXPECT_EQ(awards->getCurAwardItem()->itemData().state, PLVAwardItemUIData::Waiting);
             ASSERT_EVENTUALLY(!ui::isShown("领取成功"));

             // The same card once more. This pick is followed by a good page, so now the row can
             // change as well.
             tapNode("signin.award.take");
             ASSERT_EVENTUALLY(ui::isShown("领取成功"));
             EXPECT_EQ(app.server.count("/api/signv2/pick"), 2);
             // Waits for the state of the row and not just for the message, which comes before the
             // new page has been applied.
             ASSERT_EVENTUALLY(awards->getCurAwardItem()->itemData().state == PLVAwardItemUIData::Received)
                 << "the rows are taken again";
             ui::screenshot("signin-award-taken");
             tapNode("signin.award.close");
             step(1s);

             // A month without prizes says so.
             server::SignInMonths(app.server.site()->store()).setPrizes({});
             std::optional<bool> loaded;
             // The app still holds the prizes it fetched when the game opened. The list is
             // therefore asked for again here, and the page is reloaded after it, before the award
             // page is opened.
             PLVSignInViewController::sharedInstance().signInPlantManager().getAwardList(nullptr,
                                                                                         [&](bool ok) { loaded = ok; });
             ASSERT_EVENTUALLY(loaded.has_value());
             PLVSignInViewController::sharedInstance().reloadPageState();
             step(2s);
             tapNode("signin.award");
             EXPECT_EVENTUALLY(ui::isShown("本月无奖品"));
         }});
}

TEST(SignInGameJourneys, LastMonthsFruitIsPickedOnceAVisitWhateverThePageSays) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  setTheTenth(app.server);
                  // A server that keeps naming last month's prize, whatever was picked.
                  QJsonObject data = server::SignInMonths(app.server.site()->store())
                                         .page("9001", kTenth, QDateTime(kTenth, QTime(9, 0)).toSecsSinceEpoch());
                  // A copy of the page's user part; it is changed below and then put back into the
                  // page.
                  QJsonObject userInfo = data.value("userInfo").toObject();
                  userInfo["lastMonthPrize"] = prizeEntry("p3", 1, 1, "3");
                  userInfo["lastSeedThemeId"] = "7";
                  userInfo["lastSeedId"] = "202610";
                  data["userInfo"] = userInfo;
                  // Ten times over, so that the page read after the pick names last month's prize
                  // again. That is the case in which a second pick could be started.
                  app.server.replyScrambled("/api/signv2/page", {{"state", 200}, {"data", data}}, 10);
                  app.server.replyScrambled("/api/signv2/pick",
                                            {{"state", 200}, {"data", QJsonObject{{"prizeId", "p3"}}}}, 10);
                  launchWithTheGame(app);
                  openSignIn();
                  // Nothing was tapped on the plant: entering the game with such a page sends the
                  // pick by itself.
                  ASSERT_EVENTUALLY(app.server.count("/api/signv2/pick") == 1);
                  // The id is the lastSeedId that the page named, so the pick is for last month's
                  // seed and not for the plant of this month.
                  EXPECT_EQ(app.server.last("/api/signv2/pick").param("seedId"), "202610");
                  EXPECT_EQ(app.server.last("/api/signv2/pick").form.value("reqEncryptParam"),
                            "user_id:imei:sn:timestamp:sign");
                  EXPECT_EQ(app.server.last("/api/signv2/pick").form.value("seedId"), "202610") << "in plain";
                  ASSERT_EVENTUALLY(ui::isShown("signIn.pop.icon")) << "the prize's pop-up";
                  ui::settle();
                  ui::screenshot("signin-prize-popup");
                  // A prize that is no activity is shared: a picture of the card, to the services there are.
                  ui::tap("signIn.pop.action");
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringShareTitle")));
                  EXPECT_TRUE(ui::isShown("signIn.share.3")) << "Weibo is always offered";
                  EXPECT_EQ(app.analyticsEvents(150029).size(), 1);
                  ui::settle();
                  ui::screenshot("signin-share-popup");
                  // To Weibo, once it is allowed: the link names a bean prize without a picture of its own.
                  ui::tap("signIn.share.3");
                  ASSERT_TRUE(ui::waitForView(localized("StringSocialAuthoriseAllow")));
                  ui::tap(localized("StringSocialAuthoriseAllow"));
                  ASSERT_TRUE(ui::waitForView(localized("StringSocialShareSend")));
                  // The link ends with a kind. For a prize with a picture of its own it would end
                  // with the picture's address, as the test of the award page's cards shows.
                  EXPECT_TRUE(
                      app.server.last("/sandbox/weibo/2/short_url/shorten.json").param("url_long").endsWith("/pt/1"));
                  ui::tap(localized("StringSocialShareSend"));
                  ASSERT_TRUE(app.shows("StringShareSuccess"));
                  EXPECT_EQ(app.server.count("/sandbox/weibo/share"), 1);
                  EXPECT_EQ(app.analyticsEvents(150036).size(), 1);
                  ui::settle();
                  ui::tap("signIn.pop.close");
                  // Time for the reload and for a second pick that must not come.
                  step(5s);
                  // One page on entering the game and at least one more after the pick.
                  EXPECT_GE(app.server.count("/api/signv2/page"), 2) << "the pick reloads the page";
                  EXPECT_EQ(app.server.count("/api/signv2/pick"), 1) << "and the page does not pick again";
              }});
}

TEST(SignInGameJourneys, TheMagicWaterOfferLeadsToRechargeAndBackToTheGame) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  missTheNinth(app.server, 0);
                  // With this switch on, the offer's button leads to a list of ways to pay. With
                  // it off the products come up directly, as rechargeFromTheMagicWaterOffer shows.
                  app.server.deliverSwitch("isRelease", true);
                  ASSERT_TRUE(enterTheGame(app));
                  app.server.replyScrambled(
                      kSignIn, {{"state", 326}, {"data", QJsonObject{{"paySwitch", "1"}, {"remainPayNum", "3"}}}});
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(ui::isShown("signIn.pop.action"));
                  ui::settle();
                  ui::tap("signIn.pop.action");
                  ASSERT_TRUE(ui::waitForView("recharge.method.0")) << "the ways to pay, without the partner's";
                  EXPECT_EQ(app.analyticsEvents(150016).size(), 1);
                  ui::settle();
                  ui::screenshot("signin-recharge-methods");

                  // Deep in the recharge pages the navigation may have let the game go: success finds it again.
                  NavigationController* navigation = port<Navigator>().mainNavViewController();
                  // The list is a copy, so taking the director out of it changes nothing until
                  // setViewControllers hands it back.
                  QList<ViewController*> stack = navigation->viewControllers();
                  stack.removeAll(&Director::shared());
                  navigation->setViewControllers(stack);
                  const int pages = app.server.count("/api/signv2/page");
                  // The result is reported by hand, in place of a payment, so the test covers the
                  // way back alone.
                  PLVSignInViewController::sharedInstance().rechargeResult(PLVRechargeResult::Success);
                  ui::settle();
                  EXPECT_EQ(navigation->topViewController(), &Director::shared());
                  // Two are left, the one at the root and the director: the recharge pages have
                  // been taken off the stack along with the return to the game.
                  EXPECT_EQ(navigation->viewControllers().size(), 2);
                  EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pages) << "the new magic water shows";
              }});
}

// What the game does with each answer of the recharge channel list, after the offer's button.
enum class AfterTheList { ToldItFailed, AskedToLogIn, OneChannelsPage };
// One row of the suite below. The answer is a function because it needs the server of an App that
// does not exist yet when the rows are made, and `after` selects the checks.
struct ChannelListAnswer {
    const char* name;
    std::function<void(TestServer&)> answer;
    AfterTheList after;
};

const QString kChannelList = "/api/ios/info";

// Goes as far as the offer in the same way for every row, then lets the row decide what the list
// request meets. The checks that differ stand in the switch, and those that hold for every row
// follow it.
void takeTheOfferAndAnswer(const ChannelListAnswer& row) {
    SCOPED_TRACE(row.name);
    startOnTheTenth();
    App app;
    missTheNinth(app.server, 0);
    app.server.deliverSwitch("isRelease", true);
    ASSERT_TRUE(enterTheGame(app));
    app.server.replyScrambled(kSignIn,
                              {{"state", 326}, {"data", QJsonObject{{"paySwitch", "1"}, {"remainPayNum", "3"}}}});
    tapNode("signin.magic");
    ASSERT_EVENTUALLY(ui::isShown("signIn.pop.action"));
    ui::settle();
    // Scripted only when the offer is on the screen, so that the request sent by its button is the
    // one to meet it.
    row.answer(app.server);
    // Both counts are taken before the tap, so the checks at the end see only what the tap has
    // brought about.
    const int lists = app.server.count(kChannelList);
    const int pages = app.server.count("/api/signv2/page");
    ui::tap("signIn.pop.action");
    ui::tapAt(QPointF(160, 300)); // a second tap while the list loads asks for nothing more
    switch (row.after) {
    case AfterTheList::ToldItFailed:
        EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
        EXPECT_FALSE(app.topScreen<PLVRechargeViewController>());
        // The failure is told over the game, and the reader stays there: no recharge page may have
        // been pushed.
        EXPECT_EQ(port<Navigator>().mainNavViewController()->topViewController(), &Director::shared());
        break;
    case AfterTheList::AskedToLogIn:
        EXPECT_TRUE(ui::waitForView("login.userName")) << "the refused login is asked for again";
        break;
    case AfterTheList::OneChannelsPage: {
        ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
        auto* page = app.topScreen<PLVRechargeViewController>();
        // The row's modeId 4 stands for this channel. As it is the only one in the list, there is
        // nothing to choose from and its page opens directly.
        EXPECT_EQ(page->rechargeChannel(), PLVRechargeChannel::WechatPay);
        EXPECT_TRUE(app.analyticsEvents(150016).isEmpty()) << "only the list of channels is counted";
        // A cancelled recharge leaves the screens as they are and reads the page again.
        const int pagesBefore = app.server.count("/api/signv2/page");
        // Reported by hand, as a payment that the reader gave up would be.
        PLVSignInViewController::sharedInstance().rechargeResult(PLVRechargeResult::Cancelled);
        ui::settle();
        EXPECT_EQ(app.topScreen<PLVRechargeViewController>(), page);
        EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pagesBefore);
        break;
    }
    }
    // Holds for each outcome, so the second tap has sent nothing even when the list failed.
    EXPECT_EQ(app.server.count(kChannelList), lists + 1) << "one tap, one request";
    EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pages) << "the page is read again";
    // The loading sign has to be gone in the failed cases as well, or it would stay in the
    // reader's way.
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
}

// gtest finds this overload by the type of the row and prints the name in place of the row's raw
// bytes.
void PrintTo(const ChannelListAnswer& row, std::ostream* stream) {
    *stream << row.name;
}

class SignInGameChannelLists : public testing::TestWithParam<ChannelListAnswer> {};

TEST_P(SignInGameChannelLists, AreAnsweredAfterOneTap) {
    launches({storeTheBundle, [] { takeTheOfferAndAnswer(GetParam()); }});
}

using payments::replyStatus;

INSTANTIATE_TEST_SUITE_P(
    Answers, SignInGameChannelLists,
    testing::Values(
        ChannelListAnswer{"NoChannels",
                          [](TestServer& s) {
                              // A proper answer with an empty list: the request succeeds, and
                              // still there is nothing to pay with.
                              replyStatus(s, kChannelList, 200, {{"payModes", QJsonArray{}}});
                          },
                          AfterTheList::ToldItFailed},
        ChannelListAnswer{"OnlyAChannelTheAppDoesNotKnow",
                          [](TestServer& s) {
                              // The list is not empty, but its one entry means nothing to the app,
                              // so the outcome is that of an empty list.
                              replyStatus(s, kChannelList, 200,
                                          {{"payModes", QJsonArray{QJsonObject{{"name", "?"}, {"modeId", "9"}}}}});
                          },
                          AfterTheList::ToldItFailed},
        ChannelListAnswer{"AServerError", [](TestServer& s) { s.fail(kChannelList); }, AfterTheList::ToldItFailed},
        ChannelListAnswer{"ALoginRefused", [](TestServer& s) { replyStatus(s, kChannelList, 20001); },
                          AfterTheList::AskedToLogIn},
        ChannelListAnswer{"WechatPayAlone",
                          [](TestServer& s) {
                              replyStatus(s, kChannelList, 200,
                                          {{"payModes", QJsonArray{QJsonObject{{"name", "微信"}, {"modeId", "4"}}}}});
                          },
                          AfterTheList::OneChannelsPage}),
    [](const testing::TestParamInfo<ChannelListAnswer>& info) { return std::string(info.param.name); });

// The whole way: the offer, the store (through its row among the channels once the app is released), a product paid
// in the store's sheet, the beans, and the game again.
void rechargeFromTheMagicWaterOffer(bool released) {
    SCOPED_TRACE(released);
    startOnTheTenth();
    App app;
    missTheNinth(app.server, 0);
    app.server.deliverSwitch("isRelease", released);
    ASSERT_TRUE(enterTheGame(app));
    // Only compared as less or more at the end, so the test does not depend on how many beans the
    // first product brings.
    const qint64 before = app.server.site()->payments().balanceOf("9001");
    app.server.replyScrambled(kSignIn,
                              {{"state", 326}, {"data", QJsonObject{{"paySwitch", "1"}, {"remainPayNum", "3"}}}});
    tapNode("signin.magic");
    ASSERT_EVENTUALLY(ui::isShown("signIn.pop.action"));
    ui::settle();
    ui::tap("signIn.pop.action");
    // The released app lists its channels first, and the first row leads to the store. Otherwise
    // the products are there at once.
    if (released) {
        ASSERT_TRUE(ui::waitForView("recharge.method.0"));
        ui::settle();
        ui::tap("recharge.method.0");
    }
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    // Counted just before the purchase, so that pages read on the way here cannot pass for the
    // reload after it.
    const int pages = app.server.count("/api/signv2/page");
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    EXPECT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    // The success message and the return to the game need a little time before the stack is looked
    // at.
    step(2500ms);
    ui::settle();
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    EXPECT_EVENTUALLY(navigation->topViewController() == &Director::shared()) << "back in the game";
    EXPECT_EQ(navigation->viewControllers().size(), 2);
    EXPECT_GT(app.server.site()->payments().balanceOf("9001"), before);
    EXPECT_EVENTUALLY(app.server.count("/api/signv2/page") > pages) << "the new magic water shows";
}

// The whole way twice on one installation, once with the switch on and once with it off, because
// the two reach the products by different pages.
TEST(SignInGameJourneys, TheMagicWaterOfferRechargesThroughTheStoreAndReturnsToTheGame) {
    launches(
        {storeTheBundle, [] { rechargeFromTheMagicWaterOffer(true); }, [] { rechargeFromTheMagicWaterOffer(false); }});
}

// The real server's refusals of magic water, each with what the game says: the days before the tenth and what the
// reader sees after one tap.
struct ReWaterRefusal {
    const char* name;
    // One entry for each of the days 1 to 9. The server derives its refusal from these days, so
    // the rows script no reply.
    QList<int> days;
    const char* toast; // or the alert when there is none
};

void PrintTo(const ReWaterRefusal& refusal, std::ostream* stream) {
    *stream << refusal.name;
}

class ReWaterRefusals : public testing::TestWithParam<ReWaterRefusal> {};

TEST_P(ReWaterRefusals, SayWhatTheServerMeant) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, GetParam().days, 2);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  // Asks the server's own page for the number of days made up, so the checks speak
                  // of what was really done and not of what the app shows. It is text there.
                  const auto madeUp = [&] {
                      return server::SignInMonths(app.server.site()->store())
                          .page("9001", kTenth, 0)
                          .value("userInfo")
                          .toObject()
                          .value("repouringDays")
                          .toString();
                  };
                  const QString before = madeUp();
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 1);
                  // A row with a toast is finished in this branch: the refusal is told, no alert
                  // follows and nothing was made up. A row without one goes on below with the
                  // alert.
                  if (GetParam().toast) {
                      EXPECT_EVENTUALLY(toastText(scene) == localized(GetParam().toast))
                          << toastText(scene).toStdString();
                      EXPECT_FALSE(ui::isShown(localized("StringSigninWaterUseTopTip")));
                      EXPECT_EQ(madeUp(), before);
                      return;
                  }
                  // Asked once: going on makes the day up, and the next tap does not ask again.
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninWaterUseTopTip")));
                  EXPECT_EQ(madeUp(), before);
                  ui::settle();
                  ui::screenshot("signin-rewater-go-on");
                  // Going on sends the magic water a second time, hence the two requests for one
                  // made-up day.
                  ui::tap(localized("StringSigninContinue"));
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 2);
                  // The GoOn row starts with one day made up, so the count is 2 here and 3 after
                  // the next tap.
                  EXPECT_EVENTUALLY(madeUp() == QString::number(before.toInt() + 1));
                  auto& calendar = PLVCalendarViewController::sharedInstance();
                  ASSERT_EVENTUALLY(calendar.isOnScreen());
                  ui::tap(calendar.closeButton());
                  ui::settle();
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 3);
                  EXPECT_EVENTUALLY(madeUp() == QString::number(before.toInt() + 2));
                  step(1s);
                  // The alert would have come after this answer too if it were asked each time, so
                  // a second is let pass before it is looked for.
                  EXPECT_FALSE(ui::isShown(localized("StringSigninWaterUseTopTip")));
              }});
}

// Unrolls runs of a count and a kind into one entry a day: 5 made up, 3 watered and 1 missed give
// days 1 to 5, 6 to 8 and 9. For the tenth the counts have to add up to nine.
QList<int> daysOf(std::initializer_list<std::pair<int, int>> runs) {
    QList<int> days;
    // The list for a run is built with round brackets, which make `count` copies of the kind; with
    // braces it would be a list of just those two numbers.
    for (const auto& [count, kind] : runs)
        days << QList<int>(count, kind);
    return days;
}

INSTANTIATE_TEST_SUITE_P(
    States, ReWaterRefusals,
    testing::Values(
        // 325: five days made up already, one more missed.
        ReWaterRefusal{"TooMany", daysOf({{5, Days::ReWatered}, {3, Days::Watered}, {1, Days::Missed}}),
                       "StringSigninWaterMissMoreThan5TimesTip"},
        // 327: five missed and four re-waterings left, after one made up; fewer than the app's own warning needs.
        ReWaterRefusal{"GoOn", daysOf({{1, Days::ReWatered}, {3, Days::Watered}, {5, Days::Missed}}), nullptr},
        // 328: nothing missed.
        ReWaterRefusal{"NothingMissed", daysOf({{9, Days::Watered}}), "StringSigninNoLoseWaterTip"}),
    [](const testing::TestParamInfo<ReWaterRefusal>& info) { return std::string(info.param.name); });

TEST(SignInGameJourneys, ManyMissedDaysAskOnceBeforeTheFirstMagicWater) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  QList<int> days(3, Days::Watered);
                  // Six missed days, one more than in the GoOn row, and here the app asks by
                  // itself, before any request.
                  days << QList<int>(6, Days::Missed);
                  server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, days, 2);
                  ASSERT_TRUE(enterTheGame(app));
                  tapNode("signin.magic");
                  ASSERT_EVENTUALLY(ui::isShown(localized("StringSigninWaterUseTopTip")));
                  // A second in which a request would have gone out if the tap had sent one.
                  step(1s);
                  EXPECT_EQ(app.server.count(kSignIn), 0) << "nothing is sent on this tap";
                  ui::settle();
                  ui::screenshot("signin-many-missed");
                  ui::tap(localized("StringSigninContinue"));
                  ASSERT_EVENTUALLY(app.server.count(kSignIn) == 1);
                  // The reader's consent sends the magic water itself, so the same tap does not
                  // have to be made again.
                  EXPECT_EQ(app.server.last(kSignIn).param("signType"), "2");
                  EXPECT_EQ(app.analyticsEvents(150023).size(), 1);
              }});
}

// Picks the fruit that ripens with today's watering, the `watered`-th day of the month's, on the tenth.
void pickTodaysFruit(int watered, const std::function<void(TestServer&)>& inTheAccount) {
    // `watered` must not be more than 10, as the days before the watered run are what is left of
    // the ten.
    startOnTheTenth();
    App app;
    // The gaps come first and the watered run ends today: 3 gives days 1 to 7 missed and 8 to 10
    // watered. With ten entries today is already done, so the can is not tapped.
    QList<int> days(10 - watered, Days::Missed);
    days << QList<int>(watered, Days::Watered);
    server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, days, 0);
    PLVSignIn* scene = enterTheGame(app);
    ASSERT_TRUE(scene);
    // The ripe fruit has to be there before the plant is tapped, since that is when the tap picks.
    ASSERT_EVENTUALLY(scene->childByName("signin.ripe"));
    tapNode("signin.plant");
    ASSERT_EVENTUALLY(ui::isShown("signIn.pop.icon"));
    // Called while the app and its server are still alive, and after the pop-up, which shows that
    // the pick has been answered.
    inTheAccount(app.server);
    ui::settle();
    ui::screenshot(QString("signin-picked-%1").arg(watered));
}

TEST(SignInGameJourneys, AFruitOfBeansOrACouponPickedOnItsDayIsInTheAccount) {
    launches({storeTheBundle,
              [] {
                  pickTodaysFruit(3, [](TestServer& server) {
                      // The balance is kept in hundredths, so a fruit of ten beans adds 10 * 100 =
                      // 1,000 to what the account starts with.
                      EXPECT_EQ(server.site()->payments().balanceOf("9001"),
                                server::Payments::kStartingHundredths + 10 * 100);
                  });
              },
              [] {
                  pickTodaysFruit(7, [](TestServer& server) {
                      const QJsonArray coupons =
                          server::Coupons(server.site()->store()).usable("9001", Clock::secondsSinceEpoch());
                      // Fatal, because the next line reads the first coupon of the list.
                      ASSERT_EQ(coupons.size(), 1);
                      EXPECT_EQ(coupons[0].toObject().value("beanPrice").toDouble(), 5);
                  });
              }});
}

TEST(SignInGameJourneys, TheAwardPageListsThePrizesByTheirDays) {
    launches({storeTheBundle, [] {
                  // A later day than in the other tests, so that a prize tied to a date can
                  // already have passed.
                  const QDate twentieth(2026, 11, 20);
                  fixSignInTimeZone();
                  Clock::setNow(QDateTime(twentieth, QTime(9, 0)));
                  App app;
                  // The 15th, a date prize's day, was missed.
                  QList<int> days(14, Days::Watered);
                  // Fourteen, one and four entries are the nineteen days before the twentieth,
                  // with the fifteenth as the single gap.
                  days << Days::Missed << QList<int>(4, Days::Watered);
                  server::SignInMonths(app.server.site()->store()).setMonth("9001", twentieth, days, 0);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  tapNode("signin.award");
                  ASSERT_EVENTUALLY(scene->awardUI());
                  QStringList order;
                  QString missed;
                  for (PLVAwardItem* card : scene->awardUI()->cards()) {
                      order << card->itemData().awardIndex.prizeInfoId;
                      if (order.last() == "d15")
                          missed = card->timeLabel()->text();
                  }
                  // The prize of the fifteenth stands between those of fourteen and twenty-one
                  // days: prizes for a date and prizes for a number of days are sorted together by
                  // their number.
                  EXPECT_EQ(order, QStringList({"p3", "p7", "p14", "d15", "p21", "full"}));
                  EXPECT_EQ(missed, "15号奖品已过期");

                  // Each card shows its prize's own picture, kept under the digest of its address, and the share
                  // link of such a prize names that picture instead of a kind.
                  PLVAwardUI* awards = scene->awardUI();
                  // The scale of one half is the sign that a card has its own picture. It is
                  // waited for on each card, as the pictures arrive one by one.
                  for (PLVAwardItem* card : awards->cards())
                      ASSERT_EVENTUALLY(card->awardImage()->scale() == 0.5) << card->itemData().awardName.toStdString();
                  // Card 2 is the prize of fourteen days in the order checked above.
                  const QString picture = awards->cards()[2]->itemData().awardEntity.imgUrl;
                  EXPECT_TRUE(QFileInfo::exists(signInPrizeImagePath(picture)));
                  // The link is made for the current card. After a jump without animation the page
                  // is told to work out its current card again, so that this is the one just
                  // scrolled to.
                  awards->scroller()->scrollToPage(2, false);
                  awards->updateCurLocationState();
                  const QString link = awards->shareUrlString();
                  EXPECT_TRUE(link.startsWith(app.server.url("/signin/share/t/"))) << link.toStdString();
                  // The address is encoded as a whole, its slashes included, so that it stays one
                  // piece of the link's path.
                  EXPECT_TRUE(link.endsWith("/pt/0/u/" + QUrl::toPercentEncoding(picture))) << link.toStdString();
                  // Opened again, the cards take their pictures from those files at once.
                  tapNode("signin.award.close");
                  step(1s);
                  // Counted with the page closed, so that anything loaded by opening it again
                  // would show as a difference.
                  const int downloads = app.server.count("/signin/prize/*");
                  tapNode("signin.award");
                  ASSERT_EVENTUALLY(scene->awardUI());
                  // No wait this time: the pictures have to be in place as soon as the page is
                  // there.
                  for (PLVAwardItem* card : scene->awardUI()->cards())
                      EXPECT_EQ(card->awardImage()->scale(), 0.5);
                  step(1s);
                  EXPECT_EQ(app.server.count("/signin/prize/*"), downloads);
              }});
}

TEST(SignInGameJourneys, AnAccountMadeFromTheGameShowsItsOwnPlant) {
    launches({storeTheBundle, [] {
                  startOnTheTenth();
                  App app;
                  // The visitor has watered every day, today too.
                  server::SignInMonths(app.server.site()->store())
                      .setMonth("9001", kTenth, QList<int>(10, Days::Watered), 3);
                  PLVSignIn* scene = enterTheGame(app);
                  ASSERT_TRUE(scene);
                  // A reference and not a copy, so the checks at the end read the same model after
                  // the login has changed it.
                  const PLVSignInPlantModel& plant =
                      PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel();
                  // The starting point that makes the end meaningful: the visitor's button is done
                  // for today before the new account comes in.
                  ASSERT_TRUE(plant.currentDayWateringState);

                  PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present, nullptr);
                  ASSERT_TRUE(ui::waitForView("login.register"));
                  ui::tap("login.register");
                  ASSERT_TRUE(ui::waitForView("code.phone"));
                  // The tap puts the cursor into the field; what is typed goes to the field that
                  // has it.
                  const auto typeInto = [](const QString& field, const QString& text) {
                      ui::tap(field);
                      ui::type(text);
                  };
                  typeInto("code.phone", "13900139000");
                  ui::tap("code.get");
                  // The server makes the code when it is asked for, so it is waited for before it
                  // is typed.
                  ASSERT_EVENTUALLY(!app.server.securityCode("13900139000").isEmpty());
                  typeInto("code.code", app.server.securityCode("13900139000"));
                  ui::tap("navbar.right");
                  ASSERT_TRUE(ui::waitForView("password.new"));
                  typeInto("password.new", "abc123");
                  typeInto("password.repeat", "abc123");
                  ui::tap("navbar.right");
                  // The login is complete some time after the last tap, and the plant can change
                  // only after that.
                  ASSERT_EVENTUALLY(PLVUserManager::sharedInstance().isLogin());

                  // The new account has watered nothing yet: its button waters, and its plant is a seed.
                  EXPECT_EVENTUALLY(!plant.currentDayWateringState && plant.waterDays == 0);
                  EXPECT_EVENTUALLY(scene->curlevel() == 0);
              }});
}

// Every stage of the game on a phone of this size, in this language.
void lookAtEveryStage(QSize size, Language language) {
    // Size and language are set before App is built, so that the first layout and the first texts
    // are already made for them.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    startOnTheTenth();
    App app;
    setTheTenth(app.server);
    app.server.hold("/signin/bundle/*");
    // Goes into the names of the pictures, as in 568-zh or 667-en. The height alone tells the
    // phones apart, as no two sizes used below share one.
    const QString look = QString("%1-%2").arg(size.height()).arg(language == Language::Chinese ? "zh" : "en");
    launchWithTheGame(app);
    openSignIn();
    ASSERT_EVENTUALLY(loading());
    step(500ms);
    ui::screenshot("signin-look-loading-" + look);
    app.server.release("/signin/bundle/*");
    ASSERT_EVENTUALLY(game());
    PLVSignIn* scene = game();
    // The first day in the strip is the sign that the month's page has been applied, as in
    // enterTheGame.
    ASSERT_EVENTUALLY(scene->fiveDaysView()->dayButtons()[0]->dayButton()->isVisible());
    step(1500ms);
    if (ui::isShown(localized("StringToastKnown"))) {
        // The notice's title stays clear of its close button.
        if (View* title = ui::find("signIn.pop.title"); title && ui::isShown(title)) {
            ui::screenshot("signin-look-notice-" + look);
            // The two frames may not overlap at all, which matters most for a long title on a
            // narrow screen.
            EXPECT_FALSE(title->screenFrame().intersects(ui::find("signIn.pop.close")->screenFrame()));
        }
        ui::tap(localized("StringToastKnown"));
    }
    step(1500ms);
    ui::screenshot("signin-look-game-" + look);
    // The server's sample board speaks the app's language.
    ASSERT_FALSE(scene->boardItems().isEmpty());
    EXPECT_EQ(scene->boardItems()[0]->contentEx()->text(),
              language == Language::Chinese ? "每天来浇一次水，小苗就会长高一点。"
                                            : "Water the seedling once a day and it grows a little.");
    // The board shows two lines of text between its rim and its lower lip: a third one would be cut.
    for (PLVCocosBoardContentView* board : scene->boardItems()) {
        const scene::TextNode* text = board->contentEx();
        const QFont font = text->drawnFont();
        // Two and a half lines as the limit: two lines pass with some room for rounding, and a
        // third one does not. The height is measured with the font really drawn and the width the
        // text has on the board.
        EXPECT_LE(scene::TextNode::measuredHeight(text->text(), font, text->contentSize().width()),
                  2.5 * QFontMetricsF(font).lineSpacing())
            << text->text().toStdString();
    }
    // Everything of the scene lies on the screen, the strip above its bottom edge.
    for (const char* name : {"signin.water", "signin.magic", "signin.close", "signin.award", "signin.rule",
                             "signin.day.5", "signin.plant"}) {
        const QRectF frame = Director::shared().screenRect(scene->childByName(name));
        // The whole frame has to lie on the screen, not just its centre, which is all that a tap
        // would need.
        EXPECT_TRUE(screenBounds().contains(frame)) << name;
    }
    tapNode("signin.water");
    ASSERT_EVENTUALLY(scene->wateringCansShown() == 1);
    // Far enough into the watering for the can to be in its place over the plant, and before it
    // goes again.
    step(700ms);
    ui::screenshot("signin-look-watering-" + look);
    // The can pours over the plant: its spout, at the left end of the picture, is above the plant's middle.
    const QRectF can = Director::shared().screenRect(scene->childByName("watering"));
    const QRectF plant = Director::shared().screenRect(scene->childByName("signin.plant"));
    // The spout is taken to be a tenth of the can's width in from its left edge. A can 100 wide
    // that begins at 110 has it at 120, so the plant's middle may lie between 100 and 140.
    EXPECT_NEAR(can.left() + can.width() / 10, plant.center().x(), 20) << look.toStdString();
    step(1500ms);
    if (ui::isShown(localized("StringSigninNoLoginLeft")))
        ui::tap(localized("StringSigninNoLoginLeft"));
    step(2s);
    ui::screenshot("signin-look-watered-" + look);
    tapNode("signin.award");
    step(1s);
    // A picture is taken either way, under a name that tells whether the award page came up.
    if (scene->awardUI())
        ui::screenshot("signin-look-awards-" + look);
    else
        ui::screenshot("signin-look-no-awards-" + look);
}

// Each size and language has a test of its own, so that a failure names the look that broke.
TEST(SignInGameLooks, TheSmallestPhoneInChinese) {
    lookAtEveryStage({320, 568}, Language::Chinese);
}

TEST(SignInGameLooks, TheSmallestPhoneInEnglish) {
    lookAtEveryStage({320, 568}, Language::English);
}

TEST(SignInGameLooks, TheCommonPhoneInChinese) {
    lookAtEveryStage({375, 667}, Language::Chinese);
}

TEST(SignInGameLooks, TheCommonPhoneInEnglish) {
    lookAtEveryStage({375, 667}, Language::English);
}

TEST(SignInGameLooks, TheLargestPhoneInEnglish) {
    lookAtEveryStage({414, 736}, Language::English);
}

} // namespace
} // namespace pelio::test
namespace pelio::test {
namespace {

// A missed day brings the magic water's tip and the next prize's: on the smallest phone they come one after the other,
// and neither covers the board: the prize's tip, tall in Chinese, stays below it, and the magic water's hangs to the
// right of its arrow.
TEST(SignInGameLooks, TipsComeOneAtATimeAndClearTheBoard) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::Chinese);
    startOnTheTenth();
    App app;
    QList<int> days(9, Days::Day::Watered);
    // Index 3 is the fourth of the month: one missed day, and so one tip about magic water.
    days[3] = Days::Day::Missed;
    server::SignInMonths(app.server.site()->store()).setMonth("9001", kTenth, days, 3);
    // Keeps the guide's tip out of the way, so that the two expected tips are the only ones.
    PLVSignInTipStatusManager().waterGuideFinish();
    launchWithTheGame(app);
    openSignIn();
    ASSERT_EVENTUALLY(game());
    QStringList seen;
    QStringList pictured;
    // Counts the looks at which a tip stood still at its full size, the ones at which its place is
    // compared with the board's.
    int settled = 0;
    // Each tip stays five seconds; the game's first requests may take a while.
    for (int turn = 0; turn < 60 && pictured.size() < 2; ++turn) {
        step(500ms);
        // Gathered anew at each look, because a bubble of the turn before may be gone by now.
        QList<PLVCocosSigninPopView*> shown;
        for (Node* child : game()->children())
            if (auto* bubble = dynamic_cast<PLVCocosSigninPopView*>(child); bubble && bubble->isVisible())
                shown << bubble;
        // Two bubbles at the same moment would mean that the tips do not wait for each other.
        ASSERT_LE(shown.size(), 1) << "at " << turn;
        if (shown.isEmpty())
            continue;
        // Compared with the last text only, so a tip that came back after another one would be
        // added again and break the count of two. tipsTold leaves such returns out.
        if (seen.isEmpty() || seen.last() != shown[0]->contentText())
            seen << shown[0]->contentText();
        // One picture for each text, taken at the first look at which the bubble is within a
        // hundredth of its full size. The second picture ends the loop.
        if (std::abs(shown[0]->scale() - 1) < 0.01 && !pictured.contains(shown[0]->contentText())) {
            pictured << shown[0]->contentText();
            ui::screenshot(QString("signin-look-tip-%1-320-zh").arg(pictured.size()));
        }
        // Once it has popped in, past the spring's overshoot.
        if (std::abs(shown[0]->scale() - 1) < 0.01 && ++settled)
            EXPECT_FALSE(Director::shared().screenRect(shown[0]).intersects(
                Director::shared().screenRect(game()->childByName("signin.board"))))
                << turn;
    }
    // On a failure the texts seen are printed, as the count alone would not tell which tip is
    // missing or too many.
    EXPECT_EQ(seen.size(), 2) << seen.join(" / ").toStdString();
    // Makes sure that the comparison with the board did take place several times; a loop in which
    // no bubble came to rest would otherwise pass it without having looked.
    EXPECT_GT(settled, 2);
}

} // namespace
} // namespace pelio::test
