/*
 * Drives the account screens from end to end: logging in, registering, resetting or changing a
 * password and logging in through outside accounts. A typical journey builds an App with its own
 * server, prepares accounts or scripted replies, launches, then taps and types by view name. It
 * checks both sides, what the screen shows and what the server was sent. A tap does not wait for
 * its reply, so steps that depend on one wait for a view, a text or a state first. The helpers up
 * front hold the steps that the journeys share, and launches() runs several app starts that build
 * on the same stored state.
 */
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVAccountRequest.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Account/AccountForms.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Account/PLVGetSecurityCodeViewController.h"
#include "Modules/Account/PLVSetPasswordViewController.h"
#include "Modules/Account/PLVUserInformationViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Alerts/PLVCustomUserAlertView.h"
#include "Shared/Navigator.h"
#include "server/Site.h"
#include "support/AppHarness.h"

namespace pelio::test {
namespace {

// The server files its requests under these paths, so one constant serves to count requests, read
// the last one, or fail, hold and script a reply. Sending a code and checking it share kCodePath
// and differ in the "interface" parameter.
const QString kLoginPath = "/appapi/login_server/ios/app_public_login_server.php";
const QString kCodePath = "/appapi/ppuser/ios/ppuser_app_vcode.php";
const QString kRegisterPath = "/appapi/ppuser/ios/ppuser_app_reg.php";
const QString kResetPath = "/appapi/ppuser/ios/ppuser_app_mobile_backpwd.php";
const QString kPhone = "13800138000";

PLVUserManager& users() {
    return PLVUserManager::sharedInstance();
}

// Comes in by an app link, so no callback is attached; journeys that check the answer call
// showLoginView themselves. A fatal assertion here leaves just this helper, and the calling test
// runs on.
void openLogin() {
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=mine&action=login");
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
}

// The tap puts the focus in the field, since ui::type names no target. Emptying the field first
// makes a second call replace the text instead of adding to it, which the journeys with several
// attempts rely on.
void typeInto(const QString& field, const QString& text) {
    ui::tap(field);
    ui::find<TextField>(field)->setText({});
    ui::type(text);
}

// Returns right after the tap, before the reply can be relied on, so callers wait for a notice or
// for the login itself.
void logInWith(const QString& name, const QString& password) {
    typeInto("login.userName", name);
    typeInto("login.password", password);
    ui::tap("login.button");
}

// Wants the notice line and the text in the same look, so the same words elsewhere on the screen
// do not pass while no notice is up. It takes a key and not the words, and so holds in either
// language.
bool noticeShows(const QString& key) {
    return waitFor([&] { return ui::find("noticeLine") && ui::isShown(localized(key)); });
}

// Asks for a code for the number on the code screen and types it in.
void enterCode(App& app, const QString& phone, const QString& purpose) {
    typeInto("code.phone", phone);
    ui::tap("code.get");
    // Read straight after the tap, with no wait between, so the title has to be at 60 already and
    // not one step further on.
    EXPECT_EQ(ui::find<Button>("code.get")->currentTitle(), "60" + localized("StringRegisterSecurityCodeTiming"))
        << "the countdown starts before the reply";
    // The code exists once the server has handled the request. Only then can the request be read
    // back and the code be typed in below.
    ASSERT_EVENTUALLY(!app.server.securityCode(phone).isEmpty());
    const server::Request sent = app.server.last(kCodePath);
    EXPECT_EQ(sent.param("interface"), "send");
    // The purpose is "1001" when registering and "1003" when a forgotten password is reset.
    EXPECT_EQ(sent.param("type"), purpose);
    typeInto("code.code", app.server.securityCode(phone));
}

// Fills both fields alike and submits, so a refusal that follows is about the password itself and
// not about two that differ.
void choosePassword(const QString& password) {
    typeInto("password.new", password);
    typeInto("password.repeat", password);
    ui::tap("navbar.right");
}

} // namespace

TEST(LoginJourney, AnAccountLogsInAfterItsFailuresAndStaysLoggedIn) {
    // The second start adds no account and logs nobody in; it passes only if the first one's login
    // was kept on the device.
    launches({[] {
                  App app;
                  app.server.addAccount(kPhone, "abc123", "小书虫");
                  app.launch();
                  // A list and not a single value, so that an answer given twice, or one given for
                  // a failed attempt, would show.
                  QList<PLVLoginResult> results;
                  users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                                        [&](PLVLoginResult result) { results.append(result); });
                  ASSERT_TRUE(ui::waitForView("login.userName"));
                  ui::settle();
                  ui::screenshot("login");

                  // A name of five digits is refused in the app itself: the field shakes, the
                  // notice names the fault, and the count of login requests stays at 0.
                  logInWith("12345", "abc123");
                  // Checked before any wait, because the shake is a passing animation that would
                  // be over by the time the screen has settled.
                  EXPECT_TRUE(ui::find("login.userName")->hasAnimation(kShakeAnimationKey));
                  EXPECT_TRUE(noticeShows("StringLoginUserNameError"));
                  EXPECT_EQ(app.server.count(kLoginPath), 0);
                  ui::settle();
                  ui::screenshot("login-bad-name");

                  logInWith(kPhone, "abc124");
                  EXPECT_TRUE(noticeShows("StringLoginErrorCode103"));
                  EXPECT_TRUE(ui::waitForView("账号或密码错误")) << "the server's words for the refusal, beside it";
                  // Type "1" marks a login by name and password; the outside accounts send "3".
                  EXPECT_EQ(app.server.last(kLoginPath).param("type"), "1");
                  EXPECT_TRUE(ui::find<Button>("login.button")->isEnabled());
                  ui::settle();
                  ui::screenshot("login-wrong-password");

                  // An empty body is neither a success nor a refusal with a state, so the general
                  // failure text is due instead of the one for a wrong password. The fields are
                  // not retyped, and the button has to work again afterwards.
                  app.server.reply(kLoginPath, server::Response::bytes({}, "text/plain"));
                  ui::tap("login.button");
                  EXPECT_TRUE(app.shows("StringMoreLoginFail"));
                  EXPECT_EVENTUALLY(ui::find<Button>("login.button")->isEnabled());
                  EXPECT_TRUE(results.isEmpty()) << "a failed attempt is no answer";

                  // The spaces around the number must be gone from the request, as the check of
                  // "account" against the bare number shows.
                  logInWith(" " + kPhone + " ", "abc123");
                  EXPECT_EVENTUALLY(users().isLogin() && !ui::find("login.userName"));
                  const server::Request login = app.server.last(kLoginPath);
                  EXPECT_EQ(login.param("account"), kPhone);
                  // The expected digest is written out in full. Comparing with passwordDigest()
                  // would still pass if that function changed, while the accounts on the server
                  // would no longer match.
                  EXPECT_EQ(login.param("pwd"), "a0b54a7512c2453939ed087fcd1b43f0");
                  EXPECT_FALSE(login.param("md5_key").isEmpty());
                  // Exactly one answer after three failed attempts and one that succeeded.
                  EXPECT_EQ(results, QList{PLVLoginResult::LoggedIn});
                  EXPECT_EQ(users().user().nickName, "小书虫");
              },
              [] {
                  App app;
                  app.launch();
                  EXPECT_TRUE(users().isLogin());
                  EXPECT_EQ(users().user().mobile, kPhone);
              }});
}

