/*
 * Keeps the bean balances and turns paid receipts and outside orders into beans. A receipt is
 * signed text: charge makes it, verify reads it back, and isCredited and markCredited let the
 * caller credit it once. An outside order runs from createOutsideOrder through reportPayment to
 * settleOutsideOrder, either at once or later from balanceRead. Before beans move for an order,
 * the MoneyTrail ledger is asked whether it was credited already. Rows and ledger are written in
 * separate steps, so the order of those writes decides what a stop in between leaves behind.
 */
#include "server/Payments.h"

#include "CommonLibs/Utilities/Json.h"
#include "server/Billing.h"
#include "server/MoneyTrail.h"
#include "server/ServerKeys.h"
#include "server/SignIn.h"

#include "Platform/System/Clock.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUuid>

namespace pelio::server {

namespace {

const QString kWallets = "wallets";
const QString kCharges = "charges";
const QString kCredited = "creditedReceipts";
const QString kOutsideOrders = "outsideOrders";
// The store's own key: the app never sees it, so it cannot make a receipt up.
QByteArray storeKey() {
    // Fetched at the first use and kept until the process ends, so a changed key takes effect
    // after a restart.
    static const QByteArray key = serverKey("storeReceiptKey");
    return key;
}

// What the payment server shares with WeChat Pay and Tolvex alone.
QByteArray paymentServicesKey() {
    static const QByteArray key = serverKey("paymentServicesKey");
    return key;
}

} // namespace

qint64 Payments::balanceOf(const QString& userId) {
    // The history check goes along as a callback, so its lookups cost nothing unless the ledger
    // calls it.
    return MoneyTrail(m_store).balanceOf(userId, m_store.get(kWallets, userId), kStartingHundredths,
                                         [this, userId] { return hasMoneyHistory(userId); });
}

bool Payments::hasMoneyHistory(const QString& userId) {
    // Every bill line, credit, purchase and purchase record came with a change of the wallet, which wrote its row.
    for (const char* collection : {"billLines", "purchases", "buyLogLines", "membershipOrders"}) {
        // The slash ends the user id, so that user 12 does not match the rows of user 123.
        if (!m_store.withPrefix(collection, userId + u'/').isEmpty())
            return true;
    }
    // A credit tells of it too, as the ledger names it: the start takes the record of each credit into the ledger.
    return !m_store.get("buyRecords", userId).isEmpty();
}

void Payments::credit(const QString& userId, qint64 hundredths) {
    // Starts from the ledger's answer, not from the raw row, so a newcomer with 2000 who gets 500
    // is written down with 2500. The ledger then receives both the change and the new total.
    const qint64 balance = balanceOf(userId) + hundredths;
    m_store.put(kWallets, userId, {{"hundredths", balance}});
    MoneyTrail(m_store).walletChanged(userId, hundredths, balance);
}

void Payments::creditRecharge(const QString& userId, qint64 hundredths) {
    credit(userId, hundredths);
    // The day is that of the server's local time zone, not UTC.
    SignInMonths(m_store).recharged(userId, Clock::now().toLocalTime().date());
}

QByteArray Payments::charge(const QString& transactionId, const QString& productId, const QString& price) {
    // A known transaction gets its stored bytes back, whatever product and price are passed now.
    // Building the receipt anew would give other bytes, since the content holds the current time.
    const QJsonObject known = m_store.get(kCharges, transactionId);
    if (!known.isEmpty())
        return QByteArray::fromBase64(known["receipt"].toString().toLatin1());

    const QByteArray content = QJsonDocument(QJsonObject{{"transactionId", transactionId},
                                                         {"productId", productId},
                                                         {"price", price},
                                                         {"time", Clock::millisecondsSinceEpoch()}})
                                   .toJson(QJsonDocument::Compact);
    // The form is base64 of the JSON, a dot, then the hexadecimal signature. The signature covers
    // the JSON itself, not its base64 form. Base64 has no dot, so the first one ends the content.
    const QByteArray receipt = content.toBase64() + "." + signature(content).toHex();
    // The row holds the whole receipt in base64 once more, and the early return above takes off
    // just that outer layer.
    m_store.put(kCharges, transactionId, {{"receipt", QString::fromLatin1(receipt.toBase64())}});
    return receipt;
}

std::optional<Payments::Receipt> Payments::verify(const QByteArray& bytes) const {
    const qsizetype dot = bytes.indexOf('.');
    // No dot gives -1 and an empty content gives 0; neither can be a receipt.
    if (dot <= 0)
        return std::nullopt;
    const QByteArray content = QByteArray::fromBase64(bytes.left(dot));
    // Without a key the signature could be computed by anyone, so a missing key refuses all
    // receipts.
    if (storeKey().isEmpty() || bytes.mid(dot + 1) != signature(content).toHex())
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    // A missing time stays absent instead of becoming 0, which would read as a charge in 1970.
    return Receipt{object["transactionId"].toString(), object["productId"].toString(), object["price"].toString(),
                   object["time"].isDouble() ? std::optional(object["time"].toInteger()) : std::nullopt};
}

bool Payments::isCredited(const QString& transactionId) {
    return !m_store.get(kCredited, transactionId).isEmpty() ||
           MoneyTrail(m_store).names(MoneyTrail::Kind::Receipt, transactionId);
}

void Payments::markCredited(const QString& transactionId, const QString& userId) {
    // Moves no beans; the caller does that. The receipt is noted in two places, and isCredited
    // accepts either, so the loss of one does not open the way to a second credit.
    m_store.put(kCredited, transactionId, {{"userId", userId}});
    MoneyTrail(m_store).name(MoneyTrail::Kind::Receipt, transactionId, {{"userId", userId}});
}

int Payments::creditedCount() {
    return static_cast<int>(m_store.all(kCredited).size());
}

QByteArray Payments::signature(const QByteArray& content) const {
    return QMessageAuthenticationCode::hash(content, storeKey(), QCryptographicHash::Sha256);
}

QString Payments::createOutsideOrder(const QString& userId, const QString& itemId, qint64 hundredths,
                                     const QString& channel) {
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    // The order starts as "open". "reads" counts the payer's balance reads after the payment
    // report, and "created" is what settleOutsideOrder compares with the last salvage.
    m_store.put(kOutsideOrders, id,
                {{"userId", userId},
                 {"itemId", itemId},
                 {"channel", channel},
                 {"hundredths", hundredths},
                 {"state", "open"},
                 {"reads", 0},
                 {"created", Clock::millisecondsSinceEpoch()}});
    return id;
}

QString Payments::outsideOrderSeal(const QString& orderText) const {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(orderText.toUtf8(), paymentServicesKey(), QCryptographicHash::Sha256).toHex());
}

