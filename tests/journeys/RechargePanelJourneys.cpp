#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Modules/Recharge/PLVRechargeNoticeView.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/TextField.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPayments.h"
#include "support/AppShop.h"

// The slide-up recharge panel of a purchase that is short of beans, in the running app against the local server and
// the stand-ins of the payment programs.
namespace pelio::test {
namespace {

using namespace payments;
using Credit = server::Payments::OutsideCredit;

const QString kBalance = "/iosapi/userinfo/info";

// The screen under the panel, which hears it.
class Buyer : public QObject, public PLVRechargeInvokeViewControllerDelegate {
public:
    // Results are kept in order of arrival, repeats included. Comparing the whole list with a
    // single value therefore also proves that nothing was reported twice.
    void rechargeResult(PLVRechargeResult result) override { results << result; }
    QList<PLVRechargeResult> results;
};

// Opens a panel on construction and closes it on destruction. It keeps a reference to the App, so
// the App must be declared first and outlive it; a test that needs a second panel puts the first
// in a block of its own, which closes it before the next one opens.
struct Panel {
    App& app;
    Buyer buyer;
    // The pointer turns null by itself when the controller is destroyed, so it has to be checked
    // before use wherever the panel may have gone.
    QPointer<PLVRechargeInvokeViewController> panel;

    Panel(App& app, PLVRechargeChannel channel, bool night = false) : app(app) {
        // The outside channels are offered only in a release for use.
        if (channel != PLVRechargeChannel::AppStore)
            app.server.deliverSwitch("isRelease", true);
        // The title, the channel, the display mode and the delegate are set before the slide-in,
        // so the first appearance already has them and no early result goes unheard.
        panel = new PLVRechargeInvokeViewController;
        panel->configCurTitle("充值后购买");
        panel->configRechargeChannel(channel);
        panel->configDisplayMode(night);
        panel->setDelegate({&buyer, &buyer});
        panel->slideIntoViewController(app.topScreen(), nullptr, true);
        step(1s);
        ui::settle();
        // What the opening asks the server has been answered, so that a count taken next holds only what follows.
        settle();
    }
    ~Panel() {
        // A journey may already have ended the panel, in which case there is nothing to slide out.
        // The step below runs while the buyer still exists, since members are destroyed only after
        // this body, so a result that comes during the slide-out still finds its receiver.
        if (panel)
            panel->slideOutFromViewController(app.topScreen(), nullptr, true);
        step(1s);
    }
};

// The outcome is read from the shared settings and holds until the next call. A journey that goes
// through several outcomes therefore sets it again before the tap it is meant for.
void answerWith(const QString& outcome) {
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", outcome);
}

// The server is only asked to add an amount, so the difference to the present balance is credited.
// With 3000 on the account and 1000 wanted, the credit is 1000 - 3000 = -2000; with the wanted
// balance already there it is 0.
void setServerBalance(App& app, qint64 hundredths) {
    auto site = app.server.site();
    site->payments().credit("9001", hundredths - site->payments().balanceOf("9001"));
}

// This is what the app itself believes, in beans, whereas serverBalance gives the server's figure
// in hundredths. Comparing it means multiplying by 100 and rounding, since a double may miss the
// whole number by a hair.
double balance() {
    return PLVUserManager::sharedInstance().wallet().balance();
}

// The full WeChat path: order, hand-off to the background, payment, return, balance check,
// success. With 100 hundredths for each yuan, the offer of 6 yuan adds 600 to the 1000 set here,
// which is the 1600 expected at the end.
TEST(RechargePanelJourney, WeChatPayLeavesTheAppShowsTheAlertAndEndsWhenTheBeansHaveArrived) {
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({.hundredthsPerYuan = 100});
    setServerBalance(app, 1000);
    Panel panel(app, PLVRechargeChannel::WechatPay);
    // The server's recharge notice stands over the offers and cannot be closed.
    View* bar = ui::find("notice.bar", panel.panel->contentView());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(ui::isShown(bar));
    EXPECT_FALSE(ui::find("notice.close", panel.panel->contentView()));
    ui::screenshot("recharge-panel-wechat");

    // A second tap while the order is on its way changes nothing.
    app.server.hold("/api/ios/wxiospay");
    // While the answer is held the first order stays open, so the tap on the second tile falls
    // into the critical interval. The count is taken again only after the release and the
    // appearance of the sheet, when a second order would have gone out.
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_EVENTUALLY(app.server.count("/api/ios/wxiospay") == 1);
    ui::tap("recharge.tile.1");
    app.server.release("/api/ios/wxiospay");
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_EQ(app.server.count("/api/ios/wxiospay"), 1);
    EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Background) << "WeChat is in front";
    // The order's body travels scrambled, so its fields can be compared only after it has been
    // turned back.
    const QJsonObject order = unscrambledBody(app.server, app.server.last("/api/ios/wxiospay"));
    EXPECT_EQ(order["itemId"], "6");
    // The alert comes up only after its own delay; the 50 ms on top make sure that the check falls
    // behind that moment and not right on it.
    step(PLVRechargeInvokeViewController::kAlertDelay + 50ms);
    EXPECT_TRUE(ui::isShown("recharge.recharging")) << "waiting for the reader on the way back";
    ui::screenshot("recharge-panel-wechat-sheet");

