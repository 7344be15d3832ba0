// Times three requests through the local server's own handlers, each committed to its database before it answers: a
// chapter purchase, the receipt check of a store recharge, and a book's review list. First on a server that holds
// 100,000 users, 1,000,000 purchases and 100,000 reviews, then on an empty one. Usage: server-bench [DIRECTORY]; the
// data is made in a temporary directory unless one is named.
//
// server-bench --start [DIRECTORY] times the start of the server's data on a directory that holds it, or on the full
// server's data made afresh there (in a temporary directory unless one is named): the look at the log and the journal,
// the copy that the checks read, SQLite's check of the trees, every row against its check and in the order of its row
// id, the key index and each member index against the rows and in their own order, each wallet, credit and purchase
// against its record in the ledger; and the first start of older data, which gives its rows their checks, or takes the
// ledger's records in from its rows.
//
// server-bench --salvage [WALLETS [DIRECTORY]] times the operator's salvage of damaged copies of a database of that
// many wallets (20,000 unless named), made in the directory if one is named: a child pointer of the records' root that
// leads back to the root, a root whose header was overwritten, and a file cut short by a page and a byte.
//
// server-bench --salvage full [DIRECTORY] does the same on the full server's data in the directory (made there first,
// as for --start, when it holds none): a copy of it with one leaf page of the records zeroed is salvaged, with the time
// and the peak of resident memory that the salvage took, and the server's data is then started on the salvaged copy.
//
// server-bench --flood [CONNECTIONS] times chapter purchases over HTTP instead, each on a connection of its own, first
// alone and then while that many connections (5,000 unless named) flood the server: half of them idle, half sending
// a header line every 5 s and never finishing their request.
#include "server/Beans.h"
#include "server/Billing.h"
#include "server/LocalServer.h"
#include "server/Purchases.h"
#include "server/SalvageCommand.h"
#include "server/Site.h"
#include "support/CoreFlood.h"
#include "support/CoreSignedRequests.h"
#include "support/ProcessMemory.h"

#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace pelio;
using namespace pelio::server;

