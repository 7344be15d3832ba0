// The buy-record list: what the caller has spent on each of the books asked for.
#include "server/Billing.h"
#include "server/BuyRecords.h"
#include "server/Coupons.h"
#include "server/Site.h"

#include "Platform/System/Clock.h"
#include "Platform/System/Resources.h"

#include "CommonLibs/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace pelio::server {
namespace {

// Refusals are told by the state in the JSON: 302 for the signature, 304 for the caller, 401 for a
// list that cannot be read. The routes for the pages answer 403 instead.
Response buyRecordList(Site& site, const Request& request) {
    if (!site.protocol().hasValueSignature(request, {"bookIds", "imei", "sn", "timestamp", "user_id"}, "signBuyRecord"))
        return Response::json({{"state", 302}});
    if (!site.accounts().isCallerGenuine(request))
        return Response::json({{"state", 304}});
    const QJsonDocument asked = QJsonDocument::fromJson(request.param("bookIds").toUtf8());
    // An empty array passes and is answered with state 200; text that is not JSON, or is JSON of
    // another kind, is not.
    if (!asked.isArray())
        return Response::json({{"state", 401}});
    QStringList bookIds;
    // An element that is not a string becomes an empty id here, as toString() does not convert
    // numbers.
    for (const QJsonValue id : asked.array())
        bookIds.append(id.toString());
    return Response::json({{"state", 200}, {"data", buyRecordTotals(site.store(), request.param("user_id"), bookIds)}});
}

// What the record pages show: the caller's books with the names of the chapters bought, and each purchase.
Response purchases(Site& site, const Request& request) {
    if (!site.accounts().isCallerGenuine(request))
        return Response::error(403);
    // The ids come from the store and the names from the library. Each loop below changes copies
    // of the entries, so both arrays are built anew and put back into the object.
    QJsonObject data = purchasesOf(site.store(), request.param("user_id"));
    QJsonArray books;
    for (const QJsonValue entry : data["books"].toArray()) {
        QJsonObject book = entry.toObject();
        const Book* known = site.library().find(book["bookId"].toString());
        // A book that the library does not have stays in the list, with its id for a name.
        book["name"] = known ? known->forReader(request.readsEnglish()).name : book["bookId"].toString();
        QJsonArray chapters;
        for (const QJsonValue id : book["chapterIds"].toArray()) {
            // The id stands in until a chapter matches, so a purchase of a chapter no longer in
            // the book is still listed.
            QString name = id.toString();
            if (known) {
                for (const Chapter& chapter : known->chapters) {
                    if (chapter.id == id.toString())
                        name = chapter.name;
                }
            }
            chapters.append(QJsonObject{{"id", id}, {"name", name}});
        }
        book["chapters"] = chapters;
        // The page gets {id, name} pairs under "chapters" in place of the bare ids.
        book.remove("chapterIds");
        books.append(book);
    }
    data["books"] = books;
    QJsonArray log;
    for (const QJsonValue entry : data["purchases"].toArray()) {
        QJsonObject purchase = entry.toObject();
        const Book* known = site.library().find(purchase["bookId"].toString());
        purchase["name"] = known ? known->forReader(request.readsEnglish()).name : purchase["bookId"].toString();
        log.append(purchase);
    }
    data["purchases"] = log;
    return Response::json(data);
}

// What the billing page shows: the caller's recharges and spending, in the store and on the partner platform, latest
// first, each book named in the caller's language.
Response billing(Site& site, const Request& request) {
    if (!site.accounts().isCallerGenuine(request))
        return Response::error(403);
    const QString userId = request.param("user_id");
    QList<QJsonObject> lines;
    for (const QJsonValue line : billOf(site.store(), userId))
        lines.append(line.toObject());
    // The partner platform knows the caller by another user id, so the bill is joined from two
    // accounts.
    for (const QJsonValue line : billOf(site.store(), site.partner().partnerUserOf(userId)))
        lines.append(line.toObject());
    // Both accounts' lines are compared by the one number "order", the highest first. A line
    // without it counts as 0 and sinks to the end; lines with equal numbers may come out in either
    // order.
    std::ranges::sort(lines, [](const QJsonObject& a, const QJsonObject& b) {
        return a["order"].toInteger() > b["order"].toInteger();
    });
    QJsonArray bill;
    for (QJsonObject line : lines) {
        // Lines that concern no book are passed on without a name.
        if (const QString bookId = line["bookId"].toString(); !bookId.isEmpty()) {
            // The start of "kind" decides which catalogue is asked, because a partner book's id is
            // looked up on the partner platform and not in the library.
            if (line["kind"].toString().startsWith("partner")) {
                const PartnerPlatform::Book* known = site.partner().book(bookId);
                line["name"] = known ? known->name : bookId;
            } else {
                const Book* known = site.library().find(bookId);
                line["name"] = known ? known->forReader(request.readsEnglish()).name : bookId;
            }
        }
        bill.append(line);
    }
    return Response::json({{"bill", bill}});
}

// The coupons the caller may still spend.
Response coupons(Site& site, const Request& request) {
    if (!site.accounts().isCallerGenuine(request))
        return Response::error(403);
    // The clock is read for each request, so what is usable is judged at the moment of asking.
    return Response::json(
        {{"coupons", Coupons(site.store()).usable(request.param("user_id"), Clock::secondsSinceEpoch())}});
}

// Routes a fixed page and publishes its path under the setting. The handler holds its own copy of
// the file name because it runs long after this call has returned.
void servePage(Site& site, const QString& setting, const QString& path, const QString& file) {
    site.route(path, [file](Site&, const Request&) { return Response::file(resourcePath("server/pages/" + file)); });
    site.publishAddress(setting, path);
}

} // namespace

// Four pages draw on three data routes: the bought books and the bought chapters are both covered
// by the answer of /user/data/purchases.
void addBuyRecordEndpoints(Site& site) {
    site.route("/iosapi/buyrecord/list", buyRecordList);
    site.route("/user/data/purchases", purchases);
    servePage(site, "innerPurchaseBookHost", "/user/boughtbooks", "boughtbooks.html");
    servePage(site, "innerPurchaseChapterHost", "/user/boughtchapters", "boughtchapters.html");
    servePage(site, "innerBillingRecordHost", "/user/billing", "billing.html");
    site.route("/user/data/billing", billing);
    site.route("/user/data/coupons", coupons);
    servePage(site, "innerCouponInfoHost", "/user/coupons", "coupons.html");
}

} // namespace pelio::server
