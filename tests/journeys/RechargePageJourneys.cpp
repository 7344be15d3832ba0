#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Recharge/Pages/PLVMyBalanceViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeRuleViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/Toast/PLVToastManager.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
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
    payments::setBalance(app.server, "9001", hundredths);
}

void launchSettled(App& app, bool released = true) {
    app.launch();
    app.server.deliverSwitch("isRelease", released);
    // The delayed launch tasks refresh the product lists first.
    step(3s);
    ui::settle();
}

// Through the bean balance of the mine tab's wallet.
void openBalancePage(App& app) {
    app.tapTab(RootTab::Mine);
    ui::settle();
    ASSERT_TRUE(ui::tap("pocket.beans"));
    ASSERT_TRUE(ui::waitForView("balance.recharge"));
    ui::settle();
}

void answerWith(const QString& outcome) {
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", outcome);
}

double balance() {
    return PLVUserManager::sharedInstance().wallet().balance();
}

// The channel page of the three channels that the server offers by default.
PLVRechargeMethodViewController* openChannelPage(App& app) {
    openBalancePage(app);
    ui::tap("balance.recharge");
    EXPECT_EVENTUALLY(app.topScreen<PLVRechargeMethodViewController>() != nullptr);
    ui::settle();
    return app.topScreen<PLVRechargeMethodViewController>();
}

TEST(RechargePageJourney, ThreeChannelsInServerOrderAndTolvexPaysFromItsOwnProducts) {
    App app;
    launchSettled(app);
    PLVRechargeMethodViewController* channels = openChannelPage(app);
    ASSERT_NE(channels, nullptr);
    const QList<PLVRechargeMethodItemModel>& listed = channels->rechargeMethodView()->rechargeMethods();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].modelID, PLVRechargeModelIDType::Apple);
    EXPECT_EQ(listed[1].modelID, PLVRechargeModelIDType::WechatPay);
    EXPECT_EQ(listed[2].modelID, PLVRechargeModelIDType::Tolvex);
    EXPECT_FALSE(ui::isShown("recharge.method.migu")) << "the partner entry stays away from the balance page";
    // Each row's gift is that of the last gift product of its own list.
    for (int row = 0; row < 3; ++row) {
        const PLVRechargeMethodItemModel::Discount gift = listed[row].discountInfo();
        ASSERT_TRUE(gift.number.has_value());
        auto* text = ui::find<Label>("recharge.method.gift", ui::find(QStringLiteral("recharge.method.%1").arg(row)));
        EXPECT_EQ(text->text(), localized("StringRechargeGiftPrefix") + QString::number(*gift.number) +
                                    gift.unit.value_or(localized("StringRechargePageShudou")));
    }
    ui::screenshot("recharge-channels");

    ui::tap("recharge.method.2");
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
    auto* page = app.topScreen<PLVRechargeViewController>();
    EXPECT_EQ(page->rechargeChannel(), PLVRechargeChannel::Tolvex);
    EXPECT_EQ(page->rechargeView()->rechargeItems().size(),
              PLVRechargeItemManager::sharedInstance().allProducts()->value(PLVRechargeProductType::Tolvex).size());
    EXPECT_EQ(page->noticeView(), nullptr);
    ui::settle();
    ui::screenshot("recharge-page-tolvex");

    // A cancel in Tolvex leaves the grid ready; the next tile pays.
    answerWith("cancel");
    ui::tap("recharge.tile.0");
    EXPECT_TRUE(app.shows("StringThirdPartyPay_UserCancel"));
    step(2500ms);

    // An order refused for an outdated product list says so and fetches the prices again.
    const int listsBefore = app.server.count(kMethods);
    replyStatus(app.server, kTolvexOrder, 20110);
    ui::tap("recharge.tile.0");
    EXPECT_TRUE(app.shows("StringThirdPartyPay_GenerateOrderFailed"));
    ASSERT_EVENTUALLY(app.server.count(kMethods) == listsBefore + 1);
    EXPECT_EQ(app.server.last(kMethods).param("method"), "priceList");
    step(2500ms);

    const qint64 before = serverBalance(app.server, "9001");
    answerWith("success");
    ui::tap("recharge.tile.0");
    EXPECT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_EQ(serverBalance(app.server, "9001"), before + kSixYuanHundredths);
    EXPECT_EQ(app.server.count(kTolvexOrder), 3);
}

