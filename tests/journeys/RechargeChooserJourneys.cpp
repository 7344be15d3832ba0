#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Modules/Recharge/PLVRechargeInvokeViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodView.h"
#include "Modules/Recharge/Pages/RechargePagesConnections.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"
#include "support/AppShop.h"

// The slide-up channel chooser between a purchase that is short of beans and the recharge panel.
namespace pelio::test {
namespace {

using namespace payments;

// With the outside channels released, a purchase of a chapter that the balance cannot pay.
Shop* openReleasedShortPanel(App& app, qint64 hundredths) {
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    return openShortPanel(app, hundredths);
}

// Waits for the view and lets the panel's slide end.
bool settledOn(const QString& name) {
    if (!ui::waitForView(name))
        return false;
    step(1s);
    ui::settle();
    return true;
}

ButtonState buttonState(Shop* shop) {
    auto* panel = dynamic_cast<PLVBuyViewController*>(shop->manager.buyViewController());
    return panel ? panel->bottomView()->buyButton()->btnState() : ButtonState::Wait;
}

TEST(RechargeChooserJourney, AShortBalanceChoosesTheChannelAndThenBuysByItself) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", "");
    Shop* shop = openShortPanel(app, 1230);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    step(1s);
    ui::settle();
    ui::screenshot("recharge-chooser");

    // WeChat is missing: the chooser says so and stays.
    ui::tap("recharge.method.1");
    EXPECT_TRUE(app.shows("StringThirdPartyPay_InstallWeixin"));
    step(2500ms);
    EXPECT_FALSE(ui::isShown("recharge.panel"));

    // A double tap on the store's row opens its products once.
    ui::doubleTapAt(ui::find("recharge.method.0")->screenFrame().center());
    ASSERT_TRUE(ui::waitForView("recharge.panel"));
    step(1s);
    ui::settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "recharge.panel"; }).size(), 1);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_EVENTUALLY(shop->results.size() == 2);
    EXPECT_EQ(shop->results, (QList<PLVBuyResult>{PLVBuyResult::NeedRecharge, PLVBuyResult::Bought}));
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 1);
    EXPECT_EQ(creditedReceipts(app.server), 1);
}

// The chooser belongs to the purchase: its back button returns to the purchase panel, and the products of the channel
// chosen in it come without the operations' recharge bar, which the chooser showed already.
TEST(RechargeChooserJourney, BackReturnsToThePurchaseAndTheChosenChannelShowsOnlyItsProducts) {
    App app;
    offerRechargeNotice(app.server);
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    ASSERT_TRUE(PLVOperationManager::sharedInstance().rechargeNotice().has_value());
    Shop* shop = openShortPanel(app, 300);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.2"));
    EXPECT_EQ(app.analyticsEvents(70011).size(), 1) << "the chooser offers the outside channels";
    EXPECT_TRUE(app.analyticsEvents(70018).isEmpty());
    step(1s);
    ui::settle();
    const QPointer<PLVRechargeMethodView> list = ui::find<PLVRechargeMethodView>();
    ASSERT_TRUE(list);

    ASSERT_TRUE(ui::tap("panelBack"));
    step(1s);
    ui::settle();
    EXPECT_TRUE(ui::isShown("purchase.panel")) << "back on the chooser returns to the purchase";
    EXPECT_FALSE(ui::isShown("recharge.method.0"));
    EXPECT_EQ(shop->recharges, QList<PLVRechargeResult>{PLVRechargeResult::Back});
    EXPECT_EQ(shop->manager.getCurrentPurchaseStatus(), PLVPurchaseManager::Status::Buying);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.method.0"));
    step(1s);
    ui::settle();
    EXPECT_EQ(ui::find<PLVRechargeMethodView>(), list.data()) << "the flow's one chooser comes back";
    ui::tap("recharge.method.0");
    ASSERT_TRUE(ui::waitForView("recharge.panel"));
    step(1s);
    ui::settle();
    EXPECT_FALSE(ui::find<PLVNoticeView>(ui::find("recharge.panel")));
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 0);
}

// Back from the product grid returns to the chooser, not to the purchase, and buys nothing. On a small screen in
// either language.
class SmallScreenChooser : public testing::TestWithParam<Language> {};