    ui::tap(localized("StringSocialPayConfirm"));
    ASSERT_TRUE(app.shows("StringThirdPartyPay_OrderPaySuccess"));
    EXPECT_EVENTUALLY(!ui::isShown("recharge.recharging"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Success});
    // The app's own balance is checked, not the server's: success also means that the wallet in
    // the app has caught up. The rounding turns 16.0 beans into 1600.
    EXPECT_EQ(std::llround(balance() * 100), 1600);

    // What the statistics heard: the first WeChat place, the hand-off, and the beans with the price as counter.
    EXPECT_FALSE(app.analyticsEvents(70001).isEmpty());
    EXPECT_EQ(app.analyticsEvents(70031).size(), 1);
    EXPECT_EQ(app.analyticsEvents(70043).size(), 1);
    EXPECT_EQ(app.analyticsEvents(70040).size(), 1);
    const QList<QJsonObject> counted = app.analyticsEvents(70099);
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted[0]["counter"], "6");
}

// WeChat returns without a verdict, so the app cannot know whether anything was paid. The done
// button must then lead to a balance check and, as nothing has arrived, to a stale balance instead
// of a success.
TEST(RechargePanelJourney, BackFromWeChatWithoutPayingTheDoneButtonOnlyChecksTheBalance) {
    App app;
    app.launch();
    answerWith("none");
    Panel panel(app, PLVRechargeChannel::WechatPay);
    const qint64 before = serverBalance(app.server, "9001");
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("recharge.recharging"));
    // The alert can already stand while the app is still in the background; its button is tapped
    // only once the app is in front again.
    EXPECT_EVENTUALLY(LifeCycle::state() == LifeCycle::State::Active);
    ui::settle();
    ui::screenshot("recharge-panel-recharging");
    // The button is found by its text, which is the same text that announces a success in the paid
    // journey. Seeing it proves nothing here; the delegate's result and the unchanged server
    // balance tell the two cases apart.
    ASSERT_TRUE(ui::tap(localized("StringRechargePageRechargSuccessTitle")));
    EXPECT_TRUE(app.shows("StringThirdPartyPay_OrderPaySuccess"));
    ASSERT_TRUE(waitFor([&] { return !panel.buyer.results.isEmpty(); }));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::BalanceStale}) << "no success";
    EXPECT_EQ(serverBalance(app.server, "9001"), before);
}

// Several payments on one panel, which also shows that it can be used again after each kind of
// end. The results are cleared before the cancel, so that its list holds only the failure.
TEST(RechargePanelJourney, TolvexPaidButNeverCreditedReadsThreeTimesAndHandsBackForARefresh) {
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({.when = Credit::When::Never});
    answerWith("success");
    Panel panel(app, PLVRechargeChannel::Tolvex, true);
    ui::screenshot("recharge-panel-night");
    // Taken after the opening has settled, so the difference below counts only the reads caused by
    // the tap.
    const int before = app.server.count(kBalance);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(waitFor([&] { return !panel.buyer.results.isEmpty(); }));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::BalanceStale});
    // One read as the order is made, one as the app comes back, and the three of the check.
    EXPECT_EQ(app.server.count(kBalance) - before, 5);
    EXPECT_FALSE(ui::isShown("recharge.recharging"));

    // A cancel in Tolvex: the reader is told and the grid stays usable.
    answerWith("cancel");
    panel.buyer.results.clear();
    ASSERT_TRUE(ui::tap("recharge.tile.1"));
    ASSERT_TRUE(app.shows("StringThirdPartyPay_UserCancel"));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    answerWith("success");
    // The default credit rule replaces the one that never credits. Without this the paid order
    // would end in a stale balance again and the success text would not come.
    app.server.site()->payments().setOutsideCredit({});
    ASSERT_TRUE(ui::tap("recharge.tile.1"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));

    // The tester picks the verdict in Tolvex's sheet.
    answerWith("");
    step(3s);
    ASSERT_TRUE(ui::tap("recharge.tile.2"));
    ASSERT_TRUE(ui::waitForView("tolvex.sheet"));
    ui::settle();
    ui::screenshot("tolvex-sheet");
    ui::tap(localized("StringTolvexVerdictFailure"));
    EXPECT_TRUE(app.shows("StringThirdPartyPay_OrderPayFailed"));
}

