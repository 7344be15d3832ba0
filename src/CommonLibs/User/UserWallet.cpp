#include "CommonLibs/User/UserWallet.h"

#include "CommonLibs/Files/UserDefaltManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Platform/System/Port.h"

#include <cmath>
#include <limits>

namespace pelio {

UserWallet::UserWallet(PLVUserManager& manager) : m_manager(manager) {}

void UserWallet::setBalanceTo(double balance) {
    if (std::abs(std::exchange(m_balance, balance) - balance) > std::numeric_limits<double>::epsilon())
        kUserUpdateBalanceSuccess.post();
}

void UserWallet::setBeanCouponCount(int count) {
    m_couponCount = count;
    kUserUpdateBalanceSuccess.post();
}

void UserWallet::resetPreBeanCount() {
    m_seenCouponCount = m_couponCount;
    UserDefaltManager::sharedInstance().setBeanCount(m_manager.userId(), m_couponCount);
}

void UserWallet::userDidChange() {
    m_balance = 0;
    m_partnerBalance = 0;
    m_couponCount = 0;
    m_seenCouponCount = static_cast<int>(UserDefaltManager::sharedInstance().getBeanCount(m_manager.userId()));
}

void UserWallet::updateBalance(const QObject* owner, std::function<void(BalanceResult)> completion) {
    port<AccountInfoProvider>().getUserAccountInfo(
        [this, askedFor = m_manager.userId(), answer = ownedBy(owner, std::move(completion))](int code,
                                                                                              const QJsonObject& data) {
            answer(askedFor == m_manager.userId() ? applyAccountInfo(code, data) : BalanceResult::Failed);
        });
}

BalanceResult UserWallet::applyAccountInfo(int code, const QJsonObject& data) {
    if (code == AccountInfoProvider::kIdentityRefused && m_manager.isLogin()) {
        m_manager.userIdentityFailure();
        return BalanceResult::IdentityRefused;
    }
    if (code != AccountInfoProvider::kSuccess)
        return BalanceResult::Failed;

    if (data["monthlyInfo"].isObject())
        applyMonthlyInfo(data["monthlyInfo"].toObject());

    const QJsonValue balance = data["userInfo"]["balance"];
    const QJsonValue coupons = data["beanInfo"]["beanNum"];
    if (jsonText(balance).isEmpty() || jsonText(coupons).isEmpty())
        return BalanceResult::Incomplete;

    setBalanceTo(jsonReal(balance));
    setBeanCouponCount(static_cast<int>(jsonInteger(coupons)));
    return BalanceResult::Updated;
}

void UserWallet::applyMonthlyInfo(const QJsonObject& info) {
    constexpr double kSmallestDiscount = 0.000001;

    PLVUserModel& user = m_manager.user();
    user.isMonthlyAutoRenew = jsonInteger(info["monthlyAutoRenewSwitch"]) == 1;
    user.expiredTime = jsonReal(info["expiredTime"]);

    const double discount = jsonReal(info["extraDiscount"]);
    const bool isDiscount = discount > kSmallestDiscount && discount < PLVUserModel::kNoDiscount;
    user.extraDiscount = isDiscount ? discount : PLVUserModel::kNoDiscount;

    // The server counts the same three states from 1.
    if (const qint64 state = jsonInteger(info["monthlyType"]); state >= 1 && state <= 3)
        user.setMonthlyType(static_cast<MonthlyType>(state - 1));
    kUserUpdateMonthlyInfoSuccess.post();
}

void UserWallet::getMIGuBalance(const QObject* owner, std::function<void(bool)> completion) {
    const auto answer = ownedBy(owner, std::move(completion));
    if (m_manager.isDefaultUser())
        return answer(false);

    port<PartnerSession>().fetchBalance([this, askedFor = m_manager.userId(), answer](std::optional<double> balance) {
        if (!balance || askedFor != m_manager.userId())
            return answer(false);

        m_partnerBalance = *balance;
        kUserUpdateMiguBalanceSuccess.post();
        answer(true);
    });
}

} // namespace pelio
