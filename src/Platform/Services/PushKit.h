#pragma once

#include <QString>

#include <functional>

// The push-registration service. Without an address it is not available and contacts nobody; with one (the local
// server's sandbox) each call is posted there. Main thread only.
namespace pelio::PushKit {

void configure(const QString& address, const QString& appKey, const QString& deviceKind);
// Keeps failed requests out of the log.
void silenceRequestErrors();

// This installation's token; empty while the service is not available.
QString registerForRemoteNotifications();
void uploadDeviceToken(const QString& token, std::function<void(bool)> completion);
void bindAlias(const QString& userId);

} // namespace pelio::PushKit
