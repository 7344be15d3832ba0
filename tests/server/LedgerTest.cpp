// The server's data in its database: one transaction a request, requests sent again that change nothing, the data of
// the server before the database, and a damaged database.
#include "server/Beans.h"
#include "server/Billing.h"
#include "server/BuyRecords.h"
#include "server/Coupons.h"
#include "server/SignIn.h"
#include "server/Site.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "support/CoreSignedRequests.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace pelio::test {
namespace {

using namespace server;

qint64 beans(Site& site, const QString& userId) {
    return site.payments().balanceOf(userId) / 100;
}

TEST(ServerLedger, ARequestKeepsAllOfItsWritesOrNone) {
    enum class Ending { Answers, Throws, FailsWithServerError, MeetsAFullDisk };
    const struct {
        Ending ending;
        bool isKept;
        int status;
    } cases[] = {{Ending::Answers, true, 200},
                 {Ending::Throws, false, 500},
                 {Ending::FailsWithServerError, false, 503},
                 {Ending::MeetsAFullDisk, false, 500}};
    // Past this size every write fails as on a full disk, the database's log included.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit full{2048, RLIM_INFINITY};
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};

    for (const auto& [ending, isKept, status] : cases) {
        const QString directory = scratchPath(QString("half-%1").arg(static_cast<int>(ending)));
        {
            Site site(directory);
            QStringList console;
            site.setConsole([&console](const QString& line) { console.append(line); });
            site.route("/test/credit-then-end", [ending](Site& site, const Request&) {
                site.payments().credit("9001", 500);
                addBillingEntry(site.store(), "9001", {.kind = BillingEntry::Kind::Recharge, .beanHundredths = 500});
                site.announce("Credited 5 beans to 9001");
                if (ending == Ending::Throws)
                    throw std::runtime_error("stopped halfway");
                return ending == Ending::FailsWithServerError ? Response::error(503) : Response::json({{"ok", true}});
            });
            if (ending == Ending::MeetsAFullDisk)
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
            const Response response = site.handle({.path = "/test/credit-then-end"});
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
            EXPECT_EQ(response.status, status) << "a failure is never reported as success";
            EXPECT_FALSE(site.store().isInTransaction());
            EXPECT_EQ(console.size(), isKept ? 1 : 0) << "the console tells of what was kept, and only after";
        }
        // What a reply said was kept is in the file, for a server started afresh.
        Site restarted(directory);
        EXPECT_EQ(beans(restarted, "9001"), isKept ? 25 : 20) << static_cast<int>(ending);
        EXPECT_EQ(billOf(restarted.store(), "9001").size(), isKept ? 1 : 0);
    }
}

// An account whose own row was lost, as a damaged database may lose it, leaves its id to nobody: the wallet, purchases
// and bill kept under it do not pass to the next new visitor.
TEST(ServerLedger, ANewVisitorNeverTakesTheIdOfMoneyKeptWithoutItsAccount) {
    Site site(scratchPath("orphans"));
    const QString first = site.accounts().visitorOf("device-a", "serial-a").id;
    const QString second = site.accounts().visitorOf("device-b", "serial-b").id;
    site.payments().credit(first, 57700);
    site.store().put("purchases", second + "/100", {{"chapters", QJsonArray{"1"}}});
    // Of the third nothing is left among the records: only the ledger's lines of its wallet name it.
    const QString third = site.accounts().visitorOf("device-d", "serial-d").id;
    site.payments().credit(third, 5000);
    const qint64 order =
        addBillingEntry(site.store(), third, {.kind = BillingEntry::Kind::Gift, .beanHundredths = 5000});
    for (const QString& id : {first, second, third})
        site.store().remove("users", id);
    site.store().remove("wallets", third);
    site.store().remove("devices", "device-d");
    site.store().remove("billLines", orderedId(third, order));
    site.store().remove("counters", "users");

    const QString next = site.accounts().visitorOf("device-c", "serial-c").id;
    EXPECT_NE(next, first);
    EXPECT_NE(next, second);
    EXPECT_NE(next, third);
    EXPECT_EQ(beans(site, next), 20) << "a new visitor starts with the welcome beans alone";
    EXPECT_EQ(beans(site, first), 597) << "the orphaned wallet is kept as it was";
    EXPECT_THROW(beans(site, third), std::runtime_error) << "a wallet that cannot be rebuilt reads as damaged";
}

