#pragma once

#include <QString>
#include <QVariantMap>

namespace pelio {

// The id of a device that the server has not given a user yet.
inline const QString kDefaultUserId = QStringLiteral("8000000");

enum class MonthlyType { None = 0, Member = 1, Expired = 2 };

enum class PLVUserLoginStyle { Account = 0, Weibo = 1, WeChat = 2, QQ = 3, Source4 = 4, Source5 = 5, Source6 = 6 };

// The current user's record. Changes reach the disk with PLVUserManager::saveUserInfo().
struct PLVUserModel {
    // The price factor, in tenths, of somebody without a discount.
    static constexpr double kNoDiscount = 10;

    // Only the user manager changes this.
    QString userId = kDefaultUserId;
    QString userName;
    QString nickName;
    QString mobile;
    QString email;
    QString figureURL;
    QString birthday;
    QString gender;
    QString session;

    MonthlyType monthlyType = MonthlyType::None;
    // Unix seconds.
    double expiredTime = 0;
    bool isMonthlyAutoRenew = false;
    double extraDiscount = kNoDiscount;

    // Becoming a member posts kWebPageInfoExpired.
    void setMonthlyType(MonthlyType type);
    int grade() const { return monthlyType == MonthlyType::Member ? 1 : 0; }
    // The end of the membership in a QDateTime format, by default "StringMonthlyExpireTimeFormat".
    QString expiredTimeStr(const QString& format = {}) const;

    // Every field that has a value, under its own name.
    QVariantMap getAllNeedStoreProperties() const;
    static PLVUserModel fromStoredProperties(const QVariantMap& properties);
};

} // namespace pelio
