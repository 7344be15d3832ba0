#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/User/UserNotifications.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/Monthly/PLVMonthlyShowController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyVipViewController.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Switch.h"
#include "Platform/Ui/TextField.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/NVKPurchaseView.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Ports/LaterFeatures.h"
#include "server/Billing.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"
#include "support/AppReader.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pelio::test {
namespace {

constexpr auto kBuy = "/iosapi/month/buy";
constexpr auto kOffer = "/iosapi/month/batchinfo";
constexpr auto kAccount = "/iosapi/userinfo/info";
const QString kUser = "9001";
// The sample book that the membership includes.
const QString kIncluded = "700";

void setBalance(App& app, double beans, const QString& user = kUser) {
    payments::setBalance(app.server, user, std::llround(beans * 100));
}

// Whether the account has been asked since the purchase request that followed the first `buysBefore` reached the
// server. Until that request arrives, a read after an earlier purchase, or one that the panel's opening started and
// that came late, is not the one that settles a lost reply.
bool accountAskedAfterTheBuy(TestServer& server, int buysBefore) {
    const QList<server::Request> all = server.received();
    int buys = 0;
    for (auto request = all.begin(); request != all.end(); ++request) {
        if (request->path == kBuy && ++buys > buysBefore)
            return std::any_of(request + 1, all.end(),
                               [](const server::Request& later) { return later.path == kAccount; });
    }
    return false;
}

void sellPackages(App& app, const QList<server::MonthlyPackage>& packages) {
    app.server.site()->membership().setPackages(packages);
}

// The membership purchase running over a screen.
template <class Screen>
PLVMonthlyPurchaseFlow* coverFlowOver(App& app) {
    auto* screen = app.topScreen<Screen>();
    for (QObject* child : screen ? screen->children() : QObjectList()) {
        if (auto* flow = dynamic_cast<PLVMonthlyPurchaseFlow*>(child))
            return flow;
    }
    return nullptr;
}

PLVMonthlyPurchaseFlow* coverFlow(App& app) {
    return coverFlowOver<PLVBookCoverViewController>(app);
}

// From the cover page of a book of the membership to the package chooser.
PLVMonthlyBatchSelectViewController* openChooser(App& app) {
    port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
    if (!waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) ||
        !page::waitFor("#join-monthly") || !page::tap("#join-monthly"))
        return nullptr;
    if (!waitFor([] { return ui::isShown("monthly.chooser"); }))
        return nullptr;
    ui::settle();
    return coverFlow(app) ? coverFlow(app)->chooser() : nullptr;
}

// On through the chooser to the purchase panel of a package.
PLVMonthlyBuyViewController* openPanel(App& app, int packageRow) {
    if (!openChooser(app))
        return nullptr;
    ui::screenshot("monthly-chooser");
    if (!ui::tap(QString("monthly.package%1").arg(packageRow)) || !waitFor([] { return ui::isShown("monthly.panel"); }))
        return nullptr;
    ui::settle();
    return coverFlow(app) ? coverFlow(app)->buyPanel() : nullptr;
}

// Fills in the login screen that a refused login opened, and logs in.
bool logInOnTheLoginScreen(const QString& phone, const QString& password) {
    if (!ui::waitForView("login.button"))
        return false;
    ui::settle();
    for (const auto& [field, value] : {std::pair{"login.userName", phone}, std::pair{"login.password", password}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    return ui::tap("login.button");
}

// A purchase over a book page is told in an alert; its second button closes it and leaves the page to the reader.
bool acknowledgePurchase() {
    return ui::waitForView(localized("StringToastKnown")) && ui::tap(localized("StringToastKnown")) &&
           waitFor([] { return !ui::isShown(localized("StringToastKnown")); });
}

// A tap on the dimmed screen above the panels.
void tapOutside() {
    ui::tapAt(QPointF(180, 100));
    ui::settle();
}

TEST(MonthlyJourney, ANeverMemberBuysThreeMonthsWithBeansFromTheCoverPage) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500, .probationDays = 3}});
    setBalance(app, 100);
    PLVMonthlyBuyViewController* panel = openPanel(app, 1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->curTitle(), localized("StringMonthlyOpenTitle"));
    EXPECT_EQ(panel->item()->month, 3);
    EXPECT_EQ(panel->buttonState(), ButtonState::Buy);
    EXPECT_EQ(panel->sumPriceValue(), 45);
    ui::screenshot("monthly-panel");

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    ASSERT_EQ(app.server.count(kBuy), 1);
    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("month"), "3");
    EXPECT_EQ(buy.param("price"), "45.0");
    EXPECT_EQ(buy.param("beanId"), "-1");
    EXPECT_EQ(buy.param("monthlyAutoRenewSwitch"), "1");
    EXPECT_EQ(buy.param("reqEncryptParam"), "user_id:month:price:monthlyAutoRenewSwitch:givenType");
    EXPECT_EQ(app.server.site()->membership().typeOf(kUser, Clock::secondsSinceEpoch()), 1);
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 5500);
    // The page hears of it, and the purchase's reply makes the reader a member.
    EXPECT_TRUE(waitFor([] { return page::evaluate("document.body.dataset.monthly").toString() == "bought"; }));
    EXPECT_TRUE(waitFor([] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));
    EXPECT_FALSE(ui::isShown("monthly.panel"));
    // The panels were one page view, opened and closed once.
    const QString statistics = app.uploadedStatistics();
    EXPECT_EQ(statistics.count("\"ios_click_monthly_showview\""), 1) << statistics.toStdString();
    EXPECT_EQ(statistics.count("\"ios_click_monthly_hideview\""), 1);
    EXPECT_TRUE(statistics.contains("\"ios_pv_monthly\""));
    // The outcome's record names the screen that the membership was bought over and the code.
    const QRegularExpressionMatch outcome =
        QRegularExpression(R"(\{[^{}]*"ios_click_monthly_success_openbuy"[^{}]*\})").match(statistics);
    ASSERT_TRUE(outcome.hasMatch()) << statistics.toStdString();
    EXPECT_TRUE(outcome.captured().contains("page%5E2%26")) << outcome.captured().toStdString();
    EXPECT_TRUE(outcome.captured().contains("resultCode%5E200")) << outcome.captured().toStdString();

    // The page's alert tells the months, with no word of the book, which the server counts in. Its first button
    // brings the trial days, and their answer the member books.
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyGotoMonthlyArea")));
    EXPECT_FALSE(ui::findContaining(localized("StringMonthlyBuyBookNotMonthlySuffix")));
    EXPECT_FALSE(ui::find("monthlyGrant.card")) << "the days wait for the alert's answer";
    ui::screenshot("monthly-page-success");
    ASSERT_TRUE(ui::tap(localized("StringMonthlyGotoMonthlyArea")));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    EXPECT_TRUE(app.topScreen<PLVBookCoverViewController>()) << "the member books wait for the days' answer";
    step(1s);
    ui::settle();
    ASSERT_TRUE(ui::tap("monthlyGrant.ok"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    EXPECT_EQ(app.analyticsEvents(140036).size(), 1);
}

TEST(MonthlyJourney, TheCouponAndTheBalanceDecideBetweenBuyingAndRecharging) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    app.server.site()->membership().setCoupons(kUser, {{112, 500, Clock::secondsSinceEpoch() + 86400}});
    struct Case {
        double balance;
        ButtonState state;
        double sum, height;
    };
    for (const Case& c : {Case{25, ButtonState::Buy, 25, 336}, Case{24.9, ButtonState::Recharge, 6.5, 240}}) {
        setBalance(app, c.balance);
        PLVMonthlyBuyViewController* panel = openPanel(app, 0);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->coupon());
        EXPECT_EQ(panel->buttonState(), c.state) << c.balance;
        EXPECT_EQ(panel->sumPriceValue(), c.sum) << c.balance;
        EXPECT_EQ(panel->contentView()->height(), c.height) << c.balance;
        EXPECT_EQ(ui::isShown("monthly.coupon"), c.state == ButtonState::Buy);
        ui::screenshot(c.state == ButtonState::Buy ? "monthly-panel-coupon" : "monthly-panel-recharge");
        tapOutside();
        ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
        port<Navigator>().mainNavViewController()->popViewController(false);
        ui::settle();
    }
    EXPECT_EQ(app.server.count(kBuy), 0);
}

TEST(MonthlyJourney, OneTapOneBuyWhateverTheBalanceRefreshSays) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    app.server.hold(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kBuy) == 1; }));
    const int balances = app.server.count("/iosapi/userinfo/info");
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    ASSERT_TRUE(waitFor([&] { return app.server.count("/iosapi/userinfo/info") > balances; }));
    ui::settle();
    EXPECT_EQ(panel->buttonState(), ButtonState::Wait);
    ui::tapAt(ui::find("purchase.buy")->screenFrame().center());
    tapOutside();
    EXPECT_TRUE(ui::isShown("monthly.panel")) << "a running purchase keeps its panel";
    app.server.release(kBuy);
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    const QJsonArray bill = server::billOf(app.server.site()->store(), kUser);
    ASSERT_EQ(bill.size(), 1);
    EXPECT_EQ(bill[0]["kind"], "membership");
    EXPECT_EQ(bill[0]["months"], 1);
    EXPECT_DOUBLE_EQ(bill[0]["beans"].toDouble(), -30);
}