TEST(RechargePageJourney, EachRowCountsItsChannelAndHeldBackOutsideChannelsOpenTheStore) {
    App app;
    launchSettled(app);
    openChannelPage(app);
    struct Row {
        int row;
        int event;
        PLVRechargeChannel channel;
    };
    const QList<Row> rows{{0, 70016, PLVRechargeChannel::AppStore},
                          {1, 70013, PLVRechargeChannel::WechatPay},
                          {2, 70015, PLVRechargeChannel::Tolvex}};
    for (const bool released : {true, false}) {
        if (!released)
            app.server.deliverSwitch("isRelease", false);
        for (const Row& row : rows) {
            SCOPED_TRACE(QStringLiteral("row %1, released %2").arg(row.row).arg(released).toStdString());
            ui::tap(QStringLiteral("recharge.method.%1").arg(row.row));
            ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
            auto* page = app.topScreen<PLVRechargeViewController>();
            EXPECT_EQ(page->rechargeChannel(), released ? row.channel : PLVRechargeChannel::AppStore);
            EXPECT_TRUE(page->isShowRechargeItemsOnly());
            EXPECT_EQ(app.analyticsEvents(row.event).size(), released ? 1 : 2);
            ui::settle();
            ui::tap("navbar.left");
            ASSERT_EVENTUALLY(app.topScreen<PLVRechargeMethodViewController>() != nullptr);
            ui::settle();
        }
    }
    EXPECT_TRUE(app.analyticsEvents(70014).isEmpty());
}

TEST(RechargePageJourney, WithoutWeChatItsRowOpensNothing) {
    App app;
    launchSettled(app);
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", "");
    openChannelPage(app);
    ui::tap("recharge.method.1");
    EXPECT_TRUE(app.shows("StringThirdPartyPay_InstallWeixin"));
    step(1s);
    EXPECT_NE(app.topScreen<PLVRechargeMethodViewController>(), nullptr);
    EXPECT_EQ(app.analyticsEvents(70014).size(), 1);
    EXPECT_TRUE(app.analyticsEvents(70013).isEmpty());
    EXPECT_EQ(app.server.count(kWechatOrder), 0);
}

TEST(RechargePageJourney, BackFromTolvexWithoutPayingTheDoneButtonCreditsNothing) {
    App app;
    launchSettled(app);
    answerWith("none");
    port<RechargeScreens>().showRecharge(2, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    const qint64 before = serverBalance(app.server, "9001");
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView("recharge.paying.alert"));
    ui::settle();
    ui::screenshot("recharge-paying-alert");
    // The read made before the order may still be on its way; it is not one of the check's.
    settle();
    const int reads = app.server.count(kBalanceRead);
    ui::tap(localized("StringRechargePageRechargSuccessTitle"));
    EXPECT_TRUE(app.shows("StringThirdPartyPay_OrderPaySuccess")) << "the balance decides, not the button";
    ASSERT_TRUE(ui::waitForView("recharge.beans.alert"));
    EXPECT_EQ(app.server.count(kBalanceRead) - reads, 3);
    EXPECT_FALSE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_NE(app.topScreen<PLVRechargeViewController>(), nullptr) << "the page stays";
    EXPECT_EQ(serverBalance(app.server, "9001"), before);
    ui::screenshot("recharge-beans-alert");
}

