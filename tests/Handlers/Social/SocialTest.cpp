/*
 * Runs logins, shares and WeChat payments through the Social bridge against sandboxes of the
 * services on the test server. A call returns whether the request has started; its result comes
 * later as notifications, which Outcomes records by name. The usual order in a test is to launch
 * the app, create Outcomes, choose with answerStandIns how the dialogs answer, make the call and
 * read settled(), which also moves time on. The requests the server received and the user's stored
 * data are checked after that.
 */
#include "Handlers/Social/Social.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/System/UserDefaults.h"
#include "server/Protocol.h"
#include "support/AppHarness.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pelio::test {
namespace {

const QString kWeChatExchange = "/sandbox/wechat/sns/oauth2/access_token";
const QString kWeChatProfile = "/sandbox/wechat/sns/userinfo";
const QString kQQProfile = "/sandbox/qq/user/get_simple_userinfo";
const QString kWeiboProfile = "/sandbox/weibo/2/users/show.json";
const QString kWeiboShorten = "/sandbox/weibo/2/short_url/shorten.json";

// Every outcome that the bridge tells, in the order told.
class Outcomes {
public:
    // Each handler carries its notification's own name, so a single list shows which outcomes
    // came, in what order and how often. A notification missing from this list goes unseen, and a
    // check for an empty result would not notice it.
    Outcomes() {
        for (const Notification<>* notification :
             {&kQQLoginSuccess, &kQQLoginFail, &kWBLoginSuccess, &kWBLoginFailed, &kWXLoginSuccess, &kWXLoginFailed,
              &kUpdateThirdUserinfo, &kFailedGetThirdUserinfo, &kShareSuccess, &kShareCancel, &kShareFail,
              &kThirdPartyPaySuccess, &kThirdPartyPayCancel, &kThirdPartyPayFail})
            notification->observe(&m_owner, [this, name = QString(notification->name)] { m_names.append(name); });
    }
    // Lets the stand-ins come back and the sandboxes answer.
    QStringList settled() {
        // One answer can set off the next request, as the WeChat token exchange does for the
        // profile, so time and events are moved on in several rounds, 2 seconds in all.
        for (int round = 0; round < 4; ++round) {
            step(500ms);
            settle();
        }
        // Hands over the names and empties the list, so a call tells what has come since the one
        // before it.
        return std::exchange(m_names, {});
    }

private:
    QObject m_owner;
    QStringList m_names;
};

// With "success", "cancel" or "failure" the dialogs answer by themselves; with an empty outcome
// they stay open for the test to tap. The choice holds until the next call.
void answerStandIns(const QString& outcome) {
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", outcome);
}

// Sums the requests to the three sandboxes, whatever their path; 0 means that nothing was sent to
// a service.
int socialCalls(App& app) {
    return app.server.count("/sandbox/qq/*") + app.server.count("/sandbox/weibo/*") +
           app.server.count("/sandbox/wechat/*");
}

PLVUserManager& users() {
    return PLVUserManager::sharedInstance();
}

// What a stand-in's dialog says: the request, and that it is only the sandbox of the service.
QString standInMessage(const QString& request, const char* serviceKey) {
    return request + "\n\n" + localized("StringSocialSandboxNote").arg(localized(serviceKey));
}

} // namespace