TEST(LoginJourney, ANewcomerRegistersWithACodeAndIsLoggedIn) {
    App app;
    const QString phone = "13900139000";
    // This account exists so that its number can be refused as taken; the newcomer registers with
    // the other one.
    app.server.addAccount(kPhone, "abc123");
    app.launch();
    QList<PLVLoginResult> results;
    // Counts the notices that the login screen closed after a success; the end of the journey
    // expects exactly one, although the login comes from a registration.
    int closings = 0;
    QObject observer;
    kUserLoginSuccessCloseLoginView.observe(&observer, [&] { ++closings; });
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                          [&](PLVLoginResult result) { results.append(result); });
    ASSERT_TRUE(ui::waitForView("login.register"));
    ui::tap("login.register");
    ASSERT_TRUE(ui::waitForView("code.phone"));
    ui::settle();
    ui::screenshot("register-code");

    // A number that has an account already is offered a login instead.
    typeInto("code.phone", kPhone);
    ui::tap("code.get");
    EXPECT_TRUE(app.shows("StringUserLoginTitle"));
    // The button bears its first title, so no countdown is running for the taken number and the
    // next number can be asked for at once.
    EXPECT_EQ(ui::find<Button>("code.get")->currentTitle(), localized("StringUerGetSecurityCode"));
    ui::settle();
    ui::screenshot("register-number-taken");
    ui::tap(localized("StringUerFindPassword"));
    EXPECT_TRUE(ui::waitForView(localized("StringUerRegisterPhoneNumber")));
    // Goes back from finding a password to the registration's code screen. Without this step the
    // code below would be asked for with "1003" instead of "1001".
    ui::tap("navbar.left");
    ui::settle();

    enterCode(app, phone, "1001");
    // Takes the words off the title and reads the number that is left, so "60" followed by the
    // timing text gives 60. A title without a number gives 0, as toInt() does on text it can't
    // read.
    const auto secondsLeft = [] {
        return ui::find<Button>("code.get")
            ->currentTitle()
            .remove(localized("StringRegisterSecurityCodeTiming"))
            .toInt();
    };
    const int left = secondsLeft();
    // Some seconds may pass while the code is awaited, so the exact count is unknown here. It is
    // kept in left, and the next check compares with that.
    EXPECT_GT(left, 50);
    step(1s);
    EXPECT_EQ(secondsLeft(), left - 1);
    ui::settle();
    ui::screenshot("register-countdown");
    // At most 59 seconds are left after the step above, so 60 more end the countdown whatever the
    // exact count was. The title then offers to send again.
    step(60s);
    EXPECT_EQ(ui::find<Button>("code.get")->currentTitle(), localized("StringModifyPasswrodSendSecond"));

    // A new digit in the number ends the countdown at once; taking it away again does not start it.
    const QString firstCode = app.server.securityCode(phone);
    ui::tap("code.get");
    // The running countdown is what disables the button; the two checks after the edits depend on
    // seeing it disabled first.
    EXPECT_FALSE(ui::find<Button>("code.get")->isEnabled());
    ui::tap("code.phone");
    // The digit lands after the eleven that are there, and the backspace takes the same one away,
    // so the number is whole again for the steps below.
    ui::type("5");
    EXPECT_TRUE(ui::find<Button>("code.get")->isEnabled());
    ui::pressKey(Qt::Key_Backspace);
    EXPECT_TRUE(ui::find<Button>("code.get")->isEnabled());
    EXPECT_EQ(ui::find<TextField>("code.phone")->text(), phone);
    // The second request replaces the first code on the server. Reading it too early would give
    // the old code, and the right one typed below would then be refused.
    ASSERT_TRUE(waitWithoutTime([&] { return app.server.securityCode(phone) != firstCode; }));
    ui::settle();

    const QString code = app.server.securityCode(phone);
    // Makes sure that the code is wrong: "111111" is used unless the real code happens to be just
    // that, and then "222222".
    typeInto("code.code", code == "111111" ? "222222" : "111111");
    ui::tap("navbar.right");
    EXPECT_TRUE(noticeShows("StringSecurityCodeError"));
    ui::settle();
    ui::screenshot("register-wrong-code");
    typeInto("code.code", code);
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("password.new"));

    // Five characters are one too few, as "abc123" with six is accepted further down. The refusal
    // comes from the app, so the count of registrations is still 0.
    choosePassword("abc12");
    EXPECT_TRUE(noticeShows("StringReginsterPasswordLendthError"));
    EXPECT_EQ(app.server.count(kRegisterPath), 0);
    ui::settle();
    ui::screenshot("register-short-password");
    // Beside a taken code, a refusal is told in the server's own words, even an empty one.
    const QString refusal = "号码暂不可用";
    // The scripted reply stands in for the server's own, so no account is made although the
    // password is a good one.
    app.server.reply(kRegisterPath, server::Response::xml({{"serverinfo", {{"state", "206"}, {"message", refusal}}}}));
    choosePassword("abc123");
    EXPECT_TRUE(waitFor([&] { return ui::isShown(refusal); }));
    app.server.reply(kRegisterPath, server::Response::xml({{"serverinfo", {{"state", "500"}, {"message", ""}}}}));
    // Both password fields keep their text after a refusal, so tapping again sends a second
    // registration.
    ui::tap("navbar.right");
    // With an empty message there are no words to look for. The notice line has to be there while
    // the earlier refusal is gone.
    EXPECT_TRUE(waitFor([&] { return ui::find("noticeLine") && !ui::isShown(refusal); }));
    EXPECT_FALSE(users().isLogin());
    // The reader does not wait for the reply, which must still log the new account in.
    app.server.hold(kRegisterPath);
    choosePassword("abc123");
    // Two refused registrations and the one now held make three. Waiting for the third makes sure
    // that the request is out before the screen is left.
    ASSERT_EVENTUALLY(app.server.count(kRegisterPath) == 3);
    ui::tap("navbar.left");
    ui::settle();
    app.server.release(kRegisterPath);
    // The late reply has to log in and also close what is still open, both the code screen and the
    // login screen beneath it.
    EXPECT_EVENTUALLY(users().isLogin() && !ui::find("code.phone") && !ui::find("login.userName"));
    EXPECT_EQ(results, QList{PLVLoginResult::LoggedIn});
    EXPECT_EQ(closings, 1);
    const server::Request registration = app.server.last(kRegisterPath);
    EXPECT_EQ(registration.param("account"), phone);
    EXPECT_EQ(registration.param("password"), PLVAccountRequest::passwordDigest("abc123"));
    EXPECT_EQ(users().user().mobile, phone);
    // Named after the number's last four digits, as in either language.
    EXPECT_EQ(users().user().nickName, "读者" + phone.right(4));
    EXPECT_FALSE(users().user().session.isEmpty());
    // A missing file becomes an empty text, which fails the check for the number instead of ending
    // the run on an empty value.
    const QByteArray stored = readFile(PLVFileManager::sharedInstance().getUserInfoFilePath()).value_or("");
    EXPECT_TRUE(stored.contains(phone.toUtf8()));
    EXPECT_FALSE(stored.contains(users().user().session.toUtf8())) << "the session stays in the secret store";
}

