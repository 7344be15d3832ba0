#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserPorts.h"
#include "CommonLibs/User/UserRequests.h"
#include "CommonLibs/User/UserWallet.h"
#include "CommonLibs/Utilities/Notifier.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "server/OutsideTokens.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

using server::Response;

constexpr const char* kActivate = "/appapi/ppuser/ios/ppuser_app_getuserid.php";
constexpr const char* kCheck = "/appapi/ppuser/ios/ppuser_app_imeisn2userid.php";
constexpr const char* kLogin = "/appapi/login_server/ios/app_public_login_server.php";
constexpr const char* kLogout = "/appapi/login_server/ios/app_login_out_server.php";
constexpr const char* kPhone = "13800138000";

PLVUserManager& users() {
    return PLVUserManager::sharedInstance();
}

QString recordPath() {
    return PLVFileManager::sharedInstance().getUserInfoFilePath();
}

// Writes down, in order, what the user manager tells the rest of the app.
struct Witness : QObject, Notifier, ShelfSynchronizer, ReadingRecordLoader {
    Witness() {
        connectPort<Notifier>(this);
        connectPort<ShelfSynchronizer>(this);
        connectPort<ReadingRecordLoader>(this);
        connect(&users(), &PLVUserManager::activated, this, [this] { events << "activated"; });
        kUserDidChanged.observe(this, [this](const QString& id) { events << "changed " + id; });
        kUserDidChangedWithDataUpdated.observe(this, [this](const QString& id) { events << "ready " + id; });
        kUserDidLogin.observe(this, [this] { events << "login"; });
        kUserDidLogout.observe(this, [this] { events << "logout"; });
        kUserLoginFail.observe(
            this, [this](std::optional<int> status) { events << (status ? QString("fail %1").arg(*status) : "fail"); });
    }

    void showToast(const QString& text, Mark) override { events << text; }
    void uploadBookMarks() override { events << "upload " + users().userId(); }
    void syncBookMarks() override { events << "sync from " + UserDefaults::value("t_succ").toString(); }
    void loadBookReadingInfos() override { events << "records"; }

    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
};

void logOut() {
    users().logoutUserWithCompletion();
    step(300ms);
    settle();
}

TEST(UserSession, ActivationLoginAndLogoutChangeTheUser) {
    TestServer server;
    Witness witness;
    server.addAccount(kPhone, "abc123", "小明");

    int answers = 0;
    for (int caller = 0; caller < 2; ++caller)
        users().activateUserWithCompletion(nullptr, [&](bool activated) { answers += activated; });
    settle();
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(server.count(kActivate), 1);
    EXPECT_EQ(witness.take(), (QStringList{"changed 9001", "activated"}));
    EXPECT_TRUE(QDir(PLVFileManager::sharedInstance().vadavIzudidDir()).exists("u9001/books"));
    step(500ms);
    witness.take();

    UserDefaults::setValue("t_succ", 99);
    UserDefaults::setValue("storeCommentStorageComment", "the last user's words");
    UserDefaults::setValue("storeCommentStorageScore", 4);
    server.logIn(kPhone, "abc123");
    EXPECT_EQ(server.last(kLogin).form["pwd"], "a0b54a7512c2453939ed087fcd1b43f0");
    EXPECT_EQ(server.last(kLogin).form["type"], "1");
    EXPECT_EQ(witness.take(),
              (QStringList{"changed 20001", "登录成功", "login", "records", "sync from 0", "ready 20001"}));
    EXPECT_FALSE(UserDefaults::contains("storeCommentStorageComment")) << "the unsent comment went with its user";
    EXPECT_FALSE(UserDefaults::contains("storeCommentStorageScore"));
    EXPECT_EQ(users().userType(), "vip");
    EXPECT_EQ(users().leftTimeFromLastLoginChanged(), 9500ms);
    step(9501ms);
    EXPECT_TRUE(users().isAllowLogout());
    EXPECT_EQ(PLVExitRequest().requestArgument().value("exit_uid"), "20001") << "made without an id, for the user in";

    logOut();
    EXPECT_EQ(witness.take(), (QStringList{"upload 20001", "changed 8000000", "logout", "changed 9001", "activated"}));
    EXPECT_EQ(server.last(kLogout).form["exit_uid"], "20001");
    EXPECT_EQ(UserDefaults::value("exitStype").toInt(), 0);
    EXPECT_EQ(PropertyList::read(recordPath()).toMap().keys(), QStringList{"userId"});
    EXPECT_EQ(users().user().session, "");
    EXPECT_FALSE(users().isLogin() || users().isAllowLogin());
    step(5001ms);
    EXPECT_TRUE(users().isAllowLogin());
}

// Writes down what the user manager asks of the partner platform and of the payment side.
struct Outside : QObject, PartnerSession, AccountInfoProvider {
    Outside() {
        connectPort<PartnerSession>(this);
        connectPort<AccountInfoProvider>(this);
    }

