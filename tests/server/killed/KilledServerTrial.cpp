// The local server is killed outright at every point at which a money request changes a file or sends, in turn, and
// started again on the same data; then the app does what it does after a request that got no answer (it sends a kept
// receipt again, the payment service repeats its notice, the reader taps Buy again or looks first). Each time, the
// reader's balance, bill, purchases, membership and coupons must end as one undisturbed request leaves them: every bean
// paid is credited once, and every bean spent bought its goods or was not spent.
#include "CommonLibs/Network/HttpExchange.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVNetworkConfig.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/Catalogue/PLVCatalogRequest.h"
#include "Handlers/BeanCouponsDeliverManager/BeanCouponsRequests.h"
#include "Handlers/Social/Social.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/Services/Sandbox.h"
#include "Platform/System/PropertyList.h"
#include "WritePoints.h"
#include "support/AppPayments.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrlQuery>

#include <sys/mman.h>

#include <cmath>
#include <csignal>

namespace pelio::test {
namespace {

constexpr int kStartLimitMs = 30000;
constexpr int kStopLimitMs = 30000;
// More points than any money request has; a trial that reaches it never saw its request end.
constexpr qint64 kMostPoints = 5000;

// The count and the target, shared with every server this test starts.
class SharedPoints {
public:
    SharedPoints() : m_path(scratchPath("points")) {
        QDir().mkpath(QFileInfo(m_path).path());
        QFile file(m_path);
        if (!file.open(QIODevice::ReadWrite) || !file.resize(sizeof(WritePoints)))
            return;
        void* mapped = ::mmap(nullptr, sizeof(WritePoints), PROT_READ | PROT_WRITE, MAP_SHARED, file.handle(), 0);
        if (mapped != MAP_FAILED)
            m_points = static_cast<WritePoints*>(mapped);
    }
    ~SharedPoints() {
        if (m_points)
            ::munmap(m_points, sizeof(WritePoints));
    }

    bool isMapped() const { return m_points != nullptr; }
    const QString& path() const { return m_path; }
    // The server dies at the `target`-th point from now.
    void arm(qint64 target) {
        m_points->target = 0;
        m_points->count = 0;
        m_points->target = target;
    }
    void disarm() { m_points->target = 0; }

private:
    QString m_path;
    WritePoints* m_points = nullptr;
};

// The real server in a process of its own, with the points preloaded, and the app pointed at it.
class ServerProcess {
public:
    ServerProcess(const QString& dataDirectory, const SharedPoints& points) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", PELIO_WRITE_POINTS_LIBRARY);
        environment.insert(kWritePointsVariable, points.path());
        // A sanitized server must accept a library loaded ahead of the sanitizer's.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_config = dataDirectory + ".plist";
        m_process.setProgram(PELIO_SERVER_PROGRAM);
        m_process.setArguments({"--port", "0", "--data-dir", dataDirectory, "--write-config", m_config});
    }
    ~ServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(kStopLimitMs);
        }
    }

    // Once it listens, the app's settings name its addresses.
    [[nodiscard]] bool start() {
        m_process.start();
        QByteArray console;
        QDeadlineTimer deadline(kStartLimitMs);
        while (!console.contains("Listening on ") && !deadline.hasExpired() &&
               m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            console += m_process.readAllStandardOutput();
        if (!console.contains("Listening on "))
            return false;
        pointTheAppHere();
        return true;
    }

    // Whether it died of its points while the test waited for it to end.
    bool wasKilled() {
        // One that is still running would otherwise pass for one that was not killed, and end the trial unchecked.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kStopLimitMs))
            ADD_FAILURE() << "the server did not end within " << kStopLimitMs << " ms";
        return m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == SIGKILL;
    }
    // Asks it to stop as an operator would, unless it has ended; whether it was killed on the way out.
    bool stop() {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        return wasKilled();
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    void pointTheAppHere() const {
        PLVAppSettings& settings = PLVAppSettings::sharedInstance();
        const QVariantMap published = PropertyList::read(m_config).toMap();
        for (const auto& [key, value] : published.asKeyValueRange())
            settings.setConfigValue(key, value.toString());
        PLVNetworkConfig::sharedInstance().setBaseUrl(settings.innerServer());
    }

    QProcess m_process;
    QString m_config;
};

bool copyDirectory(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    bool copied = QDir().mkpath(to);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = to + path.mid(from.size());
        copied = QDir().mkpath(QFileInfo(target).path()) && QFile::copy(path, target) && copied;
    }
    return copied;
}