// The mine tab, where the registration starts and ends, shows the new account's wallet without being entered again.
TEST(LoginJourney, ARegistrationFromTheMineTabShowsTheNewAccountsBalanceAtOnce) {
    // No account is added beforehand: the phone number has to be free, and the balance shown at
    // first belongs to a reader who is not logged in.
    App app;
    const QString phone = "13900139000";
    app.launch();
    {
        // The block drops the hold on the site before the app is used again.
        auto site = app.server.site();
        // Credits the difference, so the balance ends at 700 wherever it began: from 250 it would
        // add 450. Counted in hundredths, 700 is the "7.0" awaited below.
        site->payments().credit("9001", 700 - site->payments().balanceOf("9001"));
    }
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("mine.login"));
    // Gives an empty text while the label is not there, so it can be asked again and again while
    // the page is being built.
    const auto beans = [] {
        auto* label = ui::find<Label>("pocket.beans.value");
        return label ? label->text() : QString();
    };
    // Seeing the old balance first proves that the later figure is a change and not merely the
    // first one to be loaded.
    ASSERT_EVENTUALLY(beans() == "7.0");

    ui::tap("mine.login");
    ASSERT_TRUE(ui::waitForView("login.register"));
    ui::tap("login.register");
    ASSERT_TRUE(ui::waitForView("code.phone"));
    enterCode(app, phone, "1001");
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("password.new"));
    choosePassword("abc123");
    ASSERT_EVENTUALLY(users().isLogin() && !ui::find("password.new"));
    // Hundredths are turned into beans with one decimal, the form the label uses. Taking the
    // server's constant keeps the check right if the starting balance changes.
    const double starting = static_cast<double>(server::Payments::kStartingHundredths) / 100;
    EXPECT_EVENTUALLY(beans() == QString::number(starting, 'f', 1)) << beans().toStdString();
}

