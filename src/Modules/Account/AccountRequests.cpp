#include "Modules/Account/AccountRequests.h"

#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

namespace {

QString purposeText(SecurityCodePurpose purpose) {
    return QString::number(static_cast<int>(purpose));
}

} // namespace

RequestParams PLVGetSecurityCodeRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    params.insert(RequestParams{{"phone", m_phone}, {"interface", "send"}, {"type", purposeText(m_purpose)}});
    return params;
}

RequestParams PLVCheckSecurityCodeRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    params.insert(RequestParams{
        {"phone", m_phone}, {"interface", "check"}, {"type", purposeText(m_purpose)}, {"captcha", m_code}});
    return params;
}

PLVSendPasswordRequest::PLVSendPasswordRequest(const QString& phone, const QString& securityCode,
                                               const QString& password, SendPasswordMode mode)
    : m_phone(phone), m_securityCode(securityCode), m_password(password), m_mode(mode) {}

PLVSendPasswordRequest::PLVSendPasswordRequest(const QString& oldPassword, const QString& password)
    : m_password(password), m_oldPassword(oldPassword), m_mode(SendPasswordMode::ModifyPasswordByOldPwd),
      m_userId(PLVUserManager::sharedInstance().userId()) {}

QString PLVSendPasswordRequest::requestUrl() const {
    switch (m_mode) {
    case SendPasswordMode::Register:
        return "/appapi/ppuser/ios/ppuser_app_reg.php";
    case SendPasswordMode::ForgotPassword:
        return "/appapi/ppuser/ios/ppuser_app_mobile_backpwd.php";
    case SendPasswordMode::ModifyPasswordByOldPwd:
        break;
    }
    return "/appapi/ppuser/ios/ppuser_upd_pwd_server.php";
}

RequestParams PLVSendPasswordRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    switch (m_mode) {
    case SendPasswordMode::Register:
        params.insert(RequestParams{
            {"type", "1"}, {"account", m_phone}, {"vcode", m_securityCode}, {"password", passwordDigest(m_password)}});
        break;
    case SendPasswordMode::ForgotPassword:
        params.insert(
            RequestParams{{"phone", m_phone}, {"vcode", m_securityCode}, {"password", passwordDigest(m_password)}});
        break;
    case SendPasswordMode::ModifyPasswordByOldPwd:
        params.insert(RequestParams{
            {"pwd_new", passwordDigest(m_password)}, {"pwd_old", passwordDigest(m_oldPassword)}, {"userid", m_userId}});
        break;
    }
    return params;
}

} // namespace pelio
