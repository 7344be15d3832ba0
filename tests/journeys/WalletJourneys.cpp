#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"
#include "Modules/Recharge/PLVPocketView.h"
#include "Modules/Recharge/Pages/PLVMyBalanceViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Label.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPayments.h"

// The wallet strip of the mine tab, in the running app against the local server.
namespace pelio::test {
namespace {

using namespace payments;

const QString kBalance = "/iosapi/userinfo/info";

void setServerBalance(App& app, qint64 hundredths) {
    auto site = app.server.site();
    site->payments().credit("9001", hundredths - site->payments().balanceOf("9001"));
}

QString beans() {
    auto* label = ui::find<Label>("pocket.beans.value");
    return label ? label->text() : QString();
}

// Reads the balance now, as any page may, and waits for the answer.
void readBalance() {
    std::optional<BalanceResult> read;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult r) { read = r; });
    ASSERT_TRUE(waitWithoutTime([&] { return read.has_value(); }));
    // The tab hears of the new balance through the main loop.
    pump();
}

TEST(WalletJourney, ANewBalanceCountsUpInNineStepsOnTheMineTab) {
    App app;
    app.launch();
    setServerBalance(app, 500);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket"));
    ASSERT_EVENTUALLY(beans() == "5.0");
    // On the first visit a rise is simply shown.
    setServerBalance(app, 1000);
    readBalance();
    EXPECT_EQ(beans(), "10.0");

    // From the second visit on a rise is counted up.
    ASSERT_TRUE(ui::tap("mine.settings"));
    ui::settle();
    ui::tap("navbar.left");
    ui::settle();
    // Past the look that the tab takes once it has come into view.
    step(PLVMoreTabRootViewController::kAppearCountUpDelay);
    ui::settle();
    ui::screenshot("wallet-strip");
    EXPECT_EQ(beans(), "10.0");

    setServerBalance(app, 2000);
    readBalance();
    EXPECT_EQ(beans(), "10.0") << "a moment passes before the count";
    step(PLVMoreTabRootViewController::kCountUpDelay);
    QStringList shown;
    for (int tick = 0; tick < 12; ++tick) {
        step(PLVPocketView::kStepInterval);
        if (shown.isEmpty() || shown.last() != beans())
            shown << beans();
    }
    EXPECT_EQ(shown, (QStringList{"11.0", "12.0", "13.0", "14.0", "15.0", "16.0", "17.0", "18.0", "20.0"}));
    // A fall is shown at once.
    setServerBalance(app, 1500);
    readBalance();
    EXPECT_EQ(beans(), "15.0");

    // The wallet leads to the recharge screens: its button, and the beans to the balance page.
    EXPECT_TRUE(ui::isShown("cell.recharge"));
    ASSERT_TRUE(ui::tap("pocket.beans"));
    EXPECT_EVENTUALLY(app.topScreen<PLVMyBalanceViewController>());
    EXPECT_EVENTUALLY(app.analyticsEvents(60004).size() == 1);
}

// Each time the tab comes into view it reads the balance; entering the tab from another one reads it once more.
TEST(WalletJourney, TheMineTabReadsTheBalanceEachTimeItComesIntoView) {
    App app;
    app.launch();
    setServerBalance(app, 1000);
    settle();
    const int atStart = app.server.count(kBalance);
    app.tapTab(RootTab::Mine);
    ASSERT_EVENTUALLY(beans() == "10.0");
    // The reads are counted once they have reached the server, and no more follow.
    EXPECT_EVENTUALLY(app.server.count(kBalance) == atStart + 2);
    settle();
    EXPECT_EQ(app.server.count(kBalance), atStart + 2);

    // Recharged elsewhere while a page lay over the tab: the rise counts up once the tab is back in view.
    ASSERT_TRUE(ui::tap("mine.settings"));
    ui::settle();
    setServerBalance(app, 2000);
    ui::tap("navbar.left");
    ui::settle();
    ASSERT_EVENTUALLY(app.server.count(kBalance) == atStart + 3);
    settle();
    step(PLVMoreTabRootViewController::kAppearCountUpDelay + 2s);
    EXPECT_EVENTUALLY(beans() == "20.0") << beans().toStdString();
    EXPECT_EQ(app.server.count(kBalance), atStart + 3);

    app.tapTab(RootTab::BookShelf);
    app.tapTab(RootTab::Mine);
    EXPECT_EVENTUALLY(app.server.count(kBalance) == atStart + 5);
    settle();
    EXPECT_EQ(app.server.count(kBalance), atStart + 5);
}

