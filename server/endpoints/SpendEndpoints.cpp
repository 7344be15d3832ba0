// Spending beans: the offer of a chapter, the coupons that fit a purchase, and the purchase of a chapter, a batch or
// a whole book. Balances are the payment side's, in whole hundredths of a bean.
#include "server/BuyRecords.h"
#include "server/Coupons.h"
#include "server/Site.h"

#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "server/Beans.h"

#include <QJsonArray>

#include <cmath>

namespace pelio::server {

namespace {

constexpr int kOk = 200;
constexpr int kEmpty = 301;
constexpr int kBadSignature = 302;
constexpr int kIdentityRefused = 304;

// States of the buy request.
constexpr int kBookOffShelf = 404;
constexpr int kNotPaidBook = 403;
constexpr int kBookBought = 405;
constexpr int kPriceUp = 407;
constexpr int kBalanceShort = 408;
constexpr int kWholeBookByChapter = 421;
constexpr int kChapterOfWholeBook = 431;
constexpr int kChapterBought = 432;
constexpr int kNoSuchChapter = 433;
constexpr int kNoBatchPurchase = 441;
constexpr int kNoSuchCount = 442;
constexpr int kWrongDiscount = 443;
constexpr int kNoSuchCoupon = 444;
constexpr int kCouponExpired = 445;
constexpr int kCouponSpent = 446;
constexpr int kBadExtraDiscount = 451;
constexpr int kNotMember = 452;

// States of the batch-information request.
constexpr int kInfoNoBatchPurchase = 401;
constexpr int kInfoNoSuchChapter = 402;

// orgCidState: how the chapter that was asked for stands.
constexpr int kChapterFree = 1;
constexpr int kChapterOwned = 2;

Response reply(const Site& site, int state, const QJsonObject& data = {}) {
    QJsonObject body{{"state", state}, {"message", state == kOk ? "ok" : "failed"}};
    if (!data.isEmpty())
        body["data"] = data;
    return site.protocol().scrambled(body);
}

// Who asks, when the request is signed and comes from the device the user was given.
std::optional<Response> refusal(Site& site, const Request& request, const QStringList& signedNames,
                                const QStringList& scrambledNames, const QString& keyName) {
    if (!site.protocol().hasValueSignature(request, signedNames, keyName) ||
        !Protocol::wasScrambled(request, scrambledNames))
        return reply(site, kBadSignature);
    if (!site.accounts().isCallerGenuine(request))
        return reply(site, kIdentityRefused);
    return std::nullopt;
}

QJsonObject unitJson(const SaleUnit& unit) {
    return {{"type", unit.type},
            {"chapterCount", unit.count()},
            {"discount", unit.discount},
            {"curPrice", beansOf(unit.hundredths)},
            {"orgPrice", beansOf(unit.fullHundredths)},
            {"beanId", 0}};
}

Response batchInfo(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, {"user_id", "bookId", "resEncryptType", "chapterId", "timestamp"},
                               {"user_id", "bookId", "chapterId"}, "signBuy"))
        return *refused;
    const QString userId = request.param("user_id");
    const Book* book = site.library().find(request.param("bookId"));
    const Chapter* asked = book ? book->chapter(request.param("chapterId")) : nullptr;
    if (!asked)
        return reply(site, kInfoNoSuchChapter);
    if (book->payMode != PayMode::PerChapter)
        return reply(site, kInfoNoBatchPurchase);

    // A chapter that need not be bought any more names the next one that must, and says why.
    int state = 0;
    const Chapter* chapter = asked;
    if (site.purchases().canRead(userId, *book, *asked)) {
        state = asked->isPaid ? kChapterOwned : kChapterFree;
        for (const Chapter& next : book->chapters) {
            if (&next > asked && !site.purchases().canRead(userId, *book, next)) {
                chapter = &next;
                break;
            }
        }
    }

    const qint64 balance = site.payments().balanceOf(userId);
    // A member is offered every batch at the member's price, which is what the purchase then charges.
    const bool member = site.membership().typeOf(userId, Clock::secondsSinceEpoch()) == 1;
    const ChapterOffer offer = chapterOffer(*book, *chapter, site.purchases(), userId, balance,
                                            member ? std::optional(Membership::kMemberDiscount) : std::nullopt);
    QJsonArray units;
    for (const SaleUnit& unit : offer.batches)
        units.append(unitJson(unit));
    QJsonObject info{{"chapterId", chapter->id},
                     {"chapterName", chapter->name},
                     {"chapterPrice", chapter->isPaid ? beansOf(saleHundredths(chapter->price)) : chapter->price},
                     {"isMonthlyDis", member},
                     {"orgCidState", state},
                     {"info", units}};
    if (offer.recommended)
        info["matchInfo"] = unitJson(*offer.recommended);

    return reply(site, kOk,
                 {{"bookId", book->id},
                  {"bookName", book->name},
                  {"batchInfo", info},
                  {"userInfo", QJsonObject{{"balance", beansOf(balance)}}},
                  {"beanInfo", Coupons(site.store()).usable(userId, Clock::secondsSinceEpoch())}});
}

