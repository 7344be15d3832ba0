#include "CommonLibs/Network/PLVNetWorkManager.h"

#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Platform/System/Reachability.h"

namespace pelio {

namespace {

ReachabilityStatus statusOf(NetworkKind kind) {
    if (kind == NetworkKind::None)
        return ReachabilityStatus::NotReachable;
    return kind == NetworkKind::WiFi ? ReachabilityStatus::ReachableViaWiFi : ReachabilityStatus::ReachableViaWWAN;
}

} // namespace

void PLVNetWorkManager::startMonitoringReachabilityStatus() {
    static bool isMonitoring = false;
    if (std::exchange(isMonitoring, true))
        return;

    Reachability::kChanged.observe(processOwner(),
                                   [](NetworkKind kind) { kNetworkReachabilityStatusDidChanged.post(statusOf(kind)); });
    Reachability::startMonitoring();
}

bool PLVNetWorkManager::isReachable() {
    return Reachability::current() != NetworkKind::None;
}

bool PLVNetWorkManager::isReachableViaWiFi() {
    return Reachability::current() == NetworkKind::WiFi;
}

NetworkDetailedStatus PLVNetWorkManager::currentNetworkDetailedStatus() {
    switch (Reachability::current()) {
    case NetworkKind::WiFi:
        return NetworkDetailedStatus::WiFi;
    case NetworkKind::Mobile2G:
        return NetworkDetailedStatus::Mobile2G;
    case NetworkKind::Mobile3G:
        return NetworkDetailedStatus::Mobile3G;
    case NetworkKind::Mobile4G:
        return NetworkDetailedStatus::Mobile4G;
    case NetworkKind::None:
        break;
    }
    return NetworkDetailedStatus::None;
}

QString PLVNetWorkManager::currentNetworkString() {
    switch (Reachability::current()) {
    case NetworkKind::WiFi:
        return "4";
    case NetworkKind::Mobile2G:
        return "1";
    case NetworkKind::Mobile3G:
        return "2";
    case NetworkKind::Mobile4G:
        return "3";
    case NetworkKind::None:
        break;
    }
    return "0";
}

HttpExchange* PLVNetWorkManager::get(const QString& url, const RequestParams& params, const QObject* owner,
                                     std::function<void(const Result<QByteArray>&)> completion) {
    const HttpCall call{.url = appendingQuery(withScheme(url), encodedQuery(params)), .timeout = kTimeout};
    return new HttpExchange(call, [answer = ownedBy(owner, std::move(completion))](HttpReply reply) {
        if (reply.isSuccess())
            answer(std::move(reply.body));
        else
            answer(Error{reply.status, reply.error});
    });
}

HttpExchange* PLVNetWorkManager::getJson(const QString& url, const RequestParams& params, const QObject* owner,
                                         std::function<void(const Result<QJsonObject>&)> completion) {
    return get(url, params, owner, [completion = std::move(completion)](const Result<QByteArray>& body) {
        if (!body)
            complete(completion, body.error());
        else if (const auto object = parseJsonObject(*body))
            complete(completion, *object);
        else
            complete(completion, Error{.message = "unreadable reply"});
    });
}

} // namespace pelio