TEST(RechargePageJourney, OfflineWithOutsideChannelsHeldBackTheStoreGridStillOpens) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    launchSettled(app, false);
    Reachability::simulate(NetworkKind::None);
    openBalancePage(app);
    ui::screenshot("balance-page-320");
    const int asked = app.server.count(kMethods);
    ui::tap("balance.recharge");
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>()->rechargeChannel(), PLVRechargeChannel::AppStore);
    ui::settle();
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageTitleShudouOnly"))) << "the balance recharges beans alone";
    ui::tap("recharge.tile.0");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_EQ(app.server.count(kMethods), asked);
    EXPECT_EQ(app.server.count(kReceiptCheck), 0);
    Reachability::simulate(NetworkKind::WiFi);
}

TEST(RechargePageJourney, WeChatWaitsWithTheAlertAndEndsWhenTheBalanceHasGrown) {
    App app;
    launchSettled(app);
    app.server.site()->payments().setOutsideCredit({.hundredthsPerYuan = 100});
    setBalance(app, 1000);
    port<RechargeScreens>().showRecharge(1, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    // A second tile tapped while the order is on its way changes nothing: one tap, one order.
    app.server.hold(kWechatOrder);
    ui::tap("recharge.tile.0");
    ASSERT_EVENTUALLY(app.server.count(kWechatOrder) == 1);
    ui::tap("recharge.tile.1");
    app.server.release(kWechatOrder);
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_EQ(app.server.count(kWechatOrder), 1);
    EXPECT_EQ(unscrambledBody(app.server, app.server.last(kWechatOrder))["itemId"], "6");
    EXPECT_FALSE(ui::isShown("recharge.paying.alert"));
    step(PLVRechargeViewController::kAlertDelay + 50ms);
    EXPECT_TRUE(ui::isShown("recharge.paying.alert"));

    ui::tap(localized("StringSocialPayConfirm"));
    ASSERT_TRUE(app.shows("StringThirdPartyPay_OrderPaySuccess"));
    EXPECT_EVENTUALLY(!ui::isShown("recharge.paying.alert"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_EQ(std::llround(balance() * 100), 1600);
    // A tap without a network only says so; the page still leaves for the payment that went through.
    Reachability::simulate(NetworkKind::None);
    ui::tap("recharge.tile.1");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_EQ(app.server.count(kWechatOrder), 1);
    step(2100ms);
    ui::settle();
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>(), nullptr);
}

TEST(RechargePageJourney, FromTheBalanceThroughTheStoreSheetToTheRootWithTheBeans) {
    App app;
    launchSettled(app);
    setBalance(app, 10550);
    openBalancePage(app);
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
    EXPECT_FALSE(page->rechargeView()->miguRechargeView()) << "no partner entry from the balance";
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageTitleShudouOnly")));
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
    offerRechargeNotice(app.server);
    launchSettled(app);
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    auto* page = app.topScreen<PLVRechargeViewController>();
    ASSERT_NE(page->noticeView(), nullptr);
    EXPECT_EQ(page->noticeView()->y(), 64);
    EXPECT_EQ(page->rechargeView()->y(), page->noticeView()->bottom());
    EXPECT_FALSE(ui::isShown(page->noticeView()->closeButton)) << "the recharge bar stays";
    ui::screenshot("recharge-page-notice");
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

// In either language, so that the pictures of the small screen show both.
class SmallScreenRecharge : public testing::TestWithParam<Language> {};

TEST_P(SmallScreenRecharge, TheRuleLineOpensTheRulesOfTheVisitorOrTheAccount) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(GetParam());
    const QString suffix = GetParam() == Language::English ? "-320-en" : "-320";
    App app;
    launchSettled(app);
    ASSERT_FALSE(PLVUserManager::sharedInstance().isLogin());
    PLVRechargeMethodViewController* channels = openChannelPage(app);
    ASSERT_NE(channels, nullptr);
    // The server names WeChat in the app's language.
    const QList<PLVRechargeMethodItemModel> listed = channels->rechargeMethodView()->rechargeMethods();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[1].name,
              (GetParam() == Language::English ? "WeChat" : "微信") + localized("StringRechargeMethodNameSurfix"));
    ui::screenshot("recharge-channels" + suffix);
    ui::tap("recharge.method.0");
    ASSERT_TRUE(ui::waitForView("recharge.rule"));
    ui::settle();
    // The server's offers too, and the longest line of beans and gift stays within its tile.
    const View* longest =
        ui::findContaining(GetParam() == Language::English ? "12800 beans +1280 vouchers" : "12800书豆 送1280书券");
    ASSERT_TRUE(longest);
    EXPECT_GE(longest->x(), 0);
    EXPECT_LE(longest->x() + longest->width(), longest->superview()->width());
    ui::screenshot("recharge-page" + suffix);
    ui::tap("recharge.rule");
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeRuleViewController>() != nullptr);
    ui::settle();
    auto* rules = ui::find<Label>("recharge.rule.text");
    EXPECT_EQ(rules->text(), localized("StringRechargePageNoticTextForTourist"));
    // Grown to its text, still, and whole on the small screen.
    EXPECT_EQ(rules->y(), 99);
    EXPECT_GT(rules->height(), 100);
    EXPECT_LE(rules->screenFrame().bottom(), 568);
    EXPECT_FALSE(rules->isUserInteractionEnabled());
    ui::screenshot("recharge-rule-visitor" + suffix);

    // Logged in meanwhile, the open page keeps its text; a new one gives the account's.
    app.server.addAccount("13800138000", "secret1");
    app.server.logIn("13800138000", "secret1");
    EXPECT_EQ(ui::find<Label>("recharge.rule.text")->text(), localized("StringRechargePageNoticTextForTourist"));
    ui::tap("navbar.left");
    ui::settle();
    ui::tap("recharge.rule");
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeRuleViewController>() != nullptr);
    ui::settle();
    EXPECT_EQ(ui::find<Label>("recharge.rule.text")->text(), localized("StringRechargePageNoticText"));
    ui::screenshot("recharge-rule" + suffix);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SmallScreenRecharge, testing::Values(Language::Chinese, Language::English));