TEST(MonthlyJourney, AHigherPriceIsToldAndFetchedAndTooManyMonthsSendNothing) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    const int offers = app.server.count(kOffer);
    // The server refuses the old price and names the new one in the package of its reply.
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 5000}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kBuy) == 1; }));
    // The server has the purchase; its answer is still on the way.
    settle();
    ui::settle();
    EXPECT_EQ(panel->item()->sdou, 50);
    EXPECT_EQ(panel->buttonState(), ButtonState::Buy);
    step(1s);
    EXPECT_TRUE(app.shows("StringMonthlyPriceUp"));
    EXPECT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 1; }));
    EXPECT_EQ(panel->sumPriceValue(), 50);

    tapOutside();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    port<Navigator>().mainNavViewController()->popViewController(false);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000, .overLimit = true}});
    ASSERT_TRUE(openPanel(app, 0));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastLoadingBuyMonthlyExceedMax"));
    EXPECT_EQ(app.server.count(kBuy), 1);
}

// The refetch after a higher price meets a login that the server no longer takes: the reader logs in again, and the
// offer is fetched anew into the open panel.
TEST(MonthlyJourney, ARefetchWhoseLoginIsRefusedAsksForItAndFetchesAgain) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    const QString account = app.server.addAccount("13800138000", "abc123", "小明");
    app.server.logIn("13800138000", "abc123");
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100, account);
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    const int offers = app.server.count(kOffer);
    app.server.replyScrambled(kBuy,
                              {{"state", 404}, {"data", QJsonObject{{"monthlyInfo", QJsonObject{{"sdou", 50}}}}}});
    app.server.replyScrambled(kOffer, {{"state", 304}});
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 5000}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    step(1s);
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 1; }));
    ASSERT_TRUE(logInOnTheLoginScreen("13800138000", "abc123")) << "the refused login is asked for again";
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 2; }));
    EXPECT_EQ(app.server.last(kOffer).param("bookId"), kIncluded);
    EXPECT_TRUE(waitFor([&] { return panel->item() && panel->item()->sdou == 50; })) << "the new offer is in the panel";
    EXPECT_TRUE(ui::isShown("monthly.panel"));
}

// A page's purchase whose offer is refused for the login asks for it, and then fetches the offer again.
TEST(MonthlyJourney, AnOfferRefusedForTheLoginIsFetchedAgainAfterIt) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    const QString account = app.server.addAccount("13800138000", "abc123", "小明");
    app.server.logIn("13800138000", "abc123");
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100, account);
    app.server.replyScrambled(kOffer, {{"state", 304}});
    port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
    ASSERT_TRUE(page::tap("#join-monthly"));
    ASSERT_TRUE(logInOnTheLoginScreen("13800138000", "abc123")) << "the refused login is asked for again";
    EXPECT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); })) << "the offer is fetched again";
    EXPECT_EQ(app.server.count(kOffer), 2);
}

// The panel's rows and balance icon are counted, the icon says how the refresh went, and a login that the server
// refused during a refresh is asked for again: another account that logs in keeps the panel, with its own balance.
TEST(MonthlyJourney, TheBalanceIconTellsTheRefreshAndAnotherAccountKeepsThePanel) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    const QString first = app.server.addAccount("13800138000", "abc123", "小明");
    const QString second = app.server.addAccount("13900139000", "abc123", "小红");
    app.server.logIn("13800138000", "abc123");
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500}});
    setBalance(app, 100, first);
    setBalance(app, 20, second);
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);

    ASSERT_TRUE(ui::tap("purchase.refresh"));
    EXPECT_TRUE(app.shows("StringToastUpdateBalanceSuccess"));
    EXPECT_EQ(app.analyticsEvents(140028).size(), 1);
    // The icon takes taps again once its turn has ended.
    step(1s);
    ui::settle();

    Reachability::simulate(NetworkKind::None);
    const int reads = app.server.count(kAccount);
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_EQ(app.server.count(kAccount), reads) << "offline the icon asks nothing";
    EXPECT_EQ(app.analyticsEvents(140028).size(), 1);
    step(1s);

    // The package row leads to the chooser, and back with another package.
    ASSERT_TRUE(ui::tap("monthly.package"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    EXPECT_EQ(app.analyticsEvents(140026).size(), 1);
    ui::settle();
    app.server.hold(kAccount);
    ASSERT_TRUE(ui::tap("monthly.package1"));
    ASSERT_TRUE(waitFor([&] { return ui::isShown("monthly.panel") && panel->item()->month == 3; }));
    // The panel asks the balance again as it comes back, quietly: the icon does not turn for it.
    ASSERT_TRUE(waitFor([&] { return app.server.count(kAccount) > reads; }));
    ui::settle();
    EXPECT_TRUE(ui::find("purchase.refresh")->isUserInteractionEnabled());
    app.server.release(kAccount);
    ASSERT_TRUE(waitFor([] {
        step(100ms);
        View* refresh = ui::find("purchase.refresh");
        return refresh && refresh->isUserInteractionEnabled();
    }));
    ui::settle();

    app.server.replyScrambled(kAccount, {{"state", 304}});
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    ASSERT_TRUE(logInOnTheLoginScreen("13900139000", "abc123")) << "the refused login is asked for again";
    ASSERT_TRUE(waitFor([&] { return PLVUserManager::sharedInstance().userId() == second; }));
    ASSERT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Recharge; }))
        << "the panel is the new account's, whose balance does not cover the package";
    EXPECT_TRUE(ui::isShown("monthly.panel"));
    EXPECT_EQ(app.server.count(kBuy), 0);
}

// A purchase whose answer names no package tells no trial days: only the package of the reply has them.
TEST(MonthlyJourney, ASuccessWithoutItsPackageShowsNoTrialDays) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000, .probationDays = 3}});
    setBalance(app, 100);
    ASSERT_TRUE(openPanel(app, 0));
    app.server.replyScrambled(kBuy,
                              {{"state", 200}, {"data", QJsonObject{{"userInfo", QJsonObject{{"balance", 70}}}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    step(10s);
    ui::settle();
    EXPECT_FALSE(ui::isShown("monthlyGrant.card"));
    EXPECT_FALSE(ui::isShown("monthly.panel"));
}

TEST(MonthlyJourney, FailedOffersAndRefusedBuysLeaveNoMemberAndNoPanel) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    const auto joinFromCover = [&] {
        port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
        return waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) &&
               page::waitFor("#join-monthly") && page::tap("#join-monthly");
    };
    const auto leaveCover = [] {
        port<Navigator>().mainNavViewController()->popViewController(false);
        ui::settle();
    };

    // An offer without packages opens nothing.
    app.server.replyScrambled(
        kOffer, {{"state", 200}, {"data", QJsonObject{{"monthlyInfo", QJsonObject{{"info", QJsonArray()}}}}}});
    ASSERT_TRUE(joinFromCover());
    EXPECT_TRUE(app.shows("StringPurchaseBuyFailure"));
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    leaveCover();

    // A refused identity asks for a login.
    app.server.replyScrambled(kOffer, {{"state", 304}});
    ASSERT_TRUE(joinFromCover());
    EXPECT_TRUE(ui::waitForView("login.userName"));
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    port<Navigator>().mainNavViewController()->dismiss(false);
    ui::settle();
    leaveCover();

    // The gift of the list wins over the package's own; a short balance or too many months buy nothing.
    sellPackages(app, {{.month = 1,
                        .moneyHundredths = 650,
                        .beanHundredths = 3000,
                        .givenType = 1,
                        .givenAmount = 3,
                        .givenInfo = QJsonArray{QJsonObject{{"givenType", 2}, {"givenAmount", 50}}}}});
    setBalance(app, 100);
    for (const QString& state : {"407", "413"}) {
        app.server.replyScrambled(kBuy, {{"state", state}});
        PLVMonthlyBuyViewController* panel = openPanel(app, 0);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->item()->givenAmount, 50);
        ASSERT_TRUE(ui::tap("purchase.buy"));
        EXPECT_TRUE(app.shows(state == "407" ? "StringToastBalanceShortage" : "StringToastLoadingBuyMonthlyExceedMax"));
        EXPECT_EQ(panel->buttonState(), ButtonState::Buy) << "the panel is free again";
        tapOutside();
        ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
        leaveCover();
    }
    EXPECT_FALSE(PLVUserManager::sharedInstance().isMonthlyUser());
    EXPECT_EQ(app.server.site()->membership().typeOf(kUser, Clock::secondsSinceEpoch()), 0);
}

// The mine tab's membership row.
PLVMonthlyVipViewController* openVipPage(App& app) {
    app.tapTab(RootTab::Mine);
    if (!ui::tap("mine.vip") || !waitFor([&] { return app.topScreen<PLVMonthlyVipViewController>() != nullptr; }))
        return nullptr;
    ui::settle();
    return app.topScreen<PLVMonthlyVipViewController>();
}

