// Times three requests through the local server's own handlers, each committed to its database before it answers: a
// chapter purchase, the receipt check of a store recharge, and a book's review list. First on a server that holds
// 100,000 users, 1,000,000 purchases and 100,000 reviews, then on an empty one. Usage: server-bench [DIRECTORY]; the
// data is made in a temporary directory unless one is named.
#include "server/Billing.h"
#include "server/Site.h"
#include "support/CoreSignedRequests.h"

#include "CommonLibs/Utilities/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace pelio;
using namespace pelio::server;

constexpr int kUsers = 100'000;
constexpr int kPurchasesPerUser = 10;
constexpr int kReviews = 100'000;
// Each of these many books has its share of the reviews.
constexpr int kReviewedBooks = 10'000;
constexpr int kSamples = 1'000;
constexpr double kTargetP99Milliseconds = 5;
constexpr double kMostGrowth = 1.5;

// The book whose chapters are bought, and the first paid one.
const QString kBook = "700";
const QString kChapter = "7004";

QString userOf(int index) {
    return QString::number(Accounts::kFirstUserId + index);
}

QString fillerBookOf(int index) {
    return QString::number(10'000 + index);
}

// What a server with many readers keeps: each reader's account, device, wallet and recharge, ten purchases with the
// bill line and purchase-log row of each, and reviews of many books.
void fill(Site& site, int users, int purchasesPerUser, int reviews) {
    Store& store = site.store();
    store.begin();
    for (int index = 0; index < users; ++index) {
        const QString userId = userOf(index);
        test::addReader(site, userId);
        site.payments().credit(userId, 100'000);
        store.put("creditedReceipts", "filled-" + userId, {{"userId", userId}});
        for (int purchase = 0; purchase < purchasesPerUser; ++purchase) {
            const QString bookId = fillerBookOf(purchase);
            store.put("purchases", userId + "/" + bookId, {{"chapters", QJsonArray{bookId + "4", bookId + "5"}}});
            const qint64 order =
                addBillingEntry(store, userId, {.beanHundredths = -1000, .bookId = bookId, .chapters = 2});
            store.put("buyLogLines", orderedId(userId, order), {{"bookId", bookId}, {"chapters", 2}, {"beans", 10}});
        }
    }
    for (int index = 0; index < reviews; ++index) {
        const QString mid = QString::number(1'000'000 + index);
        store.put("comments", mid,
                  {{"mid", mid},
                   {"bookId", fillerBookOf(index % kReviewedBooks)},
                   {"uid", userOf(index % std::max(users, 1))},
                   {"text", "一本好书，值得一读再读。"},
                   {"score", 5},
                   {"time", 1'700'000'000 + index},
                   {"level", 1},
                   {"replies", QJsonArray()}});
    }
    if (!store.commit())
        std::fprintf(stderr, "server-bench: the filled data could not be kept\n");
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures figuresOf(std::vector<double> milliseconds) {
    std::ranges::sort(milliseconds);
    return {milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 99 / 100], milliseconds.back()};
}

// Each sample a request of its own, made before the clock starts: a reader who has not bought the chapter, a receipt
// not yet checked.
template <typename MakeRequest>
Figures time(Site& site, MakeRequest makeRequest, const char* failure) {
    std::vector<double> milliseconds;
    int failed = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        const Request request = makeRequest(sample);
        QElapsedTimer timer;
        timer.start();
        const Response response = site.handle(request);
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const QJsonObject reply = test::replyOf(site, response);
        failed += response.status != 200 || reply.value(failure).toInt(200) != 200 ? 1 : 0;
    }
    if (failed > 0)
        std::fprintf(stderr, "server-bench: %d of %d requests were refused\n", failed, kSamples);
    return figuresOf(milliseconds);
}

struct Run {
    Figures purchase;
    Figures receipt;
    Figures list;
};

Run measure(Site& site, int firstSampleUser) {
    Run run;
    // The book of the list has as many reviews as each of the others, on either server.
    for (int index = 0; index < kReviews / kReviewedBooks; ++index) {
        const QString mid = QString::number(2'000'000 + index);
        site.store().put("comments", mid,
                         {{"mid", mid},
                          {"bookId", kBook},
                          {"uid", userOf(index)},
                          {"text", "一本好书，值得一读再读。"},
                          {"score", 4},
                          {"time", 1'800'000'000 + index},
                          {"level", 1},
                          {"replies", QJsonArray()}});
    }
    for (int sample = 0; sample < kSamples; ++sample) {
        test::addReader(site, userOf(firstSampleUser + sample));
        site.payments().credit(userOf(firstSampleUser + sample), 100'000);
    }
    run.purchase = time(
        site,
        [&](int sample) { return test::buyRequest(site, userOf(firstSampleUser + sample), kBook, kChapter, "10"); },
        "state");
    run.receipt = time(
        site,
        [&](int sample) {
            const QString userId = userOf(firstSampleUser + sample);
            return test::receiptCheckRequest(site, userId, "bench-" + userId, "com.pelio.beans.6");
        },
        "status");
    run.list = time(
        site,
        [&](int) {
            return Request{.method = "GET", .path = "/comment/data/list", .params = {{"bookId", kBook}}};
        },
        "state");
    return run;
}

void print(const char* name, const Figures& full, const Figures& empty) {
    const double growth = full.p99 / std::max(empty.p99, 0.001);
    std::printf("%-17s full: median %6.3f  p99 %6.3f  worst %6.2f ms   empty: median %6.3f  p99 %6.3f  worst %6.2f ms"
                "   p99 x%.2f  %s\n",
                name, full.median, full.p99, full.worst, empty.median, empty.p99, empty.worst, growth,
                full.p99 < kTargetP99Milliseconds && growth <= kMostGrowth ? "within target" : "OVER TARGET");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir temporary;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();

    Run full;
    {
        Site site(root + "/full");
        addAllEndpoints(site);
        QElapsedTimer filling;
        filling.start();
        fill(site, kUsers, kPurchasesPerUser, kReviews);
        std::printf("filled %d users, %d purchases, %d reviews in %.1f s; database %.0f MB\n", kUsers,
                    kUsers * kPurchasesPerUser, kReviews, static_cast<double>(filling.elapsed()) / 1000,
                    static_cast<double>(QFileInfo(root + "/full/" + Store::kFileName).size()) / 1e6);
        full = measure(site, kUsers);
    }
    Run empty;
    {
        Site site(root + "/empty");
        addAllEndpoints(site);
        empty = measure(site, 0);
    }
    print("chapter purchase", full.purchase, empty.purchase);
    print("receipt check", full.receipt, empty.receipt);
    print("review list", full.list, empty.list);
    return 0;
}
