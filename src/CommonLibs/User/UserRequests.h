#pragma once

#include "CommonLibs/User/PLVAccountRequest.h"
#include "CommonLibs/User/PLVUserModel.h"

#include <optional>

// The requests that the user manager sends.
namespace pelio {

class PLVUserActivateRequest : public PLVAccountRequest {
public:
    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_getuserid.php"; }
};

class PLVGetUserInfoRequest : public PLVAccountRequest {
public:
    QString requestUrl() const override { return "/appapi/ppuser/ios/ppuser_app_imeisn2userid.php"; }
};

// An account at an outside platform, with the profile fetched from there. A text that the profile lacks is not sent;
// one that it has, even empty, is.
struct PLVLoginThirdInfo {
    PLVUserLoginStyle itemType = PLVUserLoginStyle::Weibo;
    std::optional<QString> itemId;
    std::optional<QString> itemNickName;
    std::optional<QString> itemHeadPic;
    std::optional<QString> itemBirthDay;
    std::optional<QString> itemGender;

    // Absent for a null text, which a profile leaves where it says nothing.
    static std::optional<QString> present(const QString& text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text);
    }
};

// The form's "type" is one more than the mode.
enum class PLVLoginRequestMode { Phone = 0, Mail = 1, Third = 2 };

// Answered in JSON, which responseJSONObject() gives.
class PLVLoginRequest : public PLVAccountRequest {
public:
    PLVLoginRequest(PLVLoginRequestMode mode, const QString& account, const QString& password);
    explicit PLVLoginRequest(const PLVLoginThirdInfo& info);

    QString requestUrl() const override { return "/appapi/login_server/ios/app_public_login_server.php"; }
    RequestParams requestArgument() const override;

private:
    RequestParams m_fields;
};

// Answered in JSON, which responseJSONObject() gives.
class PLVExitRequest : public PLVAccountRequest {
public:
    // For the user logged in now.
    PLVExitRequest();
    explicit PLVExitRequest(const QString& userId) : m_userId(userId) {}

    QString requestUrl() const override { return "/appapi/login_server/ios/app_login_out_server.php"; }
    RequestParams requestArgument() const override;

private:
    QString m_userId;
};

// Asks the feedback service for an unread reply.
class FeedbackCheckRequest : public PLVCustomRequest {
public:
    FeedbackCheckRequest(const QString& url, const QString& userId);

    QString requestUrl() const override { return m_url; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    RequestParams requestArgument() const override;

private:
    QString m_url;
    QString m_userId;
};

} // namespace pelio
