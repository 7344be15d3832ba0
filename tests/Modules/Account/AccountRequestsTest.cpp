/*
 * Sends account requests to a test server and checks both the state codes that come back and the
 * form fields that went out. The small helpers build one request each and pass it to send, which
 * waits for either callback and picks the codes out of the reply. What was sent is then read back
 * from the server as the last request on a path. The server keeps accounts, codes and counts of
 * tries within a test, so the steps of a test depend on the ones before them.
 */
#include "Modules/Account/AccountRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Account/PLVModifyNickRequest.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

const QString kPhone = "13800138000";

// A password change tells its outcome in itemCode: a wrong old password gives state 1 with item
// code 90. The other tests here need only state.
struct Answer {
    QJsonObject reply;
    QString state;
    QString itemCode;
};

// Turns a request with callbacks into a call that waits. A failure, and a success without a
// business object, both give an empty reply, so state and itemCode are then empty strings.
Answer send(const std::shared_ptr<PLVAccountRequest>& request) {
    QObject owner;
    // Holding any value, even an empty object, means that an answer came; this is what the wait
    // below looks for.
    std::optional<QJsonObject> reply;
    request->startWithCompletionBlockWithSuccess(
        &owner, [&](PLVBaseRequest& answered) { reply = answered.responseBusinessObject().value_or(QJsonObject()); },
        [&](PLVBaseRequest&) { reply = QJsonObject(); });
    EXPECT_TRUE(waitWithoutTime([&] { return reply.has_value(); }));
    const QJsonObject body = reply.value_or(QJsonObject());
    return {body, body["serverinfo"]["_state"].toString(), body["item"]["_code"].toString()};
}

QString sendCode(const QString& phone, PLVGetSecurityCodeRequestMode mode) {
    return send(std::make_shared<PLVGetSecurityCodeRequest>(phone, mode)).state;
}

QString checkCode(const QString& phone, const QString& code, PLVCheckSecurityCodeRequestMode mode) {
    return send(std::make_shared<PLVCheckSecurityCodeRequest>(phone, code, mode)).state;
}

TEST(AccountRequests, CodesAreRationedAndGuessesCounted) {
    TestServer server;
    server.activateAs();
    server.addAccount(kPhone, "abc123");

    EXPECT_EQ(sendCode(kPhone, PLVGetSecurityCodeRequestMode::Register), "305") << "the number has an account";
    EXPECT_EQ(sendCode("13900139000", PLVGetSecurityCodeRequestMode::ForgotPassword), "305") << "the number has none";
    EXPECT_EQ(checkCode(kPhone, "123456", PLVCheckSecurityCodeRequestMode::ForgotPassword), "204")
        << "no code was sent";

    // Five sends are let through and the sixth gets 207. The refused Register send for the same
    // number above does not use up any of the five.
    for (int sent = 0; sent < 5; ++sent)
        ASSERT_EQ(sendCode(kPhone, PLVGetSecurityCodeRequestMode::ForgotPassword), "200");
    EXPECT_EQ(sendCode(kPhone, PLVGetSecurityCodeRequestMode::ForgotPassword), "207");
    EXPECT_EQ(server.last("/appapi/ppuser/ios/ppuser_app_vcode.php").param("type"), "1003");

    const QString code = server.securityCode(kPhone);
    // The wrong guess must differ from whatever code the server made: if that is 111111, the guess
    // becomes 222222.
    const QString wrong = code == "111111" ? "222222" : "111111";
    for (int guess = 0; guess < 4; ++guess)
        ASSERT_EQ(checkCode(kPhone, wrong, PLVCheckSecurityCodeRequestMode::ForgotPassword), "205");
    // Guesses one to four got 205; the fifth gets 206, and from then on the right code gets 206 as
    // well.
    EXPECT_EQ(checkCode(kPhone, wrong, PLVCheckSecurityCodeRequestMode::ForgotPassword), "206");
    EXPECT_EQ(checkCode(kPhone, code, PLVCheckSecurityCodeRequestMode::ForgotPassword), "206") << "the code is spent";
    EXPECT_EQ(checkCode(kPhone, code, PLVCheckSecurityCodeRequestMode::Register), "204")
        << "codes do not cross purposes";
}

// One path serves both: the send and the check differ only in "interface" and the typed code.
TEST(AccountRequests, ASendAndItsCheckShareTheFormButTheirInterface) {
    TestServer server;
    server.activateAs();
    const QString path = "/appapi/ppuser/ios/ppuser_app_vcode.php";
    ASSERT_EQ(sendCode("13900139000", PLVGetSecurityCodeRequestMode::Register), "200");
    // Taken before the check goes out, because the check uses the same path and would then be the
    // last request there.
    const server::Request sent = server.last(path);
    const QString code = server.securityCode("13900139000");
    ASSERT_EQ(checkCode("13900139000", code, PLVCheckSecurityCodeRequestMode::Register), "200");
    const server::Request checked = server.last(path);

    EXPECT_EQ(sent.param("type"), "1001");
    EXPECT_EQ(checked.param("type"), "1001");
    EXPECT_EQ(sent.param("interface"), "send");
    EXPECT_EQ(checked.param("interface"), "check");
    EXPECT_FALSE(sent.params.contains("captcha"));
    EXPECT_EQ(checked.param("captcha"), code);
    EXPECT_EQ(sent.param("phone"), checked.param("phone"));
    // The key is the MD5 of the signAccount setting followed by the timestamp, so it can only be
    // verified with the timestamp that travelled in the same form.
    EXPECT_EQ(md5HexString(appConfig("signAccount") + sent.param("timestamp")), sent.param("key"));
}

