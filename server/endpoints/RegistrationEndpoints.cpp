// Security codes, registration, and new passwords. A code goes to the console in place of a text message. Messages
// are in the app's language.
#include "server/Site.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace pelio::server {

namespace {

constexpr const char* kCodes = "securityCodes";
constexpr const char* kRegister = "1001";
constexpr const char* kReset = "1003";

constexpr qint64 kCodeLifetime = 10 * 60;
constexpr qint64 kSendWindow = 60 * 60;
constexpr int kSendsPerWindow = 5;
constexpr int kWrongChecksAllowed = 5;

enum State {
    kAccepted = 200,
    kMalformed = 101,
    kBadSignature = 102,
    kCodeInvalid = 204,
    kCodeWrong = 205,
    kCodeExhausted = 206,
    kTooManySends = 207,
    kNumberTaken = 305,
    kNotLoggedIn = 401,
};

// The outcome of a change of password by the old one: under state "1".
constexpr const char* kChanged = "100";
constexpr const char* kOldPasswordWrong = "90";
constexpr const char* kChangeRefused = "80";

qint64 now() {
    return QDateTime::currentSecsSinceEpoch();
}

Response reply(State state, const QString& message = {}, const QList<XmlElement>& more = {}) {
    QList<XmlElement> elements{{"serverinfo", {{"state", QString::number(state)}, {"message", message}}}};
    return Response::xml(elements + more);
}

Response changeReply(const QString& code, const QString& message) {
    return Response::xml({{"serverinfo", {{"state", "1"}, {"message", message}}}, {"item", {{"code", code}}}});
}

bool isPhoneNumber(const QString& text) {
    static const QRegularExpression pattern("^1\\d{10}$");
    return pattern.match(text).hasMatch();
}

QString codeId(const QString& purpose, const QString& phone) {
    return purpose + ':' + phone;
}

// A number that has been sent no code, or one that is older than its lifetime, has no valid code.
enum class CodeCheck { Valid, Invalid, Wrong, Exhausted };

CodeCheck checkCode(Site& site, const QString& purpose, const QString& phone, const QString& code) {
    QJsonObject stored = site.store().get(kCodes, codeId(purpose, phone));
    if (stored["code"].toString().isEmpty() || now() - stored["sentAt"].toInteger() > kCodeLifetime)
        return CodeCheck::Invalid;
    if (stored["wrongChecks"].toInt() >= kWrongChecksAllowed)
        return CodeCheck::Exhausted;
    if (stored["code"].toString() == code)
        return CodeCheck::Valid;

    const int wrongChecks = stored["wrongChecks"].toInt() + 1;
    stored["wrongChecks"] = wrongChecks;
    site.store().put(kCodes, codeId(purpose, phone), stored);
    return wrongChecks >= kWrongChecksAllowed ? CodeCheck::Exhausted : CodeCheck::Wrong;
}

// A code serves one registration or reset.
void useUpCode(Site& site, const QString& purpose, const QString& phone) {
    QJsonObject stored = site.store().get(kCodes, codeId(purpose, phone));
    stored.remove("code");
    site.store().put(kCodes, codeId(purpose, phone), stored);
}

Response sendCode(Site& site, const Request& request, const QString& purpose, const QString& phone) {
    const bool hasAccount = site.accounts().findByName(phone).has_value();
    if (purpose == kRegister && hasAccount)
        return reply(kNumberTaken, request.say("该手机号已注册", "This number is already registered"));
    if (purpose == kReset && !hasAccount)
        return reply(kNumberTaken, request.say("该手机号尚未注册", "This number is not registered"));

    QJsonObject stored = site.store().get(kCodes, codeId(purpose, phone));
    QJsonArray recentSends;
    for (const QJsonValue sent : stored["sends"].toArray()) {
        if (now() - sent.toInteger() < kSendWindow)
            recentSends.append(sent);
    }
    if (recentSends.size() >= kSendsPerWindow)
        return reply(kTooManySends,
                     request.say("获取验证码过于频繁，请稍后再试", "Too many codes asked for; please try again later"));

    const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
    recentSends.append(now());
    stored = {{"code", code}, {"sentAt", now()}, {"wrongChecks", 0}, {"sends", recentSends}};
    site.store().put(kCodes, codeId(purpose, phone), stored);
    site.announce(request
                      .say(QString("[短信] %1 的验证码是 %2，10 分钟内有效"),
                           QString("[SMS] The code for %1 is %2, good for 10 minutes"))
                      .arg(phone, code));
    return reply(kAccepted, request.say("验证码已发送", "The code has been sent"));
}

Response codes(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request))
        return reply(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    const QString phone = request.param("phone");
    const QString purpose = request.param("type");
    if (!isPhoneNumber(phone) || (purpose != kRegister && purpose != kReset))
        return reply(kMalformed, request.say("请求参数有误", "The request is incomplete"));

    if (request.param("interface") == "send")
        return sendCode(site, request, purpose, phone);
    if (request.param("interface") != "check")
        return reply(kMalformed, request.say("请求参数有误", "The request is incomplete"));

    switch (checkCode(site, purpose, phone, request.param("captcha"))) {
    case CodeCheck::Valid:
        return reply(kAccepted);
    case CodeCheck::Invalid:
        return reply(kCodeInvalid, request.say("验证码已失效", "The code has expired"));
    case CodeCheck::Wrong:
        return reply(kCodeWrong, request.say("验证码错误", "The code is wrong"));
    case CodeCheck::Exhausted:
        break;
    }
    return reply(kCodeExhausted, request.say("验证码错误次数过多", "Too many wrong codes"));
}