QString Payments::payRequestText(const QJsonObject& payRequest) {
    QStringList pairs;
    // The names and their order are part of the sealed text, so a change here makes seals differ
    // from those computed over the former text.
    for (const char* key : {"nonceStr", "package", "partnerId", "prepayId", "timestamp"})
        pairs.append(QString(key) + "=" + jsonText(payRequest.value(key)));
    return pairs.join('&');
}

bool Payments::hasOutsideOrderSeal(const QString& orderText, const QString& seal) const {
    // An empty key refuses everything, as a seal made with it would prove nothing.
    return !seal.isEmpty() && !paymentServicesKey().isEmpty() && seal == outsideOrderSeal(orderText);
}

QJsonObject Payments::outsideOrder(const QString& orderId) {
    return orderId.isEmpty() ? QJsonObject() : m_store.get(kOutsideOrders, orderId);
}

Payments::Report Payments::reportPayment(const QString& orderId) {
    MoneyTrail trail(m_store);
    QJsonObject order = m_store.get(kOutsideOrders, orderId);
    // Asked before the row is looked at: an order that was credited but lost its row is still
    // Taken, where the next check would hold it.
    if (trail.names(MoneyTrail::Kind::OutsideOrder, orderId))
        return Report::Taken;
    if (order.isEmpty()) {
        // The order's seal proves that the server made it, so after a salvage it may be one whose row was lost.
        if (!trail.lastSalvage())
            return Report::Unknown;
        // There is no row to pass on, so the hold carries the id alone.
        trail.hold("order", orderId, {});
        return Report::Held;
    }
    if (order["state"] == "held")
        return Report::Held;
    // What remains is paid or credited, so a repeated report neither credits again nor restarts
    // the count of reads.
    if (order["state"] != "open")
        return Report::Taken;
    // Credited at once, the order goes from open to credited in one step, so that no stop in between leaves it paid
    // and never credited.
    if (m_outsideCredit.when == OutsideCredit::When::AtOnce)
        return settleOutsideOrder(orderId, order);
    // With a late credit, balanceRead picks the order up from this state; with When::Never it
    // stays here.
    order["state"] = "paid";
    m_store.put(kOutsideOrders, orderId, order);
    return Report::Taken;
}