TEST(LoginJourney, AForgottenPasswordIsResetAndOnlyTheNewOneLogsIn) {
    App app;
    app.server.addAccount(kPhone, "abc123");
    app.launch();
    openLogin();
    // This wrong password stays in the field; after the reset the journey checks that it is still
    // there.
    logInWith(kPhone, "abc999");
    EXPECT_TRUE(noticeShows("StringLoginErrorCode103"));
    EXPECT_TRUE(ui::waitForView("账号或密码错误")) << "the server's words in a toast beside the notice";
    // Reveals the password on purpose, so that the check for a hidden one after the reset means
    // something. The second's wait lets the button finish turning.
    ui::tap("login.showPassword");
    step(1s);
    ASSERT_FALSE(ui::find<TextField>("login.password")->isSecure());
    ui::tap("login.findPassword");
    ASSERT_TRUE(ui::waitForView("code.phone"));
    enterCode(app, kPhone, "1003");
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("password.new"));
    ui::settle();
    ui::screenshot("reset-password");

    // Eight characters are long enough, so the space alone is the reason for this refusal.
    choosePassword("abc 1234");
    EXPECT_TRUE(noticeShows("StringReginsterPasswordSpaceError"));
    QObject observer;
    int changes = 0;
    kModifyPasswordSuccess.observe(&observer, [&] { ++changes; });
    choosePassword("xyz789");
    ASSERT_EVENTUALLY(ui::find("login.userName"));
    EXPECT_EQ(changes, 1) << "a reset is announced as a change of password as well";
    // The code that was checked on the screen before goes along again with the reset itself.
    EXPECT_EQ(app.server.last(kResetPath).param("vcode"), app.server.securityCode(kPhone));
    // The message about the success comes with a delay: half a second after the return it must not
    // be up yet, and then it must appear.
    step(500ms);
    EXPECT_FALSE(ui::isShown(localized("StringForgotPasswordSuccess")));
    EXPECT_TRUE(app.shows("StringForgotPasswordSuccess"));
    const auto* password = ui::find<TextField>("login.password");
    EXPECT_TRUE(password->isSecure());
    EXPECT_EQ(password->text(), "abc999") << "the texts stay as they were typed";
    EXPECT_TRUE(ui::find<Button>("login.button")->isEnabled());
    // The old notice has to be gone here. Otherwise the same notice, awaited after the next
    // attempt, could be the one left from before.
    EXPECT_FALSE(ui::isShown(localized("StringLoginErrorCode103")));
    ui::settle();
    ui::screenshot("login-after-reset");

    logInWith(kPhone, "abc123");
    EXPECT_TRUE(noticeShows("StringLoginErrorCode103"));
    logInWith(kPhone, "xyz789");
    EXPECT_EVENTUALLY(users().isLogin());
}

// A check reply is read by its state alone: the server's words are never shown for it, so a reply without them still
// tells a stale code, and still lets a right one through to the new password.
TEST(LoginJourney, ACodeCheckThatSaysOnlyItsStateIsFollowed) {
    App app;
    app.server.addAccount(kPhone, "abc123");
    app.launch();
    openLogin();
    ui::tap("login.findPassword");
    ASSERT_TRUE(ui::waitForView("code.phone"));
    enterCode(app, kPhone, "1003");

    // Builds a reply that has a state and no message element, which differs from a message that is
    // there but empty.
    const auto stateOnly = [](const QString& state) {
        return server::Script{.response = server::Response::xml({{"serverinfo", {{"state", state}}}})};
    };
    // The code in the field is the right one, so the notice can come only from the scripted state
    // and not from a real check.
    app.server.script(kCodePath, stateOnly("204"));
    ui::tap("navbar.right");
    EXPECT_TRUE(noticeShows("StringSecurityCodeInvalidError"));
    EXPECT_FALSE(ui::find("password.new"));

    app.server.script(kCodePath, stateOnly("200"));
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("password.new"));
    // The last request on this path is now the check; before the button was tapped it was the one
    // that sent the code.
    EXPECT_EQ(app.server.last(kCodePath).param("interface"), "check");
    choosePassword("xyz789");
    ASSERT_EVENTUALLY(ui::find("login.userName"));
    // The check was answered by a script, but the reset goes to the real server with the real
    // code. The login that follows proves that it was carried out.
    EXPECT_EQ(app.server.last(kResetPath).param("vcode"), app.server.securityCode(kPhone));
    logInWith(kPhone, "xyz789");
    EXPECT_EVENTUALLY(users().isLogin());
}

