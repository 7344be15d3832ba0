/*
 * Builds the signed parameters of the operations request and turns the reply's text into its
 * business object. The argument map is filled first, then signed, then logged. The completion
 * filter runs the reply reader again and drops its result, as the reader is also what logs a
 * refusal.
 */
#include "Handlers/OperationManager/PLVOperationRequest.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Log.h"

namespace pelio {
namespace {

constexpr const char* kTag = "Handlers/OperationManager/PLVOperationRequest";
constexpr int kStateSuccess = 200;
constexpr int kStateParamsMissing = 301;
constexpr int kStateSignatureRefused = 302;

} // namespace

PLVOperationRequest::PLVOperationRequest() : PLVCustomRequest(PLVRequestBusinessType::Notice) {
    setShouldIgnoreFilters(true);
}

RequestParams PLVOperationRequest::requestArgument() const {
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params{
        {"ver", settings.dateVersion()}, {"appVer", settings.innerVersion()},
        {"soft_id", settings.softID()},  {"user_id", PLVUserManager::sharedInstance().userId()},
        {"timestamp", timeStampStr()},   {"resEncryptType", "-1"},
    };
    // The fields to be signed must be in the map by now. The two version fields are not among
    // them, so they can change without changing the sign.
    params["sign"] = generateRechargeSign(params);
    if (Log::isEnabled(Log::Level::Info)) {
        QStringList fields;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            fields << it.key() + " = " + it.value();
        Log::info(kTag, "请求的参数" + fields.join(", "));
    }
    return params;
}

QString PLVOperationRequest::generateRechargeSign(const RequestParams& params) {
    return requestSignParamOnlyValue(params, {"user_id", "soft_id", "resEncryptType", "timestamp"},
                                     appConfig("signOperations"));
}

std::optional<QJsonObject> PLVOperationRequest::responseBusinessObject() const {
    const QString body = responseString();
    if (Log::isEnabled(Log::Level::Debug))
        Log::debug(kTag, "responseBusinessObject:" + body);
    const std::optional<QJsonObject> reply = parseJsonObject(body.toUtf8());
    // The state must be a number here; "200" as text is a failure.
    const QJsonValue state = reply ? reply->value("state") : QJsonValue();
    // A body that is no JSON object leaves the state null and skips the switch. A fraction such as
    // 200.5 is a number but reads as 0, so it lands in the default case.
    if (state.isDouble()) {
        switch (state.toInt()) {
        case kStateSuccess:
            // A success whose "data" is missing or is an array still ends as no object.
            if (const QJsonValue data = reply->value("data"); data.isObject())
                return data.toObject();
            break;
        case kStateSignatureRefused:
            Log::error(kTag, "加密参数校验失败");
            break;
        case kStateParamsMissing:
            Log::error(kTag, "参数缺失");
            break;
        default:
            break;
        }
    }
    // Each path without a business object comes through here, so the body is logged for them all.
    Log::debug(kTag, body);
    return std::nullopt;
}

void PLVOperationRequest::requestCompleteFilter() {
    Log::debug(kTag, "requestCompleteFilter");
    (void)responseBusinessObject();
}

void PLVOperationRequest::requestFailedFilter() {
    Log::debug(kTag, "requestFailedFilter");
}

} // namespace pelio
