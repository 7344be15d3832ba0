/*
 * Builds the signed parameters of the two coupon requests and reads their replies. Both start from
 * the same common values, add their own, sign the whole and only then drop the one value that is
 * signed but not sent from here. On the way back the body is parsed anew at each call, and a reply
 * without the expected content gives nothing. The grab request offers its state separately from
 * its data, because a refused grab has a state worth knowing but yields no data.
 */
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Log.h"
#include "Platform/System/Resources.h"

namespace pelio {
namespace {

constexpr const char* kTag = "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests";
constexpr const char* kSignKey = "signCouponDelivery";

// The names of the parameters that the two requests share.
const QString kUserId = QStringLiteral("user_id");
const QString kResEncryptType = QStringLiteral("resEncryptType");
const QString kImei = QStringLiteral("imei");
const QString kSn = QStringLiteral("sn");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kSign = QStringLiteral("sign");
const QString kBatchIds = QStringLiteral("batchIds");

// The values that both requests sign: the user, the plain reply, the time and the device.
RequestParams commonParams(const PLVCustomRequest& request) {
    const auto& settings = PLVAppSettings::sharedInstance();
    return {{kUserId, PLVUserManager::sharedInstance().userId()},
            {kResEncryptType, "-1"},
            {kTimestamp, request.timeStampStr()},
            {kImei, settings.DeviceID()},
            {kSn, settings.simulatedSN()}};
}

// Logs the body on each call, even an empty one, which then gives nothing without being parsed.
std::optional<QJsonObject> replyOf(const PLVCustomRequest& request) {
    const QString body = request.responseString();
    Log::debug(kTag, "代金券下发 -- self.responseString = " + body);
    if (body.isEmpty())
        return std::nullopt;
    return parseJsonObject(body.toUtf8());
}

} // namespace

RequestParams PLVBeanCouponsDeliverRequest::requestArgument() const {
    RequestParams params = commonParams(*this);
    // The right side is evaluated first, so the signature covers the values gathered so far and
    // not itself.
    params[kSign] = requestSignParamOnlyValue(params, appConfig(kSignKey));
    params.remove(kResEncryptType); // signed, and set again by the request layer
    return params;
}

std::optional<QJsonArray> PLVBeanCouponsDeliverRequest::deliverList() const {
    const std::optional<QJsonObject> reply = replyOf(*this);
    if (!reply || !reply->value("data").isArray())
        return std::nullopt;
    return reply->value("data").toArray();
}

std::optional<QJsonObject> PLVBeanCouponsDeliverRequest::responseBusinessObject() const {
    // A business object must be a JSON object, so the list is wrapped under the key it had in the
    // reply.
    if (const std::optional<QJsonArray> list = deliverList())
        return QJsonObject{{"data", *list}};
    return std::nullopt;
}

// Ids 12 and 34 give "12_34"; without batches the text is empty.
QString PLVBeanCouponsGrabRequest::makeBatchs() const {
    QStringList ids;
    if (m_batchs)
        for (const qint64 id : *m_batchs)
            ids.append(QString::number(id));
    return ids.join('_');
}

RequestParams PLVBeanCouponsGrabRequest::requestArgument() const {
    RequestParams params = commonParams(*this);
    // Has to be in place before signing, because the batch ids are part of what is signed.
    params[kBatchIds] = makeBatchs();
    params[kSign] = requestSignParamOnlyValue(params, appConfig(kSignKey));
    params.remove(kResEncryptType);
    return params;
}

std::optional<QJsonObject> PLVBeanCouponsGrabRequest::responseBusinessObject() const {
    const std::optional<QJsonObject> reply = replyOf(*this);
    if (!reply || !reply->contains("state"))
        return std::nullopt;
    const qint64 state = jsonInteger(reply->value("state"));
    // Only state 200 can yield data. The other states differ just in what they log, so a caller
    // that must tell them apart asks responseBusinessState.
    switch (state) {
    case 200:
        if (reply->value("data").isObject())
            return reply->value("data").toObject();
        return std::nullopt;
    case 301:
        Log::debug(kTag, "领取代金券失败，参数为空");
        break;
    case 302:
        Log::debug(kTag, "领取代金券失败，sign验证失败");
        break;
    case 303:
        Log::debug(kTag, "领取代金券失败，参数错误");
        break;
    case 304:
        Log::debug(kTag, "领取代金券失败，身份验证失败");
        break;
    case 401:
        Log::debug(kTag, "领取代金券失败，batchIds无效");
        break;
    case 402:
        Log::debug(kTag, "您已经领取过了!");
        break;
    default:
        Log::debug(kTag, "领取代金券失败，错误码" + QString::number(state));
        break;
    }
    return std::nullopt;
}

// Parses the body directly instead of through replyOf, so asking for the state adds no second log
// of the reply. A state that is not a JSON number gives nothing.
std::optional<qint64> PLVBeanCouponsGrabRequest::responseBusinessState() const {
    const std::optional<QJsonObject> reply = parseJsonObject(responseString().toUtf8());
    if (!reply || !reply->value("state").isDouble())
        return std::nullopt;
    return jsonInteger(reply->value("state"));
}

} // namespace pelio