// The time of the requests that follow: the app's clock stands still in tests, the server's does not.
void stampNow() {
    Clock::setNow(QDateTime::currentDateTime());
}

// Starts something that answers once and waits for the answer. An answer that comes too late is dropped.
template <typename Answer>
Answer awaited(const std::function<void(std::function<void(Answer)>)>& start, Answer none = {}) {
    stampNow();
    auto answer = std::make_shared<std::optional<Answer>>();
    start([answer](Answer value) { *answer = std::move(value); });
    EXPECT_TRUE(waitWithoutTime([&] { return answer->has_value(); })) << "no answer";
    return answer->value_or(std::move(none));
}

struct Outcome {
    int code = -1;
    QJsonValue data;
};

// An operation of the payment module.
Outcome call(const std::function<void(PayCompletion)>& operation) {
    return awaited<Outcome>([&](auto done) {
        operation([done](int code, const QJsonValue& data) { done({code, data}); });
    });
}

// Whether the payment service's report was taken.
bool report(const QString& hostKey, const QJsonObject& payment) {
    return awaited<bool>([&](auto done) { postToSandbox(Social::serviceUrl(hostKey, "/pay"), payment, done); });
}

HttpReply fetch(const QString& url, const QByteArray& form = {}) {
    return awaited<HttpReply>([&](auto done) {
        new HttpExchange({.url = url, .method = form.isEmpty() ? "GET" : "POST", .form = form}, done);
    });
}

QString userId() {
    return PLVUserManager::sharedInstance().userId();
}

// One of the pages of the reader's account that the server fills: the billing, purchases or coupons.
QJsonObject accountPage(const QString& page) {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    QUrlQuery query{{"user_id", userId()}, {"imei", settings.DeviceID()}, {"sn", settings.simulatedSN()}};
    const HttpReply reply = fetch(PLVAppSettings::sharedInstance().innerServer() + "/user/data/" + page + "?" +
                                  query.toString(QUrl::FullyEncoded));
    EXPECT_EQ(reply.status, 200) << page.toStdString();
    return QJsonDocument::fromJson(reply.body).object();
}

// The marks of time that two equal histories do not share.
QJsonValue timeless(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue item : value.toArray())
            array.append(timeless(item));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject original = value.toObject();
    for (auto it = original.begin(); it != original.end(); ++it) {
        if (!QStringList{"time", "order", "beanExpiredTime", "expiredTime"}.contains(it.key()))
            object[it.key()] = timeless(it.value());
    }
    return object;
}

// The chapters of a book that the reader owns, and whether the whole book is the reader's.
QJsonObject ownedOf(const QString& bookId) {
    const auto catalogue = awaited<std::optional<QJsonObject>>([&](auto done) {
        std::make_shared<PLVCatalogRequest>(bookId)->start(processOwner(), [done](const Result<QJsonObject>& reply) {
            done(reply ? std::optional(*reply) : std::nullopt);
        });
    });
    EXPECT_TRUE(catalogue.has_value()) << "no catalogue of " << bookId.toStdString();
    const QJsonObject data = catalogue.value_or(QJsonObject()).value("data").toObject();
    QJsonArray chapters;
    for (const QJsonValue volume : data.value("chapterList").toArray()) {
        for (const QJsonValue chapter : volume["volumeList"].toArray()) {
            if (chapter["isBuy"].toBool())
                chapters.append(chapter["chapterId"]);
        }
    }
    return {{"chapters", chapters}, {"whole", data.value("isBuy")}};
}

