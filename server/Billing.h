#pragma once

#include "server/Store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace pelio::server {

// One line of a reader's bill: beans that came in or went out, and what for. Amounts in whole hundredths.
struct BillingEntry {
    // A gift is beans given with a membership package ("months") or as a prize of the sign-in game.
    enum class Kind { Recharge, Membership, Purchase, PartnerRecharge, PartnerPurchase, Gift };
    Kind kind = Kind::Purchase;
    // Signed: a recharge adds beans, a purchase takes them.
    qint64 beanHundredths = 0;
    // What a recharge cost in yuan; 0 for what was paid in beans.
    qint64 yuanHundredths = 0;
    // For a recharge: "store", "wechat" or "tolvex".
    QString channel;
    QString bookId;
    qint64 chapters = 0;
    bool wholeBook = false;
    int months = 0;
};

// Adds the entry to the bill of `owner`, a user id, or a partner user for the partner platform's entries. Gives the
// entry's order.
qint64 addBillingEntry(Store& store, const QString& owner, const BillingEntry& entry);
// The bill of `owner`, latest first. Each entry has "kind", "time", "order" (later entries have higher ones across
// every bill), "beans", "yuan" and, as the kind wants, "channel", "bookId", "chapters", "whole" and "months".
QJsonArray billOf(Store& store, const QString& owner);
// Turns bills kept whole, as they were once, into a row for each line.
void splitOldBills(Store& store);

// The id of an owner's row that sorts by `order` among the owner's others.
QString orderedId(const QString& owner, qint64 order);

} // namespace pelio::server