// Three ways in which a tap ends before a payment starts. They differ in what the delegate hears:
// an unreachable store is reported as failed, while a missing network is only told to the reader
// and leaves the results empty.
TEST(RechargePanelJourney, WithoutWeChatNothingOpensAndWithoutNetworkNothingIsSent) {
    App app;
    app.launch();
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", "");
    {
        Panel panel(app, PLVRechargeChannel::WechatPay);
        ASSERT_TRUE(ui::tap("recharge.tile.0"));
        EXPECT_TRUE(app.shows("StringThirdPartyPay_InstallWeixin"));
        EXPECT_EQ(app.server.count("/api/ios/wxiospay"), 0);
        EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Active);
    }
    // A store that cannot be reached ends the attempt: the spinner goes, and the reader is told a moment later.
    {
        Panel panel(app, PLVRechargeChannel::AppStore);
        app.server.fail("/sandbox/purchases/products", 500, 3);
        ASSERT_TRUE(ui::tap("recharge.tile.0"));
        ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
        EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
        // This has to follow the result directly. Waiting here would let the delayed text appear,
        // and the order of the two events could no longer be seen.
        EXPECT_FALSE(ui::isShown(localized("StringToastNotReachableError"))) << "told after the screen below heard";
        EXPECT_TRUE(app.shows("StringToastNotReachableError"));
        // Checked after the error text has come, so the connecting notice must have gone by the
        // time the reader is told.
        EXPECT_FALSE(ui::isShown(localized("StringRechargePageConnectingApple")));
        app.server.clearScripts();
    }
    Reachability::simulate(NetworkKind::None);
    // Opened with the network already off, so the tap below also needs the offers to be there
    // without a fresh answer from the server.
    Panel panel(app, PLVRechargeChannel::AppStore);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_TRUE(panel.buyer.results.isEmpty());
    // The simulated network belongs to no object of this test and does not end with its scope, so
    // it is put back by hand.
    Reachability::simulate(NetworkKind::WiFi);
}

// An order refused for an outdated product list fetches the lists again behind the panel; a store whose payments are
// switched off is only told, a moment later, and the screen below hears nothing.
TEST(RechargePanelJourney, AnOutdatedListIsFetchedAgainAndAStoreSwitchedOffIsOnlyTold) {
    App app;
    app.launch();
    {
        Panel panel(app, PLVRechargeChannel::WechatPay);
        // The opening may have fetched lists too. Counting from here makes the expected lists + 1
        // mean exactly one more fetch, caused by the refused order.
        const int lists = app.server.count("/api/ios/info");
        replyStatus(app.server, "/api/ios/wxiospay", 20110);
        ASSERT_TRUE(ui::tap("recharge.tile.0"));
        EXPECT_TRUE(app.shows("StringThirdPartyPay_GenerateOrderFailed"));
        EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
        ASSERT_EVENTUALLY(app.server.count("/api/ios/info") == lists + 1);
        // The path alone does not say what was asked for; the method parameter shows that it was
        // the price list.
        EXPECT_EQ(app.server.last("/api/ios/info").param("method"), "priceList");
        EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Active) << "WeChat stays closed";
        step(2500ms);
    }
    PlatformStore::setPaymentsAllowed(false);
    Panel panel(app, PLVRechargeChannel::AppStore);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    EXPECT_TRUE(app.shows("StringRechargePageRechargFailureAppStoreCannotPayment"));
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageConnectingApple")));
    EXPECT_FALSE(ui::isShown("store.sheet"));
    EXPECT_EQ(app.analyticsEvents(80015).size(), 1);
    // An empty list right after the tap could just mean that the result is still on its way.
    // Letting three seconds pass gives the claim that nothing is reported some weight.
    step(3s);
    EXPECT_TRUE(panel.buyer.results.isEmpty());
    // A static switch of the store, which would otherwise stay off for the tests that follow in
    // the same process.
    PlatformStore::setPaymentsAllowed(true);
}

