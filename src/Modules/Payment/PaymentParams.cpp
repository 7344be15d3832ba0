/*
 * Collects the parameters common to payment calls from the app settings, the current user and the
 * SDK's hosts, and uses them to send stored receipts again.
 */
#include "Modules/Payment/PaymentParams.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PelioPaySDK.h"

namespace pelio {

RequestParams purchaseSharedParams(bool isRecharge) {
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params;
    // Settings and user are read anew on each call, so a change of user shows in the next request.
    const auto put = [&params](const QString& key, const QString& value) {
        if (!value.isEmpty())
            params[key] = value;
    };
    put("appVer", settings.innerVersion());
    put("imei", settings.DeviceID());
    put("sn", settings.simulatedSN());
    put("user_id", PLVUserManager::sharedInstance().userId());
    if (isRecharge) {
        put("host", PelioPayUtil::payHost());
        params["rechargeType"] = "1";
    } else {
        put("host", PelioPayUtil::spendHost());
    }
    return params;
}

namespace PLVRechargeManager {

void retryFailedReceipt(std::function<void(int code, int count)> completion) {
    PelioPaySDK::retryFailedReceiptWithParams(purchaseSharedParams(true), [completion](int code, int count) {
        // Calling an empty std::function throws, and the completion is optional, hence the test.
        if (completion)
            completion(code, count);
    });
}

} // namespace PLVRechargeManager

} // namespace pelio
