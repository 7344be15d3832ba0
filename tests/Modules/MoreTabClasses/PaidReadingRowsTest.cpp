#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/MoreTabClasses/MineTabPorts.h"
#include "Modules/MoreTabClasses/PLVSettingViewController.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/Switch.h"
#include "Shared/Ports/LaterFeatures.h"
#include "support/AppHarness.h"

namespace pelio {
namespace {

using namespace test;

const QString kRenewalSwitch = "StringSettingAutoMonthly.switch";

// Stands in for the pages of paid reading, membership and comments, so that the rows are tried on their own.
class PaidReading : public testing::Test,
                    protected PaidReadingPages,
                    protected MyCommentsPage,
                    protected MonthlyScreens {
protected:
    ~PaidReading() override {
        connectPort<PaidReadingPages>(nullptr);
        connectPort<MyCommentsPage>(nullptr);
        connectPort<MonthlyScreens>(nullptr);
    }

    void showBillingRecords() override { shown << "records"; }
    void showBoughtBooks() override { shown << "bought"; }
    void showMyComments() override { shown << "comments"; }
    void setMonthlyAutoRenew(bool on, std::function<void(int, const QJsonObject&)> completion) override {
        asked << on;
        completion(replyCode, reply);
    }

    // Membership is offered, and the release switch is on.
    void launchSelling() {
        app.launch();
        // Over the app's own connections.
        connectPort<PaidReadingPages>(this);
        connectPort<MyCommentsPage>(this);
        connectPort<MonthlyScreens>(this);
        app.server.deliverSwitch("monthly", true);
        app.server.deliverSwitch("isRelease", true);
    }

    void logIn() {
        app.server.addAccount("13800138000", "abc123", "小明");
        app.server.logIn("13800138000", "abc123");
    }

    Switch* openRenewalSwitch() {
        app.tapTab(RootTab::Mine);
        ui::tap("mine.settings");
        ui::settle();
        return ui::find<Switch>(kRenewalSwitch);
    }

    App app;
    QStringList shown;
    QList<bool> asked;
    int replyCode = kSuccess;
    QJsonObject reply;
};

TEST_F(PaidReading, TheRecordRowsAndCommentsShowWhereTheirPagesExist) {
    launchSelling();
    app.tapTab(RootTab::Mine);
    // Comments want an account; a visitor is asked to log in and nothing opens.
    ui::tap("mine.comments");
    EXPECT_TRUE(app.shows("StringCommentNeedLogin"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    ui::settle();
    EXPECT_TRUE(shown.isEmpty());

    logIn();
    // The record rows open once the balance has been checked, so each is given the time to before the next.
    for (const char* row : {"mine.records", "mine.bought", "mine.comments"}) {
        const qsizetype before = shown.size();
        ui::tap(row);
        ASSERT_EVENTUALLY(shown.size() > before);
    }
    EXPECT_EQ(shown, QStringList({"records", "bought", "comments"}));
    EXPECT_TRUE(ui::isShown("mine.vip"));
    ui::settle();
    ui::screenshot("mine-paid");
}

// The tab refreshes the wallet whenever it is shown; an answer that lands under a finger must not cost the tap.
TEST_F(PaidReading, AWalletRefreshBetweenPressAndReleaseKeepsTheTap) {
    launchSelling();
    logIn();
    app.tapTab(RootTab::Mine);
    ui::settle();
    View* comments = ui::find<View>("mine.comments");
    ASSERT_TRUE(comments);

    ui::press(comments->screenFrame().center());
    QObject owner;
    std::optional<BalanceResult> refreshed;
    PLVUserManager::sharedInstance().wallet().updateBalance(&owner, [&](BalanceResult result) { refreshed = result; });
    ASSERT_EVENTUALLY(refreshed);
    ASSERT_EQ(*refreshed, BalanceResult::Updated);
    ui::release();
    ASSERT_EVENTUALLY(shown.contains("comments"));
}

TEST_F(PaidReading, TheRenewalSwitchShowsOnlyWhatTheServerConfirmed) {
    launchSelling();
    logIn();
    Switch* renewal = openRenewalSwitch();
    ASSERT_TRUE(renewal);
    ASSERT_FALSE(renewal->isOn());

    Reachability::simulate(NetworkKind::None);
    ui::tap(renewal);
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_FALSE(renewal->isOn());
    EXPECT_TRUE(asked.isEmpty());
    Reachability::simulate(NetworkKind::WiFi);

    const auto confirmed = [](const char* value) {
        return QJsonObject{{"data", QJsonObject{{"monthlyAutoRenewSwitch", value}}}};
    };
    struct Case {
        QJsonObject reply;
        bool endsOn;
    };
    // Asked to turn it on, the server may still say off; a reply without its data changes nothing.
    for (const Case& c : {Case{confirmed("0"), false}, Case{confirmed("1"), true}, Case{{}, true}}) {
        reply = c.reply;
        ui::tap(renewal);
        ui::settle();
        EXPECT_EQ(renewal->isOn(), c.endsOn);
        EXPECT_EQ(PLVUserManager::sharedInstance().user().isMonthlyAutoRenew, c.endsOn);
    }
    EXPECT_TRUE(app.shows("StringToastLoadingNoMonthlySet"));
    EXPECT_EQ(asked, QList<bool>({true, true, false}));

    // A refused login asks for it again.
    replyCode = kIdentityRefused;
    ui::tap(renewal);
    EXPECT_TRUE(ui::waitForView("login.userName"));
}

} // namespace
} // namespace pelio
