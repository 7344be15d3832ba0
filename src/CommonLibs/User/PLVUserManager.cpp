// The user manager's record and state. What it does with the account server is in PLVUserManagerSession.cpp, the gate
// in PLVUserManagerGate.cpp.
#include "CommonLibs/User/PLVUserManager.h"

#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/User/PendingLogout.h"
#include "CommonLibs/User/UserDataFollower.h"
#include "CommonLibs/User/UserFiles.h"
#include "Platform/System/Files.h"

namespace pelio {

namespace {

constexpr Duration kPauseAfterLogout = 5s;
constexpr Duration kPauseAfterLogin = 10s;

PLVUserLoginStyle knownStyle(int style) {
    const bool isKnown = style >= 0 && style <= static_cast<int>(PLVUserLoginStyle::Source6);
    return isKnown ? static_cast<PLVUserLoginStyle>(style) : PLVUserLoginStyle::Account;
}

// What is left of a pause; nothing once it is over, or when the clock was set back.
std::optional<Duration> timeLeft(Duration pause, std::optional<qint64> startedAt) {
    if (!startedAt)
        return std::nullopt;

    const Duration elapsed(Clock::millisecondsSinceEpoch() - *startedAt);
    if (elapsed < 0ms || elapsed > pause)
        return std::nullopt;
    return pause - elapsed;
}

} // namespace

PLVUserManager& PLVUserManager::sharedInstance() {
    static auto* const instance = new PLVUserManager;
    return *instance;
}

PLVUserManager::PLVUserManager() {
    adoptStoredRecord(UserFiles::readRecord());
    m_wallet.userDidChange();

    const UserFiles::LoginStatus status = UserFiles::readLoginStatus();
    m_isLogin = status.isLogin && !isDefaultUser();
    m_isAuthFailed = status.isAuthFailed;

    kUserDidLogin.observe(this, [this] { m_loginTime = Clock::millisecondsSinceEpoch(); });
    kUserDidLogout.observe(this, [this] { m_logoutTime = Clock::millisecondsSinceEpoch(); });
    kNetworkReachabilityStatusDidChanged.observe(this, [this] { networkReachabilityStatusDidChanged(); });
    new UserDataFollower(*this);
}

QString PLVUserManager::userId() const {
    const std::lock_guard lock(m_identityMutex);
    return m_userId;
}

bool PLVUserManager::isLogin() const {
    const std::lock_guard lock(m_identityMutex);
    return m_isLogin;
}

QString PLVUserManager::userType() const {
    if (isLogin())
        return "vip";
    return isDefaultUser() ? kDefaultUserId : "pre_vip";
}

bool PLVUserManager::isAllowLogin() const {
    return !timeLeft(kPauseAfterLogout, m_logoutTime);
}

bool PLVUserManager::isAllowLogout() const {
    return !timeLeft(kPauseAfterLogin, m_loginTime);
}

Duration PLVUserManager::leftTimeFromLastLoginChanged() const {
    return timeLeft(kPauseAfterLogin, m_loginTime).value_or(0ms);
}

void PLVUserManager::updateLoginStatus(bool loggedIn) {
    {
        const std::lock_guard lock(m_identityMutex);
        m_isLogin = loggedIn;
    }
    m_isAuthFailed = false;
    saveLoginStatus();

    if (loggedIn)
        PendingLogout::withdraw(userId());
}

void PLVUserManager::userIdentityFailure() {
    m_isAuthFailed = true;
    saveLoginStatus();
}

void PLVUserManager::saveLoginStatus() {
    UserFiles::writeLoginStatus({.isLogin = isLogin(), .isAuthFailed = m_isAuthFailed});
}

void PLVUserManager::saveUserInfo() {
    saveUserInfoWithDict(recordInMemory());
}

QVariantMap PLVUserManager::recordInMemory() const {
    QVariantMap record = m_user.getAllNeedStoreProperties();
    record["loginStyle"] = QString::number(static_cast<int>(knownStyle(static_cast<int>(m_loginStyle))));
    if (!m_thirdLoginInfo.isEmpty())
        record["thirdInfo"] = m_thirdLoginInfo;
    return record;
}

bool PLVUserManager::saveUserInfoWithDict(const QVariantMap& entries) {
    const QString newUserId = entries.value("userId", userId()).toString();
    if (!isPlainPathComponent(newUserId))
        return false;

    // Nothing of one account may reach the next.
    QVariantMap record = newUserId == userId() ? UserFiles::readRecord() : QVariantMap();
    record.insert(entries);
    record["userId"] = newUserId;
    if (!UserFiles::writeRecord(record))
        return false;

    changeRecord(record);
    return true;
}

void PLVUserManager::changeRecord(const QVariantMap& record) {
    const QString formerUserId = userId();
    adoptStoredRecord(record);
    if (userId() == formerUserId)
        return;

    m_wallet.userDidChange();
    m_notices.userDidChange();
    kUserDidChanged.post(userId());
}

void PLVUserManager::adoptStoredRecord(const QVariantMap& record) {
    m_user = PLVUserModel::fromStoredProperties(record);
    m_loginStyle = knownStyle(record.value("loginStyle").toInt());
    m_thirdLoginInfo = record.value("thirdInfo").toList();

    const std::lock_guard lock(m_identityMutex);
    m_userId = m_user.userId;
}

} // namespace pelio
