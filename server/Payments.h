#pragma once

#include "server/Store.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pelio::server {

// The money side of the server: a bean balance per user, in whole hundredths of a bean, and the store's receipts,
// which it signs when the store charges and credits at most once.
class Payments {
public:
    // What a user has before any recharge, so that a newcomer can buy at once.
    static constexpr qint64 kStartingHundredths = 2000;

    explicit Payments(Store& store) : m_store(store) {}

    qint64 balanceOf(const QString& userId);
    void credit(const QString& userId, qint64 hundredths);

    // The store's charge of a product: the same transaction always gives the same receipt.
    QByteArray charge(const QString& transactionId, const QString& productId, const QString& price);

    struct Receipt {
        QString transactionId;
        QString productId;
        QString price;
    };
    // Nothing unless the bytes are a receipt that the store signed.
    std::optional<Receipt> verify(const QByteArray& bytes) const;
    bool isCredited(const QString& transactionId);
    void markCredited(const QString& transactionId, const QString& userId);
    // How many receipts have been credited, for tests.
    int creditedCount();

private:
    QByteArray signature(const QByteArray& content) const;

    Store& m_store;
};

} // namespace pelio::server
