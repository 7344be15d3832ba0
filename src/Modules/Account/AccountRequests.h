#pragma once

#include "CommonLibs/User/PLVAccountRequest.h"

// The requests of registration and of new passwords. Each reply is XML whose "serverinfo" carries "_state" and
// "_message" (see PLVAccountRequest::responseBusinessObject).
namespace pelio {

// Whom a security code is for. The values are those of the form's "type".
enum class SecurityCodePurpose { Register = 1001, ForgotPassword = 1003 };

// Has the server text a security code to a phone number. "_state": 200 sent, 207 too many requests, 305 the number
// has an account (registration) or has none (password reset).
class PLVGetSecurityCodeRequest : public PLVAccountRequest {
public:
    PLVGetSecurityCodeRequest(const QString& phone, SecurityCodePurpose purpose) : m_phone(phone), m_purpose(purpose) {}

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_vcode.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_phone;
    SecurityCodePurpose m_purpose;
};

// Asks whether a typed code is the one sent. "_state": 200 right, 204 expired, 205 wrong, 206 too many attempts.
class PLVCheckSecurityCodeRequest : public PLVAccountRequest {
public:
    PLVCheckSecurityCodeRequest(const QString& phone, const QString& code, SecurityCodePurpose purpose)
        : m_phone(phone), m_code(code), m_purpose(purpose) {}

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_vcode.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_phone;
    QString m_code;
    SecurityCodePurpose m_purpose;
};

enum class SendPasswordMode { Register = 0, ForgotPassword = 1, ModifyPasswordByOldPwd = 2 };

// Carries a new password, as its digest only: it completes a registration ("UserInfo" with "_userId", "_nickName",
// "_gender" and "_session" in the reply), resets a forgotten one after a checked code, or replaces the current user's
// old one ("_state" "1" with an "item" whose "_code" is "100" done or "90" wrong old password).
class PLVSendPasswordRequest : public PLVAccountRequest {
public:
    // Registration or reset.
    PLVSendPasswordRequest(const QString& phone, const QString& securityCode, const QString& password,
                           SendPasswordMode mode);
    PLVSendPasswordRequest(const QString& oldPassword, const QString& password);

    SendPasswordMode sendMode() const { return m_mode; }

    QString requestUrl() const override;
    RequestParams requestArgument() const override;

private:
    QString m_phone;
    QString m_securityCode;
    QString m_password;
    QString m_oldPassword;
    SendPasswordMode m_mode;
    // Whose old password it is, even when a retry goes out after a change of user.
    QString m_userId;
};

} // namespace pelio
