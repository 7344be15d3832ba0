// Takes the app's usage log, and keeps no more of it than a count for each page and click.

#include "server/Site.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::server {
namespace {

Response receiveLog(Site& site, const Request& request) {
    if (!request.form.contains("log") || request.param("imei").isEmpty())
        return Response::error(400);

    // A log that cannot be read is accepted too; the app would send it again for ever.
    const QJsonArray records = QJsonDocument::fromJson(request.param("log").toUtf8())["app"].toArray();
    QJsonObject counts = site.store().get("statistics", "counts");
    for (const QJsonValue& record : records) {
        const QString name = record["ck_rg"].toString(record["pg"].toString());
        counts.insert(name, counts.value(name).toInteger() + 1);
    }
    site.store().put("statistics", "counts", counts);
    return Response::json({{"state", 200}});
}

} // namespace

void addStatisticsEndpoints(Site& site) {
    site.route("/stat/log", receiveLog);
    site.publishAddress("innerKQServer", "/stat/log");
}

} // namespace pelio::server
