// The monthly membership: the packages offered for a book, with the reader's coupons, and buying one with beans.
// Amounts are kept in whole hundredths of a bean (or of a yuan).
#include "server/Billing.h"
#include "server/MoneyTrail.h"
#include "server/Site.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "server/Beans.h"

#include <QJsonArray>

#include <cmath>

namespace pelio::server {

namespace {

QString monthsText(int month) {
    return month == 1 ? QString("1 month") : QString("%1 months").arg(month);
}

constexpr int kOk = 200;
constexpr int kBadSignature = 302;
constexpr int kBadParameters = 303;
constexpr int kIdentityRefused = 304;
constexpr int kBadAutoRenew = 401;
constexpr int kNoSuchPackage = 403;
constexpr int kPriceUp = 404;
constexpr int kGiftChanged = 405;
constexpr int kGiftLower = 406;
constexpr int kBalanceShort = 407;
constexpr int kTooManyMonths = 413;
constexpr int kNoSuchCoupon = 444;
constexpr int kCouponExpired = 445;
constexpr int kCouponSpent = 446;

// The memberships bought with beans, under the user, the moment and the package of the order.
const QString kOrders = "membershipOrders";

qint64 nowOf(const Request& request) {
    return request.receivedAt != 0 ? request.receivedAt : Clock::secondsSinceEpoch();
}

Response reply(const Site& site, int state, const QJsonObject& data = {}) {
    QJsonObject body{{"state", state}, {"message", state == kOk ? "ok" : "failed"}};
    if (!data.isEmpty())
        body["data"] = data;
    return site.protocol().scrambled(body);
}

QJsonObject packageJson(const MonthlyPackage& package, bool overLimit, qint64 couponId) {
    QJsonObject json{{"month", package.month},
                     {"money", beansOf(package.moneyHundredths)},
                     {"sdou", beansOf(package.beanHundredths)},
                     {"givenType", package.givenType},
                     {"givenAmount", package.givenAmount},
                     {"probationTime", package.probationDays},
                     {"isMonthOverLimit", overLimit || package.overLimit},
                     {"beanId", couponId}};
    if (!package.givenInfo.isEmpty())
        json["givenInfo"] = package.givenInfo;
    return json;
}

// What a purchase that went through answers: the account's new state, the package bought and how the book stands.
QJsonObject boughtData(Site& site, const QString& userId, const MonthlyPackage& package, const QString& bookId) {
    const Book* book = bookId.isEmpty() ? nullptr : site.library().find(bookId);
    return {{"expiredTime", site.membership().expiresAt(userId)},
            {"month", package.month},
            {"probationTime", package.probationDays},
            {"balance", beansOf(site.payments().balanceOf(userId))},
            {"userInfo", QJsonObject{{"balance", beansOf(site.payments().balanceOf(userId))},
                                     {"expiredTime", site.membership().expiresAt(userId)},
                                     {"monthlyAutoRenewSwitch", site.membership().autoRenews(userId) ? 1 : 0}}},
            {"monthlyInfo", packageJson(package, false, -1)},
            {"bookInfo", QJsonObject{{"bookId", bookId}, {"isMonthlyBook", book != nullptr && book->isMonthly}}}};
}

// What a package that was paid for brings, however it was paid: its months, its trial days and its gift of days or
// beans.
void grant(Site& site, const QString& userId, const MonthlyPackage& package, bool autoRenew, qint64 now) {
    // A gift of beans is a change of the balance like any other, with its line in the bill after the package's.
    if (package.giftType() == 2 && package.giftAmount() > 0) {
        const qint64 gift = static_cast<qint64>(package.giftAmount()) * 100;
        site.payments().credit(userId, gift);
        addBillingEntry(site.store(), userId,
                        {.kind = BillingEntry::Kind::Gift, .beanHundredths = gift, .months = package.month});
    }
    const int giftDays = package.giftType() == 1 ? package.giftAmount() : 0;
    site.membership().extend(userId, package.month, giftDays + package.probationDays, autoRenew, now);
}

// The coupon that takes the most off without being worth more than the package; -1 for none.
qint64 proposedCoupon(const QList<HeldCoupon>& coupons, const MonthlyPackage& package, qint64 now) {
    qint64 best = -1;
    qint64 bestHundredths = 0;
    for (const HeldCoupon& coupon : coupons) {
        if (coupon.expiresAt > now && coupon.hundredths <= package.beanHundredths &&
            coupon.hundredths > bestHundredths) {
            best = coupon.id;
            bestHundredths = coupon.hundredths;
        }
    }
    return best;
}

Response batchInfo(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"user_id", "resEncryptType", "imei", "sn", "timestamp"},
                                           "signMonthly") ||
        !Protocol::wasScrambled(request, {"user_id"}))
        return reply(site, kBadSignature);
    if (!site.accounts().isCallerGenuine(request))
        return reply(site, kIdentityRefused);
    const QString userId = request.param("user_id");
    const qint64 now = nowOf(request);
    const Book* book = site.library().find(request.param("bookId"));
    const QList<HeldCoupon> coupons = site.membership().coupons(userId);
    const int held = site.membership().monthsLeft(userId, now);

    QJsonArray packages;
    for (const MonthlyPackage& package : site.membership().packages())
        packages.append(
            packageJson(package, held + package.month > Membership::kMaxMonths, proposedCoupon(coupons, package, now)));
    QJsonArray couponList;
    for (const HeldCoupon& coupon : coupons) {
        if (coupon.expiresAt > now)
            couponList.append(QJsonObject{{"beanId", coupon.id},
                                          {"beanPrice", beansOf(coupon.hundredths)},
                                          {"beanExpiredTime", coupon.expiresAt}});
    }
    return reply(site, kOk,
                 {{"bookInfo", QJsonObject{{"bookId", request.param("bookId")},
                                           {"isMonthlyBook", book != nullptr && book->isMonthly}}},
                  {"monthlyInfo", QJsonObject{{"info", packages}}},
                  {"beanInfo", couponList}});
}