Response registerAccount(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request))
        return reply(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    const QString phone = request.param("account");
    const QString digest = request.param("password");
    if (request.param("type") != "1" || !isPhoneNumber(phone) || digest.isEmpty() || request.param("imei").isEmpty())
        return reply(kMalformed, request.say("请求参数有误", "The request is incomplete"));
    if (site.accounts().findByName(phone))
        return reply(kNumberTaken, request.say("该手机号已注册", "This number is already registered"));
    if (checkCode(site, kRegister, phone, request.param("vcode")) != CodeCheck::Valid)
        return reply(kCodeInvalid,
                     request.say("验证码已失效，请重新获取", "The code has expired; please ask for a new one"));

    Account account = site.accounts().create();
    account.phone = phone;
    // The same four digits in either language, within the nickname rule's eight characters.
    account.nickName = (request.readsEnglish() ? "User" : "读者") + phone.right(4);
    account.setPassword(digest);
    site.accounts().save(account);
    useUpCode(site, kRegister, phone);

    const QString session = site.accounts().logIn(request.param("imei"), account.id, request.param("sn"));
    const Fields profile{{"userId", account.id},
                         {"nickName", account.nickName},
                         {"gender", account.gender},
                         {"mobile", phone},
                         {"session", session}};
    return reply(kAccepted, request.say("注册成功", "Registered"), {{"UserInfo", profile}});
}

Response resetPassword(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request))
        return reply(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    const QString phone = request.param("phone");
    const QString digest = request.param("password");
    if (!isPhoneNumber(phone) || digest.isEmpty())
        return reply(kMalformed, request.say("请求参数有误", "The request is incomplete"));
    auto account = site.accounts().findByName(phone);
    if (!account)
        return reply(kNumberTaken, request.say("该手机号尚未注册", "This number is not registered"));
    if (checkCode(site, kReset, phone, request.param("vcode")) != CodeCheck::Valid)
        return reply(kCodeExhausted,
                     request.say("验证码已失效，请重新获取", "The code has expired; please ask for a new one"));

    account->setPassword(digest);
    site.accounts().save(*account);
    useUpCode(site, kReset, phone);
    // Whoever knew the old password is out, but the reader who has just proved to own the number stays in.
    site.accounts().logOutEverywhere(account->id, request.param("imei"));
    return reply(kAccepted, request.say("密码已重置", "The password has been reset"));
}

// Only the user who is logged in on the device, with the serial of that login, changes its own password.
Response changePassword(Site& site, const Request& request) {
    if (!site.protocol().hasAccountKey(request))
        return reply(kBadSignature, request.say("请求校验失败", "The request could not be verified"));

    const auto caller = site.accounts().signedInAs(request.param("imei"), request.param("sn"), request.param("userid"));
    if (!caller)
        return reply(kNotLoggedIn, request.say("请先登录", "Please log in first"));
    if (request.param("pwd_new").isEmpty())
        return changeReply(kChangeRefused, request.say("新密码不能为空", "The new password cannot be empty"));
    if (!caller->hasPassword(request.param("pwd_old")))
        return changeReply(kOldPasswordWrong, request.say("原密码错误", "The old password is wrong"));

    Account account = *caller;
    account.setPassword(request.param("pwd_new"));
    site.accounts().save(account);
    return changeReply(kChanged, request.say("密码已修改", "The password has been changed"));
}

} // namespace

void addRegistrationEndpoints(Site& site) {
    site.route("/appapi/ppuser/ios/ppuser_app_vcode.php", codes);
    site.route("/appapi/ppuser/ios/ppuser_app_reg.php", registerAccount);
    site.route("/appapi/ppuser/ios/ppuser_app_mobile_backpwd.php", resetPassword);
    site.route("/appapi/ppuser/ios/ppuser_upd_pwd_server.php", changePassword);
}

} // namespace pelio::server
