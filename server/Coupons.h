#pragma once

#include "server/Store.h"

#include <QJsonArray>

#include <optional>

namespace pelio::server {

// The coupons of each reader: those waiting to be grabbed, those in the account and those spent. A delivery is what
// the launch shows ("couponDelivery", under a user id or "all"); grabbing one of its batches puts one coupon worth the
// batch's price into the account, with the batch id as the coupon id.
class Coupons {
public:
    static constexpr qint64 kValidSeconds = 30 * 24 * 60 * 60;

    explicit Coupons(Store& store) : m_store(store) {}

    // The entries the remind request answers with.
    QJsonArray deliveryFor(const QString& userId);
    void setDelivery(const QString& userId, const QJsonArray& entries);

    struct Grab {
        qint64 successCount = 0;
        QList<qint64> failBatchIds;
        bool allClaimedBefore = false;
    };
    Grab grab(const QString& userId, const QList<qint64>& batchIds, qint64 now);

    // Coupons that are neither spent nor expired: {"beanId", "beanPrice", "beanExpiredTime"}.
    QJsonArray usable(const QString& userId, qint64 now);
    void give(const QString& userId, qint64 beanId, double price, qint64 expires);
    // How a coupon of the reader stands for a purchase, and what it takes off when it is usable.
    enum class Standing { Usable, Unknown, Expired, Spent };
    struct Held {
        Standing standing = Standing::Unknown;
        qint64 hundredths = 0;
    };
    Held held(const QString& userId, qint64 beanId, qint64 now);
    void spend(const QString& userId, qint64 beanId);

private:
    QJsonArray walletOf(const QString& userId);
    void saveWallet(const QString& userId, const QJsonArray& wallet);

    Store& m_store;
};

} // namespace pelio::server
