#pragma once

#include "CommonLibs/Network/PLVCustomRequest.h"
#include "Platform/System/Clock.h"

#include <QObject>

namespace pelio {

// The activation report, with the advertising identifier.
class PLVPromoteRequest : public PLVCustomRequest {
public:
    PLVPromoteRequest() : PLVCustomRequest(PLVRequestBusinessType::Launch) {}

    QString requestUrl() const override { return "/api/appinit/replace"; }
    PLVRequestMethod requestMethod() const override { return PLVRequestMethod::Post; }
    PLVRequestEncryptType encryptType() const override { return PLVRequestEncryptType::Body; }
    QStringList encryptReqParams() const override { return {"params"}; }
    RequestParams requestArgument() const override;
    std::optional<QJsonObject> responseBusinessObject() const override;

    // Signed in the clear, before "params" is scrambled.
    static QString signParams(const RequestParams& params);
};

// Reports a new install once it has been used for three minutes in the foreground without a break. The mission stays
// open across launches until a report has gone through. Main thread only.
class PLVPromoteManager : public QObject {
public:
    // The user default that is true while a mission is open.
    static constexpr const char* kMissionStatusKey = "PromoteMissionStatus";
    static constexpr Duration kDefaultForegroundTime = 180s;

    static PLVPromoteManager& sharedInstance();

    // Opens or resumes the mission when one is due: one is open, or this install is brand new.
    static void start();

    bool hasUncompletedMission() const;
    // How long the app must stay in the foreground; for tests.
    void setForegroundTime(Duration time) { m_foregroundTime = time; }

private:
    PLVPromoteManager() = default;

    void startMission();
    void saveMissionStatus(bool open);
    void startTimer();
    void stopTimer();
    void registerNotifications();
    void unregisterNotifications();
    void missionComplete();
    void clean();

    Timer m_timer;
    Duration m_foregroundTime = kDefaultForegroundTime;
};

} // namespace pelio
