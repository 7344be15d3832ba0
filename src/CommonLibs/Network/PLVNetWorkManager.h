#pragma once

#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/RequestTypes.h"
#include "Platform/System/Notification.h"
#include "Platform/System/Result.h"

#include <QJsonObject>

namespace pelio {

enum class ReachabilityStatus { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

enum class NetworkDetailedStatus { None = 0, WiFi = 1, Mobile2G = 3, Mobile3G = 4, Mobile4G = 5 };

inline constexpr Notification<ReachabilityStatus> kNetworkReachabilityStatusDidChanged{
    "NotificationNetworkReachabilityStatusDidChanged"};

// The state of the network (safe on any thread), and plain GETs that need neither signature nor common parameters.
class PLVNetWorkManager {
public:
    static constexpr Duration kTimeout = 40s;

    // From now on every change posts kNetworkReachabilityStatusDidChanged. Further calls change nothing.
    static void startMonitoringReachabilityStatus();

    static bool isReachable();
    static bool isReachableViaWiFi();
    static NetworkDetailedStatus currentNetworkDetailedStatus();
    // The kind of network as the statistics number it: "4" Wi-Fi, "3" 4G, "2" 3G, "1" 2G, "0" none.
    static QString currentNetworkString();

    // The completion runs once, on a later turn of the main loop, unless the owner is gone. It may be empty. An
    // error's code is the HTTP status, or 0 when none arrived. Deleting the returned exchange cancels the transfer.
    static HttpExchange* get(const QString& url, const RequestParams& params, const QObject* owner,
                             std::function<void(const Result<QByteArray>&)> completion);
    // The same for a reply that must be a JSON object.
    static HttpExchange* getJson(const QString& url, const RequestParams& params, const QObject* owner,
                                 std::function<void(const Result<QJsonObject>&)> completion);
};

} // namespace pelio