TEST(LoginJourney, QQLogsInThroughItsStandInAndACancelChangesNothing) {
    App app;
    app.launch();
    openLogin();
    ui::tap("login.qq");
    EXPECT_TRUE(app.shows("StringSocialAuthoriseAllow"));
    ui::settle();
    ui::screenshot("login-qq-authorise");
    // After a cancel the login screen is still open and no login request has gone out, so the same
    // button can be tried again.
    ui::tap(localized("StringCommonCancel"));
    step(1s);
    EXPECT_FALSE(users().isLogin());
    EXPECT_EQ(app.server.count(kLoginPath), 0);
    EXPECT_TRUE(ui::isShown("login.userName"));

    ui::tap("login.qq");
    ui::tap(localized("StringSocialAuthoriseAllow"));
    EXPECT_EVENTUALLY(users().isLogin() && !ui::find("login.userName"));
    const server::Request login = app.server.last(kLoginPath);
    EXPECT_EQ(login.param("type"), "3");
    EXPECT_EQ(login.param("tptype"), "3");
    EXPECT_FALSE(login.param("tpid").isEmpty());
    // An outside login names its platform and token in place of a phone number and password, and
    // neither of those may be in the request.
    EXPECT_FALSE(login.params.contains("account") || login.params.contains("pwd"));
    EXPECT_EQ(users().loginStyle(), PLVUserLoginStyle::QQ);
}

// Each outside account logs in with the token that its sandbox issued, which the account server checks.
struct OutsideLogin {
    // The view's name, such as "login.weibo". The part after the dot is also the name of the
    // sandbox and of the test case.
    const char* button;
    // The number sent as "tptype", under which the server also files the outside account.
    const char* platform;
    PLVUserLoginStyle style;
};

// GoogleTest finds this by the type of its argument and prints the button's name for a failing
// case, in place of the raw bytes of the struct.
void PrintTo(const OutsideLogin& login, std::ostream* stream) {
    *stream << login.button;
}

class OutsideLogins : public testing::TestWithParam<OutsideLogin> {};

TEST_P(OutsideLogins, GoThroughTheStandInWithTheTokenItsSandboxIssued) {
    App app;
    // Settles the outcome beforehand, so no authorisation page has to be answered by a tap as in
    // the QQ journey above. It is set before the launch.
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", "success");
    app.launch();
    openLogin();
    // A sandbox that does not answer grants nothing, and nothing is sent to the account server.
    const QString service = QString(GetParam().button).section('.', 1);
    app.server.fail("/sandbox/" + service + "/authorize");
    ui::tap(GetParam().button);
    ASSERT_EVENTUALLY(app.server.count("/sandbox/" + service + "/authorize") == 1);
    // Its refusal reaches the app before the next tap, which would otherwise come while the first is still asking.
    settle();
    step(1s);
    // One authorisation was asked for and failed, and the count of logins is still 0, so the
    // failure did not pass for a grant.
    EXPECT_EQ(app.server.count(kLoginPath), 0);
    EXPECT_TRUE(ui::isShown("login.userName"));

    // The same tap now goes through: the failure was set for one request, and the button was not
    // left blocked by it.
    ui::tap(GetParam().button);
    EXPECT_EVENTUALLY(users().isLogin() && !ui::find("login.userName"));
    EXPECT_EQ(users().loginStyle(), GetParam().style);
    const server::Request login = app.server.last(kLoginPath);
    EXPECT_EQ(login.param("tptype"), GetParam().platform);
    // The token starts with the outside account's id, up to the first dot: "abc.def" would give
    // "abc". The server's record is then looked up by that id and the platform.
    const QString outsideId = login.param("tpid").section('.', 0, 0);
    ASSERT_FALSE(outsideId.isEmpty()) << "the token names its account";
    const auto account = app.server.site()->accounts().findByOutsideId(GetParam().platform, outsideId);
    // A fatal check, because the lines below read the account that was found.
    ASSERT_TRUE(account);
    EXPECT_EQ(users().userId(), account->id);
    EXPECT_EQ(account->nickName, users().user().nickName) << "the platform's name, which fits the rule";
}

INSTANTIATE_TEST_SUITE_P(Platforms, OutsideLogins,
                         testing::Values(OutsideLogin{"login.weibo", "1", PLVUserLoginStyle::Weibo},
                                         OutsideLogin{"login.wechat", "2", PLVUserLoginStyle::WeChat},
                                         OutsideLogin{"login.qq", "3", PLVUserLoginStyle::QQ}),
                         [](const testing::TestParamInfo<OutsideLogin>& info) {
                             // GoogleTest allows no dot in the name of a case, so "login.weibo"
                             // becomes "weibo".
                             return QString(info.param.button).section('.', 1).toStdString();
                         });