TEST(AccountRequests, ARegistrationOrResetNeedsTheCheckedCodeOnce) {
    TestServer server;
    server.activateAs();
    const QString phone = "13900139000";
    // No separate check request is made in this test; the registration itself carries the code.
    const auto registration = [&](const QString& code) {
        return send(
            std::make_shared<PLVSendPasswordRequest>(phone, code, "abc123", PLVSendPasswordRequestMode::Register));
    };

    ASSERT_EQ(sendCode(phone, PLVGetSecurityCodeRequestMode::Register), "200");
    EXPECT_EQ(registration("000000").state, "204");
    const Answer registered = registration(server.securityCode(phone));
    EXPECT_EQ(registered.state, "200");
    EXPECT_FALSE(registered.reply["UserInfo"]["_session"].toString().isEmpty());
    const server::Request sent = server.last("/appapi/ppuser/ios/ppuser_app_reg.php");
    EXPECT_EQ(sent.param("type"), "1");
    EXPECT_EQ(sent.param("password"), "a04c7ffa1bfcbcbf821ab2acc195c896") << "wrapped in the two texts, then hashed";
    EXPECT_EQ(PLVAccountRequest::passwordDigest(""), "") << "the empty password travels empty";
    // The number has an account by now, so the answer is 305, the same state a Register code
    // request gets for a number that is taken.
    EXPECT_EQ(registration(server.securityCode(phone)).state, "305");

    ASSERT_EQ(sendCode(phone, PLVGetSecurityCodeRequestMode::ForgotPassword), "200");
    // The code is read from the server at each call, but no new one is sent between the two
    // resets, so the second presents the code that the first has used.
    const auto reset = [&] {
        return send(std::make_shared<PLVSendPasswordRequest>(phone, server.securityCode(phone), "xyz789",
                                                             PLVSendPasswordRequestMode::ForgotPassword))
            .state;
    };
    EXPECT_EQ(reset(), "200");
    // A registration names its type in the form; a reset goes to a path of its own and leaves the
    // field out.
    EXPECT_FALSE(server.last("/appapi/ppuser/ios/ppuser_app_mobile_backpwd.php").params.contains("type"));
    EXPECT_EQ(reset(), "206") << "the code is used up";
}

TEST(AccountRequests, OnlyTheUserLoggedInChangesItsPasswordWithTheOldOne) {
    TestServer server;
    server.activateAs();
    const QString userId = server.addAccount(kPhone, "abc123");
    const auto change = [](const QString& oldPassword, const QString& password) {
        return send(std::make_shared<PLVSendPasswordRequest>(oldPassword, password));
    };

    EXPECT_EQ(change("abc123", "xyz789").state, "401") << "a visitor changes nobody's password";
    server.logIn(kPhone, "abc123");
    const Answer wrongOld = change("abc124", "xyz789");
    EXPECT_EQ(wrongOld.state, "1");
    EXPECT_EQ(wrongOld.itemCode, "90");
    const server::Request sent = server.last("/appapi/ppuser/ios/ppuser_upd_pwd_server.php");
    EXPECT_EQ(sent.param("userid"), userId);
    // Both passwords travel as digests, never as typed, so the expected values are made with the
    // same function.
    EXPECT_EQ(sent.param("pwd_old"), PLVAccountRequest::passwordDigest("abc124"));
    EXPECT_EQ(sent.param("pwd_new"), PLVAccountRequest::passwordDigest("xyz789"));
    // Item code 100 is success, which also shows that the refused attempt before it left the
    // password alone. The next line repeats this very call, and its old password no longer
    // matches.
    EXPECT_EQ(change("abc123", "xyz789").itemCode, "100");
    EXPECT_EQ(change("abc123", "xyz789").itemCode, "90") << "the old password has gone";
}

// A retry goes out with the form built again; by then another reader may be logged in.
TEST(AccountRequests, AChangeSpeaksForTheUserWhoAskedForIt) {
    TestServer server;
    server.activateAs();
    const QString asker = server.addAccount(kPhone, "abc123");
    server.logIn(kPhone, "abc123");
    // Both requests are built while the asker is logged in and their forms only after the switch
    // below. The user id therefore has to be fixed at construction, not read when the form is
    // built.
    const std::shared_ptr<PLVAccountRequest> changes[] = {std::make_shared<PLVModifyNickRequest>("小明"),
                                                          std::make_shared<PLVSendPasswordRequest>("abc123", "xyz789")};

    server.addAccount("13900139000", "def456");
    server.logIn("13900139000", "def456");
    // Makes sure the login really changed the user; otherwise the loop below would pass without
    // proving anything.
    ASSERT_NE(PLVUserManager::sharedInstance().userId(), asker);
    for (const auto& change : changes)
        EXPECT_EQ(change->requestArgument().value("userid"), asker);
}

} // namespace
} // namespace pelio::test