TEST(WalletJourney, TheRechargeButtonIsCounted) {
    App app;
    app.launch();
    app.tapTab(RootTab::Mine);
    // Where the methods are asked of the server, a missing network is told as such, and no page opens.
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    Reachability::simulate(NetworkKind::None);
    ViewController* shown = app.topScreen();
    ASSERT_TRUE(ui::tap("cell.recharge"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_EQ(app.topScreen(), shown);
    EXPECT_EQ(app.analyticsEvents(60001).size(), 0);
    Reachability::simulate(NetworkKind::WiFi);
    ASSERT_TRUE(ui::tap("cell.recharge"));
    EXPECT_EVENTUALLY(app.analyticsEvents(70011).size() == 1) << "the server's channels are offered";
}

// A free version has no wallet: a recharge notice from anywhere opens nothing.
TEST(WalletJourney, AFreeVersionIgnoresTheRechargeNotice) {
    App app;
    app.launch();
    app.server.deliverSwitch("ischarge", false);
    step(3s);
    app.tapTab(RootTab::Mine);
    ui::settle();
    ASSERT_FALSE(ui::find("cell.recharge"));
    ViewController* shown = app.topScreen();
    kRechargeAction.post();
    ui::settle();
    EXPECT_EQ(app.analyticsEvents(60001).size(), 0);
    EXPECT_EQ(app.topScreen(), shown);
}

TEST(WalletJourney, AFailedBalanceShowsTheRetryRowUntilARetryReadsIt) {
    App app;
    app.launch();
    app.server.fail(kBalance, 500, 20);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket.retry"));
    EXPECT_EQ(ui::find("mine.wallet.values")->height(), 84);
    ui::settle();
    ui::screenshot("wallet-retry");

    // A retry that still fails keeps the row and is counted as such; the next one reads the balance.
    ASSERT_TRUE(ui::tap("pocket.retry"));
    ASSERT_EVENTUALLY(app.analyticsEvents(60013).size() == 1);
    EXPECT_TRUE(ui::isShown("pocket.retry"));
    step(1s); // the icon ends its turn before the row takes another tap

    app.server.clearScripts();
    ASSERT_TRUE(ui::tap("pocket.retry"));
    ASSERT_EVENTUALLY(!ui::isShown("pocket.retry"));
    EXPECT_EVENTUALLY(ui::find("mine.wallet.values")->height() == 64);
    EXPECT_EQ(app.analyticsEvents(60011).size(), 2);
    EXPECT_EVENTUALLY(app.analyticsEvents(60012).size() == 1);
}

// A hostile answer to the account read of the wallet: the strip offers its retry in place of a wrong balance, and the
// retry reads the balance once the server is sound.
class HostileBalance : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileBalance, OffersTheRetryWhichReadsTheBalance) {
    App app;
    app.launch();
    setServerBalance(app, 1000);
    GetParam().fault.inflict(app.server, kBalance, TestServer::kAlways);
    app.tapTab(RootTab::Mine);
    EXPECT_TRUE(hostile::isTold({GetParam().fault, {"StringMoreTabLoadFailed"}}));
    EXPECT_NE(beans(), "10.0");

    hostile::heal(app.server, kBalance);
    ASSERT_TRUE(ui::tap("pocket.retry"));
    EXPECT_EVENTUALLY(!ui::isShown("pocket.retry"));
    EXPECT_EVENTUALLY(beans() == "10.0");
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileBalance,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kUnknownState}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

// Figures that nobody can own are a broken reply: the strip keeps what it showed and offers its retry.
TEST(WalletJourney, AnAccountReplyWithImpossibleFiguresLeavesTheWalletAsItWas) {
    App app;
    app.launch();
    setServerBalance(app, 1000);
    app.tapTab(RootTab::Mine);
    ASSERT_EVENTUALLY(beans() == "10.0");
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    const int coupons = wallet.beanCouponCount();

    const std::pair<QJsonValue, QJsonValue> cases[] = {
        {-99999.5, -99999}, {-0.5, 2}, {3, -1}, {"inf", 2}, {"nan", 2}, {"-1", "2"}, {3, 1e12},
    };
    for (const auto& [balance, count] : cases) {
        SCOPED_TRACE((jsonText(balance) + " " + jsonText(count)).toStdString());
        // A read that the tab started itself would take the scrambled reply meant for this one.
        ASSERT_TRUE(waitWithoutTime([] { return Activity::isIdle(); }));
        app.server.replyScrambled(kBalance, {{"state", 200},
                                             {"data", QJsonObject{{"userInfo", QJsonObject{{"balance", balance}}},
                                                                  {"beanInfo", QJsonObject{{"beanNum", count}}}}}});
        std::optional<BalanceResult> read;
        wallet.updateBalance(nullptr, [&](BalanceResult r) { read = r; });
        ASSERT_TRUE(waitWithoutTime([&] { return read.has_value(); }));
        EXPECT_EQ(*read, BalanceResult::Failed);
        EXPECT_EQ(wallet.balance(), 10);
        EXPECT_EQ(wallet.beanCouponCount(), coupons);
    }

    // The mine tab reads again when it comes back, and says the read failed.
    app.server.replyScrambled(kBalance,
                              {{"state", 200},
                               {"data", QJsonObject{{"userInfo", QJsonObject{{"balance", -99999.5}}},
                                                    {"beanInfo", QJsonObject{{"beanNum", -99999}}}}}},
                              TestServer::kAlways);
    app.tapTab(RootTab::BookShelf);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket.retry"));
    step(PLVMoreTabRootViewController::kCountUpDelay + 2s);
    EXPECT_FALSE(ui::isShown("-99999.5")) << ui::visibleTexts().join(", ").toStdString();
    EXPECT_FALSE(ui::isShown("-99999"));
    ui::screenshot("wallet-impossible-figures");
    app.server.clearScripts();
    ASSERT_TRUE(ui::tap("pocket.retry"));
    EXPECT_EVENTUALLY(beans() == "10.0");
}

TEST(WalletJourney, ALoginOverTheMineTabShowsTheAccountsBalanceWithoutLeavingIt) {
    App app;
    app.launch();
    setServerBalance(app, 1000);
    const QString user = app.server.addAccount("13800138000", "abc123", "小明");
    {
        auto site = app.server.site();
        site->payments().credit(user, 1500 - site->payments().balanceOf(user));
    }
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket"));
    ASSERT_EVENTUALLY(beans() == "10.0");

    app.server.logIn("13800138000", "abc123");
    EXPECT_EVENTUALLY(beans() == "15.0") << beans().toStdString();
}

QString shownValue(const QString& name) {
    auto* label = ui::find<Label>(name);
    return label ? label->text() : QString();
}

QString membershipShown() {
    View* row = ui::find("mine.vip");
    View* value = row ? ui::find("cell.value", row) : nullptr;
    return value ? value->visibleText() : QString();
}

// On a shared phone the next reader must not see the last one's wallet, not even while the visitor is being made.
TEST(WalletJourney, ALogoutTakesTheAccountsFiguresOffAtOnceAndShowsTheVisitorsOwn) {
    App app;
    app.launch();
    app.server.deliverSwitch("monthly", true);
    const QString user = app.server.addAccount("13800138000", "abc123", "小明");
    const qint64 now = Clock::secondsSinceEpoch();
    {
        auto site = app.server.site();
        site->payments().credit("9001", 2000 - site->payments().balanceOf("9001"));
        site->payments().credit(user, 120770 - site->payments().balanceOf(user));
        server::Coupons coupons(site->store());
        coupons.give("9001", 1, 10, now + 86400 * 30);
        coupons.give(user, 2, 10, now + 86400 * 30);
        coupons.give(user, 3, 10, now + 86400 * 30);
        site->membership().setExpiry(user, now + 86400 * 30);
    }
    app.server.logIn("13800138000", "abc123");
    app.tapTab(RootTab::Mine);
    ASSERT_EVENTUALLY(beans() == "1207.7" && shownValue("pocket.coupons.value") == "2");
    ASSERT_EVENTUALLY(!membershipShown().isEmpty());

    // The visitor is slow to come.
    app.server.hold("/appapi/ppuser/ios/ppuser_app_getuserid.php");
    std::optional<bool> out;
    PLVUserManager::sharedInstance().logoutUserWithCompletion(nullptr, [&] { out = true; });
    ASSERT_EVENTUALLY(out.has_value());
    ui::settle();
    // The visitor's figures are not known yet: they show as such, not as zeros.
    EXPECT_EQ(beans(), "--");
    EXPECT_EQ(shownValue("pocket.coupons.value"), "--");
    EXPECT_EQ(membershipShown(), "");
    step(PLVMoreTabRootViewController::kCountUpDelay + 1s);
    EXPECT_EQ(beans(), "--") << "nothing counts back to the account's figures";
    EXPECT_EQ(shownValue("pocket.coupons.value"), "--");

    // The visitor's own figures come without leaving the tab.
    app.server.release("/appapi/ppuser/ios/ppuser_app_getuserid.php");
    EXPECT_EVENTUALLY(beans() == "20.0" && shownValue("pocket.coupons.value") == "1") << beans().toStdString();
    EXPECT_EQ(membershipShown(), "");
    step(1s);
    ui::settle();
    ui::screenshot("wallet-after-logout");
}

// The server answers 500 when the reader's wallet fails its check: nothing of the wallet is known, so nothing of it
// shows as a figure. The tiles say so, the retry row sits inside the wallet's row clear of the row below, and once the
// wallet reads again the figures show at once.
class UnreadWallet : public testing::TestWithParam<std::tuple<Language, int>> {};

TEST_P(UnreadWallet, ShowsNotLoadedWithItsRetryNeverZero) {
    const auto [language, width] = GetParam();
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    app.launch();
    app.server.deliverSwitch("enableMiguBook", true);
    step(3s);
    setServerBalance(app, 1000);
    app.server.fail(kBalance, 500, TestServer::kAlways);
    app.server.fail("/iosapi/tivlar/space", 500, TestServer::kAlways);
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::waitForView("pocket.retry"));
    step(PLVMoreTabRootViewController::kCountUpDelay + 1s);
    ui::settle();
    ui::screenshot(QString("wallet-unread-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh"));
    for (const char* counter : {"pocket.beans.value", "pocket.partner.value", "pocket.coupons.value"})
        EXPECT_EQ(shownValue(counter), PLVPocketView::notKnownText()) << counter;
    EXPECT_FALSE(ui::isShown("0.0"));

    View* row = ui::find("mine.wallet.values");
    View* retry = ui::find("pocket.retry");
    ASSERT_TRUE(row && retry);
    // Below the tiles and their captions, above the row's edge.
    EXPECT_GE(retry->screenFrame().top(), ui::find("pocket.partner")->screenFrame().bottom());
    EXPECT_LT(retry->screenFrame().bottom(), row->screenFrame().bottom());
    for (View* part : retry->subviews())
        EXPECT_TRUE(row->screenFrame().contains(part->screenFrame()));
    EXPECT_TRUE(ui::isReachable(retry));

    // So do the balance pages behind the tiles, each with a retry of its own.
    const QString suffix = QString("-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh");
    for (const QString prefix : {"balance", "migu.balance"}) {
        SCOPED_TRACE(prefix.toStdString());
        ASSERT_TRUE(ui::tap(prefix == "balance" ? "pocket.beans" : "pocket.partner"));
        ASSERT_TRUE(ui::waitForView(prefix + ".amount.retry"));
        ui::settle();
        ui::screenshot("wallet-unread-page-" + prefix + suffix);
        EXPECT_FALSE(ui::isShown("0.0") || ui::isShown("0.00"));
        ui::tap("navbar.left");
        ui::settle();
    }

    // The page's own retry reads the partner's balance and shows it, once the read that the tile asked for has failed.
    const int partnerReads = app.server.count("/iosapi/tivlar/space");
    ASSERT_TRUE(ui::tap("pocket.partner"));
    ASSERT_TRUE(ui::waitForView("migu.balance.amount.retry"));
    ASSERT_TRUE(waitWithoutTime([&] { return app.server.count("/iosapi/tivlar/space") > partnerReads; }));
    step(1s);
    ui::settle();
    app.server.clearScripts();
    ASSERT_TRUE(ui::tap("migu.balance.amount.retry"));
    EXPECT_EVENTUALLY(ui::isShown("migu.balance.amount") && !ui::isShown("migu.balance.amount.retry"));
    EXPECT_TRUE(ui::find<Label>("migu.balance.amount")->text().contains('.'));
    ui::tap("navbar.left");
    ui::settle();

    // Back on the tab, which reads the wallet as it comes into view: the figures come, and the retry row goes.
    EXPECT_EVENTUALLY(beans() == "10.0");
    EXPECT_EVENTUALLY(!ui::isShown("pocket.retry"));
    ASSERT_TRUE(ui::tap("pocket.beans"));
    EXPECT_EVENTUALLY(ui::find<Label>("balance.amount") && ui::find<Label>("balance.amount")->text() == "10.0");
    EXPECT_FALSE(ui::isShown("balance.amount.retry"));
}