void Payments::prepare() {
    // Serves the lookup by payer in balanceRead.
    m_store.index(kOutsideOrders, "userId");
}

void Payments::balanceRead(const QString& userId) {
    if (m_outsideCredit.when != OutsideCredit::When::Late)
        return;
    for (auto [orderId, order] : m_store.where(kOutsideOrders, "userId", userId)) {
        if (order["userId"] != userId || order["state"] != "paid")
            continue;
        // The count is saved before it is compared, so it lasts across a restart. With afterReads
        // 3, the first two reads just store 1 and 2, and the third settles the order.
        order["reads"] = order["reads"].toInt() + 1;
        m_store.put(kOutsideOrders, orderId, order);
        if (order["reads"].toInt() >= m_outsideCredit.afterReads)
            settleOutsideOrder(orderId, order);
    }
}

Payments::Report Payments::settleOutsideOrder(const QString& orderId, QJsonObject order) {
    MoneyTrail trail(m_store);
    // Matters for the late path, which has not asked the ledger yet. When the ledger knows the
    // credit but the row does not, the row is brought into line and no beans move.
    if (trail.names(MoneyTrail::Kind::OutsideOrder, orderId)) {
        order["state"] = "credited";
        m_store.put(kOutsideOrders, orderId, order);
        return Report::Taken;
    }
    const QJsonValue created = order["created"];
    if (trail.predatesSalvage(created.isDouble() ? std::optional(created.toInteger()) : std::nullopt)) {
        // Held in the ledger first: a stop before the row is written leaves the order as it was,
        // so the next attempt holds it again rather than leaving a held row that the ledger does
        // not list.
        trail.hold("order", orderId, order);
        order["state"] = "held";
        m_store.put(kOutsideOrders, orderId, order);
        return Report::Held;
    }
    creditOutsideOrder(orderId, order);
    return Report::Taken;
}

// The beans first: a stop between the two writes leaves beans that the order does not show yet, never an order that
// shows beans the payer lacks.
void Payments::creditOutsideOrder(const QString& orderId, QJsonObject order) {
    creditRecharge(order["userId"].toString(), order["hundredths"].toInteger());
    order["state"] = "credited";
    m_store.put(kOutsideOrders, orderId, order);
    MoneyTrail(m_store).name(MoneyTrail::Kind::OutsideOrder, orderId, {{"userId", order["userId"]}});
    // The item id is the price in yuan as text, so "19.99" becomes 1999. Rounding is needed
    // because the product in floating point falls just below that, and cutting it off would give
    // 1998.
    addBillingEntry(m_store, order["userId"].toString(),
                    {.kind = BillingEntry::Kind::Recharge,
                     .beanHundredths = order["hundredths"].toInteger(),
                     .yuanHundredths = std::llround(order["itemId"].toString().toDouble() * 100),
                     .channel = order["channel"].toString("wechat")});
}

} // namespace pelio::server
