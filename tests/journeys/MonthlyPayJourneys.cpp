#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyVipViewController.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Clock.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "server/Billing.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <csignal>

// A membership bought with money: the recharge on the store or on an outside channel comes first, and its beans buy
// the package. The local server counts what it got: one order, one credit, one purchase, whatever goes wrong between.
namespace pelio::test {
namespace {

using namespace payments;

constexpr auto kBuy = "/iosapi/month/buy";
constexpr auto kWechatOrder = "/api/ios/wxiospay";
const QString kUser = "9001";
const QString kIncluded = "700";
// A package of 6.5 yuan or 30 beans with three trial days; the store sells it as a product of its own.
const server::MonthlyPackage kPackage{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000, .probationDays = 3};
const QString kProduct = "com.pelio.monthly.6_5";

void setBalance(App& app, double beans) {
    payments::setBalance(app.server, kUser, std::llround(beans * 100));
}

// A reader with 10 beans (unless said otherwise) on the cover page of a book of the membership, in front of the
// purchase panel.
PLVMonthlyBuyViewController* openShortPanel(App& app, const server::MonthlyPackage& package = kPackage,
                                            double balance = 10) {
    app.server.site()->membership().setPackages({package});
    setBalance(app, balance);
    port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
    if (!waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) ||
        !page::waitFor("#join-monthly") || !page::tap("#join-monthly") ||
        !waitFor([] { return ui::isShown("monthly.chooser"); }))
        return nullptr;
    ui::settle();
    if (!ui::tap("monthly.package0") || !waitFor([] { return ui::isShown("monthly.panel"); }))
        return nullptr;
    ui::settle();
    for (QObject* child : app.topScreen<PLVBookCoverViewController>()->children()) {
        if (auto* flow = dynamic_cast<PLVMonthlyPurchaseFlow*>(child))
            return flow->buyPanel();
    }
    return nullptr;
}

// A released app whose reader logged in at the launch, in front of the purchase panel with 10 beans.
PLVMonthlyBuyViewController* launchLoggedInAtTheShortPanel(App& app) {
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    app.server.addAccount("13800138000", "abc123", "小明");
    app.server.logIn("13800138000", "abc123");
    // The launch's product lists share the methods' path.
    step(3s);
    return openShortPanel(app);
}

void approveInTheSheet() {
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
}

int receiptChecks(App& app) {
    const QList<server::Request> checks = app.server.received("/api/ios/iap");
    return static_cast<int>(std::ranges::count_if(
        checks, [](const server::Request& check) { return check.query.value("method") == "monthOrderCreate"; }));
}

void returnToTheForeground() {
    LifeCycle::enterBackground();
    step(1s);
    LifeCycle::enterForeground();
}

// What the server holds after the package was paid at the store once: one credit, one sale, a member, and nothing
// left in the app to settle.
void expectBoughtOnce(App& app) {
    EXPECT_EQ(creditedReceipts(app.server), 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    EXPECT_EQ(app.server.site()->membership().typeOf(kUser, Clock::secondsSinceEpoch()), 1);
    // 10 beans, 650 from the store, 30 for the package.
    EXPECT_EQ(serverBalance(app.server, kUser), 63000);
    // On the reader's bill: the store's recharge, then the package it bought, each once.
    const QJsonArray bill = server::billOf(app.server.site()->store(), kUser);
    ASSERT_EQ(bill.size(), 2);
    EXPECT_EQ(bill[0]["kind"], "membership");
    EXPECT_DOUBLE_EQ(bill[0]["beans"].toDouble(), -30);
    EXPECT_EQ(bill[1]["kind"], "recharge");
    EXPECT_EQ(bill[1]["channel"], "store");
    EXPECT_DOUBLE_EQ(bill[1]["beans"].toDouble(), 650);
    EXPECT_EQ(app.server.count(kBuy), 0) << "the store's own purchase buys the package";
    EXPECT_TRUE(storedReceipts().isEmpty());
}

TEST(MonthlyPayJourney, TheStoreAloneRechargesBuysThePackageOnceAndShowsTheTrialDays) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.site()->membership().setPackages({kPackage});
    setBalance(app, 10);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.vip"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyVipViewController>() != nullptr; }));
    ui::settle();
    ASSERT_TRUE(ui::tap("vip.pay"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    ui::settle();
    ASSERT_TRUE(ui::tap("monthly.package0"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();

    // The member books open at once, and the trial days follow a moment later.
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    EXPECT_FALSE(ui::find("monthlyGrant.card"));
    step(PLVMonthlyVipViewController::kProbationDelay - 100ms);
    EXPECT_FALSE(ui::find("monthlyGrant.card"));
    step(150ms);
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-grant");
    auto* head = ui::find<ImageView>("monthlyGrant.head");
    ASSERT_TRUE(head);
    EXPECT_EQ(pictureName(head->image()), "given_head_3");

    ASSERT_EQ(receiptChecks(app), 1);
    const QJsonObject check = unscrambledBody(app.server, app.server.last("/api/ios/iap"));
    EXPECT_EQ(check["price"], "6.50");
    EXPECT_EQ(check["productId"], kProduct);
    EXPECT_EQ(check["month"], "1");
    EXPECT_EQ(check["monthlyAutoRenewSwitch"], "2") << "a store recharge without the outside channels";
    expectBoughtOnce(app);
    EXPECT_TRUE(waitFor([] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));

    // The card counts the three days and names the new end of the membership.
    auto* days = ui::find<Label>("monthlyGrant.days");
    ASSERT_TRUE(days);
    const QString phrase = localized("StringMonthlyGivenProbation") + "3" + localized("StringMonthlyGivenDayCount");
    EXPECT_EQ(days->text(),
              localized("StringMonthlyProbation1") + " " + phrase + " " + localized("StringMonthlyProbation2"));
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyProbationTitle")));
    EXPECT_EQ(ui::find<Label>("monthlyGrant.expiry")->text(),
              localized("StringMonthlyProbation3") + " " + PLVUserManager::sharedInstance().user().expiredTimeStr());
    ASSERT_TRUE(ui::tap("monthlyGrant.ok"));
    EXPECT_TRUE(waitFor([] { return !ui::find("monthlyGrant.card"); })) << "the card goes and frees itself";
}

// The store refuses, the reader cancels, or the package has no product at its price: each says why and leaves the
// panel ready, and the purchase that finally goes through is the only one.
TEST(MonthlyPayJourney, StoreRefusalsSayWhyAndLeaveThePanelReady) {
    App app;
    app.launch();
    const auto priceLists = [&] {
        const QList<server::Request> asked = app.server.received("/api/ios/info");
        return std::ranges::count_if(asked,
                                     [](const server::Request& r) { return r.query.value("method") == "priceList"; });
    };
    const auto readyAgain = [&](PLVMonthlyBuyViewController* panel) {
        return waitFor([&] { return !panel->isBuying() && panel->buttonState() == ButtonState::Recharge; });
    };

    // No product of 7.77 yuan: nothing is charged, and without the outside channels no product list is fetched.
    server::MonthlyPackage odd = kPackage;
    odd.moneyHundredths = 777;
    PLVMonthlyBuyViewController* panel = openShortPanel(app, odd);
    ASSERT_TRUE(panel);
    const auto lists = priceLists();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyBuyFailure"));
    EXPECT_TRUE(readyAgain(panel));
    EXPECT_EQ(priceLists(), lists);
    EXPECT_FALSE(ui::isShown("store.sheet"));
    ui::tapAt(QPointF(180, 100));
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();

    panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    PlatformStore::setPaymentsAllowed(false);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    step(900ms);
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageRechargFailureAppStoreCannotPayment")));
    EXPECT_TRUE(app.shows("StringRechargePageRechargFailureAppStoreCannotPayment"));
    EXPECT_TRUE(readyAgain(panel));
    PlatformStore::setPaymentsAllowed(true);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringCommonCancel"));
    EXPECT_TRUE(app.shows("StringMonthlyBuyFailure"));
    EXPECT_TRUE(readyAgain(panel));
    const QList<QJsonObject> failures = app.analyticsEvents(140013);
    ASSERT_FALSE(failures.isEmpty()) << "a failed money purchase of a reader who never was a member";
    EXPECT_FALSE(failures.last()["attributes"]["resultCode"].toString().isEmpty());

    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    expectBoughtOnce(app);
    EXPECT_EQ(app.analyticsEvents(140004).size(), 1);
    EXPECT_EQ(app.server.count("/sandbox/purchases/charge"), 1);
}

// Each refusal of a purchase with beans says why a moment later, repairs what it names, and leaves the panel ready.
TEST(MonthlyPayJourney, EachRefusedPurchaseSaysWhyAndRepairsThePanel) {
    App app;
    app.launch();
    app.server.site()->membership().setCoupons(kUser, {{112, 500, Clock::secondsSinceEpoch() + 86400}});
    PLVMonthlyBuyViewController* panel = openShortPanel(app, kPackage, 100);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->coupon());
    EXPECT_EQ(panel->buttonState(), ButtonState::Buy);
    struct Case {
        QJsonObject reply;
        const char* toast;
    };
    const QList<Case> cases{
        {{{"state", 410}}, "StringPruchaseAccountFreeze"},
        {{{"state", 401}}, "StringMonthlyBuyFailure"},
        {{{"state", 446}}, "StringPruchaseCouponAlreadyUsed"},
        {{{"state", 407}, {"data", QJsonObject{{"userInfo", QJsonObject{{"balance", "3.5"}}}}}},
         "StringToastBalanceShortage"},
    };
    for (const Case& c : cases) {
        app.server.replyScrambled(kBuy, c.reply);
        if (c.reply["state"] == 446)
            app.server.site()->membership().setCoupons(kUser, {});
        const int buys = app.server.count(kBuy);
        ASSERT_TRUE(ui::tap("purchase.buy")) << c.toast;
        ASSERT_TRUE(waitFor([&] { return app.server.count(kBuy) == buys + 1; }));
        step(500ms);
        EXPECT_FALSE(ui::isShown(localized(c.toast))) << "not before the button is free: " << c.toast;
        EXPECT_TRUE(app.shows(c.toast));
        EXPECT_TRUE(waitFor([&] { return !panel->isBuying(); })) << c.toast;
        EXPECT_TRUE(ui::isShown("monthly.panel")) << c.toast;
        if (c.reply["state"] == 446)
            EXPECT_TRUE(waitFor([&] { return !panel->coupon(); })) << "the spent coupon is gone";
        step(2s);
    }
    // The short balance is the one the server counts now, and the panel offers a recharge for it.
    EXPECT_EQ(std::llround(PLVUserManager::sharedInstance().wallet().balance() * 100), 350);
    EXPECT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Recharge; }));
    EXPECT_EQ(app.server.site()->membership().soldCount(), 0);
}

// The pop-up on its own: no days show nothing and answer at once; the head picture counts one to five days; at night
// the card takes the night colours, and the days stand out wherever the leading words end.
TEST(MonthlyPayJourney, TheTrialCardCountsItsDaysAndShowsNothingWithoutThem) {
    setLanguage(Language::English);
    App app;
    app.launch();
    int answered = 0;
    PLVMonthlyShowController::autoShowAlertForProbation(0, 800ms, false, [&] { ++answered; });
    step(700ms);
    EXPECT_EQ(answered, 0) << "after the delay, not before";
    step(200ms);
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(ui::find("monthlyGrant.card"));
    for (const auto& [days, icon] : {std::pair{-3, 1}, {1, 1}, {3, 3}, {5, 5}, {30, 5}})
        EXPECT_EQ(PLVMonthlyShowController::iconNameFor(days), QString("given_head_%1").arg(icon)) << days;

    PLVUserManager::sharedInstance().user().expiredTime = static_cast<double>(Clock::secondsSinceEpoch() + 30 * 86400);
    PLVMonthlyShowController::autoShowAlertForProbation(30, Duration::zero(), true, [&] { ++answered; });
    EXPECT_FALSE(ui::find("monthlyGrant.card")) << "never inside the call";
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-grant-night");
    auto* days = ui::find<Label>("monthlyGrant.days");
    ASSERT_TRUE(days);
    const QString phrase = localized("StringMonthlyGivenProbation") + "30" + localized("StringMonthlyGivenDayCount");
    const QString lead = localized("StringMonthlyProbation1");
    EXPECT_EQ(days->text(), lead + " " + phrase + " " + localized("StringMonthlyProbation2"));
    EXPECT_EQ(days->textColor(), QColor("#b3b3b3"));
    ASSERT_EQ(days->styledText().runs.size(), 1);
    const TextRun& run = days->styledText().runs.first();
    EXPECT_EQ(days->text().mid(run.start, run.length), " " + phrase + " ");
    EXPECT_EQ(run.color, QColor("#197e60"));
    auto* ok = ui::find<PLVPopSpringButton>("monthlyGrant.ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->backgroundColor(), QColor("#197e60"));
    EXPECT_EQ(ok->titleColor(), QColor("#b3b3b3"));
    ASSERT_TRUE(ui::tap("monthlyGrant.ok"));
    EXPECT_EQ(answered, 2) << "the handler runs as the card starts to leave";
}

TEST(MonthlyPayJourney, ThreeChannelsAreOfferedAndTheWeChatBeansBuyThePackage) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-channels");
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseSelectRechargeMethod")));
    EXPECT_TRUE(panel->isBuying()) << "the purchase waits for the choice";
    EXPECT_EQ(app.analyticsEvents(140047).size(), 1);
    EXPECT_EQ(app.analyticsEvents(70011).size(), 1) << "a chooser with the outside channels is counted";
    EXPECT_TRUE(app.analyticsEvents(70012).isEmpty());

    ASSERT_TRUE(ui::tap("recharge.method.1"));
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    ASSERT_EQ(app.server.count(kWechatOrder), 1);
    const QJsonObject order = unscrambledBody(app.server, app.server.last(kWechatOrder));
    EXPECT_EQ(order["partnerid"], "pl_month");
    EXPECT_EQ(order["itemId"], "6.5");
    step(PLVMonthlyBuyViewController::kRechargingAlertDelay + 50ms);
    EXPECT_TRUE(ui::isShown("monthly.recharging")) << "waiting for the reader on the way back";

    ui::tap(localized("StringSocialPayConfirm"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    ASSERT_EQ(app.server.count(kBuy), 1);
    const server::Request buy = app.server.last(kBuy);
    EXPECT_FALSE(buy.params.contains("beanId")) << "no coupon is spent on paid beans";
    EXPECT_EQ(buy.param("price"), "30.0");
    EXPECT_EQ(buy.param("monthlyAutoRenewSwitch"), "1");
    EXPECT_EQ(app.server.count(kWechatOrder), 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    EXPECT_EQ(serverBalance(app.server, kUser), 63000);
    EXPECT_TRUE(waitFor([] { return !ui::isShown("monthly.recharging"); }));
    EXPECT_TRUE(waitFor([] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));
}

// One method offered is the channel itself, with no chooser; a method the app does not know is refused before anything
// is charged; and a list refused for the login asks for it and, for the same reader, is fetched again at once.
TEST(MonthlyPayJourney, ASingleOfferedMethodIsTheChannelAndARefusedListAsksForTheLogin) {
    App app;
    PLVMonthlyBuyViewController* panel = launchLoggedInAtTheShortPanel(app);
    ASSERT_TRUE(panel);
    const QString methods = "/api/ios/info";
    const auto methodLists = [&] {
        return std::ranges::count_if(app.server.received(methods), [](const server::Request& request) {
            return request.query.value("method") == "rechargeList";
        });
    };
    const auto offerOnly = [&](const char* modeId) {
        replyStatus(app.server, methods, 200,
                    {{"payModes", QJsonArray{QJsonObject{{"name", "pay"}, {"modeId", modeId}}}}});
    };

    offerOnly("-1");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
    step(300ms);
    ui::screenshot("monthly-methods-refused");
    EXPECT_TRUE(waitFor([&] { return !panel->isBuying() && panel->buttonState() == ButtonState::Recharge; }));
    EXPECT_FALSE(ui::find("recharge.method.0"));
    EXPECT_FALSE(ui::isShown("store.sheet"));
    EXPECT_EQ(app.server.count(kWechatOrder), 0);
    step(2s);

    replyStatus(app.server, methods, 20002);
    const auto lists = methodLists();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    EXPECT_FALSE(panel->isBuying()) << "the panel is free while the reader logs in";
    offerOnly("4");
    for (const auto& [field, value] : {std::pair{"login.userName", "13800138000"}, {"login.password", "abc123"}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ASSERT_TRUE(ui::tap("login.button"));
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_EQ(methodLists(), lists + 2);
    EXPECT_FALSE(ui::find("recharge.method.0")) << "one method needs no chooser";
    ASSERT_EQ(app.server.count(kWechatOrder), 1);
    EXPECT_EQ(unscrambledBody(app.server, app.server.last(kWechatOrder))["itemId"], "6.5");
    EXPECT_TRUE(panel->isBuying());
    EXPECT_EQ(app.analyticsEvents(140042).size(), 1);
}

// Before any recharge page has fetched the server's list, the chooser names the channels in the app's language too.
// A WeChat order that the payment server refuses ends the attempt with its reason: a login it no longer takes is asked
// for, and the same reader's purchase is placed again a moment later on the same channel; a payment cancelled in
// WeChat frees the panel; an item that the server does not know has the product lists fetched anew.
TEST(MonthlyPayJourney, ARefusedOrderAsksForTheLoginOrSaysWhyAndFreesThePanel) {
    App app;
    PLVMonthlyBuyViewController* panel = launchLoggedInAtTheShortPanel(app);
    ASSERT_TRUE(panel);
    const QString info = "/api/ios/info";
    const auto requestsOf = [&](const char* method) {
        return std::ranges::count_if(app.server.received(info), [method](const server::Request& request) {
            return request.query.value("method") == method;
        });
    };
    const auto offerWeChatOnly = [&] {
        replyStatus(app.server, info, 200, {{"payModes", QJsonArray{QJsonObject{{"name", "pay"}, {"modeId", "4"}}}}});
    };

    offerWeChatOnly();
    replyStatus(app.server, kWechatOrder, 20002);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    EXPECT_TRUE(panel->isBuying()) << "the purchase waits for the login";
    EXPECT_EQ(app.server.count(kWechatOrder), 1);
    const auto lists = requestsOf("rechargeList");
    for (const auto& [field, value] : {std::pair{"login.userName", "13800138000"}, {"login.password", "abc123"}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ASSERT_TRUE(ui::tap("login.button"));
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_EQ(app.server.count(kWechatOrder), 2);
    EXPECT_EQ(requestsOf("rechargeList"), lists) << "the channel is known already";
    EXPECT_TRUE(panel->isBuying());

    ASSERT_TRUE(ui::tap(ui::find(localized("StringCommonCancel"), ui::find("wechat.pay.sheet"))));
    EXPECT_TRUE(app.shows("StringThirdPartyPay_UserCancel"));
    EXPECT_TRUE(waitFor([&] { return !panel->isBuying() && panel->buttonState() == ButtonState::Recharge; }));
    step(2s);

    offerWeChatOnly();
    replyStatus(app.server, kWechatOrder, 20110);
    const auto priceLists = requestsOf("priceList");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringThirdPartyPay_GenerateOrderFailed"));
    EXPECT_TRUE(waitFor([&] { return !panel->isBuying(); }));
    EXPECT_TRUE(waitFor([&] { return requestsOf("priceList") == priceLists + 1; })) << "the lists are fetched anew";
    EXPECT_EQ(app.server.count(kWechatOrder), 3);
    EXPECT_EQ(app.server.count(kBuy), 0);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 0);
}

TEST(MonthlyPayJourney, TheChannelsAreNamedInEnglishForAnEnglishReader) {
    setLanguage(Language::English);
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    ui::screenshot("monthly-channels-en");
    EXPECT_TRUE(ui::isShown("WeChat" + localized("StringRechargeMethodNameSurfix")));
    static const QRegularExpression chinese("\\p{Han}");
    for (const QString& text : ui::visibleTexts())
        EXPECT_FALSE(text.contains(chinese)) << text.toStdString();
}

// Leaving the chooser by its back button, cancelling the login that a refused order asks for, or choosing while
// offline: each leaves a panel that is free and can be closed.
TEST(MonthlyPayJourney, BackOrOfflineFromTheChooserLeavesAPanelThatCloses) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    auto* flow = dynamic_cast<PLVMonthlyPurchaseFlow*>(panel->parent());
    ASSERT_TRUE(flow && flow->rechargeChooser());
    ASSERT_TRUE(ui::tap(ui::find("panelBack", flow->rechargeChooser()->view())));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    EXPECT_FALSE(panel->isBuying());
    EXPECT_EQ(panel->buttonState(), ButtonState::Recharge);

    // A WeChat order refused for the identity asks for a login; cancelling it frees the panel and retries nothing.
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    replyStatus(app.server, kWechatOrder, 20002);
    ASSERT_TRUE(ui::tap("recharge.method.1"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    port<Navigator>().mainNavViewController()->dismiss(false);
    ASSERT_TRUE(waitFor([&] { return !panel->isBuying(); }));
    step(1s);
    ui::settle();
    EXPECT_TRUE(ui::isShown("monthly.panel"));
    EXPECT_EQ(panel->buttonState(), ButtonState::Recharge);
    EXPECT_EQ(app.server.count(kWechatOrder), 1);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    Reachability::simulate(NetworkKind::None);
    ASSERT_TRUE(ui::tap("recharge.method.0"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    EXPECT_FALSE(panel->isBuying());
    EXPECT_EQ(panel->buttonState(), ButtonState::Recharge);
    ui::tapAt(QPointF(180, 100));
    EXPECT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); })) << "a tap outside still closes it";
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_EQ(app.server.count("/api/ios/iap"), 0);
    EXPECT_EQ(app.server.count(kWechatOrder), 1);
}

// Back from Tolvex, the reader says it is paid: the panel waits for those beans under its notice instead of offering a
// second recharge, and buys once they have come.
TEST(MonthlyPayJourney, ATolvexPaymentToldByTheReaderWaitsForItsBeansUnderTheNotice) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", "none");
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    ui::settle();
    ASSERT_TRUE(ui::tap("recharge.method.2"));
    ASSERT_TRUE(ui::waitForView("monthly.recharging"));
    EXPECT_TRUE(waitFor([] { return LifeCycle::state() == LifeCycle::State::Active; }));
    ui::settle();
    ASSERT_TRUE(ui::tap(localized("StringRechargePageRechargSuccessTitle")));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.notice"); }));
    ui::settle();
    ui::screenshot("monthly-panel-notice");
    EXPECT_FALSE(panel->isBuying());
    EXPECT_EQ(panel->buttonState(), ButtonState::CanNotBuy) << "no second recharge while the beans are on their way";
    EXPECT_EQ(panel->contentView()->height(),
              PLVMonthlyBuyViewController::kBeansHeight + PLVMonthlyBuyViewController::kNoticeHeight);
    EXPECT_EQ(app.analyticsEvents(140046).size(), 1);

    // The beans arrive; a refresh of the balance takes the notice away and the package is bought with them.
    app.server.site()->payments().credit(kUser, 65000);
    ASSERT_TRUE(ui::tap(ui::find("purchase.refresh", panel->contentView())));
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.notice"); }));
    ui::settle();
    EXPECT_EQ(panel->buttonState(), ButtonState::Buy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.count("/api/ios/vrniospay"), 1);
}

// Back from WeChat without a verdict, the alert asks the reader: cancel ends the attempt and frees the panel; "paid"
// keeps the purchase running while the balance is read, and the beans, once there, buy the package once.
TEST(MonthlyPayJourney, BackFromWeChatTheAlertEndsTheAttemptOrWaitsForTheBeans) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", "none");
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    const auto payByWeChat = [&] {
        ASSERT_TRUE(ui::tap("purchase.buy"));
        ASSERT_TRUE(ui::waitForView("recharge.method.1"));
        ui::settle();
        ASSERT_TRUE(ui::tap("recharge.method.1"));
        ASSERT_TRUE(ui::waitForView("monthly.recharging"));
        ASSERT_TRUE(waitFor([] { return LifeCycle::state() == LifeCycle::State::Active; }));
        ui::settle();
    };

    payByWeChat();
    ASSERT_TRUE(ui::tap(ui::find(localized("StringCommonCancel"), ui::find("monthly.recharging"))));
    EXPECT_EQ(app.analyticsEvents(140045).size(), 1) << "counted before the button is looked at";
    EXPECT_TRUE(waitFor([&] { return !panel->isBuying() && panel->buttonState() == ButtonState::Recharge; }));
    EXPECT_TRUE(ui::isShown("monthly.panel")) << "the panel stays, ready to buy again";
    step(2s);
    EXPECT_EQ(app.server.count(kBuy), 0);

    payByWeChat();
    ASSERT_TRUE(ui::tap(localized("StringRechargePageRechargSuccessTitle")));
    EXPECT_EQ(app.analyticsEvents(140045).size(), 2);
    EXPECT_TRUE(waitFor([] { return !ui::isShown("monthly.recharging"); }));
    EXPECT_TRUE(panel->isBuying()) << "the runner reads the balance until the beans are there";
    EXPECT_FALSE(ui::isShown("monthly.notice"));
    app.server.site()->payments().credit(kUser, 65000);
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.count(kWechatOrder), 2);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
}

// Paid at the store over a book page: when the server counts the book in, the trial days are the news at once; when
// only the offer did, the success alert names the book first, and any answer to it brings the days.
class StorePurchaseOverAPage : public testing::TestWithParam<bool> {};

TEST_P(StorePurchaseOverAPage, TellsTheTrialDaysOrFirstTheBookLeftOut) {
    const bool leftOut = GetParam();
    App app;
    app.launch();
    ASSERT_TRUE(openShortPanel(app));
    app.server.site()->library().find(kIncluded)->isMonthly = !leftOut;
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    if (leftOut) {
        ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
        EXPECT_TRUE(ui::findContaining(localized("StringMonthlyBuyBookNotMonthlySuffix")))
            << "the alert names the book";
        EXPECT_FALSE(ui::find("monthlyGrant.card"));
        ui::settle();
        ui::screenshot("monthly-page-book-left-out");
        ASSERT_TRUE(ui::tap(localized("StringToastKnown")));
    }
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    EXPECT_FALSE(ui::isShown(localized("StringMonthlyGotoMonthlyArea")));
    step(1s);
    ui::settle();
    ASSERT_TRUE(ui::tap("monthlyGrant.ok"));
    ASSERT_TRUE(waitFor([] { return !ui::find("monthlyGrant.card"); }));
    EXPECT_TRUE(app.topScreen<PLVBookCoverViewController>()) << "only the alert's first button opens the member books";
    EXPECT_EQ(app.analyticsEvents(140036).size(), 0);
    expectBoughtOnce(app);
}

INSTANTIATE_TEST_SUITE_P(MonthlyPayJourney, StorePurchaseOverAPage, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BookLeftOut" : "BookCountedIn";
                         });

// The server bought the package, and its answer never came: the panels go, and the kept receipt is settled on the
// next return without a second credit or purchase, also when another reader has logged in meanwhile.
class LostAnswer : public testing::TestWithParam<bool> {};

TEST_P(LostAnswer, IsSettledByTheKeptReceiptOnce) {
    App app;
    app.launch();
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    app.server.cut("/api/ios/iap", 0);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    EXPECT_EQ(storedReceipts().size(), 1);
    EXPECT_EQ(creditedReceipts(app.server), 1);
    if (GetParam()) {
        app.server.addAccount("13800000029", "secret29");
        app.server.logIn("13800000029", "secret29");
        ASSERT_NE(PLVUserManager::sharedInstance().userId(), kUser);
    }

    returnToTheForeground();
    ASSERT_TRUE(waitFor([&] { return storedReceipts().isEmpty(); }));
    settle();
    expectBoughtOnce(app);
}

INSTANTIATE_TEST_SUITE_P(MonthlyPayJourney, LostAnswer, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "AfterAnotherLogin" : "ForTheSameReader";
});

// The server is down when the store has been paid: the panels still go, the receipt waits in the app, and once the
// server is back the next return credits and buys once. No second store payment starts.
TEST(MonthlyPayJourney, AServerDownAfterTheStorePaidSettlesTheReceiptOnceItIsBack) {
    App app;
    app.launch();
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    app.server.fail("/api/ios/iap", 503, TestServer::kAlways);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    EXPECT_EQ(storedReceipts().size(), 1);
    EXPECT_EQ(creditedReceipts(app.server), 0);
    returnToTheForeground();
    settle();
    EXPECT_EQ(storedReceipts().size(), 1) << "kept while the server is down";

    app.server.clearScripts();
    returnToTheForeground();
    ASSERT_TRUE(waitFor([&] { return storedReceipts().isEmpty(); }));
    settle();
    expectBoughtOnce(app);
    EXPECT_EQ(PlatformStore::queue().size(), 0) << "no second store payment";
}

// The server did not take the reader's identity for the receipt: whoever logs in then, the receipt that the store
// was paid for is posted again, and it credits and buys once for the reader who paid. No second payment starts.
TEST(MonthlyPayJourney, AnIdentityRefusalAfterTheStorePaidPostsTheReceiptAgainAfterTheLogin) {
    App app;
    app.launch();
    const QString other = app.server.addAccount("13800000019", "secret19");
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    replyStatus(app.server, "/api/ios/iap", 20002);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    EXPECT_EQ(creditedReceipts(app.server), 0);
    for (const auto& [field, value] : {std::pair{"login.userName", "13800000019"}, {"login.password", "secret19"}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
    ASSERT_TRUE(waitFor([&] { return receiptChecks(app) == 2 && storedReceipts().isEmpty(); }));
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    EXPECT_EQ(PLVUserManager::sharedInstance().userId(), other);
    expectBoughtOnce(app);
    EXPECT_EQ(PlatformStore::queue().size(), 0) << "no second store payment";
    EXPECT_EQ(app.server.site()->membership().typeOf(other, Clock::secondsSinceEpoch()), 0);
}

// Killed after the server had bought the package and before its answer: started again, the app settles the
// receipt without a second credit or purchase.
constexpr const char* kRoleVariable = "PELIO_MONTHLY_KILL_ROLE";

TEST(MonthlyPayJourney, KilledBeforeTheAnswerTheRestartSettlesTheReceiptOnce) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role == "work") {
        App app;
        app.launch();
        ASSERT_TRUE(openShortPanel(app));
        app.server.cut("/api/ios/iap", 0);
        ASSERT_TRUE(ui::tap("purchase.buy"));
        approveInTheSheet();
        EXPECT_TRUE(waitFor([&] { return creditedReceipts(app.server) == 1; }));
        ::raise(SIGKILL);
    }
    if (role == "check") {
        App app;
        app.launch();
        ASSERT_TRUE(waitFor([&] { return receiptChecks(app) == 1 && storedReceipts().isEmpty(); }));
        settle();
        expectBoughtOnce(app);
        return;
    }
    const auto run = [](const QString& as) {
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kRoleVariable, as);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        child.start(QFile::symLinkTarget("/proc/self/exe"),
                    {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name()), "--gtest_brief=1"});
        child.waitForFinished(120000);
        return as == "work" ? child.exitStatus() == QProcess::CrashExit
                            : child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };
    EXPECT_TRUE(run("work")) << "the working run did not die where it was meant to";
    EXPECT_TRUE(run("check")) << "the check failed";
}

// A hostile answer to the receipt of a membership paid at the store: the panels go, the receipt stays in the app, and
// the next return settles it into one credit and one sale. No second store payment starts.
class HostileMonthlyReceipt : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileMonthlyReceipt, IsSettledByTheKeptReceiptOnce) {
    App app;
    app.launch();
    PLVMonthlyBuyViewController* panel = openShortPanel(app);
    ASSERT_TRUE(panel);
    GetParam().fault.inflict(app.server, "/api/ios/iap", 1);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    approveInTheSheet();
    ASSERT_EVENTUALLY(receiptChecks(app) == 1);
    step(GetParam().fault.silence);
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    hostile::heal(app.server, "/api/ios/iap");
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageRechargeAddShudou"))) << "no spinner stays";

    returnToTheForeground();
    ASSERT_TRUE(waitFor([&] { return storedReceipts().isEmpty(); }));
    settle();
    expectBoughtOnce(app);
    EXPECT_EQ(PlatformStore::queue().size(), 0) << "no second store payment";
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileMonthlyReceipt,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{{"UnknownState", [](TestServer& s, const QString& p,
                                                                          int n) { replyStatus(s, p, 99999, {}, n); }}},
                                         hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace
} // namespace pelio::test
