/*
 * Builds the form fields and signatures of the login, logout and feedback requests. The
 * constructors take down what the caller knows; requestArgument() adds the time and the signature
 * when the form is asked for. The login and logout digests join bare values in a fixed order, so
 * moving one value changes the signature.
 */
#include "CommonLibs/User/UserRequests.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Text.h"

namespace pelio {

namespace {

QString typeText(PLVLoginRequestMode mode) {
    return QString::number(static_cast<int>(mode) + 1);
}

// The server knows only the platforms 1 to 6.
QString platformText(PLVUserLoginStyle style) {
    // The range test relies on Weibo and Source6 being the ends of the run; a style outside it is
    // sent as Weibo, not refused.
    const bool isKnown = style >= PLVUserLoginStyle::Weibo && style <= PLVUserLoginStyle::Source6;
    return QString::number(static_cast<int>(isKnown ? style : PLVUserLoginStyle::Weibo));
}

QString deviceText() {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    return settings.DeviceID() + settings.simulatedSN();
}

} // namespace

PLVLoginRequest::PLVLoginRequest(PLVLoginRequestMode mode, const QString& account, const QString& password)
    : m_fields{{"type", typeText(mode)}, {"account", account}, {"pwd", passwordDigest(password)}} {}

PLVLoginRequest::PLVLoginRequest(const PLVLoginThirdInfo& info)
    : m_fields{{"type", typeText(PLVLoginRequestMode::Third)}, {"tptype", platformText(info.itemType)}} {
    // The pairs refer to the optionals inside info without copying them, so this table must not
    // outlive the constructor.
    const std::pair<const char*, const std::optional<QString>&> profile[] = {{"tpid", info.itemId},
                                                                             {"nickname", info.itemNickName},
                                                                             {"headpic", info.itemHeadPic},
                                                                             {"birthday", info.itemBirthDay},
                                                                             {"gender", info.itemGender}};
    for (const auto& [name, value] : profile)
        if (value)
            m_fields[name] = *value;
}

RequestParams PLVLoginRequest::requestArgument() const {
    // A field that this kind of login lacks adds nothing: a phone login has no tptype or tpid. The
    // nickname, picture, birthday and gender are sent but not covered by the digest.
    QString signedText = PLVUserManager::sharedInstance().userId() + deviceText();
    for (const char* name : {"account", "pwd", "type", "tptype", "tpid"})
        signedText += m_fields.value(name);

    RequestParams params = m_fields;
    params["timestamp"] = timeStampStr();
    params["md5_key"] = md5HexString(signedText + signingConstant() + timeStampStr());
    return params;
}

// The id is taken at construction, so the form still names the leaving user if the current one
// changes before it is built.
PLVExitRequest::PLVExitRequest() : m_userId(PLVUserManager::sharedInstance().userId()) {}

RequestParams PLVExitRequest::requestArgument() const {
    // Unlike in the login digest, the time stands on both sides of the signing constant.
    return {
        {"timestamp", timeStampStr()},
        {"out_timestamp", timeStampStr()},
        {"exit_uid", m_userId},
        {"md5_key", md5HexString(m_userId + deviceText() + timeStampStr() + signingConstant() + timeStampStr())},
    };
}

FeedbackCheckRequest::FeedbackCheckRequest(const QString& url, const QString& userId)
    : PLVCustomRequest(PLVRequestBusinessType::General), m_url(url), m_userId(userId) {}

RequestParams FeedbackCheckRequest::requestArgument() const {
    RequestParams params{{"user_id", m_userId}, {"timestamp", timeStampStr()}};
    // The right side is evaluated before the "sign" entry is created, so the signature is made
    // from user_id and timestamp alone.
    params["sign"] = requestSignParamOnlyValue(params, appConfig("signFeedback"));
    return params;
}

} // namespace pelio
