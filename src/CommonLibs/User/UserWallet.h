#pragma once

#include <QObject>

#include <functional>

class QJsonObject;

namespace pelio {

class PLVUserManager;

enum class BalanceResult { Updated = 0, IdentityRefused = 1, Incomplete = 2, Failed = 4 };

// The current user's beans, coupons and partner balance as last heard. Completions run once and may be empty.
class UserWallet : public QObject {
public:
    explicit UserWallet(PLVUserManager& manager);

    double balance() const { return m_balance; }
    // Whether this user's balance has been heard at all. Until it is, balance() is a zero that nobody read, and is
    // shown as not loaded.
    bool isBalanceKnown() const { return m_balanceKnown; }
    // A balance below zero or not a number is refused, recorded and answered false; the one before stays.
    bool setBalanceTo(double balance);
    // Refreshes balance, coupon count and membership.
    void updateBalance(const QObject* owner = nullptr, std::function<void(BalanceResult)> completion = {});

    int beanCouponCount() const { return m_couponCount; }
    bool isBeanCouponCountKnown() const { return m_couponCountKnown; }
    // The same for a count below zero.
    bool setBeanCouponCount(qint64 count);
    // There are more coupons than the user has seen.
    bool isShowBeanCountRedDot() const { return m_couponCount > m_seenCouponCount; }
    void resetPreBeanCount();

    double miGubalance() const { return m_partnerBalance; }
    bool isMiguBalanceKnown() const { return m_partnerBalanceKnown; }
    void getMIGuBalance(const QObject* owner = nullptr, std::function<void(bool)> completion = {});

    // Forgets the figures of the user before, and tells those who show them.
    void userDidChange();

private:
    BalanceResult applyAccountInfo(int code, const QJsonObject& data);
    void applyMonthlyInfo(const QJsonObject& info);

    PLVUserManager& m_manager;
    double m_balance = 0;
    double m_partnerBalance = 0;
    int m_couponCount = 0;
    int m_seenCouponCount = 0;
    bool m_balanceKnown = false;
    bool m_couponCountKnown = false;
    bool m_partnerBalanceKnown = false;
    // Reads are numbered as they are asked for; one that answers after a later one was taken is out of date.
    quint64 m_readsAsked = 0;
    quint64 m_readTaken = 0;
};

} // namespace pelio
