#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Recharge/Pages/PLVMyBalanceViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeRuleViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/Label.h"
#include "Shared/Ports/LaterFeatures.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"

#include <QJsonArray>

// The balance page, the channel page and the recharge page in the running app, paying through the store's sheet and
// the stand-ins of WeChat and Tolvex at the local server.
namespace pelio::test {
namespace {

using namespace payments;

const QString kMethods = "/api/ios/info";
const QString kBalanceRead = "/iosapi/userinfo/info";
const QString kWechatOrder = "/api/ios/wxiospay";
const QString kTolvexOrder = "/api/ios/vrniospay";

QJsonObject mode(const QString& name, const QString& id) {
    return {{"name", name}, {"modeId", id}};
}

// The channels that the next method list offers. Asked for after the launch's product refresh, so that the reply
// goes to the list and not to the prices, which share the path.
void offerChannels(App& app, const QJsonArray& modes) {
    replyStatus(app.server, kMethods, 200, {{"payModes", modes}, {"miguPay", 1}});
}

// The app's balance, after the server's has been set to `hundredths`.
void setBalance(App& app, qint64 hundredths) {
    app.server.site()->payments().credit("9001", hundredths - serverBalance(app.server, "9001"));
    std::optional<BalanceResult> result;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult r) { result = r; });
    ASSERT_EVENTUALLY(result.has_value());
}

void launchSettled(App& app, bool released = true) {
    app.launch();
    app.server.deliverSwitch("isRelease", released);
    // The delayed launch tasks refresh the product lists first.
    step(3s);
    ui::settle();
}

void openBalancePage() {
    port<RechargeScreens>().showBalance();
    ASSERT_TRUE(ui::waitForView("balance.recharge"));
    ui::settle();
}

TEST(RechargePageJourney, FromTheBalanceThroughTheStoreSheetToTheRootWithTheBeans) {
    App app;
    launchSettled(app);
    setBalance(app, 10550);
    openBalancePage();
    EXPECT_EQ(ui::find<Label>("balance.amount")->text(), "105.5");
    ui::screenshot("balance-page");

    offerChannels(app, {mode("商店", "6")});
    const int asked = app.server.count(kMethods);
    ui::tap("balance.recharge");
    ASSERT_EVENTUALLY(app.server.count(kMethods) == asked + 1);
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>());
    auto* page = app.topScreen<PLVRechargeViewController>();
    EXPECT_EQ(page->rechargeChannel(), PLVRechargeChannel::AppStore);
    ui::settle();
    ui::screenshot("recharge-page-store");

    app.server.hold(kReceiptCheck);
    ui::tap("recharge.tile.0");
    EXPECT_TRUE(app.shows("StringRechargePageConnectingApple"));
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    EXPECT_TRUE(app.shows("StringRechargePageRechargeAddShudou"));
    app.server.release(kReceiptCheck);
    EXPECT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    step(2100ms);
    ui::settle();
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>(), nullptr) << "back at the root";
    EXPECT_EQ(app.topScreen<PLVMyBalanceViewController>(), nullptr);
    EXPECT_EQ(app.server.count(kReceiptCheck), 1);
    EXPECT_EQ(PLVUserManager::sharedInstance().wallet().balance(), 705.5);
}

TEST(RechargePageJourney, ACancelledSheetLeavesThePageReadyForANewPayment) {
    App app;
    launchSettled(app);
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringCommonCancel"));
    EXPECT_TRUE(app.shows("StringRechargePageRechargFailureTitle"));
    step(2500ms);
    ui::settle();
    ASSERT_NE(app.topScreen<PLVRechargeViewController>(), nullptr);

    ui::tap("recharge.tile.1");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    EXPECT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_EQ(creditedReceipts(app.server), 1);
}

} // namespace
} // namespace pelio::test