TEST(MonthlyJourney, ANeverMemberJoinsOnTheVipPageAndReadsTheMemberBooks) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500}});
    setBalance(app, 100);
    PLVMonthlyVipViewController* vip = openVipPage(app);
    ASSERT_TRUE(vip);
    EXPECT_EQ(vip->monthlyStatusLabel()->text(), localized("StringMonthlyVipUnopen"));
    EXPECT_EQ(pictureName(vip->crownImageView()->image()), "more_user_crown_disable_iocn");
    EXPECT_EQ(vip->effectiveDateLabel()->text(), "");
    EXPECT_EQ(vip->monthPayButton()->title(), localized("StringOpenMonthlyVip"));
    const double payTop = vip->monthPayButton()->y();
    EXPECT_EQ(vip->monthlyPrivilegeView()->y(), vip->monthlyStatusLabel()->bottom() + 45);
    for (const QString& name : {"vip.privilege0", "vip.privilege3", "vip.books", "navbar.right"})
        EXPECT_TRUE(ui::isShown(name)) << name.toStdString();
    ui::screenshot("monthly-vip-unopen");
    const auto opensPage = [&](const QString& button, const QString& path, const QString& anchor) {
        if (!ui::tap(button) || !waitFor([&] { return app.topScreen<PLVPublicWebViewController>() != nullptr; }) ||
            !waitFor([&] { return page::current() && page::current()->url().path().endsWith(path); }))
            return false;
        const bool anchored = page::current()->url().fragment() == anchor;
        port<Navigator>().mainNavViewController()->popViewController(false);
        ui::settle();
        return anchored;
    };
    EXPECT_TRUE(opensPage("vip.privilege0", "/rule/monthlyPrerogative", "linefree"));
    EXPECT_TRUE(opensPage("navbar.right", "/rule/monthlyRule", ""));
    EXPECT_EQ(app.analyticsEvents(140034).size(), 1);

    // One tap fetches one offer, whatever the reader taps while it is on its way.
    app.server.hold(kOffer);
    const int offers = app.server.count(kOffer);
    ASSERT_TRUE(ui::tap("vip.pay"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 1; }));
    EXPECT_TRUE(vip->isUpdatingMonthly());
    ui::tapAt(vip->monthPayButton()->screenFrame().center());
    app.server.release(kOffer);
    // The button is free again a moment before the chooser covers it: a tap then opens no second flow.
    ASSERT_TRUE(waitFor([&] { return !vip->isUpdatingMonthly(); }));
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    ui::tapAt(vip->monthPayButton()->screenFrame().center());
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    ui::settle();
    EXPECT_EQ(app.server.count(kOffer), offers + 1);
    EXPECT_FALSE(app.server.last(kOffer).params.contains("bookId")) << "an offer of no book names none";
    EXPECT_FALSE(vip->isUpdatingMonthly());
    EXPECT_EQ(app.analyticsEvents(140031).size(), 1);
    ui::settle();
    ASSERT_TRUE(ui::tap("monthly.package1"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("month"), "3");
    EXPECT_EQ(buy.param("price"), "45.0");
    EXPECT_EQ(buy.param("beanId"), "-1");
    EXPECT_EQ(buy.param("monthlyAutoRenewSwitch"), "1");

    ASSERT_TRUE(waitFor([&] { return vip->monthlyStatusLabel()->text() == localized("StringMonthlyVipOpened"); }));
    const PLVUserModel& user = PLVUserManager::sharedInstance().user();
    EXPECT_EQ(vip->effectiveDateLabel()->text(), localized("StringMonthlyValidTo") + user.expiredTimeStr());
    EXPECT_GT(user.expiredTime, Clock::secondsSinceEpoch() + 80 * 86400) << "three months ahead";
    EXPECT_EQ(pictureName(vip->crownImageView()->image()), "more_user_crown_active_iocn");
    EXPECT_EQ(vip->monthPayButton()->title(), localized("StringContinueToPay"));
    EXPECT_EQ(vip->monthlyPrivilegeView()->y(), vip->monthlyStatusLabel()->bottom() + 54) << "the row moves down";
    EXPECT_EQ(vip->monthPayButton()->y(), payTop) << "the button stays";
    ui::settle();
    ui::screenshot("monthly-vip-alert");

    // The alert's first button leads to the member books, which a member reads without the bar.
    ASSERT_TRUE(ui::tap(localized("StringMonthlyGotoMonthlyArea")));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".row"));
    ui::settle();
    page::screenshot("monthly-vip-opened-area");
    auto* area = app.topScreen<PLVMonthlyAreaViewController>();
    EXPECT_TRUE(!area->bottomView() || area->bottomView()->isHidden());
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();
    ui::screenshot("monthly-vip-opened");
}

// A lapsed membership: the dim crown, the day it ended and the offer to continue, with the row lower than for a reader
// who never joined; a privilege opens its own part of the privileges page.
TEST(MonthlyJourney, TheVipPageOfALapsedMemberTellsWhenItEnded) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() - 86400, false);
    setBalance(app, 10);
    ASSERT_EQ(PLVUserManager::sharedInstance().user().monthlyType, MonthlyType::Expired);
    PLVMonthlyVipViewController* vip = openVipPage(app);
    ASSERT_TRUE(vip);
    EXPECT_EQ(pictureName(vip->crownImageView()->image()), "more_user_crown_disable_iocn");
    EXPECT_EQ(vip->monthlyStatusLabel()->text(), localized("StringMonthlyVipFailed"));
    EXPECT_EQ(vip->effectiveDateLabel()->text(),
              localized("StringWhen") + PLVUserManager::sharedInstance().user().expiredTimeStr());
    EXPECT_EQ(vip->monthPayButton()->title(), localized("StringContinueToPay"));
    EXPECT_EQ(vip->monthlyPrivilegeView()->y(), vip->monthlyStatusLabel()->bottom() + 54);
    ui::screenshot("monthly-vip-lapsed");

    ASSERT_TRUE(ui::tap("vip.privilege2"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVPublicWebViewController>() != nullptr; }));
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyIntroduce")));
    ASSERT_TRUE(waitFor([] { return page::current() && page::current()->url().fragment() == "new"; }));
    EXPECT_TRUE(app.analyticsEvents(140034).isEmpty()) << "the privileges are not counted";
    EXPECT_TRUE(app.analyticsEvents(140035).isEmpty());
}

TEST(MonthlyJourney, TheMemberBooksBarBuysTheMembership) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    ASSERT_TRUE(openVipPage(app));
    ASSERT_TRUE(ui::tap("vip.books"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    auto* area = app.topScreen<PLVMonthlyAreaViewController>();
    ASSERT_TRUE(page::waitFor(".row"));
    EXPECT_EQ(page::evaluate("document.querySelectorAll('.row').length").toInt(), 1) << "only the included book";
    ASSERT_TRUE(ui::isShown("monthlyArea.bar"));
    EXPECT_EQ(area->bottomView()->height(), 48);
    EXPECT_EQ(area->bottomView()->bottom(), area->view()->height());
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyTipTitle")));
    EXPECT_TRUE(ui::isShown(localized("StringGotoMonthly")));
    page::screenshot("monthly-area");

    // Quick taps, while the offer comes and before its chooser has slid over the bar, start one fetch and one flow.
    const int offers = app.server.count(kOffer);
    const auto flows = [area] {
        return std::ranges::count_if(
            area->children(), [](QObject* child) { return dynamic_cast<PLVMonthlyPurchaseFlow*>(child) != nullptr; });
    };
    app.server.hold(kOffer);
    ASSERT_TRUE(ui::tap("monthlyArea.join"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 1; }));
    ASSERT_TRUE(ui::tap("monthlyArea.join"));
    app.server.release(kOffer);
    ASSERT_TRUE(waitWithoutTime([&] { return flows() == 1; }));
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    ui::tapAt(QPointF(screenWidth() - 15 - 40, screenHeight() - 24));
    settle();
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    EXPECT_EQ(app.server.count(kOffer), offers + 1);
    EXPECT_EQ(flows(), 1);
    ui::settle();
    ASSERT_TRUE(ui::tap("monthly.package0"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_TRUE(waitFor([&] { return area->bottomView()->isHidden(); })) << "a member needs no bar";
    EXPECT_EQ(app.server.count(kBuy), 1);
}

// While the app's information offers no membership, the member books open without the bar; the account's answer
// brings it, asking a reader whose membership has lapsed to continue it.
TEST(MonthlyJourney, TheMemberBooksBarComesWithTheAccountAndAsksALapsedReaderToContinue) {
    App app;
    app.server.deliverSwitch("monthly", false);
    app.launch();
    app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() - 86400, false);
    setBalance(app, 10);
    ASSERT_EQ(PLVUserManager::sharedInstance().user().monthlyType, MonthlyType::Expired);
    ASSERT_FALSE(PLVAppInfoManager::sharedInstance().supportMonthly());
    app.server.hold(kAccount);
    port<MonthlyScreens>().showMonthlyArea();
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    auto* area = app.topScreen<PLVMonthlyAreaViewController>();
    const double fullHeight = area->webView()->height();
    EXPECT_FALSE(area->bottomView());
    app.server.release(kAccount);
    ASSERT_TRUE(waitFor([&] { return area->bottomView() && ui::isShown("monthlyArea.bar"); }));
    EXPECT_TRUE(ui::isShown(localized("StringContinueGotoMonthly")));
    EXPECT_EQ(area->webView()->height(), fullHeight - 48);
    ASSERT_TRUE(page::waitFor(".row"));
    EXPECT_TRUE(waitFor([] { return !ui::isShown(localized("StringToastLoading")); }));
    page::screenshot("monthly-area-lapsed");
}

TEST(MonthlyJourney, ARenewalThatTheBalanceCannotPayIsToldAndOneItCanIsNot) {
    const auto openWithBalance = [](double beans) {
        App app;
        app.launch();
        app.server.deliverSwitch("monthly", true);
        sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
        app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() + 3600, true);
        setBalance(app, beans);
        ASSERT_TRUE(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew);
        ASSERT_TRUE(openVipPage(app));
        // The page weighs the balance against the offer that it asks for as it opens.
        settle();
        step(500ms);
        EXPECT_EQ(ui::isShown(localized("StringMonthlyNoBeansForAutoBuy")), beans < 30) << beans;
        EXPECT_FALSE(ui::isShown(localized("StringMonthlyWillExpired")));
    };
    // Nothing is recorded while the balance pays, so the short balance of the next run is still told.
    launches({[&] { openWithBalance(30); }, [&] { openWithBalance(29.9); }});
}