// One panel goes through cancel, purchase, and purchase with an unreadable balance. The results
// are not cleared in between, so the list grows from one to three and its last entry belongs to
// the latest tap.
TEST(RechargePanelJourney, TheStoreSheetCancelledFailsAndASecondTapPaysOnce) {
    App app;
    app.launch();
    Panel panel(app, PLVRechargeChannel::AppStore);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    EXPECT_TRUE(app.shows("StringRechargePageConnectingApple"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringCommonCancel"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargFailureTitle"));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    EXPECT_TRUE(panel.panel && panel.panel->isShown()) << "the panel stays";

    // Read after the cancelled attempt, so the comparison below covers the second tap alone.
    const qint64 before = serverBalance(app.server, "9001");
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargeAddShudou"));
    ASSERT_TRUE(waitFor([&] { return panel.buyer.results.size() == 2; }));
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::Success);
    EXPECT_EQ(serverBalance(app.server, "9001"), before + kSixYuanHundredths);
    // The balance shows how much arrived, this shows from how many receipts. The cancelled sheet
    // must not have left one behind.
    EXPECT_EQ(creditedReceipts(app.server), 1);

    // Credited, but the balance cannot be read afterwards: the screen below is told to look again.
    app.server.fail(kBalance, 500, 10);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_EVENTUALLY(panel.buyer.results.size() == 3);
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::BalanceStale);
    // The second receipt proves that the payment itself went through; only the reading of the
    // balance failed. That is why the result is a stale balance and not a failure.
    EXPECT_EQ(creditedReceipts(app.server), 2);
    app.server.clearScripts();

    // The help link in the small print opens the rules; elsewhere the notice is only text.
    auto* notice = ui::find<Label>("recharge.notice.one");
    ASSERT_TRUE(notice);
    const QString text = notice->text();
    const QString link = localized("StringRechargePageJumpHelp");
    const QRectF frame = notice->screenFrame();
    // Four units in from the left edge and at mid height, which must lie outside the link, so no
    // page may open.
    ui::tapAt({frame.left() + 4, frame.center().y()});
    step(1s);
    EXPECT_FALSE(app.topScreen<PLVPublicWebViewController>());
    // The text before the link is measured in the label's own font, and 8 more units lead into the
    // link. If 40 characters stand before it and take 200 units, the tap lands 208 from the left.
    // This holds only while the link begins on the first line.
    const double linkX = textSize(text.left(text.indexOf(link)), notice->font()).width() + 8;
    // Half the font size plus one below the top edge aims at the first line; the centre of the
    // frame would miss it when the notice wraps.
    ui::tapAt({frame.left() + linkX, frame.top() + notice->font().pointSizeF() / 2 + 1});
    ASSERT_EVENTUALLY(app.topScreen<PLVPublicWebViewController>());
    EXPECT_TRUE(ui::waitForView(link));
}

// After the store has charged, the beans are owed: a failed receipt check says so, and a lost identity leads to the
// kept receipt after the login, never to a second payment.
TEST(RechargePanelJourney, AfterTheStoreChargedTheReaderIsToldAndIsNeverChargedTwice) {
    App app;
    const QString phone = "13800138000";
    const QString userId = app.server.addAccount(phone, "abc123");
    app.launch();
    app.server.logIn(phone, "abc123");
    Panel panel(app, PLVRechargeChannel::AppStore);

    replyStatus(app.server, kReceiptCheck, 20113);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(ui::waitForView("recharge.beans.not.added"));
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageAddShudouFailureTitle")));
    ui::settle();
    ui::screenshot("recharge-beans-not-added");
    ui::tap(localized("StringConfirm"));
    // The kept receipt is credited on the way back to the app.
    LifeCycle::enterBackground();
    // The return to the front starts the sending of kept receipts. The refusal was scripted for
    // one check, so this attempt gets through and the store of receipts becomes empty.
    LifeCycle::enterForeground();
    ASSERT_EVENTUALLY(storedReceipts().isEmpty());
    EXPECT_EQ(creditedReceipts(app.server), 1);

    panel.buyer.results.clear();
    // The first purchase is already in this count, so the later sheets + 1 stands for the second
    // tap alone, login and resent receipt included.
    const int sheets = app.server.count("/sandbox/purchases/charge");
    replyStatus(app.server, kReceiptCheck, 20002);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("login.userName");
    // The field may already hold a name, and typing would add to it; it is emptied first.
    ui::find<TextField>("login.userName")->setText({});
    ui::type(phone);
    ui::tap("login.password");
    ui::type("abc123");
    ui::tap("login.button");
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    // The beans come through the kept receipt after the login and not through the attempt that the
    // panel was following, so the screen below is asked to look again.
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::BalanceStale});
    ASSERT_EVENTUALLY(storedReceipts().isEmpty());
    EXPECT_EQ(creditedReceipts(app.server), 2);
    EXPECT_EQ(app.server.count("/sandbox/purchases/charge"), sheets + 1) << "one payment for one tap";
    // Two taps and two credited receipts: the starting amount plus two offers. A receipt credited
    // twice would show here as a third.
    EXPECT_EQ(serverBalance(app.server, userId), kStartingHundredths + 2 * kSixYuanHundredths);
}