// What the reader has, as the server tells it.
struct Ledger {
    qint64 balance = 0;
    // Seconds; 0 for no membership.
    qint64 memberUntil = 0;
    QJsonObject rest;

    QString describe() const {
        QJsonObject all = rest;
        all["balance"] = static_cast<double>(balance) / 100;
        all["memberUntil"] = memberUntil;
        return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    }
};

Ledger readLedger() {
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    EXPECT_EQ(account.code, 200) << "the account cannot be read";
    const QJsonObject data = account.data.toObject();
    Ledger ledger;
    ledger.balance = std::llround(jsonReal(data["userInfo"]["balance"]) * 100);
    const QJsonObject monthly = data["monthlyInfo"].toObject();
    ledger.memberUntil = jsonInteger(monthly["monthlyType"]) == 2 ? jsonInteger(monthly["expiredTime"]) : 0;
    ledger.rest = {{"bill", timeless(accountPage("billing")["bill"])},
                   {"bought", timeless(accountPage("purchases"))},
                   {"coupons", timeless(accountPage("coupons")["coupons"])},
                   {"book300", ownedOf("300")},
                   {"book400", ownedOf("400")}};
    return ledger;
}

// Whether the bill adds up: the balance that a reader starts with and every line of the bill come to the balance. The
// partner platform's lines are of its own beans.
bool billAddsUp(const Ledger& ledger) {
    // Every reader starts with 20 beans.
    constexpr qint64 kStartingBalance = 2000;
    qint64 total = kStartingBalance;
    for (const QJsonValue line : ledger.rest["bill"].toArray()) {
        if (!line["kind"].toString().startsWith("partner"))
            total += std::llround(line["beans"].toDouble() * 100);
    }
    return total == ledger.balance;
}

// The same, but for the moment at which a membership was bought, which moves on from one run to the next.
bool sameLedger(const Ledger& one, const Ledger& other) {
    constexpr qint64 kDay = 24 * 60 * 60;
    return one.balance == other.balance && one.rest == other.rest &&
           (one.memberUntil == 0) == (other.memberUntil == 0) && std::abs(one.memberUntil - other.memberUntil) < kDay;
}

// What the app sent the first time, kept for the retry.
struct Kept {
    PelioReceiptModel receipt;
    RequestParams params;
    QString order;
    QString payInfo;
};

// What was kept, addressed to the server that runs now. A server started again takes its last port only when no other
// socket on the machine holds it, not even one closed a moment ago; otherwise it listens on another, the app's settings
// follow it, and the app builds each request that it sends again with the address it knows then.
Kept addressedNow(Kept kept) {
    if (kept.params.contains("host"))
        kept.params["host"] = purchaseSharedParams(kept.params.contains("rechargeType")).value("host");
    return kept;
}

RequestParams spendParams(const RequestParams& own) {
    RequestParams params = purchaseSharedParams(false);
    params.insert(own);
    return params;
}

// A store purchase of the product, paid: the store's receipt as the app keeps it.
Kept paidAtTheStore(const QString& productId, const QString& price, const RequestParams& monthly = {}) {
    static int transactions = 0;
    QUrlQuery form{{"transactionId", QString("trial-%1").arg(++transactions)}, {"productId", productId}};
    const HttpReply charged = fetch(appConfig("storeApiHost") + "/charge", form.toString(QUrl::FullyEncoded).toUtf8());
    Kept kept;
    kept.receipt = {.type = monthly.isEmpty() ? "0" : "1",
                    .price = price,
                    .productId = productId,
                    .receipt =
                        QByteArray::fromBase64(QJsonDocument::fromJson(charged.body)["receipt"].toString().toLatin1()),
                    .uid = userId(),
                    .iosSession = PelioPayUtil::createSessionID(),
                    .rechargeType = "1",
                    .bookId = monthly.value("bookId"),
                    .month = monthly.value("month"),
                    .givenType = monthly.value("givenType"),
                    .monthlyAutoRenewSwitch = monthly.value("monthlyAutoRenewSwitch")};
    kept.params = payments::rechargeParams(productId, price);
    kept.params.insert(monthly);
    EXPECT_TRUE(kept.receipt.isReceiptValid()) << charged.body.toStdString();
    return kept;
}

