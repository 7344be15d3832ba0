/*
 * Tests the purchase flow in two settings. The Coordinator tests give the manager fake panels and
 * a shown target, move time forward by hand, and check which panel appears, with which batch,
 * coupon and delegate, and what closing leaves behind. The AutoPurchase tests need no panels: they
 * run the static purchase and offer calls against a TestServer and check the result, the requests
 * and their parameters. User and wallet come from a shared instance, and the fakes enter through
 * process-wide ports, which are set back to null before the fakes go away.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/Services/Analytics.h"
#include "Platform/System/Port.h"
#include "Platform/System/Resources.h"
#include "Shared/Alerts/PLVUtilAlertView.h"
#include "Shared/Base/PLVUIViewController.h"
#include "support/AppPayments.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::test {
namespace {

using namespace payments;

// Panels that only remember what they were told.
class FakeBuyPanel : public PLVBuyPanel {
public:
    FakeBuyPanel() { setContentHeight(336); }

    void configBookPageCover(ImageView*) override {}
    // Keeps the last configuration, so a test can compare what the manager decided without reading
    // it off a view.
    void configWithModel(const BatchBuyPtr& model, qint64 batchIndex, qint64 couponId, qint64 buyType) override {
        this->model = model;
        this->batchIndex = batchIndex;
        this->couponId = couponId;
        this->buyType = buyType;
    }
    void setIsRequestCoupon(bool loading) override { couponLoading = loading; }
    void setDelegate(WeakDelegate<PLVBuyViewControllerDelegate> delegate) override { this->delegate = delegate; }
    void autoShowRefreshBalanceNotice(bool) override {}
    void tryAutoPurchaseForModel(const BatchBuyPtr&,
                                 std::function<void(PLVBuyResult, const QStringList&)> completion) override {
        // Answers within the call, so a caller gets its completion before tryAutoPurchaseForModel
        // returns.
        completion(PLVBuyResult::Bought, {"3004"});
    }

    BatchBuyPtr model;
    qint64 batchIndex = 0, couponId = 0, buyType = 0;
    bool couponLoading = false;
    WeakDelegate<PLVBuyViewControllerDelegate> delegate;
    // Counted where it outlives the panel.
    int* hidings = nullptr;

private:
    void beforeHideViewController() override {
        // The counter belongs to FakePanels and is set right after the panel is made; a panel
        // without one counts nothing.
        if (hidings)
            ++*hidings;
    }
};

class FakeBatchPanel : public PLVBatchSelectPanel {
public:
    FakeBatchPanel() { setContentHeight(392); }

    void setDelegate(WeakDelegate<PLVBatchSelectViewControllerDelegate> delegate) override {
        this->delegate = delegate;
    }
    void configureDataModel(const BatchBuyPtr&, qint64 selectedIndex) override { this->selectedIndex = selectedIndex; }
    void setMiguMode(bool) override {}

    WeakDelegate<PLVBatchSelectViewControllerDelegate> delegate;
    qint64 selectedIndex = 0;
};

// The maker hands out plain pointers and keeps QPointers, which turn null once a panel is deleted;
// the tests take that as proof that it is gone. A new panel replaces the remembered one, while
// buyHidings adds up over the purchase panels of a test.
class FakePanels : public PurchasePanelMaker {
public:
    PLVBuyPanel* makeBuyPanel() override {
        buy = new FakeBuyPanel;
        buy->hidings = &buyHidings;
        return buy;
    }
    PLVBatchSelectPanel* makeBatchSelectPanel() override { return batch = new FakeBatchPanel; }

    QPointer<FakeBuyPanel> buy;
    QPointer<FakeBatchPanel> batch;
    int buyHidings = 0;
};

// The screen under the panels, which hears the purchase panel.
class Target : public PLVUIViewController, public PLVBuyViewControllerDelegate {
public:
    void buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList&) override {
        results.append(result);
    }
    QList<PLVBuyResult> results;
};

// The offer has a single batch, ten chapters for 45, so 0 is its one valid batch index. The batch
// names coupon 7, and that coupon is in the list too, so choosing the batch can bring it along.
// Another chapter id gives an offer that does not fit the fixture's chapter.
BatchBuyPtr offerWithBatches(const QString& chapterId = "3004") {
    return PLVBatchBuyModel::fromJson(
        {{"bookId", "300"},
         {"batchInfo",
          QJsonObject{{"chapterId", chapterId},
                      {"chapterPrice", 5},
                      {"info", QJsonArray{QJsonObject{{"chapterCount", 10}, {"curPrice", 45}, {"beanId", 7}}}}}},
         {"beanInfo", QJsonArray{QJsonObject{{"beanId", 7}, {"beanPrice", 3}}}}});
}

// The first panel of a flow slides in a moment after it was asked for.
void letPanelsMove() {
    // The delay has to run out before the settling: until then the slide has not begun, and there
    // would be nothing to settle.
    step(PLVPurchaseManager::kSlideInDelay);
    ui::settle();
}

class Coordinator : public testing::Test {
protected:
    // The maker is connected before a flow can begin, and the target is on screen before the
    // manager gets it. Chapter 3004 of book 300 at price 5 is what the tests' offers are measured
    // against.
    Coordinator() {
        connectPort<PurchasePanelMaker>(&panels);
        ui::show(target);
        manager.setTargetController(target);
        manager.configureForChapter(3004, "300", "第四章", 5);
    }
    // The port outlives the fixture. Left connected, it would point at a destroyed FakePanels in
    // the next test.
    ~Coordinator() override { connectPort<PurchasePanelMaker>(nullptr); }

    FakePanels panels;
    Target* target = new Target;
    // Declared last and so destroyed first, while the panel maker it works with still exists.
    PLVPurchaseManager manager;
};

TEST_F(Coordinator, OpensTheChooserOnlyWhenBatchesAreOfferedAndNoneIsChosen) {
    ASSERT_TRUE(manager.updateBatchModelForCurrentChapter(offerWithBatches(), BatchIndex::kNoneChosen));
    manager.autoShowBatchSelectOrBuyView();
    // The panel is made at once and only its slide waits, so after 50 ms it exists without being
    // shown.
    step(50ms);
    ASSERT_TRUE(panels.batch);
    EXPECT_FALSE(panels.batch->isShown()) << "the first panel waits a moment";
    letPanelsMove();
    EXPECT_TRUE(panels.batch->isShown());
    EXPECT_EQ(panels.batch->delegate.get(), &manager) << "the target does not hear the chooser";

    // A second tap while the flow opens changes nothing.
    manager.autoShowBatchSelectOrBuyView();
    EXPECT_TRUE(panels.batch->isShown());

    // The test speaks for the chooser here: it reports a choice of batch 0 through the delegate,
    // and the manager has to exchange the panels.
    panels.batch->delegate->batchSelectResult(kChooserChose, 0);
    letPanelsMove();
    ASSERT_TRUE(panels.buy);
    EXPECT_TRUE(panels.buy->isShown());
    EXPECT_EQ(manager.getCurrentViewController(), panels.buy);
    EXPECT_EQ(panels.buy->batchIndex, 0);
    EXPECT_EQ(panels.buy->couponId, 7) << "the batch's own coupon comes with it";
    EXPECT_EQ(panels.buy->buyType, PLVPurchaseManager::kChapter);
    // Unlike the chooser, the purchase panel reports to the target and not to the manager, so the
    // screen below hears the result directly.
    EXPECT_EQ(panels.buy->delegate.get(), target);

    // A fresh choice of 0, the first batch, goes straight to the purchase panel.
    manager.hideAllViews();
    ui::settle();
    EXPECT_EQ(manager.getCurrentPurchaseStatus(), PLVPurchaseManager::Status::Idle);
    // The guard time after a flow has to pass before the next one is begun, which is why the tests
    // that open a second flow step over it.
    step(PLVPurchaseManager::kNewFlowGuard);
    manager.updateBatchModelForCurrentChapter(offerWithBatches(), 0);
    manager.autoShowBatchSelectOrBuyView();
    letPanelsMove();
    EXPECT_TRUE(panels.buy && panels.buy->isShown());
    // The chooser of the first flow has been deleted, and the second flow has not made another.
    EXPECT_FALSE(panels.batch);
}

TEST_F(Coordinator, ClosingEndsThePendingSlideAndLetsTheShownPanelLeaveFirst) {
    manager.autoShowBatchSelectOrBuyView();
    // Closing comes before the slide-in delay has run out. If the pending slide still fired
    // afterwards, a panel would enter a flow that is already over.
    manager.hideAllViews();
    letPanelsMove();
    EXPECT_TRUE(target->view()->subviews().isEmpty()) << "no panel is left that nobody can close";

    step(PLVPurchaseManager::kNewFlowGuard);
    manager.autoShowBatchSelectOrBuyView();
    letPanelsMove();
    // A pointer of the test's own follows this one panel through its slide out, whatever the maker
    // remembers later.
    const QPointer<FakeBuyPanel> shown = panels.buy;
    ASSERT_TRUE(shown && shown->isShown());
    manager.hideAllViews();
    EXPECT_TRUE(shown) << "it is still sliding out";
    // The manager lets go at once although the panel is still alive, so a new flow cannot take up
    // the one that is leaving.
    EXPECT_FALSE(manager.buyViewController());
    ui::settle();
    // Twice the animation time is more than the slide out needs, and the pumping gives a deletion
    // put off until then its chance to happen.
    step(PLVSlidePanelBaseViewController::kAnimateTime * 2);
    pump();
    EXPECT_FALSE(shown);
    // The count covers both flows of this test. The one closed before its slide adds nothing,
    // since its panel was never shown.
    EXPECT_EQ(panels.buyHidings, 1) << "it heard that it left";
    EXPECT_TRUE(target->view()->subviews().isEmpty());
}

TEST_F(Coordinator, ChoicesFollowTheOffer) {
    struct Case {
        BatchBuyPtr offer;
        qint64 asked, chosen;
    };
    // Without an info list the offer has no batches, just the single chapter.
    const BatchBuyPtr single = PLVBatchBuyModel::fromJson({{"batchInfo", QJsonObject{{"chapterId", "3004"}}}});
    // Here -1 stands for nothing chosen and -2 for the single chapter. Without batches there is
    // nothing left to choose, so -1 turns into -2. Index 5 lies past the one batch and falls back
    // to -1, not to the nearest batch, so the reader is asked again instead of being sold
    // something else.
    for (const Case& c : {Case{offerWithBatches(), -1, -1}, Case{single, -1, -2}, Case{offerWithBatches(), 5, -1},
                          Case{offerWithBatches(), -2, -2}, Case{offerWithBatches(), 0, 0}}) {
        manager.updateBatchModelForCurrentChapter(c.offer, c.asked);
        EXPECT_EQ(manager.batchBuyIndex(), c.chosen) << c.asked;
    }

    manager.updateCouponID(CouponId::kDeclined);
    // Choosing batch 0 would bring coupon 7 with it. The reader's refusal has to outlast that.
    manager.updateBatchSelectedIndex(0);
    EXPECT_EQ(manager.beanCouponId(), CouponId::kDeclined) << "a declined coupon stays declined";
    // Coupon 99 is not in the offer and becomes none, while 7 is in it and is taken. An explicit
    // update also ends the earlier refusal.
    manager.updateCouponID(99);
    EXPECT_EQ(manager.beanCouponId(), CouponId::kNone);
    manager.updateCouponID(7);
    EXPECT_EQ(manager.beanCouponId(), 7);

    // The manager is set to chapter 3004, so an offer for 3005 is refused as a whole and the
    // installed one stays in place.
    EXPECT_FALSE(manager.updateBatchModelForCurrentChapter(offerWithBatches("3005"), 0));
    EXPECT_EQ(manager.batchBuyModel()->batchInfo->chapterId, "3004");
}

// The partner's order for the chapter, with its ten (0) and twenty (1) chapters.
class FakePartner : public PartnerPurchasePanels {
public:
    // Book, chapter and price come from the call, so the offer fits whatever chapter the manager
    // is set to. It has no coupons, and that is how the test tells it from offerWithBatches().
    BatchBuyPtr offerForChapter(const QString& bookId, qint64 chapterId, const QString&, double price) override {
        const QJsonObject batch{{"chapterCount", 10}, {"curPrice", 9}, {"discount", 100}};
        return PLVBatchBuyModel::fromJson({{"bookId", bookId},
                                           {"batchInfo", QJsonObject{{"chapterId", QString::number(chapterId)},
                                                                     {"chapterPrice", price},
                                                                     {"info", QJsonArray{batch, batch}}}}});
    }
};

TEST_F(Coordinator, APartnerBookTakesThePartnersOfferAndKeepsTheUnitAfterARecharge) {
    FakePartner partner;
    connectPort<PartnerPurchasePanels>(&partner);
    manager.setMiguMode(true);

    // Index 1 exists only in the partner's offer. Measured against the one batch of the offer
    // passed in, it would have fallen back to nothing chosen.
    ASSERT_TRUE(manager.updateBatchModelForCurrentChapter(offerWithBatches(), 1));
    EXPECT_TRUE(manager.batchBuyModel()->beanInfo.isEmpty()) << "the offer passed in is not the partner's";
    EXPECT_EQ(manager.batchBuyModel()->batchInfo->info.size(), 2);
    EXPECT_EQ(manager.batchBuyIndex(), 1);

    // Back from the partner's recharge, the page's offer comes again with its own unit: the reader's stays.
    manager.setRecoverMiguBuyType(true);
    // A null offer is enough here, since in this mode the manager gets its offer from the partner.
    // The recovery flag makes it keep unit 1 against the single chapter asked for.
    manager.updateBatchModelForCurrentChapter(nullptr, BatchIndex::kSingleChapter);
    EXPECT_EQ(manager.batchBuyIndex(), 1);
    // The update before has used up the flag, so the same call now takes the unit it is given.
    manager.updateBatchModelForCurrentChapter(nullptr, BatchIndex::kSingleChapter);
    EXPECT_EQ(manager.batchBuyIndex(), BatchIndex::kSingleChapter) << "only once";
    // The partner is local to this test, so the port must not keep pointing at it.
    connectPort<PartnerPurchasePanels>(nullptr);
}

TEST_F(Coordinator, ACouponReplyForAFlowThatHasClosedIsDropped) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Holding the reply opens a gap between request and answer, in which the test can act as a
    // reader who is faster than the network.
    server.hold("/iosapi/consume/matchticket");
    server.replyScrambled(
        "/iosapi/consume/matchticket",
        {{"state", 200}, {"data", QJsonObject{{"beanId", "5"}, {"beanInfo", QJsonArray{QJsonObject{{"beanId", 5}}}}}}},
        2);

    // The offer built for a chapter has no coupon list, so the panel asks for one while it shows.
    manager.autoShowBatchSelectOrBuyView();
    ui::settle();
    ASSERT_TRUE(panels.buy);
    EXPECT_TRUE(panels.buy->couponLoading);
    // The reader declines while the coupons are still loading. The reply proposes coupon 5, and
    // that must not undo the refusal, although its list is still taken into the offer.
    manager.updateCouponID(CouponId::kDeclined);
    server.release("/iosapi/consume/matchticket");
    ASSERT_TRUE(waitFor([&] { return !panels.buy->couponLoading; }));
    EXPECT_EQ(manager.beanCouponId(), CouponId::kDeclined);
    EXPECT_EQ(manager.batchBuyModel()->beanInfo.size(), 1);

    // The reader has moved to another book by the time the first one's reply comes.
    server.hold("/iosapi/consume/matchticket");
    manager.hideAllViews();
    step(PLVPurchaseManager::kNewFlowGuard);
    manager.configureForChapter(4002, "400", "", 10);
    manager.autoShowBatchSelectOrBuyView();
    // The request has to reach the server before the flow is closed. Otherwise closing might come
    // first, and there would be no late reply to drop.
    ASSERT_TRUE(waitFor([&] { return server.count("/iosapi/consume/matchticket") == 2; }));
    manager.hideAllViews();
    step(PLVPurchaseManager::kNewFlowGuard);
    manager.configureForChapter(3004, "300", "", 5);
    // This offer carries coupon 7 of its own, so the new flow has no need to ask the server for
    // one.
    manager.updateBatchModelForCurrentChapter(offerWithBatches(), 0);
    manager.autoShowBatchSelectOrBuyView();
    letPanelsMove();
    server.release("/iosapi/consume/matchticket");
    // The checks that follow are about what must not happen, so the late reply first gets time to
    // arrive. If it were taken in, coupon 5 would be in the list.
    settle();
    EXPECT_EQ(server.count("/iosapi/consume/matchticket"), 2) << "the offer brought its own coupons";
    EXPECT_EQ(manager.beanCouponId(), 7);
    EXPECT_FALSE(manager.batchBuyModel()->getBeanCouponById(5));
    EXPECT_FALSE(panels.buy->couponLoading);
}

class FakeCouponChooser : public PLVBeanCouponSelectPanel {
public:
    FakeCouponChooser() { setContentHeight(336); }

    void setDelegate(WeakDelegate<PLVBeanCouponSelectViewControllerDelegate>) override {}
    void configureWithType(int, const QList<BeanCouponPtr>& coupons, qint64, bool) override {
        shownCoupons = coupons.size();
    }

    // Starts at -1, so a chooser that was never configured differs from one that was given an
    // empty list.
    qsizetype shownCoupons = -1;
};

class FakeCouponPanels : public PurchaseCouponPanels {
public:
    PLVBeanCouponSelectPanel* makeCouponChooser() override { return chooser = new FakeCouponChooser; }
    QPointer<FakeCouponChooser> chooser;
};

TEST_F(Coordinator, AnOfferThatArrivesWhileTheCouponChooserIsOpenShowsThere) {
    FakeCouponPanels coupons;
    connectPort<PurchaseCouponPanels>(&coupons);
    manager.updateBatchModelForCurrentChapter(offerWithBatches(), 0);
    manager.autoShowBatchSelectOrBuyView();
    letPanelsMove();
    // The coupon chooser takes the purchase panel's place as the current controller, so the later
    // offer has to reach a panel that is not the purchase panel.
    manager.showCouponSelectView();
    letPanelsMove();
    step(PLVSlidePanelBaseViewController::kAnimateTime * 2);
    ui::settle();
    ASSERT_TRUE(coupons.chooser && coupons.chooser->isShown());
    ASSERT_EQ(manager.getCurrentViewController(), coupons.chooser);
    EXPECT_EQ(coupons.chooser->shownCoupons, 1);

    BatchBuyPtr refreshed = offerWithBatches();
    // The refreshed offer has coupons 7 and 8. The open chooser has to go from one to two by the
    // update alone, without being opened again.
    refreshed->beanInfo.append(PLVBeanCouponModel::fromJson({{"beanId", 8}, {"beanPrice", 2}}));
    manager.updateBatchModelForCurrentChapter(refreshed, 0);
    pump();
    EXPECT_EQ(coupons.chooser->shownCoupons, 2);
    // The flow is closed while the fake maker is still connected; after that the port is cleared,
    // because the maker is local to this test.
    manager.hideAllViews();
    connectPort<PurchaseCouponPanels>(nullptr);
}

class AutoPurchase : public testing::Test {
protected:
    AutoPurchase() {
        server.activateAs("9001");
        registerModule("9001");
    }

    // Runs one purchase to its end and gives back its result. After the first answer it settles
    // once more, so that a second call of the completion would be counted and fail. Without an
    // answer it returns PanelClosed, a result no test here expects, so the comparison fails as
    // well.
    PLVBuyResult buy(double price, qint64 buyType = PLVPurchaseManager::kChapter) {
        std::optional<PLVBuyResult> result;
        int calls = 0;
        PLVPurchaseManager::staticAutoPurchaseForBook("300", 3004, buyType, price, nullptr, [&](PLVBuyResult r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        settle();
        EXPECT_EQ(calls, 1);
        return result.value_or(PLVBuyResult::PanelClosed);
    }

    TestServer server;
};

TEST_F(AutoPurchase, SendsOneBuyOnlyWhenTheBalancePaysThePrice) {
    auto& wallet = PLVUserManager::sharedInstance().wallet();
    // A tenth short is enough to stop the purchase in the app, before a request is sent.
    wallet.setBalanceTo(4.9);
    EXPECT_EQ(buy(5), PLVBuyResult::NeedRecharge);
    EXPECT_EQ(server.count("/iosapi/buy/index"), 0);

    // A balance equal to the price is sufficient; nothing has to be left over.
    wallet.setBalanceTo(5);
    EXPECT_EQ(buy(5), PLVBuyResult::Bought);
    ASSERT_EQ(server.count("/iosapi/buy/index"), 1);
    const server::Request sent = server.last("/iosapi/buy/index");
    EXPECT_EQ(sent.param("buyType"), "chapter");
    // The price travels as text with one decimal, so 5 is sent as "5.0". It is scrambled together
    // with the user id, and the server shows it turned back.
    EXPECT_EQ(sent.param("price"), "5.0");
    EXPECT_EQ(sent.param("reqEncryptParam"), "user_id:price");
    // The discount parameter is left out for a reader who is not a member, not sent empty.
    EXPECT_FALSE(sent.params.contains("monthExtraDiscount"));

    // Bought already: the server says so, and that counts as bought.
    EXPECT_EQ(buy(5), PLVBuyResult::Bought);
}

// A balance that could not be read stops nothing: the purchase goes, and a short answer reads the balance again.
TEST_F(AutoPurchase, AnUnreadBalanceLeavesTheDecisionToTheServer) {
    auto& wallet = PLVUserManager::sharedInstance().wallet();
    payments::setBalance(server, "9001", 490);
    // The change of user makes the wallet forget its balance, so the app cannot know that the
    // account holds just 4.9.
    wallet.userDidChange();
    ASSERT_FALSE(wallet.isBalanceKnown());
    // The server's own "too little" is a failed purchase; the reading page opens the panel on it, with the balance.
    EXPECT_EQ(buy(5), PLVBuyResult::Failed);
    EXPECT_EQ(server.count("/iosapi/buy/index"), 1);
    // The refused purchase sets off a new reading of the balance, which brings the server's 490
    // into the wallet.
    ASSERT_TRUE(waitFor([&] { return wallet.isBalanceKnown(); }));
    EXPECT_EQ(PurchaseMoney::hundredths(wallet.balance()), 490);

    server.site()->payments().credit("9001", 10);
    // The account now holds exactly 500. The wallet has to forget its 4.9 first, or the app would
    // stop the purchase by itself.
    wallet.userDidChange();
    EXPECT_EQ(buy(5), PLVBuyResult::Bought);
    EXPECT_EQ(server.count("/iosapi/buy/index"), 2);
}

TEST_F(AutoPurchase, AMemberPaysTheMemberPrice) {
    PLVUserModel& user = PLVUserManager::sharedInstance().user();
    user.monthlyType = MonthlyType::Member;
    // The discount is in tenths of the price: 8.5 means that 85 percent is paid, so 10 becomes
    // 8.5.
    user.extraDiscount = 8.5;
    // Enough for the member's price but not for the full 10. A request at all shows that the
    // balance was compared with the reduced price.
    PLVUserManager::sharedInstance().wallet().setBalanceTo(8.5);
    // The server knows of no members and refuses the discount.
    EXPECT_EQ(buy(10), PLVBuyResult::PriceChanged);
    const server::Request sent = server.last("/iosapi/buy/index");
    EXPECT_EQ(sent.param("price"), "8.5");
    // The same text as the price, but another thing: this is the discount itself, and the two are
    // equal only because the full price is 10.
    EXPECT_EQ(sent.param("monthExtraDiscount"), "8.5");

    server.clearReceived();
    PLVUserManager::sharedInstance().wallet().setBalanceTo(0.1);
    // 0.05 at 8.5 tenths comes to 0.0425, which ordinary rounding to one decimal would send as
    // zero. The price sent is a tenth, and the balance of 0.1 just covers it.
    buy(0.05);
    EXPECT_EQ(server.last("/iosapi/buy/index").param("price"), "0.1");
}

// An offer priced for a member and installed again after the membership ended is back at the full price.
TEST_F(AutoPurchase, TheSingleChapterFollowsTheMembershipBothWays) {
    const BatchBuyPtr offer = PLVBatchBuyModel::fromJson(
        {{"bookId", "300"},
         {"batchInfo", QJsonObject{{"chapterId", "3004"}, {"chapterPrice", "10"}, {"isMonthlyDis", 1}}}});
    PLVUserModel& user = PLVUserManager::sharedInstance().user();
    user.monthlyType = MonthlyType::Member;
    user.extraDiscount = 8.5;
    PLVPurchaseManager::updateSingleChapterModelForMonthly(offer);
    // The item is fetched once and read again after the second update, so the update has to change
    // the offer in place, not exchange its items.
    const BatchItemPtr single = offer->getItemByIndex(BatchIndex::kSingleChapter);
    // The item counts in percent, so the member's 8.5 tenths become 85, and 1000 hundredths become
    // 850.
    EXPECT_EQ(single->discount, 85);
    EXPECT_EQ(PurchaseMoney::hundredths(single->curPrice), 850);

    user.monthlyType = MonthlyType::None;
    // The price is worked out again from the chapter's price. Worked out from the reduced 8.5, it
    // could not return to 10.
    PLVPurchaseManager::updateSingleChapterModelForMonthly(offer);
    EXPECT_EQ(single->discount, 100);
    EXPECT_EQ(PurchaseMoney::hundredths(single->curPrice), 1000);
}

// What the server answers decides the reader's result; a limited-free or unpaid book counts as bought in the log but
// is not reported as bought.
TEST_F(AutoPurchase, EachServerAnswerGivesItsResultAndItsLogEntry) {
    // The analytics go to the same test server, so the log entries can be read back as received
    // requests.
    Analytics::start(server.url("/sandbox/analytics"), "key", "channel", "1");
    // A balance of 20 covers the price of 5, so the app's own check does not answer in place of
    // the server.
    PLVUserManager::sharedInstance().wallet().setBalanceTo(20);
    struct Case {
        int state;
        PLVBuyResult result;
        const char* event;
    };
    // The result alone does not settle the log entry: 406 and 453 both tell the reader that the
    // book is free for a time, yet 406 is logged as 80005 and 453 as 80006. The two columns have
    // to be kept apart when a state is added.
    const QList<Case> cases{
        {405, PLVBuyResult::Bought, "80005"},       {432, PLVBuyResult::Bought, "80005"},
        {406, PLVBuyResult::LimitedFree, "80005"},  {453, PLVBuyResult::LimitedFree, "80006"},
        {403, PLVBuyResult::NotCharged, "80005"},   {407, PLVBuyResult::PriceChanged, "80006"},
        {451, PLVBuyResult::PriceChanged, "80006"}, {452, PLVBuyResult::PriceChanged, "80006"},
        {401, PLVBuyResult::OffShelf, "80006"},     {404, PLVBuyResult::OffShelf, "80006"},
        {402, PLVBuyResult::OffShelf, "80006"},     {408, PLVBuyResult::Failed, "80006"},
        {413, PLVBuyResult::Failed, "80006"},
    };
    for (const Case& c : cases) {
        // Requests and events are counted per state, so what the round before left must go first.
        server.clearReceived();
        server.replyScrambled("/iosapi/buy/index", {{"state", c.state}});
        EXPECT_EQ(buy(5), c.result) << c.state;
        EXPECT_EQ(server.count("/iosapi/buy/index"), 1) << c.state;
        QStringList events;
        for (const auto& request : server.received("/sandbox/analytics"))
            events << QJsonDocument::fromJson(request.body).object()["id"].toString();
        EXPECT_TRUE(events.contains(c.event)) << c.state << events.join(',').toStdString();
        // Event 80007 goes with 80006 and with nothing else, so it is checked in both directions.
        EXPECT_EQ(events.contains("80007"), QString(c.event) == "80006") << c.state;
    }
}

// The server's state decides what the offer's asker hears; a reply that says success but brings nothing is a failure.
TEST_F(AutoPurchase, OfferRepliesGiveTheirResults) {
    const QJsonObject offer{{"bookId", "300"}, {"batchInfo", QJsonObject{{"chapterId", "3004"}, {"chapterPrice", 5}}}};
    const QJsonObject noPackages{{"monthlyInfo", QJsonObject{{"info", QJsonArray{}}}}};
    using Monthly = PLVMonthlyPurchaseFlow::OfferResult;
    struct Case {
        QJsonObject reply;
        OfferResult batch;
        Monthly monthly;
    };
    // Both calls get the same reply but judge it differently. Data without packages passes for the
    // batch offer and fails for the monthly one, which needs at least one package. State 401 has a
    // result of its own for batches and is a plain failure for the membership.
    const QList<Case> cases{
        {{{"state", 200}, {"data", offer}}, OfferResult::Received, Monthly::Failed},
        {{{"state", 200}}, OfferResult::Failed, Monthly::Failed},
        {{{"state", 200}, {"data", noPackages}}, OfferResult::Received, Monthly::Failed},
        {{{"state", 304}}, OfferResult::IdentityRefused, Monthly::IdentityRefused},
        {{{"state", 401}}, OfferResult::NoBatchPurchase, Monthly::Failed},
        {{{"state", 303}}, OfferResult::Failed, Monthly::Failed},
    };
    for (const Case& c : cases) {
        server.replyScrambled("/iosapi/chapterbatchbuy/index", c.reply);
        server.replyScrambled("/iosapi/month/batchinfo", c.reply);
        std::optional<OfferResult> batch;
        std::optional<Monthly> monthly;
        BatchBuyPtr received;
        PLVPurchaseManager::staticGetBatchBuyInfoForBook("300", 3004, nullptr,
                                                         [&](const BatchBuyPtr& model, OfferResult result) {
                                                             received = model;
                                                             batch = result;
                                                         });
        PLVMonthlyPurchaseFlow::staticGetMonthlyInfoForBook(
            "300", nullptr, [&](const MonthlyPtr&, Monthly result) { monthly = result; });
        // The two requests are under way together and may end in either order, so the wait is for
        // both.
        ASSERT_TRUE(waitFor([&] { return batch && monthly; })) << QJsonDocument(c.reply).toJson().toStdString();
        EXPECT_EQ(*batch, c.batch) << QJsonDocument(c.reply).toJson().toStdString();
        EXPECT_EQ(*monthly, c.monthly) << QJsonDocument(c.reply).toJson().toStdString();
        // The model comes with Received and with no other result, so a receiver may rely on it
        // there and has to expect null elsewhere.
        EXPECT_EQ(received != nullptr, c.batch == OfferResult::Received);
    }
}

TEST_F(AutoPurchase, AnAbandonedLoginEndsInAFailure) {
    // With enough balance the purchase is really sent, and the refused identity comes from the
    // server.
    PLVUserManager::sharedInstance().wallet().setBalanceTo(20);
    server.replyScrambled("/iosapi/buy/index", {{"state", 304}});
    // Nobody is there to log in, so the login gate ends without the same user.
    EXPECT_EQ(buy(5), PLVBuyResult::Failed);
    // The purchase is not sent a second time after the login has failed.
    EXPECT_EQ(server.count("/iosapi/buy/index"), 1);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST_F(Coordinator, TheMonthlyHintSaysWhatWasBoughtAndHowTheBookStands) {
    PLVUserManager::sharedInstance().user().extraDiscount = 8.5;
    manager.setBookName("雾港夜航");
    const QString bought = localized("StringMonthlyHasBuy");
    const QString vip = localized("StringMonthlyMonthVIP");

    // Bought, with no book line and a toast preferred: a toast, without months it does not know.
    EXPECT_FALSE(
        manager.showMonthlyAlert(std::nullopt, 10001, MonthlyAlertOption::Succeeded | MonthlyAlertOption::PreferToast));
    // The call returns null for a toast, but also when there is nothing to say, so the text has to
    // be looked for on the screen.
    EXPECT_TRUE(ui::waitForView(bought + vip));
    // In English the words keep their space.
    setLanguage(Language::English);
    manager.showMonthlyAlert(std::nullopt, 10001, MonthlyAlertOption::Succeeded | MonthlyAlertOption::PreferToast);
    EXPECT_TRUE(ui::waitForView("You now have membership"));
    // The months are "of membership", and the gift comes after them.
    PLVUtilAlertView* english =
        manager.showMonthlyAlert(MonthlyPackage{.month = 3, .givenType = 2, .givenAmount = 5}, 10001,
                                 MonthlyAlertOption::Succeeded | MonthlyAlertOption::BookLine);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->message(), "You now have 3 mo. of membership +5 beans");
    english->dismissWithClickedButtonIndex(0, false);
    // The texts kept in bought and vip were read in Chinese, so the comparisons below need that
    // language back.
    setLanguage(Language::Chinese);

    // Bought three months with five beans given: an alert that picks the months out, and the book line below.
    PLVUtilAlertView* alert = manager.showMonthlyAlert(
        MonthlyPackage{.month = 3, .givenType = 2, .givenAmount = 5}, 10001,
        MonthlyAlertOption::Succeeded | MonthlyAlertOption::PreferToast | MonthlyAlertOption::BookLine);
    // A toast is preferred here as well, but the book line needs an alert, and it wins.
    ASSERT_TRUE(alert);
    const QString months =
        "3" + localized("StringMonthlyOpenMonthCountTip") + "+5" + localized("StringRechargePageShudou");
    EXPECT_EQ(alert->message(), bought + " " + months + " " + vip);
    EXPECT_EQ(alert->exmsg(), localized("StringMonthlyBuyBookNotMonthlyPrefix") + "雾港夜航" +
                                  localized("StringMonthlyBuyBookNotMonthlySuffix") +
                                  localized("StringMonthlyBuyBookNotMonthlyAppendFinishedReadPage"));
    EXPECT_EQ(alert->tag(), 10001);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    ui::settle();
    ui::screenshot("monthly-hint");

    // Not bought: the member discount of a book outside the membership, and a way on.
    manager.setBookName({});
    // Without a book name the sentence closes up: its prefix and middle follow each other directly
    // in the expected text.
    alert =
        manager.showMonthlyAlert(std::nullopt, 7, MonthlyAlertOption::BookLine | MonthlyAlertOption::MemberDiscount);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("StringMonthlyOpenTitle"));
    EXPECT_EQ(alert->message(), localized("StringMonthlyBuyDiscountPrefix") +
                                    localized("StringMonthlyBuyDiscountMiddle") + "8.5" +
                                    localized("StringMonthlyBuyDiscountSuffix"));
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_FALSE(manager.showMonthlyAlert(std::nullopt, 7, {})) << "nothing to say";
    // In English the line tells what is saved.
    setLanguage(Language::English);
    alert =
        manager.showMonthlyAlert(std::nullopt, 7, MonthlyAlertOption::BookLine | MonthlyAlertOption::MemberDiscount);
    ASSERT_TRUE(alert);
    // The same 8.5 turned round: 85 percent is paid, so 15 percent is saved.
    EXPECT_TRUE(alert->message().endsWith("does not cover, at 15% off")) << alert->message().toStdString();
    setLanguage(Language::Chinese);

    // A member renews; the book line then speaks of buying, not of the page.
    PLVUserManager::sharedInstance().user().monthlyType = MonthlyType::Member;
    alert = manager.showMonthlyAlert(std::nullopt, 7, MonthlyAlertOption::BookLine | MonthlyAlertOption::OtherButtons);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("StringMonthlyRenewTitle"));
    EXPECT_TRUE(alert->message().endsWith(localized("StringMonthlyBuyBookNotMonthlyAppendFinished")));
    // Renewing with the option for other buttons leaves two, where the member discount above gave
    // three.
    EXPECT_EQ(alert->numberOfButtons(), 2);
}

} // namespace
} // namespace pelio::test
