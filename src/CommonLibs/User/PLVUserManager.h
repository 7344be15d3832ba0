#pragma once

#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/User/UserNotices.h"
#include "CommonLibs/User/UserNotifications.h"
#include "CommonLibs/User/UserPorts.h"
#include "CommonLibs/User/UserWallet.h"
#include "Platform/System/Clock.h"

#include <QFlags>
#include <QObject>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pelio {

class PLVBaseRequest;

enum class LoginGateOption {
    // Answer OtherUser when somebody else logged in.
    ReportOtherUser = 0x01,
    // Answer Cancelled in every case that would otherwise go unanswered.
    ReportCancel = 0x02,
    // A visitor is not enough.
    RequireAccount = 0x10,
    // The server has refused the identity: mark it so and always ask.
    IdentityFailed = 0x20,
    // Confirm a login that looks valid with the server first.
    VerifyOnline = 0x40,
};
Q_DECLARE_FLAGS(LoginGateOptions, LoginGateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LoginGateOptions)

enum class LoginGateOutcome { SameUser = 0, OtherUser = 1, Cancelled = 2 };

enum class UserInfoResult { Updated = 0, IdentityFailure = 1, BadReply = 3, RequestFailed = 4 };

// The current user: activation, login and logout, the stored record, and the gate in front of what needs a login.
// Main thread only, except userId() and userType(). Completions may be empty and are dropped with their owner.
class PLVUserManager : public QObject {
    Q_OBJECT

public:
    static PLVUserManager& sharedInstance();

    PLVUserModel& user() { return m_user; }
    const PLVUserModel& user() const { return m_user; }
    QString userId() const;
    // For the statistics: "vip" when logged in, "8000000" before activation, else "pre_vip".
    QString userType() const;
    bool isDefaultUser() const { return userId() == kDefaultUserId; }
    bool isMonthlyUser() const { return m_user.monthlyType == MonthlyType::Member; }

    // Balance and coupons: wallet().updateBalance(...). Reminders and feedback: notices().shouldNoticeSignIn(...).
    UserWallet& wallet() { return m_wallet; }
    UserNotices& notices() { return m_notices; }

    // Gets a user id for a device that has none. Answers at once when offline (false) or when there is one (true).
    void activateUserWithCompletion(const QObject* owner = nullptr, std::function<void(bool)> completion = {});

    // Logging in. The outcome is kUserDidLogin or kUserLoginFail. For an outside account, first set the token that its
    // platform issued for it with setAccessToken() and its profile on user(); name and password are then ignored.
    void login(const QString& name, const QString& password, PLVUserLoginStyle style);
    bool isLogin() const;
    PLVUserLoginStyle loginStyle() const { return m_loginStyle; }
    void setLoginStyle(PLVUserLoginStyle style) { m_loginStyle = style; }
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString& token) { m_accessToken = token; }
    // The account's bindings to outside platforms.
    QVariantList thirdLoginInfo() const { return m_thirdLoginInfo; }
    // Sets the logged-in flag, clears an identity failure and saves both. Posts nothing.
    void updateLoginStatus(bool loggedIn);
    // The server no longer accepts the login.
    void userIdentityFailure();
    // Checks the login with the server and refreshes the profile.
    void updateUserInfo(const QObject* owner = nullptr, std::function<void(UserInfoResult)> completion = {});

    // Logs out 0.3 s from now, whatever the server says, and starts the activation of a visitor.
    void logoutUserWithCompletion(const QObject* owner = nullptr, std::function<void()> completion = {});

    // A login must wait 5 s after a logout, a logout 10 s after a login.
    bool isAllowLogin() const;
    bool isAllowLogout() const;
    Duration leftTimeFromLastLoginChanged() const;

    // The gate. Without the Report options, `action` runs only when no login was needed (at once) or when the login
    // screen has closed with the same user logged in.
    bool shouldLogin() const;
    void autoCheckLoginOpt(LoginGateOptions options, const QObject* owner,
                           std::function<void(LoginGateOutcome)> action);
    void autoCheckLogin(const QObject* owner, std::function<void()> action);
    void validateFailedLogin(const QObject* owner, std::function<void()> action);

    // Shows the login screen over a view controller (null: the root). The completion runs once, when it has closed.
    void showLoginView(PLVUserLoginVCShowType type, QObject* controller, const QObject* owner = nullptr,
                       std::function<void(PLVLoginResult)> completion = {});
    PLVUserLoginVCShowType userLoginVCShowType() const { return m_loginShowType; }

    // Writes the record as it is in memory.
    void saveUserInfo();
    // Merges the entries ("userId", "nickName", "session", "loginStyle" ...) into the stored record and reloads it.
    // Another user's id starts a fresh record and posts kUserDidChanged. False, with nothing changed, for an id that
    // cannot name a directory or when the record cannot be written.
    bool saveUserInfoWithDict(const QVariantMap& entries);

signals:
    // The device has just been given a user id.
    void activated();
    // A login has succeeded and kUserDidLogin is about to be posted.
    void willAnnounceLogin();

private:
    PLVUserManager();

    QVariantMap recordInMemory() const;
    void adoptStoredRecord(const QVariantMap& record);
    // Adopts the record, and announces it when it is another user's.
    void changeRecord(const QVariantMap& record);
    void saveLoginStatus();
    bool hasValidLogin() const { return isLogin() && !m_isAuthFailed; }

    void activationDidFinish(const QString& newUserId);
    void loginDidAnswer(const PLVBaseRequest& request, PLVUserLoginStyle style);
    UserInfoResult applyUserInfo(const QJsonObject& reply);
    void exitRequestPelioServer();
    void networkReachabilityStatusDidChanged();

    PLVUserModel m_user;
    PLVUserLoginStyle m_loginStyle = PLVUserLoginStyle::Account;
    QVariantList m_thirdLoginInfo;
    QString m_accessToken;
    bool m_isAuthFailed = false;

    // What other threads may ask for.
    mutable std::mutex m_identityMutex;
    QString m_userId = kDefaultUserId;
    bool m_isLogin = false;

    std::optional<qint64> m_loginTime;
    std::optional<qint64> m_logoutTime;
    PLVUserLoginVCShowType m_loginShowType = PLVUserLoginVCShowType::Present;
    std::vector<std::function<void(bool)>> m_activationWaiters;

    UserWallet m_wallet{*this};
    UserNotices m_notices{*this};
};

} // namespace pelio