int checkReceipt(const Kept& kept) {
    return call([&](PayCompletion done) {
               PelioPaySDK::iapReceiptCheckWithParams(kept.params, kept.receipt, std::move(done));
           })
        .code;
}

void recharge(const QString& productId, const QString& price) {
    EXPECT_EQ(checkReceipt(paidAtTheStore(productId, price)), PayCode::kCredited);
}

// An order of WeChat Pay (channel 1) or Tolvex (2), for beans or for a monthly package.
Kept ordered(int channel, const QString& yuan, bool monthly) {
    Kept kept;
    kept.params = payments::rechargeParams();
    kept.params["thirdPartyType"] = QString::number(channel);
    kept.params["itemId"] = yuan;
    if (monthly)
        kept.params["thirdPartnerType"] = "2";
    const Outcome order =
        call([&](PayCompletion done) { PelioPaySDK::thirdPartyRechargeWithParams(kept.params, std::move(done)); });
    EXPECT_EQ(order.code, 200);
    kept.order = jsonText(order.data["orderId"]);
    kept.payInfo = jsonText(order.data["payInfo"]);
    return kept;
}

// 1 when the payment service's report was taken, 0 when it was not.
int reportPaid(const Kept& kept) {
    if (kept.params.value("thirdPartyType") == "1")
        return report("weChatApiHost", {{"prepayId", kept.order}});
    return report("tolvexApiHost", {{"order", kept.payInfo}, {"resultStatus", 9000}});
}

int buy(const Kept& kept) {
    return call([&](PayCompletion done) { PelioPaySDK::buyWithParams(kept.params, std::move(done)); }).code;
}

// The reader buys again only what the purchase screen still offers.
int buyUnlessOwned(const Kept& kept) {
    const Outcome offer = call([&](PayCompletion done) {
        PelioPaySDK::getBatchBuyInfoWithParams(
            spendParams({{"bookId", kept.params["bookId"]}, {"chapter", kept.params["chapter"]}}), std::move(done));
    });
    constexpr int kOwned = 2;
    return jsonInteger(offer.data["batchInfo"]["orgCidState"]) == kOwned ? PayCode::kSuccess : buy(kept);
}

int buyMembership(const Kept& kept) {
    return call([&](PayCompletion done) { PelioPaySDK::buyMonthlyWithParams(kept.params, std::move(done)); }).code;
}

// A package of so many months bought with the beans of a store recharge of that many yuan, the package's price.
Kept membershipWithBeans(const QString& yuan, const QString& months, const QString& givenType) {
    recharge("com.pelio.beans." + yuan, yuan);
    return Kept{.params = spendParams({{"month", months},
                                       {"price", yuan + "00.0"},
                                       {"givenType", givenType},
                                       {"monthlyAutoRenewSwitch", "0"},
                                       {"beanId", "-1"},
                                       {"bookId", "700"}})};
}

// The reader buys again only when the account shows no membership.
int buyMembershipUnlessMember(const Kept& kept) {
    return readLedger().memberUntil == 0 ? buyMembership(kept) : PayCode::kSuccess;
}

// The state of the answer, or 0 for none.
int grab(const QList<qint64>& batches) {
    return awaited<int>([&](auto done) {
        auto request = std::make_shared<PLVBeanCouponsGrabRequest>(batches);
        request->start(processOwner(), [request = std::weak_ptr(request), done](const Result<QJsonObject>&) {
            const auto asked = request.lock();
            done(asked ? static_cast<int>(asked->responseBusinessState().value_or(0)) : 0);
        });
    });
}

const QList<qint64> kOfferedCoupons{501, 502};

