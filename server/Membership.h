#pragma once

#include "server/Store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pelio::server {

class Site;

// One package of the membership as the server sells it. Prices in whole hundredths.
struct MonthlyPackage {
    int month = 1;
    qint64 moneyHundredths = 0; // yuan
    qint64 beanHundredths = 0;
    int givenType = 0; // 1 days, 2 beans, 4 a coupon
    int givenAmount = 0;
    int probationDays = 0;
    // The gift is also described as a list, whose first entry the app prefers.
    QJsonArray givenInfo;
    bool overLimit = false;

    // The gift as the app reads it: the list's first entry, when there is one, before the package's own.
    int giftType() const;
    int giftAmount() const;
};

// A coupon that a reader holds and may spend on a package: its value in hundredths and when it runs out.
struct HeldCoupon {
    qint64 id = 0;
    qint64 hundredths = 0;
    qint64 expiresAt = 0;
};

// The monthly membership: the packages on sale, who is a member until when, and the coupons a reader holds.
class Membership {
public:
    // The most months that a reader may hold ahead.
    static constexpr int kMaxMonths = 24;
    static constexpr qint64 kSecondsPerDay = 24 * 3600;
    static constexpr int kDaysPerMonth = 31;
    // Members pay this many tenths of the price of what lies outside the membership.
    static constexpr double kMemberDiscount = 8.5;

    explicit Membership(Store& store) : m_store(store) {}

    QList<MonthlyPackage> packages();
    void setPackages(const QList<MonthlyPackage>& packages);
    std::optional<MonthlyPackage> packageOf(int month);

    // 0 never a member, 1 a member, 2 the membership has run out.
    int typeOf(const QString& userId, qint64 now);
    // Unix seconds; 0 for one who never was a member.
    qint64 expiresAt(const QString& userId);
    bool autoRenews(const QString& userId);
    // Adds the months and the trial days, from now or from the end of a running membership.
    void extend(const QString& userId, int months, int days, bool autoRenew, qint64 now);
    void setExpiry(const QString& userId, qint64 expiresAt, bool autoRenew = false);
    void setAutoRenew(const QString& userId, bool autoRenew);
    // The months still held, counted up.
    int monthsLeft(const QString& userId, qint64 now);

    QList<HeldCoupon> coupons(const QString& userId);
    void setCoupons(const QString& userId, const QList<HeldCoupon>& coupons);
    std::optional<HeldCoupon> coupon(const QString& userId, qint64 id);
    // Takes the coupon from those held, and remembers that it was spent.
    void useCoupon(const QString& userId, qint64 id);
    bool wasCouponSpent(const QString& userId, qint64 id);

    // How many packages were sold, for tests.
    int soldCount();

private:
    QJsonObject recordOf(const QString& userId);

    Store& m_store;
};

// The state of a user's membership as the account reply carries it: "monthlyType" (1 never, 2 member, 3 run out),
// "expiredTime", "monthlyAutoRenewSwitch" and, for a member, the "extraDiscount".
QJsonObject monthlyInfoOf(Site& site, const QString& userId, qint64 now);
// A package bought with the beans of a store recharge: the state and data of a buy.
std::pair<int, QJsonObject> buyPackageWithBeans(Site& site, const QString& userId, int month, bool autoRenew,
                                                qint64 now, const QString& bookId = {});

} // namespace pelio::server