// The package of the asked months, at a price in beans no lower than the server's, with the gift the app showed. The
// coupon, when one is named, pays part; the rest comes from the balance.
Response buy(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"user_id", "month", "price", "resEncryptType", "timestamp"},
                                           "signMonthly") ||
        !Protocol::wasScrambled(request, {"user_id", "month", "price", "monthlyAutoRenewSwitch", "givenType"}))
        return reply(site, kBadSignature);
    if (!site.accounts().isCallerGenuine(request))
        return reply(site, kIdentityRefused);
    const QString userId = request.param("user_id");
    // The signed request names its moment: the same one again is an order that went through and whose answer was lost
    // (the server stopped before it was sent), and gets that answer, never a second membership.
    const QString orderId =
        QStringList{userId, request.param("timestamp"), request.param("month"), request.param("beanId")}.join(u'/');
    const bool isKeyed = !request.param("timestamp").isEmpty();
    // Either record of the order will do: its own row, or the ledger's.
    MoneyTrail trail(site.store());
    QJsonObject known = isKeyed ? site.store().get(kOrders, orderId) : QJsonObject();
    if (known.isEmpty() && isKeyed)
        known = trail.named(MoneyTrail::Kind::MonthlyOrder, orderId);
    if (!known.isEmpty()) {
        // An order that a salvage restored from its key alone lost the answer that it got: it is bought all the same,
        // and answered with the membership as it stands.
        const std::optional<MonthlyPackage> bought = site.membership().packageOf(request.param("month").toInt());
        if (!known.contains("data") && bought)
            return reply(site, kOk, boughtData(site, userId, *bought, request.param("bookId")));
        return reply(site, kOk, known["data"].toObject());
    }
    const qint64 now = nowOf(request);
    const QString autoRenew = request.param("monthlyAutoRenewSwitch");
    if (autoRenew != "0" && autoRenew != "1")
        return reply(site, kBadAutoRenew);
    bool monthOk = false;
    const int month = request.param("month").toInt(&monthOk);
    const qint64 price = hundredthsOf(request.param("price"));
    if (!monthOk || price < 0)
        return reply(site, kBadParameters);
    const std::optional<MonthlyPackage> package = site.membership().packageOf(month);
    if (!package)
        return reply(site, kNoSuchPackage);
    // A package that changed under the app is answered with its figures now, for the panel to show at once.
    const QJsonObject changed{{"monthlyInfo", packageJson(*package, false, -1)}};
    if (price < package->beanHundredths)
        return reply(site, kPriceUp, changed);
    const int givenType = request.param("givenType").toInt();
    if (package->giftAmount() > 0 && givenType != package->giftType())
        return reply(site, kGiftChanged, changed);
    if (!request.param("givenAmount").isEmpty() && request.param("givenAmount").toInt() > package->giftAmount())
        return reply(site, kGiftLower, changed);
    if (package->overLimit || site.membership().monthsLeft(userId, now) + month > Membership::kMaxMonths)
        return reply(site, kTooManyMonths);

    qint64 couponHundredths = 0;
    const qint64 couponId = jsonInteger(request.param("beanId"), -1);
    if (couponId > 0) {
        const std::optional<HeldCoupon> coupon = site.membership().coupon(userId, couponId);
        if (!coupon)
            return reply(site, site.membership().wasCouponSpent(userId, couponId) ? kCouponSpent : kNoSuchCoupon);
        if (coupon->expiresAt <= now)
            return reply(site, kCouponExpired);
        couponHundredths = std::min(coupon->hundredths, package->beanHundredths);
    }
    const qint64 charged = package->beanHundredths - couponHundredths;
    const qint64 balance = site.payments().balanceOf(userId);
    if (balance < charged)
        return reply(site, kBalanceShort,
                     {{"userInfo", QJsonObject{{"balance", QString::number(beansOf(balance), 'f', 2)}}}});

    site.payments().credit(userId, -charged);
    if (couponId > 0)
        site.membership().useCoupon(userId, couponId);
    addBillingEntry(site.store(), userId,
                    {.kind = BillingEntry::Kind::Membership, .beanHundredths = -charged, .months = month});
    grant(site, userId, *package, autoRenew == "1", now);
    site.announce(
        QString("%1 became a member for %2 for %3 beans").arg(userId, monthsText(month)).arg(beansOf(charged)));
    const QJsonObject data = boughtData(site, userId, *package, request.param("bookId"));
    if (isKeyed) {
        site.store().put(kOrders, orderId, {{"data", data}});
        trail.name(MoneyTrail::Kind::MonthlyOrder, orderId, {{"data", data}});
    }
    return reply(site, kOk, data);
}

} // namespace

