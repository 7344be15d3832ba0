/*
 * Builds and signs the launch report's parameters and takes in the configuration of the reply.
 * PLVAdManager holds the confirmation: paramsValue asks it whether to include the identifier, and
 * configModel passes a confirmation on to it.
 */
#include "Handlers/OperationManager/PLVLaunchConfigManager.h"

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "Handlers/OperationManager/PLVAdManager.h"

namespace pelio {

QString launchReportSignature(const RequestParams& params, const QString& keyName) {
    // Other request parameters do not enter the signature, and a missing one of these three is
    // left out instead of signed as empty.
    RequestParams signedValues{{"resEncryptType", "1"}};
    for (const char* name : {"params", "user_id", "timestamp"})
        if (params.contains(name))
            signedValues[name] = params.value(name);
    return PLVCustomRequest::requestSignParamOnlyValue(signedValues, appConfig(keyName));
}

PLVLaunchConfigModel PLVLaunchConfigModel::initWithDict(const QJsonObject& data) {
    return {data.value("ad").toObject(), data.value("locale").toString()};
}

PLVLaunchConfigManager& PLVLaunchConfigManager::manager() {
    static auto* manager = new PLVLaunchConfigManager;
    return *manager;
}

QString PLVLaunchConfigManager::paramsValue() const {
    QJsonObject params;
    if (const PLVAdManager::Report report = PLVAdManager::sharedInstance().getAdIdfaReport(); report.needsReport)
        params["ad"] = QJsonObject{{"idfa", report.idfa}};
    return toJsonText(params);
}

bool PLVLaunchConfigManager::isSendLaunchConfigRequest() const {
    // An empty object is the two characters {}, so a longer text has something to report.
    return paramsValue().size() > 2;
}

void PLVLaunchConfigManager::configModel(const PLVLaunchConfigModel& model) {
    m_model = model;
    adHandle();
}

void PLVLaunchConfigManager::adHandle() {
    // The key alone confirms; its value is not read.
    if (!m_model || !m_model->ad.contains("idfa"))
        return;
    PLVAdManager::sharedInstance().confirmDevice(PLVAppSettings::sharedInstance().DeviceID());
}

} // namespace pelio
