/*
 * Posts push-registration calls to the sandbox, each stamped with the client identity that
 * configure stored. Call configure first: until then the address and the identity are empty.
 */
#include "Platform/Services/PushKit.h"

#include "Platform/Services/Sandbox.h"
#include "Platform/System/Device.h"
#include "Platform/System/Log.h"
#include "Platform/System/Result.h"

namespace pelio::PushKit {
namespace {

QString serviceAddress;
QJsonObject identity;
bool logsErrors = true;

void call(const QString& name, QJsonObject arguments, std::function<void(bool)> completion = {}) {
    arguments["call"] = name;
    arguments["client"] = identity;
    // With an empty address nothing is sent and the call counts as refused at once, so it logs a
    // warning too unless errors were silenced.
    postToSandbox(serviceAddress, arguments, [name, completion](bool accepted) {
        if (!accepted && logsErrors)
            Log::warning("Push", name + " failed");
        complete(completion, accepted);
    });
}

} // namespace

void configure(const QString& address, const Client& client) {
    serviceAddress = address;
    identity = {{"appKey", client.appKey},
                {"deviceKind", client.deviceKind},
                {"gatewayEnvironment", client.gatewayEnvironment},
                {"networkEnvironment", client.networkEnvironment}};
}

void silenceRequestErrors() {
    logsErrors = false;
}

QString registerForRemoteNotifications() {
    // The identifier loses its hyphens and capitals: 1A2B-3C would become 1a2b3c. It is derived on
    // each call, not stored here.
    return serviceAddress.isEmpty() ? QString() : Device::vendorIdentifier().remove('-').toLower();
}

void uploadDeviceToken(const QString& token, std::function<void(bool)> completion) {
    call("uploadDeviceToken", {{"token", token}}, std::move(completion));
}

void bindAlias(const QString& userId) {
    call("bindAlias", {{"alias", userId}, {"userInfo", QJsonObject{{"UserID", userId}}}});
}

} // namespace pelio::PushKit