constexpr int kUsers = 100'000;
constexpr int kPurchasesPerUser = 10;
constexpr int kReviews = 100'000;
// Each of these many books has its share of the reviews.
constexpr int kReviewedBooks = 10'000;
constexpr int kSamples = 2'000;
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
// bill line and purchase-log row of each, every credit and purchase with its record in the ledger, and reviews of many
// books.
void fill(Site& site, int users, int purchasesPerUser, int reviews) {
    Store& store = site.store();
    store.begin();
    for (int index = 0; index < users; ++index) {
        const QString userId = userOf(index);
        test::addReader(site, userId);
        site.payments().credit(userId, 100'000);
        site.payments().markCredited("filled-" + userId, userId);
        for (int purchase = 0; purchase < purchasesPerUser; ++purchase) {
            const QString bookId = fillerBookOf(purchase);
            site.purchases().addChapters(userId, bookId, {bookId + "4", bookId + "5"});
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

// One server's samples of one kind of request.
class Samples {
public:
    explicit Samples(Site& site) : m_site(site) {}

    // Times the request, and counts it refused unless both the HTTP status and the reply's own `stateName` say 200.
    void take(const Request& request, const char* stateName) {
        QElapsedTimer timer;
        timer.start();
        const Response response = m_site.handle(request);
        m_milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const QJsonObject reply = test::replyOf(m_site, response);
        m_refused += response.status != 200 || reply.value(stateName).toInt(200) != 200 ? 1 : 0;
    }

    Figures figures() const {
        if (m_refused > 0)
            std::fprintf(stderr, "server-bench: %d of %zu requests were refused\n", m_refused, m_milliseconds.size());
        return figuresOf(m_milliseconds);
    }

private:
    Site& m_site;
    std::vector<double> m_milliseconds;
    int m_refused = 0;
};

// What every server holds for the samples: a reader for each, with beans, and the listed book's reviews, as many as
// each of the filled books has.
void prepareSamples(Site& site, int firstSampleUser) {
    site.store().begin();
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
    site.store().commit();
}

// The full and the empty server take turns, sample by sample, so that whatever else the machine does at a moment
// weighs on both alike. Each sample is a request of its own, made before the clock starts: a reader who has not
// bought the chapter, a receipt not checked yet.
template <typename MakeRequest>
std::pair<Figures, Figures> compare(Site& full, int fullUser, Site& empty, int emptyUser, const char* stateName,
                                    MakeRequest makeRequest) {
    Samples onFull(full);
    Samples onEmpty(empty);
    for (int sample = 0; sample < kSamples; ++sample) {
        onFull.take(makeRequest(full, userOf(fullUser + sample)), stateName);
        onEmpty.take(makeRequest(empty, userOf(emptyUser + sample)), stateName);
    }
    return {onFull.figures(), onEmpty.figures()};
}

void print(const char* name, const Figures& full, const Figures& empty) {
    const double growth = full.p99 / std::max(empty.p99, 0.001);
    std::printf("%-17s full: median %6.3f  p99 %6.3f  worst %6.2f ms   empty: median %6.3f  p99 %6.3f  worst %6.2f ms"
                "   p99 x%.2f  %s\n",
                name, full.median, full.p99, full.worst, empty.median, empty.p99, empty.worst, growth,
                full.p99 < kTargetP99Milliseconds && growth <= kMostGrowth ? "within target" : "OVER TARGET");
}

constexpr int kFloodSamples = 1'000;
constexpr double kFloodTargetP99Milliseconds = 50;
// A reader's pace, so that the samples of the flooded server span several of its request deadlines.
constexpr auto kBetweenPurchases = std::chrono::milliseconds(20);
constexpr auto kPurchaseLimit = std::chrono::seconds(10);

// What the chapter sells for, as a purchase must say.
QString chapterPrice(Site& site) {
    return QString::number(beansOf(saleHundredths(site.library().find(kBook)->chapter(kChapter)->price)));
}

// Times purchases of the chapter by readers from `firstUser` on, over HTTP. The failures are counted.
Figures purchasesOver(LocalServer& server, int firstUser, int& failed) {
    std::vector<double> milliseconds;
    for (int sample = 0; sample < kFloodSamples; ++sample) {
        const QByteArray request = [&] {
            const LockedSite site = server.site();
            return test::wireRequest(
                *site, test::buyRequest(*site, userOf(firstUser + sample), kBook, kChapter, chapterPrice(*site)));
        }();
        QElapsedTimer timer;
        timer.start();
        const test::WireReply reply = test::exchangeOnce(server.port(), request, kPurchaseLimit);
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const bool isBought = reply.status == 200 &&
                              test::replyOf(*server.site(), Response{.body = reply.body}).value("state").toInt() == 200;
        failed += isBought ? 0 : 1;
        std::this_thread::sleep_for(kBetweenPurchases);
    }
    return figuresOf(milliseconds);
}

int flood(const QString& root, int connections) {
    const int descriptors = raiseDescriptorLimit();
    LocalServer server(root + "/flooded");
    // Readers enough for both rounds.
    static_assert(2 * kFloodSamples <= kSamples);
    prepareSamples(*server.site(), 0);
    if (!server.start()) {
        std::fprintf(stderr, "server-bench: the server cannot listen\n");
        return 1;
    }
    std::printf(
        "descriptors %d; the server keeps %d connections, %d from one address, and waits %lld ms for a request\n",
        descriptors, server.connectionLimits().most, server.connectionLimits().mostFromOneAddress,
        static_cast<long long>(server.connectionLimits().requestDeadline.count()));

    int failedAlone = 0;
    const Figures alone = purchasesOver(server, 0, failedAlone);
    std::printf("chapter purchase alone:   median %6.3f  p99 %6.3f  worst %7.2f ms, %d failed\n", alone.median,
                alone.p99, alone.worst, failedAlone);

    test::ConnectionFlood flooding(server.port(),
                                   {.idle = connections / 2, .trickling = connections - connections / 2});
    QElapsedTimer opening;
    opening.start();
    if (!flooding.waitUntilOpen(std::chrono::seconds(60))) {
        std::fprintf(stderr, "server-bench: only %d of %d connections opened\n", flooding.open(), connections);
        return 1;
    }
    std::printf("%d connections open in %.1f s\n", connections, static_cast<double>(opening.elapsed()) / 1000);
    int failedFlooded = 0;
    const Figures flooded = purchasesOver(server, kFloodSamples, failedFlooded);
    std::printf("chapter purchase flooded: median %6.3f  p99 %6.3f  worst %7.2f ms, %d failed   %s\n", flooded.median,
                flooded.p99, flooded.worst, failedFlooded,
                flooded.p99 < kFloodTargetP99Milliseconds && failedFlooded == 0 ? "within target" : "OVER TARGET");
    std::printf("flood at the end: %d open; the server closed %d idle and %d trickling ones, which were opened again\n",
                flooding.open(), flooding.idleClosed(), flooding.tricklingClosed());
    return 0;
}

constexpr int kStarts = 3;

// Each start of the data in `directory`, in seconds, the first first.
void timeStarts(const QString& directory) {
    std::printf("start on %.0f MB:", static_cast<double>(QFileInfo(directory + "/" + Store::kFileName).size()) / 1e6);
    for (int start = 0; start < kStarts; ++start) {
        QElapsedTimer timer;
        timer.start();
        const Store store(directory);
        std::printf(" %.2f s%s", static_cast<double>(timer.nsecsElapsed()) / 1e9, store.isUsable() ? "" : " (refused)");
    }
    std::printf("\n");
}

// The damaged copies of the database at `path`, by what was done to them.
QList<std::pair<const char*, QByteArray>> damagedCopiesOf(const QString& path) {
    constexpr qsizetype kPageSize = 4096;
    const QByteArray sound = readFile(path).value_or(QByteArray());
    const qint64 root = SqliteConnection(path)
                            .run("SELECT rootpage FROM sqlite_master WHERE name = 'records'")
                            .value_or(SqliteConnection::Rows{{"0"}})
                            .value(0)
                            .value(0)
                            .toLongLong();
    const qsizetype page = (root - 1) * kPageSize;
    if (root < 2 || sound.size() < page + kPageSize || sound[page] != 0x05)
        return {};
    QByteArray looped = sound;
    qToBigEndian<quint32>(static_cast<quint32>(root),
                          looped.data() + page + qFromBigEndian<quint16>(sound.constData() + page + 12));
    QByteArray overwritten = sound;
    overwritten.replace(page, 64, QByteArray(64, '\xff'));
    return {{"a child pointer of the root that loops", looped},
            {"a root whose header was overwritten", overwritten},
            {"cut by a page and a byte", sound.first(sound.size() - kPageSize - 1)}};
}

int timeSalvages(const QString& root, int wallets) {
    const QString sound = root + "/sound";
    {
        Store store(sound);
        store.begin();
        for (int wallet = 0; wallet < wallets; ++wallet)
            store.put("wallets", userOf(wallet), {{"hundredths", wallet}, {"note", QString(60, u'n')}});
        if (!store.commit())
            return 1;
    }
    const auto copies = damagedCopiesOf(sound + "/" + Store::kFileName);
    if (copies.isEmpty()) {
        std::fprintf(stderr, "server-bench: the records' root is not an interior page\n");
        return 1;
    }
    for (const auto& [damage, bytes] : copies) {
        const QString directory = root + "/" + QString::fromLatin1(damage).replace(u' ', u'-');
        QDir().mkpath(directory);
        writeFileAtomically(directory + "/" + Store::kFileName, bytes);
        QElapsedTimer timer;
        timer.start();
        const bool isDone = salvageDatabaseOf(directory).isDone;
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const qint64 kept = SqliteConnection(directory + "/" + kSalvagedCopyName)
                                .run("SELECT count(*) FROM records WHERE collection = 'wallets'")
                                .value_or(SqliteConnection::Rows{{"0"}})
                                .value(0)
                                .value(0)
                                .toLongLong();
        std::printf("salvage of %s: %.3f s, %lld of %d wallets kept%s\n", damage, seconds, static_cast<long long>(kept),
                    wallets, isDone ? "" : " (not written)");
    }
    return 0;
}

// Starts the server's data as the server does, and in how many seconds.
double secondsToStart(const QString& directory) {
    QElapsedTimer timer;
    timer.start();
    Site site(directory);
    addAllEndpoints(site);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return site.store().isUsable() ? seconds : -1;
}

// Zeroes the first leaf page of a table from the middle of the file on, and tells which.
qint64 zeroLeafPage(const QString& path) {
    constexpr qint64 kPageSize = 4096;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return 0;
    for (qint64 page = file.size() / kPageSize / 2; page < file.size() / kPageSize; ++page) {
        file.seek(page * kPageSize);
        if (file.read(1) == QByteArray(1, 0x0d)) {
            file.seek(page * kPageSize);
            file.write(QByteArray(kPageSize, '\0'));
            return file.flush() ? page + 1 : 0;
        }
    }
    return 0;
}

int timeFullSalvage(const QString& full, const QString& root) {
    const QString damaged = root + "/damaged";
    QDir().mkpath(damaged);
    if (!QFile::copy(full + "/" + Store::kFileName, damaged + "/" + Store::kFileName)) {
        std::fprintf(stderr, "server-bench: %s could not be copied\n", qPrintable(full));
        return 1;
    }
    const qint64 zeroed = zeroLeafPage(damaged + "/" + Store::kFileName);
    std::printf("salvage of %.0f MB with page %lld zeroed\n",
                static_cast<double>(QFileInfo(damaged + "/" + Store::kFileName).size()) / 1e6,
                static_cast<long long>(zeroed));
    // The peak of resident memory counts from here on.
    const bool isPeakReset = test::resetPeak();
    const qint64 before = test::statusValue("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const OperatorStep salvaged = salvageDatabaseOf(damaged);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("--salvage: %.1f s, peak resident %.0f MB%s (%.0f MB before it)%s\n", seconds,
                static_cast<double>(test::statusValue("VmHWM:")) / 1e3, isPeakReset ? "" : " in the whole run",
                static_cast<double>(before) / 1e3, salvaged.isDone ? "" : " (not written)");
    for (const QString& line : salvaged.message.split(u'\n')) {
        if (line.startsWith("Kept ") && !line.endsWith(":"))
            std::printf("  %s\n", qPrintable(line));
    }
    timer.restart();
    const OperatorStep used = useSalvagedCopyOf(damaged);
    std::printf("--use-salvaged: %.1f s%s\n", static_cast<double>(timer.nsecsElapsed()) / 1e9,
                used.isDone ? "" : " (refused)");
    std::printf("start on the salvaged copy, as the server starts:");
    for (int start = 0; start < kStarts; ++start)
        std::printf(" %.2f s", secondsToStart(damaged));
    std::printf("\nstart on the sound data, as the server starts: %.2f s\n", secondsToStart(full));
    return salvaged.isDone && used.isDone ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir temporary;
    if (argc > 1 && QByteArray(argv[1]) == "--start") {
        const QString directory = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path() + "/full";
        if (!QFileInfo::exists(directory + "/" + Store::kFileName)) {
            Site full(directory);
            addAllEndpoints(full);
            fill(full, kUsers, kPurchasesPerUser, kReviews);
        }
        timeStarts(directory);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--salvage" && QByteArray(argv[2]) == "full") {
        const QString directory = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path() + "/full";
        if (!QFileInfo::exists(directory + "/" + Store::kFileName)) {
            Site full(directory);
            addAllEndpoints(full);
            fill(full, kUsers, kPurchasesPerUser, kReviews);
        }
        return timeFullSalvage(directory, temporary.path());
    }
    if (argc > 1 && QByteArray(argv[1]) == "--salvage")
        return timeSalvages(argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path(),
                            argc > 2 ? std::max(QByteArray(argv[2]).toInt(), 1000) : 20'000);
    if (argc > 1 && QByteArray(argv[1]) == "--flood")
        return flood(temporary.path(), argc > 2 ? std::max(QByteArray(argv[2]).toInt(), 2) : 5'000);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();

    Site full(root + "/full");
    addAllEndpoints(full);
    QElapsedTimer filling;
    filling.start();
    fill(full, kUsers, kPurchasesPerUser, kReviews);
    std::printf("filled %d users, %d purchases, %d reviews in %.1f s; database %.0f MB\n", kUsers,
                kUsers * kPurchasesPerUser, kReviews, static_cast<double>(filling.elapsed()) / 1000,
                static_cast<double>(QFileInfo(root + "/full/" + Store::kFileName).size()) / 1e6);
    Site empty(root + "/empty");
    addAllEndpoints(empty);
    prepareSamples(full, kUsers);
    prepareSamples(empty, 0);

    const auto [fullPurchase, emptyPurchase] =
        compare(full, kUsers, empty, 0, "state", [](Site& site, const QString& userId) {
            return test::buyRequest(site, userId, kBook, kChapter, chapterPrice(site));
        });
    print("chapter purchase", fullPurchase, emptyPurchase);
    const auto [fullReceipt, emptyReceipt] =
        compare(full, kUsers, empty, 0, "status", [](Site& site, const QString& userId) {
            return test::receiptCheckRequest(site, userId, "bench-" + userId, "com.pelio.beans.6");
        });
    print("receipt check", fullReceipt, emptyReceipt);
    const auto [fullList, emptyList] = compare(full, kUsers, empty, 0, "state", [](Site&, const QString&) {
        return Request{.method = "GET", .path = "/comment/data/list", .params = {{"bookId", kBook}}};
    });
    print("review list", fullList, emptyList);
    timeStarts(root + "/full");
    return 0;
}