// In the second row the blanks and the closing slash of the host are dropped, so that the path's
// own slash is the only one between them. A host that names its scheme keeps it, with its port and
// path.
TEST(Social, AnAddressWithoutSchemeIsReachedOverHttpsAndAnEmptyHostReachesNothing) {
    const struct {
        QString host;
        QString url;
    } cases[] = {
        {"api.example.com", "https://api.example.com/sns/userinfo"},
        {" api.example.com/ ", "https://api.example.com/sns/userinfo"},
        {"http://127.0.0.1:8080/sandbox/wechat", "http://127.0.0.1:8080/sandbox/wechat/sns/userinfo"},
        {"", ""},
    };
    for (const auto& [host, url] : cases) {
        PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", host);
        EXPECT_EQ(Social::serviceUrl("weChatApiHost", "/sns/userinfo"), url) << host.toStdString();
    }

    // In a build that names no service, no client is there and nothing starts.
    App app;
    for (const char* key : {"qqApiHost", "weiboApiHost", "weChatApiHost"})
        PLVAppSettings::sharedInstance().setConfigValue(key, "");
    app.launch();
    Outcomes outcomes;
    // Were a request to start after all, it would now succeed and be recorded, which gives the
    // empty result below its meaning.
    answerStandIns("success");
    EXPECT_FALSE(Social::isMobileQQInstalled() || Social::isWeiBoInstalled() || Social::isWeiXinInstalled());
    EXPECT_FALSE(Social::loginWithQQOpenAPI());
    EXPECT_FALSE(Social::loginWithWeiBoOpenAPI());
    EXPECT_FALSE(Social::loginWithWeiXinOpenAPI());
    // The order carries a prepay id, so it is the missing service that stops it and not the check
    // for that id.
    EXPECT_FALSE(Social::rechargeWithWechatPayAPI({{"prepayId", "wx201"}}));
    EXPECT_TRUE(outcomes.settled().isEmpty());
    EXPECT_EQ(socialCalls(app), 0);

    // The login screen says so.
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=mine&action=login");
    ASSERT_TRUE(ui::waitForView("login.qq"));
    // The two services differ here: WeChat's button is left out, while QQ's stays and tells the
    // reader when tapped.
    EXPECT_FALSE(ui::find("login.wechat"));
    ui::settle();
    ui::tap("login.qq");
    EXPECT_TRUE(app.shows("StringSocialNotAvailable"));
    step(500ms);
    ui::screenshot("social-login-unavailable");
}

TEST(Social, ALoginAnswerThatNobodyAwaitsIsRefused) {
    App app;
    app.launch();
    Outcomes outcomes;
    const QString wechat = appConfig("weChatAppID");
    // The links use the app's own schemes and report success, so the one reason to refuse them is
    // that no request is open. The last two try WeChat's state check with an empty state and with
    // the name of the login function.
    const QString forged[] = {
        "tencent" + appConfig("qqAppID") + "://auth?result=0&access_token=abc&openid=INTRUDER",
        "wb" + appConfig("weiboAppKey") + "://auth?status=0&uid=1234567890&access_token=abc",
        wechat + "://auth?errCode=0&code=INTRUDER.1&state=",
        wechat + "://auth?errCode=0&code=INTRUDER.1&state=loginWithWeiXinOpenAPI",
    };
    for (const QString& link : forged)
        EXPECT_FALSE(Social::handleOpenURL(link)) << link.toStdString();
    // False also means that the link is not a login answer, as for this link into the app's own
    // pages.
    EXPECT_FALSE(Social::handleOpenURL("vadavizudid://internal?module=bookstore"));
    EXPECT_TRUE(outcomes.settled().isEmpty());
    EXPECT_EQ(socialCalls(app), 0);
    EXPECT_TRUE(users().accessToken().isEmpty());

    // While WeChat is awaited, an answer without this request's state is still not taken.
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=mine&action=login");
    ASSERT_TRUE(ui::waitForView("login.wechat"));
    ui::settle();
    ui::tap("login.wechat");
    EXPECT_TRUE(app.shows("StringSocialAuthoriseAllow"));
    // Posted as a link opened from outside while the dialog is still up. The count of 0 exchanges
    // shows that the code in it was not even tried.
    SystemEvents::kOpenLink.post(forged[3]);
    EXPECT_TRUE(outcomes.settled().isEmpty());
    EXPECT_EQ(app.server.count(kWeChatExchange), 0);

    // The refused link has not ended the wait: the real answer to the same request is still taken.
    ui::tap(localized("StringSocialAuthoriseAllow"));
    EXPECT_EQ(outcomes.settled(), (QStringList{"NotificationWXLoginSuccess", "NotificationUpdateThirdUserinfo"}));
    const server::Request exchange = app.server.last(kWeChatExchange);
    EXPECT_EQ(exchange.param("appid"), "wx4c19d07e2ba8f6d1");
    EXPECT_EQ(exchange.param("secret"), appConfig("weChatAppSecret"));
    EXPECT_EQ(exchange.param("grant_type"), "authorization_code");
    // Signing in goes on after the last notification, so this waits until the user is logged in
    // and the login screen has gone.
    EXPECT_EVENTUALLY(users().isLogin() && !ui::find("login.userName"));
    EXPECT_EQ(users().loginStyle(), PLVUserLoginStyle::WeChat);
    EXPECT_TRUE(users().user().nickName.startsWith("微信读者"));

    // The answer has been used up.
    SystemEvents::kOpenLink.post(forged[3]);
    EXPECT_TRUE(outcomes.settled().isEmpty());
}