INSTANTIATE_TEST_SUITE_P(Phones, UnreadWallet,
                         testing::Combine(testing::Values(Language::Chinese, Language::English),
                                          testing::Values(320, 375)));

// A figure not known shows as such, takes no part in a count-up, and shows at once when it becomes known.
TEST(WalletJourney, PocketStripShowsAnUnknownFigureAsNotLoaded) {
    App app;
    app.launch();
    PLVPocketView strip;
    strip.setCacheBeanRemain(25);
    strip.setCacheCoupons(2);
    strip.setValuesKnown(false, true, true);
    EXPECT_EQ(strip.beanRemainLabel()->text(), PLVPocketView::notKnownText());
    strip.switchCacheValueToValueAnimation();
    step(1s);
    EXPECT_EQ(strip.beanRemainLabel()->text(), PLVPocketView::notKnownText());
    EXPECT_EQ(strip.couponsLabel()->text(), "2");

    strip.setValuesKnown(true, true, true);
    EXPECT_EQ(strip.beanRemainLabel()->text(), "25.0");
    strip.switchCacheValueToValueAnimation();
    EXPECT_FALSE(strip.isCounting()) << "nothing counts up from the zero that was never shown";
}

// The visible tiles line up from the left margin in their order; targets set during a count-up are counted to in a
// second one when it ends; a coupon count shows its whole number.
TEST(WalletJourney, PocketStripLinesUpAndTakesNewTargetsAfterACountUp) {
    App app;
    app.launch();
    PLVPocketView strip;
    View* back = strip.backview();
    strip.hiddenPelioPocketView(true, false);
    EXPECT_EQ(ui::find("pocket.partner", back)->x(), 20);
    strip.hiddenPelioPocketView(false, true);
    EXPECT_DOUBLE_EQ(ui::find("pocket.coupons", back)->x(), 20 + strip.buttonWidth());
    strip.hiddenPelioPocketView(false, false);
    EXPECT_DOUBLE_EQ(ui::find("pocket.coupons", back)->x(), 20 + 2 * strip.buttonWidth());

    strip.setCacheBeanRemain(10);
    strip.setCacheCoupons(3.7);
    strip.switchCacheValueToValueAnimation();
    step(100ms);
    strip.setCacheBeanRemain(30);
    strip.switchCacheValueToValueAnimation(); // taken up when the running one ends
    step(PLVPocketView::kStepInterval * PLVPocketView::kSteps);
    EXPECT_TRUE(strip.isCounting()) << "a second count-up runs";
    step(1s);
    EXPECT_FALSE(strip.isCounting());
    EXPECT_EQ(strip.beanRemainLabel()->text(), "30.0");
    EXPECT_EQ(strip.couponsLabel()->text(), "3");
}

TEST(WalletJourney, CouponStepsAreWholeNumbers) {
    QStringList shown;
    for (const double step : PLVPocketView::generateNumberArrayBegin(0, 3).mid(1))
        shown << QString::number(static_cast<qint64>(step));
    EXPECT_EQ(shown, (QStringList{"0", "0", "0", "1", "1", "1", "2", "2", "3"}));
    EXPECT_TRUE(PLVPocketView::generateNumberArrayBegin(2, 2).isEmpty());
}

} // namespace
} // namespace pelio::test
