#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyAreaViewController.h"
#include "Modules/Purchase/Monthly/PLVMonthlyPurchaseFlow.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/Cells/PLVBuyBottomView.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Navigator.h"
#include "support/AppHarness.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"

#include <cmath>

namespace pelio::test {
namespace {

constexpr auto kBuy = "/iosapi/month/buy";
constexpr auto kOffer = "/iosapi/month/batchinfo";
const QString kUser = "9001";
// The sample book that the membership includes.
const QString kIncluded = "700";

void setBalance(App& app, double beans) {
    app.server.site()->payments().credit(kUser, std::llround(beans * 100) - payments::serverBalance(app.server, kUser));
    std::optional<BalanceResult> done;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult r) { done = r; });
    ASSERT_TRUE(waitFor([&] { return done.has_value(); }));
}

void sellPackages(App& app, const QList<server::MonthlyPackage>& packages) {
    app.server.site()->membership().setPackages(packages);
}

// From the cover page of a book of the membership, through the chooser, to the purchase panel of a package.
PLVMonthlyBuyViewController* openPanel(App& app, int packageRow) {
    port<Navigator>().GotoBookCoverWithBid(kIncluded, false);
    if (!waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) ||
        !page::waitFor("#join-monthly") || !page::tap("#join-monthly"))
        return nullptr;
    if (!waitFor([] { return ui::isShown("monthly.chooser"); }))
        return nullptr;
    ui::settle();
    ui::screenshot("monthly-chooser");
    if (!ui::tap(QString("monthly.package%1").arg(packageRow)) || !waitFor([] { return ui::isShown("monthly.panel"); }))
        return nullptr;
    ui::settle();
    for (QObject* child : app.topScreen<PLVBookCoverViewController>()->children()) {
        if (auto* flow = dynamic_cast<PLVMonthlyPurchaseFlow*>(child))
            return flow->buyPanel();
    }
    return nullptr;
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
    // The page hears of it, and the account reply makes the reader a member.
    EXPECT_TRUE(waitFor([] { return page::evaluate("document.body.dataset.monthly").toString() == "bought"; }));
    EXPECT_TRUE(waitFor([] { return PLVUserManager::sharedInstance().isMonthlyUser(); }));
    EXPECT_FALSE(ui::isShown("monthly.panel"));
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
    ui::tap("monthly.balance");
    ASSERT_TRUE(waitFor([&] { return app.server.count("/iosapi/userinfo/info") >= 2; }));
    ui::settle();
    EXPECT_EQ(panel->buttonState(), ButtonState::Wait);
    ui::tapAt(ui::find("purchase.buy")->screenFrame().center());
    tapOutside();
    EXPECT_TRUE(ui::isShown("monthly.panel")) << "a running purchase keeps its panel";
    app.server.release(kBuy);
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.site()->membership().soldCount(), 1);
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
    app.server.replyScrambled(kBuy, {{"state", 404}, {"data", QJsonObject{{"sdou", 50}}}});
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 5000}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(waitFor([&] { return app.server.count(kBuy) == 1; }));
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

TEST(MonthlyJourney, TheMineTabOpensTheMemberBooksWhoseBarBuysTheMembership) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    app.server.deliverSwitch("isRelease", true);
    sellPackages(app, {{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000}});
    setBalance(app, 100);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.vip"));
    ASSERT_TRUE(waitFor([&] { return app.topScreen<PLVMonthlyAreaViewController>() != nullptr; }));
    auto* area = app.topScreen<PLVMonthlyAreaViewController>();
    ASSERT_TRUE(page::waitFor(".row"));
    EXPECT_EQ(page::evaluate("document.querySelectorAll('.row').length").toInt(), 1) << "only the included book";
    ASSERT_TRUE(ui::isShown("monthlyArea.bar"));
    page::screenshot("monthly-area");

    ASSERT_TRUE(ui::tap("monthlyArea.join"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.chooser"); }));
    ASSERT_TRUE(ui::tap("monthly.package0"));
    ASSERT_TRUE(waitFor([] { return ui::isShown("monthly.panel"); }));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(app.shows("StringMonthlyPaySuccess"));
    EXPECT_TRUE(waitFor([&] { return area->bottomView()->isHidden(); })) << "a member needs no bar";
    EXPECT_EQ(app.server.count(kBuy), 1);
}

} // namespace
} // namespace pelio::test