// The coupon match answers in states of its own.
namespace ticket {
constexpr int kMissing = 10001;
constexpr int kBadSignature = 10002;
constexpr int kIdentityRefused = 10004;
constexpr int kUnknownBuyType = 20501;
constexpr int kBadBookId = 20502;
constexpr int kNoSuchBook = 20503;
constexpr int kBuyTypeMismatch = 20504;
} // namespace ticket

// Every coupon of the reader fits every paid book that is bought the way it is sold; the one worth most is proposed.
Response matchTicket(Site& site, const Request& request) {
    for (const char* name : {"user_id", "bookId", "buyType"}) {
        if (request.param(name).isEmpty())
            return reply(site, ticket::kMissing);
    }
    if (!site.protocol().hasValueSignature(request, {"user_id", "timestamp"}, "signCoupon") ||
        !Protocol::wasScrambled(request, {"user_id", "bookId", "buyType"}))
        return reply(site, ticket::kBadSignature);
    if (!site.accounts().isCallerGenuine(request))
        return reply(site, ticket::kIdentityRefused);
    const QString type = request.param("buyType");
    if (type != "full" && type != "chapter")
        return reply(site, ticket::kUnknownBuyType);
    bool isNumber = false;
    if (request.param("bookId").toLongLong(&isNumber) <= 0 || !isNumber)
        return reply(site, ticket::kBadBookId);
    const Book* book = site.library().find(request.param("bookId"));
    if (!book)
        return reply(site, ticket::kNoSuchBook);
    if ((type == "full" && book->payMode == PayMode::PerChapter) ||
        (type == "chapter" && book->payMode == PayMode::WholeBook))
        return reply(site, ticket::kBuyTypeMismatch);

    const QJsonArray coupons = Coupons(site.store()).usable(request.param("user_id"), Clock::secondsSinceEpoch());
    QJsonValue best = "";
    double bestPrice = 0;
    for (const QJsonValue& coupon : coupons) {
        if (coupon.toObject().value("beanPrice").toDouble() > bestPrice) {
            bestPrice = coupon.toObject().value("beanPrice").toDouble();
            best = coupon.toObject().value("beanId");
        }
    }
    return reply(site, kOk, {{"beanInfo", coupons}, {"beanId", best}});
}

struct Sale {
    int state = kOk;
    qint64 hundredths = 0;
    QStringList chapterIds;
    bool wholeBook = false;
};

// What the purchase asks for, at the price that this reader pays: the member's when the member's discount was asked
// for and granted.
Sale saleOf(Site& site, const Request& request, const Book& book, const QString& userId,
            std::optional<double> memberDiscount) {
    const auto priced = [&](qint64 full) { return memberDiscount ? memberHundredths(full, *memberDiscount) : full; };
    const QString type = request.param("buyType");
    if (type == "full") {
        if (book.payMode != PayMode::WholeBook)
            return {kWholeBookByChapter};
        if (site.purchases().hasBook(userId, book.id))
            return {kBookBought};
        Sale sale{.hundredths = priced(saleHundredths(book.price)), .wholeBook = true};
        for (const Chapter& chapter : book.chapters) {
            if (chapter.isPaid)
                sale.chapterIds.append(chapter.id);
        }
        return sale;
    }

    const Chapter* chapter = book.chapter(request.param("chapter"));
    if (type != "chapter" && type != "batch")
        return {kEmpty};
    if (!chapter)
        return {kNoSuchChapter};
    if (book.payMode == PayMode::WholeBook)
        return {kChapterOfWholeBook};
    if (book.payMode != PayMode::PerChapter || !chapter->isPaid)
        return {kNotPaidBook};

    // A batch starts at the first chapter that the reader lacks, so one that starts at a bought chapter is the same
    // purchase sent again and must not buy the chapters after the batch.
    if (site.purchases().hasChapter(userId, book.id, chapter->id))
        return {kChapterBought};
    if (type == "chapter")
        return {.hundredths = priced(saleHundredths(chapter->price)), .chapterIds = {chapter->id}};

    const ChapterOffer offer =
        chapterOffer(book, *chapter, site.purchases(), userId, site.payments().balanceOf(userId), memberDiscount);
    QList<SaleUnit> units = offer.batches;
    if (offer.recommended)
        units.append(*offer.recommended);
    const qsizetype count = request.param("chapterCount").toLongLong();
    const auto unit = std::ranges::find_if(units, [&](const SaleUnit& each) { return each.count() == count; });
    if (unit == units.end())
        return {units.isEmpty() ? kNoBatchPurchase : kNoSuchCount};
    if (request.param("discount").toInt() != unit->discount)
        return {kWrongDiscount};
    return {.hundredths = unit->hundredths, .chapterIds = unit->chapterIds};
}

