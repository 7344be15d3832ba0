#include "server/OutsideTokens.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {

namespace {

// The sandboxes remember only which tokens have been used: each token names the account and the device that it was
// issued for, and when it runs out, with their signature (OutsideTokens), and is checked against the account that a
// call names. A WeChat code is exchanged once.
constexpr const char* kWeChatCode = "wechat code";

Response failure(int status, const QJsonObject& body) {
    Response response = Response::json(body);
    response.status = status;
    return response;
}

bool vouchesFor(const QString& service, const Request& request, const QString& id) {
    return !id.isEmpty() && OutsideTokens::idIn(service, request.param("access_token")) == id;
}

// The client on the device authorises as the account that is logged in to it there: the sandboxes take that to be
// the one of the device's id, as a real client's own login would be. What comes back is what the client hands to the
// app.
void addAuthorisation(Site& site, const QString& service,
                      std::function<QJsonObject(const QString& account, const QString& device)> grant) {
    site.route("/sandbox/" + service + "/authorize", [service, grant](Site&, const Request& request) {
        const QJsonObject call = QJsonDocument::fromJson(request.body).object();
        const QString device = call.value("device").toString();
        if (call.value("call") != "authorize" || device.isEmpty())
            return failure(400, {{"authorized", false}});
        return Response::json(grant(md5Hex(service + device).toUpper(), device));
    });
}

void addWeChat(Site& site) {
    addAuthorisation(site, "wechat", [](const QString& account, const QString& device) {
        return QJsonObject{{"code", OutsideTokens::issue(kWeChatCode, "o" + account.toLower(), device)}};
    });
    site.route("/sandbox/wechat/sns/oauth2/access_token", [](Site& site, const Request& request) {
        const std::optional<OutsideTokens::Vouched> code = OutsideTokens::check(kWeChatCode, request.param("code"));
        if (request.param("appid") != site.protocol().key("weChatAppID") ||
            request.param("secret") != site.protocol().key("weChatAppSecret") ||
            request.param("grant_type") != "authorization_code" || !code ||
            !OutsideTokens::useOnce(site.store(), *code))
            return Response::json({{"errcode", 40029}, {"errmsg", "invalid code"}});
        return Response::json({{"access_token", OutsideTokens::reissue("wechat", *code)},
                               {"expires_in", code->expiresAt - Clock::secondsSinceEpoch()},
                               {"openid", code->id},
                               {"scope", "snsapi_userinfo"}});
    });
    site.route("/sandbox/wechat/sns/userinfo", [](Site&, const Request& request) {
        const QString openId = request.param("openid");
        if (!vouchesFor("wechat", request, openId))
            return Response::json({{"errcode", 40001}, {"errmsg", "invalid credential"}});
        return Response::json({{"openid", openId}, {"nickname", "微信读者" + openId.right(4)}, {"headimgurl", ""}});
    });
    site.publishAddress("weChatApiHost", "/sandbox/wechat");
}

void addQQ(Site& site) {
    addAuthorisation(site, "qq", [](const QString& account, const QString& device) {
        return QJsonObject{{"openid", account}, {"access_token", OutsideTokens::issue("qq", account, device)}};
    });
    site.route("/sandbox/qq/user/get_simple_userinfo", [](Site& site, const Request& request) {
        const QString openId = request.param("openid");
        if (!vouchesFor("qq", request, openId) || request.param("oauth_consumer_key") != site.protocol().key("qqAppID"))
            return Response::json({{"ret", 100016}, {"msg", "access token check failed"}});
        return Response::json(
            {{"ret", 0}, {"msg", ""}, {"nickname", "QQ读者" + openId.right(4)}, {"figureurl_qq_2", ""}});
    });
    site.publishAddress("qqApiHost", "/sandbox/qq");
}

void addWeibo(Site& site) {
    addAuthorisation(site, "weibo", [](const QString& account, const QString& device) {
        const QString userId = QString::number(account.left(12).toULongLong(nullptr, 16) % 10'000'000'000ULL);
        return QJsonObject{{"uid", userId}, {"access_token", OutsideTokens::issue("weibo", userId, device)}};
    });
    const auto authorised = [](const Request& request) { return !request.param("access_token").isEmpty(); };
    site.route("/sandbox/weibo/2/users/show.json", [](Site&, const Request& request) {
        const QString userId = request.param("uid");
        if (!vouchesFor("weibo", request, userId))
            return failure(400, {{"error_code", 21332}, {"error", "invalid access token"}});
        return Response::json({{"id", userId.toLongLong()},
                               {"screen_name", "微博读者" + userId.right(4)},
                               {"name", "weibo" + userId},
                               {"avatar_large", ""},
                               {"profile_image_url", ""}});
    });
    site.route("/sandbox/weibo/2/short_url/shorten.json", [authorised](Site& site, const Request& request) {
        const QString longUrl = request.param("url_long");
        if (!authorised(request) || longUrl.isEmpty())
            return failure(400, {{"error_code", 21332}, {"error", "invalid access token"}});
        const QJsonObject url{{"url_short", site.url("/sandbox/weibo/t/" + md5Hex(longUrl).left(7))},
                              {"url_long", longUrl},
                              {"result", true}};
        return Response::json({{"urls", QJsonArray{url}}});
    });
    site.route("/sandbox/weibo/redirect", [](Site&, const Request&) {
        return Response::html("<!doctype html><meta charset=utf-8><title>Pelio</title><p>Pelio");
    });
    site.publishAddress("weiboApiHost", "/sandbox/weibo");
    site.publishAddress("weiboRedirectURL", "/sandbox/weibo/redirect");
}

} // namespace

// What the app's stand-in clients hand over as a share. The sandboxes keep nothing; a share without text is refused.
void addShares(Site& site) {
    for (const QString service : {"wechat", "qq", "weibo"}) {
        site.route("/sandbox/" + service + "/share", [](Site&, const Request& request) {
            const QJsonObject share = QJsonDocument::fromJson(request.body).object();
            if (share.value("call") != "share" || share.value("text").toString().isEmpty())
                return failure(400, {{"accepted", false}});
            return Response::json({{"accepted", true}});
        });
    }
}

// Sandboxes of QQ, Weibo and WeChat: the authorisation that their clients ask for, and the token exchange, profile and
// short-address calls that the app makes after the clients have come back to it.
void addSocialEndpoints(Site& site) {
    addWeChat(site);
    addQQ(site);
    addWeibo(site);
    addShares(site);
}

} // namespace pelio::server