TEST(MonthlyJourney, AMembershipEndingTomorrowIsToldOnceAlsoAfterARestart) {
    const auto start = [](App& app) {
        app.launch();
        app.server.deliverSwitch("monthly", true);
        app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() + 86400, false);
        setBalance(app, 10);
        ASSERT_EQ(PLVUserManager::sharedInstance().user().monthlyType, MonthlyType::Member);
    };
    launches({[&] {
                  App app;
                  start(app);
                  ASSERT_TRUE(openVipPage(app));
                  ASSERT_TRUE(app.shows("StringMonthlyWillExpired"));
                  ui::screenshot("monthly-vip-expiry");
                  ASSERT_TRUE(ui::tap(localized("StringToastKnown")));
                  ui::settle();
                  step(2s);
                  port<Navigator>().mainNavViewController()->popViewController(false);
                  ui::settle();
                  ASSERT_TRUE(openVipPage(app));
                  step(500ms);
                  EXPECT_FALSE(ui::isShown(localized("StringMonthlyWillExpired")));
              },
              [&] {
                  App app;
                  start(app);
                  step(2s);
                  ASSERT_TRUE(openVipPage(app));
                  step(500ms);
                  EXPECT_FALSE(ui::isShown(localized("StringMonthlyWillExpired")));
              }});
}

TEST(MonthlyJourney, TheChooserShowsThePrivilegesTheRulesAndThePackages) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500},
                       {.month = 12, .moneyHundredths = 6000, .beanHundredths = 15000}});
    setBalance(app, 100);
    PLVMonthlyBatchSelectViewController* chooser = openChooser(app);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->curTitle(), localized("StringMonthlyOpenTitle"));
    EXPECT_EQ(chooser->contentView()->height(), 392);
    for (const QString& row : {"monthly.privilege0", "monthly.privilege1", "monthly.privilege2", "monthly.privilege3",
                               "monthly.rule", "monthly.package0", "monthly.package1", "monthly.package2"})
        EXPECT_TRUE(ui::isShown(row)) << row.toStdString();
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyBuySelectTimeTip")));

    // Offline the privileges do nothing, and the rules say why they cannot open.
    Reachability::simulate(NetworkKind::None);
    ASSERT_TRUE(ui::tap("monthly.privilege2"));
    ASSERT_TRUE(ui::tap("monthly.rule"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_TRUE(app.topScreen<PLVBookCoverViewController>());
    EXPECT_TRUE(app.analyticsEvents(140024).isEmpty());
    Reachability::simulate(NetworkKind::WiFi);

    ASSERT_TRUE(ui::tap("monthly.privilege2"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVPublicWebViewController>() != nullptr; }));
    EXPECT_EQ(app.analyticsEvents(140024).size(), 1);
    ASSERT_TRUE(waitFor([] { return page::current() && page::current()->url().fragment() == "new"; }));
    EXPECT_TRUE(page::current()->url().path().endsWith("/rule/monthlyPrerogative"));
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();

    ASSERT_TRUE(ui::tap("monthly.package1"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    EXPECT_EQ(app.analyticsEvents(140017).size(), 1);
    EXPECT_EQ(coverFlow(app)->buyPanel()->item()->month, 3);
    const QString statistics = app.uploadedStatistics();
    EXPECT_EQ(statistics.count("\"ios_click_monthly_privilege\""), 1) << "the offline tap logged nothing";
    EXPECT_EQ(statistics.count("\"ios_click_monthly_rule\""), 0);
    EXPECT_EQ(statistics.count("\"ios_click_monthly_selectbatch2\""), 1) << statistics.toStdString();
}

TEST(MonthlyJourney, InEnglishThePackagesCountTheirMonthsAndStandApartFromTheirUnits) {
    setLanguage(Language::English);
    App app;
    app.launch();
    ASSERT_TRUE(openChooser(app));
    ui::screenshot("monthly-chooser-en");
    for (const QString& text : {"1 mo.", "3 mo.", "12.0 yuan", "30.0 yuan"})
        EXPECT_TRUE(ui::isShown(text)) << text.toStdString();

    ASSERT_TRUE(ui::tap("monthly.package0"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    ui::screenshot("monthly-panel-en");
    const auto* count = ui::find<Label>("purchase.chapterCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "1 mo.");
}

TEST(MonthlyJourney, AnExpiredMemberRenewsAndNothingChosenMeansTheFirstPackage) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() - 86400);
    sellPackages(app, {{.month = 1,
                        .moneyHundredths = 650,
                        .beanHundredths = 3000,
                        .givenType = 1,
                        .givenAmount = 3,
                        .givenInfo = QJsonArray{QJsonObject{{"givenType", 2}, {"givenAmount", 50}}}},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500}});
    setBalance(app, 100);
    ASSERT_EQ(PLVUserManager::sharedInstance().user().monthlyType, MonthlyType::Expired);
    PLVMonthlyBatchSelectViewController* chooser = openChooser(app);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->curTitle(), localized("StringMonthlyRenewTitle"));
    EXPECT_EQ(chooser->contentView()->height(), 345);
    EXPECT_EQ(chooser->dataSelectedIndex(), -1) << "nothing is checked at first";
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyGiftPrefix") + "50" + localized("StringPurchaseUnitBookBean")));
    ui::screenshot("monthly-chooser-renew");

    ASSERT_TRUE(ui::tap(chooser->backButton()));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    EXPECT_EQ(coverFlow(app)->buyPanel()->item()->month, 1);
    EXPECT_EQ(coverFlow(app)->buyPanel()->curTitle(), localized("StringMonthlyRenewTitle"));
    ui::tap("monthly.package");
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    ui::settle();
    tapOutside();
    EXPECT_TRUE(waitFor([&] { return !coverFlow(app); }));
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    EXPECT_FALSE(ui::isShown("monthly.panel"));
}

TEST(MonthlyJourney, TheCouponRowChoosesTheCouponThatTheBuyUses) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500}});
    app.server.site()->membership().setCoupons(kUser, {{112, 500, Clock::secondsSinceEpoch() + 86400}});
    setBalance(app, 100);
    int balanceAnswers = 0;
    QObject owner;
    kUserUpdateBalanceSuccess.observe(&owner, [&] { ++balanceAnswers; });
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    // The panel asks for the balance as it opens, and its answer reloads the rows, which ends a touch on them.
    ASSERT_TRUE(waitFor([&] { return balanceAnswers > 0; }));
    ui::settle();
    const MonthlyPtr offer = coverFlow(app)->offer();
    ASSERT_TRUE(panel->coupon());
    EXPECT_EQ(panel->sumPriceValue(), 40);

    // The no-coupon row pays the full price; the coupon's row brings it back.
    ASSERT_TRUE(ui::tap("monthly.coupon"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("coupon.row1"); }));
    ui::settle();
    ui::screenshot("monthly-coupon-chooser");
    ASSERT_TRUE(ui::tap("coupon.row0"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    EXPECT_FALSE(panel->coupon());
    EXPECT_EQ(panel->sumPriceValue(), 45);
    // The offer still has its coupon: the row stays one to choose from, only the deduction is gone.
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseNotUsingCoupon")));
    EXPECT_FALSE(ui::isShown(localized("StringPurchaseNoCouponToBeUsed")));
    ui::screenshot("monthly-panel-no-coupon-chosen");
    // The row's arrow is a button of its own, and its tap brings the chooser as the row's does.
    View* arrow = ui::find("purchase.couponArrow", ui::find("monthly.coupon"));
    ASSERT_TRUE(arrow);
    EXPECT_EQ(Screen::sharedInstance().hitTest(arrow->screenFrame().center()), arrow);
    ASSERT_TRUE(ui::tap(arrow));
    ASSERT_TRUE(waitFor([] { return ui::isShown("coupon.row1"); }));
    ASSERT_TRUE(ui::tap("coupon.row1"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    ASSERT_TRUE(panel->coupon());
    EXPECT_EQ(panel->sumPriceValue(), 40);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("beanId"), "112");
    EXPECT_EQ(buy.param("price"), "45.0");
    EXPECT_FALSE(offer->getBeanCouponById(112)) << "a used coupon leaves the offer";
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 6000);
}

// A coupon worth more than the package takes off the package's price only, and a balance refresh, which lays the
// rows out again, keeps that smaller figure instead of the coupon's full value.
TEST(MonthlyJourney, ACouponWorthMoreThanThePackageTakesOffItsPriceOnly) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    app.server.site()->membership().setCoupons(
        kUser, {{112, 500, Clock::secondsSinceEpoch() + 86400}, {113, 4000, Clock::secondsSinceEpoch() + 86400}});
    setBalance(app, 25);
    int balanceAnswers = 0;
    QObject owner;
    kUserUpdateBalanceSuccess.observe(&owner, [&] { ++balanceAnswers; });
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitFor([&] { return balanceAnswers > 0; }));
    ui::settle();
    ASSERT_TRUE(ui::tap("monthly.coupon"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("coupon.row2"); }));
    ui::settle();
    ASSERT_TRUE(ui::tap("coupon.row2"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ui::settle();
    ASSERT_TRUE(panel->coupon());
    ASSERT_EQ(panel->coupon()->beanId, 113);
    const QString reads = localized("StringPurchaseCouponDeduction").arg("40.0", "30.0");
    EXPECT_TRUE(ui::isShown(reads));
    EXPECT_EQ(panel->sumPriceValue(), 0);
    EXPECT_EQ(panel->buttonState(), ButtonState::Buy) << "the coupon pays it all";

    const int answers = balanceAnswers;
    step(2s); // the icon turns a while before the button takes taps again
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    ASSERT_TRUE(waitFor([&] { return balanceAnswers > answers; }));
    ui::settle();
    EXPECT_TRUE(ui::isShown(reads));
    EXPECT_EQ(panel->sumPriceValue(), 0);
}

// The page's membership button, while the chapter shows it.
Button* monthlyButton() {
    EKOReadPageNormalViewController* page = reading::reader().currentReadPageViewController();
    NVKPurchaseView* view = page ? page->purchase().purchaseView() : nullptr;
    return view && ui::isShown(view->monthlyButton()) ? view->monthlyButton() : nullptr;
}

bool openMonthlyPanelInReader() {
    ui::settle();
    return ui::tap(monthlyButton()) && waitFor([] { return ui::isShown("monthly.chooser"); }) &&
           (ui::settle(), ui::tap("monthly.package0")) && waitFor([] { return ui::isShown("monthly.panel"); }) &&
           (ui::settle(), true);
}

// Opens the member book in the reader at its first paid chapter, where the page offers the membership.
void readIncludedBook(App& app) {
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    reading::open(app, app.addServerBook(kIncluded));
    ASSERT_TRUE(reading::reader().gotoChapter(reading::hub().chapterByIndex(3)));
    ASSERT_TRUE(waitFor([] { return reading::place().first == 3; }));
    reading::waitForPage();
    ASSERT_TRUE(waitFor([&] { return monthlyButton() != nullptr; }));
    ASSERT_TRUE(reading::hub().readingChapter->previewMode);
}

TEST(MonthlyJourney, TheReaderNamesABookOutsideTheMembershipAndShowsAnIncludedOneInFull) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const auto openPanelInReader = openMonthlyPanelInReader;

    // The server no longer counts the book in: the buy tap names it and sends nothing.
    app.server.site()->library().find(kIncluded)->isMonthly = false;
    ASSERT_TRUE(openPanelInReader());
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyBuyViewMonthlyBooks"));
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyBuyContinueOpen")));
    EXPECT_TRUE(ui::isShown(localized("StringCommonCancel")));
    EXPECT_EQ(app.server.count(kBuy), 0);
    ASSERT_TRUE(ui::tap(localized("StringMonthlyBuyViewMonthlyBooks")));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    EXPECT_EQ(app.analyticsEvents(140036).size(), 1);
    auto* area = app.topScreen<PLVMonthlyAreaViewController>();
    ASSERT_TRUE(area->bottomView());
    EXPECT_EQ(area->bottomView()->height(), 48);
    EXPECT_FALSE(ui::isShown("monthly.panel"));
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();

    // A book that the membership takes in reads on in full once it is bought; by night the panels are dark too.
    app.server.site()->library().find(kIncluded)->isMonthly = true;
    reading::reader().getThemeManager().setThemeStyle(EKOThemeManager::kNightStyle);
    step(1s);
    ASSERT_TRUE(openPanelInReader());
    EXPECT_TRUE(coverFlowOver<NVKRootViewController>(app)->buyPanel()->baseDisplayMode().isNight());
    ui::screenshot("monthly-reader-panel-night");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(waitFor([] { return ui::findContaining(localized("StringMonthlyHasBuy")) != nullptr; }))
        << "an included book needs no more than a toast";
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(waitFor([&] { return !monthlyButton(); })) << PLVUserManager::sharedInstance().isMonthlyUser();
    EXPECT_FALSE(reading::hub().readingChapter->previewMode);
    ui::screenshot("monthly-reader-full");
}

