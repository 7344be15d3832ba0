// The app information, the addresses that lead the app here, and the books' covers.
#include "server/Site.h"

#include <QFileInfo>
#include <QJsonArray>

namespace pelio::server {

namespace {

constexpr const char* kWakeUpMessage = "书签还夹在上次那一页，回来接着读吧。";

void publishServers(Site& site) {
    for (const char* key :
         {"innerServer", "innerAccountServer", "innerBookServer", "innerBookMarkServer", "innerNoticeServer",
          "innerFontsServer", "innerSpendServer", "innerCouponServer", "innerBSCommentServer", "innerPayServer"})
        site.publishAddress(key);

    site.setAppInfo("serverlist", "book", QJsonObject{{"main", site.url()}});
    for (const char* list : {"content", "account", "bookmark"})
        site.setAppInfo("serverlist", list, QJsonArray{site.url()});
}

void publishSwitches(Site& site) {
    // The login screen offers registration only while the release switch is off.
    site.setAppInfo("configinfo", "isRelease", false);
    site.setAppInfo("configinfo", "ischarge", true);
    site.setAppInfo("configinfo", "allowVisitor", true);
    // Memberships and the sign-in game are switched on by the standalone server.
    site.setAppInfo("configinfo", "monthly", false);
    site.setAppInfo("configinfo", "isSpportSignIn", false);

    site.setAppInfo("pushConf", "backgroundFetchPelio", true);
    site.setAppInfo("pushConf", "localUpdatePushCount", "3");
    site.setAppInfo("pushConf", "wakeUpInterval", "7");
    site.setAppInfo("pushConf", "wakeUpMessage", kWakeUpMessage);
}

Response appInfo(Site& site, const Request& request) {
    QJsonObject data = site.appInfo();
    if (request.param("updateLocale") == "1")
        data["locale"] = "CN";
    // The reminder that the app shows after a week away, in the reader's language unless one was set.
    QJsonObject push = data["pushConf"].toObject();
    if (request.readsEnglish() && push["wakeUpMessage"] == kWakeUpMessage) {
        push["wakeUpMessage"] = "Your bookmark is still where you left off. Come back and read on.";
        data["pushConf"] = push;
    }
    return Response::json({{"state", 200}, {"data", data}});
}

Response cover(Site& site, const Request& request) {
    const Book* book = site.library().find(QFileInfo(request.path).completeBaseName());
    return book ? Response::file(book->coverFile) : Response::error(404);
}

} // namespace

void addCoreEndpoints(Site& site) {
    publishServers(site);
    publishSwitches(site);
    site.route("/api/appinfo", appInfo);
    site.route("/covers/*", cover);
}

} // namespace pelio::server