TEST(ServerLedger, MoneyRequestsSentAgainChargeAndCreditOnce) {
    Site site(scratchPath("again"));
    addAllEndpoints(site);
    addReader(site, "9001");
    site.payments().credit("9001", 200000);
    const qint64 start = site.payments().balanceOf("9001");
    const auto spent = [&] { return site.payments().balanceOf("9001") - start; };

    // The same receipt twice: credited once, and the second check says it has been.
    const Request receipt = receiptCheckRequest(site, "9001", "t-1", "com.pelio.beans.6");
    EXPECT_EQ(replyOf(site, site.handle(receipt))["status"], 200);
    EXPECT_EQ(replyOf(site, site.handle(receipt))["status"], 20111);
    EXPECT_EQ(spent(), 60000) << "600 beans for 6 yuan";

    // The same chapter, and the same batch from the first chapter that the reader lacks, sent twice.
    const Book& book = *site.library().find("700");
    const Chapter& single = *book.chapter("7004");
    const Request chapter = buyRequest(site, "9001", "700", single.id, QString::number(single.price));
    EXPECT_EQ(replyOf(site, site.handle(chapter))["state"], 200);
    EXPECT_EQ(replyOf(site, site.handle(chapter))["state"], 432);
    const ChapterOffer offer = chapterOffer(book, *book.chapter("7005"), site.purchases(), "9001", 0);
    ASSERT_GT(offer.batches.size(), 1);
    const SaleUnit& unit = offer.batches.first();
    const Request batch = buyRequest(site, "9001", "700", "7005", QString::number(unit.hundredths / 100.0), "batch",
                                     static_cast<int>(unit.count()), unit.discount);
    EXPECT_EQ(replyOf(site, site.handle(batch))["state"], 200);
    EXPECT_EQ(replyOf(site, site.handle(batch))["state"], 432);
    EXPECT_FALSE(site.purchases().hasChapter("9001", "700", "7010")) << "the chapters after the batch stay unbought";
    EXPECT_EQ(spent(), 60000 - hundredthsOf(single.price) - unit.hundredths);

    // A membership order sent again gets the first answer, and one month for one price.
    const Request membership = membershipRequest(site, "9001", 1, "1200");
    const QJsonObject first = replyOf(site, site.handle(membership));
    ASSERT_EQ(first["state"], 200);
    EXPECT_EQ(replyOf(site, site.handle(membership)), first);
    EXPECT_EQ(site.membership().expiresAt("9001"), first["data"]["expiredTime"].toInteger());
    EXPECT_EQ(spent(), 60000 - hundredthsOf(single.price) - unit.hundredths - 120000);

    // A whole book of the partner platform bought again, as its answer page would send it twice.
    const QList<const PartnerPlatform::Book*> partnerBooks = site.partner().books();
    const auto wholeBook =
        std::ranges::find_if(partnerBooks, [](const PartnerPlatform::Book* book) { return book->wholePrice > 0; });
    ASSERT_NE(wholeBook, partnerBooks.end());
    const QString bookId = (*wholeBook)->id;
    site.partner().setBalance("p1", 100000);
    EXPECT_TRUE(site.partner().buy("p1", bookId, (*wholeBook)->chapters.first().cid, 0));
    EXPECT_TRUE(site.partner().buy("p1", bookId, (*wholeBook)->chapters.first().cid, 0));
    EXPECT_EQ(site.partner().balance("p1"), 100000 - (*wholeBook)->wholePrice);

    // Every bean that came in or went out has its one line on the bill.
    qint64 billed = 0;
    for (const QJsonValue& line : billOf(site.store(), "9001"))
        billed += std::llround(line["beans"].toDouble() * 100);
    EXPECT_EQ(billed, spent());
}