TEST(LoginJourney, WithoutWeChatTwoButtonsShareTheRowAndAFailedProfileIsTold) {
    App app;
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", "");
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", "success");
    // The authorisation succeeds and the request for the profile after it fails. The login needs
    // both, so nothing is sent to the account server.
    app.server.fail("/sandbox/weibo/2/users/show.json");
    app.launch();
    openLogin();
    EXPECT_FALSE(ui::find("login.wechat"));
    // The left edge of the first button plus the right edge of the last equals the screen's width
    // when both margins are alike: on a width of 320, a row from 80 to 240 gives 320.
    EXPECT_DOUBLE_EQ(ui::find("login.weibo")->x() + ui::find("login.qq")->right(), screenWidth());

    ui::tap("login.weibo");
    EXPECT_TRUE(app.shows("StringMoreLoginFail"));
    EXPECT_EQ(app.server.count(kLoginPath), 0);
    EXPECT_TRUE(ui::isShown("login.userName"));
}

} // namespace pelio::test

namespace pelio::test {

TEST(LoginJourney, TheScreenRevealsThePasswordWaitsBusyAndAnswersOnceWhenLeft) {
    App app;
    app.server.addAccount(kPhone, "abc123");
    app.launch();
    // Empty means that no answer has come yet, which differs from an answer of Closed.
    std::optional<PLVLoginResult> result;
    int closed = 0;
    QObject observer;
    kUserCloseLoginView.observe(&observer, [&] { ++closed; });
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                          [&](PLVLoginResult answer) { result = answer; });
    ASSERT_TRUE(ui::waitForView("login.userName"));
    EXPECT_TRUE(ui::isShown("login.register")) << "the server's release switch is off";

    typeInto("login.userName", kPhone);
    typeInto("login.password", "abc123");
    auto* password = ui::find<TextField>("login.password");
    ui::tap("login.showPassword");
    EXPECT_FALSE(password->isSecure());
    // Taps by position right after the first tap, without settling, so that it lands during the
    // turn. If it counted, the password would be hidden again.
    ui::tapAt(ui::find("login.showPassword")->screenFrame().center()); // during the flip, which ignores it
    EXPECT_FALSE(password->isSecure());
    // The turn has to end before the next tap, which is meant to count.
    ui::settle();
    ui::tap("login.showPassword");
    EXPECT_TRUE(password->isSecure());

    // The failure decides what the reply will be and the hold decides when it comes. In between,
    // the busy screen stands still long enough to be checked.
    app.server.fail(kLoginPath);
    app.server.hold(kLoginPath);
    ui::tap("login.button");
    ui::settle();
    EXPECT_FALSE(ui::find<Button>("login.button")->isEnabled());
    // The outside logins are blocked too while a login is under way, so two cannot run at once.
    EXPECT_FALSE(ui::find<Button>("login.qq")->isEnabled());
    ui::screenshot("login-busy");
    app.server.release(kLoginPath);
    EXPECT_TRUE(app.shows("StringMoreLoginFail"));
    EXPECT_EVENTUALLY(ui::find<Button>("login.button")->isEnabled());
    EXPECT_FALSE(result) << "the screen is still open";

    kCheckNeedExitViews.post(); // an app link is about to navigate
    EXPECT_EVENTUALLY(!ui::find("login.userName"));
    EXPECT_EQ(result, PLVLoginResult::Closed);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(users().isLogin());

    // Closed by something else, the screen still answers.
    result.reset();
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                          [&](PLVLoginResult answer) { result = answer; });
    ASSERT_TRUE(ui::waitForView("login.userName"));
    // The dismissal comes from the root and not from the login screen, so none of the screen's own
    // ways out is used, yet the callback has to be called.
    port<Navigator>().rootViewController()->dismiss(false);
    EXPECT_EVENTUALLY(result == PLVLoginResult::Closed);
}

TEST(LoginJourney, AnAppLinkLeavesTheScreenAloneWhileAnotherPageIsOverIt) {
    App app;
    app.launch();
    std::optional<PLVLoginResult> result;
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                          [&](PLVLoginResult answer) { result = answer; });
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("login.register");
    ui::settle();
    // The registration page must cover the login screen here, or the first notice below would be
    // tested on the wrong state.
    ASSERT_FALSE(ui::isShown("login.userName"));

    kCheckNeedExitViews.post();
    // Gives a mistaken closing the time to happen, so that the two checks after it can catch it.
    ui::settle();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ui::isShown("login.userName"));
    ASSERT_TRUE(ui::tap("navbar.left"));
    ui::settle();
    ASSERT_TRUE(ui::isShown("login.userName"));

    // The same notice closes the screen now that it is on top again.
    kCheckNeedExitViews.post();
    EXPECT_EVENTUALLY(!ui::find("login.userName"));
    EXPECT_EQ(result, PLVLoginResult::Closed);
}

