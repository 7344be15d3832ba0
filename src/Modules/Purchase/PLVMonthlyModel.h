#pragma once

#include "Modules/Purchase/PLVBatchBuyModel.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// The monthly offer for one book: the packages of the membership (months at a price in beans, perhaps with a gift
// and trial days) and the reader's coupons that may pay part of one. The parts point back at their offer weakly.
namespace pelio {

struct PLVMonthlyBookInfoModel {
    QString bookId;
    bool isMonthlyBook = false;
};

// Kinds of gift that come with a package.
namespace MonthlyGift {
inline constexpr qint64 kDays = 1;
inline constexpr qint64 kBeans = 2;
inline constexpr qint64 kCoupon = 4;
} // namespace MonthlyGift

// One package of the membership.
struct PLVMonthlyItemModel {
    qint64 month = 0;
    double money = 0; // yuan
    double sdou = 0;  // beans; what a purchase is charged
    qint64 givenType = 0;
    qint64 givenAmount = 0;
    qint64 probationTime = 0; // trial days granted with it
    qint64 beanId = CouponId::kNone;
    bool isMonthOverLimit = false;
    // The gifts as the reply lists them; the first one is the package's gift.
    QList<std::shared_ptr<PLVMonthlyItemModel>> givenInfo;
    qint64 index = 0; // position in the offer
    std::weak_ptr<PLVMonthlyModel> refModel;

    // The coupon of the offer proposed for this package; null once the offer is gone or has none.
    BeanCouponPtr beanCoupon() const;
    // A gift is shown only for a known kind and an amount of at least one.
    bool hasGift() const;

    // The first entry of "givenInfo" names the gift.
    static std::shared_ptr<PLVMonthlyItemModel> fromJson(const QJsonObject& json);
};
using MonthlyItemPtr = std::shared_ptr<PLVMonthlyItemModel>;

// The packages of an offer, in the server's order.
struct PLVMonthlyInfoModel {
    // Absent when the reply's "monthlyInfo" had no list.
    std::optional<QList<MonthlyItemPtr>> info;
    std::weak_ptr<PLVMonthlyModel> refModel;

    MonthlyItemPtr getItemByIndex(qint64 index) const;
    qsizetype count() const { return info ? info->size() : 0; }
};

class PLVMonthlyModel : public std::enable_shared_from_this<PLVMonthlyModel> {
public:
    PLVMonthlyBookInfoModel bookInfo;
    // Absent when the reply had no "monthlyInfo".
    std::optional<PLVMonthlyInfoModel> monthlyInfo;
    QList<BeanCouponPtr> beanInfo;

    // Parses a reply's "data" and links the parts. Numbers may come as text and texts as numbers.
    static std::shared_ptr<PLVMonthlyModel> fromJson(const QJsonObject& json);

    // An offer is worth keeping only with at least one package, and with no price or coupon value below zero or no
    // number, which only a broken reply would bring.
    bool isValid() const;
    qsizetype packageCount() const { return monthlyInfo ? monthlyInfo->count() : 0; }
    QList<MonthlyItemPtr> packages() const {
        return monthlyInfo ? monthlyInfo->info.value_or(QList<MonthlyItemPtr>()) : QList<MonthlyItemPtr>();
    }
    bool hasBeanCoupon() const { return !beanInfo.isEmpty(); }
    MonthlyItemPtr getItemByIndex(qint64 index) const;
    BeanCouponPtr getBeanCouponByIndex(qint64 index) const;
    BeanCouponPtr getBeanCouponById(qint64 beanId) const;
    // After a purchase with a coupon: every coupon of that id leaves the list; the others keep their index.
    void removeUsedBeanCoupon(qint64 beanId);

private:
    void postParse();
};
using MonthlyPtr = std::shared_ptr<PLVMonthlyModel>;

} // namespace pelio