// An order refused for the identity asks for a login: the same reader orders the same offer again, another reader
// hands the panel back, and a closed login gives up.
TEST(RechargePanelJourney, AnOrderRefusedForTheIdentityLogsInAgain) {
    App app;
    const QString phone = "13800138000";
    const QString other = "13900139000";
    app.server.addAccount(phone, "abc123");
    app.server.addAccount(other, "abc123");
    app.launch();
    app.server.logIn(phone, "abc123");
    Panel panel(app, PLVRechargeChannel::WechatPay);
    // The ASSERT inside returns from the lambda only, not from the test, which needs the lambda to
    // return void. A missing login screen therefore fails the test, but the lines after the call
    // still run.
    const auto logInAs = [&](const QString& who) {
        ASSERT_TRUE(ui::waitForView("login.userName"));
        ui::settle();
        ui::tap("login.userName");
        ui::find<TextField>("login.userName")->setText({});
        ui::type(who);
        ui::tap("login.password");
        ui::type("abc123");
        ui::tap("login.button");
    };
    const QString order = "/api/ios/wxiospay";
    // The last argument makes the refusal hold for two orders: the first tap's and the one
    // repeated after the login. The second refusal is what brings up the login again for the other
    // reader.
    replyStatus(app.server, order, 20002, {}, 2);
    ASSERT_TRUE(ui::tap("recharge.tile.1"));
    logInAs(phone);
    ASSERT_EVENTUALLY(app.server.count(order) == 2);
    const QList<server::Request> orders = app.server.received(order);
    // The repeated order must name the offer of the first. Only the item is compared, not the
    // whole body.
    EXPECT_EQ(unscrambledBody(app.server, orders[1])["itemId"], unscrambledBody(app.server, orders[0])["itemId"]);
    EXPECT_TRUE(panel.buyer.results.isEmpty());

    logInAs(other);
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::UserChanged});
    // Still the two refused orders of the first reader. The change of account must end the attempt
    // before a third goes out.
    EXPECT_EQ(app.server.count(order), 2) << "nothing is ordered for the other reader";

    panel.buyer.results.clear();
    replyStatus(app.server, order, 20002);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    // Two from before and one from this tap: closing the login must not repeat the order.
    EXPECT_EQ(app.server.count(order), 3);
}

// The same uncredited payment as above, but entered from a purchase with all channels on offer.
// The result has to travel through the recharge panel back to the purchase panel, which must not
// buy while the beans are unproven.
TEST(RechargePanelJourney, TolvexChosenAmongThreeChannelsPaidButNotCreditedReturnsToThePanelWithItsNotice) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    app.server.site()->payments().setOutsideCredit({.when = Credit::When::Never});
    answerWith("success");
    Shop* shop = openShortPanel(app, 1230);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    ui::screenshot("recharge-chooser-from-purchase");
    ASSERT_TRUE(ui::tap("recharge.method.2"));
    ASSERT_TRUE(ui::waitForView("recharge.panel"));
    ui::settle();
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_EVENTUALLY(!shop->recharges.isEmpty());
    EXPECT_EQ(shop->recharges, QList<PLVRechargeResult>{PLVRechargeResult::BalanceStale});
    ASSERT_TRUE(ui::waitForView("purchase.notice")) << "the purchase panel says the beans may take a moment";
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 0);
    // The chooser's third entry is known only by its number; the order arriving at this path shows
    // that it leads to Tolvex.
    EXPECT_EQ(app.server.count("/api/ios/vrniospay"), 1);
}

// The purchase is started once by hand and finished by the app after the recharge. Hence two
// purchase results, one for the shortage and one for the chapter, but a single request to buy.
TEST(RechargePanelJourney, AShortBalanceRechargesInTheStoreAndThenBuysByItself) {
    App app;
    app.launch();
    // The store alone, as before the outside channels are released.
    app.server.deliverSwitch("isRelease", false);
    Shop* shop = openShortPanel(app, 1230);
    ASSERT_TRUE(shop);
    // Copied before anything is tapped, so the chapter bought at the end is compared with the one
    // first asked for.
    const QString chapter = shop->chapterId;
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.panel"));
    ui::settle();
    ui::screenshot("recharge-panel-from-purchase");
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 0) << "nothing is bought while the beans are short";

    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_EVENTUALLY(shop->results.size() == 2);
    EXPECT_EQ(shop->recharges, QList<PLVRechargeResult>{PLVRechargeResult::Success});
    // The parentheses are needed: the macro would otherwise split its arguments at the comma
    // between the braces.
    EXPECT_EQ(shop->results, (QList<PLVBuyResult>{PLVBuyResult::NeedRecharge, PLVBuyResult::Bought}));
    EXPECT_EQ(shop->chapters, QStringList{chapter});
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 1) << "one purchase at the server";
    EXPECT_EQ(creditedReceipts(app.server), 1);
    // The chapter costs 2000 and 1230 are there, so 770 are missing. The recharge is added and the
    // price taken off once; a second purchase would leave the balance 2000 lower.
    EXPECT_EQ(serverBalance(app.server, "9001"), 1230 + kSixYuanHundredths - 2000);
}

