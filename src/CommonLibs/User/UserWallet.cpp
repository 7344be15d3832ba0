/*
 * Checks, stores and announces the current user's figures as the account and partner ports report
 * them. updateBalance() hands a reply to applyAccountInfo(), which feeds the two setters and
 * writes membership data into the manager's user. A reply may come after the user has changed, so
 * it is compared with the user id it was asked for. userDidChange() needs the manager to hold the
 * new user already, because it looks up that user's seen coupon count.
 */
#include "CommonLibs/User/UserWallet.h"

#include "CommonLibs/Files/UserDefaltManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Owned.h"
#include "Platform/System/Log.h"
#include "Platform/System/Port.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelio {
namespace {

constexpr auto kTag = "Wallet";

// A count below zero, or past what a counter holds, comes from a broken reply.
bool isPossibleCount(qint64 count) {
    // 2147483647 passes and 2147483648 does not, so the cast to int in setBeanCouponCount() loses
    // nothing.
    return count >= 0 && count <= std::numeric_limits<int>::max();
}

} // namespace

UserWallet::UserWallet(PLVUserManager& manager) : m_manager(manager) {}

bool UserWallet::setBalanceTo(double balance) {
    if (!isPossibleAmount(balance)) {
        Log::error(kTag, QString("A balance of %1 was not taken").arg(balance));
        return false;
    }
    // A first balance of 0 equals the initial value, yet must be announced, since it turns "not
    // loaded" into a real zero. A second 0 posts nothing.
    const bool wasKnown = std::exchange(m_balanceKnown, true);
    // The exchange that stores the balance must stay left of ||; on the right it would be skipped
    // whenever !wasKnown is true.
    if (std::abs(std::exchange(m_balance, balance) - balance) > std::numeric_limits<double>::epsilon() || !wasKnown)
        kUserUpdateBalanceSuccess.post();
    return true;
}

bool UserWallet::setBeanCouponCount(qint64 count) {
    if (!isPossibleCount(count)) {
        Log::error(kTag, QString("A count of %1 bean coupons was not taken").arg(count));
        return false;
    }
    // Both members are set before the post, so a listener reads the new count. Unlike the balance,
    // an unchanged count is announced too.
    m_couponCount = static_cast<int>(count);
    m_couponCountKnown = true;
    kUserUpdateBalanceSuccess.post();
    return true;
}

// With 3 coupons seen and 5 held the red dot shows; afterwards 5 > 5 is false. The count is saved
// under the user id, from where userDidChange() restores it.
void UserWallet::resetPreBeanCount() {
    m_seenCouponCount = m_couponCount;
    UserDefaltManager::sharedInstance().setBeanCount(m_manager.userId(), m_couponCount);
}

void UserWallet::userDidChange() {
    // Worked out before the reset below, which wipes what it looks at.
    const bool hadFigures = m_balanceKnown || m_couponCountKnown || m_partnerBalanceKnown || m_balance != 0 ||
                            m_partnerBalance != 0 || m_couponCount != 0;
    m_balance = 0;
    m_partnerBalance = 0;
    m_couponCount = 0;
    m_balanceKnown = m_couponCountKnown = m_partnerBalanceKnown = false;
    m_seenCouponCount = static_cast<int>(UserDefaltManager::sharedInstance().getBeanCount(m_manager.userId()));
    // Whatever shows the figures of the user before shows none now, until the new user's own have been read.
    if (hadFigures) {
        kUserUpdateBalanceSuccess.post();
        kUserUpdateMiguBalanceSuccess.post();
    }
}

void UserWallet::updateBalance(const QObject* owner, std::function<void(BalanceResult)> completion) {
    port<AccountInfoProvider>().getUserAccountInfo(
        [this, read = ++m_readsAsked, askedFor = m_manager.userId(),
         answer = ownedBy(owner, std::move(completion))](int code, const QJsonObject& data) {
            // The reply belongs to a user who is no longer current, so none of it is applied, not
            // even a refused identity.
            if (askedFor != m_manager.userId())
                return answer(BalanceResult::Failed);
            // The figures of a later read are already shown; this older answer would only take them back.
            if (read < m_readTaken && code == AccountInfoProvider::kSuccess)
                return answer(BalanceResult::Updated);
            // Reads 1 and 2 are asked for and 2 is taken first: a successful answer to 1 has then
            // returned above, while a failing one still gets here, so that a refused identity is
            // acted on.
            const BalanceResult result = applyAccountInfo(code, data);
            // Only a complete reply counts as taken; an incomplete one does not shut out an older
            // read. The maximum keeps the number from falling if a listener to the posts made
            // meanwhile starts a read that answers at once.
            if (result == BalanceResult::Updated)
                m_readTaken = std::max(m_readTaken, read);
            answer(result);
        });
}

BalanceResult UserWallet::applyAccountInfo(int code, const QJsonObject& data) {
    // Without a login there is no identity to refuse, and the same code ends as Failed below.
    if (code == AccountInfoProvider::kIdentityRefused && m_manager.isLogin()) {
        m_manager.userIdentityFailure();
        return BalanceResult::IdentityRefused;
    }
    if (code != AccountInfoProvider::kSuccess)
        return BalanceResult::Failed;

    const QJsonValue balanceField = data["userInfo"]["balance"];
    const QJsonValue couponsField = data["beanInfo"]["beanNum"];
    // The fallbacks NaN and -1 are themselves impossible figures, so a balance of "abc" is caught
    // below and not read as 0.
    const double balance = jsonReal(balanceField, std::numeric_limits<double>::quiet_NaN());
    const qint64 coupons = jsonInteger(couponsField, -1);
    // A member that is missing, null or an object gives an empty text. That makes the reply
    // incomplete, not broken: membership is still taken, but neither figure is.
    const bool isComplete = !jsonText(balanceField).isEmpty() && !jsonText(couponsField).isEmpty();
    // Taken like a reply that does not read at all: the figures shown before stay, membership included.
    if (isComplete && (!isPossibleAmount(balance) || !isPossibleCount(coupons))) {
        Log::error(kTag, QString("An account reply with a balance of %1 and %2 bean coupons was not taken")
                             .arg(jsonText(balanceField), jsonText(couponsField)));
        return BalanceResult::Failed;
    }

    if (data["monthlyInfo"].isObject())
        applyMonthlyInfo(data["monthlyInfo"].toObject());
    if (!isComplete)
        return BalanceResult::Incomplete;

    // Both figures have passed the setters' own tests above, so neither call refuses.
    setBalanceTo(balance);
    setBeanCouponCount(coupons);
    return BalanceResult::Updated;
}

// Changes the manager's user in place. A missing switch or expiry time reads as 0, and a discount
// outside the open range becomes kNoDiscount. A monthlyType of 3 is stored as state 2; a missing
// one reads as 0 and leaves the type as it was.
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

    // No balance, or a change of user meanwhile, leaves the stored figure and its known flag
    // untouched.
    port<PartnerSession>().fetchBalance([this, askedFor = m_manager.userId(), answer](std::optional<double> balance) {
        if (!balance || askedFor != m_manager.userId())
            return answer(false);

        m_partnerBalance = *balance;
        m_partnerBalanceKnown = true;
        kUserUpdateMiguBalanceSuccess.post();
        answer(true);
    });
}

} // namespace pelio