TEST_P(SmallScreenChooser, BackFromTheProductsReturnsToTheChooser) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(GetParam());
    const QString suffix = GetParam() == Language::English ? "-320-en" : "-320";
    App app;
    Shop* shop = openReleasedShortPanel(app, 300);
    ASSERT_TRUE(shop);
    EXPECT_EQ(buttonState(shop), ButtonState::Recharge);
    ui::screenshot("purchase-short" + suffix);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(settledOn("recharge.method.2"));
    ui::screenshot("recharge-chooser" + suffix);
    ui::tap("recharge.method.0");
    ASSERT_TRUE(settledOn("recharge.panel"));
    ui::screenshot("recharge-panel" + suffix);
    const QPointer<PLVRechargeInvokeViewController> panel =
        dynamic_cast<PLVRechargeInvokeViewController*>(shop->manager.getCurrentViewController());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(ui::tap("panelBack"));
    step(1s);
    ui::settle();
    EXPECT_TRUE(ui::isShown("recharge.method.0")) << "back returns to the chooser";
    EXPECT_FALSE(ui::isShown("recharge.panel"));
    EXPECT_EQ(app.server.count("/iosapi/buy/index"), 0);
    EXPECT_EQ(shop->recharges, QList<PLVRechargeResult>{PLVRechargeResult::Back});

    // Another channel: the flow's one panel comes back with that channel's products.
    ui::tap("recharge.method.2");
    ASSERT_TRUE(settledOn("recharge.panel"));
    EXPECT_EQ(shop->manager.getCurrentViewController(), panel.data());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->rechargeChannel(), PLVRechargeChannel::Tolvex);
    EXPECT_TRUE(ui::isShown("recharge.tile.0"));
    ui::screenshot("recharge-panel-again" + suffix);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SmallScreenChooser, testing::Values(Language::Chinese, Language::English));

// The screen that waits for a recharge result.
class Waiting : public QObject, public PLVRechargeInvokeViewControllerDelegate {
public:
    void rechargeResult(PLVRechargeResult result) override { results << result; }
    QList<PLVRechargeResult> results;
};

PLVSlidePanelBaseViewController* slideIn(App& app, PLVSlidePanelBaseViewController* chooser) {
    chooser->setParent(app.topScreen());
    chooser->slideIntoViewController(app.topScreen(), nullptr, true);
    step(1s);
    ui::settle();
    return chooser;
}

// With the operations' recharge notice: the purchase's chooser keeps the screen less 220 points for its small print,
// the membership's 300 and the bar. A screen that waits for the recharge hears the leaving in place of the caller.
TEST(RechargeChooserJourney, TheHeightFollowsTheSmallPrintAndTheWaitingScreenHearsTheLeaving) {
    App app;
    offerRechargeNotice(app.server);
    app.launch();
    step(3s);
    ASSERT_TRUE(PLVOperationManager::sharedInstance().rechargeNotice().has_value());
    const QPointF outside(100, 100);

    Waiting waiting;
    int callerHeard = 0;
    auto* purchase =
        slideIn(app, makeRechargeChannelChooser(
                         {0, 2}, "充值后购买", false, {&waiting, &waiting}, [](int) {}, [&] { ++callerHeard; }));
    EXPECT_EQ(purchase->contentHeight(), 667 - 220);
    auto* bar = ui::find<PLVNoticeView>(purchase->contentView());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), QRectF(0, 44, 375, 32));
    EXPECT_FALSE(ui::isShown(bar->closeButton)) << "the recharge bar's notice cannot be closed";
    EXPECT_TRUE(ui::isShown(localized("StringRechargeShudouText")));
    ui::tapAt(outside);
    ui::tap("panelBack");
    EXPECT_EQ(waiting.results, (QList<PLVRechargeResult>{PLVRechargeResult::Cancelled, PLVRechargeResult::Back}));
    EXPECT_EQ(callerHeard, 0);
    EXPECT_TRUE(ui::isShown("recharge.method.0")) << "the chooser leaves only when it is told to";
    purchase->view()->removeFromSuperview();

    QList<bool> byBack;
    auto* monthly = slideIn(app, makeMonthlyRechargeChannelChooser(
                                     {0, 2}, false, [](int) {}, [&](bool back) { byBack << back; }));
    EXPECT_EQ(monthly->contentHeight(), 300 + 32);
    EXPECT_FALSE(ui::isShown(localized("StringRechargeShudouText"))) << "an empty gap in place of the heading";
    ui::screenshot("recharge-chooser-monthly");
    ui::tapAt(outside);
    ui::tap("panelBack");
    EXPECT_EQ(byBack, (QList<bool>{false, true}));
}

TEST(RechargeChooserJourney, ByNightLeavingWithoutAChoiceIsReportedOnce) {
    App app;
    app.launch();
    step(3s);
    int chosen = -1;
    int cancelled = 0;
    QPointer<PLVSlidePanelBaseViewController> chooser = makeRechargeChannelChooser(
        {0, 2}, "充值后购买", true, {}, [&](int channel) { chosen = channel; }, [&] { ++cancelled; });
    chooser->setParent(app.topScreen());
    chooser->slideIntoViewController(app.topScreen(), nullptr, true);
    step(1s);
    ui::settle();
    ui::screenshot("recharge-chooser-night");

    ui::tap(chooser->backButton());
    EXPECT_EQ(cancelled, 1);
    ui::tap("recharge.method.1");
    EXPECT_EQ(chosen, 2) << "the Tolvex row gives its channel";
    EXPECT_EQ(cancelled, 1);
}

} // namespace
} // namespace pelio::test
