#pragma once

// The real server in processes of its own, killed at a chosen write or started on a data directory made for it, and
// the app that reads what the server keeps for its reader through the app's own requests.
#include "CommonLibs/Network/HttpExchange.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "WritePoints.h"
#include "server/Protocol.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <functional>
#include <memory>
#include <optional>

namespace pelio {
class SqliteConnection;
}

namespace pelio::test {

// The count and the target, shared with every server this test starts.
class SharedPoints {
public:
    SharedPoints();
    ~SharedPoints();
    Q_DISABLE_COPY_MOVE(SharedPoints)

    bool isMapped() const { return m_points != nullptr; }
    const QString& path() const { return m_path; }
    // The server dies at the `target`-th point from now.
    void arm(qint64 target);
    void disarm() { m_points->target = 0; }
    // The points passed since the last arm().
    qint64 count() const { return m_points->count; }

private:
    QString m_path;
    WritePoints* m_points = nullptr;
};

// The real server in a process of its own, with the points preloaded when there are some, and the app pointed at it.
class ServerProcess {
public:
    explicit ServerProcess(const QString& dataDirectory, const SharedPoints* points = nullptr);
    ~ServerProcess();
    Q_DISABLE_COPY_MOVE(ServerProcess)

    // Every file that it writes stops growing at `bytes`, as on a full disk.
    void limitFileSize(qint64 bytes);
    // A server started by root writes only where the files' modes let it, as any other user's would.
    void keepToFileModes();

    // Once it listens, the app's settings name its addresses. False when it ended or did not listen in time.
    [[nodiscard]] bool start();
    // What it has written to its error output so far: the log, and the reason for a refusal.
    QString errors();
    // Whether it ended by itself with a failure: a refusal.
    bool hasRefused();

    // Whether it died of its points while the test waited for it to end.
    bool wasKilled();
    // Asks it to stop as an operator would, unless it has ended; whether it was killed on the way out.
    bool stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    void pointTheAppHere() const;

