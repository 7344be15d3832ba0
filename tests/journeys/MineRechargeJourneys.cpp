#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"
#include "Modules/Partner/Recharge/PLVMiguRechargeViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeMethodViewController.h"
#include "Modules/Recharge/Pages/PLVRechargeViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Cells/PLVSettingsTableViewCommonCell.h"
#include "support/AppHarness.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"

#include <QJsonArray>

// The recharge button of the mine tab's wallet, in the running app against the local server: which page it opens for
// the methods that the server offers, and what it reports.
namespace pelio::test {
namespace {

using namespace payments;

const QString kMethods = "/api/ios/info";

int methodRequests(App& app) {
    int count = 0;
    for (const server::Request& request : app.server.received(kMethods))
        count += request.query.value("method") == "rechargeList" ? 1 : 0;
    return count;
}

struct Reports {
    qsizetype page, chooserWithOutside, chooserStoreOnly, automatic;
    bool operator==(const Reports&) const = default;
};

Reports reports(App& app) {
    return {app.analyticsEvents(60001).size(), app.analyticsEvents(70011).size(), app.analyticsEvents(70012).size(),
            app.analyticsEvents(70018).size()};
}

void launchOnMine(App& app, bool released) {
    app.launch();
    app.server.deliverSwitch("isRelease", released);
    // The delayed launch tasks refresh the product lists first, which share the methods' path.
    step(3s);
    app.tapTab(RootTab::Mine);
    ui::settle();
}

void backToMine() {
    port<Navigator>().mainNavViewController()->popToRootViewController(false);
    ui::settle();
}

std::optional<PLVRechargeChannel> openedChannel(App& app) {
    auto* page = app.topScreen<PLVRechargeViewController>();
    return page ? std::optional(page->rechargeChannel()) : std::nullopt;
}

TEST(MineRechargeJourney, TheButtonOpensThePageThatTheServersMethodsCallFor) {
    App app;
    launchOnMine(app, true);
    const int asked = methodRequests(app);

    // Several channels: the chooser, reported with its outside channels; no recharge page is counted yet. A second
    // tap while the first is under way is no second page and no second request.
    ASSERT_TRUE(ui::tap("cell.recharge"));
    kRechargeAction.post();
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeMethodViewController>());
    ui::settle();
    kRechargeAction.post();
    ui::settle();
    EXPECT_EQ(port<Navigator>().mainNavViewController()->viewControllers().size(), 2);
    EXPECT_EQ(methodRequests(app), asked + 1);
    EXPECT_EQ(reports(app), (Reports{0, 1, 0, 0}));
    backToMine();

    // One channel: straight to its recharge page, reported as chosen for the reader and as the page opened.
    replyStatus(app.server, kMethods, 200,
                {{"payModes", QJsonArray{QJsonObject{{"name", "Tolvex"}, {"modeId", "1"}}}}});
    ASSERT_TRUE(ui::tap("cell.recharge"));
    ASSERT_EVENTUALLY(openedChannel(app).has_value());
    EXPECT_EQ(openedChannel(app), PLVRechargeChannel::Tolvex);
    EXPECT_EQ(reports(app), (Reports{1, 1, 0, 1}));
    backToMine();

    // None, and no partner to pay: the reader is told, and nothing opens.
    replyStatus(app.server, kMethods, 200, {{"payModes", QJsonArray()}, {"miguPay", 0}});
    ASSERT_TRUE(ui::tap("cell.recharge"));
    EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
    EXPECT_EQ(port<Navigator>().mainNavViewController()->viewControllers().size(), 1);
    EXPECT_EQ(reports(app), (Reports{1, 1, 0, 1}));

    // Only the store: the chooser, reported without outside channels.
    replyStatus(app.server, kMethods, 200,
                {{"payModes", QJsonArray{QJsonObject{{"name", "Store"}, {"modeId", "6"}},
                                         QJsonObject{{"name", "Other"}, {"modeId", "6"}}}}});
    ASSERT_TRUE(ui::tap("cell.recharge"));
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeMethodViewController>());
    EXPECT_EQ(reports(app), (Reports{1, 1, 1, 1}));
    ui::screenshot("mine-recharge-chooser");
}

TEST(MineRechargeJourney, BeforeReleaseTheRechargePageOpensAtOnce) {
    App app;
    launchOnMine(app, false);
    const int asked = methodRequests(app);
    ASSERT_TRUE(ui::tap("cell.recharge"));
    ASSERT_EVENTUALLY(app.topScreen<PLVRechargeViewController>());
    EXPECT_EQ(methodRequests(app), asked);
    EXPECT_EQ(reports(app), (Reports{1, 0, 0, 1}));
}

// A version that sells no beans, with the partner's books: the partner's recharge pages open over the tab, in its
// own stack, with the tab bar out of their way until the tab shows again.
TEST(MineRechargeJourney, WithoutBeansThePartnersPagesOpenOverTheTab) {
    App app;
    app.launch();
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("ischarge", false);
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    app.tapTab(RootTab::Mine);
    ui::settle();

    View* button = ui::find("cell.recharge");
    ASSERT_TRUE(button);
    NavigationController* tab = button->viewController()->navigationController();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(ui::tap(button));
    ASSERT_EVENTUALLY(tab->topViewController() != tab->viewControllers().first());
    auto* partner = dynamic_cast<PLVMiguRechargeViewController*>(tab->topViewController());
    ASSERT_TRUE(partner);
    EXPECT_EQ(port<Navigator>().mainNavViewController()->viewControllers().size(), 1);
    EXPECT_EQ(reports(app), (Reports{0, 0, 0, 1}));
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    ui::settle();
    EXPECT_FALSE(ui::isShown("tabBar"));
    page::screenshot("mine-partner-recharge");

    partner->exit();
    ui::settle();
    EXPECT_EQ(tab->viewControllers().size(), 1);
    EXPECT_TRUE(ui::isShown("tabBar"));
}

} // namespace
} // namespace pelio::test
