/*
 * Builds the signed request for the recharge channels and turns the reply text into a JSON object.
 * innerObject collects and signs the members, and requestArgument writes the result as JSON text
 * into the single member "data". responseBusinessObject works on the reply alone.
 */
#include "Modules/Payment/PLVRechargeListRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PelioPayUtil.h"

namespace pelio {

PLVRechargeListRequest::PLVRechargeListRequest(QString url)
    : PLVCustomRequest(PLVRequestBusinessType::Pay), m_url(std::move(url)) {}

QJsonObject PLVRechargeListRequest::innerObject() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    QJsonObject inner;
    // An empty value leaves its key out, so it is missing from the signed input as well as from
    // the sent object.
    const auto put = [&inner](const char* key, const QString& value) {
        if (!value.isEmpty())
            inner[key] = value;
    };
    put("userId", PLVUserManager::sharedInstance().userId());
    put("imei", settings.DeviceID());
    put("sn", settings.simulatedSN());
    put("timestamp", timeStampStr());
    // The signature covers what inner holds at this moment, so members added further down stay
    // outside it.
    const QString sign = PelioPayUtil::requestSignParamValueAndKey(inner);
    // The version is sent but not signed.
    put("appVer", settings.innerVersion());
    inner["sign"] = sign;
    return inner;
}

RequestParams PLVRechargeListRequest::requestArgument() const {
    return {{"data", toJsonText(innerObject())}};
}

std::optional<QJsonObject> PLVRechargeListRequest::responseBusinessObject() const {
    const QString text = responseString();
    if (text.isEmpty())
        return responseJSONObject();
    return parseJsonObject(text.toUtf8());
}

} // namespace pelio