    QProcess m_process;
    QString m_config;
    QByteArray m_errors;
    std::function<void()> m_childSetup;
};

bool copyDirectory(const QString& from, const QString& to);

// One of the operator's steps on a data directory (a server option such as "--salvage"), run to its end: its exit
// code, -1 when it did not end by itself, and what it wrote.
struct CommandRun {
    int code = -1;
    QString out;
    QString errors;
};
CommandRun runServer(const QString& data, const QString& option);

// The id that the server that runs now gives the visitor of a phone it has never seen.
QString newVisitorId(const QString& device);

// Starts something that answers once and waits for the answer. An answer that comes too late is dropped.
template <typename Answer>
Answer awaited(const std::function<void(std::function<void(Answer)>)>& start, Answer none = {}) {
    Clock::setNow(QDateTime::currentDateTime());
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
Outcome call(const std::function<void(PayCompletion)>& operation);
HttpReply fetch(const QString& url, const QByteArray& form = {});
QString userId();

// The app as it starts, with a payment module, before its reader is activated.
void prepareTheApp();
// Activates the app's reader on the server that runs now.
bool activateTheReader();

// What the reader has, as the server tells it.
struct Ledger {
    qint64 balance = 0;
    // Seconds; 0 for no membership.
    qint64 memberUntil = 0;
    QJsonObject rest;

    QString describe() const;
};

Ledger readLedger();
// The account's balance alone, as the reader's app reads it; nothing when the server could not give it.
std::optional<qint64> accountBalance();
// The same, but for the moment at which a membership was bought, which moves on from one run to the next.
bool sameLedger(const Ledger& one, const Ledger& other);
// Whether the bill adds up: the balance that a reader starts with and every line of the bill come to the balance. The
// partner platform's lines are of its own beans.
bool billAddsUp(const Ledger& ledger);

// Tells how many points a trial killed the server at, and fails it with its faults.
void expectNoFaults(const char* trial, qint64 points, const QStringList& faults, const Ledger& expected);

// What the app sent the first time, kept for the retry.
struct Kept {
    PelioReceiptModel receipt;
    RequestParams params;
    QString order;
    // Tolvex's order text, or WeChat's pay request.
    QJsonValue payInfo;
};

// What was kept, addressed to the server that runs now. A server started again takes its last port only when no other
// socket on the machine holds it, not even one closed a moment ago; otherwise it listens on another, the app's settings
// follow it, and the app builds each request that it sends again with the address it knows then.
Kept addressedNow(Kept kept);
RequestParams spendParams(const RequestParams& own);

// A store purchase of the product, paid: the store's receipt as the app keeps it.
Kept paidAtTheStore(const QString& productId, const QString& price, const RequestParams& monthly = {});
int checkReceipt(const Kept& kept);
void recharge(const QString& productId, const QString& price);

// The reader's two store recharges, of 6 and 12 yuan, each credited: the receipts as the app keeps them.
QList<Kept> creditedStoreReceipts();
// Chapter 3004 of book 300 for 5 beans, bought.
Kept boughtChapter();

// The code of the answer to a purchase of beans: a chapter, a batch or a book.
int buy(const Kept& kept);
int buyMembership(const Kept& kept);
// The purchase of all of book 300's three paid chapters at once, from the first, at the batch's discount: 12 beans.
Kept wholeBatchOfBook300();
// A package of so many months bought with the beans of a store recharge of that many yuan, the package's price.
Kept membershipWithBeans(const QString& yuan, const QString& months, const QString& givenType);

// The partner platform's token for the app's reader, as the server hands it to the reader's own phone.
QString partnerTokenOfTheReader();
// A recharge of 5 of the partner's beans, handed over to WeChat from the partner's pay page: its payment's report, as
// reportPaid() sends it.
Kept partnerHandOff(const QString& token);
// The partner's balance of the token's user, as its page gives it: "5.00".
QString partnerBalance(const QString& token);

// An order of WeChat Pay (channel 1) or Tolvex (2), for beans or for a monthly package.
Kept ordered(int channel, const QString& yuan, bool monthly);
// 1 when the payment service's report was taken, 0 when it was not.
int reportPaid(const Kept& kept);

// The coupons that every reader is offered at launch: 10 beans on the shelf and 5 in the store.
inline const QList<qint64> kOfferedCoupons{501, 502};
// Claims the batches; the state of the answer, or 0 for none.
int grab(const QList<qint64>& batches);

// The keys that ship with the app, which the real server reads too.
const server::Protocol& shippedKeys();
// An address on the server that runs now.
QString serverUrl(const QString& path);
// A request signed and scrambled as the app sends it to the server that runs now, and its reply read back.
QJsonObject sent(const server::Request& request);
// Every record of the server's database by collection and id, but for the port that it last listened on.
QMap<QString, QString> recordsOf(const QString& directory);

// The files of the server's database in a data directory as they lie, by name: their bytes and when they last
// changed.
using DatabaseFiles = QMap<QString, std::pair<QByteArray, QDateTime>>;
DatabaseFiles databaseFilesIn(const QString& directory);
// Whether a refusal names the database of `directory` and how to go on: the salvage and the start on its copy.
bool namesTheWayOn(const QString& errors, const QString& directory);

// Writes the `number`-th line of a wallet straight into the ledger of a stopped server's database, as a change of the
// wallet writes it beside the wallet's row. The connection has record_digest(...).
void addWalletLine(SqliteConnection& database, const QString& owner, qint64 number, qint64 hundredths);
// Each wallet of the server's database that does not hold what its newest line in the ledger does, in words.
QStringList walletsApartFromTheirLines(const QString& directory);
// Records a salvage in a stopped server's database, as the operator's salvage leaves it in the copy: whatever the
// database lacks then was lost in that salvage.
void markSalvaged(const QString& directory);

// A record as it lies in the server's database: its row id, "collection/id" and body.
struct RecordRow {
    qint64 rowId = 0;
    QString key;
    QString body;
};
// The records of a sound database, but for the port that the server last listened on.
QList<RecordRow> recordRowsOf(const QString& directory);
// The records of `before` that the server's database at `directory` lacks, or holds otherwise, and whose row ids the
// server's log does not name among those that a salvage could not keep.
QStringList unnamedLosses(const QList<RecordRow>& before, const QString& directory, const QString& log);

} // namespace pelio::test
