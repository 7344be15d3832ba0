#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "Modules/SignIn/Models/PLVSignInResourceVersionModel.h"

namespace pelio {

// The requests of the daily sign-in game. All go to the sign-in servers, scramble the user's identity and the
// signature, and get their reply back scrambled whole. One signing constant, a setting, signs them all.

// The setting that holds the signing constant.
inline constexpr const char* kSignInSignKey = "signSignIn";

// The server's answers that the game tells apart.
enum class SignInState {
    Ok = 200,
    LoginInvalid = 304,
    AlreadyWatered = 323,
    // Five days of the month made up already.
    TooManyReWaterings = 325,
    NoMagicWater = 326,
    // More days were missed than can still be made up: the reader is asked whether to go on.
    GoOnWithReWatering = 327,
    NothingToReWater = 328,
};

// The reply's "state" when it is a number.
std::optional<int> signInReplyState(const QJsonObject& reply);

enum class PLVSignInMode { Water = 0, ReWater = 1 };

class SignInBaseRequest : public PLVCustomRequest {
public:
    SignInBaseRequest() : PLVCustomRequest(PLVRequestBusinessType::SignIn) {}

    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    // The whole reply envelope {"state", "message", "data"}.
    std::optional<QJsonObject> responseBusinessObject() const override;
};

// Waters today's plant, or a missed day with magic water.
class PLVSignInRequest : public SignInBaseRequest {
public:
    explicit PLVSignInRequest(PLVSignInMode mode = PLVSignInMode::Water) : signMode(mode) {}

    PLVSignInMode signMode;

    QString requestUrl() const override { return "/api/signv2/signin"; }
    RequestParams requestArgument() const override;
    QStringList encryptReqParams() const override { return {"user_id", "imei", "sn", "timestamp", "sign"}; }
};

// The sign-in page: the month, the notice board and the calendar, without signing in.
class PLVBeanInfoRequest : public SignInBaseRequest {
public:
    QString requestUrl() const override { return "/api/signv2/page"; }
    RequestParams requestArgument() const override;
    QStringList encryptReqParams() const override { return {"user_id", "timestamp", "sign"}; }
};

// The month's prize list; its business object is the reply's "data".
class PLVAwardListRequest : public SignInBaseRequest {
public:
    QString requestUrl() const override { return "/api/signv2/prizelist"; }
    RequestParams requestArgument() const override;
    QStringList encryptReqParams() const override { return {"user_id", "timestamp", "sign"}; }
    std::optional<QJsonObject> responseBusinessObject() const override;
};

// Which picture bundles belong to this month and the next; its business object is the "data" of a reply with state
// 200.
class PLVSignInResourceVersionRequest : public SignInBaseRequest {
public:
    QString requestUrl() const override { return "/api/sign/topicinfo"; }
    RequestParams requestArgument() const override;
    RequestParams configParas() const { return requestArgument(); }
    QStringList encryptReqParams() const override { return {"user_id"}; }
    std::optional<QJsonObject> responseBusinessObject() const override;

    std::optional<PLVSignInResourceVersionModel> versionModel() const;
    // The reply's "state" as a whole number; -1 when there is none.
    int getRetCode() const;
};

// Picks the ripe fruit of a seed, claiming its prize.
class PLVPickFruitRequest : public SignInBaseRequest {
public:
    explicit PLVPickFruitRequest(const QString& seedInfoId) : seedInfoId(seedInfoId) {}

    QString seedInfoId;

    QString requestUrl() const override { return "/api/signv2/pick"; }
    RequestParams requestArgument() const override;
    QStringList encryptReqParams() const override { return {"user_id", "imei", "sn", "timestamp", "sign"}; }
};

} // namespace pelio