namespace {

// A notice about the name, in either language, stays clear of the box below the bar.
void showANoticeAboutTheName(QSize size, Language language) {
    // Size and language are set before the App is built, so that the screens are laid out for them
    // from the start.
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    app.launch();
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ui::waitForView("login.userName"));
    // Two digits are no valid name, while the password is filled in properly, so the notice is
    // about the name.
    typeInto("login.userName", "12");
    typeInto("login.password", "abc123");
    ui::tap("login.button");
    step(1s);
    // Width and language go into the name, as in "login-notice-320-zh", so the four runs do not
    // overwrite one another's pictures.
    ui::screenshot(QString("login-notice-%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh"));
    const View* field = ui::find("login.userName");
    const auto* notice = ui::find<PLVCustomUserAlertView>();
    ASSERT_TRUE(notice);
    // The notice has to end at least one hairline above the field, which leaves the line along the
    // box's top uncovered.
    EXPECT_LE(notice->screenFrame().bottom(), field->screenFrame().top() - hairline());
    // On a width of 320 that is 277 and a hairline, and on 375 it is 332 and a hairline.
    EXPECT_EQ(field->width(), size.width() - 30 - 13 + hairline());
    const View* scroll = field->superview();
    // Climbs from the field to the nearest scroll view. It stops at the top of the tree with null,
    // which the assertion then reports.
    while (scroll && !dynamic_cast<const ScrollView*>(scroll))
        scroll = scroll->superview();
    ASSERT_TRUE(scroll);
    // The scroll view starts below the 64 points of the bar but keeps the full height of the
    // screen: on a height of 568 it reaches down to 632.
    EXPECT_EQ(scroll->frame(), QRectF(0, 64, size.width(), size.height()));
}

} // namespace

TEST(LoginJourney, TheScreenAndItsNoticesFitTheSmallAndTheUsualScreen) {
    // Two sizes in two languages, each in a start of its own, because the profile and the language
    // have to be set before the App exists.
    launches({[] {
                  showANoticeAboutTheName({320, 568}, Language::Chinese);
              },
              [] {
                  showANoticeAboutTheName({320, 568}, Language::English);
              },
              [] {
                  showANoticeAboutTheName({375, 667}, Language::Chinese);
              },
              [] {
                  showANoticeAboutTheName({375, 667}, Language::English);
              }});
}

TEST(LoginJourney, EscapeLeavesThePresentedScreenAsItsBackButtonDoes) {
    App app;
    app.launch();
    std::optional<PLVLoginResult> result;
    users().showLoginView(PLVUserLoginVCShowType::Present, nullptr, nullptr,
                          [&](PLVLoginResult answer) { result = answer; });
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    ui::pressKey(Qt::Key_Escape);
    EXPECT_EVENTUALLY(!ui::find("login.userName"));
    EXPECT_EQ(result, PLVLoginResult::Closed);
}

TEST(LoginJourney, TheReleaseSwitchHidesRegistration) {
    App app;
    app.launch();
    // The switch is delivered before the login screen opens. The way to find a password has to
    // stay, so only registering is taken away.
    app.server.deliverSwitch("isRelease", true);
    openLogin();
    EXPECT_FALSE(ui::isShown("login.register"));
    EXPECT_TRUE(ui::isShown("login.findPassword"));
}

TEST(LoginJourney, AChangeOfPasswordByCodeOrByTheOldOneReturnsToTheAccountPage) {
    App app;
    app.server.addAccount(kPhone, "abc123");
    app.launch();
    // Logs in without the login screen, which is not the subject here; the pages below need a
    // reader who is logged in.
    app.server.logIn(kPhone, "abc123");
    QObject observer;
    int changes = 0;
    kModifyPasswordSuccess.observe(&observer, [&] { ++changes; });
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    // Kept in a variable so that the later checks can tell this very page from another of its
    // kind.
    auto* accountPage = new PLVUserInformationViewController;
    navigation->pushViewController(accountPage, false);

    navigation->pushViewController(
        new PLVGetSecurityCodeViewController(PLVGetSecurityCodeViewControllerMode::ModifyPassword));
    ASSERT_TRUE(ui::waitForView("code.maskedNumber"));
    // The first three and the last four digits remain: 13800138000 is shown as 138****8000.
    EXPECT_TRUE(ui::findContaining("138****8000"));
    ui::settle();
    ui::screenshot("modify-password-code");
    ui::tap("code.get");
    ASSERT_EVENTUALLY(!app.server.securityCode(kPhone).isEmpty());
    EXPECT_EQ(app.server.last(kCodePath).param("type"), "1003");
    typeInto("code.code", app.server.securityCode(kPhone));
    ui::tap("navbar.right");
    ASSERT_TRUE(ui::waitForView("password.new"));
    // Whoever has proved the number by a code is not asked for the old password.
    EXPECT_FALSE(ui::find("password.old"));
    choosePassword("xyz789");
    // The code page and the password page both have to go, and the change has to be announced
    // once. Both are awaited together, as their order is not settled here.
    EXPECT_EVENTUALLY(navigation->topViewController() == accountPage && changes == 1);
    EXPECT_EQ(app.server.last(kResetPath).param("phone"), kPhone);

    navigation->pushViewController(
        new PLVSetPasswordViewController(PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd));
    ASSERT_TRUE(ui::waitForView("password.old"));
    typeInto("password.old", "abc12");
    // Nothing is submitted: leaving the old password's field is enough to have its length checked.
    ui::tap("password.new");
    EXPECT_TRUE(noticeShows("StringReginsterPasswordLendthError"));
    typeInto("password.old", "xyz789");
    // The old password is the right one here, so the refusal is about the new one being the same.
    choosePassword("xyz789");
    EXPECT_TRUE(noticeShows("StringReginsterPasswordSameError"));
    // This was the password until the reset above. It is long enough and differs from the new one,
    // so it gets past those checks and is refused as wrong.
    typeInto("password.old", "abc123");
    choosePassword("new456");
    EXPECT_TRUE(noticeShows("StringOldPasswordError"));
    ui::settle();
    ui::screenshot("modify-password-old-wrong");
    // Only the old password is typed again. Both fields for the new one still hold "new456" from
    // the refused attempt, and that becomes the password.
    typeInto("password.old", "xyz789");
    ui::tap("navbar.right");
    EXPECT_EVENTUALLY(navigation->topViewController() == accountPage && changes == 2);

    // Opened from another page, a change is announced but leads nowhere else.
    navigation->popToRootViewController(false);
    // A plain page takes the account page's place beneath, so there is no account page to return
    // to.
    navigation->pushViewController(new PLVUIViewController, false);
    auto* elsewhere = new PLVSetPasswordViewController(PLVSetPasswordViewControllerMode::ModifyPasswordByOldPwd);
    navigation->pushViewController(elsewhere, false);
    ASSERT_TRUE(ui::waitForView("password.old"));
    typeInto("password.old", "new456");
    choosePassword("abc123");
    EXPECT_EVENTUALLY(changes == 3);
    // Gives the page a second in which it could wrongly leave, and then checks that it is still on
    // top.
    step(1s);
    EXPECT_EQ(navigation->topViewController(), elsewhere);
}