// The partner platform's recharges and purchases, and a membership bought with beans, keep two records too: the server
// that lost either one answers the same request as done.
TEST(ServerLedger, PartnerMoneyAndMembershipsThatEitherRecordNamesAreDone) {
    // The partner platform's book sold whole, as the server offers it.
    const QString bookId = "m200";
    const QString cid = "2001";
    const struct {
        const char* what;
        const char* table;
        QString collection;
        QString id;
    } cases[] = {
        {"a recharge without its own row", "records", "partnerRecharges", "P1"},
        {"a recharge without its ledger line", "ledger", "creditedPartnerOrders", "P1"},
        {"a book without its own row", "records", "partnerBought", "p1|" + bookId},
        {"a book without its ledger line", "ledger", "partnerBought", "p1|" + bookId + "|*"},
        {"a membership without its own row", "records", "membershipOrders", ""},
        {"a membership without its ledger line", "ledger", "membershipOrders", ""},
    };
    for (const auto& [what, table, collection, id] : cases) {
        SCOPED_TRACE(what);
        const QString directory = scratchPath(QString("partner-") + what);
        Site site(directory);
        addAllEndpoints(site);
        addReader(site, "9001");
        ASSERT_TRUE(site.partner().book(bookId) && site.partner().book(bookId)->wholePrice > 0);
        site.payments().credit("9001", 200000);
        ASSERT_TRUE(site.partner().credit("P1", "p1", 100000));
        ASSERT_TRUE(site.partner().buy("p1", bookId, cid, 0));
        const Request membership = membershipRequest(site, "9001", 1, "1200");
        const QJsonObject first = replyOf(site, site.handle(membership));
        ASSERT_EQ(first["state"], 200);
        const qint64 partnerBalance = site.partner().balance("p1");
        const qint64 balance = site.payments().balanceOf("9001");

        SqliteConnection database(directory + "/server.db");
        const QString key = id.isEmpty() ? site.store().all("membershipOrders").keys().value(0) : id;
        const auto removed = database.run(
            QString("DELETE FROM %1 WHERE collection = ? AND id = ? RETURNING 1").arg(table), {collection, key});
        ASSERT_TRUE(removed && removed->size() == 1);

        EXPECT_FALSE(site.partner().credit("P1", "p1", 100000)) << "credited once";
        EXPECT_TRUE(site.partner().isCredited("P1"));
        EXPECT_TRUE(site.partner().buy("p1", bookId, cid, 0));
        EXPECT_TRUE(site.partner().hasBought("p1", bookId, cid));
        EXPECT_EQ(site.partner().balance("p1"), partnerBalance);
        EXPECT_EQ(replyOf(site, site.handle(membership)), first) << "the first answer again";
        EXPECT_EQ(site.payments().balanceOf("9001"), balance);
    }
}

// A membership order that a salvage restored from its key alone, without the answer that it got, is answered as bought
// with the membership as it stands, and charged no more.
TEST(ServerLedger, AMembershipOrderRestoredFromItsKeyAloneIsAnsweredAsBought) {
    const QString directory = scratchPath("restored-membership");
    Site site(directory);
    addAllEndpoints(site);
    addReader(site, "9001");
    site.payments().credit("9001", 200000);
    const Request membership = membershipRequest(site, "9001", 1, "1200");
    const QJsonObject first = replyOf(site, site.handle(membership));
    ASSERT_EQ(first["state"], 200);
    const qint64 balance = site.payments().balanceOf("9001");

    SqliteConnection database(directory + "/server.db");
    Store::addDigest(database);
    const QString restored = R"({"restored":true})";
    ASSERT_TRUE(database.run("UPDATE records SET body = ?1, checksum = record_digest(collection, id, ?1) WHERE "
                             "collection = 'membershipOrders'",
                             {restored}));
    ASSERT_TRUE(database.run("UPDATE ledger SET body = ?1, checksum = record_digest(collection, id, ?1, time) WHERE "
                             "collection = 'membershipOrders'",
                             {restored}));
    EXPECT_EQ(replyOf(site, site.handle(membership)), first);
    EXPECT_EQ(site.payments().balanceOf("9001"), balance);
}

