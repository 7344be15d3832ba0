/*
 * Runs the server as a child process on a scratch data directory, sends it the app's payment,
 * catalogue and coupon calls, and checks what survives when the process is killed. A successful
 * start() publishes the server's address into the app's shared settings, which the request helpers
 * read, so they need a started server and the account helpers an activated reader as well. The
 * purchase helpers return the parameters or receipt they used, so the same operation can be sent
 * again after a restart. Ledgers show the outcome through the server's replies, while the helpers
 * at the end open the SQLite file directly.
 */
#include "server/killed/ServerTrial.h"

#include "CommonLibs/Database/SqliteConnection.h"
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
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/Services/Sandbox.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "server/Store.h"
#include "support/AppPayments.h"
#include "support/CoreSignedRequests.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>

namespace pelio::test {
namespace {

constexpr int kStartLimitMs = 30000;
constexpr int kStopLimitMs = 30000;

} // namespace

// The struct lives in a file mapped as shared memory, so another process that maps the same path
// sees the same target and count. If a step fails, the constructor returns without a mapping.
SharedPoints::SharedPoints() : m_path(scratchPath("points")) {
    QDir().mkpath(QFileInfo(m_path).path());
    QFile file(m_path);
    // The file is grown before it is mapped, because touching mapped pages past the end of a file
    // raises SIGBUS. Opening does not truncate, so a file left from before keeps its old bytes
    // until arm() resets the fields.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(sizeof(WritePoints)))
        return;
    // The mapping stays valid after the QFile closes its descriptor at the end of the constructor.
    void* mapped = ::mmap(nullptr, sizeof(WritePoints), PROT_READ | PROT_WRITE, MAP_SHARED, file.handle(), 0);
    if (mapped != MAP_FAILED)
        m_points = static_cast<WritePoints*>(mapped);
}

// Only the mapping is released; the file at the path stays.
SharedPoints::~SharedPoints() {
    if (m_points)
        ::munmap(m_points, sizeof(WritePoints));
}

// Needs a mapping that succeeded. The target is cleared first and set last, so that a process
// sharing the memory does not meet the new target with the old count, nor the old target with a
// count that has just started again.
void SharedPoints::arm(qint64 target) {
    m_points->target = 0;
    m_points->count = 0;
    m_points->target = target;
}

// Only prepares the process; nothing runs before start(). With null points the server gets the
// inherited environment unchanged, and otherwise the preloaded library is told through the second
// variable which file to share.
ServerProcess::ServerProcess(const QString& dataDirectory, const SharedPoints* points) {
    auto environment = QProcessEnvironment::systemEnvironment();
    if (points) {
        environment.insert("LD_PRELOAD", PELIO_WRITE_POINTS_LIBRARY);
        environment.insert(kWritePointsVariable, points->path());
        // A sanitized server must accept a library loaded ahead of the sanitizer's.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    m_process.setProcessEnvironment(environment);
    // The settings file lies beside the data directory and not in it: "/tmp/a" gives
    // "/tmp/a.plist". Copying the data directory therefore leaves it behind.
    m_config = dataDirectory + ".plist";
    m_process.setProgram(PELIO_SERVER_PROGRAM);
    // Port 0 is the usual way to ask the system for a free port. The address is learned afterwards
    // from the written settings, so servers of parallel tests need not agree on ports.
    m_process.setArguments({"--port", "0", "--data-dir", dataDirectory, "--write-config", m_config});
}

ServerProcess::~ServerProcess() {
    // SIGKILL cannot be caught or ignored, so a hung server ends too. The wait reaps it before the
    // QProcess member is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(kStopLimitMs);
    }
}

// Must be called before start(), which hands the setup over to the process. Each call wraps the
// setup made so far, captured by value, so this limit and keepToFileModes() can be combined in
// either order.
void ServerProcess::limitFileSize(qint64 bytes) {
    m_childSetup = [setup = m_childSetup, bytes] {
        if (setup)
            setup();
        // A write past the limit fails with EFBIG rather than end the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both the ignored signal and the limit survive the exec, so they hold in the server
        // itself. Setting the hard limit along with the soft one keeps an unprivileged process
        // from raising it again.
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Makes file permissions bind the server even when the tests run as root, who could otherwise read
// and write files whatever their modes. Like limitFileSize(), it must come before start().
void ServerProcess::keepToFileModes() {
    m_childSetup = [setup = m_childSetup] {
        if (setup)
            setup();
        // Root keeps what it may do after the program starts only within these bounds.
        if (::geteuid() == 0) {
            // The bounding set caps what root regains at exec, so these three are gone once the
            // server program runs. An ordinary user has none of them to lose.
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        }
    };
}

// True only once the server has announced that it listens. It gives false when the time runs out,
// and also as soon as waiting fails because the program could not start or has ended.
bool ServerProcess::start() {
    if (m_childSetup)
        m_process.setChildProcessModifier(m_childSetup);
    m_process.start();
    QByteArray console;
    QDeadlineTimer deadline(kStartLimitMs);
    // Output is gathered over all reads, since the announcement may arrive split between two of
    // them. Each wait gets only the time that is left, so the limit holds for the whole start and
    // not for each read.
    while (!console.contains("Listening on ") && !deadline.hasExpired() &&
           m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        console += m_process.readAllStandardOutput();
    if (!console.contains("Listening on "))
        return false;
    // Left until the server listens, because the settings read here are written by the server
    // during its start.
    pointTheAppHere();
    return true;
}

// Reading drains the pipe, so the bytes are kept and each call returns everything since the start.
// Decoding the whole buffer also keeps a character that was split between two reads intact.
QString ServerProcess::errors() {
    m_errors += m_process.readAllStandardError();
    return QString::fromUtf8(m_errors);
}

// A refusal is an exit by the server's own choice with a code other than 0. A server still running
// after the limit, or ended by a signal, has not refused.
bool ServerProcess::hasRefused() {
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kStopLimitMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() != 0;
}

bool ServerProcess::wasKilled() {
    // One that is still running would otherwise pass for one that was not killed, and end the trial unchecked.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kStopLimitMs))
        ADD_FAILURE() << "the server did not end within " << kStopLimitMs << " ms";
    // On Unix, Qt reports a process ended by a signal as a crash and gives the signal's number as
    // its exit code. Comparing that with SIGKILL tells the intended kill from, say, a segmentation
    // fault.
    return m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == SIGKILL;
}

// The result is not whether stopping worked: false is what an ordinary end after SIGTERM gives,
// and true means that SIGKILL ended the server, either earlier or while it was shutting down.
bool ServerProcess::stop() {
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    return wasKilled();
}

void ServerProcess::pointTheAppHere() const {
    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    const QVariantMap published = PropertyList::read(m_config).toMap();
    // Every published key overwrites the app's own value. The base URL is set after the loop so
    // that it comes from the new settings and not from those of a former server.
    for (const auto& [key, value] : published.asKeyValueRange())
        settings.setConfigValue(key, value.toString());
    PLVNetworkConfig::sharedInstance().setBaseUrl(settings.innerServer());
}

// The target is emptied first, so files that exist only there do not survive. Only files are
// visited, hidden ones included, and their parent directories are made as needed; an empty source
// directory is not recreated.
bool copyDirectory(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    bool copied = QDir().mkpath(to);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Cutting off the source prefix keeps the relative path: from "/a", the file "/a/x/f"
        // becomes the target plus "/x/f".
        const QString target = to + path.mid(from.size());
        // The earlier result stands last, so a failure is remembered but the remaining files are
        // still copied.
        copied = QDir().mkpath(QFileInfo(target).path()) && QFile::copy(path, target) && copied;
    }
    return copied;
}

// An operation of the payment module.
Outcome call(const std::function<void(PayCompletion)>& operation) {
    // Turns the module's completion callback into a return value, pairing the code and data it is
    // called with.
    return awaited<Outcome>([&](auto done) {
        operation([done](int code, const QJsonValue& data) { done({code, data}); });
    });
}

// The form alone decides the method: an empty one makes a GET, any other a POST.
HttpReply fetch(const QString& url, const QByteArray& form) {
    return awaited<HttpReply>([&](auto done) {
        new HttpExchange({.url = url, .method = form.isEmpty() ? "GET" : "POST", .form = form}, done);
    });
}

QString userId() {
    return PLVUserManager::sharedInstance().userId();
}

void prepareTheApp() {
    payments::registerModule({});
    PLVNetWorkManager::startMonitoringReachabilityStatus();
    PLVNetworkConfig::sharedInstance().addUrlFilter(PLVUrlManager::sharedInstance());
}

// The activation call's own outcome is not looked at; success means that the user manager has
// stopped reporting the default user.
bool activateTheReader() {
    PLVUserManager::sharedInstance().activateUserWithCompletion();
    return waitWithoutTime([] { return !PLVUserManager::sharedInstance().isDefaultUser(); });
}

namespace {

// One of the pages of the reader's account that the server fills: the billing, purchases or coupons.
QJsonObject accountPage(const QString& page) {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    QUrlQuery query{{"user_id", userId()}, {"imei", settings.DeviceID()}, {"sn", settings.simulatedSN()}};
    const HttpReply reply =
        fetch(settings.innerServer() + "/user/data/" + page + "?" + query.toString(QUrl::FullyEncoded));
    // A wrong status is recorded as a test failure but does not end the function. A body that is
    // no JSON object comes back as an empty one.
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
        // These keys are dropped at every depth, since the function calls itself for nested
        // values: {"beans": 5, "time": 9} becomes {"beans": 5}. Arrays keep their order, so two
        // histories with the same lines in another order still differ.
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
    // The key names run crosswise: "chapterList" holds the volumes, and "volumeList" within each
    // of them holds that volume's chapters.
    for (const QJsonValue volume : data.value("chapterList").toArray()) {
        for (const QJsonValue chapter : volume["volumeList"].toArray()) {
            if (chapter["isBuy"].toBool())
                chapters.append(chapter["chapterId"]);
        }
    }
    return {{"chapters", chapters}, {"whole", data.value("isBuy")}};
}

} // namespace

// The balance is kept in hundredths and shown in whole beans, so 2050 appears as 20.5.
QString Ledger::describe() const {
    QJsonObject all = rest;
    all["balance"] = static_cast<double>(balance) / 100;
    all["memberUntil"] = memberUntil;
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

// Collects the balance, the membership, the account's pages and the ownership of two books. It
// takes several requests, so nothing else should change the account meanwhile. Failed reads are
// recorded as test failures and the ledger is returned anyway.
Ledger readLedger() {
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    EXPECT_EQ(account.code, 200) << "the account cannot be read";
    const QJsonObject data = account.data.toObject();
    Ledger ledger;
    // Rounding to integer hundredths allows exact comparison: 19.99 times 100 can come out
    // slightly below 1999, and cutting off the fraction would lose a hundredth.
    ledger.balance = std::llround(jsonReal(data["userInfo"]["balance"]) * 100);
    const QJsonObject monthly = data["monthlyInfo"].toObject();
    // Only type 2 counts as a membership here; for any other type the end is 0, which sameLedger()
    // takes to mean none.
    ledger.memberUntil = jsonInteger(monthly["monthlyType"]) == 2 ? jsonInteger(monthly["expiredTime"]) : 0;
    ledger.rest = {{"bill", timeless(accountPage("billing")["bill"])},
                   {"bought", timeless(accountPage("purchases"))},
                   {"coupons", timeless(accountPage("coupons")["coupons"])},
                   {"book300", ownedOf("300")},
                   {"book400", ownedOf("400")}};
    return ledger;
}

CommandRun runServer(const QString& data, const QString& option) {
    QProcess process;
    process.start(PELIO_SERVER_PROGRAM, {"--data-dir", data, option});
    constexpr int kCommandLimitMs = 60000;
    if (!process.waitForFinished(kCommandLimitMs))
        process.kill();
    // A crash is given as -1, which no ordinary exit code on Unix equals, since those lie between
    // 0 and 255.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The key is a digest over the same timestamp that is sent beside it, so the stamp is taken once
// and used for both. A reply without a user id gives an empty string.
QString newVisitorId(const QString& device) {
    const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
    const HttpReply reply = fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_getuserid.php"),
                                  formOf({{"timestamp", stamp},
                                          {"key", server::md5Hex(shippedKeys().key("signAccount") + stamp)},
                                          {"imei", device},
                                          {"sn", device + "-serial"}}));
    return QRegularExpression(R"(userId\W+(\d+))").match(QString::fromUtf8(reply.body)).captured(1);
}

// Unlike readLedger(), this records no test failure when the account cannot be read, so a caller
// can use it while the server may be gone.
std::optional<qint64> accountBalance() {
    const Outcome account = call([](PayCompletion done) {
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), std::move(done));
    });
    if (account.code != 200)
        return std::nullopt;
    return std::llround(jsonReal(account.data["userInfo"]["balance"]) * 100);
}

void expectNoFaults(const char* trial, qint64 points, const QStringList& faults, const Ledger& expected) {
    // The summary is printed on success too, so the log shows how many points the trial really
    // covered.
    std::printf("%s: killed at %lld points, %lld faults\n", trial, static_cast<long long>(points),
                static_cast<long long>(faults.size()));
    EXPECT_TRUE(faults.isEmpty()) << "expected " << expected.describe().toStdString() << "\n"
                                  << faults.join('\n').toStdString();
}

// The same, but for the moment at which a membership was bought, which moves on from one run to the next.
bool billAddsUp(const Ledger& ledger) {
    // Every reader starts with 20 beans.
    constexpr qint64 kStartingBalance = 2000;
    qint64 total = kStartingBalance;
    for (const QJsonValue line : ledger.rest["bill"].toArray()) {
        // Partner lines are left out of the sum, which is compared with the bean balance alone.
        // The other lines are signed changes: a single line of -5 beans makes 2000 - 500 = 1500,
        // which must be the balance.
        if (!line["kind"].toString().startsWith("partner"))
            total += std::llround(line["beans"].toDouble() * 100);
    }
    return total == ledger.balance;
}

// Balance and history must match exactly, while the membership's end may differ by less than a
// day, because it depends on when each run bought it. Whether there is a membership at all is
// compared separately, since 0 is a marker and not a time.
bool sameLedger(const Ledger& one, const Ledger& other) {
    constexpr qint64 kDay = 24 * 60 * 60;
    return one.balance == other.balance && one.rest == other.rest &&
           (one.memberUntil == 0) == (other.memberUntil == 0) && std::abs(one.memberUntil - other.memberUntil) < kDay;
}

// The host stored in a kept operation belongs to the server that ran when it was made. After a
// restart it is replaced by the present one, and the rest stays as it was so that the server sees
// the same operation. The copy is changed, not the caller's.
Kept addressedNow(Kept kept) {
    if (kept.params.contains("host"))
        kept.params["host"] = purchaseSharedParams(kept.params.contains("rechargeType")).value("host");
    return kept;
}

// The purchase's own values go in last and replace shared ones of the same key.
RequestParams spendParams(const RequestParams& own) {
    RequestParams params = purchaseSharedParams(false);
    params.insert(own);
    return params;
}

// A store purchase of the product, paid: the store's receipt as the app keeps it.
Kept paidAtTheStore(const QString& productId, const QString& price, const RequestParams& monthly) {
    // The counter gives each purchase in this test process its own transaction: trial-1, trial-2
    // and so on. With a repeated id, two purchases could be taken for one.
    static int transactions = 0;
    QUrlQuery form{{"transactionId", QString("trial-%1").arg(++transactions)}, {"productId", productId}};
    const HttpReply charged = fetch(appConfig("storeApiHost") + "/charge", form.toString(QUrl::FullyEncoded).toUtf8());
    Kept kept;
    // The presence of monthly parameters decides the kind: type "0" without them, "1" with them.
    // The same values go into the receipt and, below, into the request.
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

// The arguments are not changed, so the same receipt can be sent again to see how the server
// answers a repeat.
int checkReceipt(const Kept& kept) {
    return call([&](PayCompletion done) {
               PelioPaySDK::iapReceiptCheckWithParams(kept.params, kept.receipt, std::move(done));
           })
        .code;
}

void recharge(const QString& productId, const QString& price) {
    EXPECT_EQ(checkReceipt(paidAtTheStore(productId, price)), PayCode::kCredited);
}

int buy(const Kept& kept) {
    return call([&](PayCompletion done) { PelioPaySDK::buyWithParams(kept.params, std::move(done)); }).code;
}

// Both receipts have already been credited once when they are returned, so sending one again is a
// repeat and not a first delivery.
QList<Kept> creditedStoreReceipts() {
    QList<Kept> receipts;
    for (const char* yuan : {"6", "12"}) {
        Kept kept = paidAtTheStore(QString("com.pelio.beans.") + yuan, yuan);
        EXPECT_EQ(checkReceipt(kept), PayCode::kCredited);
        receipts.append(kept);
    }
    return receipts;
}

// The purchase has already gone through; the returned parameters are those it was made with, ready
// to be sent a second time.
Kept boughtChapter() {
    Kept purchase{.params = spendParams({{"bookId", "300"}, {"buyType", "2"}, {"chapter", "3004"}, {"price", "5"}})};
    EXPECT_EQ(buy(purchase), PayCode::kSuccess);
    return purchase;
}

// Only prepares the purchase, leaving it to buy(). Chapter count, discount and price are copied
// from the server's last offer rather than written here, so that the request matches what was
// offered; the offer must cover three chapters.
Kept wholeBatchOfBook300() {
    const RequestParams asked = spendParams({{"bookId", "300"}, {"chapter", "3004"}});
    const Outcome offer =
        call([&](PayCompletion done) { PelioPaySDK::getBatchBuyInfoWithParams(asked, std::move(done)); });
    const QJsonObject batch = offer.data["batchInfo"]["info"].toArray().last().toObject();
    EXPECT_EQ(jsonInteger(batch["chapterCount"]), 3);
    return Kept{.params = spendParams({{"bookId", "300"},
                                       {"buyType", "3"},
                                       {"chapter", "3004"},
                                       {"chapterCount", jsonText(batch["chapterCount"])},
                                       {"discount", jsonText(batch["discount"])},
                                       {"price", jsonText(batch["curPrice"])}})};
}

int buyMembership(const Kept& kept) {
    return call([&](PayCompletion done) { PelioPaySDK::buyMonthlyWithParams(kept.params, std::move(done)); }).code;
}

// The beans are recharged at once, but the membership is left to buyMembership(). The price is the
// yuan amount with two zeros added, so "30" recharges 30 and asks for "3000.0".
Kept membershipWithBeans(const QString& yuan, const QString& months, const QString& givenType) {
    recharge("com.pelio.beans." + yuan, yuan);
    return Kept{.params = spendParams({{"month", months},
                                       {"price", yuan + "00.0"},
                                       {"givenType", givenType},
                                       {"monthlyAutoRenewSwitch", "0"},
                                       {"beanId", "-1"},
                                       {"bookId", "700"}})};
}

namespace {

// Whether the payment service's report was taken.
bool report(const QString& hostKey, const QJsonObject& payment) {
    return awaited<bool>([&](auto done) { postToSandbox(Social::serviceUrl(hostKey, "/pay"), payment, done); });
}

} // namespace

// Places an order without paying it; reportPaid() does that. The payment information is kept just
// as it came, because its form depends on the channel: reportPaid() reads an object for channel 1
// and a string otherwise.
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
    kept.payInfo = order.data["payInfo"];
    return kept;
}

QString partnerTokenOfTheReader() {
    const PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    const QUrlQuery proof{{"user_id", userId()}, {"imei", settings.DeviceID()}, {"sn", settings.simulatedSN()}};
    return QJsonDocument::fromJson(
               fetch(serverUrl("/appapi/ppuser/ios/ppuser_app_bind_migu.php?" + proof.toString(QUrl::FullyEncoded)))
                   .body)
        .object()["access_token"]
        .toString();
}

// The signature covers the same application key and token that travel in the query, so changing
// one of them in a single place breaks it. The result is marked as channel 1 with an object
// inside, the form in which reportPaid() expects such a payment.
Kept partnerHandOff(const QString& token) {
    const QString sign =
        server::md5Hex("pelio" + token + "K5917243" + shippedKeys().key("partnerClientSecret")).toUpper();
    const QUrlQuery session{{"appkey", "pelio"}, {"third_accesstoken", token}, {"sign_code", sign}};
    const HttpReply page =
        fetch(appConfig("partnerTokenRoot") + "/r/p/WXtransit?amount=500&" + session.toString(QUrl::FullyEncoded));
    // Takes the first hand-off id that begins with H from the page; none leaves an empty string,
    // which the check below reports with the page's text.
    const QString handOff = QRegularExpression("prepayid=(H\\w+)").match(QString::fromUtf8(page.body)).captured(1);
    EXPECT_FALSE(handOff.isEmpty()) << page.body.toStdString();
    return {.params = {{"thirdPartyType", "1"}}, .payInfo = QJsonObject{{"prepayId", handOff}}};
}

QString partnerBalance(const QString& token) {
    return QJsonDocument::fromJson(fetch(serverUrl("/iosapi/tivlar/space"), "token=" + token.toUtf8()).body)
        .object()["ticketBalance"]
        .toString();
}

// The channel stored in the parameters picks the service that reports the payment, and with it the
// shape of the message.
int reportPaid(const Kept& kept) {
    if (kept.params.value("thirdPartyType") == "1")
        return report("weChatApiHost", kept.payInfo.toObject());
    return report("tolvexApiHost", {{"order", kept.payInfo.toString()}, {"resultStatus", 9000}});
}

int grab(const QList<qint64>& batches) {
    return awaited<int>([&](auto done) {
        auto request = std::make_shared<PLVBeanCouponsGrabRequest>(batches);
        // The completion reads the state from the request itself, so it needs a pointer to it. A
        // strong one, held inside the request's own callback, could form a cycle that keeps the
        // request alive for good. The result is 0 when there is no state to read.
        request->start(processOwner(), [request = std::weak_ptr(request), done](const Result<QJsonObject>&) {
            const auto asked = request.lock();
            done(asked ? static_cast<int>(asked->responseBusinessState().value_or(0)) : 0);
        });
    });
}

const server::Protocol& shippedKeys() {
    // Built at the first call and shared by all later ones, so the returned reference stays valid
    // until the program ends.
    static const server::Protocol protocol;
    return protocol;
}

QString serverUrl(const QString& path) {
    // The address is looked up on each call, so after a restart the URLs lead to the server
    // started last.
    return PLVAppSettings::sharedInstance().innerServer() + path;
}

QJsonObject sent(const server::Request& request) {
    const HttpReply reply = fetch(serverUrl(request.path), wireFormOf(shippedKeys(), request));
    return replyOf(shippedKeys(), server::Response::bytes(reply.body));
}

// The keys have the form "collection/id". A query that fails gives an empty map, just like a
// database without records, so unnamedLosses() then counts the earlier rows as gone.
QMap<QString, QString> recordsOf(const QString& directory) {
    QMap<QString, QString> records;
    SqliteConnection database(directory + "/server.db");
    const auto rows = database.run("SELECT collection, id, body FROM records WHERE collection <> 'server'");
    for (const QStringList& row : rows.value_or(SqliteConnection::Rows()))
        records.insert(row[0] + u'/' + row[1], row[2]);
    return records;
}

DatabaseFiles databaseFilesIn(const QString& directory) {
    DatabaseFiles files;
    // The pattern also catches the files SQLite keeps beside the database, such as server.db-wal.
    // Keeping the modification time with the bytes reveals a rewrite that left the contents equal.
    for (const QFileInfo& file : QDir(directory).entryInfoList({"server.db*"}, QDir::Files))
        files.insert(file.fileName(), {readFile(file.filePath()).value_or(QByteArray()), file.lastModified()});
    return files;
}

bool namesTheWayOn(const QString& errors, const QString& directory) {
    return errors.contains(directory + "/server.db") &&
           errors.contains(QString("pelio-server --data-dir %1 --salvage").arg(directory)) &&
           errors.contains(QString("pelio-server --data-dir %1 --use-salvaged").arg(directory));
}

// The connection must already know the record_digest function. The line is written as if it were
// the wallet's first, with a balance equal to its change.
void addWalletLine(SqliteConnection& database, const QString& owner, qint64 number, qint64 hundredths) {
    // The time is passed as text and cast once in the inner SELECT, so that the stored column and
    // the digest both use the same integer. RETURNING yields one row as proof that the line went
    // in.
    const auto added =
        database.run("INSERT INTO ledger (collection, id, body, time, checksum) SELECT 'walletLines', ?1, ?2, t, "
                     "record_digest('walletLines', ?1, ?2, t) FROM (SELECT CAST(?3 AS INTEGER) AS t) RETURNING 1",
                     {owner + u'/' + QString::number(number).rightJustified(15, u'0'),
                      toJsonText(QJsonObject{{"change", hundredths}, {"balance", hundredths}}),
                      QString::number(QDateTime::currentMSecsSinceEpoch())});
    ASSERT_TRUE(added && added->size() == 1) << "no line " << number << " of " << owner.toStdString();
}

QStringList walletsApartFromTheirLines(const QString& directory) {
    QStringList apart;
    // The character after '/' is '0', so the ids between "7/" and "70" are just those that begin
    // with "7/"; lines of wallet 70 fall outside. The highest of them is the newest line, thanks
    // to the padded numbers.
    const auto wallets = SqliteConnection(directory + "/server.db")
                             .run("SELECT w.collection, w.id, json_extract(w.body, '$.hundredths'), (SELECT "
                                  "json_extract(body, '$.balance') FROM ledger WHERE collection = 'walletLines' AND id "
                                  "> w.id || '/' AND id < w.id || '0' ORDER BY id DESC LIMIT 1) FROM records AS w "
                                  "WHERE w.collection IN ('wallets', 'partnerWallets')");
    // An unreadable database is returned as a finding, since an empty list would mean that every
    // wallet agrees with its lines.
    if (!wallets)
        return {"its wallets cannot be read"};
    for (const QStringList& wallet : *wallets) {
        if (wallet[2] != wallet[3])
            apart.append(QString("%1 %2 was served at %3, and its newest line holds %4")
                             .arg(wallet[0], wallet[1], wallet[2], wallet[3].isEmpty() ? "nothing" : wallet[3]));
    }
    return apart;
}

void markSalvaged(const QString& directory) {
    SqliteConnection database(directory + "/server.db");
    // The digest function has to be registered on this connection before the INSERT below calls
    // it.
    server::Store::addDigest(database);
    // One moment serves for the id, the report's name and the stored time, so the three agree.
    const QDateTime salvaged = QDateTime::currentDateTimeUtc();
    const QString stamp = salvaged.toString("yyyyMMddTHHmmsszzz");
    const auto added = database.run("INSERT INTO records (collection, id, body, checksum) VALUES ('salvages', ?1, ?2, "
                                    "record_digest('salvages', ?1, ?2)) RETURNING 1",
                                    {stamp, toJsonText(QJsonObject{{"time", salvaged.toMSecsSinceEpoch()},
                                                                   {"report", QString("salvage-%1.txt").arg(stamp)},
                                                                   {"highestId", 0}})});
    ASSERT_TRUE(added && added->size() == 1);
}

// Keeps the row ids, which recordsOf() drops, because the salvage log names losses by row id. Both
// leave out the same collection, so their keys can be matched.
QList<RecordRow> recordRowsOf(const QString& directory) {
    QList<RecordRow> rows;
    SqliteConnection database(directory + "/server.db");
    for (const QStringList& row :
         database.run("SELECT rowid, collection, id, body FROM records WHERE collection <> 'server' ORDER BY rowid")
             .value_or(SqliteConnection::Rows()))
        rows.append({row[0].toLongLong(), row[1] + u'/' + row[2], row[3]});
    return rows;
}

namespace {

// The row ids that the log names as not kept: "Rows of records that could not be kept: row ids 5, 9 to 12, 40 on".
QList<std::pair<qint64, qint64>> namedLost(const QString& log) {
    static const QRegularExpression line("Rows of records that could not be kept: row ids ([^\\n]*)");
    QList<std::pair<qint64, qint64>> ranges;
    // A row kept as it was found whose check fails is answered as damage.
    static const QRegularExpression failing("Row (\\d+) of [^\\n]* fails its check");
    for (const QRegularExpressionMatch& match : failing.globalMatch(log))
        ranges.append({match.captured(1).toLongLong(), match.captured(1).toLongLong()});
    for (const QRegularExpressionMatch& match : line.globalMatch(log)) {
        for (const QString& part : match.captured(1).trimmed().split(", ")) {
            const QStringList words = part.split(u' ');
            // Row ids are signed 64-bit numbers, so these two ends cover every possible one when
            // the log leaves a range open.
            constexpr qint64 kFirst = std::numeric_limits<qint64>::min();
            constexpr qint64 kLast = std::numeric_limits<qint64>::max();
            // Each part becomes an inclusive range: "5" gives 5 to 5, "9 to 12" gives 9 to 12, and
            // "40 on" runs from 40 to the last id. "up to 7" also has three words, so it must be
            // tested before the general form of three.
            if (part == "all")
                ranges.append({kFirst, kLast});
            else if (words.size() == 3 && words[0] == "up")
                ranges.append({kFirst, words[2].toLongLong()});
            else if (words.size() == 2 && words[1] == "on")
                ranges.append({words[0].toLongLong(), kLast});
            else if (words.size() == 3)
                ranges.append({words[0].toLongLong(), words[2].toLongLong()});
            else
                ranges.append({part.toLongLong(), part.toLongLong()});
        }
    }
    return ranges;
}

} // namespace

// Lists the earlier rows that are now missing or altered without the log having said so. Rows that
// are new since then are not looked at.
QStringList unnamedLosses(const QList<RecordRow>& before, const QString& directory, const QString& log) {
    const QMap<QString, QString> now = recordsOf(directory);
    const QList<std::pair<qint64, qint64>> named = namedLost(log);
    QStringList losses;
    for (const RecordRow& row : before) {
        if (now.value(row.key) == row.body)
            continue;
        // Both ends count: with "9 to 12" in the log, a change to row 12 is accounted for, while
        // one to row 13 is returned as a loss. The ids are those from before the salvage.
        const bool isNamed = std::ranges::any_of(
            named, [&](const auto& range) { return range.first <= row.rowId && row.rowId <= range.second; });
        if (!isNamed)
            losses.append(
                QString("%1 (row %2) %3").arg(row.key).arg(row.rowId).arg(now.contains(row.key) ? "changed" : "lost"));
    }
    return losses;
}

} // namespace pelio::test