// The question about a book outside the membership: cancel closes the panels without a word to the statistics, and
// going on buys the membership once, counted.
TEST(MonthlyJourney, ABookOutsideTheMembershipIsLeftQuietlyOrBoughtOnceWhenTheReaderGoesOn) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    app.server.site()->library().find(kIncluded)->isMonthly = false;
    const auto question = [&] {
        return openMonthlyPanelInReader() && ui::tap("purchase.buy") && app.shows("StringMonthlyBuyContinueOpen");
    };

    ASSERT_TRUE(question());
    ASSERT_TRUE(ui::tap(localized("StringCommonCancel")));
    EXPECT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); })) << "the owner was told the panel closed";
    EXPECT_TRUE(app.analyticsEvents(140037).isEmpty());
    EXPECT_TRUE(app.analyticsEvents(140036).isEmpty());
    EXPECT_EQ(app.server.count(kBuy), 0);
    ASSERT_FALSE(PLVUserManager::sharedInstance().isMonthlyUser());

    ASSERT_TRUE(waitFor([&] { return monthlyButton() != nullptr; }));
    ASSERT_TRUE(question());
    ASSERT_TRUE(ui::tap(localized("StringMonthlyBuyContinueOpen")));
    EXPECT_EQ(app.analyticsEvents(140037).size(), 1);
    ASSERT_TRUE(waitFor([&] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));
    EXPECT_EQ(app.server.count(kBuy), 1);
    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("bookId"), kIncluded);
    EXPECT_EQ(buy.param("price"), "30.0");
    EXPECT_EQ(buy.param("beanId"), "-1");
    EXPECT_TRUE(app.analyticsEvents(140036).isEmpty());
}

// The page's membership button counts the tap, fetches the book's offer with its spinner turning beside it, and then
// opens the package chooser with that offer.
TEST(MonthlyJourney, TheReadersMembershipButtonFetchesTheOfferWithItsSpinner) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    NVKPurchaseView* view = reading::reader().currentReadPageViewController()->purchase().purchaseView();
    ui::settle();
    const int offers = app.server.count(kOffer);
    app.server.hold(kOffer);
    ASSERT_TRUE(ui::tap(monthlyButton()));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 1; }));
    EXPECT_TRUE(view->showsMonthlySpinner());
    EXPECT_FALSE(ui::isShown("monthly.chooser"));
    ui::screenshot("monthly-reader-offer-loading");
    // A second tap while the offer comes asks nothing more.
    ui::tap(monthlyButton());
    step(200ms);
    EXPECT_EQ(app.server.count(kOffer), offers + 1);
    app.server.release(kOffer);
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    EXPECT_FALSE(view->showsMonthlySpinner());
    EXPECT_EQ(app.server.count(kOffer), offers + 1) << "the chooser opens with the page's offer";
    EXPECT_EQ(app.analyticsEvents(140029).size(), 2) << "one event a tap, for one who never was a member";
    EXPECT_TRUE(app.uploadedStatistics().contains("\"ios_clk_reader_monthlyopen\""));

    // A reply that refuses the login stops the spinner too, also when the login asked for again never comes.
    ASSERT_TRUE(coverFlowOver<NVKRootViewController>(app));
    coverFlowOver<NVKRootViewController>(app)->close();
    step(1s);
    ui::settle();
    app.server.replyScrambled(kOffer, {{"state", 304}});
    ASSERT_TRUE(ui::tap(monthlyButton()));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOffer) == offers + 2; }));
    settle();
    EXPECT_FALSE(view->showsMonthlySpinner());
}

// Over the reader the membership's panels slide in without dimming the page, as the chapter's do, and one flow gives
// way to the other, with the page views of both ended; a second flow opened at once after the first is not opened.
TEST(MonthlyJourney, OverTheReaderTheMembershipAndTheChaptersPurchaseGiveWayToEachOther) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(openMonthlyPanelInReader());
    step(1s);
    ui::settle();
    EXPECT_EQ(coverFlowOver<NVKRootViewController>(app)->buyPanel()->view()->backgroundColor().alpha(), 0);
    ui::screenshot("monthly-reader-panel-undimmed");

    const ChapterItemPtr chapter = reading::hub().readingChapter;
    // What the page's buttons ask of the reader.
    EKOReadPageViewControllerDataSourceDelegate& page = reading::reader();
    // From the chapter's purchase on, the clock moves by these steps alone, so that the half second in which a second
    // flow is held off still runs when the membership is asked for, however slow the machine: the coupons that the
    // panel asks the server for come in while the clock stands still. The panels need less than that to come and go.
    page.purchaseFromChapter(chapter, nullptr, BatchIndex::kSingleChapter);
    settle();
    step(500ms - kFrameInterval);
    EXPECT_TRUE(ui::isShown("purchase.panel"));
    EXPECT_FALSE(coverFlowOver<NVKRootViewController>(app));
    EXPECT_FALSE(ui::isShown("monthly.panel"));

    // Up to the last moment of that half second the membership is not opened, nor later for that tap; a moment after,
    // it is, and the chapter's panel leaves first.
    page.purchaseMonthly(chapter, nullptr);
    step(200ms);
    EXPECT_FALSE(coverFlowOver<NVKRootViewController>(app));
    page.purchaseMonthly(chapter, nullptr);
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    ui::settle();
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    const QString statistics = app.uploadedStatistics();
    EXPECT_TRUE(statistics.contains("\"ios_click_monthly_hideview\""));
    EXPECT_TRUE(statistics.contains("\"ios_click_buy_hideview\""));
}

