#pragma once

#include <QString>

#include <functional>

// The push-registration service. Without an address it is not available and contacts nobody; with one (the local
// server's sandbox) each call is posted there. Main thread only.
namespace pelio::PushKit {

struct Client {
    QString appKey;
    QString deviceKind;
    // What the service's gateway and its network layer are set to; the service gives the numbers their meaning.
    int gatewayEnvironment = 0;
    int networkEnvironment = 0;
};

void configure(const QString& address, const Client& client);
// Keeps failed requests out of the log.
void silenceRequestErrors();

// This installation's token; empty while the service is not available.
QString registerForRemoteNotifications();
void uploadDeviceToken(const QString& token, std::function<void(bool)> completion);
void bindAlias(const QString& userId);

} // namespace pelio::PushKit
