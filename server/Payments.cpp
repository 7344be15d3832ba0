#include "server/Payments.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace pelio::server {

namespace {

const QString kWallets = "wallets";
const QString kCharges = "charges";
const QString kCredited = "creditedReceipts";
// The store's own secret: the app never sees it, so it cannot make a receipt up.
const QByteArray kStoreSecret = "local store receipts 7f41c2d9";

} // namespace

qint64 Payments::balanceOf(const QString& userId) {
    const QJsonObject wallet = m_store.get(kWallets, userId);
    return wallet.contains("hundredths") ? wallet["hundredths"].toInteger() : kStartingHundredths;
}

void Payments::credit(const QString& userId, qint64 hundredths) {
    m_store.put(kWallets, userId, {{"hundredths", balanceOf(userId) + hundredths}});
}

QByteArray Payments::charge(const QString& transactionId, const QString& productId, const QString& price) {
    const QJsonObject known = m_store.get(kCharges, transactionId);
    if (!known.isEmpty())
        return QByteArray::fromBase64(known["receipt"].toString().toLatin1());

    const QByteArray content =
        QJsonDocument(QJsonObject{{"transactionId", transactionId}, {"productId", productId}, {"price", price}})
            .toJson(QJsonDocument::Compact);
    const QByteArray receipt = content.toBase64() + "." + signature(content).toHex();
    m_store.put(kCharges, transactionId, {{"receipt", QString::fromLatin1(receipt.toBase64())}});
    return receipt;
}

std::optional<Payments::Receipt> Payments::verify(const QByteArray& bytes) const {
    const qsizetype dot = bytes.indexOf('.');
    if (dot <= 0)
        return std::nullopt;
    const QByteArray content = QByteArray::fromBase64(bytes.left(dot));
    if (bytes.mid(dot + 1) != signature(content).toHex())
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    return Receipt{object["transactionId"].toString(), object["productId"].toString(), object["price"].toString()};
}

bool Payments::isCredited(const QString& transactionId) {
    return !m_store.get(kCredited, transactionId).isEmpty();
}

void Payments::markCredited(const QString& transactionId, const QString& userId) {
    m_store.put(kCredited, transactionId, {{"userId", userId}});
}

int Payments::creditedCount() {
    return static_cast<int>(m_store.all(kCredited).size());
}

QByteArray Payments::signature(const QByteArray& content) const {
    return QMessageAuthenticationCode::hash(content, kStoreSecret, QCryptographicHash::Sha256);
}

} // namespace pelio::server