// One money request: what comes before it, the request, and what the app does when it got no answer.
struct MoneyRequest {
    const char* name;
    std::function<Kept()> prepare;
    // Each gives the code of the answer that the app got.
    std::function<int(const Kept&)> send;
    std::function<int(const Kept&)> retry;
    // How an undisturbed request changes the balance, in hundredths of a bean.
    qint64 balanceChange;
    // What the app may hear when it asks again: the first request's answer, or the one for a request already done.
    QList<int> retryAnswers;
};

constexpr int kReportTaken = 1;
constexpr int kCouponsClaimedBefore = 402;
const QList<int> kReceiptAnswers{PayCode::kCredited, PayCode::kReceiptUsed};
const QList<int> kReportAnswers{kReportTaken};
const QList<int> kBookAnswers{PayCode::kSuccess, SpendCode::kBookBought};

const MoneyRequest kMoneyRequests[] = {
    {"StoreReceipt", [] { return paidAtTheStore("com.pelio.beans.6", "6"); }, checkReceipt, checkReceipt, 60000,
     kReceiptAnswers},
    {"StoreMembershipReceipt",
     [] {
         return paidAtTheStore("com.pelio.monthly.12", "12",
                               {{"month", "1"}, {"givenType", "0"}, {"monthlyAutoRenewSwitch", "0"}});
     },
     checkReceipt, checkReceipt, 0, kReceiptAnswers},
    {"WeChatPayReport", [] { return ordered(1, "6", false); }, reportPaid, reportPaid, 60000, kReportAnswers},
    {"TolvexReport", [] { return ordered(2, "6", false); }, reportPaid, reportPaid, 60000, kReportAnswers},
    {"WeChatPayMembershipReport", [] { return ordered(1, "12", true); }, reportPaid, reportPaid, 120000,
     kReportAnswers},
    {"TolvexMembershipReport", [] { return ordered(2, "12", true); }, reportPaid, reportPaid, 120000, kReportAnswers},
    {"Chapter",
     [] {
         return Kept{.params = spendParams({{"bookId", "300"}, {"buyType", "2"}, {"chapter", "3004"}, {"price", "5"}})};
     },
     buy,
     buy,
     -500,
     {PayCode::kSuccess, SpendCode::kChapterBought}},
    {"Batch",
     [] {
         recharge("com.pelio.beans.6", "6");
         const RequestParams asked = spendParams({{"bookId", "300"}, {"chapter", "3004"}});
         const Outcome offer =
             call([&](PayCompletion done) { PelioPaySDK::getBatchBuyInfoWithParams(asked, std::move(done)); });
         // All the paid chapters from the first one on, at the batch's discount.
         const QJsonObject batch = offer.data["batchInfo"]["info"].toArray().last().toObject();
         EXPECT_EQ(jsonInteger(batch["chapterCount"]), 3);
         return Kept{.params = spendParams({{"bookId", "300"},
                                            {"buyType", "3"},
                                            {"chapter", "3004"},
                                            {"chapterCount", jsonText(batch["chapterCount"])},
                                            {"discount", jsonText(batch["discount"])},
                                            {"price", jsonText(batch["curPrice"])}})};
     },
     buy,
     buyUnlessOwned,
     -1200,
     {PayCode::kSuccess}},
    {"WholeBook",
     [] {
         recharge("com.pelio.beans.6", "6");
         return Kept{.params = spendParams({{"bookId", "400"}, {"buyType", "1"}, {"price", "30"}})};
     },
     buy, buy, -3000, kBookAnswers},
    {"MembershipWithBeans",
     [] { return membershipWithBeans("12", "1", "0"); },
     buyMembership,
     buyMembershipUnlessMember,
     -120000,
     {PayCode::kSuccess}},
    // The quarter gives 50 beans with it.
    {"QuarterWithBeans",
     [] { return membershipWithBeans("30", "3", "2"); },
     buyMembership,
     buyMembershipUnlessMember,
     -295000,
     {PayCode::kSuccess}},
    {"CouponGrab",
     [] { return Kept(); },
     [](const Kept&) { return grab(kOfferedCoupons); },
     [](const Kept&) { return grab(kOfferedCoupons); },
     0,
     {200, kCouponsClaimedBefore}},
    {"CouponSpend",
     [] {
         grab(kOfferedCoupons);
         return Kept{.params = spendParams({{"bookId", "400"}, {"buyType", "1"}, {"price", "30"}, {"beanId", "501"}})};
     },
     buy, buy, -2000, kBookAnswers},
};

