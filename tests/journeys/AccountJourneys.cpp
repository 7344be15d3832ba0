/*
 * Drives the app through its screens against a local test server and checks what the reader sees,
 * what the server received and what the app stored. A test launches an App, usually logs in with a
 * phone account, and opens a page by taps or straight on the main stack. One group covers file
 * permissions, nickname and password; the other follows a logout from the button to the server's
 * answer. User state lives in a singleton, so order matters: a scripted reply is set before the
 * tap that sends its request, and a wait precedes the checks that need its result.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVAccountRequest.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserPorts.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVExitViewController.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "Shared/Navigator.h"
#include "server/OutsideTokens.h"
#include "support/AppHarness.h"

#include <QDirIterator>

namespace pelio::test {
namespace {

using server::Response;

// These paths must match what the app requests. A wrong one would make a check such as
// count(kLogout) == 0 pass without proving anything.
constexpr const char* kActivate = "/appapi/ppuser/ios/ppuser_app_getuserid.php";
constexpr const char* kLogout = "/appapi/login_server/ios/app_login_out_server.php";
constexpr const char* kEditProfile = "/appapi/ppuser/ios/ppuser_edit_info_server.php";
constexpr const char* kPhone = "13800138000";
constexpr const char* kPassword = "abc123";

PLVUserManager& users() {
    return PLVUserManager::sharedInstance();
}

// The pointer is dereferenced without a check, so the app must have been launched first, as it is
// in the tests here.
NavigationController& mainStack() {
    return *port<Navigator>().mainNavViewController();
}

// The page is pushed directly, without going through a tab or a row. Settling afterwards lets the
// following taps find its views in place.
template <class Page>
void open() {
    mainStack().pushViewController(new Page, true);
    ui::settle();
}

// Logs in with a phone account of the local server, whose id it gives.
QString logInWithPhone(App& app) {
    // The account has to exist on the server before the login asks for it.
    const QString id = app.server.addAccount(kPhone, kPassword, "读者");
    app.server.logIn(kPhone, kPassword);
    return id;
}

// The cast is unchecked, so the view under this name must stay a PLVSettingsTableViewCommonCell. A
// missing row gives an empty string, which makes the caller's comparison fail instead of crashing.
QString nickNameOnThePage() {
    auto* row = static_cast<PLVSettingsTableViewCommonCell*>(ui::find("userInfo.nick"));
    return row ? row->cacheLabel()->text() : QString();
}

void typeNickName(const QString& text) {
    ui::tap("nick.field");
    ui::type(text);
    ui::tap("navbar.right");
}

} // namespace

// Looks for three values, the device id, the simulated serial and the server session, in the files
// under the app's folders. A file that contains one of them must give group and others neither
// read nor write access.
TEST(AccountJourney, EveryFileThatHoldsAnIdOrATokenIsTheOwnersAlone) {
    App app;
    app.launch();
    logInWithPhone(app);
    app.tapTab(RootTab::Mine);
    // Going to the background before the scan means that files written at that moment are looked
    // at too.
    LifeCycle::enterBackground();
    settle();

    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    // The session is taken from the server's side by device id. It must not be empty, because
    // contains() is true for an empty array and then each file would count as a holder.
    const QString session = app.server.site()->accounts().sessionOf(settings.DeviceID());
    ASSERT_FALSE(session.isEmpty());
    // Execute bits are left out for files and added below for the folders, where they would let
    // other users enter.
    constexpr auto kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    int holders = 0;
    for (const QString& root : {AppPaths::documents(), AppPaths::caches(), AppPaths::preferences()}) {
        EXPECT_EQ(QFile::permissions(root) & (kOthers | QFile::ExeGroup | QFile::ExeOther), 0) << root.toStdString();
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QByteArray content = readFile(file).value_or(QByteArray());
            // A file with none of the three values is skipped, whatever its permissions are.
            if (!content.contains(settings.DeviceID().toUtf8()) && !content.contains(settings.simulatedSN().toUtf8()) &&
                !content.contains(session.toUtf8()))
                continue;
            ++holders;
            EXPECT_EQ(QFile::permissions(file) & kOthers, 0) << file.toStdString();
        }
    }
    // Without this minimum the test would also pass if the scan had found nothing to check.
    EXPECT_GE(holders, 3) << "the id, the serial and the secrets";
}

// Launching with an empty user id makes the app fetch one from the server, which answers with 9001
// here.
TEST(AccountPages, AVisitorSeesOnlyTheIdAndCopiesItWithALongPress) {
    App app;
    app.launch({.userId = {}});
    EXPECT_EVENTUALLY(users().userId() == "9001");
    const server::Request activation = app.server.last(kActivate);
    // The signature is the MD5 of the signAccount setting followed by the timestamp of the same
    // request, so it is recomputed from the received timestamp and not from the clock.
    EXPECT_EQ(activation.param("key"), md5HexString(appConfig("signAccount") + activation.param("timestamp")));

    open<PLVUserInformationViewController>();
    ui::screenshot("account-visitor");
    EXPECT_TRUE(ui::isShown("userInfo.id"));
    EXPECT_TRUE(ui::isShown("9001"));
    EXPECT_FALSE(ui::isShown("userInfo.nick"));
    EXPECT_FALSE(ui::isShown("userInfo.password"));
    EXPECT_TRUE(ui::isShown(localized("StringUserInformationFeedBackTip")));

    // The plain tap is checked before the long press, since afterwards the pasteboard holds the id
    // and could no longer show that a tap copies nothing.
    ui::tap("userInfo.id");
    EXPECT_NE(Device::pasteboardText(), "9001");
    ui::longPress("userInfo.id");
    EXPECT_EQ(Device::pasteboardText(), "9001");
    EXPECT_TRUE(app.shows("StringCopySuccess"));
    ui::screenshot("account-copied");

    ui::tap("navbar.left");
    // One controller left means that the page was popped and the root is showing.
    EXPECT_EQ(mainStack().viewControllers().size(), 1);
}

// The first launch goes from names refused on the page, through three failing answers, to an
// accepted rename. The second finds the new name without logging in again.
TEST(AccountPages, APhoneAccountChangesItsNicknameForGood) {
    launches({[] {
                  App app;
                  app.launch();
                  const QString id = logInWithPhone(app);
                  app.tapTab(RootTab::Mine);
                  ui::tap("mine.userinfo");
                  ASSERT_TRUE(app.topScreen<PLVUserInformationViewController>());
                  EXPECT_EQ(nickNameOnThePage(), "读者");
                  step(2s);
                  ui::screenshot("account-phone");

                  ui::tap("userInfo.nick");
                  ASSERT_TRUE(ui::waitForView("nick.field"));
                  ui::settle();
                  ui::screenshot("nick-empty");
                  typeNickName("a");
                  EXPECT_TRUE(app.shows("StringModifyNickInputNumberError"));
                  step(500ms);
                  ui::screenshot("nick-too-short");
                  // Characters are counted as the reader sees them, after trimming and without the format
                  // characters that show nothing.
                  const std::pair<QString, QString> refused[] = {
                      {"\u3000 ", "StringModifyNickInputError"},
                      {"\u200b\u200b\u200b", "StringModifyNickInputError"},
                      {"\u202e\u200b\u2066a", "StringModifyNickInputNumberError"},
                      {"一二三四五六七八九", "StringModifyNickInputNumberError"},
                      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "StringModifyNickInputNumberError"},
                  };
                  // Two blanks trim to nothing, and so do three zero-width spaces, hence the error
                  // for an empty name. Three format characters before "a" leave one character, and
                  // the family joined from three emoji also counts as one, so both are too short.
                  // Nine characters are too many, while the two of "小明" pass further down.
                  for (const auto& [text, error] : refused) {
                      ui::tap("field.clear");
                      typeNickName(text);
                      EXPECT_TRUE(app.shows(error)) << text.toStdString();
                  }
                  // None of the six refused names, "a" and the five above, may cause a request.
                  EXPECT_EQ(app.server.count(kEditProfile), 0);

                  // A reply that says nothing readable only takes the loading toast away.
                  app.server.reply(kEditProfile,
                                   Response::xml({{"serverinfo", {{"state", "1"}}}, {"item", {{"code", "0"}}}}));
                  ui::tap("field.clear");
                  typeNickName("小明");
                  // The request has to arrive before settling, or the absence of the failure toast
                  // would be checked too early.
                  ASSERT_EVENTUALLY(app.server.count(kEditProfile) == 1);
                  ui::settle();
                  EXPECT_FALSE(ui::isShown(localized("StringModifyNickFail")));
                  EXPECT_EQ(users().user().nickName, "读者");
                  ui::tap("nick.field");

                  // The server's refusal and a lost connection leave the screen as it was.
                  app.server.reply(kEditProfile, Response::xml({{"serverinfo", {{"state", "1"}}},
                                                                {"item", {{"message", "昵称已被占用"}}}}));
                  ui::tap("field.clear");
                  // What shows nothing is not sent, and the name shown is the one the server keeps.
                  typeNickName("  \u202e小\u200b明  ");
                  EXPECT_TRUE(app.shows("StringModifyNickFail"));
                  // The failure stays in force until the scripts are cleared, so a repeated
                  // request would fail as well. The text is still in the field, and tapping the
                  // button is enough to send it again.
                  app.server.fail(kEditProfile, 500, TestServer::kAlways);
                  ui::tap("navbar.right");
                  EXPECT_TRUE(app.shows("StringToastNotReachableError"));
                  EXPECT_EQ(users().user().nickName, "读者");

                  // With the scripts gone the server handles the rename itself, and the next tap
                  // sends the same unclean text for the last time.
                  app.server.clearScripts();
                  ui::tap("navbar.right");
                  EXPECT_TRUE(app.shows("StringModifyNickSuccess"));
                  const server::Request change = app.server.last(kEditProfile);
                  // The field still holds blanks and two format characters around and inside the
                  // name; the server must receive the two visible characters alone.
                  EXPECT_EQ(change.param("nickname"), "小明");
                  EXPECT_EQ(change.param("userid"), id);
                  // A rename must not carry a birthday along, as the reader did not touch it.
                  EXPECT_FALSE(change.params.contains("birthday"));
                  EXPECT_EQ(app.topScreen<PLVUserInformationViewController>() != nullptr, true);
                  EXPECT_EQ(nickNameOnThePage(), "小明");
                  ui::screenshot("account-renamed");
                  ui::tap("navbar.left");
                  // The page below was built with the old name, so it has to show the new one
                  // after going back.
                  EXPECT_EQ(ui::find("mine.nickname")->visibleText(), "小明");
              },
              [] {
                  // No login and no server script here: the name must come from what the first
                  // launch left behind.
                  App app;
                  app.launch();
                  EXPECT_TRUE(users().isLogin());
                  EXPECT_EQ(users().user().nickName, "小明");
                  app.tapTab(RootTab::Mine);
                  EXPECT_EQ(ui::find("mine.nickname")->visibleText(), "小明");
                  ui::tap("mine.userinfo");
                  EXPECT_EQ(nickNameOnThePage(), "小明");
              }});
}

// Holds back the answer to a rename, logs out, and lets the answer arrive when another user is
// current.
TEST(AccountPages, ARenameAnsweredAfterALogoutLeavesTheNextUserAlone) {
    App app;
    app.launch();
    logInWithPhone(app);
    open<PLVUserInformationViewController>();
    ui::tap("userInfo.nick");
    // The server took the change just before the logout reached it.
    app.server.reply(kEditProfile,
                     Response::xml({{"serverinfo", {{"state", "1"}}}, {"item", {{"message", "修改成功"}}}}));
    // The reply prepared above waits on the server until release().
    app.server.hold(kEditProfile);
    typeNickName("小明");
    // Logging out before the request has reached the server would leave no late answer to test.
    ASSERT_EVENTUALLY(app.server.count(kEditProfile) == 1);

    users().logoutUserWithCompletion();
    // Being logged out is not enough. The default user must have been replaced too, so that the
    // late answer meets the next user, whose name it could overwrite.
    ASSERT_EVENTUALLY(!users().isLogin() && !users().isDefaultUser());
    app.server.release(kEditProfile);
    settle();
    EXPECT_EQ(users().user().nickName, "");
}

TEST(AccountPages, APasswordIsChangedOnlyWithTheRightOldOne) {
    App app;
    app.launch();
    // A number with its country code cannot take a texted code here, so the old password must serve.
    server::Account account{.id = "20005", .phone = "+8613800138000", .email = "reader@pelio.test"};
    // The server keeps the digest that the app computes, so the plain password typed later matches
    // it.
    account.setPassword(PLVAccountRequest::passwordDigest(kPassword));
    app.server.site()->accounts().save(account);
    app.server.logIn("reader@pelio.test", kPassword);
    open<PLVUserInformationViewController>();

    // Listed from top to bottom; the loop compares each row's top edge with that of the row before
    // it.
    const QStringList rows{"userInfo.nick", "userInfo.password", "userInfo.id"};
    for (qsizetype row = 1; row < rows.size(); ++row)
        EXPECT_LT(ui::find(rows[row - 1])->screenFrame().top(), ui::find(rows[row])->screenFrame().top());

    ui::tap("userInfo.password");
    const auto change = [](const QString& oldPassword) {
        for (const auto& [field, text] :
             {std::pair{"password.old", oldPassword}, std::pair{"password.new", QString("abc456")},
              std::pair{"password.repeat", QString("abc456")}}) {
            ui::tap(field);
            // Selecting all makes the typing replace what the previous try left in the field.
            ui::pressKey(Qt::Key_A, Qt::ControlModifier);
            ui::type(text);
        }
        ui::tap("navbar.right");
    };
    // The wrong password has the same length as the right one and differs in its last character,
    // so its length cannot be what gets it refused.
    change("abc12x");
    EXPECT_TRUE(app.shows("StringOldPasswordError"));
    ui::screenshot("password-wrong-old");

    change(kPassword);
    EXPECT_TRUE(app.shows("StringModifyPasswrodSuccess"));
    EXPECT_TRUE(app.topScreen<PLVUserInformationViewController>());
    // The toast alone would not prove the change, so the server's own record is asked too.
    EXPECT_TRUE(app.server.site()->accounts().find("20005")->hasPassword(PLVAccountRequest::passwordDigest("abc456")));
}

TEST(AccountPages, AnOutsideAccountHasNoPasswordRowAndAPhoneChangesItsPasswordByCode) {
    App app;
    app.launch();
    // The token is issued for this device and set before the login, which gets neither a name nor
    // a password.
    users().setAccessToken(
        server::OutsideTokens::issue("qq", "qq-open-id", PLVAppSettings::sharedInstance().DeviceID()));
    users().login({}, {}, PLVUserLoginStyle::QQ);
    ASSERT_EVENTUALLY(users().isLogin());
    open<PLVUserInformationViewController>();
    EXPECT_TRUE(ui::isShown("userInfo.nick"));
    EXPECT_FALSE(ui::isShown("userInfo.password"));
    ui::tap("navbar.left");

    users().logoutUserWithCompletion();
    // Six seconds take the test past the time after a logout in which a new login is refused.
    step(6s);
    logInWithPhone(app);
    open<PLVUserInformationViewController>();
    ui::tap("userInfo.password");
    EXPECT_TRUE(ui::waitForView("code.maskedNumber"));
    ui::screenshot("password-by-code");
}

// Both ways out of the account must stop at a toast and leave the user, the id and the server
// untouched.
TEST(ExitPage, WithoutANetworkNobodyIsLoggedOut) {
    App app;
    app.launch();
    const QString id = logInWithPhone(app);
    open<PLVExitViewController>();
    step(2s);
    ui::screenshot("exit-page");

    Reachability::simulate(NetworkKind::None);
    for (const char* button : {"exit.visitor", "exit.login"}) {
        ui::tap(button);
        EXPECT_TRUE(app.shows("StringUserLogoutFailByNoNet"));
    }
    // Gives a logout that was wrongly started time to show before the checks that nothing
    // happened.
    step(1s);
    EXPECT_TRUE(users().isLogin());
    EXPECT_EQ(users().userId(), id);
    EXPECT_EQ(app.server.count(kLogout), 0);

    Reachability::simulate(NetworkKind::WiFi);
    ui::tap("exit.back");
    EXPECT_EVENTUALLY(mainStack().viewControllers().size() == 1);
    EXPECT_TRUE(users().isLogin());
    // Exactly one of each is expected, although two refused taps came before the way back.
    EXPECT_EQ(app.analyticsEvents(170006).size(), 1);
    EXPECT_EQ(app.analyticsEvents(170004).size(), 1);
}

TEST(ExitPage, AVisitorGoesOnAfterTheServerHasHeardOfTheLogout) {
    App app;
    app.launch();
    const QString id = logInWithPhone(app);
    open<PLVExitViewController>();

    ui::tap("exit.visitor");
    // The page closes and a new user takes the place of the default one; both are awaited because
    // the next checks compare ids.
    EXPECT_EVENTUALLY(mainStack().viewControllers().size() == 1 && !users().isDefaultUser());
    EXPECT_EQ(app.server.count(kLogout), 1);
    // The request must name the user who left, though the app has already moved on to another id.
    EXPECT_EQ(app.server.last(kLogout).param("exit_uid"), id);
    EXPECT_FALSE(users().isLogin());
    EXPECT_NE(users().userId(), id);
    // The server's answer, not its receipt, clears the pending logout.
    EXPECT_EVENTUALLY(UserDefaults::value("exitStype").toInt() == 0);
    EXPECT_EQ(app.analyticsEvents(170007).size(), 1);
    EXPECT_EQ(app.analyticsEvents(170006).size(), 1);

    // Within five seconds of a logout nobody is logged out again.
    open<PLVExitViewController>();
    ui::tap("exit.login");
    EXPECT_TRUE(app.shows("StringToastFastLogoutLogin"));
    // The second attempt is refused inside the app, so the count stays at one.
    EXPECT_EQ(app.server.count(kLogout), 1);
}

TEST(ExitPage, TheLoginButtonLeadsToTheLoginScreenAndBackToTheRoot) {
    App app;
    app.launch();
    const QString id = logInWithPhone(app);
    open<PLVExitViewController>();

    ui::tap("exit.login");
    ASSERT_TRUE(ui::waitForView("login.qq"));
    // The logout happens when the login screen appears, not after a new login succeeds.
    EXPECT_FALSE(users().isLogin());
    EXPECT_EVENTUALLY(app.server.count(kLogout) == 1);
    EXPECT_EQ(app.server.last(kLogout).param("exit_uid"), id);
    EXPECT_EQ(app.analyticsEvents(170005).size(), 1);
    // The exit page waits under the login screen.
    EXPECT_TRUE(dynamic_cast<PLVExitViewController*>(mainStack().viewControllers().last()));

    ui::tap("login.qq");
    EXPECT_TRUE(app.shows("StringToastFastLogoutLogin"));
    ui::screenshot("exit-login-too-soon");

    // After this the same login screen accepts a login.
    step(5s);
    ui::tap("login.userName");
    ui::type(kPhone);
    ui::tap("login.password");
    ui::type(kPassword);
    ui::tap("login.button");
    // Three things must hold together: the user is logged in, the exit page is gone from the
    // stack, and the login screen is no longer presented.
    EXPECT_EVENTUALLY(users().isLogin() && mainStack().viewControllers().size() == 1 &&
                      !mainStack().presentedController());
    EXPECT_EQ(users().userId(), id);
    EXPECT_EQ(app.analyticsEvents(170006).size(), 1);
}

TEST(ExitPage, ALogoutThatTheServerMissedIsSentAgainWhenTheNetworkReturns) {
    App app;
    app.launch();
    const QString id = logInWithPhone(app);
    // The server keeps answering 500, so the logout stays unconfirmed however often it is sent.
    app.server.fail(kLogout, 500, TestServer::kAlways);
    open<PLVExitViewController>();

    ui::tap("exit.visitor");
    EXPECT_EVENTUALLY(mainStack().viewControllers().size() == 1 && !users().isLogin());
    // A logout still owed to the server is kept as exitStype 1 together with the id that left. The
    // reader is let out meanwhile.
    EXPECT_EVENTUALLY(UserDefaults::value("exitStype").toInt() == 1);
    EXPECT_EQ(UserDefaults::value("ExitUserID").toString(), id);

    app.server.clearScripts();
    // Forgetting the earlier requests ensures that the one found below is the repeated logout.
    app.server.clearReceived();
    // The network has to go away first, so that switching to WiFi is a real return.
    Reachability::simulate(NetworkKind::None);
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_EVENTUALLY(UserDefaults::value("exitStype").toInt() == 0);
    EXPECT_EQ(app.server.last(kLogout).param("exit_uid"), id);
    EXPECT_FALSE(UserDefaults::contains("ExitUserID"));
}

namespace {

// The pages of a logged-in user on this screen, in this language.
void checkTheExitPageFits(QSize size, Language language) {
    // Screen and language are set before the App exists, so that its first layout already uses
    // them.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    app.launch();
    // In the second of several launches the user may still be logged in from the one before.
    if (!users().isLogin())
        logInWithPhone(app);
    open<PLVExitViewController>();
    step(2s);
    ui::screenshot(QString("exit-page-%1x%2-%3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(language == Language::English ? "en" : "zh"));

    auto* detail = ui::find<Label>(localized("StringSettingNotExitDetailTip"));
    ASSERT_TRUE(detail);
    // Asks how tall the text would be at the label's own width, with 1000 as ample room. A result
    // above the label's height would mean that the text is cut.
    EXPECT_LE(detail->sizeThatFits({detail->width(), 1000}).height(), detail->height());
    EXPECT_LE(ui::find("exit.visitor")->screenFrame().bottom(), size.height());
    EXPECT_TRUE(ui::isReachable(ui::find("exit.login")));

    open<PLVUserInformationViewController>();
    ui::screenshot(QString("account-page-%1x%2").arg(size.width()).arg(size.height()));
}

} // namespace

TEST(ExitPage, FitsTheSmallestScreensInBothLanguages) {
    // The helper builds its own App, so each pair of size and language gets a launch of its own.
    launches({[] {
                  checkTheExitPageFits({320, 480}, Language::Chinese);
              },
              [] {
                  checkTheExitPageFits({320, 568}, Language::English);
              }});
}

TEST(ExitPage, FitsTheUsualScreensInBothLanguages) {
    launches({[] {
                  checkTheExitPageFits({320, 568}, Language::Chinese);
              },
              [] {
                  checkTheExitPageFits({375, 667}, Language::Chinese);
              },
              [] {
                  checkTheExitPageFits({375, 667}, Language::English);
              }});
}

} // namespace pelio::test
