/*
 * Keeps memberships, coupons and the price list as JSON objects in the Store, with no copy in
 * memory, so each question reads the stored state afresh. One record per user holds the expiry,
 * the renewal switch and the coupons, both held and spent. A change to a user therefore reads the
 * whole record, replaces its own keys and puts it back, which keeps the keys of the others. The
 * packages and the count of sales lie apart from the users, under the settings.
 */
#include "server/Membership.h"

#include <QJsonObject>

namespace pelio::server {

namespace {

const QString kMembers = "members";
const QString kSettings = "monthlySettings";

// The key names must stay the same as in packageFrom, which reads these objects back.
QJsonObject packageJson(const MonthlyPackage& package) {
    return {{"month", package.month},
            {"money", package.moneyHundredths},
            {"sdou", package.beanHundredths},
            {"givenType", package.givenType},
            {"givenAmount", package.givenAmount},
            {"probationTime", package.probationDays},
            {"givenInfo", package.givenInfo},
            {"overLimit", package.overLimit}};
}

// A key that is missing reads as 0, false or an empty array, not as the struct's default: without
// "month" the month is 0, not 1.
MonthlyPackage packageFrom(const QJsonObject& json) {
    return {.month = json["month"].toInt(),
            .moneyHundredths = json["money"].toInteger(),
            .beanHundredths = json["sdou"].toInteger(),
            .givenType = json["givenType"].toInt(),
            .givenAmount = json["givenAmount"].toInt(),
            .probationDays = json["probationTime"].toInt(),
            .givenInfo = json["givenInfo"].toArray(),
            .overLimit = json["overLimit"].toBool()};
}

// What the server sells until told otherwise, at the prices of the store's monthly products: a month, and a quarter
// with trial days and beans given.
QList<MonthlyPackage> defaultPackages() {
    // In hundredths, so 1200 is 12.00 yuan, and the quarter costs 30.00 where three single months
    // would cost 36.00.
    return {{.month = 1, .moneyHundredths = 1200, .beanHundredths = 120000},
            {.month = 3,
             .moneyHundredths = 3000,
             .beanHundredths = 300000,
             .givenType = 2,
             .givenAmount = 50,
             .probationDays = 3}};
}

} // namespace

int MonthlyPackage::giftType() const {
    // On an empty array first() gives an undefined value, which is no object, so the package's own
    // field answers.
    return givenInfo.first().isObject() ? givenInfo.first()["givenType"].toInt() : givenType;
}

int MonthlyPackage::giftAmount() const {
    return givenInfo.first().isObject() ? givenInfo.first()["givenAmount"].toInt() : givenAmount;
}

QList<MonthlyPackage> Membership::packages() {
    const QJsonObject stored = m_store.get(kSettings, "packages");
    // Tells "never set" from "set to nothing": a stored empty list stays empty and does not bring
    // the defaults back.
    if (!stored.contains("list"))
        return defaultPackages();
    QList<MonthlyPackage> packages;
    for (const QJsonValue package : stored["list"].toArray())
        packages.append(packageFrom(package.toObject()));
    return packages;
}

void Membership::setPackages(const QList<MonthlyPackage>& packages) {
    QJsonArray list;
    for (const MonthlyPackage& package : packages)
        list.append(packageJson(package));
    m_store.put(kSettings, "packages", {{"list", list}});
}

std::optional<MonthlyPackage> Membership::packageOf(int month) {
    for (const MonthlyPackage& package : packages()) {
        // If two packages have the same month, the first in the list wins.
        if (package.month == month)
            return package;
    }
    return std::nullopt;
}

QJsonObject Membership::recordOf(const QString& userId) {
    return m_store.get(kMembers, userId);
}

int Membership::typeOf(const QString& userId, qint64 now) {
    const qint64 end = expiresAt(userId);
    // A record can exist without an expiry, for instance when it holds only coupons; that reads as
    // 0 and still counts as never a member.
    if (end == 0)
        return 0;
    // The end itself is outside the membership: when now equals it, the type is already 2.
    return end > now ? 1 : 2;
}

qint64 Membership::expiresAt(const QString& userId) {
    return recordOf(userId)["expiresAt"].toInteger();
}

bool Membership::autoRenews(const QString& userId) {
    return recordOf(userId)["autoRenew"].toBool();
}

void Membership::extend(const QString& userId, int months, int days, bool autoRenew, qint64 now) {
    QJsonObject record = recordOf(userId);
    // A running membership is prolonged from its end, so no paid day is lost; one that has run
    // out, or never was, starts from now and not from the old end.
    const qint64 from = std::max(now, record["expiresAt"].toInteger());
    // Three months and 3 trial days make 3 * 31 + 3 = 96 days, or 8294400 seconds.
    record["expiresAt"] = from + (static_cast<qint64>(months) * kDaysPerMonth + days) * kSecondsPerDay;
    record["autoRenew"] = autoRenew;
    m_store.put(kMembers, userId, record);
    QJsonObject sold = m_store.get(kSettings, "sold");
    // Counts calls, not months: a quarter adds one. An expiry given through setExpiry is not
    // counted.
    sold["count"] = sold["count"].toInt() + 1;
    m_store.put(kSettings, "sold", sold);
}

void Membership::setExpiry(const QString& userId, qint64 expiresAt, bool autoRenew) {
    QJsonObject record = recordOf(userId);
    record["expiresAt"] = expiresAt;
    record["autoRenew"] = autoRenew;
    m_store.put(kMembers, userId, record);
}

void Membership::setAutoRenew(const QString& userId, bool autoRenew) {
    QJsonObject record = recordOf(userId);
    record["autoRenew"] = autoRenew;
    m_store.put(kMembers, userId, record);
}

int Membership::monthsLeft(const QString& userId, qint64 now) {
    const qint64 left = expiresAt(userId) - now;
    if (left <= 0)
        return 0;
    const qint64 month = kDaysPerMonth * kSecondsPerDay;
    // Rounds up, so that a begun month counts whole. A month is 2678400 seconds: 34 days left are
    // 2937600, and (2937600 + 2678399) / 2678400 gives 2, while a single second left gives 1.
    return static_cast<int>((left + month - 1) / month);
}

QList<HeldCoupon> Membership::coupons(const QString& userId) {
    QList<HeldCoupon> held;
    // Coupons that have run out are listed too; whoever asks has to compare expiresAt with the
    // time.
    for (const QJsonValue coupon : recordOf(userId)["coupons"].toArray())
        held.append({coupon["id"].toInteger(), coupon["hundredths"].toInteger(), coupon["expiresAt"].toInteger()});
    return held;
}

void Membership::setCoupons(const QString& userId, const QList<HeldCoupon>& coupons) {
    QJsonArray list;
    for (const HeldCoupon& coupon : coupons)
        list.append(QJsonObject{{"id", coupon.id}, {"hundredths", coupon.hundredths}, {"expiresAt", coupon.expiresAt}});
    QJsonObject record = recordOf(userId);
    record["coupons"] = list;
    m_store.put(kMembers, userId, record);
}

std::optional<HeldCoupon> Membership::coupon(const QString& userId, qint64 id) {
    for (const HeldCoupon& coupon : coupons(userId)) {
        if (coupon.id == id)
            return coupon;
    }
    return std::nullopt;
}

void Membership::useCoupon(const QString& userId, qint64 id) {
    QList<HeldCoupon> held = coupons(userId);
    held.removeIf([id](const HeldCoupon& coupon) { return coupon.id == id; });
    setCoupons(userId, held);
    // Read only now, after setCoupons has written: a record fetched earlier would still list the
    // coupon and put it back among those held.
    QJsonObject record = recordOf(userId);
    QJsonArray spent = record["spentCoupons"].toArray();
    spent.append(id);
    record["spentCoupons"] = spent;
    m_store.put(kMembers, userId, record);
}

bool Membership::wasCouponSpent(const QString& userId, qint64 id) {
    const QJsonArray spent = recordOf(userId)["spentCoupons"].toArray();
    return std::ranges::any_of(spent, [id](const QJsonValue& each) { return each.toInteger() == id; });
}

int Membership::soldCount() {
    return m_store.get(kSettings, "sold")["count"].toInt();
}

} // namespace pelio::server
