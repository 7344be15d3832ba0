/*
 * Gives a request its hosts and, where its encryption type asks for it, scrambles parameters on
 * the way out and unscrambles the reply on the way in. Each start fixes the host list in
 * prepareAttempts(); every attempt then picks its host by attemptIndex() and builds its parameters
 * afresh. The signing helpers reduce parameter values and a key to one MD5 text.
 */
#include "CommonLibs/Network/PLVCustomRequest.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Network/Urls.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

namespace {

QString configuredServer(PLVRequestBusinessType type) {
    using enum PLVRequestBusinessType;
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    switch (type) {
    case Book:
        return settings.innerBookServer();
    case Account:
        return settings.innerAccountServer();
    case AppInfo:
    case General:
    case Launch:
    case SignIn:
        return settings.innerServer();
    case BookMark:
        return settings.innerBookMarkServer();
    case Notice:
        return settings.innerNoticeServer();
    case Fonts:
        return settings.innerFontsServer();
    case Spend:
        return settings.innerSpendServer();
    case Coupon:
        return settings.innerCouponServer();
    case Comment:
        return settings.innerBSCommentServer();
    case Pay:
        return settings.innerPayServer();
    // These types have no server in the settings and get an empty address, so their hosts have to
    // come from the stored list.
    case Partner:
    case Statistics:
        break;
    }
    return {};
}

void addMarkers(RequestParams& params, PLVRequestEncryptType type, const QString& scrambledNames) {
    const QString typeText = QString::number(static_cast<int>(type));
    // Request and reply are announced with the same type.
    params["reqEncryptType"] = typeText;
    params["resEncryptType"] = typeText;
    params["reqEncryptParam"] = scrambledNames;
}

QString withUnscrambledData(const QByteArray& body) {
    QJsonObject reply = parseJsonObject(body).value_or(QJsonObject());
    const QString scrambled = reply.value("data").toString();
    // Without a text in "data" the result is empty, and no business object can be read from it.
    if (scrambled.isEmpty())
        return {};

    const auto clear = PLVCommonUtility::dataM9Dencrypt(QByteArray::fromBase64(scrambled.toLatin1()));
    const auto data = clear ? parseJsonObject(clear->toUtf8()) : std::nullopt;
    // When "data" cannot be unscrambled or is not an object inside, the body is passed on as it
    // arrived.
    if (!data)
        return QString::fromUtf8(body);

    reply["data"] = *data;
    return toJsonText(reply);
}

} // namespace

// The time is taken once, at construction, so further attempts and restarts of the same request
// share it.
PLVCustomRequest::PLVCustomRequest(PLVRequestBusinessType type)
    : m_businessType(type), m_timeStamp(QString::number(Clock::secondsSinceEpoch())) {}

QString PLVCustomRequest::requestSignParamOnlyValue(const RequestParams& params, const QString& encKey) {
    // Names stay out of the digest and the values are joined without a separator: "a" and "b" with
    // the key "k" give the MD5 of "abk".
    return md5HexString(params.values().join(QString()) + encKey);
}

QString PLVCustomRequest::requestSignParamOnlyValue(const RequestParams& params, const QStringList& signParams,
                                                    const QString& encKey) {
    RequestParams listed;
    // A listed name that params lacks goes in with an empty value and so adds nothing to the
    // signed text.
    for (const QString& name : signParams)
        listed.insert(name, params.value(name));
    return requestSignParamOnlyValue(listed, encKey);
}

int PLVCustomRequest::prepareAttempts() {
    m_hosts = PLVAppInfoManager::sharedInstance().getHostsByBussinessType(m_businessType);

    // Only this request can replace a stored list whose hosts have all gone, so it tries the configured server last.
    const QString configured = configuredServer(m_businessType);
    // Two stored hosts and a configured server that is not among them make three attempts.
    if (m_businessType == PLVRequestBusinessType::AppInfo && !configured.isEmpty() && !m_hosts.contains(configured))
        m_hosts.append(configured);

    // An empty list still gets one attempt, for which baseUrl() falls back to the configured
    // server.
    return std::max(1, static_cast<int>(m_hosts.size()));
}

QString PLVCustomRequest::baseUrl() const {
    // value() gives an empty text for an index outside the list, as happens at index 0 of an empty
    // one.
    const QString host = m_hosts.value(attemptIndex());
    return withScheme(host.isEmpty() ? configuredServer(m_businessType) : host);
}

std::optional<RequestParams> PLVCustomRequest::requestArgumentForEncrypt() const {
    RequestParams params = requestArgument();
    const PLVRequestEncryptType type = encryptType();
    if (type == PLVRequestEncryptType::None) {
        // A request without parameters stays without them; otherwise the lone colon stands for an
        // empty list of scrambled names.
        if (!params.isEmpty())
            addMarkers(params, type, ":");
        return params;
    }

    QStringList scrambledNames;
    for (const QString& name : encryptReqParams()) {
        // A name that the request does not carry is skipped, so it is neither sent as an empty
        // value nor listed in the markers.
        if (!params.contains(name))
            continue;

        // What should be scrambled never travels in the clear.
        const auto scrambled = PLVCommonUtility::strM9Encrypt(params.value(name));
        if (!scrambled)
            return std::nullopt;
        params[name] = *scrambled;
        scrambledNames.append(name);
    }

    // Scrambled "a" and "b" are announced as "a:b". A DataMember request sends its scrambled
    // values without markers.
    if (type == PLVRequestEncryptType::Body && !scrambledNames.isEmpty())
        addMarkers(params, type, scrambledNames.join(u':'));
    return params;
}

QString PLVCustomRequest::responseString() const {
    // The type that governs the parameters also decides how the reply is read.
    switch (encryptType()) {
    case PLVRequestEncryptType::Body:
        // A body that cannot be unscrambled reads as empty text, so start() reports an unreadable
        // reply even though the status was a success.
        return PLVCommonUtility::dataM9Dencrypt(response().body).value_or(QString());
    case PLVRequestEncryptType::DataMember:
        return withUnscrambledData(response().body);
    case PLVRequestEncryptType::None:
        break;
    }
    return PLVBaseRequest::responseString();
}

} // namespace pelio
