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
    params["sign"] = filterSignNeedParamsWithAllParasDict(params);
    return params;
}

QString PLVLaunchConfigRequest::filterSignNeedParamsWithAllParasDict(const RequestParams& params) {
    RequestParams signedValues{{"resEncryptType", "1"}};
    for (const char* name : {"params", "user_id", "timestamp"})
        if (params.contains(name))
            signedValues[name] = params.value(name);
    return requestSignParamOnlyValue(signedValues, appConfig("signLaunchConfig"));
}

} // namespace pelio
