/*
 * Turns offered batches into coupons and follows each coupon until it is spent, with offers and
 * wallets kept as JSON in the store. A grab takes its prices from deliveryFor, which leaves out
 * what the wallet already holds, and give adds the coupon; held then judges it for a purchase and
 * spend marks it. Spent and expired coupons stay in the wallet, because their presence is what
 * keeps a batch from being offered again. Each change reads the whole wallet and writes it back,
 * so changes to one wallet must not overlap.
 */
#include "server/Coupons.h"

#include <QSet>

#include <cmath>

namespace pelio::server {
namespace {

constexpr const char* kDeliveries = "couponDelivery";
constexpr const char* kWallets = "coupons";

// The price of each batch that the entries offer, on either tab.
QHash<qint64, double> batchPrices(const QJsonArray& entries) {
    // A batch id that appears more than once takes the price read last: 3 and then 5 gives 5.
    QHash<qint64, double> prices;
    for (const QJsonValue& entry : entries)
        for (const char* tab : {"bookShelfInfo", "bookStoreInfo"})
            for (const QJsonValue& batch : entry.toObject().value(tab).toArray())
                prices.insert(batch.toObject().value("batchId").toInteger(),
                              batch.toObject().value("price").toDouble());
    return prices;
}

} // namespace

QJsonArray Coupons::deliveryFor(const QString& userId) {
    QJsonObject delivery = m_store.get(kDeliveries, userId);
    // A reader's own delivery replaces the common one and is not merged with it. One stored with
    // an empty list of entries still counts as their own, since the object has a key.
    if (delivery.isEmpty())
        delivery = m_store.get(kDeliveries, "all");

    // A batch that the reader has claimed, whether its coupon is spent or not, is not offered again.
    QSet<qint64> claimed;
    for (const QJsonValue& coupon : walletOf(userId))
        claimed.insert(coupon.toObject().value("beanId").toInteger());
    QJsonArray entries;
    for (const QJsonValue& value : delivery.value("entries").toArray()) {
        QJsonObject entry = value.toObject();
        // An entry of type 1 is dropped once no batch in it is left to claim; one of another type,
        // or of none, stays even with empty tabs.
        bool offersAny = entry.value("type").toInteger() != 1;
        for (const char* tab : {"bookShelfInfo", "bookStoreInfo"}) {
            QJsonArray open;
            for (const QJsonValue& batch : entry.value(tab).toArray())
                if (!claimed.contains(batch.toObject().value("batchId").toInteger()))
                    open.append(batch);
            offersAny = offersAny || !open.isEmpty();
            // Only a tab that the entry had is written back, so that filtering adds no empty ones.
            if (entry.contains(tab))
                entry[tab] = open;
        }
        if (offersAny)
            entries.append(entry);
    }
    return entries;
}

void Coupons::setDelivery(const QString& userId, const QJsonArray& entries) {
    m_store.put(kDeliveries, userId, {{"entries", entries}});
}

Coupons::Grab Coupons::grab(const QString& userId, const QList<qint64>& batchIds, qint64 now) {
    const QHash<qint64, double> prices = batchPrices(deliveryFor(userId));
    const QJsonArray wallet = walletOf(userId);
    const auto held = [&](qint64 id) {
        return std::ranges::any_of(
            wallet, [id](const QJsonValue& coupon) { return coupon.toObject().value("beanId").toInteger() == id; });
    };
    Grab result;
    qsizetype claimedBefore = 0;
    for (const qint64 id : batchIds) {
        // Held ids are tested first because the offered prices lack them too, and they would
        // otherwise pass for unknown batches. With 7 held, 8 offered and 9 unknown, one succeeds,
        // 7 and 9 fail, and allClaimedBefore is false, as only one of three was held.
        if (held(id)) {
            ++claimedBefore;
            result.failBatchIds.append(id);
        } else if (prices.contains(id)) {
            give(userId, id, prices.value(id), now + kValidSeconds);
            ++result.successCount;
        } else {
            result.failBatchIds.append(id);
        }
    }
    result.allClaimedBefore = !batchIds.isEmpty() && claimedBefore == batchIds.size();
    return result;
}

QJsonArray Coupons::usable(const QString& userId, qint64 now) {
    QJsonArray list;
    for (const QJsonValue& value : walletOf(userId)) {
        const QJsonObject coupon = value.toObject();
        // A coupon whose expiry equals now has run out, the same boundary that held() draws.
        if (!coupon.value("spent").toBool() && coupon.value("beanExpiredTime").toInteger() > now)
            list.append(QJsonObject{{"beanId", coupon.value("beanId")},
                                    {"beanPrice", coupon.value("beanPrice")},
                                    {"beanExpiredTime", coupon.value("beanExpiredTime")}});
    }
    return list;
}

void Coupons::give(const QString& userId, qint64 beanId, double price, qint64 expires) {
    QJsonArray wallet = walletOf(userId);
    wallet.append(QJsonObject{{"beanId", beanId}, {"beanPrice", price}, {"beanExpiredTime", expires}});
    saveWallet(userId, wallet);
}

Coupons::Held Coupons::held(const QString& userId, qint64 beanId, qint64 now) {
    // A coupon id may stand more than once in a wallet; one that can still be spent counts first, then one that ran
    // out, then one spent.
    Held found;
    for (const QJsonValue& value : walletOf(userId)) {
        const QJsonObject coupon = value.toObject();
        if (coupon.value("beanId").toInteger() != beanId)
            continue;
        // Tested before the expiry, so a spent coupon that has also run out counts as spent.
        if (coupon.value("spent").toBool()) {
            if (found.standing == Standing::Unknown)
                found.standing = Standing::Spent;
        } else if (coupon.value("beanExpiredTime").toInteger() <= now) {
            if (found.standing != Standing::Usable)
                found.standing = Standing::Expired;
        } else {
            // Rounded, since a price such as 1.15 times 100 falls just below 115 in a double and
            // would be cut to 114.
            return {Standing::Usable, std::llround(coupon.value("beanPrice").toDouble() * 100)};
        }
    }
    return found;
}

void Coupons::spend(const QString& userId, qint64 beanId) {
    QJsonArray wallet = walletOf(userId);
    // The loop variable refers into the array, while toObject() gives a copy; without assigning
    // the copy back the mark would be lost. The loop ends after one, so a second coupon of the
    // same id stays unspent.
    for (auto&& value : wallet) {
        QJsonObject coupon = value.toObject();
        if (coupon.value("beanId").toInteger() == beanId && !coupon.value("spent").toBool()) {
            coupon["spent"] = true;
            value = coupon;
            break;
        }
    }
    saveWallet(userId, wallet);
}

QJsonArray Coupons::walletOf(const QString& userId) {
    // A reader with no stored list gets an empty array, so callers need no case for a missing
    // wallet.
    return m_store.get(kWallets, userId).value("list").toArray();
}

void Coupons::saveWallet(const QString& userId, const QJsonArray& wallet) {
    m_store.put(kWallets, userId, {{"list", wallet}});
}

} // namespace pelio::server
