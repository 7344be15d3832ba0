#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeContainerViewController.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/Partner/Recharge/PLVMyMiguBalanceViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "support/AppHarness.h"
#include "support/AppPages.h"

#include <QJsonDocument>
#include <QUrlQuery>

// The partner platform's balance page and recharge pages in the running app, against the partner's stand-in site.
namespace pelio::test {
namespace {

const QString kAmounts = "/r/p/choosemoney.jsp";

void launchWithPartner(App& app) {
    app.launch();
    app.server.deliverSwitch("enableMiguBook", true);
    step(3s);
    ui::settle();
}

void setPartnerBalance(App& app, qint64 hundredths) {
    auto site = app.server.site();
    site->partner().setBalance(site->partner().partnerUserOf("9001"), hundredths);
}

qint64 partnerBalance(App& app) {
    auto site = app.server.site();
    return site->partner().balance(site->partner().partnerUserOf("9001"));
}

// The links that went to other programs.
struct HandOffs {
    HandOffs() {
        LifeCycle::setOutsideLinkOpener([this](const QString& link, const std::function<void()>&) {
            links << link;
            return true;
        });
    }
    QStringList links;
};

void openBalancePage(App& app) {
    app.tapTab(RootTab::Mine);
    ui::settle();
    ASSERT_TRUE(ui::tap("pocket.partner"));
    ASSERT_TRUE(ui::waitForView("migu.balance.recharge"));
    ui::settle();
}

// From the balance page to the amounts page.
void openAmounts(App& app) {
    ASSERT_TRUE(ui::tap("migu.balance.recharge"));
    ASSERT_EVENTUALLY(app.topScreen<PLVMiguRechargeViewController>() != nullptr);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
}

PLVMiguRechargeViewController* rechargePage(App& app) {
    return app.topScreen<PLVMiguRechargeViewController>();
}

int stackSize() {
    return static_cast<int>(port<Navigator>().mainNavViewController()->viewControllers().size());
}

TEST(PartnerRechargeJourney, TheBalancePageRechargesByWeChatAndEndsOnTheMineTab) {
    App app;
    HandOffs handOffs;
    launchWithPartner(app);
    setPartnerBalance(app, 1250);
    openBalancePage(app);
    auto* balance = app.topScreen<PLVMyMiguBalanceViewController>();
    ASSERT_TRUE(balance);
    EXPECT_EVENTUALLY(balance->balanceLabel()->text() == "12.50");
    ui::screenshot("partner-balance");

    // Without WeChat its pay page is never asked for, and the amounts page comes again.
    const QString weChatHost = appConfig("weChatApiHost");
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", "");
    openAmounts(app);
    page::screenshot("partner-amounts");
    const int amountsBefore = app.server.count(kAmounts);
    page::tap("#WXtransit");
    EXPECT_TRUE(app.shows("StringMoreTabMiguInstallWeixin"));
    ui::screenshot("partner-no-wechat");
    ui::tap(localized("StringCommonConfirmation"));
    step(600ms);
    ASSERT_TRUE(page::waitFor("#WXtransit"));
    EXPECT_EQ(app.server.count(kAmounts), amountsBefore + 1);
    EXPECT_EQ(app.server.count("/r/p/WXtransit"), 0);
    EXPECT_EQ(rechargePage(app)->pay(), PLVMiguRechargeViewController::PayType::None);

    // With WeChat the pay page loads and hands the payment to WeChat, which finishes the recharge; the partner credits
    // what the reader pays there, once, and the app reads the balance when it comes back.
    PLVAppSettings::sharedInstance().setConfigValue("weChatApiHost", weChatHost);
    page::tap("#WXtransit");
    ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
    EXPECT_TRUE(handOffs.links.isEmpty()) << "WeChat takes its own links";
    EXPECT_EQ(app.server.count("/r/p/WXtransit"), 1);
    EXPECT_EQ(app.analyticsEvents(110002).size(), 1);
    step(600ms);
    ui::settle();
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);
    ui::screenshot("partner-wechat-sheet");
    ui::tap(localized("StringSocialPayConfirm"));
    EXPECT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() == 17.5);
    EXPECT_EQ(partnerBalance(app), 1750);
    EXPECT_FALSE(ui::isShown("recharge.beans.alert")) << "no bean recharge was waiting for this payment";
}

