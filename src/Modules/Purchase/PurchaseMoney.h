#pragma once

#include "Platform/System/Resources.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

// Beans are compared in whole hundredths, never as floating-point differences: 10.3 - 3.0 must leave exactly 7.3.
namespace pelio::PurchaseMoney {

// No real amount comes near this; a reply's larger figure (or one that is not a number) is held to it, so that the
// sums below neither overflow nor turn an absurd price into an affordable one.
inline constexpr double kLargestBeans = 1e12;

inline double bounded(double beans) {
    return std::isnan(beans) ? kLargestBeans : std::clamp(beans, -kLargestBeans, kLargestBeans);
}

inline qint64 hundredths(double beans) {
    return std::llround(bounded(beans) * 100);
}

// Whether the balance pays the price after the coupon; a coupon worth more than the price leaves nothing to pay.
inline bool canAfford(double balance, double price, double coupon = 0) {
    return hundredths(balance) >= std::max<qint64>(0, hundredths(price) - hundredths(coupon));
}

// Whether the app lets a purchase go ahead. A balance it could not read says nothing about the reader's beans, so the
// purchase is sent and the server decides; only a balance that was read can turn the reader to recharge beforehand.
inline bool mayBuy(bool balanceKnown, double balance, double price, double coupon = 0) {
    return !balanceKnown || canAfford(balance, price, coupon);
}

// What is left to pay after a coupon, in beans.
inline double payable(double price, double coupon = 0) {
    return static_cast<double>(std::max<qint64>(0, hundredths(price) - hundredths(coupon))) / 100;
}

// A member pays the price times the extra discount (8.5 means 85 %), rounded to a tenth of a bean and never below
// one tenth. Worked in whole tenths, so that 0.3 stays 0.3.
inline double memberPrice(double price, double extraDiscount) {
    const qint64 tenths = static_cast<qint64>(std::floor(price * extraDiscount + 0.5 + 1e-9));
    return static_cast<double>(std::max<qint64>(1, tenths)) / 10;
}

// The member's discount in percent: 8.5 gives 85.
inline qint64 memberDiscountPercent(double extraDiscount) {
    return static_cast<qint64>(std::floor(extraDiscount * 10 + 0.5));
}

// A unit in letters stands apart from its number ("5.0 beans"); one in Chinese follows it closely ("5.0书豆").
inline QString amountText(const QString& number, const QString& unit) {
    return !unit.isEmpty() && unit.front().script() == QChar::Script_Latin ? number + ' ' + unit : number + unit;
}

// A discount is given as the share paid, in tenths (8.0 pays 80 %). Chinese names that share ("8.0"), English the share
// saved ("20"); both to a whole percent. The texts around it say which.
inline QString discountFigure(double tenths) {
    const qint64 paidPercent = std::llround(tenths * 10);
    return language() == Language::Chinese ? QString::asprintf("%.1f", static_cast<double>(paidPercent) / 10)
                                           : QString::number(100 - paidPercent);
}

// The mark of a discount given as the share paid in tenths, as each language's readers read one: "8.5折" in Chinese,
// "15% off" in English.
inline QString discountMark(double tenths) {
    return discountFigure(tenths) + localized("StringPurchaseDiscountUnit");
}

// The shortest decimal that reads back as the same number, with at least one fractional digit: 30 gives "30.0",
// 19.99 "19.99" and 12.345 "12.345".
inline QString shortestDecimal(double value) {
    QString text = QString::number(bounded(value), 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.'))
        text += ".0";
    return text;
}

// The unit after a number of months: "1 month", "3 months", "3个月".
inline QString monthUnit(qint64 months) {
    return localized(months == 1 ? "StringMonthlyOpenOneMonthTip" : "StringMonthlyOpenMonthCountTip");
}

inline QString monthsText(qint64 months) {
    return amountText(QString::number(months), monthUnit(months));
}

// Amounts travel with one decimal place.
inline QString priceText(double beans) {
    return QString::asprintf("%.1f", static_cast<double>(std::llround(bounded(beans) * 10)) / 10);
}

} // namespace pelio::PurchaseMoney