// A chapter whose purchase row was lost reads as bought wherever the server goes over a book's chapters too: in the
// offer of a batch and in the catalogue.
TEST(ServerLedger, AChapterBoughtWithoutItsRowIsOwnedInEveryOffer) {
    const QString directory = scratchPath("owned");
    Site site(directory);
    addAllEndpoints(site);
    addReader(site, "9001");
    site.payments().credit("9001", 200000);
    const Book& book = *site.library().find("700");
    const Chapter& bought = *book.chapter("7005");
    ASSERT_EQ(
        replyOf(site, site.handle(buyRequest(site, "9001", "700", bought.id, QString::number(bought.price))))["state"],
        200);
    SqliteConnection database(directory + "/server.db");
    ASSERT_TRUE(database.run("DELETE FROM records WHERE collection = 'purchases' AND id = '9001/700'"));

    EXPECT_TRUE(site.purchases().hasChapter("9001", "700", bought.id));
    EXPECT_TRUE(site.purchases().ownedOf("9001", "700").has(bought.id));
    const ChapterOffer offer = chapterOffer(book, *book.chapter("7004"), site.purchases(), "9001", 0);
    ASSERT_FALSE(offer.batches.isEmpty());
    EXPECT_FALSE(offer.batches.first().chapterIds.contains(bought.id)) << "a batch never sells it again";
    EXPECT_TRUE(offer.batches.first().chapterIds.contains("7006"));
}

TEST(ServerLedger, ACouponIsSpentOnceAndARefusalSaysWhy) {
    Site site(scratchPath("coupons"));
    addAllEndpoints(site);
    addReader(site, "9001");
    site.payments().credit("9001", 200000);
    const qint64 now = Clock::secondsSinceEpoch();
    Coupons(site.store()).give("9001", 501, 5, now + 3600);
    Coupons(site.store()).give("9001", 502, 5, now - 1);
    site.membership().setCoupons("9001", {{601, 500, now + 3600}});

    const Book& book = *site.library().find("700");
    const auto buyWith = [&](const QString& chapterId, const QString& beanId) {
        Request request = buyRequest(site, "9001", "700", chapterId, QString::number(book.chapter(chapterId)->price));
        request.params.insert("beanId", beanId);
        return replyOf(site, site.handle(request))["state"].toInt();
    };
    const auto membershipWith = [&](int month, const QString& beanId) {
        const MonthlyPackage package = *site.membership().packageOf(month);
        Request request = membershipRequest(site, "9001", month, QString::number(beansOf(package.beanHundredths)));
        request.params.insert("beanId", beanId);
        request.params.insert("givenType", QString::number(package.givenType));
        return replyOf(site, site.handle(request))["state"].toInt();
    };
    ASSERT_EQ(buyWith("7004", "501"), 200);
    ASSERT_EQ(membershipWith(1, "601"), 200);
    const qint64 balance = site.payments().balanceOf("9001");

    // Spent, run out and never held are three answers, and the app drops a spent coupon from its offer.
    const struct {
        const char* what;
        std::function<int()> send;
        int state;
    } cases[] = {
        {"a chapter with the coupon spent on another", [&] { return buyWith("7005", "501"); }, 446},
        {"a chapter with a coupon run out", [&] { return buyWith("7005", "502"); }, 445},
        {"a chapter with a coupon never held", [&] { return buyWith("7005", "999"); }, 444},
        {"a membership with its coupon spent", [&] { return membershipWith(3, "601"); }, 446},
        {"a membership with a coupon never held", [&] { return membershipWith(3, "699"); }, 444},
    };
    for (const auto& [what, send, state] : cases)
        EXPECT_EQ(send(), state) << what;
    EXPECT_EQ(site.payments().balanceOf("9001"), balance) << "a refused coupon charges nothing";
    EXPECT_FALSE(site.purchases().hasChapter("9001", "700", "7005"));
}

