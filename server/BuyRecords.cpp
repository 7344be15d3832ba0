/*
 * Keeps a reader's spending in two shapes: running totals for each book, together in one row per
 * user, and a log with a row per purchase. One call writes both and adds the bill line between
 * them, because the order that the bill hands back numbers the log row. Amounts stay in hundredths
 * in the totals and leave as beans.
 */
#include "server/BuyRecords.h"
#include "server/Billing.h"

#include "Platform/System/Clock.h"

#include <QJsonArray>

namespace pelio::server {
namespace {

const QString kCollection = "buyRecords";
// A row for each purchase, under the user's id and the order of its bill line.
const QString kLog = "buyLogLines";
// The whole list of a user's purchases, latest first, as data kept before had it.
const QString kOldLog = "buyLog";

double beans(const QJsonValue& hundredths) {
    return static_cast<double>(hundredths.toInteger()) / 100;
}

} // namespace

void addBuyRecord(Store& store, const QString& userId, const QString& bookId, const BuyRecord& purchase) {
    QJsonObject books = store.get(kCollection, userId);
    QJsonObject totals = books.value(bookId).toObject();
    // Sums stay whole numbers, and a first purchase starts from 0, as a missing member reads as 0.
    totals["beanHundredths"] = totals.value("beanHundredths").toInteger() + purchase.beanHundredths;
    totals["couponHundredths"] = totals.value("couponHundredths").toInteger() + purchase.couponHundredths;
    totals["chapters"] = totals.value("chapters").toInteger() + purchase.chapters;
    totals["type"] = purchase.type;
    QJsonArray chapterIds = totals.value("chapterIds").toArray();
    for (const QString& id : purchase.chapterIds) {
        // An id is kept once, while the count above adds up regardless: buying chapters a and b,
        // then b and c, gives a count of 4 and the ids a, b, c.
        if (!chapterIds.contains(id))
            chapterIds.append(id);
    }
    totals["chapterIds"] = chapterIds;
    books[bookId] = totals;
    store.put(kCollection, userId, books);

    // The bill takes the amount with a minus sign and the log without one: 250 hundredths become
    // -2.5 there and 2.5 here. Coupon beans stay out of the bill line.
    const qint64 order = addBillingEntry(store, userId,
                                         {.kind = BillingEntry::Kind::Purchase,
                                          .beanHundredths = -purchase.beanHundredths,
                                          .bookId = bookId,
                                          .chapters = purchase.chapters,
                                          .wholeBook = purchase.type == 1});
    store.put(kLog, orderedId(userId, order),
              {{"bookId", bookId},
               {"time", Clock::secondsSinceEpoch()},
               {"chapters", purchase.chapters},
               {"beans", beans(purchase.beanHundredths)},
               {"coupons", beans(purchase.couponHundredths)}});
}

void splitOldBuyLogs(Store& store) {
    const QJsonObject logs = store.all(kOldLog);
    for (auto log = logs.begin(); log != logs.end(); ++log) {
        // Latest first, and numbered below every bill line made since.
        const QJsonArray purchases = log.value().toObject().value("purchases").toArray();
        // Three purchases get the orders 3, 2 and 1, so the first of the list still sorts as the
        // latest.
        for (qsizetype index = 0; index < purchases.size(); ++index)
            store.put(kLog, orderedId(log.key(), purchases.size() - index), purchases[index].toObject());
        // The list goes only after its rows are written: a run broken off earlier starts over and
        // writes the same ids.
        store.remove(kOldLog, log.key());
    }
}

QJsonObject buyRecordTotals(Store& store, const QString& userId, const QStringList& bookIds) {
    const QJsonObject books = store.get(kCollection, userId);
    QJsonObject data;
    for (const QString& bookId : bookIds) {
        const QJsonObject totals = books.value(bookId).toObject();
        // A book without a record is left out instead of appearing with zeros.
        if (totals.isEmpty())
            continue;
        data[bookId] = QJsonObject{
            {"sdou", beans(totals.value("beanHundredths"))},
            {"sTicketDou", beans(totals.value("couponHundredths"))},
            {"chapterBuyNum", totals.value("chapters").toInteger()},
            {"type", totals.value("type").toInt()},
        };
    }
    return data;
}

QJsonObject purchasesOf(Store& store, const QString& userId) {
    const QJsonObject books = store.get(kCollection, userId);
    QJsonArray bought;
    for (auto book = books.begin(); book != books.end(); ++book) {
        const QJsonObject totals = book.value().toObject();
        bought.append(QJsonObject{{"bookId", book.key()},
                                  {"beans", beans(totals.value("beanHundredths"))},
                                  {"coupons", beans(totals.value("couponHundredths"))},
                                  {"type", totals.value("type").toInt()},
                                  {"chapterIds", totals.value("chapterIds")}});
    }
    QJsonArray purchases;
    // The slash ends the prefix, so that user 900 does not take in the rows of user 9001.
    for (const auto& [id, purchase] : store.withPrefix(kLog, userId + u'/', true))
        purchases.append(purchase);
    return {{"books", bought}, {"purchases", purchases}};
}

} // namespace pelio::server
