#include "server/Site.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {

namespace {

// The sandboxes mint their tokens from what they know, so that they need remember nothing: a token is the digest of
// the account it belongs to and a constant of the service.
QString tokenFor(const QString& account, const QString& constant) {
    return md5Hex(account + ":" + constant);
}

Response failure(int status, const QJsonObject& body) {
    Response response = Response::json(body);
    response.status = status;
    return response;
}

void addWeChat(Site& site) {
    // The code that the client hands over is "account.nonce".
    site.route("/sandbox/wechat/sns/oauth2/access_token", [](Site& site, const Request& request) {
        const QString account = request.param("code").section('.', 0, 0);
        if (request.param("appid") != site.protocol().key("weChatAppID") ||
            request.param("secret") != site.protocol().key("weChatAppSecret") ||
            request.param("grant_type") != "authorization_code" || account.isEmpty())
            return Response::json({{"errcode", 40029}, {"errmsg", "invalid code"}});
        const QString openId = "o" + account.toLower();
        return Response::json({{"access_token", tokenFor(openId, site.protocol().key("weChatAppSecret"))},
                               {"expires_in", 7200},
                               {"openid", openId},
                               {"scope", "snsapi_userinfo"}});
    });
    site.route("/sandbox/wechat/sns/userinfo", [](Site& site, const Request& request) {
        const QString openId = request.param("openid");
        if (openId.isEmpty() ||
            request.param("access_token") != tokenFor(openId, site.protocol().key("weChatAppSecret")))
            return Response::json({{"errcode", 40001}, {"errmsg", "invalid credential"}});
        return Response::json({{"openid", openId}, {"nickname", "微信读者" + openId.right(4)}, {"headimgurl", ""}});
    });
    site.publishAddress("weChatApiHost", "/sandbox/wechat");
}

void addQQ(Site& site) {
    site.route("/sandbox/qq/user/get_simple_userinfo", [](Site& site, const Request& request) {
        const QString openId = request.param("openid");
        if (openId.isEmpty() || request.param("access_token").isEmpty() ||
            request.param("oauth_consumer_key") != site.protocol().key("qqAppID"))
            return Response::json({{"ret", 100016}, {"msg", "access token check failed"}});
        return Response::json(
            {{"ret", 0}, {"msg", ""}, {"nickname", "QQ读者" + openId.right(4)}, {"figureurl_qq_2", ""}});
    });
    site.publishAddress("qqApiHost", "/sandbox/qq");
}

void addWeibo(Site& site) {
    const auto authorised = [](const Request& request) { return !request.param("access_token").isEmpty(); };
    site.route("/sandbox/weibo/2/users/show.json", [authorised](Site&, const Request& request) {
        const QString userId = request.param("uid");
        if (!authorised(request) || userId.isEmpty())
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

// Sandboxes of QQ, Weibo and WeChat: the token exchange, profile and short-address calls that the app makes after
// their clients have come back to it.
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

void addSocialEndpoints(Site& site) {
    addWeChat(site);
    addQQ(site);
    addWeibo(site);
    addShares(site);
}

} // namespace pelio::server