namespace {

const QString kOldLoginPhone = "13800000031";
const QString kOldLoginPassword = "abc123";
// In hundredths, so the label shows 577.0 beans.
constexpr qint64 kOldLoginHundredths = 57700;

// The device's login as a server before serials kept it: its user and session, and nothing that proves the device.
void forgetTheLoginsSerial(App& app) {
    auto site = app.server.site();
    const QString device = PLVAppSettings::sharedInstance().DeviceID();
    QJsonObject record = site->store().get("devices", device);
    // Without a serial to take away, the journey would prove nothing, so that ends the helper at
    // once.
    ASSERT_TRUE(record.contains("serial"));
    record.remove("serial");
    site->store().put("devices", device, record);
}

QString beansShown() {
    auto* label = ui::find<Label>("pocket.beans.value");
    return label ? label->text() : QString();
}

// The app holds a login that the server kept before logins had serials; on this screen and in this language the
// reader is asked to log in once more, logs in, and has all that was theirs, with the serial kept this time.
void logInOnceMoreAfterTheOldLogin(QSize size, Language language) {
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    app.launch();
    ASSERT_TRUE(users().isLogin()) << "the app still holds the login";
    // Noted while the old login still holds, to show later that logging in again leads to the same
    // account and not to a new one.
    const QString userId = users().userId();
    // Done after the launch, so the app starts with a login that it takes for good and learns
    // otherwise from the server when the mine tab is opened.
    forgetTheLoginsSerial(app);

    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("login.userName")) << "the server takes the login for one that has lapsed";
    EXPECT_TRUE(app.shows("StringVerificationError"));
    ui::settle();
    const QString name = QString("old-login-%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh");
    ui::screenshot(name);
    // Checked while the reader is logged out: the chapter still belongs to the account, even
    // before the new login.
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(userId, "700", "7004")) << "nothing was taken meanwhile";

    logInWith(kOldLoginPhone, kOldLoginPassword);
    ASSERT_EVENTUALLY(!ui::isShown("login.userName"));
    EXPECT_EQ(users().userId(), userId);
    EXPECT_TRUE(users().isLogin());
    EXPECT_EVENTUALLY(beansShown() == "577.0") << beansShown().toStdString();
    EXPECT_TRUE(PLVBookMarkDataManager::sharedInstance().bookModelByID("700")) << "the book stays on the shelf";
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(userId, "700", "7004"));
    // Read afresh from the store, since the record without its serial was written there before the
    // login.
    const QJsonObject device = app.server.site()->store().get("devices", PLVAppSettings::sharedInstance().DeviceID());
    EXPECT_EQ(device["serial"], PLVAppSettings::sharedInstance().simulatedSN()) << "the new login keeps the serial";
    ui::settle();
    ui::screenshot(name + "-again");
}

} // namespace

TEST(LoginJourney, ALoginKeptBeforeSerialsAsksForTheLoginOnceMoreAndLosesNothing) {
    // The first start sets up the account, its login, balance, chapter and book. Each later one
    // removes the serial and logs in again, which restores it, so the third finds the login and
    // serial that the second left behind.
    launches({[] {
                  App app;
                  const QString userId = app.server.addAccount(kOldLoginPhone, kOldLoginPassword);
                  app.launch();
                  app.server.logIn(kOldLoginPhone, kOldLoginPassword);
                  {
                      auto site = app.server.site();
                      // Credits the difference between the wanted sum and what the account already
                      // has, so a starting balance does not add to the 57700.
                      site->payments().credit(userId, kOldLoginHundredths - site->payments().balanceOf(userId));
                      site->purchases().addChapters(userId, "700", {"7004"});
                  }
                  ASSERT_TRUE(app.addServerBook("700"));
              },
              [] {
                  logInOnceMoreAfterTheOldLogin({320, 568}, Language::Chinese);
              },
              [] {
                  logInOnceMoreAfterTheOldLogin({375, 667}, Language::English);
              }});
}

} // namespace pelio::test