// The bill adds up: the balance a reader started with and every line of the bill come to the balance, after gifts and
// prizes too, and a purchase says what paid for it.
TEST(ServerLedger, EveryChangeOfABalanceHasItsBillLine) {
    Clock::setNow(QDateTime(QDate(2026, 6, 20), QTime(12, 0)));
    Site site(scratchPath("bill"));
    addAllEndpoints(site);
    addReader(site, "9001");
    const qint64 start = site.payments().balanceOf("9001");
    site.payments().credit("9001", 400000);
    addBillingEntry(site.store(), "9001", {.kind = BillingEntry::Kind::Recharge, .beanHundredths = 400000});
    const auto billed = [&] {
        qint64 total = 0;
        for (const QJsonValue& line : billOf(site.store(), "9001"))
            total += std::llround(line["beans"].toDouble() * 100);
        return total;
    };

    // A quarter of membership gives beans with it.
    const MonthlyPackage quarter = *site.membership().packageOf(3);
    ASSERT_EQ(quarter.givenType, 2);
    Request membership = membershipRequest(site, "9001", 3, QString::number(beansOf(quarter.beanHundredths)));
    membership.params.insert("givenType", "2");
    ASSERT_EQ(replyOf(site, site.handle(membership))["state"], 200);
    EXPECT_EQ(billOf(site.store(), "9001").first()["kind"], "gift");
    EXPECT_EQ(start + billed(), site.payments().balanceOf("9001")) << "the membership's gift";

    // A coupon pays part of a chapter, and the records say how much.
    const Book& book = *site.library().find("700");
    const qint64 price = hundredthsOf(QString::number(book.chapter("7004")->price));
    ASSERT_GT(price, 100);
    Coupons(site.store()).give("9001", 701, 1, Clock::secondsSinceEpoch() + 3600);
    Request chapter = buyRequest(site, "9001", "700", "7004", QString::number(book.chapter("7004")->price));
    chapter.params.insert("beanId", "701");
    ASSERT_EQ(replyOf(site, site.handle(chapter))["state"], 200);
    const QJsonObject totals = buyRecordTotals(site.store(), "9001", {"700"})["700"].toObject();
    EXPECT_EQ(totals["sTicketDou"].toDouble(), 1);
    EXPECT_EQ(std::llround(totals["sdou"].toDouble() * 100), price - 100);
    EXPECT_EQ(purchasesOf(site.store(), "9001")["purchases"].toArray().first()["coupons"].toDouble(), 1);
    EXPECT_EQ(start + billed(), site.payments().balanceOf("9001")) << "the coupon's share is no beans";

    // The sign-in game's prize of beans comes in with its line: 14 days watered ripen its fruit.
    const QDate today = Clock::now().toLocalTime().date();
    constexpr int kDaysOfThePrize = 14;
    QList<int> days(today.day(), SignInMonths::None);
    for (int day = 0; day < std::min(kDaysOfThePrize, today.day()); ++day)
        days[day] = SignInMonths::Watered;
    SignInMonths(site.store()).setMonth("9001", today, days, 0);
    const Request pick = signedRequest(
        site, "/api/signv2/pick",
        {{"user_id", "9001"}, {"imei", "device-9001"}, {"seedId", QString::number(SignInMonths::seedIdOf(today))}},
        {"seedId", "timestamp", "user_id"}, "signSignIn", {"user_id", "imei", "sn", "timestamp", "sign"});
    const qint64 beforePrizes = site.payments().balanceOf("9001");
    ASSERT_EQ(replyOf(site, site.handle(pick))["data"].toObject()["prizeId"], "p14");
    EXPECT_EQ(site.payments().balanceOf("9001"), beforePrizes + 3000);
    EXPECT_EQ(start + billed(), site.payments().balanceOf("9001")) << "the prizes";
}

