/*
 * Posts one start call carrying the app id; the outcome is not reported back.
 */
#include "Platform/Services/HotFix.h"

#include "Platform/Services/Sandbox.h"

namespace pelio::HotFix {

void start(const QString& address, const Credentials& credentials) {
    postToSandbox(address, {{"call", "start"}, {"appId", credentials.appId}});
}

} // namespace pelio::HotFix