Response buy(Site& site, const Request& request) {
    if (auto refused = refusal(site, request, {"bookId", "buyType", "resEncryptType", "timestamp", "user_id"},
                               {"user_id", "price"}, "signBuy"))
        return *refused;
    const QString userId = request.param("user_id");
    const Book* book = site.library().find(request.param("bookId"));
    if (!book || book->isHidden)
        return reply(site, kBookOffShelf);

    // A member asks for the member's discount, which must be the one the account reply gave; every price of the
    // purchase is then the member's, as the offer showed it.
    std::optional<double> memberDiscount;
    if (const QString discount = request.param("monthExtraDiscount"); !discount.isEmpty()) {
        if (site.membership().typeOf(userId, Clock::secondsSinceEpoch()) != 1)
            return reply(site, kNotMember);
        bool isNumber = false;
        const double asked = discount.toDouble(&isNumber);
        if (!isNumber || std::llround(asked * 10) != std::llround(Membership::kMemberDiscount * 10))
            return reply(site, kBadExtraDiscount);
        memberDiscount = Membership::kMemberDiscount;
    }
    const Sale sale = saleOf(site, request, *book, userId, memberDiscount);
    if (sale.state != kOk)
        return reply(site, sale.state);
    // Chapters that the reader paid for before a salvage, which could not tell which they were: these are.
    if (!sale.wholeBook && site.purchases().claimPaidChapters(userId, book->id, sale.chapterIds)) {
        site.announce(QString("%1 was given %2 chapters of %3 that were paid for before the last salvage")
                          .arg(userId)
                          .arg(sale.chapterIds.size())
                          .arg(book->id));
        return reply(site, kChapterBought);
    }
    // A coupon lowers what is charged, never below nothing, and is spent with the purchase.
    Coupons coupons(site.store());
    std::optional<qint64> coupon;
    if (!request.param("beanId").isEmpty()) {
        // A coupon spent already (by this purchase sent twice, or by another) is told apart, so that the app drops it.
        const Coupons::Held held =
            coupons.held(userId, request.param("beanId").toLongLong(), Clock::secondsSinceEpoch());
        switch (held.standing) {
        case Coupons::Standing::Usable:
            coupon = held.hundredths;
            break;
        case Coupons::Standing::Expired:
            return reply(site, kCouponExpired);
        case Coupons::Standing::Spent:
            return reply(site, kCouponSpent);
        case Coupons::Standing::Unknown:
            return reply(site, kNoSuchCoupon);
        }
    }
    const qint64 charge = std::max<qint64>(0, sale.hundredths - coupon.value_or(0));
    // The price that the reader saw and agreed to must be this one. Any other is refused with the price asked now,
    // which the app shows before the reader buys again: a lower one would take too little, and a higher one is not
    // taken either, since beans are never charged or kept beyond the price.
    if (hundredthsOf(request.param("price")) != sale.hundredths)
        return reply(site, kPriceUp,
                     {{"info", QJsonObject{{"price", QString::number(beansOf(sale.hundredths), 'f', 1)}}}});
    const qint64 balance = site.payments().balanceOf(userId);
    if (balance < charge)
        return reply(site, kBalanceShort,
                     {{"info", QJsonObject{{"balance", QString::number(beansOf(balance), 'f', 2)}}}});

    site.payments().credit(userId, -charge);
    if (coupon)
        coupons.spend(userId, request.param("beanId").toLongLong());
    if (sale.wholeBook)
        site.purchases().addBook(userId, book->id);
    else
        site.purchases().addChapters(userId, book->id, sale.chapterIds);
    // What the coupon paid is its share of the price, and the beans the rest.
    addBuyRecord(site.store(), userId, book->id,
                 {.beanHundredths = charge,
                  .couponHundredths = sale.hundredths - charge,
                  .chapters = sale.chapterIds.size(),
                  .type = sale.wholeBook ? 1 : 3,
                  .chapterIds = sale.chapterIds});
    site.announce(QString("%1 bought %2 chapters of %3 for %4 beans")
                      .arg(userId)
                      .arg(sale.chapterIds.size())
                      .arg(book->id)
                      .arg(beansOf(charge)));

    // The chapters come along, so that the app can show them at once.
    QJsonArray contents;
    for (const QString& id : sale.chapterIds) {
        if (const Chapter* chapter = book->chapter(id))
            contents.append(
                QJsonObject{{"chapterId", id}, {"content", QString::fromUtf8(chapterDocument(*chapter, false))}});
    }
    QJsonArray boughtIds;
    for (const QString& id : sale.chapterIds)
        boughtIds.append(id.toLongLong());
    return reply(site, kOk,
                 {{"info", QJsonObject{{"chapterIds", boughtIds},
                                       {"price", QString::number(beansOf(sale.hundredths), 'f', 1)},
                                       {"chapters", contents}}},
                  {"balance", beansOf(site.payments().balanceOf(userId))}});
}

} // namespace

void addSpendEndpoints(Site& site) {
    site.route("/iosapi/chapterbatchbuy/index", batchInfo);
    site.route("/iosapi/consume/matchticket", matchTicket);
    site.route("/iosapi/buy/index", buy);
}

} // namespace pelio::server