// The offer counted the book in, but by the time of the purchase the server leaves it out: the membership is bought,
// and the chapter stays a preview for sale.
TEST(MonthlyJourney, TheReaderUnlocksOnlyWhatThePurchasesAnswerTakesIn) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(openMonthlyPanelInReader());
    app.server.site()->library().find(kIncluded)->isMonthly = false;
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kBuy) == 1; }));
    ASSERT_TRUE(waitFor([] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));
    // Whatever the account's later answers bring.
    for (int second = 0; second < 10 && reading::hub().readingChapter->previewMode; ++second) {
        step(1s);
        ui::settle();
    }
    EXPECT_TRUE(reading::hub().readingChapter->previewMode);
    EXPECT_TRUE(reading::reader().currentReadPageViewController()->purchase().purchaseView());
}

// Bought in the reader for a book that the offer counted in and the purchase's answer leaves out: the reader's hint
// names the book, and its first button leads to the member books.
TEST(MonthlyJourney, TheReadersHintAboutABookLeftOutLeadsToTheMemberBooks) {
    App app;
    readIncludedBook(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(openMonthlyPanelInReader());
    app.server.site()->library().find(kIncluded)->isMonthly = false;
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyGotoMonthlyArea"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(ui::isShown(localized("StringMonthlyPaySuccess")));
    EXPECT_TRUE(ui::findContaining(localized("StringMonthlyBuyBookNotMonthlyPrefix") +
                                   reading::hub().readingBook->bookName +
                                   localized("StringMonthlyBuyBookNotMonthlySuffix")))
        << "the hint names the book";
    ui::settle();
    ui::screenshot("monthly-reader-hint");
    const int before = static_cast<int>(app.analyticsEvents(140036).size());
    ASSERT_TRUE(ui::tap(localized("StringMonthlyGotoMonthlyArea")));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    EXPECT_EQ(app.analyticsEvents(140036).size(), before + 1);
}

// The marks of the cover page's first chapters by chapter id, then the member's note and the membership button.
QString coverMarks() {
    return page::evaluate("[...document.querySelectorAll('.chapter')].map(row => row.id.split('-')[1] + ':' + "
                          "(row.querySelector('.tag')?.textContent ?? '')).join(' ') + "
                          "(document.querySelector('#member-reads-free') ? ' member' : '') + "
                          "(document.querySelector('#join-monthly') ? ' ' + "
                          "document.querySelector('#join-monthly').textContent : '')")
        .toString();
}

bool openCoverOfIncluded(App& app) {
    port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
    return waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) && page::waitFor(".chapter");
}

// The cover page tells its reader's purchases and membership, as the server keeps them, from anyone else's.
TEST(MonthlyJourney, TheCoverPageShowsWhatTheReaderBoughtAndThatTheReaderIsAMember) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    ASSERT_TRUE(openCoverOfIncluded(app));
    EXPECT_EQ(coverMarks(), "7001: 7002: 7003: 7004:付费 7005:付费 开通包月");

    // A chapter bought from the cover page, in the reader.
    ASSERT_TRUE(page::tap("#chapter-7004"));
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    reading::waitForPage();
    step(200ms);
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ASSERT_EVENTUALLY(ui::isShown(localized("StringPurchaseBuyCurrentChapter")));
    ASSERT_TRUE(ui::tap(localized("StringPurchaseBuyCurrentChapter")));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!reading::hub().readingChapter->previewMode);
    ASSERT_TRUE(app.server.site()->purchases().hasChapter(kUser, kIncluded, "7004"));

    ASSERT_TRUE(openCoverOfIncluded(app));
    EXPECT_EQ(coverMarks(), "7001: 7002: 7003: 7004:已购买 7005:付费 开通包月");
    ASSERT_TRUE(page::tap("#join-monthly"));
    ASSERT_EVENTUALLY(ui::isShown("monthly.chooser"));
    ui::settle();
    ASSERT_TRUE(ui::tap("monthly.package0"));
    ASSERT_EVENTUALLY(ui::isShown("monthly.panel"));
    ui::settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    ASSERT_EQ(app.server.site()->membership().typeOf(kUser, Clock::secondsSinceEpoch()), 1);
    // The page that sold it changes at once, and a cover opened later says the same.
    EXPECT_EVENTUALLY(coverMarks() == "7001: 7002: 7003: 7004:已购买 7005:会员免费 member 续费")
        << coverMarks().toStdString();
    ASSERT_TRUE(openCoverOfIncluded(app));
    EXPECT_EQ(coverMarks(), "7001: 7002: 7003: 7004:已购买 7005:会员免费 member 续费");
    step(3s);
    page::evaluate("document.querySelector('#chapter-7005').scrollIntoView({block: 'center'})");
    page::screenshot("cover-member-bought");

    // Another book's paid chapters stay paid for a member.
    port<Navigator>().GotoBookCoverWithBid("300", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() &&
                      app.topScreen<PLVBookCoverViewController>()->bussinessBookID() == "300");
    ASSERT_TRUE(page::waitFor("#chapter-3004"));
    EXPECT_EQ(coverMarks(), "3001: 3002: 3003: 3004:付费 3005:付费");
}

// In English, with the records made on the server: a whole book bought, and a stranger's view of the same page.
TEST(MonthlyJourney, InEnglishTheCoverPageNamesABoughtBookAndItsMembersChapters) {
    setLanguage(Language::English);
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    app.server.site()->purchases().addChapters(kUser, kIncluded, {"7005"});
    app.server.site()->membership().extend(kUser, 1, 0, false, Clock::secondsSinceEpoch());
    app.server.site()->purchases().addBook(kUser, "400");
    ASSERT_TRUE(openCoverOfIncluded(app));
    EXPECT_EQ(coverMarks(), "7001: 7002: 7003: 7004:Members free 7005:Bought member Renew");
    page::evaluate("document.querySelector('#chapter-7005').scrollIntoView({block: 'center'})");
    page::screenshot("cover-member-bought-en");

    port<Navigator>().GotoBookCoverWithBid("400", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() &&
                      app.topScreen<PLVBookCoverViewController>()->bussinessBookID() == "400");
    ASSERT_TRUE(page::waitFor(".chapter"));
    EXPECT_EQ(page::evaluate("document.querySelector('.price').textContent").toString(), "Bought");
    EXPECT_TRUE(coverMarks().endsWith(":Bought")) << coverMarks().toStdString();
    EXPECT_FALSE(coverMarks().contains("Paid"));
    page::screenshot("cover-whole-bought-en");

    // Chapters still for sale are marked as such, not as paid for.
    port<Navigator>().GotoBookCoverWithBid("300", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() &&
                      app.topScreen<PLVBookCoverViewController>()->bussinessBookID() == "300");
    ASSERT_TRUE(page::waitFor("#chapter-3004"));
    EXPECT_EQ(coverMarks(), "3001: 3002: 3003: 3004:Pay to read 3005:Pay to read");

    // The page's address names the reader; without the device that goes with it, nothing is told.
    const server::Request asked = app.server.last("/store/data/book");
    EXPECT_EQ(asked.param("user_id"), kUser);
    const QByteArray stranger = app.server.site()
                                    ->handle({.method = "GET",
                                              .path = "/store/data/book",
                                              .params = {{"id", "400"}, {"user_id", kUser}, {"imei", "another"}}})
                                    .body;
    EXPECT_TRUE(stranger.contains("\"isBought\":false")) << stranger.toStdString();
}

TEST(MonthlyJourney, AMemberReadingAnIncludedBookIsRemindedOfTheEndAndRenewsOnTheVipPage) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    const BookPtr book = app.addServerBook(kIncluded);
    reading::open(app, book);
    reading::reader().goToBookShelf();
    ui::settle();
    app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() + 86400, false);
    setBalance(app, 10);
    ASSERT_EQ(PLVUserManager::sharedInstance().user().monthlyType, MonthlyType::Member);
    app.openBook(book);
    ASSERT_TRUE(app.shows("StringMonthlyWillExpired"));
    step(2s);
    ASSERT_TRUE(ui::tap(localized("StringContinueGotoMonthly")));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyVipViewController>() != nullptr; }));
    EXPECT_EQ(app.analyticsEvents(140038).size(), 1);
    EXPECT_EQ(app.topScreen<PLVMonthlyVipViewController>()->monthlyStatusLabel()->text(),
              localized("StringMonthlyVipOpened"));
    step(500ms);
    EXPECT_FALSE(ui::isShown(localized("StringMonthlyWillExpired"))) << "told once, in the reader";
}