    void login(std::function<void(bool)> completion) override {
        calls << "partner login";
        completion(false);
    }
    void clearCookies() override { calls << "cookies"; }
    void clearAllPurchaseInfos() override { calls << "purchases"; }
    void getUserAccountInfo(std::function<void(int, const QJsonObject&)> completion) override {
        calls << "balance";
        completion(kUnavailable, {});
    }

    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
};

TEST(UserSession, TheNewUsersDataFollowsTheSwitchesOfTheAppInformation) {
    TestServer server;
    Outside outside;
    server.activateAs();
    EXPECT_EQ(outside.take(), QStringList{"purchases"});

    server.deliverSwitch("enableMiguBook", true);
    server.addAccount(kPhone, "abc123");
    outside.take();
    server.logIn(kPhone, "abc123");
    EXPECT_EQ(outside.take(), (QStringList{"cookies", "partner login", "purchases"}));

    for (const bool sellsChapters : {true, false}) {
        server.deliverSwitch("ischarge", sellsChapters);
        LifeCycle::enterBackground();
        outside.take();
        LifeCycle::enterForeground();
        settle();
        EXPECT_EQ(outside.take().contains("balance"), sellsChapters);
    }
}

TEST(UserSession, ALoginSurvivesARestartWithItsSessionOutOfTheFile) {
    launches({
        [] {
            TestServer server;
            server.activateAs();
            const QString token =
                server::OutsideTokens::issue("qq", "open-id", PLVAppSettings::sharedInstance().DeviceID());
            users().setAccessToken(token);
            users().user().nickName = "阿澄";
            // The profile says the birthday is empty, and says nothing of the picture: the one is sent, the other not.
            users().user().birthday = QString("");
            users().login({}, {}, PLVUserLoginStyle::QQ);
            settle();

            const server::Request sent = server.last(kLogin);
            EXPECT_EQ(sent.form["type"] + sent.form["tptype"] + sent.form["tpid"], "33" + token);
            for (const char* absent : {"account", "pwd", "headpic", "gender"})
                EXPECT_FALSE(sent.form.contains(absent)) << absent;
            ASSERT_TRUE(sent.form.contains("birthday"));
            EXPECT_EQ(sent.form["birthday"], "");
            EXPECT_EQ(sent.form["nickname"], "阿澄");

            users().user().gender = "2";
            LifeCycle::terminate();
        },
        [] {
            const PLVUserModel& user = users().user();
            EXPECT_TRUE(users().isLogin());
            EXPECT_EQ(users().loginStyle(), PLVUserLoginStyle::QQ);
            EXPECT_EQ(user.userId + user.nickName + user.gender, "9002阿澄2");
            EXPECT_EQ(users().thirdLoginInfo().size(), 1);
            ASSERT_FALSE(user.session.isEmpty());
            EXPECT_FALSE(readFile(recordPath())->contains(user.session.toUtf8()));
            EXPECT_FALSE(QFile::permissions(recordPath()) & (QFile::ReadGroup | QFile::ReadOther));
        },
    });
}

TEST(UserSession, EveryFailedLoginIsAnnouncedAndChangesNothing) {
    TestServer server;
    server.activateAs();
    server.addAccount(kPhone, "abc123");
    Witness witness;
    const auto attempt = [&](const QString& name, const QString& password) {
        users().login(name, password, PLVUserLoginStyle::Account);
        settle();
        step(400ms);
        EXPECT_EQ(users().userId(), "9001");
        EXPECT_FALSE(users().isLogin());
        return witness.take();
    };
    const QStringList general{"fail", localized("StringMoreLoginFail")};

    EXPECT_EQ(attempt("12345", "abc123"), general);
    EXPECT_EQ(server.count(kLogin), 0);
    EXPECT_EQ(attempt(kPhone, "wrong"), (QStringList{"fail 104", "账号或密码错误"}))
        << "the login screen explains the code, and the server's own words come beside it";
    EXPECT_EQ(attempt("a@b.cn", "").first(), "fail 103");
    EXPECT_EQ(server.last(kLogin).form["pwd"], "");

    for (const Response& reply : {Response{}, Response::error(500), Response::json({{"status", 200}}),
                                  Response::json({{"status", 200}, {"data", QJsonObject{{"userid", "../x"}}}})}) {
        server.reply(kLogin, reply);
        EXPECT_EQ(attempt(kPhone, "abc123"), general) << reply.body.toStdString();
    }

    Device::simulateFreeDiskSpace(99 << 20);
    EXPECT_EQ(attempt(kPhone, "abc123"), (QStringList{"fail", localized("StringUserLoginStorageNotAvaliable")}));
}

TEST(UserSession, ActivationRefusesBadIdsAndIsRepeatedWhenTheNetworkReturns) {
    TestServer server;
    for (const char* id : {"", "..", "a/b", "8000000"}) {
        server.reply(kActivate, Response::xml({{"UserInfo", {{"userId", id}}}}));
        std::optional<bool> result;
        users().activateUserWithCompletion(nullptr, [&](bool activated) { result = activated; });
        settle();
        EXPECT_EQ(result, false) << id;
    }

    Reachability::simulate(NetworkKind::None);
    Reachability::simulate(NetworkKind::Mobile4G);
    EXPECT_EVENTUALLY(users().userId() == "9001");
}