// A hostile answer to the WeChat order: the reader is told, WeChat is not opened, nothing is credited, and the next
// tap orders and pays once.
struct HostileOrder {
    const char* name;
    // Called after the panel has opened, so the fault meets the order and not the requests of the
    // opening.
    std::function<void(TestServer&)> breakIt;
    Duration silence{0}; // how long the app waits for an answer that does not come
};

class HostileWeChatOrder : public testing::TestWithParam<HostileOrder> {};

// The failing tap and the good one share a panel, so anything the first leaves behind, such as a
// busy flag or an open alert, would stop the second.
TEST_P(HostileWeChatOrder, IsToldAndTheNextTapPaysOnce) {
    const QString order = "/api/ios/wxiospay";
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({.hundredthsPerYuan = 100});
    setServerBalance(app, 1000);
    Panel panel(app, PLVRechargeChannel::WechatPay);
    GetParam().breakIt(app.server);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    // Zero for most rows, where the answer or the break comes by itself. For the held answer 31
    // seconds pass, so that the app's own wait runs out and ends the attempt.
    step(GetParam().silence);
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    EXPECT_FALSE(ui::isShown("wechat.pay.sheet"));
    EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Active) << "WeChat stays closed";
    EXPECT_FALSE(ui::isShown("recharge.recharging"));
    // The held answer is let go only now, long after the app gave up. The seconds below give it
    // time to arrive, and the balance of 1000 shows that the late order was not taken up.
    app.server.release(order);
    app.server.clearScripts();
    step(3s);
    settle();
    EXPECT_EQ(serverBalance(app.server, "9001"), 1000);

    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    ui::tap(localized("StringSocialPayConfirm"));
    ASSERT_EVENTUALLY(panel.buyer.results.size() == 2);
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::Success);
    // One payment of 600 on top of 1000. Had the failed order been paid as well, 2200 would stand
    // here.
    EXPECT_EQ(serverBalance(app.server, "9001"), 1600);
}

// The function at the end makes the row's name part of the test's name. GoogleTest takes only
// letters, digits and underscores there and needs the names to differ, which a new row has to
// respect.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileWeChatOrder,
    testing::Values(
        HostileOrder{"ServerError", [](TestServer& server) { server.fail("/api/ios/wxiospay", 500); }},
        HostileOrder{"Nothing", [](TestServer& server) { server.reply("/api/ios/wxiospay", server::Response{}); }},
        HostileOrder{"Garbage",
                     [](TestServer& server) {
                         // The body is announced as JSON but cannot be parsed as such, so a check
                         // of the status or the content type alone would let it pass. The
                         // character after the second escape is no hex digit, which is what ends
                         // that escape.
                         server.reply("/api/ios/wxiospay", server::Response::bytes("\xff\xfe<{\"", "application/json"));
                     }},
        HostileOrder{"CutConnection", [](TestServer& server) { server.cut("/api/ios/wxiospay", 5); }},
        HostileOrder{"HeldUntilTheWaitEnds", [](TestServer& server) { server.hold("/api/ios/wxiospay"); }, 31s}),
    [](const testing::TestParamInfo<HostileOrder>& info) { return std::string(info.param.name); });

// A hostile answer to the Tolvex order: the panel says why, Tolvex stays closed, nothing is paid, and the next tap pays
// and is credited once.
class HostileTolvexOrder : public testing::TestWithParam<hostile::Row> {};

// The verdict is set to success before the fault is placed, so a wrongly opened Tolvex would pay
// at once and the balance of 1000 would give it away.
TEST_P(HostileTolvexOrder, IsToldAndTheNextTapPaysOnce) {
    const QString order = "/api/ios/vrniospay";
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({.hundredthsPerYuan = 100});
    answerWith("success");
    setServerBalance(app, 1000);
    Panel panel(app, PLVRechargeChannel::Tolvex);
    // The fault covers one order only. Placed after the opening, it is met by the tap that
    // follows.
    GetParam().fault.inflict(app.server, order, 1);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    // On a miss the message lists the texts then on screen, which tells a wrong wording from no
    // message at all.
    EXPECT_TRUE(hostile::isTold(GetParam())) << ui::visibleTexts().join(", ").toStdString();
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    EXPECT_FALSE(ui::isShown("tolvex.sheet"));
    EXPECT_FALSE(ui::isShown("recharge.recharging"));
    hostile::heal(app.server, order);
    EXPECT_EQ(serverBalance(app.server, "9001"), 1000);

    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    // No sheet has to be confirmed here, as the scripted outcome answers for the reader.
    ASSERT_EVENTUALLY(panel.buyer.results.size() == 2);
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::Success);
    EXPECT_EQ(serverBalance(app.server, "9001"), 1600);
}