// A reply lost on the way back: the account tells whether the month was sold. Sold, it is the purchase it was, told
// once and never paid again; not sold, it is the network error, and the panel buys at the next tap.
TEST(MonthlyJourney, APurchaseWhoseReplyIsLostIsSettledByTheAccount) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);

    // Cut after the sale: the honest reply is broken off.
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    ASSERT_FALSE(PLVUserManager::sharedInstance().isMonthlyUser());
    app.server.cut(kBuy, 5);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); })) << "the panel closes as after any purchase";
    EXPECT_TRUE(waitFor([] { return page::evaluate("document.body.dataset.monthly").toString() == "bought"; }));
    EXPECT_TRUE(PLVUserManager::sharedInstance().isMonthlyUser());
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 7000);
    step(1500ms);
    EXPECT_FALSE(ui::isShown(localized("StringToastNotReachableError")));
    step(1s);
    EXPECT_EQ(app.server.count(kBuy), 1) << "nothing buys a second month";
    ASSERT_TRUE(acknowledgePurchase());

    // Cut before the sale: the server never sells, and the panel is ready to buy.
    port<Navigator>().mainNavViewController()->popViewController(false);
    ui::settle();
    app.server.clearReceived();
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    app.server.script(
        kBuy, {.response = server::Response::bytes(R"({"state":200,"data":{}})", "application/json"), .cutAfter = 5});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    ASSERT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Buy; }));
    EXPECT_TRUE(ui::isShown("monthly.panel"));
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), 2);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 2);
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 4000);
    ASSERT_TRUE(acknowledgePurchase());

    // The account is silent too: the panel waits no longer than a request may, then tells the network error.
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    app.server.hold(kAccount);
    app.server.script(
        kBuy, {.response = server::Response::bytes(R"({"state":200,"data":{}})", "application/json"), .cutAfter = 5});
    const int buysBefore = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    // The wait starts when the account is asked, which on a busy machine may be a while after the tap.
    ASSERT_TRUE(waitWithoutTime([&] { return accountAskedAfterTheBuy(app.server, buysBefore); }));
    // The silence passes in small steps, and the notice may then take a while of real time on a loaded machine.
    EXPECT_TRUE(hostile::isTold({hostile::kHeld, {"StringToastNotReachableError", "StringMonthlyBuyFailure"}}));
    EXPECT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Buy; }));
    app.server.release(kAccount);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 2);

    // That purchase stays unsettled: the next tap, in a panel opened afresh, asks the account before it buys, and
    // buys once since nothing was sold.
    tapOutside();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    app.server.clearScripts();
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    int buys = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), buys + 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 3);
    ASSERT_TRUE(acknowledgePurchase());

    // Sold while both the reply and the account were lost: the next tap finds the month it already paid for.
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    setBalance(app, 100);
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    app.server.hold(kAccount);
    app.server.cut(kBuy, 5);
    buys = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(waitWithoutTime([&] { return accountAskedAfterTheBuy(app.server, buys); }));
    // The silence passes in small steps, and the notice may then take a while of real time on a loaded machine.
    EXPECT_TRUE(hostile::isTold({hostile::kHeld, {"StringToastNotReachableError", "StringMonthlyBuyFailure"}}));
    ASSERT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Buy; }));
    EXPECT_EQ(app.server.site()->membership().soldCount(), 4);
    app.server.release(kAccount);
    tapOutside();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    buys = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
    step(2s);
    EXPECT_EQ(app.server.count(kBuy), buys) << "the month bought before is not bought again";
    EXPECT_EQ(app.server.site()->membership().soldCount(), 4);
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 7000);
}

} // namespace

// A hostile answer to the membership's purchase: the panel is free again, the account then says what the server did
// (a request held past the wait may still be sold when it is let go), and the next tap buys once more.
struct HostileMonthly {
    const char* name;
    std::function<void(TestServer&)> breakIt;
    Duration silence{0}; // how long the app waits for an answer that does not come
};

class HostileMonthlyBuy : public testing::TestWithParam<HostileMonthly> {};

TEST_P(HostileMonthlyBuy, LeavesNoMemberAndTheNextTapBuysOnce) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    GetParam().breakIt(app.server);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    step(GetParam().silence);
    ASSERT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Buy; })) << "the panel is free again";
    app.server.release(kBuy);
    app.server.clearScripts();
    step(2s);
    settle();
    const int sold = app.server.site()->membership().soldCount();
    EXPECT_LE(sold, 1);
    std::optional<BalanceResult> read;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult result) { read = result; });
    ASSERT_TRUE(waitFor([&] { return read.has_value(); }));
    EXPECT_EQ(PLVUserManager::sharedInstance().isMonthlyUser(), sold == 1);

    ASSERT_TRUE(ui::isShown("monthly.panel") || openPanel(app, 0));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.site()->membership().soldCount(), sold + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileMonthlyBuy,
    testing::Values(HostileMonthly{"ServerError", [](TestServer& server) { server.fail(kBuy, 500); }},
                    HostileMonthly{"Nothing", [](TestServer& server) { server.reply(kBuy, server::Response{}); }},
                    HostileMonthly{"Garbage",
                                   [](TestServer& server) {
                                       server.reply(kBuy, server::Response::bytes("\xff\xfe<{\"", "application/json"));
                                   }},
                    HostileMonthly{"UnknownState",
                                   [](TestServer& server) {
                                       server.replyScrambled(kBuy, {{"state", 99999}});
                                   }},
                    HostileMonthly{"HeldUntilTheWaitEnds", [](TestServer& server) { server.hold(kBuy); }, 31s}),
    [](const testing::TestParamInfo<HostileMonthly>& info) { return std::string(info.param.name); });

} // namespace pelio::test

namespace pelio::test {

// Packages in a well-formed reply, priced as no sound server would price them.
const hostile::Fault kImpossiblePrices{
    "ImpossiblePrices", [](TestServer& server, const QString& path, int times) {
        const QJsonArray packages{QJsonObject{{"month", 1}, {"money", 6.5}, {"sdou", 30}},
                                  QJsonObject{{"month", 3}, {"money", -19.5}, {"sdou", "nan"}}};
        server.replyScrambled(
            path, {{"state", 200}, {"data", QJsonObject{{"monthlyInfo", QJsonObject{{"info", packages}}}}}}, times);
    }};

// A hostile answer to the membership's packages, on the two screens that fetch them before the chooser: the button is
// free again, the reader is told, no chooser comes, and the next tap opens the chooser and buys once.
class HostileMonthlyOffer : public testing::TestWithParam<hostile::Row> {
protected:
    void SetUp() override {
        app.launch();
        app.server.deliverSwitch("monthly", true);
        app.server.deliverSwitch("isRelease", true);
        sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
        setBalance(app, 100);
    }

    // Taps the button with the offer broken, then again with it sound, and buys the package.
    void tapThroughTheFault(const QString& button) {
        GetParam().fault.inflict(app.server, kOffer, 1);
        ASSERT_TRUE(ui::tap(button));
        EXPECT_TRUE(hostile::isTold(GetParam()));
        hostile::heal(app.server, kOffer);
        EXPECT_FALSE(ui::isShown("monthly.chooser"));
        EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));

        ASSERT_TRUE(ui::tap(button));
        ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
        settle();
        ASSERT_TRUE(ui::tap("monthly.package0"));
        ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
        ASSERT_TRUE(ui::tap("purchase.buy"));
        EXPECT_TRUE(app.shows("StringMonthlyPaySuccess"));
        EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
        EXPECT_EQ(app.server.count(kBuy), 1);
    }

    App app;
};

TEST_P(HostileMonthlyOffer, OnTheVipPage) {
    ASSERT_TRUE(openVipPage(app));
    tapThroughTheFault("vip.pay");
}

TEST_P(HostileMonthlyOffer, InTheMemberBooks) {
    ASSERT_TRUE(openVipPage(app));
    ASSERT_TRUE(ui::tap("vip.books"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".row"));
    ASSERT_TRUE(ui::waitForView("monthlyArea.join"));
    tapThroughTheFault("monthlyArea.join");
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileMonthlyOffer,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kNothing, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kGarbage, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kCut, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kUnknownState, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}},
                                         hostile::Row{kImpossiblePrices, {"StringToastNotReachableError"}}),
                         hostile::rowName);

} // namespace pelio::test

namespace pelio::test {

// A hostile or broken server on the membership's own requests: each reply says it failed, sends nothing more, and
// the cover page and the panel stay usable, so that a sound reply afterwards buys once.
TEST(MonthlyJourney, HostileOfferAndBuyRepliesSayWhyAndLeaveTheScreenUsable) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    const auto leaveCover = [] {
        port<Navigator>().mainNavViewController()->popViewController(false);
        ui::settle();
    };
    const auto offerWith = [](const QJsonValue& info) {
        return QJsonObject{{"state", 200},
                           {"data", QJsonObject{{"bookInfo", QJsonObject{{"bookId", kIncluded}}},
                                                {"monthlyInfo", QJsonObject{{"info", info}}}}}};
    };