// The screen that opened the page and waits for its result.
class Opener : public QObject, public PLVRechargeInvokeViewControllerDelegate {
public:
    void rechargeResult(PLVRechargeResult result) override { results << result; }
    QList<PLVRechargeResult> results;
};

TEST(RechargePageJourney, LeavingDuringTheSuccessToastReportsOnlyTheLeaving) {
    App app;
    launchSettled(app);
    answerWith("success");
    Opener opener;
    auto* page = new PLVRechargeViewController(PLVRechargeChannel::Tolvex);
    page->setDelegate({&opener, &opener});
    port<Navigator>().mainNavViewController()->pushViewController(page);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    ui::tap("navbar.left");
    step(PLVRechargeViewController::kLeaveAfterSuccess + 1s);
    EXPECT_EQ(opener.results, QList<PLVRechargeResult>{PLVRechargeResult::Back});
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>(), nullptr);
}

// The channel page's way in: the products alone, whatever notice the operations have, and a success that stays on
// screen for the delegate to decide.
TEST(RechargePageJourney, WithADelegateASuccessStaysForItAndTheProductsStandAlone) {
    App app;
    offerRechargeNotice(app.server);
    launchSettled(app);
    answerWith("success");
    Opener opener;
    auto* page = new PLVRechargeViewController(PLVRechargeChannel::Tolvex);
    page->setIsShowMiguRechargeView(false);
    page->setIsShowRechargeItemsOnly(true);
    page->setDelegate({&opener, &opener});
    port<Navigator>().mainNavViewController()->pushViewController(page);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    EXPECT_EQ(page->noticeView(), nullptr);
    EXPECT_EQ(page->rechargeView()->y(), 44);
    EXPECT_FALSE(page->rechargeView()->showRechargeNotice());

    ui::tap("recharge.tile.0");
    ASSERT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    step(PLVRechargeViewController::kLeaveAfterSuccess + 100ms);
    ui::settle();
    EXPECT_EQ(opener.results, QList<PLVRechargeResult>{PLVRechargeResult::Success});
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>(), page) << "the delegate decides where to go";
    EXPECT_FALSE(PLVToastManager::sharedManager().isVisible());
}