// Each row joins a fault with the texts that belong to it. A refusal by an unknown status is built
// here from replyStatus with the path and the count handed in, so it is placed like the ready-made
// faults.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileTolvexOrder,
    testing::Values(
        hostile::Row{hostile::kServerError, {"StringThirdPartyPay_GenerateOrderFailed"}},
        hostile::Row{hostile::kNothing, {"StringThirdPartyPay_GenerateOrderFailed"}},
        hostile::Row{hostile::kGarbage, {"StringThirdPartyPay_GenerateOrderFailed"}},
        hostile::Row{hostile::kCut, {"StringToastNotReachableError", "StringThirdPartyPay_GenerateOrderFailed"}},
        hostile::Row{{"UnknownState", [](TestServer& s, const QString& p, int n) { replyStatus(s, p, 99999, {}, n); }},
                     {"StringThirdPartyPay_GenerateOrderFailed"}},
        hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}}),
    hostile::rowName);

// A hostile answer of the store to the product behind a tile: nothing is charged, the connecting notice goes and the
// reader is told, and the next tap pays once.
class HostileStoreProducts : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileStoreProducts, IsToldAndTheNextTapPaysOnce) {
    const QString products = "/sandbox/purchases/products";
    App app;
    app.launch();
    const qint64 before = serverBalance(app.server, "9001");
    Panel panel(app, PLVRechargeChannel::AppStore);
    // The fault stays until it is healed, so the outcome does not depend on how many times the app
    // asks for the product before it gives up.
    GetParam().fault.inflict(app.server, products, TestServer::kAlways);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    EXPECT_TRUE(hostile::isTold(GetParam())) << ui::visibleTexts().join(", ").toStdString();
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    hostile::heal(app.server, products);
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageConnectingApple")));
    EXPECT_FALSE(ui::isShown("store.sheet"));
    // The charge count is the firm proof that no money moved; a sheet that is not visible now
    // could have been shown and closed before.
    EXPECT_EQ(app.server.count("/sandbox/purchases/charge"), 0);

    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_EVENTUALLY(panel.buyer.results.size() == 2);
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::Success);
    EXPECT_EQ(serverBalance(app.server, "9001"), before + kSixYuanHundredths);
}

// All faults end in the same text: at this stage nothing has been charged, so the reader need not
// be told about late beans.
INSTANTIATE_TEST_SUITE_P(Faults, HostileStoreProducts,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kNothing, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kGarbage, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kCut, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kTrickle, {"StringToastNotReachableError"}}),
                         hostile::rowName);

// A hostile answer to the receipt check after the store has charged: the panel is free again and says why, the kept
// receipt is credited once when the app comes back to the front, and the next tap pays and is credited once.
class HostileStoreReceipt : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileStoreReceipt, IsToldAndTheReceiptIsCreditedOnce) {
    App app;
    app.launch();
    const qint64 before = serverBalance(app.server, "9001");
    Panel panel(app, PLVRechargeChannel::AppStore);
    // Only the first check is spoiled. The receipt is already paid for at that point and has to
    // survive the failure in the app's store of receipts.
    GetParam().fault.inflict(app.server, kReceiptCheck, 1);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    EXPECT_TRUE(hostile::isTold(GetParam())) << ui::visibleTexts().join(", ").toStdString();
    ASSERT_EVENTUALLY(!panel.buyer.results.isEmpty());
    EXPECT_EQ(panel.buyer.results, QList<PLVRechargeResult>{PLVRechargeResult::Failed});
    step(3s);
    settle();
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageRechargeAddShudou"))) << "no spinner stays";
    EXPECT_TRUE(panel.panel && panel.panel->isShown());
    // Not every fault ends in this alert. Where it does stand, it has to be confirmed first, or it
    // would lie over the tile tapped later.
    if (ui::isShown("recharge.beans.not.added"))
        ASSERT_TRUE(ui::tap(localized("StringConfirm")));

