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
    // Readies the lookup of a payer's outside orders.
    void prepare();

    qint64 balanceOf(const QString& userId);
    void credit(const QString& userId, qint64 hundredths);
    // A recharge's beans, and the magic water of the sign-in game that comes with a recharge.
    void creditRecharge(const QString& userId, qint64 hundredths);

    // The store's charge of a product: the same transaction always gives the same receipt.
    QByteArray charge(const QString& transactionId, const QString& productId, const QString& price);

    struct Receipt {
        QString transactionId;
        QString productId;
        QString price;
        // When the store charged, in milliseconds since the epoch; nothing for a receipt made before receipts said so.
        std::optional<qint64> chargedAt;
    };
    // Nothing unless the bytes are a receipt that the store signed.
    std::optional<Receipt> verify(const QByteArray& bytes) const;
    // Whether either record of a credited receipt, its own row or the ledger's, names it.
    bool isCredited(const QString& transactionId);
    void markCredited(const QString& transactionId, const QString& userId);
    // How many receipts have been credited, for tests.
    int creditedCount();

    // An order of WeChat Pay or Tolvex, credited once, when its payment service reports the payment.
    // `itemId` is the price in yuan; `channel` "wechat" or "tolvex" names the payment service on the reader's bill.
    QString createOutsideOrder(const QString& userId, const QString& itemId, qint64 hundredths,
                               const QString& channel = "wechat");
    // The payment services' seal over an order as the payment server hands it on (a WeChat pay request's fields as
    // "a=1&b=2", Tolvex's order text): shared by the server and the services, never by the app, so that a payment app
    // takes only the orders that the server made.
    QString outsideOrderSeal(const QString& orderText) const;
    // The fields of a WeChat pay request that its seal covers, as "nonceStr=...&package=...&partnerId=...&prepayId=...
    // &timestamp=...".
    static QString payRequestText(const QJsonObject& payRequest);
    bool hasOutsideOrderSeal(const QString& orderText, const QString& seal) const;
    // How a report of a payment was taken. A second report of the same order changes nothing.
    enum class Report {
        // No such order.
        Unknown,
        Taken,
        // Made before the last salvage, with neither record of a credit: kept for the operator, not credited.
        Held,
    };
    Report reportPayment(const QString& orderId);
    // False for an order that does not exist.
    bool reportOutsidePayment(const QString& orderId) { return reportPayment(orderId) != Report::Unknown; }
    // The order with its "userId", "hundredths" and "state" (open, paid or credited); empty when there is none.
    QJsonObject outsideOrder(const QString& orderId);
    // When the beans of a reported payment arrive: at once, at the n-th balance read of the payer after the report,
    // or never (a payment service that has taken the money but does not pass it on).
    struct OutsideCredit {
        enum class When { AtOnce, Late, Never };
        When when = When::AtOnce;
        int afterReads = 1;
        // A payment service of its own rate; none gives the store's.
        std::optional<qint64> hundredthsPerYuan;
    };
    const OutsideCredit& outsideCredit() const { return m_outsideCredit; }
    void setOutsideCredit(const OutsideCredit& credit) { m_outsideCredit = credit; }
    // Called at every balance read of a user: credits the late payments that are due.
    void balanceRead(const QString& userId);

private:
    QByteArray signature(const QByteArray& content) const;
    // Whether anything of money was ever kept for the user, so that a wallet without its row is not a new one.
    bool hasMoneyHistory(const QString& userId);

    // Credits a paid order once: an order that the ledger names was credited already, and one made before the last
    // salvage is held.
    Report settleOutsideOrder(const QString& orderId, QJsonObject order);
    void creditOutsideOrder(const QString& orderId, QJsonObject order);

    Store& m_store;
    OutsideCredit m_outsideCredit;
};

} // namespace pelio::server