void PrintTo(const MoneyRequest& money, std::ostream* stream) {
    *stream << money.name;
}

class KilledServer : public testing::TestWithParam<MoneyRequest> {};

TEST_P(KilledServer, EveryBeanIsCountedOnceWhereverTheServerDies) {
    const MoneyRequest& money = GetParam();
    SharedPoints points;
    ASSERT_TRUE(points.isMapped());
    payments::registerModule({});
    PLVNetWorkManager::startMonitoringReachabilityStatus();
    PLVNetworkConfig::sharedInstance().addUrlFilter(PLVUrlManager::sharedInstance());

    // The data just before the request, made by the app through the server's own requests.
    const QString prepared = scratchPath("prepared");
    Kept kept;
    Ledger before;
    {
        ServerProcess server(prepared, points);
        ASSERT_TRUE(server.start());
        PLVUserManager::sharedInstance().activateUserWithCompletion();
        ASSERT_TRUE(waitWithoutTime([] { return !PLVUserManager::sharedInstance().isDefaultUser(); }));
        kept = money.prepare();
        before = readLedger();
        ASSERT_FALSE(server.stop());
    }
    ASSERT_TRUE(billAddsUp(before)) << before.describe().toStdString();

    const QString data = scratchPath("data-" + QString(money.name));
    const auto freshServer = [&] {
        EXPECT_TRUE(copyDirectory(prepared, data));
        return std::make_unique<ServerProcess>(data, points);
    };
    // The answer of an undisturbed request, which the app takes as final.
    int settled = 0;
    Ledger expected;
    {
        auto server = freshServer();
        ASSERT_TRUE(server->start());
        settled = money.send(addressedNow(kept));
        expected = readLedger();
        ASSERT_FALSE(server->stop());
    }
    ASSERT_EQ(expected.balance - before.balance, money.balanceChange) << expected.describe().toStdString();
    ASSERT_TRUE(billAddsUp(expected)) << "the bill does not add up: " << expected.describe().toStdString();

    QStringList faults;
    qint64 target = 1;
    for (; target <= kMostPoints; ++target) {
        auto server = freshServer();
        ASSERT_TRUE(server->start());
        points.arm(target);
        const int answer = money.send(addressedNow(kept));
        const bool killed = server->stop();
        points.disarm();
        if (!killed)
            break;
        server = std::make_unique<ServerProcess>(data, points);
        ASSERT_TRUE(server->start()) << "no restart after point " << target;
        // An answer that came before the server died is final, and the app sends nothing more.
        if (answer != settled) {
            if (const int again = money.retry(addressedNow(kept)); !money.retryAnswers.contains(again))
                faults.append(QString("point %1: asked again, the app heard %2").arg(target).arg(again));
        }
        const Ledger after = readLedger();
        if (!sameLedger(after, expected))
            faults.append(QString("point %1: %2").arg(target).arg(after.describe()));
        if (!billAddsUp(after))
            faults.append(QString("point %1: the bill does not add up: %2").arg(target).arg(after.describe()));
        ASSERT_FALSE(server->stop());
    }
    ASSERT_LE(target, kMostPoints) << "the request never ended";
    std::printf("%s: killed at %lld points, %lld faults\n", money.name, static_cast<long long>(target - 1),
                static_cast<long long>(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << "expected " << expected.describe().toStdString() << "\n"
                                  << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(MoneyRequests, KilledServer, testing::ValuesIn(kMoneyRequests),
                         [](const testing::TestParamInfo<MoneyRequest>& info) { return info.param.name; });

} // namespace
} // namespace pelio::test
