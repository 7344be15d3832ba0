// Activation, login, the check of a login, and logout.
#include "server/OutsideTokens.h"
#include "server/ReaderText.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"

#include <QJsonArray>

namespace pelio::server {

namespace {

// These go out as numbers in JSON and as text in the XML "serverinfo" element, so the values are
// part of the protocol with the app.
enum Status {
    kAccepted = 200,
    kBadRequest = 101,
    kBadSignature = 102,
    kUnknownAccount = 103,
    kWrongPassword = 104,
    kTooManyTries = 105,
    kOutsideAccountUnverified = 106,
};

XmlElement serverInfo(Status status) {
    return {"serverinfo", {{"state", QString::number(status)}}};
}

Response jsonStatus(Status status, const QString& message) {
    return Response::json({{"status", status}, {"message", message}});
}

// The check for the two XML requests. A missing device id is reported as a bad request before the
// key is looked at.
Status checkDeviceRequest(Site& site, const Request& request) {
    if (request.param("imei").isEmpty())
        return kBadRequest;
    return site.protocol().hasAccountKey(request) ? kAccepted : kBadSignature;
}

// Whether "md5_key" is the digest of the listed values in that order, the account constant and the time stamp.
bool hasMd5Key(Site& site, const Request& request, const QStringList& names) {
    // The values are joined without separators, so the list must follow the order the app signs
    // in. For logOut the digest is taken over exit_uid, imei, sn, out_timestamp, the account
    // constant and timestamp.
    QString signedText;
    for (const QString& name : names)
        signedText += request.param(name);
    return !request.param("imei").isEmpty() && Protocol::hasFreshStamp(request) &&
           request.param("md5_key") ==
               md5Hex(signedText + site.protocol().key("signAccount") + request.param("timestamp"));
}

Response activate(Site& site, const Request& request) {
    if (const Status status = checkDeviceRequest(site, request); status != kAccepted)
        return Response::xml({serverInfo(status)});

    const Account visitor = site.accounts().visitorOf(request.param("imei"), request.param("sn"));
    return Response::xml({serverInfo(kAccepted), {"UserInfo", {{"userId", visitor.id}}}});
}

Response checkUser(Site& site, const Request& request) {
    // This address also serves balance reads. When balanceRead has an answer it is sent as it is,
    // and the checks below are not run for it; nullopt means an ordinary login check.
    if (std::optional<Response> balance = balanceRead(site, request))
        return *balance;
    if (const Status status = checkDeviceRequest(site, request); status != kAccepted)
        return Response::xml({serverInfo(status)});

    // The session and the phone number go only to the device that logged in, asking for its own user.
    const QString device = request.param("imei");
    const auto account = site.accounts().signedInAs(device, request.param("sn"), request.param("user_id"));
    // Not being logged in is no error: the request is accepted with 200, and "Validate" carries
    // state 0 without any "UserInfo".
    if (!account)
        return Response::xml({serverInfo(kAccepted), {"Validate", {{"state", "0"}}}});

    const Fields profile{{"userId", account->id},
                         {"nickName", account->nickName},
                         {"gender", account->gender},
                         {"headpic", account->avatarUrl},
                         {"mobile", account->phone},
                         {"email", account->email},
                         {"session", site.accounts().sessionOf(device)}};
    return Response::xml({serverInfo(kAccepted), {"Validate", {{"state", "1"}}}, {"UserInfo", profile}});
}

// The common end of both kinds of login. It starts the session for the device and trusts its
// caller to have verified the account, so call it only after the password or the outside token has
// been checked.
Response admit(Site& site, const Request& request, const Account& account) {
    QJsonArray bindings;
    // Only the names of the linked platforms are listed; the outside ids stay on the server.
    for (const QString& platform : account.outsideIds.keys())
        bindings.append(QJsonObject{{"tptype", platform}});

    const QJsonObject data{{"userid", account.id},
                           {"nickname", account.nickName},
                           {"headpic", account.avatarUrl},
                           {"email", account.email},
                           {"mobile", account.phone},
                           {"birthday", account.birthday},
                           {"gender", account.gender},
                           {"three_info", bindings},
                           {"session", site.accounts().logIn(request.param("imei"), account.id, request.param("sn"))}};
    return Response::json({{"status", kAccepted}, {"message", request.say("登录成功", "Logged in")}, {"data", data}});
}

// The first login with an outside account makes an account here. "tpid" is the token that the platform's sandbox
// gave for the account, on this device, a few minutes ago at most; its id alone logs nobody in, and the token serves
// one login.
Response logInWithOutsideAccount(Site& site, const Request& request) {
    const QString platform = request.param("tptype");
    if (platform.isEmpty() || request.param("tpid").isEmpty())
        return jsonStatus(kBadRequest, request.say("缺少第三方账号", "No outside account given"));
    const QString service = OutsideTokens::serviceOfLoginType(platform);
    // A platform that maps to no service is refused like a bad token, without asking for a check.
    const std::optional<OutsideTokens::Vouched> vouched =
        service.isEmpty() ? std::nullopt : OutsideTokens::check(service, request.param("tpid"));
    // The order counts: useOnce comes last, so a token sent from another device is refused before
    // it is used up.
    if (!vouched || vouched->device != OutsideTokens::deviceTag(request.param("imei")) ||
        !OutsideTokens::useOnce(site.store(), *vouched))
        return jsonStatus(kOutsideAccountUnverified,
                          request.say("第三方账号未能验证", "The outside account could not be verified"));
    const QString& outsideId = vouched->id;

    // A known outside account logs in as it stands. The nickname, picture, birthday and gender in
    // the request are used only when the account is made, so later logins do not overwrite the
    // profile.
    auto account = site.accounts().findByOutsideId(platform, outsideId);
    if (!account) {
        account = site.accounts().create();
        account->outsideIds.insert(platform, outsideId);
        account->nickName = fittedNickName(request.param("nickname"));
        account->avatarUrl = pictureAddress(request.param("headpic"));
        account->birthday = profileField(request.param("birthday"));
        account->gender = profileField(request.param("gender"));
        // The fields above were set on a local copy, so without this the link to the outside
        // account would not be stored and the next login would not find it.
        site.accounts().save(*account);
    }
    return admit(site, request, *account);
}

Response logIn(Site& site, const Request& request) {
    // This one digest serves every login type, so the password and outside account names are all
    // in it, whichever of them the type uses.
    if (!hasMd5Key(site, request, {"user_id", "imei", "sn", "account", "pwd", "type", "tptype", "tpid"}))
        return jsonStatus(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    const QString type = request.param("type");
    if (type == "3")
        return logInWithOutsideAccount(site, request);

    const QString name = request.param("account");
    // The type must agree with the form of the name: "2" when it contains "@", otherwise "1". A
    // name with "@" sent as type "1" is refused, and so is any unknown type. This comes before the
    // throttle, so it does not count as a failed try.
    if (type != (name.contains(u'@') ? "2" : "1"))
        return jsonStatus(kBadRequest,
                          request.say("账号格式不正确", "The account is not a phone number or an e-mail address"));

    LoginThrottle& throttle = site.loginThrottle();
    // The arrival time is preferred and the clock fills in when none was set. The same moment
    // serves the throttle's check and the failure noted below.
    const qint64 now = request.receivedAt > 0 ? request.receivedAt : Clock::secondsSinceEpoch();
    // Asked before the password is compared, so a blocked caller is turned away even with the
    // right one.
    if (!throttle.allows(name, request.peer, now))
        return jsonStatus(kTooManyTries,
                          request.say("尝试次数过多，请稍后再试", "Too many tries; please try again later"));

    const auto account = site.accounts().findByName(name);
    if (!account || !account->hasPassword(request.param("pwd"))) {
        // An unknown name counts as a failure too, so guessing at names is slowed down like
        // guessing at passwords.
        throttle.noteFailure(name, request.peer, now);
        return jsonStatus(account ? kWrongPassword : kUnknownAccount,
                          request.say("账号或密码错误", "Wrong account or password"));
    }
    // Outside logins return earlier and never reach the throttle; only a correct password gets
    // here.
    throttle.noteSuccess(name, request.peer);
    return admit(site, request, *account);
}

Response logOut(Site& site, const Request& request) {
    if (!hasMd5Key(site, request, {"exit_uid", "imei", "sn", "out_timestamp"}))
        return jsonStatus(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    // The device and the user are both passed on, and the answer is the same whether or not that
    // user was logged in there.
    site.accounts().logOut(request.param("imei"), request.param("exit_uid"));
    return jsonStatus(kAccepted, request.say("已退出", "Logged out"));
}

} // namespace

void addLoginEndpoints(Site& site) {
    site.route("/appapi/ppuser/ios/ppuser_app_getuserid.php", activate);
    site.route("/appapi/ppuser/ios/ppuser_app_imeisn2userid.php", checkUser);
    site.route("/appapi/login_server/ios/app_public_login_server.php", logIn);
    site.route("/appapi/login_server/ios/app_login_out_server.php", logOut);
}

} // namespace pelio::server
