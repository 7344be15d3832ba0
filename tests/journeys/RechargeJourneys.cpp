/*
 * Checks that a store payment is credited once, however the recharge is interrupted, and that
 * channel price lists are kept between launches. A recharge starts in PelioPaySDK and reports its
 * codes to an Outcomes, while the store's sheet waits for the reader's answer. A paid transaction
 * sits in the PlatformStore queue, the app turns it into a stored receipt, and the receipt goes to
 * the server, which credits the account. The tests follow a payment along that path through the
 * codes, the queue, the stored receipts and the server's balance. Interrupted payments are picked
 * up by a later launch or on return to the foreground.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/Dialog.h"
#include "server/Billing.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

// Store recharges in the running app against the local server, as the recharge tiles will start them.
namespace pelio::test {
namespace {

using namespace payments;

// What a tile does when it is tapped; the reader then answers the store's sheet.
void tapTile(Outcomes& outcomes, const QString& productId = kSixYuan, const QString& price = "6") {
    // The recharge goes on after this call returns. Its codes gather in outcomes, so a test has to
    // wait for them and keep the object until they have come.
    PelioPaySDK::rechargeWithParams(rechargeParams(productId, price), outcomes.completion());
}

// Waits for the buy button because the sheet may not be up yet when tapTile returns. A failed wait
// ends this helper but not the calling test.
void approveInTheSheet() {
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
}

TEST(RechargeJourney, ApprovedInTheSheetTheBeansArriveOnceAndNoReceiptIsLeft) {
    App app;
    app.launch();
    Outcomes outcomes;
    tapTile(outcomes);
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    EXPECT_TRUE(ui::isShown(localized("StringStoreSheetMessage").arg("600书豆", "6")));
    ui::settle();
    ui::screenshot("store-sheet");
    approveInTheSheet();
    ASSERT_EVENTUALLY(outcomes.calls.size() == 2);

    EXPECT_EQ(outcomes.codes(), (QList<int>{PayCode::kStorePaid, PayCode::kCredited}));
    ASSERT_EQ(app.server.count(kReceiptCheck), 1);
    const server::Request check = app.server.last(kReceiptCheck);
    // The posted body is scrambled, so it has to be unscrambled before its fields can be read. The
    // receipt inside it is base64 text.
    const QJsonObject body = unscrambledBody(app.server, check);
    EXPECT_TRUE(app.server.site()->payments().verify(QByteArray::fromBase64(body["receipt"].toString().toLatin1())));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(body["iosSession"].toString()).hasMatch());
    EXPECT_EQ(body["receiptUid"], "9001");
    EXPECT_TRUE(storedReceipts().isEmpty());
    EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths);
    // The reader's bill has the recharge once, with what it cost.
    const QJsonArray bill = server::billOf(app.server.site()->store(), "9001");
    ASSERT_EQ(bill.size(), 1);
    EXPECT_EQ(bill[0]["kind"], "recharge");
    EXPECT_EQ(bill[0]["channel"], "store");
    EXPECT_DOUBLE_EQ(bill[0]["beans"].toDouble(), 600);
    EXPECT_DOUBLE_EQ(bill[0]["yuan"].toDouble(), 6);

    // The account at the pay server now tells the app the new balance.
    std::optional<BalanceResult> refreshed;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult r) { refreshed = r; });
    ASSERT_EVENTUALLY(refreshed.has_value());
    EXPECT_EQ(*refreshed, BalanceResult::Updated);
    // The 600 beans bought come on top of the 20 that the account started with. The server counts
    // in hundredths, so there the same sum is 62000.
    EXPECT_DOUBLE_EQ(PLVUserManager::sharedInstance().wallet().balance(), 620);
}

TEST(RechargeJourney, APaymentThatTheAppNeverHandledIsCreditedAfterTheRestart) {
    launches({
        [] {
            App app;
            app.launch();
            Outcomes outcomes;
            tapTile(outcomes);
            approveInTheSheet();
            // The app goes before the store's answer reaches it.
            PlatformStore::setObserver(nullptr);
            // The emptiness check comes first because the condition is tried repeatedly and
            // element 0 may not exist at first. With the observer gone, the paid transaction stays
            // in the queue and no receipt is stored.
            ASSERT_EVENTUALLY(!PlatformStore::queue().isEmpty() &&
                              PlatformStore::queue()[0].state == PlatformStore::TransactionState::Purchased);
            EXPECT_TRUE(storedReceipts().isEmpty());
        },
        [] {
            App app;
            app.launch();
            // At launch the app turns the queued transaction into a stored receipt, but it posts
            // the receipt only later, so the request count is still 0 here.
            ASSERT_EVENTUALLY(storedReceipts().size() == 1);
            EXPECT_EQ(storedReceipts()[0].uid, "9001") << "the receipt keeps the user who paid";
            EXPECT_EQ(storedReceipts()[0].price, "6");
            EXPECT_EQ(app.server.count(kReceiptCheck), 0);
            step(2500ms);
            ASSERT_EVENTUALLY(storedReceipts().isEmpty());
            EXPECT_EQ(app.server.count(kReceiptCheck), 1);
            EXPECT_EQ(creditedReceipts(app.server), 1);
            EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths);
            // The transaction must leave the queue once it is credited, or another launch would
            // find it there again.
            EXPECT_TRUE(PlatformStore::queue().isEmpty());
        },
    });
}

TEST(RechargeJourney, AReceiptTheServerCouldNotCreditIsPostedAgainOnReturn) {
    App app;
    app.launch();
    // This status answers the first check. The second post, after the return to the foreground,
    // reaches the server's own handling and is credited.
    replyStatus(app.server, kReceiptCheck, 20113);
    Outcomes outcomes;
    tapTile(outcomes);
    approveInTheSheet();
    ASSERT_EVENTUALLY(outcomes.calls.size() == 2);
    EXPECT_EQ(outcomes.codes().last(), PayCode::kStoreServerSilent);
    EXPECT_EQ(storedReceipts().size(), 1);
    EXPECT_FALSE(receiptsFile().contains("9001")) << "no clear user id in the file";
    EXPECT_EQ(creditedReceipts(app.server), 0);

    LifeCycle::enterBackground();
    step(1s);
    LifeCycle::enterForeground();
    ASSERT_EVENTUALLY(app.server.count(kReceiptCheck) == 2);
    ASSERT_EVENTUALLY(storedReceipts().isEmpty());
    EXPECT_EQ(creditedReceipts(app.server), 1);
}

TEST(RechargeJourney, RefusedOrdersAndSwitchedOffPaymentsSendNothingMore) {
    App app;
    app.launch();
    // An order for an amount that the channel no longer sells.
    RequestParams order = purchaseSharedParams(true);
    order.insert({{"thirdPartyType", "1"}, {"itemId", "7"}});
    Outcomes ordered;
    PelioPaySDK::thirdPartyRechargeWithParams(order, ordered.completion());
    ASSERT_EVENTUALLY(!ordered.calls.isEmpty());
    // A refusal by the order server reaches the caller as its status, 20110, with
    // kOrderStatusOffset added.
    EXPECT_EQ(ordered.codes(), QList<int>{20110 + PayCode::kOrderStatusOffset});
    EXPECT_FALSE(PelioPaySDK::isRecharging());

    PlatformStore::setPaymentsAllowed(false);
    // Clears the traffic of the launch and the refused order, so the zero counts below speak for
    // the switched-off payment alone.
    app.server.clearReceived();
    Outcomes outcomes;
    tapTile(outcomes);
    settle();
    EXPECT_EQ(outcomes.codes(), QList<int>{PayCode::kPaymentsNotAllowed});
    EXPECT_EQ(app.server.count("/sandbox/purchases/*"), 0);
    EXPECT_EQ(app.server.count(kReceiptCheck), 0);
    EXPECT_FALSE(ui::isShown("store.sheet"));

    // A sheet closed without an answer cancels the payment.
    PlatformStore::setPaymentsAllowed(true);
    Outcomes closed;
    tapTile(closed);
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    // Closes the dialog without tapping either answer. The payment has to end as failed, with no
    // charge sent and no recharge left running.
    ui::find<Dialog>("store.sheet")->dismiss(0, false);
    ASSERT_EVENTUALLY(!closed.calls.isEmpty());
    EXPECT_EQ(closed.codes(), QList<int>{PayCode::kStoreFailed});
    EXPECT_FALSE(PelioPaySDK::isRecharging());
    EXPECT_EQ(app.server.count("/sandbox/purchases/charge"), 0);
}

TEST(RechargeJourney, AServerDownAfterTheChargeGetsTheReceiptAfterTheNextLaunch) {
    launches({
        [] {
            App app;
            app.launch();
            // The hold keeps the check unanswered, so the server stops while the receipt is under
            // way. The reader has paid by then, so the receipt must stay stored.
            app.server.hold(kReceiptCheck);
            Outcomes outcomes;
            tapTile(outcomes);
            approveInTheSheet();
            ASSERT_EVENTUALLY(app.server.count(kReceiptCheck) == 1);
            app.server.stop();
            ASSERT_EVENTUALLY(outcomes.calls.size() == 2);
            EXPECT_NE(outcomes.codes().last(), PayCode::kCredited);
            EXPECT_EQ(storedReceipts().size(), 1);
        },
        [] {
            App app;
            app.launch();
            // The two steps bracket the delayed post: nothing has gone out after 1.5 s, and the
            // receipt is sent once 2.5 s have passed.
            step(1500ms);
            EXPECT_EQ(app.server.count(kReceiptCheck), 0) << "the retry waits for the delayed launch tasks";
            step(1s);
            ASSERT_EVENTUALLY(storedReceipts().isEmpty());
            EXPECT_EQ(app.server.count(kReceiptCheck), 1);
            EXPECT_EQ(creditedReceipts(app.server), 1);
            EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths);
        },
    });
}

TEST(RechargeJourney, AChargeWhoseAnswerWasLostEndsTheRechargeAndIsCreditedLater) {
    launches({
        [] {
            App app;
            app.launch();
            // The store's server charges, and the connection breaks before its answer.
            app.server.cut("/sandbox/purchases/charge", 0);
            Outcomes outcomes;
            tapTile(outcomes);
            approveInTheSheet();
            ASSERT_EVENTUALLY(!outcomes.calls.isEmpty());
            EXPECT_EQ(outcomes.codes(), QList<int>{PayCode::kStoreFailed}) << "nothing is left spinning";
            EXPECT_FALSE(PelioPaySDK::isRecharging());
            // The app cannot know whether the charge went through, so the transaction stays queued
            // as Deferred for the next launch to settle. On an empty queue value(0) gives a
            // default element.
            EXPECT_EQ(PlatformStore::queue().value(0).state, PlatformStore::TransactionState::Deferred);
        },
        [] {
            App app;
            app.launch();
            step(2500ms);
            ASSERT_EVENTUALLY(storedReceipts().isEmpty() && creditedReceipts(app.server) == 1);
            // Request counts start anew with each launch, so this is a second request for the
            // charge the server already made. The balance must still rise by one purchase and not
            // two.
            EXPECT_EQ(app.server.count("/sandbox/purchases/charge"), 1);
            EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths);
            EXPECT_TRUE(PlatformStore::queue().isEmpty());
        },
    });
}

// Keeps the order of the list, which the comparisons below depend on. A type without products
// gives an empty list.
QStringList prices(PLVRechargeProductType type) {
    QStringList result;
    for (const PelioPayProductModel& product : PLVRechargeItemManager::sharedInstance().allProducts()->value(type))
        result.append(product.price);
    return result;
}

TEST(RechargeJourney, ANewWeChatListOutlivesARestartWhoseRefreshFails) {
    const QStringList shipped{"6", "12", "30", "68", "128", "198"};
    const auto priceLists = [](App& app) {
        return std::ranges::count_if(app.server.received("/api/ios/info"),
                                     [](const server::Request& r) { return r.query.value("method") == "priceList"; });
    };
    launches({
        [&] {
            // A version that does not sell through outside channels asks for no lists.
            App app;
            app.launch();
            step(2500ms);
            settle();
            EXPECT_EQ(priceLists(app), 0);
            EXPECT_FALSE(QFileInfo::exists(PLVRechargeItemManager::cachePath()));
        },
        [] {
            App app;
            app.server.site()->setAppInfo("configinfo", "isRelease", true);
            // One entry has a null productId and the other has none, and both must be accepted.
            // The numeric prices 8 and 19.9 come back later as the texts "8" and "19.9".
            const QJsonArray list{QJsonObject{{"price", 8}, {"rechargeCount", "800书豆"}, {"productId", QJsonValue()}},
                                  QJsonObject{{"price", 19.9}, {"rechargeCount", "1990书豆"}}};
            replyStatus(app.server, "/api/ios/info", 200, {{"wxList", list}});
            app.launch();
            step(2500ms);
            ASSERT_EVENTUALLY(app.server.count("/api/ios/info") == 1);
            EXPECT_EQ(app.server.last("/api/ios/info").query.value("method"), "priceList");
            // The next launch depends on this file, so the block must not end before it has been
            // written.
            ASSERT_EVENTUALLY(QFileInfo::exists(PLVRechargeItemManager::cachePath()));
        },
        [&] {
            App app;
            app.server.site()->setAppInfo("configinfo", "isRelease", true);
            app.server.fail("/api/ios/info", 500, TestServer::kAlways);
            app.launch();
            step(2500ms);
            settle();
            // The refresh has failed by now, so this load has the cached WeChat list to go by. The
            // other two channels got no new list and keep the shipped prices.
            PLVRechargeItemManager::sharedInstance().loadPruducts();
            EXPECT_EQ(prices(PLVRechargeProductType::WechatPay), (QStringList{"8", "19.9"}));
            EXPECT_EQ(prices(PLVRechargeProductType::IAP), shipped);
            EXPECT_EQ(prices(PLVRechargeProductType::Tolvex), shipped);
        },
    });
}

} // namespace
} // namespace pelio::test
