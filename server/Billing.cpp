#include "server/Billing.h"

#include "Platform/System/Clock.h"

namespace pelio::server {
namespace {

// A row for each line, under the owner's id and the line's order, so that a bill grows without rewriting itself.
const QString kLines = "billLines";
// Whole bills, one array for each owner, as data kept before had them.
const QString kOldBills = "bills";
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
    case BillingEntry::Kind::Gift:
        return "gift";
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

QString orderedId(const QString& owner, qint64 order) {
    // Wide enough for every order there will be, so that the ids sort as the numbers do.
    constexpr int kDigits = 15;
    return owner + u'/' + QString::number(order).rightJustified(kDigits, u'0');
}

qint64 addBillingEntry(Store& store, const QString& owner, const BillingEntry& entry) {
    const qint64 order = nextOrder(store);
    QJsonObject line{{"kind", kindName(entry.kind)},
                     {"time", Clock::secondsSinceEpoch()},
                     {"order", order},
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
    store.put(kLines, orderedId(owner, order), line);
    return order;
}

QJsonArray billOf(Store& store, const QString& owner) {
    QJsonArray lines;
    for (const auto& [id, line] : store.withPrefix(kLines, owner + u'/', true))
        lines.append(line);
    return lines;
}

void splitOldBills(Store& store) {
    const QJsonObject bills = store.all(kOldBills);
    for (auto bill = bills.begin(); bill != bills.end(); ++bill) {
        const QJsonArray lines = bill.value().toObject().value("lines").toArray();
        // Latest first, each with its order; a line without one keeps its place below the others.
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QJsonObject line = lines[index].toObject();
            store.put(kLines, orderedId(bill.key(), line.value("order").toInteger(lines.size() - index)), line);
        }
        store.remove(kOldBills, bill.key());
    }
}

} // namespace pelio::server