// The state of a user's membership as the account reply carries it.
QJsonObject monthlyInfoOf(Site& site, const QString& userId, qint64 now) {
    const int type = site.membership().typeOf(userId, now);
    QJsonObject info{{"monthlyType", type + 1},
                     {"expiredTime", site.membership().expiresAt(userId)},
                     {"monthlyAutoRenewSwitch", site.membership().autoRenews(userId) ? 1 : 0}};
    if (type == 1)
        info["extraDiscount"] = Membership::kMemberDiscount;
    return info;
}

// A package bought with the beans of a store recharge, as the receipt check does it: the state and data of a buy.
std::pair<int, QJsonObject> buyPackageWithBeans(Site& site, const QString& userId, int month, bool autoRenew,
                                                qint64 now, const QString& bookId) {
    const std::optional<MonthlyPackage> package = site.membership().packageOf(month);
    if (!package)
        return {kNoSuchPackage, {}};
    if (site.membership().monthsLeft(userId, now) + month > Membership::kMaxMonths)
        return {kTooManyMonths, {}};
    if (site.payments().balanceOf(userId) < package->beanHundredths)
        return {kBalanceShort, {}};
    site.payments().credit(userId, -package->beanHundredths);
    addBillingEntry(
        site.store(), userId,
        {.kind = BillingEntry::Kind::Membership, .beanHundredths = -package->beanHundredths, .months = month});
    grant(site, userId, *package, autoRenew, now);
    site.announce(QString("%1 became a member for %2 with a recharge").arg(userId, monthsText(month)));
    return {kOk, boughtData(site, userId, *package, bookId)};
}

void addMonthlyEndpoints(Site& site) {
    site.route("/iosapi/month/batchinfo", batchInfo);
    site.route("/iosapi/month/buy", buy);
}

} // namespace pelio::server
