#include "server/Billing.h"

#include "Platform/System/Clock.h"

namespace pelio::server {
namespace {

const QString kBills = "bills";
const QString kCounter = "billCounter";

QString kindName(BillingEntry::Kind kind) {
    switch (kind) {
    case BillingEntry::Kind::Recharge:
        return "recharge";
    case BillingEntry::Kind::Membership:
        return "membership";
    case BillingEntry::Kind::Purchase:
        return "purchase";
    case BillingEntry::Kind::PartnerRecharge:
        return "partnerRecharge";
    case BillingEntry::Kind::PartnerPurchase:
        return "partnerPurchase";
    }
    return "purchase";
}

// Entries made within the same second still keep their order, also between a user's bill and the partner's.
qint64 nextOrder(Store& store) {
    const qint64 order = store.get(kCounter, "last").value("order").toInteger() + 1;
    store.put(kCounter, "last", {{"order", order}});
    return order;
}

} // namespace

void addBillingEntry(Store& store, const QString& owner, const BillingEntry& entry) {
    QJsonObject line{{"kind", kindName(entry.kind)},
                     {"time", Clock::secondsSinceEpoch()},
                     {"order", nextOrder(store)},
                     {"beans", static_cast<double>(entry.beanHundredths) / 100},
                     {"yuan", static_cast<double>(entry.yuanHundredths) / 100}};
    if (!entry.channel.isEmpty())
        line["channel"] = entry.channel;
    if (!entry.bookId.isEmpty()) {
        line["bookId"] = entry.bookId;
        line["chapters"] = entry.chapters;
        line["whole"] = entry.wholeBook;
    }
    if (entry.months > 0)
        line["months"] = entry.months;
    QJsonArray lines = store.get(kBills, owner).value("lines").toArray();
    lines.prepend(line);
    store.put(kBills, owner, {{"lines", lines}});
}

QJsonArray billOf(Store& store, const QString& owner) {
    return store.get(kBills, owner).value("lines").toArray();
}

} // namespace pelio::server
