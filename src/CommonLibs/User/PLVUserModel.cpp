/*
 * Converts the user record to a map of properties for storage and back, and announces a new
 * membership. One table of names and member pointers drives both directions for the text fields,
 * so an entry added there is stored and read alike. The membership values are listed by hand in
 * both methods and have to be kept in step.
 */
#include "CommonLibs/User/PLVUserModel.h"

#include "CommonLibs/User/UserNotifications.h"
#include "Platform/System/Resources.h"

#include <QLocale>

namespace pelio {

namespace {

constexpr std::pair<const char*, QString PLVUserModel::*> kTextFields[] = {
    {"userId", &PLVUserModel::userId},     {"userName", &PLVUserModel::userName},
    {"nickName", &PLVUserModel::nickName}, {"mobile", &PLVUserModel::mobile},
    {"email", &PLVUserModel::email},       {"figureURL", &PLVUserModel::figureURL},
    {"birthday", &PLVUserModel::birthday}, {"gender", &PLVUserModel::gender},
    {"session", &PLVUserModel::session},
};

} // namespace

void PLVUserModel::setMonthlyType(MonthlyType type) {
    // The new type is stored before the post. Member set twice posts once, and Expired followed by
    // Member posts again.
    if (std::exchange(monthlyType, type) != type && type == MonthlyType::Member)
        kWebPageInfoExpired.post();
}

QString PLVUserModel::expiredTimeStr(const QString& format) const {
    return QLocale(QLocale::Chinese, QLocale::China)
        .toString(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(expiredTime)),
                  format.isEmpty() ? localized("StringMonthlyExpireTimeFormat") : format);
}

QVariantMap PLVUserModel::getAllNeedStoreProperties() const {
    QVariantMap properties{
        {"monthlyType", static_cast<int>(monthlyType)},
        {"expiredTime", expiredTime},
        {"isMonthlyAutoRenew", isMonthlyAutoRenew},
        {"extraDiscount", extraDiscount},
    };
    for (const auto& [name, field] : kTextFields) {
        if (!(this->*field).isNull())
            properties.insert(name, this->*field);
    }
    return properties;
}

PLVUserModel PLVUserModel::fromStoredProperties(const QVariantMap& properties) {
    PLVUserModel user;
    // A missing name keeps the default, so a map without "userId" gives the user 8000000.
    for (const auto& [name, field] : kTextFields)
        user.*field = properties.value(name, user.*field).toString();

    user.monthlyType = static_cast<MonthlyType>(properties.value("monthlyType").toInt());
    user.expiredTime = properties.value("expiredTime").toDouble();
    user.isMonthlyAutoRenew = properties.value("isMonthlyAutoRenew").toBool();
    // Without the fallback a missing value would read as 0 instead of 10.
    user.extraDiscount = properties.value("extraDiscount", kNoDiscount).toDouble();
    return user;
}

} // namespace pelio
