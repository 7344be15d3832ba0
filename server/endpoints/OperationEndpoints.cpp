// The operations of the shelf, the launch report, the activation report and the opening display.
//
// By default the shelf gets one banner over the books and one bar notice, in the app's language; nothing pops up on a
// first run, and there is no opening display until one is put into the store ("openingDisplay", "selfad").
#include "server/Site.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {
namespace {

constexpr qint64 kDay = 24 * 60 * 60;

QJsonObject parsed(const QString& json) {
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QJsonObject defaultOperations(const Site& site, const Request& request) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString start = QString::number(now - kDay);
    const QString end = QString::number(now + 365 * kDay);
    const QJsonObject banner{
        {"id", "b1"},
        {"position", "1_1"},
        {"type", "2"},
        {"jumpUrl", "100"},
        // The banner's words are part of its picture, so an English app gets a picture of its own.
        {"imgUrl", site.url(request.say("/operations/banner_top.png", "/operations/banner_top_en.png"))},
        {"title", request.say("本周推荐", "This week's pick")},
        {"startTime", start},
        {"endTime", end},
    };
    const QJsonObject notice{
        {"id", "n1"},
        {"type", "1"},
        {"position", "2"},
        {"content",
         request.say("书架上的书都能在 Wi-Fi 下离线阅读，打开书就会自动缓存后面的章节，出门在外也不怕没有网络。",
                     "Books on your shelf keep the next chapters while you read on Wi-Fi, so they go with "
                     "you where there is no network.")},
        {"startTime", start},
        {"endTime", end},
    };
    // The bar over the recharge offers.
    const QJsonObject rechargeNotice{
        {"id", "n5"},
        {"type", "1"},
        {"position", "5"},
        {"content", request.say("书豆一般即时到账；如未到账，请稍后在“我的”里刷新余额。",
                                "Beans usually arrive at once; if not, refresh your balance under Me a little later.")},
        {"startTime", start},
        {"endTime", end},
    };
    return {{"banner", QJsonArray{banner}}, {"notice", QJsonArray{notice, rechargeNotice}}};
}

// Signed in the clear; the reply is plain JSON with a numeric state.
Response operations(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"user_id", "soft_id", "resEncryptType", "timestamp"},
                                           "signOperations"))
        return Response::json({{"state", 302}, {"message", "bad signature"}});
    QJsonObject data = site.store().get("operations", "data");
    if (data.isEmpty())
        data = defaultOperations(site, request);
    return Response::json({{"state", 200}, {"message", ""}, {"data", data}});
}

// The launch report: "params" arrives scrambled and is signed in the clear. The state is text here.
Response launchConfig(Site& site, const Request& request) {
    if (!Protocol::wasScrambled(request, {"params"}) ||
        !site.protocol().hasValueSignature(request, {"params", "resEncryptType", "timestamp", "user_id"},
                                           "signLaunchConfig"))
        return site.protocol().scrambled({{"state", "302"}});
    QJsonObject data{{"locale", "CN"}};
    const QString idfa = parsed(request.param("params")).value("ad").toObject().value("idfa").toString();
    if (!idfa.isEmpty()) {
        data["ad"] = QJsonObject{{"idfa", idfa}};
        site.store().put("launch", request.param("imei"), {{"idfa", idfa}});
    }
    return site.protocol().scrambled({{"state", "200"}, {"data", data}});
}

// The activation report, signed like the launch report but with a constant of its own.
Response promotion(Site& site, const Request& request) {
    if (!Protocol::wasScrambled(request, {"params"}) ||
        !site.protocol().hasValueSignature(request, {"params", "resEncryptType", "timestamp", "user_id"},
                                           "signPromote"))
        return site.protocol().scrambled({{"state", 302}});
    const QJsonObject ad = parsed(request.param("params")).value("ad").toObject();
    if (ad.value("idfa").toString().isEmpty())
        return site.protocol().scrambled({{"state", 301}});
    site.store().put("promotion", request.param("imei"), ad);
    return site.protocol().scrambled({{"state", 200}, {"data", QJsonObject()}});
}

// The opening display: the digest of "params" is signed, not "params" itself. Entries newer than the app's list.
Response openingDisplay(Site& site, const Request& request) {
    const bool signedWell =
        Protocol::wasScrambled(request, {"params", "timestamp"}) && Protocol::hasFreshStamp(request) &&
        request.param("sign") == md5Hex(md5Hex(request.param("params")) + "1" + request.param("timestamp") +
                                        site.protocol().key("signOpeningDisplay"));
    if (!signedWell)
        return site.protocol().scrambled({{"state", 302}});
    const qint64 since =
        parsed(request.param("params")).value("selfad").toObject().value("updatetime").toString().toLongLong();
    QJsonObject selfad = site.store().get("openingDisplay", "selfad");
    QJsonArray newer;
    for (const QJsonValue& entry : selfad.value("infos").toArray())
        if (entry["updatetime"].toString().toLongLong() > since)
            newer.append(entry);
    selfad["infos"] = newer;
    return site.protocol().scrambled({{"state", 200}, {"data", QJsonObject{{"selfad", selfad}}}});
}

} // namespace

void addOperationEndpoints(Site& site) {
    site.route("/api/appinit", operations);
    site.route("/api/appinit/init", launchConfig);
    site.route("/api/appinit/replace", promotion);
    site.route("/api/appinit/appupdate", openingDisplay);
    site.serveFiles("/operations/", "server/operations");
}

} // namespace pelio::server