TEST(ServerLedger, TakesInTheDataOfTheServerBeforeTheDatabase) {
    const QString directory = scratchPath("before");
    QDir().mkpath(directory);
    const QList<std::pair<const char*, QByteArray>> files{
        {"users", R"({"9001": {"id": "9001", "phone": "13900000001", "nickName": "阿宁", "outsideIds": {}},
                      "9003": {"id": "9003", "outsideIds": {"3": "wx-1"}}})"},
        {"wallets", R"({"9001": {"hundredths": 12345}})"},
        // A whole book kept with no list of chapters, as some older rows were.
        {"purchases",
         R"({"9001/300": {"chapters": ["3004", "3005"]}, "9001/400": {"chapters": null, "wholeBook": 1}})"},
        {"bills", R"({"9001": {"lines": [{"kind": "purchase", "order": 2, "beans": -10},
                                          {"kind": "recharge", "order": 1, "beans": 60}]}})"},
        {"buyLog", R"({"9001": {"purchases": [{"bookId": "300", "chapters": 1}, {"bookId": "700", "chapters": 2}]}})"},
        {"comments", R"({"1001": {"mid": "1001", "bookId": "100", "uid": "9002", "level": 1, "time": 5,
                                   "replies": [{"mid": "1002", "uid": "9001", "level": 1, "time": 6}]}})"},
    };
    for (const auto& [name, content] : files)
        ASSERT_TRUE(writeFileAtomically(directory + "/" + name + ".json", content));

    for (int start = 0; start < 2; ++start) {
        Site site(directory);
        const auto account = site.accounts().findByName("13900000001");
        ASSERT_TRUE(account) << "start " << start;
        EXPECT_EQ(account->nickName, "阿宁");
        EXPECT_EQ(site.accounts().findByOutsideId("3", "wx-1").value_or(Account()).id, "9003");
        EXPECT_EQ(site.payments().balanceOf("9001"), 12345);
        EXPECT_TRUE(site.purchases().hasChapter("9001", "300", "3005"));
        EXPECT_TRUE(site.purchases().hasBook("9001", "400"));
        const QJsonArray bill = billOf(site.store(), "9001");
        ASSERT_EQ(bill.size(), 2);
        EXPECT_EQ(bill[0]["kind"], "purchase") << "latest first";
        const QJsonArray log = purchasesOf(site.store(), "9001")["purchases"].toArray();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0]["bookId"], "300");
        const QJsonArray written = site.comments().writtenBy("9001");
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written[0]["rootMid"], "1001");
        // Lines added afterwards come on top of those that came over.
        addBillingEntry(site.store(), "9002", {});
        EXPECT_EQ(billOf(site.store(), "9001").size(), 2);
    }

    // The files are kept where they are read no more.
    EXPECT_TRUE(QDir(directory).entryList({"*.json"}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(directory + "/collections-before-database").entryList({"*.json"}, QDir::Files).size(), files.size());
}

// Overwrites `pages` pages of 4 KiB from the `from`-th on.
void damagePages(const QString& path, qint64 from, qint64 pages) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    constexpr qint64 kPageSize = 4096;
    file.seek(from * kPageSize);
    file.write(QByteArray(pages * kPageSize, '\xa5'));
}

// A start serves a whole database or none: the damaged file stays where it was, as it was, for the operator's salvage.
TEST(ServerLedger, ADamagedDatabaseIsRefusedAndLeftAsItWasFound) {
    constexpr int kRows = 3000;
    const QString directory = scratchPath("damaged");
    const QString path = directory + "/" + Store::kFileName;
    {
        Store store(directory);
        store.begin();
        for (int row = 0; row < kRows; ++row)
            store.put("wallets", QString::number(100000 + row), {{"hundredths", row}, {"note", QString(80, u'x')}});
        ASSERT_TRUE(store.commit());
    }
    const qint64 pages = QFileInfo(path).size() / 4096;
    damagePages(path, pages / 3, 4);
    const QString garbage = scratchPath("garbage");
    QDir().mkpath(garbage);
    ASSERT_TRUE(writeFileAtomically(garbage + "/" + Store::kFileName, QByteArray(8192, '\x17')));

    for (const QString& data : {directory, garbage}) {
        const QString file = data + "/" + Store::kFileName;
        const QByteArray damaged = *readFile(file);
        const Store store(data);
        EXPECT_FALSE(store.isUsable());
        EXPECT_TRUE(store.refusal().startsWith(file + " is damaged")) << store.refusal().toStdString();
        EXPECT_TRUE(store.refusal().contains(QString("pelio-server --data-dir %1 --salvage").arg(data)));
        EXPECT_TRUE(readFile(file) == damaged);
        EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{Store::kFileName}) << "nothing made beside it";
    }
}

} // namespace
} // namespace pelio::test
