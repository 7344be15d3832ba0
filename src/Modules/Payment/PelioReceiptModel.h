#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pelio {

// A store receipt kept until the payment server has settled it, with the recharge it belongs to.
struct PelioReceiptModel {
    // "0" beans, "1" a monthly package bought through the store.
    QString type;
    QString host;
    QString price;
    QString productId;
    QByteArray receipt;
    // The user who paid.
    QString uid;
    // 32 lower-case hexadecimal digits, one per payment.
    QString iosSession;
    QString rechargeType;
    QString bookId;
    QString month;
    QString givenType;
    QString givenAmount;
    QString monthlyAutoRenewSwitch;

    bool isReceiptValid() const { return !receipt.isEmpty(); }
    bool isMonthly() const { return type.toInt() == 1; }
    // The same payment: valid, with equal session, user and product.
    bool isSamePayment(const PelioReceiptModel& other) const;
    // For the log: the receipt shortened, the session left out.
    QString description() const;
};

// The receipts file: a keyed archive (a property list) whose root is the list of records, each field encrypted under
// the storage key and written as Base64.
namespace ReceiptsArchive {

QByteArray encode(const QList<PelioReceiptModel>& receipts, const QString& storageKey);
// Nothing when the bytes are no such archive; empty bytes are an empty list. Records without receipt bytes are
// dropped.
std::optional<QList<PelioReceiptModel>> decode(const QByteArray& bytes, const QString& storageKey);

} // namespace ReceiptsArchive

} // namespace pelio
