/*
 * Puts together what the launch report sends: the identifiers and the time are gathered into one
 * map, and the signature worked out from that map joins it last.
 */
#include "App/Launch/PLVLaunchConfigRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVLaunchConfigManager.h"

namespace pelio {

RequestParams PLVLaunchConfigRequest::requestArgument() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params{
        {"params", PLVLaunchConfigManager::manager().paramsValue()},
        {"user_id", PLVUserManager::sharedInstance().userId()},
        {"timestamp", timeStampStr()},
        {"imei", settings.DeviceID()},
        {"sn", settings.simulatedSN()},
    };
    // The signature is taken while the map has no "sign" entry, so it never covers itself.
    params["sign"] = filterSignNeedParamsWithAllParasDict(params);
    return params;
}

QString PLVLaunchConfigRequest::filterSignNeedParamsWithAllParasDict(const RequestParams& params) {
    return launchReportSignature(params, "signLaunchConfig");
}

} // namespace pelio