// In every row the authorisation succeeds and a later reply is bad, so two notifications are due:
// the service's login success, then the failed profile. Name, picture and token must keep the
// values set before the row. The WeChat row without openid fails one step earlier than the others,
// at the token exchange.
TEST(Social, AProfileThatCannotBeReadLeavesTheUserAsTheyWereAndIsTold) {
    App app;
    app.launch();
    answerStandIns("success");
    Outcomes outcomes;
    const struct {
        const char* what;
        bool (*login)();
        QString path;
        server::Response reply;
        const char* authorised;
    } cases[] = {
        {"QQ failed", Social::loginWithQQOpenAPI, kQQProfile, server::Response::error(500),
         "NotificationQQLoginSuccess"},
        {"QQ refused", Social::loginWithQQOpenAPI, kQQProfile,
         server::Response::json({{"ret", 100016}, {"msg", "access token check failed"}}), "NotificationQQLoginSuccess"},
        {"QQ not JSON", Social::loginWithQQOpenAPI, kQQProfile, server::Response::html("<p>busy"),
         "NotificationQQLoginSuccess"},
        {"WeChat profile a list", Social::loginWithWeiXinOpenAPI, kWeChatProfile,
         server::Response::bytes("[]", "application/json"), "NotificationWXLoginSuccess"},
        {"WeChat grant without openid", Social::loginWithWeiXinOpenAPI, kWeChatExchange,
         server::Response::json({{"access_token", "abc"}}), "NotificationWXLoginSuccess"},
        {"Weibo refused", Social::loginWithWeiBoOpenAPI, kWeiboProfile, server::Response::json({{"error_code", 21332}}),
         "NotificationWBLoginSuccess"},
    };
    for (const auto& row : cases) {
        users().user().nickName = "原来的名字";
        users().user().figureURL = "https://example.com/a.png";
        users().setAccessToken("before");
        app.server.reply(row.path, row.reply);
        // True says no more than that the login has started; the bad reply shows up later, in the
        // outcomes.
        ASSERT_TRUE(row.login()) << row.what;
        EXPECT_EQ(outcomes.settled(), (QStringList{row.authorised, "NotificationFailedGetThirdUserinfo"})) << row.what;
        EXPECT_EQ(users().user().nickName, "原来的名字") << row.what;
        EXPECT_EQ(users().user().figureURL, "https://example.com/a.png") << row.what;
        EXPECT_EQ(users().accessToken(), "before") << row.what;
    }

    // Each authorisation asks for what the app needs of the account; Weibo's also names where the grant goes.
    const auto authorisation = [&](const QString& service) {
        // A body that is not a JSON object gives an empty object here, and the comparisons below
        // then fail.
        return QJsonDocument::fromJson(app.server.last("/sandbox/" + service + "/authorize").body).object();
    };
    EXPECT_EQ(authorisation("qq")["scope"], "get_simple_userinfo,add_share");
    EXPECT_EQ(authorisation("wechat")["scope"], "snsapi_userinfo");
    EXPECT_EQ(authorisation("weibo")["scope"], "all");
    EXPECT_EQ(authorisation("weibo")["redirect_uri"], appConfig("weiboRedirectURL"));
    // Two empty addresses would pass the comparison above as equal.
    EXPECT_FALSE(authorisation("weibo")["redirect_uri"].toString().isEmpty());

    // Drops the requests of the failed rounds, so that the profile request read below must come
    // from this login. The authorisations are read before this for the same reason.
    app.server.clearReceived();
    ASSERT_TRUE(Social::loginWithQQOpenAPI());
    EXPECT_EQ(outcomes.settled(), (QStringList{"NotificationQQLoginSuccess", "NotificationUpdateThirdUserinfo"}));
    EXPECT_TRUE(users().user().nickName.startsWith("QQ读者"));
    EXPECT_EQ(app.server.last(kQQProfile).param("oauth_consumer_key"), "207516934");
}