// Tolvex's pay page hands the payment to Tolvex and may be tried again from there; only a payment that went through in
// Tolvex is credited, once, and its result page ends the recharge.
TEST(PartnerRechargeJourney, TolvexCreditsOnlyWhatWasPaidThereAndItsResultEndsTheRecharge) {
    App app;
    HandOffs handOffs;
    launchWithPartner(app);
    setPartnerBalance(app, 0);
    openBalancePage(app);
    openAmounts(app);

    page::tap("#buyTicketByTolvexPage");
    for (const char* verdict :
         {"StringTolvexVerdictFailure", "StringTolvexVerdictReturn", "StringTolvexVerdictSuccess"}) {
        ASSERT_TRUE(ui::waitForView("tolvex.sheet")) << verdict;
        EXPECT_TRUE(ui::findContaining("5" + localized("StringTolvexSandboxYuan")));
        ui::tap(localized(verdict));
        if (QString(verdict) == "StringTolvexVerdictSuccess")
            break;
        step(600ms);
        ui::settle();
        EXPECT_EQ(partnerBalance(app), 0) << verdict;
        ASSERT_TRUE(page::waitFor("#tolvex"));
        EXPECT_FALSE(rechargePage(app)->rechargeFinished());
        page::tap("#tolvex");
    }
    // The payment reaches Tolvex's service and the app comes back to the front, on the app's clock; the pay page then
    // asks after the order on a clock of its own, in real time. The app's clock stands still meanwhile, so that the
    // short while in which the recharge page shows its end cannot pass unseen.
    ASSERT_EVENTUALLY(partnerBalance(app) == 500 && LifeCycle::state() == LifeCycle::State::Active);
    ASSERT_TRUE(waitWithoutTime([&] { return rechargePage(app) && rechargePage(app)->rechargeFinished(); }));
    EXPECT_EQ(partnerBalance(app), 500);
    EXPECT_TRUE(handOffs.links.isEmpty()) << "Tolvex takes its own links";
    EXPECT_EQ(app.server.count("/sandbox/tolvex/pay"), 1);
    step(1s);
    ui::settle();
    EXPECT_EQ(stackSize(), 1) << "the balance page goes with the recharge page";
    EXPECT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() == 5.0);

    // A second report of the same payment credits nothing more, and an order never handed over is refused.
    const QString paid = QJsonDocument::fromJson(app.server.last("/sandbox/tolvex/pay").body)["order"].toString();
    EXPECT_TRUE(app.server.site()->partner().payHandOff(QUrlQuery(paid).queryItemValue("order")));
    EXPECT_FALSE(app.server.site()->partner().payHandOff("H0"));
    EXPECT_EQ(partnerBalance(app), 500);
}

TEST(PartnerRechargeJourney, APhoneBillPaysOnceAndItsResultPageEndsTheRecharge) {
    App app;
    launchWithPartner(app);
    setPartnerBalance(app, 0);
    openBalancePage(app);
    // The page may come before the balance does; it shows the figure once it is read.
    EXPECT_EVENTUALLY(ui::find<Label>("migu.balance.amount") &&
                      ui::find<Label>("migu.balance.amount")->text() == "0.00");
    openAmounts(app);

    page::tap("#pay_bj_lt");
    ASSERT_TRUE(page::waitFor("#pay"));
    EXPECT_EQ(rechargePage(app)->pay(), PLVMiguRechargeViewController::PayType::UnicomBill);
    page::screenshot("partner-pay-page");
    page::tap("#pay");
    ASSERT_EVENTUALLY(rechargePage(app) && rechargePage(app)->rechargeFinished());
    step(600ms);
    ui::settle();
    EXPECT_EQ(stackSize(), 1) << "the balance page goes with the recharge page";
    EXPECT_EQ(partnerBalance(app), 500);
    EXPECT_EQ(app.server.count("/r/p/paysubmit"), 1);
    EXPECT_EQ(app.server.count("/r/a/tpr"), 0) << "the result page is noticed, not shown";
    EXPECT_EQ(app.analyticsEvents(110004).size(), 1);
    EXPECT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() == 5.0);
}

