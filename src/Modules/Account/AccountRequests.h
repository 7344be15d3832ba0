#pragma once

#include "CommonLibs/User/PLVAccountRequest.h"

#include <cstdint>

// The requests of registration and of new passwords. Each reply is XML whose "serverinfo" carries "_state" and
// "_message" (see PLVAccountRequest::responseBusinessObject).
namespace pelio {

// Whom a security code is for: a new account, or a new password (forgotten or changed) for an existing one. The
// form's "type" says it as "1001" or "1003".
enum class PLVGetSecurityCodeRequestMode : std::uint8_t { Register = 0, ForgotPassword = 1 };
enum class PLVCheckSecurityCodeRequestMode : std::uint8_t { Register = 0, ForgotPassword = 1 };

// Has the server text a security code to a phone number. "_state": 200 sent, 207 too many requests, 305 the number
// has an account (registration) or has none (password reset).
class PLVGetSecurityCodeRequest : public PLVAccountRequest {
public:
    PLVGetSecurityCodeRequest(const QString& phone, PLVGetSecurityCodeRequestMode mode)
        : m_requestPhone(phone), m_requestMode(mode) {}

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_vcode.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_requestPhone;
    PLVGetSecurityCodeRequestMode m_requestMode;
};

// Asks whether a typed code is the one sent. "_state": 200 right, 204 expired, 205 wrong, 206 too many attempts.
class PLVCheckSecurityCodeRequest : public PLVAccountRequest {
public:
    PLVCheckSecurityCodeRequest(const QString& phone, const QString& code, PLVCheckSecurityCodeRequestMode mode)
        : m_requestPhone(phone), m_requestSecurityCode(code), m_requestMode(mode) {}

    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_vcode.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_requestPhone;
    QString m_requestSecurityCode;
    PLVCheckSecurityCodeRequestMode m_requestMode;
};

enum class PLVSendPasswordRequestMode : std::uint8_t { Register = 0, ForgotPassword = 1, ModifyPasswordByOldPwd = 2 };

// Carries a new password, as its digest only: it completes a registration ("UserInfo" with "_userId", "_nickName",
// "_gender" and "_session" in the reply), resets a forgotten one after a checked code, or replaces the current user's
// old one ("_state" "1" with an "item" whose "_code" is "100" done or "90" wrong old password).
class PLVSendPasswordRequest : public PLVAccountRequest {
public:
    // Registration or reset.
    PLVSendPasswordRequest(const QString& phone, const QString& securityCode, const QString& password,
                           PLVSendPasswordRequestMode mode);
    PLVSendPasswordRequest(const QString& oldPassword, const QString& password);

    PLVSendPasswordRequestMode sendMode() const { return m_sendMode; }

    QString requestUrl() const override;
    RequestParams requestArgument() const override;

private:
    QString m_requestPhone;
    QString m_requestSecurityCode;
    QString m_requestPassword;
    QString m_requestOldPassword;
    PLVSendPasswordRequestMode m_sendMode;
    // Whose old password it is, even when a retry goes out after a change of user.
    QString m_userId;
};

} // namespace pelio