TEST(Social, AWeiboShareAuthorisesShortensAndKeepsTheTokenSecret) {
    App app;
    app.launch();
    Outcomes outcomes;
    const PLVShareObject share{.title = "三体", .shareURL = "https://books.example.com/bid/123/"};

    // A failed authorisation for a share is dropped without a word.
    answerStandIns("cancel");
    // No token is known yet, so the share begins with an authorisation. True is returned although
    // that is cancelled later, and nothing is kept from it: the next share has to authorise again.
    ASSERT_TRUE(Social::shareWithWeiBoOpenAPI(share));
    EXPECT_TRUE(outcomes.settled().isEmpty());

    answerStandIns("");
    ASSERT_TRUE(Social::shareWithWeiBoOpenAPI(share));
    ui::tap(localized("StringSocialAuthoriseAllow"));
    EXPECT_EQ(outcomes.settled(), QStringList{"NotificationWBLoginSuccess"});
    const server::Request shorten = app.server.last(kWeiboShorten);
    EXPECT_EQ(shorten.param("url_long"), share.shareURL);
    EXPECT_EQ(app.server.count(kWeiboProfile), 0) << "a share is no login";

    // The sandbox makes up the token, so the test takes it from the shorten request and compares
    // the stored one with that.
    const QString token = shorten.param("access_token");
    EXPECT_EQ(SecretStore::value("kCachedAnyUserSinaAccessToken"), token);
    EXPECT_FALSE(UserDefaults::contains("kCachedAnyUserSinaAccessToken"));

    // The stand-in shows what it is about to post: the title, then the short address.
    EXPECT_TRUE(ui::waitForView(localized("StringSocialShareSend")));
    // The sandbox's short address ends in the first 7 hex digits of the MD5 of the long address.
    // The share has no content, so a single blank parts title and address.
    EXPECT_TRUE(ui::isShown(standInMessage(
        "三体 " + app.server.url("/sandbox/weibo/t/" + server::md5Hex(share.shareURL).left(7)), "StringSocialWeibo")));
    ui::tap(localized("StringSocialShareSend"));
    EXPECT_EQ(outcomes.settled(), QStringList{"NotificationShareSuccess"});

    // With a token known the post goes straight out.
    answerStandIns("cancel");
    ASSERT_TRUE(Social::shareWithWeiBoOpenAPI(share));
    // There is no login notification this time, which shows that the stored token was used. A
    // cancelled post is told, unlike the cancelled authorisation at the start.
    EXPECT_EQ(outcomes.settled(), QStringList{"NotificationShareCancel"});
}

