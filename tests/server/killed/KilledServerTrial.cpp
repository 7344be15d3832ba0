// The local server is killed outright at every point at which a money request changes a file or sends, in turn, and
// started again on the same data; then the app does what it does after a request that got no answer (it sends a kept
// receipt again, the payment service repeats its notice, the reader taps Buy again or looks first). Each time, the
// reader's balance, bill, purchases, membership and coupons must end as one undisturbed request leaves them: every bean
// paid is credited once, and every bean spent bought its goods or was not spent.
#include "server/killed/ServerTrial.h"

#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "support/AppPayments.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

// More points than any money request has; a trial that reaches it never saw its request end.
constexpr qint64 kMostPoints = 5000;

// The reader buys again only what the purchase screen still offers.
int buyUnlessOwned(const Kept& kept) {
    const Outcome offer = call([&](PayCompletion done) {
        PelioPaySDK::getBatchBuyInfoWithParams(
            spendParams({{"bookId", kept.params["bookId"]}, {"chapter", kept.params["chapter"]}}), std::move(done));
    });
    constexpr int kOwned = 2;
    return jsonInteger(offer.data["batchInfo"]["orgCidState"]) == kOwned ? PayCode::kSuccess : buy(kept);
}

// The reader buys again only when the account shows no membership.
int buyMembershipUnlessMember(const Kept& kept) {
    return readLedger().memberUntil == 0 ? buyMembership(kept) : PayCode::kSuccess;
}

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
         return wholeBatchOfBook300();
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
    prepareTheApp();

    // The data just before the request, made by the app through the server's own requests.
    const QString prepared = scratchPath("prepared");
    Kept kept;
    Ledger before;
    {
        ServerProcess server(prepared, &points);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(activateTheReader());
        kept = money.prepare();
        before = readLedger();
        ASSERT_FALSE(server.stop());
    }
    ASSERT_TRUE(billAddsUp(before)) << before.describe().toStdString();

    const QString data = scratchPath("data-" + QString(money.name));
    const auto freshServer = [&] {
        EXPECT_TRUE(copyDirectory(prepared, data));
        return std::make_unique<ServerProcess>(data, &points);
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
        server = std::make_unique<ServerProcess>(data, &points);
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
    expectNoFaults(money.name, target - 1, faults, expected);
}

INSTANTIATE_TEST_SUITE_P(MoneyRequests, KilledServer, testing::ValuesIn(kMoneyRequests),
                         [](const testing::TestParamInfo<MoneyRequest>& info) { return info.param.name; });

} // namespace
} // namespace pelio::test