TEST(RechargePageJourney, AStoreThatChargedButCouldNotCreditOrThatRefusesPaymentsSaysSoAndStays) {
    App app;
    launchSettled(app);
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();

    // Charged, but the server could not add the beans: the reader is told, and the receipt waits for the retry.
    replyStatus(app.server, kReceiptCheck, 20113);
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(ui::waitForView("recharge.beans.alert"));
    step(1s);
    EXPECT_FALSE(PLVToastManager::sharedManager().isVisible()) << "nothing blocks the page";
    EXPECT_EQ(storedReceipts().size(), 1);
    ui::tap(localized("StringGood"));
    ui::settle();

    // A store that cannot be reached ends the attempt: the indicator goes, the reader is told, nothing is kept.
    app.server.fail("/sandbox/purchases/products", 500, 3);
    ui::tap("recharge.tile.0");
    step(PLVRechargeViewController::kErrorToastDelay + 100ms);
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageConnectingApple")));
    EXPECT_FALSE(ui::isShown(localized("StringStoreSheetBuy")));
    EXPECT_EQ(storedReceipts().size(), 1);
    app.server.clearScripts();
    step(PLVToastManager::kNoticeDuration + 1s);

    PlatformStore::setPaymentsAllowed(false);
    ui::tap("recharge.tile.1");
    step(PLVRechargeViewController::kErrorToastDelay + 100ms);
    EXPECT_TRUE(app.shows("StringRechargePageRechargFailureAppStoreCannotPayment"));
    EXPECT_FALSE(ui::isShown(localized("StringStoreSheetBuy")));
    PlatformStore::setPaymentsAllowed(true);
    EXPECT_NE(app.topScreen<PLVRechargeViewController>(), nullptr);
}

// A receipt check whose answer comes a byte at a time ends at the request's time-out: the waiting notice goes, the
// reader is told, and the kept receipt is settled on the next return to the app.
TEST(RechargePageJourney, AReceiptCheckThatTricklesInEndsAtItsTimeOut) {
    App app;
    launchSettled(app);
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();

    app.server.trickle(kReceiptCheck, 100ms);
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(app.shows("StringRechargePageRechargeAddShudou"));
    ASSERT_TRUE(waitWithoutTime([&] { return app.server.count(kReceiptCheck) == 1; }));
    // Bytes keep coming while the clock moves on.
    stepAlongRealTime(29s, 1s, 150ms);
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageRechargeAddShudou"))) << "still within the time-out";
    step(2s + PLVRechargeViewController::kErrorToastDelay);
    EXPECT_FALSE(ui::isShown(localized("StringRechargePageRechargeAddShudou")));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    ui::screenshot("recharge-receipt-check-timed-out");
    EXPECT_EQ(storedReceipts().size(), 1);
    EXPECT_NE(app.topScreen<PLVRechargeViewController>(), nullptr);

    LifeCycle::enterBackground();
    step(1s);
    LifeCycle::enterForeground();
    EXPECT_EVENTUALLY(storedReceipts().isEmpty());
    EXPECT_EQ(serverBalance(app.server, "9001"), kStartingHundredths + kSixYuanHundredths) << "credited once";
}

void typeInto(const QString& field, const QString& text) {
    ui::tap(field);
    ui::find<TextField>(field)->setText({});
    ui::type(text);
}

