/*
 * Fills in the address and form fields for the security code and password requests. Each
 * requestArgument() starts from the parameters of PLVAccountRequest and adds its own. In
 * PLVSendPasswordRequest, m_sendMode picks both the address and the set of fields, so the two
 * switches have to stay in step.
 */
#include "Modules/Account/AccountRequests.h"

#include "CommonLibs/User/PLVUserManager.h"

namespace pelio {

namespace {

// Both modes share their values; only a new account is "1001".
template <typename Mode>
QString typeText(Mode mode) {
    // A template because sending and checking have separate enums; a code must be checked under
    // the same type it was sent for.
    return mode == Mode::Register ? "1001" : "1003";
}

} // namespace

RequestParams PLVGetSecurityCodeRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    // Sending and checking share one address; "interface" tells the server which of them is meant.
    params.insert(RequestParams{{"phone", m_requestPhone}, {"interface", "send"}, {"type", typeText(m_requestMode)}});
    return params;
}

RequestParams PLVCheckSecurityCodeRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    params.insert(RequestParams{{"phone", m_requestPhone},
                                {"interface", "check"},
                                {"type", typeText(m_requestMode)},
                                {"captcha", m_requestSecurityCode}});
    return params;
}

// Meant for Register and ForgotPassword. With ModifyPasswordByOldPwd, the old password and the
// user id would stay empty.
PLVSendPasswordRequest::PLVSendPasswordRequest(const QString& phone, const QString& securityCode,
                                               const QString& password, PLVSendPasswordRequestMode mode)
    : m_requestPhone(phone), m_requestSecurityCode(securityCode), m_requestPassword(password), m_sendMode(mode) {}

// Phone and security code stay empty here, as this mode does not send them. The user id is read
// now, not when the request goes out.
PLVSendPasswordRequest::PLVSendPasswordRequest(const QString& oldPassword, const QString& password)
    : m_requestPassword(password), m_requestOldPassword(oldPassword),
      m_sendMode(PLVSendPasswordRequestMode::ModifyPasswordByOldPwd),
      m_userId(PLVUserManager::sharedInstance().userId()) {}

QString PLVSendPasswordRequest::requestUrl() const {
    // There is no default case, so that a compiler can warn when a new mode is not handled. The
    // change by old password leaves the switch for the return at the end.
    switch (m_sendMode) {
    case PLVSendPasswordRequestMode::Register:
        return "/appapi/ppuser/ios/ppuser_app_reg.php";
    case PLVSendPasswordRequestMode::ForgotPassword:
        return "/appapi/ppuser/ios/ppuser_app_mobile_backpwd.php";
    case PLVSendPasswordRequestMode::ModifyPasswordByOldPwd:
        break;
    }
    return "/appapi/ppuser/ios/ppuser_upd_pwd_server.php";
}

RequestParams PLVSendPasswordRequest::requestArgument() const {
    RequestParams params = PLVAccountRequest::requestArgument();
    switch (m_sendMode) {
    case PLVSendPasswordRequestMode::Register:
        // The phone number goes under "account" here, but under "phone" in a reset.
        params.insert(RequestParams{{"type", "1"},
                                    {"account", m_requestPhone},
                                    {"vcode", m_requestSecurityCode},
                                    {"password", passwordDigest(m_requestPassword)}});
        break;
    case PLVSendPasswordRequestMode::ForgotPassword:
        params.insert(RequestParams{{"phone", m_requestPhone},
                                    {"vcode", m_requestSecurityCode},
                                    {"password", passwordDigest(m_requestPassword)}});
        break;
    case PLVSendPasswordRequestMode::ModifyPasswordByOldPwd:
        // Both passwords go through the same digest, so the server can compare the old one with
        // what registration or a reset sent.
        params.insert(RequestParams{{"pwd_new", passwordDigest(m_requestPassword)},
                                    {"pwd_old", passwordDigest(m_requestOldPassword)},
                                    {"userid", m_userId}});
        break;
    }
    return params;
}

} // namespace pelio