    hostile::heal(app.server, kReceiptCheck);
    LifeCycle::enterBackground();
    step(1s);
    LifeCycle::enterForeground();
    // An empty store alone could also mean that the receipt was thrown away; the two checks below
    // show that it was credited, and once only.
    ASSERT_EVENTUALLY(storedReceipts().isEmpty());
    EXPECT_EQ(creditedReceipts(app.server), 1);
    EXPECT_EQ(serverBalance(app.server, "9001"), before + kSixYuanHundredths);

    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    // The kept receipt credited on the return adds no result of its own, so the second entry comes
    // from this tap.
    ASSERT_EVENTUALLY(panel.buyer.results.size() == 2);
    EXPECT_EQ(panel.buyer.results.last(), PLVRechargeResult::Success);
    EXPECT_EQ(creditedReceipts(app.server), 2);
    // Two payments and two credits. If the first receipt were sent again with the second, three
    // amounts would show.
    EXPECT_EQ(serverBalance(app.server, "9001"), before + 2 * kSixYuanHundredths);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileStoreReceipt,
    // Charged but not credited: the reader is told that the beans are late, or that the server could not be reached.
    testing::Values(
        hostile::Row{hostile::kServerError, {"StringRechargePageAddShudouFailureTitle"}},
        hostile::Row{hostile::kNothing, {"StringRechargePageAddShudouFailureTitle"}},
        hostile::Row{hostile::kGarbage, {"StringRechargePageAddShudouFailureTitle"}},
        hostile::Row{hostile::kCut, {"StringToastNotReachableError", "StringRechargePageAddShudouFailureTitle"}},
        hostile::Row{{"UnknownState", [](TestServer& s, const QString& p, int n) { replyStatus(s, p, 99999, {}, n); }},
                     {"StringRechargePageAddShudouFailureTitle"}},
        hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}}),
    hostile::rowName);

// On the narrowest phone, in both languages, the price and the beans of every offer show whole inside its tile.
class RechargePanelLook : public testing::TestWithParam<Language> {};

TEST_P(RechargePanelLook, FitsTheNarrowestPhone) {
    // Screen size and language are set before the App exists, so the launch and the panel's layout
    // already go by them.
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(GetParam());
    App app;
    app.launch();
    Panel panel(app, PLVRechargeChannel::WechatPay);
    ui::screenshot(QString("recharge-panel-320-%1").arg(GetParam() == Language::English ? "en" : "zh"));
    const QString tileName = "recharge.tile.";
    const QList<View*> tiles = ui::findAll(
        [&](View* view) {
            // Parts inside a tile share its prefix, as "recharge.tile.price" does, so the rest of
            // the name must be a number. After the 14 characters of the prefix, "recharge.tile.0"
            // leaves "0" and counts as a tile, while "price" does not convert and is passed over.
            bool numbered = false;
            view->objectName().mid(tileName.size()).toInt(&numbered);
            return view->objectName().startsWith(tileName) && numbered;
        },
        panel.panel->contentView());
    int lines = 0;
    for (View* tile : tiles) {
        for (const char* name : {"recharge.tile.price", "recharge.tile.beans"}) {
            auto* label = ui::find<Label>(name, tile);
            if (!label)
                continue;
            ++lines;
            // The label's box is brought into the tile's coordinates first; the two rectangles
            // have different origins and could not be compared otherwise.
            const QRectF inTile = label->mapRectToItem(tile, label->boundingRect());
            EXPECT_TRUE(tile->boundingRect().contains(inTile)) << label->text().toStdString();
            // The width the text would take without limits may exceed the label's by about a
            // quarter. A label 80 wide accepts up to 80.5 / 0.8, or about 100.6; beyond that the
            // text counts as not fitting. The half unit absorbs rounding.
            EXPECT_LE(label->sizeThatFits({1e9, 1e9}).width() * 0.8, label->width() + 0.5)
                << label->text().toStdString();
        }
    }
    // Missing labels are skipped in the loop, so without this count a panel with no tiles at all
    // would pass.
    EXPECT_EQ(lines, 12) << "six offers, each with its price and its beans";

    // The small print at the end of the offers: every notice whole inside the block.
    PLVRechargeView* grid = panel.panel->rechargeView();
    // Scrolls to the very end: content 700 high in a view of 400 gives an offset of 300. Content
    // shorter than the view would give a negative offset, which the maximum turns into 0.
    grid->setContentOffset({0, std::max(0.0, grid->contentSize().height() - grid->height())});
    ui::settle();
    ui::screenshot(QString("recharge-panel-notice-320-%1").arg(GetParam() == Language::English ? "en" : "zh"));
    View* notice = grid->noticeView();
    ASSERT_TRUE(notice);
    // Every part has to end at least 32 above the lower edge of the block, again with half a unit
    // for rounding. In a block 200 high the lowest permitted bottom is 168.5.
    for (View* part : notice->subviews())
        EXPECT_LE(part->bottom(), notice->height() - 32 + 0.5);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RechargePanelLook, testing::Values(Language::Chinese, Language::English));

} // namespace
} // namespace pelio::test