// A recharge the root opened ends with the screen it was opened from: the partner's page has left by itself, and the
// screen below goes after it.
TEST(PartnerRechargeJourney, FromAnAppLinkARechargeAlsoClosesTheScreenItWasOpenedFrom) {
    App app;
    launchWithPartner(app);
    openBalancePage(app);
    port<Navigator>().GotoRecharge(RechargeKind::Partner, false);
    ASSERT_EVENTUALLY(rechargePage(app) != nullptr);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    page::tap("#pay_bj_lt");
    ASSERT_TRUE(page::waitFor("#pay"));
    page::tap("#pay");
    ASSERT_EVENTUALLY(rechargePage(app) && rechargePage(app)->rechargeFinished());
    step(1s);
    ui::settle();
    EXPECT_EQ(app.server.count("/r/p/paysubmit"), 1);
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(app.topScreen<PLVMyMiguBalanceViewController>(), nullptr);
    EXPECT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() ==
                      (server::PartnerPlatform::kStartingBalance + 500) / 100.0);
}

TEST(PartnerRechargeJourney, ErrorPagesReturnToTheAmountsAndTheBackButtonReportsNoFinish) {
    App app;
    launchWithPartner(app);
    openBalancePage(app);
    openAmounts(app);
    const QString host = PLVMiguUtil::miguRootUrl();

    // An error page, and a bare partner page without a query, lead back to the amounts page.
    for (const QString& path : {QString("/r/p/index.jsp?a=1&b=2"), QString("/r/p/anything")}) {
        const int before = app.server.count(kAmounts);
        page::evaluate(QString("location.href = '%1%2'").arg(host, path));
        step(600ms);
        ASSERT_TRUE(page::waitFor("#pay_bj_lt")) << path.toStdString();
        EXPECT_EQ(app.server.count(kAmounts), before + 1) << path.toStdString();
    }
    EXPECT_EQ(app.server.count("/r/p/index.jsp"), 0);

    // The partner's cookies hold within one load of the amounts page, and none is left for the next.
    EXPECT_FALSE(app.server.last(kAmounts).headers.value("cookie").contains("psession"));
    page::tap("#pay_bj_lt");
    ASSERT_TRUE(page::waitFor("#pay"));
    EXPECT_TRUE(app.server.last("/r/p/pay_bj_lt").headers.value("cookie").contains("psession"));

    ui::tap("web.back");
    step(1s);
    ui::settle();
    EXPECT_NE(app.topScreen<PLVMyMiguBalanceViewController>(), nullptr) << "no finish: the balance page stays";
}

TEST(PartnerRechargeJourney, AnExpiredSessionSignsInAgainOnceAndASecondSignInPageLeaves) {
    App app;
    launchWithPartner(app);
    openBalancePage(app);
    ASSERT_TRUE(ui::tap("migu.balance.recharge"));
    ASSERT_EVENTUALLY(rechargePage(app) != nullptr);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));

    // The partner has forgotten the session: its sign-in page starts a new sign-in, and the amounts page opens again.
    server::Response signIn = server::Response::html("");
    signIn.status = 302;
    signIn.headers.insert("Location", app.server.site()->partnerUrl("/sso/auth"));
    const int binds = app.server.count("/sso/token4sdk");
    app.server.reply(kAmounts, signIn);
    rechargePage(app)->reloadWebview();
    ASSERT_EVENTUALLY(app.server.count("/sso/token4sdk") == binds + 1);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    EXPECT_EQ(app.server.count("/sso/auth"), 0) << "the sign-in page itself is never shown";

    // A sign-in page that comes again at once means that signing in did not help: the page leaves.
    app.server.reply(kAmounts, signIn, 2);
    rechargePage(app)->reloadWebview();
    ASSERT_EVENTUALLY(rechargePage(app) == nullptr);
    EXPECT_EQ(app.server.count("/sso/token4sdk"), binds + 2);
    EXPECT_NE(app.topScreen<PLVMyMiguBalanceViewController>(), nullptr);
}