TEST(RechargePageJourney, ARefusedIdentityAfterTheChargeSettlesTheKeptReceiptInsteadOfPayingAgain) {
    App app;
    launchSettled(app);
    const QString phone = "13800138000";
    const QString userId = app.server.addAccount(phone, "secret1");
    app.server.logIn(phone, "secret1");
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();
    const qint64 before = serverBalance(app.server, userId);

    // The store charges, and the server refuses the identity that sends the receipt.
    replyStatus(app.server, kReceiptCheck, 20002);
    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    EXPECT_EQ(storedReceipts().size(), 1) << "the receipt is kept";

    typeInto("login.userName", phone);
    typeInto("login.password", "secret1");
    ui::tap("login.button");
    EXPECT_TRUE(app.shows("StringRechargePageRechargSuccessTitle"));
    EXPECT_FALSE(ui::isShown(localized("StringStoreSheetBuy"))) << "no second payment";
    EXPECT_EQ(app.server.count(kReceiptCheck), 2);
    EXPECT_EQ(creditedReceipts(app.server), 1);
    EXPECT_EQ(serverBalance(app.server, userId), before + kSixYuanHundredths);
    EXPECT_TRUE(storedReceipts().isEmpty());
}

// A single channel opens its own page while the outside channels are released and the store's once they are not; a
// refused identity logs in again and runs the whole action once more; a recharge that needs a login is counted only
// after it.
TEST(RechargePageJourney, TheBalancesRechargeOpensTheChannelThatTheSwitchAllowsAndCountsAfterTheLogin) {
    App app;
    launchSettled(app);
    const QString phone = "13800138000";
    app.server.addAccount(phone, "secret1");
    app.server.logIn(phone, "secret1");
    const auto logIn = [&] {
        ASSERT_TRUE(ui::waitForView("login.userName"));
        ui::settle();
        typeInto("login.userName", phone);
        typeInto("login.password", "secret1");
        ui::tap("login.button");
    };
    const auto backToTheBalance = [&] {
        app.topScreen()->navigationController()->popViewController(false);
        ui::settle();
        ASSERT_TRUE(app.topScreen<PLVMyBalanceViewController>());
    };
    openBalancePage(app);
    const QJsonArray tolvexOnly{mode("Tolvex", "1")};
    offerChannels(app, tolvexOnly);
    ASSERT_TRUE(ui::tap("balance.recharge"));
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>()->rechargeChannel(), PLVRechargeChannel::Tolvex);
    EXPECT_EQ(app.analyticsEvents(60007).size(), 1);

    backToTheBalance();
    replyStatus(app.server, kMethods, 20001);
    ASSERT_TRUE(ui::tap("balance.recharge"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    // After the new login the list is asked for again, and the outside channels are withdrawn while it is on its way.
    const int asked = app.server.count(kMethods);
    offerChannels(app, tolvexOnly);
    app.server.hold(kMethods);
    logIn();
    ASSERT_EVENTUALLY(app.server.count(kMethods) == asked + 1);
    app.server.deliverSwitch("isRelease", false);
    app.server.release(kMethods);
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
    EXPECT_EQ(app.topScreen<PLVRechargeViewController>()->rechargeChannel(), PLVRechargeChannel::AppStore);
    EXPECT_EQ(app.analyticsEvents(60007).size(), 3) << "the refused tap and the action run again are both counted";

    backToTheBalance();
    PLVUserManager::sharedInstance().userIdentityFailure();
    ASSERT_TRUE(ui::tap("balance.recharge"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    EXPECT_EQ(app.analyticsEvents(60007).size(), 3) << "nothing is counted before the login";
    logIn();
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>() != nullptr);
    EXPECT_EQ(app.analyticsEvents(60007).size(), 4);
}

// A hostile answer to the channel list behind the balance page's recharge button: the touch-blocking loading notice
// goes, the reader is told, and the next tap opens the channels.
class HostileRechargeMethods : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileRechargeMethods, IsToldAndTheNextTapOpensTheChannels) {
    App app;
    launchSettled(app);
    openBalancePage(app);
    GetParam().fault.inflict(app.server, kMethods, 1);
    ASSERT_TRUE(ui::tap("balance.recharge"));
    EXPECT_TRUE(hostile::isTold(GetParam()));
    hostile::heal(app.server, kMethods);
    step(2s);
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
    EXPECT_FALSE(app.topScreen<PLVRechargeMethodViewController>());

    ASSERT_TRUE(ui::tap("balance.recharge"));
    EXPECT_EVENTUALLY(app.topScreen<PLVRechargeMethodViewController>() != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileRechargeMethods,
                         testing::Values(hostile::Row{hostile::kServerError,
                                                      {"StringPruchaseGetRechargeMethodSelectErr"}},
                                         hostile::Row{hostile::kNothing, {"StringPruchaseGetRechargeMethodSelectErr"}},
                                         hostile::Row{hostile::kGarbage, {"StringPruchaseGetRechargeMethodSelectErr"}},
                                         hostile::Row{hostile::kCut, {"StringPruchaseGetRechargeMethodSelectErr"}},
                                         hostile::Row{{"UnknownState", [](TestServer& s, const QString& p,
                                                                          int n) { replyStatus(s, p, 99999, {}, n); }},
                                                      {"StringPruchaseGetRechargeMethodSelectErr"}},
                                         hostile::Row{hostile::kHeld, {"StringPruchaseGetRechargeMethodSelectErr"}}),
                         hostile::rowName);

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// Money that the server holds for review, as it holds a receipt older than the last salvage of its data that neither
// record of a credit names, never reads as lost: the reader reads that the beans are on their way and need not be
// paid again, and the receipt waits for the retry. On the narrowest and the common phone, in both languages.
class HeldRechargeScreens : public testing::TestWithParam<std::tuple<Language, int>> {};

TEST_P(HeldRechargeScreens, AReceiptHeldForReviewReadsAsBeansOnTheirWay) {
    const auto [language, width] = GetParam();
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    launchSettled(app);
    // The data was salvaged after the store charged: its record is dated after the receipt that the sheet makes.
    const qint64 salvaged = Clock::millisecondsSinceEpoch() + 3600 * 1000;
    app.server.site()->store().put("salvages", "salvaged", {{"time", salvaged}, {"report", "report.txt"}});
    const qint64 balance = serverBalance(app.server, "9001");
    port<RechargeScreens>().showRecharge(0, false);
    ASSERT_TRUE(ui::waitForView("recharge.tile.0"));
    ui::settle();

    ui::tap("recharge.tile.0");
    ASSERT_TRUE(ui::waitForView(localized("StringStoreSheetBuy")));
    ui::tap(localized("StringStoreSheetBuy"));
    ASSERT_TRUE(ui::waitForView("recharge.beans.alert"));
    ui::settle();
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageAddShudouFailureTitle")));
    EXPECT_TRUE(ui::isShown(localized("StringRechargePageAddShudouFailureMessage")));
    ui::screenshot(QString("recharge-held-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh"));
    EXPECT_EQ(storedReceipts().size(), 1) << "the receipt is kept to be sent again";
    EXPECT_EQ(creditedReceipts(app.server), 0);
    EXPECT_EQ(serverBalance(app.server, "9001"), balance) << "nothing is credited while it is held";
    ui::tap(localized("StringGood"));
    ui::settle();
    EXPECT_NE(app.topScreen<PLVRechargeViewController>(), nullptr) << "the reader stays on the page";
}

INSTANTIATE_TEST_SUITE_P(NarrowAndCommonPhones, HeldRechargeScreens,
                         testing::Combine(testing::Values(Language::Chinese, Language::English),
                                          testing::Values(320, 375)));

} // namespace
} // namespace pelio::test
