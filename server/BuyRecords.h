#pragma once

#include "server/Store.h"

#include <QStringList>

namespace pelio::server {

// What each user has spent on each book, as the buy-record list tells it: beans and coupon beans in whole hundredths,
// chapters bought, and the kind of the last purchase (1 the whole book, 3 chapters).
struct BuyRecord {
    qint64 beanHundredths = 0;
    qint64 couponHundredths = 0;
    qint64 chapters = 0;
    int type = 3;
    QStringList chapterIds;
};

// Adds one purchase to the user's totals for the book, and to the list of the user's purchases.
void addBuyRecord(Store& store, const QString& userId, const QString& bookId, const BuyRecord& purchase);
// The totals of those of the books that the user has bought from, by book id, as the reply's "data" carries them.
QJsonObject buyRecordTotals(Store& store, const QString& userId, const QStringList& bookIds);
// Every book that the user has bought from, with the chapters bought, and every purchase, latest first, for the pages
// of the user's records.
QJsonObject purchasesOf(Store& store, const QString& userId);
// Turns purchase lists kept whole, as they were once, into a row for each purchase.
void splitOldBuyLogs(Store& store);

} // namespace pelio::server