// A list of recharge methods that is nonsense opens no page and leaves the balance page to try again; one that asks
// for a login opens the login screen, and closing it leaves nothing of the recharge behind.
TEST(PartnerRechargeJourney, ABadMethodListOpensNoPageAndAClosedLoginLeavesNothingBehind) {
    App app;
    launchWithPartner(app);
    openBalancePage(app);
    const QString methods = "/api/ios/info";

    app.server.script(methods, {.response = server::Response::bytes("\x01{not json", "application/json")});
    ASSERT_TRUE(ui::tap("migu.balance.recharge"));
    EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
    step(3s);
    ui::settle();
    EXPECT_EQ(rechargePage(app), nullptr);
    EXPECT_EQ(stackSize(), 2);
    EXPECT_TRUE(ui::isReachable(ui::find("migu.balance.recharge"))) << "no indicator is left over the page";

    ASSERT_TRUE(ui::tap("migu.balance.recharge"));
    ASSERT_EVENTUALLY(rechargePage(app) != nullptr) << "the next tap opens the page";
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    ui::tap("web.back");
    step(1s);
    ui::settle();
    ASSERT_EQ(stackSize(), 2);

    app.server.script(methods, {.response = app.server.site()->protocol().withScrambledData(
                                    {{"status", 20002}, {"message", "failed"}, {"data", QJsonObject{}}})});
    ASSERT_TRUE(ui::tap("migu.balance.recharge"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    ui::settle();
    EXPECT_EQ(rechargePage(app), nullptr);
    EXPECT_EQ(stackSize(), 1) << "the balance page leaves with the login screen";
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);
    EXPECT_TRUE(ui::isReachable(ui::find("pocket.partner")));
}

TEST(PartnerRechargeJourney, TheTelecomBillWritesTheTextMessageWhereTheDeviceCanSendOne) {
    App app;
    launchWithPartner(app);
    openBalancePage(app);
    openAmounts(app);

    page::tap("#pay_bj_dx");
    ASSERT_TRUE(page::waitFor("#sms"));
    page::tap("#sms");
    EXPECT_TRUE(app.shows("StringMoreTabMiguInstallChat"));
    ui::tap(localized("StringCommonConfirmation"));

    DeviceProfile phone = Device::profile();
    phone.canSendText = true;
    Device::setProfile(phone);
    page::tap("#sms");
    ASSERT_TRUE(ui::waitForView("migu.recharge.message"));
    auto* composer = ui::find<AlertView>("migu.recharge.message");
    EXPECT_EQ(composer->title(), localized("StringMiguMessageTo").arg("10659057"));
    EXPECT_EQ(composer->message(), "CZ 500 K5917243");
    ui::screenshot("partner-text-message");
    ui::tap(localized("StringMiguMessageSend"));
    step(1s);
    EXPECT_NE(rechargePage(app), nullptr) << "the page stays after the message";

    // The recipient is written as the page has it, a country code's "+" included.
    app.server.reply("/r/p/pay_bj_dx*",
                     server::Response::html(R"(<a id="sms" href="sms://+8610659057?body=CZ%20500%26K">SMS</a>)"));
    rechargePage(app)->reloadWebview();
    ASSERT_TRUE(page::waitFor("#pay_bj_dx"));
    page::tap("#pay_bj_dx");
    ASSERT_TRUE(page::waitFor("#sms"));
    page::tap("#sms");
    ASSERT_TRUE(ui::waitForView("migu.recharge.message"));
    composer = ui::find<AlertView>("migu.recharge.message");
    EXPECT_EQ(composer->title(), localized("StringMiguMessageTo").arg("+8610659057"));
    EXPECT_EQ(composer->message(), "CZ 500&K");
    ui::tap(localized("StringMiguMessageSend"));
    step(1s);

    // Where no telephone is, the page says so and leaves.
    phone.model = "iPod touch";
    Device::setProfile(phone);
    page::tap("#sms");
    EXPECT_TRUE(ui::waitForView("当前设备不支持用电信话费充值!"));
    step(1600ms);
    EXPECT_EQ(rechargePage(app), nullptr);
}

// Hears the reader's recharge panel.
struct Results : QObject, MiguRechargeDelegate {
    void miguRechargeResult(bool finished, int type) override { calls << std::pair(finished, type); }
    QList<std::pair<bool, int>> calls;
};

TEST(PartnerRechargeJourney, TheReaderPanelEndsAtTheResultAndAlwaysReportsAFinish) {
    App app;
    launchWithPartner(app);
    Results results;
    auto* panel = port<PartnerRechargePages>().makePartnerRechargePanel(localized("StringMiguRechargeTitle"), false,
                                                                        {&results, &results});
    ASSERT_TRUE(panel);
    panel->setParent(&results);
    ViewController* host = port<Navigator>().mainNavViewController()->topViewController();
    panel->slideIntoViewController(host, nullptr, true);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    ui::settle();
    EXPECT_EQ(panel->contentHeight(), 492) << "the screen less 175 points";
    ui::screenshot("partner-reader-panel");
    EXPECT_TRUE(page::current()->url().toString().contains("/r/p/choosemoney.jsp?vt=3&appkey=pelio"));

    page::tap("#pay_bj_lt");
    ASSERT_TRUE(page::waitFor("#pay"));
    page::tap("#pay");
    ASSERT_EVENTUALLY(!results.calls.isEmpty());
    EXPECT_EQ(results.calls, (QList<std::pair<bool, int>>{{true, 2}}));
    EXPECT_EQ(partnerBalance(app), server::PartnerPlatform::kStartingBalance + 500);

    // Closing it without a payment still reports a finish, and the panel stays until its owner closes it.
    auto* container = static_cast<PLVMiguRechargeContainerViewController*>(panel);
    container->reloadWebview();
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    ui::tap("panelBack");
    ASSERT_EQ(results.calls.size(), 2);
    EXPECT_EQ(results.calls[1], std::pair(true, 0));
    EXPECT_TRUE(panel->isShown());
}

// The partner's balance is read on entering the tab like the beans; when it cannot be, the wallet offers its retry.
TEST(PartnerRechargeJourney, AnUnreadPartnerBalanceShowsTheRetryRowUntilARetryReadsIt) {
    App app;
    launchWithPartner(app);
    setPartnerBalance(app, 1250);
    app.server.fail("/iosapi/tivlar/space", 500, TestServer::kAlways);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket.retry"));
    EXPECT_EVENTUALLY(ui::find("mine.wallet.values")->height() == 84);
    step(1s); // the icon ends its turn before the row takes a tap

    app.server.clearScripts();
    ASSERT_TRUE(ui::tap("pocket.retry"));
    ASSERT_EVENTUALLY(!ui::isShown("pocket.retry"));
    EXPECT_EVENTUALLY(ui::find("mine.wallet.values")->height() == 64);
    EXPECT_EVENTUALLY(ui::find<Label>("pocket.partner.value")->text() == "12.50");
    EXPECT_EVENTUALLY(app.analyticsEvents(60012).size() == 1);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// The mine tab's partner tile, the balance page and the amounts page on the narrowest and the common phone, in both
// languages.
class PartnerBalanceScreens : public testing::TestWithParam<std::tuple<Language, int>> {};

TEST_P(PartnerBalanceScreens, TheTileTheBalanceAndTheAmountsFit) {
    const auto [language, width] = GetParam();
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : width == 375 ? 667 : 736}});
    setLanguage(language);
    const QString suffix = QString("-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh");
    App app;
    launchWithPartner(app);
    setPartnerBalance(app, 123456);
    app.tapTab(RootTab::Mine);
    ui::settle();
    ASSERT_TRUE(ui::waitForView("pocket.partner"));
    ui::screenshot("partner-mine-tile" + suffix);
    openBalancePage(app);
    auto* balance = app.topScreen<PLVMyMiguBalanceViewController>();
    ASSERT_TRUE(balance);
    EXPECT_EVENTUALLY(balance->balanceLabel()->text() == "1234.56");
    ui::screenshot("partner-balance" + suffix);

    // Two quick taps open one recharge page.
    const QPointF recharge = ui::find("migu.balance.recharge")->screenFrame().center();
    ui::tapAt(recharge);
    ui::tapAt(recharge);
    ASSERT_EVENTUALLY(rechargePage(app) != nullptr);
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    step(1s);
    EXPECT_EQ(stackSize(), 3);
    page::screenshot("partner-amounts" + suffix);
}

INSTANTIATE_TEST_SUITE_P(SmallToLargePhones, PartnerBalanceScreens,
                         testing::Combine(testing::Values(Language::Chinese, Language::English),
                                          testing::Values(320, 375, 414)));

} // namespace
} // namespace pelio::test