    const struct {
        const char* name;
        std::function<void()> script;
    } offers[] = {
        {"garbage", [&] { app.server.reply(kOffer, server::Response::bytes("\xff\xfe<{\"", "application/json")); }},
        {"empty body", [&] { app.server.reply(kOffer, server::Response{}); }},
        {"a list for an object",
         [&] { app.server.reply(kOffer, server::Response::bytes("[1,2]", "application/json")); }},
        {"packages as text", [&] { app.server.replyScrambled(kOffer, offerWith("three")); }},
        {"packages of numbers",
         [&] {
             app.server.replyScrambled(kOffer, offerWith(QJsonArray{1, "x", QJsonValue()}));
         }},
        {"unknown state",
         [&] {
             app.server.replyScrambled(kOffer, {{"state", "teapot"}, {"data", 7}});
         }},
    };
    for (const auto& offer : offers) {
        SCOPED_TRACE(offer.name);
        offer.script();
        port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
        ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }));
        ASSERT_TRUE(page::waitFor("#join-monthly") && page::tap("#join-monthly"));
        EXPECT_TRUE(app.shows("StringPurchaseBuyFailure"));
        step(1s);
        ui::settle();
        EXPECT_FALSE(ui::isShown("monthly.chooser"));
        EXPECT_FALSE(ui::isShown("monthly.panel"));
        leaveCover();
    }

    // A price beyond any balance is never offered as affordable, and nothing absurd is posted.
    app.server.replyScrambled(kOffer,
                              offerWith(QJsonArray{QJsonObject{{"month", 1}, {"money", 6.5}, {"sdou", 1e300}}}));
    PLVMonthlyBuyViewController* panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    EXPECT_NE(panel->buttonState(), ButtonState::Buy);
    ui::screenshot("monthly-panel-hostile-price");
    tapOutside();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));
    leaveCover();
    EXPECT_EQ(app.server.count(kBuy), 0);

    // Broken buy replies leave the panel free and the reader no member; the next tap buys once.
    panel = openPanel(app, 0);
    ASSERT_TRUE(panel);
    for (const server::Response& broken :
         {server::Response::bytes("\xff\xfe<{\"", "application/json"), server::Response{}}) {
        app.server.reply(kBuy, broken);
        ASSERT_TRUE(ui::tap("purchase.buy"));
        ASSERT_TRUE(waitFor([&] { return panel->buttonState() == ButtonState::Buy; }));
        step(1500ms);
        ui::settle();
        EXPECT_TRUE(ui::isShown("monthly.panel"));
        EXPECT_FALSE(PLVUserManager::sharedInstance().isMonthlyUser());
    }
    EXPECT_EQ(app.server.site()->membership().soldCount(), 0);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 7000);
}

} // namespace pelio::test

namespace pelio::test {
namespace {

struct Look {
    QSize size;
    Language language;
    QString name() const { return QString("%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh"); }
};

// The controls that the reader must reach lie wholly on the screen.
void expectOnScreen(const QStringList& names) {
    for (const QString& name : names) {
        const View* view = ui::find(name);
        ASSERT_TRUE(view && ui::isShown(name)) << name.toStdString();
        EXPECT_TRUE(screenBounds().contains(view->screenFrame())) << name.toStdString();
    }
}

// Every line within the view shows whole at its own size, neither shrunk nor running past its frame.
void expectWholeLines(const QString& within) {
    for (Label* label : ui::findAll<Label>(ui::find(within))) {
        if (ui::isShown(label) && !label->text().isEmpty())
            EXPECT_LE(label->sizeThatFits({1e9, 1e9}).width(), label->width() + 0.5) << label->text().toStdString();
    }
}

void checkTheMembershipScreensFit(const Look& look) {
    Device::setProfile({.screenSize = look.size});
    setLanguage(look.language);
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000, .probationDays = 3},
                       {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500, .givenType = 2, .givenAmount = 50},
                       {.month = 12, .moneyHundredths = 6000, .beanHundredths = 15000}});
    app.server.site()->membership().setCoupons(kUser, {{112, 500, Clock::secondsSinceEpoch() + 86400}});
    setBalance(app, 100);

    PLVMonthlyVipViewController* vip = openVipPage(app);
    ASSERT_TRUE(vip);
    ui::screenshot("monthly-look-vip-" + look.name());
    expectOnScreen({"vip.pay", "vip.books", "navbar.right"});

    ASSERT_TRUE(ui::tap("vip.pay"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-look-chooser-" + look.name());
    expectOnScreen({"monthly.privilege3", "monthly.rule", "monthly.package2"});

    ASSERT_TRUE(ui::tap("monthly.package1"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-look-panel-" + look.name());
    expectOnScreen({"monthly.coupon", "monthly.balance", "purchase.buy"});
    tapOutside();
    ASSERT_TRUE(waitFor([] { return !ui::isShown("monthly.panel"); }));

    ASSERT_TRUE(ui::tap("vip.books"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    ASSERT_TRUE(page::waitFor(".row"));
    ui::settle();
    page::screenshot("monthly-look-area-" + look.name());
    expectWholeLines("monthlyArea.bar");

    PLVUserManager::sharedInstance().user().expiredTime = static_cast<double>(Clock::secondsSinceEpoch() + 30 * 86400);
    PLVMonthlyShowController::autoShowAlertForProbation(3, Duration::zero(), false, [] {});
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthlyGrant.card"); }));
    step(1s);
    ui::settle();
    ui::screenshot("monthly-look-grant-" + look.name());
    expectOnScreen({"monthlyGrant.card", "monthlyGrant.ok"});
    expectWholeLines("monthlyGrant.card");
}

} // namespace

// The VIP page, the package chooser, the purchase panel, the member books and the trial card on the narrow and the
// usual phone, in both languages.
TEST(MonthlyJourney, TheMembershipScreensFitNarrowScreensInBothLanguages) {
    std::vector<std::function<void()>> runs;
    for (const Look& look :
         {Look{{320, 568}, Language::Chinese}, Look{{320, 568}, Language::English}, Look{{375, 667}, Language::Chinese},
          Look{{375, 667}, Language::English}, Look{{414, 736}, Language::English}})
        runs.push_back([look] { checkTheMembershipScreensFit(look); });
    launches(runs);
}

} // namespace pelio::test

namespace pelio::test {
namespace {

// A member who renews by itself, on the settings screen with the renewal switch in view.
void openTheRenewalSwitchAsAMember(App& app, QString& id) {
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    id = app.server.addAccount("13800138000", "abc123", "小明");
    app.server.site()->membership().setExpiry(id, Clock::secondsSinceEpoch() + 30 * 86400, true);
    app.server.logIn("13800138000", "abc123");
    // The tab reads the account, and with it the membership.
    app.tapTab(RootTab::Mine);
    ASSERT_EVENTUALLY(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew);
    ASSERT_TRUE(ui::tap("mine.settings"));
    ASSERT_TRUE(ui::waitForView("StringSettingAutoMonthly.switch"));
}

// The settings' renewal switch, against the pay server's record of the membership.
TEST(MonthlyJourney, TheSettingsSwitchTurnsTheRenewalOffAndOnAtThePayServer) {
    App app;
    QString id;
    ASSERT_NO_FATAL_FAILURE(openTheRenewalSwitchAsAMember(app, id));
    ui::settle();
    auto* renewal = ui::find<Switch>("StringSettingAutoMonthly.switch");
    ASSERT_TRUE(renewal->isOn());

    for (const bool on : {false, true}) {
        ASSERT_TRUE(ui::tap(renewal));
        ASSERT_EVENTUALLY(app.server.count("/iosapi/userinfo/set") == (on ? 2 : 1));
        EXPECT_EVENTUALLY(renewal->isOn() == on);
        EXPECT_EQ(app.server.site()->membership().autoRenews(id), on);
        EXPECT_EQ(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew, on);
    }
    ui::screenshot("settings-renewal");

    // A membership that has run out has nothing to renew: the server says so, and the switch stays.
    app.server.site()->membership().setExpiry(id, Clock::secondsSinceEpoch() - 60, true);
    PLVUserManager::sharedInstance().user().setMonthlyType(MonthlyType::Expired);
    ASSERT_TRUE(ui::tap(renewal));
    EXPECT_TRUE(app.shows("StringToastLoadingExpiredMonthlySet"));
    EXPECT_TRUE(renewal->isOn());
    EXPECT_EQ(app.server.count("/iosapi/userinfo/set"), 3);
}

// A hostile answer to the renewal setting: the switch keeps what the server last confirmed, the reader is told, and the
// next tap turns the renewal off at the server.
class HostileRenewalSwitch : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileRenewalSwitch, KeepsTheConfirmedStateAndTheNextTapTurnsItOff) {
    const QString settings = "/iosapi/userinfo/set";
    App app;
    QString id;
    ASSERT_NO_FATAL_FAILURE(openTheRenewalSwitchAsAMember(app, id));
    settle();
    auto* renewal = ui::find<Switch>("StringSettingAutoMonthly.switch");

    GetParam().fault.inflict(app.server, settings, 1);
    ASSERT_TRUE(ui::tap(renewal));
    EXPECT_TRUE(hostile::isTold({GetParam().fault, {"StringSettingAutoMonthlyFail"}}));
    hostile::heal(app.server, settings);
    EXPECT_FALSE(ui::isShown(localized("StringPleaseWaitAMoment")));
    // A held request may have reached the server once it was let go; the switch shows what the app last heard.
    EXPECT_TRUE(renewal->isOn());
    EXPECT_TRUE(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew);

    ASSERT_TRUE(ui::tap(renewal));
    EXPECT_EVENTUALLY(!renewal->isOn());
    EXPECT_FALSE(app.server.site()->membership().autoRenews(id));
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileRenewalSwitch,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kUnknownState}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace
} // namespace pelio::test
