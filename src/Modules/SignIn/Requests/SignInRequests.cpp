/*
 * Builds the signed parameters of the game's requests and unwraps their replies. Each
 * requestArgument() gathers the identity, adds its own fields and signs; a field that belongs to
 * the signature must be in place before sign() runs, since sign() passes over missing names. The
 * base class parses the whole envelope, which the prize list and the version request narrow to
 * "data".
 */
#include "Modules/SignIn/Requests/SignInRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"

namespace pelio {
namespace {

QString signKey() {
    return appConfig(kSignInSignKey);
}

// Leaves out what has no value, as the server expects.
void setSafely(RequestParams& params, const QString& name, const QString& value) {
    if (!value.isEmpty())
        params.insert(name, value);
}

RequestParams identity(const PLVCustomRequest& request, bool withDevice) {
    const auto& settings = PLVAppSettings::sharedInstance();
    RequestParams params;
    setSafely(params, "user_id", PLVUserManager::sharedInstance().userId());
    setSafely(params, "timestamp", request.timeStampStr());
    if (withDevice) {
        setSafely(params, "imei", settings.DeviceID());
        setSafely(params, "sn", settings.simulatedSN());
    }
    params["reqEncryptType"] = "1";
    params["resEncryptType"] = "1";
    return params;
}

// Only the listed names that are present are handed on, in list order. Where setSafely left out an
// empty user id, {"user_id", "timestamp"} shrinks to the timestamp alone.
void sign(RequestParams& params, const QStringList& names) {
    QStringList present;
    for (const QString& name : names)
        if (params.contains(name))
            present.append(name);
    params["sign"] = PLVCustomRequest::requestSignParamOnlyValue(params, present, signKey());
}

} // namespace

std::optional<int> signInReplyState(const QJsonObject& reply) {
    const QJsonValue state = reply.value("state");
    if (!state.isDouble())
        return std::nullopt;
    // A fraction is cut off, so 200.5 reads as 200; the text "200" was already turned away as no
    // number.
    return static_cast<int>(state.toDouble());
}

std::optional<QJsonObject> SignInBaseRequest::responseBusinessObject() const {
    const QString body = responseString();
    if (body.isEmpty())
        return std::nullopt;
    return parseJsonObject(body.toUtf8());
}

RequestParams PLVSignInRequest::requestArgument() const {
    RequestParams params = identity(*this, true);
    if (signMode != PLVSignInMode::Water)
        params["propType"] = "1";
    // Watering sends signType 1 without a propType, making up a day sends signType 2 with propType
    // 1. Of these two only signType is signed.
    params["signType"] = signMode == PLVSignInMode::Water ? "1" : "2";
    const auto& settings = PLVAppSettings::sharedInstance();
    setSafely(params, "appVer", settings.dateVersion());
    setSafely(params, "placeid", settings.channel());
    sign(params, {"user_id", "timestamp", "signType"});
    return params;
}

RequestParams PLVBeanInfoRequest::requestArgument() const {
    RequestParams params = identity(*this, false);
    sign(params, {"user_id", "timestamp"});
    return params;
}

RequestParams PLVAwardListRequest::requestArgument() const {
    // Both values are needed, even when empty.
    RequestParams params{{"user_id", PLVUserManager::sharedInstance().userId()}, {"timestamp", timeStampStr()}};
    // Unlike with identity(), both names are present here even for an empty user id, so both are
    // handed on for signing.
    sign(params, {"user_id", "timestamp"});
    params["reqEncryptType"] = "1";
    params["resEncryptType"] = "1";
    return params;
}

// The state is not looked at: a reply with any state passes as long as its "data" is an object.
std::optional<QJsonObject> PLVAwardListRequest::responseBusinessObject() const {
    const std::optional<QJsonObject> reply = SignInBaseRequest::responseBusinessObject();
    if (!reply || !reply->value("data").isObject())
        return std::nullopt;
    return reply->value("data").toObject();
}

RequestParams PLVSignInResourceVersionRequest::requestArgument() const {
    RequestParams params = identity(*this, true);
    // resEncryptType can be signed because identity() has already set it.
    sign(params, {"user_id", "timestamp", "imei", "sn", "resEncryptType"});
    return params;
}

// Reads the envelope through the base class by name. The override below calls this method, so
// calling that override from here would recurse without end.
int PLVSignInResourceVersionRequest::getRetCode() const {
    const std::optional<QJsonObject> reply = SignInBaseRequest::responseBusinessObject();
    if (!reply || !reply->contains("state"))
        return -1;
    return static_cast<int>(jsonInteger(reply->value("state"), -1));
}

std::optional<QJsonObject> PLVSignInResourceVersionRequest::responseBusinessObject() const {
    const std::optional<QJsonObject> reply = SignInBaseRequest::responseBusinessObject();
    if (!reply || getRetCode() != static_cast<int>(SignInState::Ok) || !reply->value("data").isObject())
        return std::nullopt;
    return reply->value("data").toObject();
}

std::optional<PLVSignInResourceVersionModel> PLVSignInResourceVersionRequest::versionModel() const {
    const std::optional<QJsonObject> data = responseBusinessObject();
    if (!data)
        return std::nullopt;
    return PLVSignInResourceVersionModel::initWithDict(*data);
}

RequestParams PLVPickFruitRequest::requestArgument() const {
    RequestParams params = identity(*this, true);
    setSafely(params, "seedId", seedInfoId);
    const auto& settings = PLVAppSettings::sharedInstance();
    setSafely(params, "appVer", settings.dateVersion());
    setSafely(params, "placeid", settings.channel());
    // seedId takes part only when it is not empty, because setSafely leaves it out otherwise.
    sign(params, {"seedId", "timestamp", "user_id"});
    return params;
}

} // namespace pelio