TEST(UserSession, ALateActivationDoesNotUndoALogin) {
    TestServer server;
    server.addAccount(kPhone, "abc123");
    server.hold(kActivate);
    users().activateUserWithCompletion();
    users().login(kPhone, "abc123", PLVUserLoginStyle::Account);
    ASSERT_EVENTUALLY(users().isLogin());

    server.release(kActivate);
    settle();
    EXPECT_EQ(users().userId(), "20001");
}

// Holds each balance read until the test answers it.
struct HeldAccounts : AccountInfoProvider {
    HeldAccounts() { connectPort<AccountInfoProvider>(this); }
    void getUserAccountInfo(std::function<void(int, const QJsonObject&)> completion) override {
        held << std::move(completion);
    }
    void answer(int read, double balance) {
        held[read](kSuccess, QJsonObject{{"userInfo", QJsonObject{{"balance", QString::number(balance)}}},
                                         {"beanInfo", QJsonObject{{"beanNum", "0"}}}});
    }
    QList<std::function<void(int, const QJsonObject&)>> held;
};

// Two reads cross on the way: the older answer, arriving last, does not take back the newer balance.
TEST(UserSession, ABalanceReadThatAnswersLateKeepsTheNewerBalance) {
    HeldAccounts accounts;
    UserWallet& wallet = users().wallet();
    QList<BalanceResult> results;
    for (int read = 0; read < 3; ++read)
        wallet.updateBalance(nullptr, [&](BalanceResult result) { results << result; });
    ASSERT_EQ(accounts.held.size(), 3);
    accounts.answer(1, 10);
    accounts.answer(0, 5);
    EXPECT_EQ(wallet.balance(), 10) << "the first read was asked before the second";
    accounts.answer(2, 20);
    EXPECT_EQ(wallet.balance(), 20);
    EXPECT_EQ(results, (QList<BalanceResult>{BalanceResult::Updated, BalanceResult::Updated, BalanceResult::Updated}));
}

TEST(UserSession, AFailedLogoutIsSentAgainUnlessTheUserHasComeBack) {
    TestServer server;
    server.addAccount(kPhone, "abc123");
    const auto logInAndFailToLogOut = [&] {
        server.logIn(kPhone, "abc123");
        server.fail(kLogout);
        logOut();
        EXPECT_FALSE(users().isLogin());
        EXPECT_EQ(UserDefaults::value("exitStype").toInt(), 1);
        server.clearReceived();
    };

    logInAndFailToLogOut();
    Reachability::simulate(NetworkKind::Mobile4G);
    settle();
    EXPECT_EQ(server.last(kLogout).form["exit_uid"], "20001");
    EXPECT_FALSE(UserDefaults::contains("ExitUserID"));

    logInAndFailToLogOut();
    server.logIn(kPhone, "abc123");
    Reachability::simulate(NetworkKind::WiFi);
    settle();
    EXPECT_EQ(server.count(kLogout), 0);
}

TEST(UserSession, OneAccountsDetailsNeverReachTheNext) {
    TestServer server;
    server.addAccount(kPhone, "abc123");
    server.logIn(kPhone, "abc123");
    users().wallet().setBalanceTo(50);

    ASSERT_TRUE(users().saveUserInfoWithDict({{"nickName", "改名"}}));
    EXPECT_EQ(users().user().mobile, kPhone);

    ASSERT_TRUE(users().saveUserInfoWithDict({{"userId", "77"}}));
    EXPECT_EQ(users().user().mobile + users().user().nickName + users().user().session, "");
    EXPECT_EQ(users().wallet().balance(), 0);
}

TEST(UserSession, TheCheckRefreshesTheProfileOrFindsTheLoginEnded) {
    TestServer server;
    const auto check = [] {
        std::optional<UserInfoResult> result;
        users().updateUserInfo(nullptr, [&](UserInfoResult answer) { result = answer; });
        settle();
        return result;
    };
    const QString id = server.addAccount(kPhone, "abc123", "小明");
    server.logIn(kPhone, "abc123");

    users().user().nickName = "stale";
    users().user().figureURL = "own.png";
    EXPECT_EQ(check(), UserInfoResult::Updated);
    EXPECT_EQ(users().user().nickName + users().user().figureURL, "小明own.png");

    const server::XmlElement accepted{"serverinfo", {{"state", "200"}}};
    server.reply(kCheck, Response::xml({accepted, accepted}));
    EXPECT_EQ(check(), UserInfoResult::BadReply);
    server.fail(kCheck);
    EXPECT_EQ(check(), UserInfoResult::RequestFailed);
    EXPECT_FALSE(users().shouldLogin());

    server.site()->accounts().logOutEverywhere(id);
    EXPECT_EQ(check(), UserInfoResult::IdentityFailure);
    EXPECT_TRUE(users().shouldLogin());
}

} // namespace
} // namespace pelio::test