TEST(Social, SharesAndPaymentsTellTheirOutcomeAndARefusalIsReported) {
    App app;
    app.launch();
    Outcomes outcomes;
    const QImage cover(300, 150, QImage::Format_RGB32);
    const PLVShareObject share{
        .title = "  ", .content = "好书", .shareImage = cover, .shareURL = "https://b.example/1"};
    // The sandbox reports a payment only for an order that the payment server knows.
    server::Payments& payments = app.server.site()->payments();
    const QString prepayId = payments.createOutsideOrder("9001", "6", 600);
    QJsonObject order{{"partnerId", "1900"},       {"prepayId", prepayId},
                      {"package", "Sign=WXPay"},   {"nonceStr", "5K8264ILTKCH16CQ"},
                      {"timestamp", "1412000000"}, {"sign", "C380BEC2"}};
    // WeChat takes only a request that the payment server signed.
    answerStandIns("success");
    // The client takes the order, as its prepay id is there. The bad signature is found later and
    // ends in a failure, although the dialogs are set to succeed.
    ASSERT_TRUE(Social::rechargeWithWechatPayAPI(order));
    EXPECT_EQ(outcomes.settled(), QStringList{"NotificationThirdPartyPayFail"}) << "a made-up signature";
    // The seal is made over a text built from the order, so the order has to be filled in first.
    order["sign"] = payments.outsideOrderSeal(server::Payments::payRequestText(order));

    EXPECT_FALSE(Social::shareWithQQOpenAPI({.title = "无图"})) << "QZone needs a picture";
    EXPECT_FALSE(Social::rechargeWithWechatPayAPI({}));
    EXPECT_FALSE(Social::rechargeWithWechatPayAPI({{"partnerId", "1900"}, {"sign", "C380BEC2"}}))
        << "the client refuses an order without its prepay id";
    // A call that returns false is not followed by a notification; the return value is all the
    // caller gets.
    EXPECT_TRUE(outcomes.settled().isEmpty());

    const struct {
        const char* outcome;
        QStringList shares;
        QString pay;
    } cases[] = {
        {"success", {"NotificationShareSuccess", "NotificationShareSuccess"}, "NotificationThirdPartyPaySuccess"},
        {"cancel", {"NotificationShareCancel", "NotificationShareCancel"}, "NotificationThirdPartyPayCancel"},
        {"failure", {"NotificationShareFail", "NotificationShareFail"}, "NotificationThirdPartyPayFail"},
    };
    // Both shares start before the outcomes are read, hence two names in a row's list. The same
    // sealed order serves all three rows and the payment further down, so it can be paid again
    // after a success.
    for (const auto& [outcome, shares, pay] : cases) {
        answerStandIns(outcome);
        ASSERT_TRUE(Social::shareWithQQOpenAPI(share));
        ASSERT_TRUE(Social::shareWithWeiXinOpenAPI(share, true));
        EXPECT_EQ(outcomes.settled(), shares) << outcome;
        ASSERT_TRUE(Social::rechargeWithWechatPayAPI(order));
        EXPECT_EQ(outcomes.settled(), QStringList{pay}) << outcome;
    }

    // What the reader is asked to confirm.
    answerStandIns("");
    ASSERT_TRUE(Social::shareWithQQOpenAPI(share));
    // The share's title is two blanks, which QQ gets as "_"; content and address follow on lines
    // of their own.
    EXPECT_TRUE(ui::waitForView(standInMessage("_\n好书\nhttps://b.example/1", "StringSocialQQ")));
    ui::tap(localized("StringCommonCancel"));
    ASSERT_TRUE(Social::rechargeWithWechatPayAPI(order));
    EXPECT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_TRUE(ui::isShown(localized("StringSocialPayTitle")
                                .arg(localized("StringSocialSandboxName").arg(localized("StringSocialWeChat"))) +
                            "\n" + localized("StringSocialPayMessage").arg(prepayId)));
    ui::settle();
    ui::screenshot("social-pay");
    ui::tap(localized("StringSocialPayConfirm"));
    // The outcomes were not read after the share was cancelled, so its name comes first here,
    // followed by the payment's.
    EXPECT_EQ(outcomes.settled(), (QStringList{"NotificationShareCancel", "NotificationThirdPartyPaySuccess"}));
}

TEST(Social, PostsAndThumbnailsAreShapedForTheirService) {
    // With no short address the long one is posted, and with one the short takes its place. Parts
    // that are empty leave no blank behind: the last row is the bare address.
    const struct {
        PLVShareObject share;
        QString shortUrl;
        QString text;
    } posts[] = {
        {{.title = "三体", .shareURL = "https://b.example/1"}, "", "三体 https://b.example/1"},
        {{.title = "三体", .content = "好书", .shareURL = "https://b.example/1"},
         "https://t.example/x",
         "三体 好书 https://t.example/x"},
        {{.shareURL = "https://b.example/1"}, "", "https://b.example/1"},
    };
    for (const auto& [share, shortUrl, text] : posts)
        EXPECT_EQ(Social::weiboShareText(share, shortUrl), text);

    EXPECT_EQ(Social::triemQQShareString(" \n\t"), "_");
    EXPECT_EQ(Social::triemQQShareString(" 三体\n"), "三体");

    // The picture is scaled by one factor until both sides fit: 300x150 is halved to 150x75, and
    // 100x400 is scaled by 0.375 to 37.5x150, rounded to 38. One that fits already, such as
    // 150x120, keeps its size.
    EXPECT_EQ(Social::thumbImageWithImage(QImage(300, 150, QImage::Format_RGB32), {150, 150}).size(), QSize(150, 75));
    EXPECT_EQ(Social::thumbImageWithImage(QImage(100, 400, QImage::Format_RGB32), {150, 150}).size(), QSize(38, 150));
    EXPECT_EQ(Social::thumbImageWithImage(QImage(150, 120, QImage::Format_RGB32), {150, 150}).size(), QSize(150, 120));
}

} // namespace pelio::test
