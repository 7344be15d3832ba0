#pragma once

#include "CommonLibs/Network/RequestTypes.h"

#include <functional>

namespace pelio {

// What every call of the payment module carries: app version, device id and serial, the user, the server to post to
// and, on the recharge side, the recharge type. A key whose source has no value is left out.
RequestParams purchaseSharedParams(bool isRecharge);

// Sends every stored store receipt to the payment server again, at launch and on each return to the foreground.
namespace PLVRechargeManager {

// The completion, which may be empty, gets the module's code and the receipts left (or stored, without a network).
void retryFailedReceipt(std::function<void(int code, int count)> completion = {});

} // namespace PLVRechargeManager

} // namespace pelio
