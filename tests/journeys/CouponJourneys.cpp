#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/BeanCouponsDeliverManager/PLVBeanCouponsDeliverManager.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/TextField.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

QJsonObject batch(qint64 id, double price, const QString& url = {}) {
    QJsonObject json{{"batchId", id}, {"price", price}};
    if (!url.isEmpty())
        json["url"] = url;
    return json;
}

QJsonObject grabEntry(const QJsonArray& shelf, const QJsonArray& store) {
    return {{"type", 1}, {"bookShelfInfo", shelf}, {"bookStoreInfo", store}};
}

void deliver(TestServer& server, const QJsonArray& entries) {
    auto site = server.site();
    server::Coupons(site->store()).setDelivery("all", entries);
}

bool cardIsShown() {
    return ui::isShown("popup.card");
}

RootTab currentTab() {
    return port<Navigator>().currentTabType();
}

} // namespace

TEST(CouponJourneys, TheLaunchCardGrabsTheShelfBatchesAndOpensTheLastBatchsPage) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30), batch(102, 50, app.server.url("/pages/home.html"))}, {})});
    app.launch();
    ASSERT_EVENTUALLY(cardIsShown());
    EXPECT_TRUE(ui::isShown("恭喜您，获赠2张代金券"));
    EXPECT_TRUE(ui::isShown("价值"));
    EXPECT_TRUE(ui::isShown("80书豆"));
    EXPECT_TRUE(ui::isShown("免费领取"));
    step(1s);
    ui::settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "coupon.star"; }).size(), 22);
    ui::screenshot("coupon-grab-card");

    // A second tap while the first grab is on its way sends nothing more.
    app.server.hold("/iosapi/ticket/getticket");
    ASSERT_TRUE(ui::tap("popup.grab"));
    ASSERT_EVENTUALLY(app.server.count("/iosapi/ticket/getticket") == 1);
    ui::tapAt(ui::find("popup.grab")->screenFrame().center());
    step(500ms);
    app.server.release("/iosapi/ticket/getticket");
    ASSERT_EVENTUALLY(ui::isShown("领取成功!"));
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 1);
    EXPECT_EQ(app.server.last("/iosapi/ticket/getticket").param("batchIds"), "101_102");
    EXPECT_EQ(app.analyticsEvents(130001).size(), 2) << "each tap is counted";
    EXPECT_EQ(app.analyticsEvents(130003).size(), 1);
    EXPECT_TRUE(cardIsShown()) << "the card stays in its success state";
    step(1s);
    ui::settle();
    ui::screenshot("coupon-grab-success");

    ui::tap("快去使用代金券吧");
    EXPECT_EVENTUALLY(app.topScreen<PLVPublicBookBasedWebViewController>());
    EXPECT_EVENTUALLY(!cardIsShown());
    // The coupons are in the account now.
    EXPECT_EQ(server::Coupons(app.server.site()->store()).usable("9001", Clock::secondsSinceEpoch()).size(), 2);
}

// "No, thanks" while the grab is on its way puts the card away; the claim still goes through, and with no card left
// to show it a toast tells how many beans came into the account.
TEST(CouponJourneys, ACardPutAwayDuringTheGrabStillSaysWhatWasClaimed) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {})});
    app.launch();
    ASSERT_EVENTUALLY(cardIsShown());
    step(1s);
    ui::settle();
    app.server.hold("/iosapi/ticket/getticket");
    ASSERT_TRUE(ui::tap("popup.grab"));
    ASSERT_EVENTUALLY(app.server.count("/iosapi/ticket/getticket") == 1);
    ASSERT_TRUE(ui::tap("popup.cancel"));
    EXPECT_EVENTUALLY(!cardIsShown());
    EXPECT_EQ(app.analyticsEvents(130002).size(), 1);

    app.server.release("/iosapi/ticket/getticket");
    const QString told = localized("StringToastCongratulate") + "30" + localized("StringToastCouponIsInAccount");
    EXPECT_EVENTUALLY(ui::isShown(told)) << ui::visibleTexts().join(" | ").toStdString();
    EXPECT_EQ(app.analyticsEvents(130003).size(), 1);
    EXPECT_EQ(server::Coupons(app.server.site()->store()).usable("9001", Clock::secondsSinceEpoch()).size(), 1);
    step(2500ms);
    EXPECT_FALSE(ui::isShown(told)) << "the toast goes after two seconds";
}

// The app was busy while the card came, and taps made before it showed reach the app only after it is up: they go
// where they were aimed. A tap made once the card is there is the card's.
TEST(CouponJourneys, TapsMadeBeforeTheCardCameGoWhereTheyWereAimed) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {})});
    app.server.hold("/iosapi/ticket/remind");
    app.launch();
    step(3s);
    ASSERT_FALSE(cardIsShown());
    const QPointF storeTab =
        ui::find(localized("StringHomeTabBookStore"), ui::find<PLVTabbarView>())->screenFrame().center();
    // The pointer has been about before, as it always has by then.
    app.tapTab(RootTab::BookShelf);
    const Duration tapped = Clock::uptime();
    step(100ms);

    app.server.release("/iosapi/ticket/remind");
    ASSERT_EVENTUALLY(cardIsShown());
    step(1s);
    ui::settle();
    // Where the card's button has come to lie, and the tab under the card's dimmed surround.
    ui::tapAt(ui::find("popup.grab")->screenFrame().center(), tapped);
    ui::tapAt(storeTab, tapped);
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::BookStore);
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);
    EXPECT_TRUE(cardIsShown());

    ASSERT_TRUE(ui::tap("popup.grab"));
    EXPECT_EVENTUALLY(app.server.count("/iosapi/ticket/getticket") == 1);
}

// The first tap after the launch, made before the card came, changes the tab it was aimed at: it waited while the
// app was busy, and nothing had told the app yet how long its taps wait.
TEST(CouponJourneys, TheFirstTapAfterTheLaunchGoesWhereItWasAimed) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {})});
    app.server.hold("/iosapi/ticket/remind");
    app.launch();
    step(3s);
    const QPointF storeTab =
        ui::find(localized("StringHomeTabBookStore"), ui::find<PLVTabbarView>())->screenFrame().center();
    const Duration tapped = Clock::uptime();
    step(100ms);
    app.server.release("/iosapi/ticket/remind");
    ASSERT_EVENTUALLY(cardIsShown());
    ui::settle();
    ui::tapAt(storeTab, tapped);
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::BookStore);
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);
}

// A finger already down on a tab when the card comes lifts onto the tab it pressed.
TEST(CouponJourneys, ATapUnderWayWhenTheCardComesEndsOnItsTab) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {})});
    app.server.hold("/iosapi/ticket/remind");
    app.launch();
    step(3s);
    const QPointF storeTab =
        ui::find(localized("StringHomeTabBookStore"), ui::find<PLVTabbarView>())->screenFrame().center();
    ASSERT_EQ(currentTab(), RootTab::BookShelf);
    ui::press(storeTab);
    app.server.release("/iosapi/ticket/remind");
    ASSERT_EVENTUALLY(cardIsShown());
    ui::release();
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::BookStore);
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);
}

// A pop-up takes only the taps made once it stands drawn in its place. A tap made while it was still coming in was
// aimed at what lay there, and so it is for every pop-up of the launch, the second one as much as the first.
TEST(CouponJourneys, ATapMadeWhileAPopUpComesInGoesWhereItWasAimed) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {batch(102, 50)})});
    app.server.hold("/iosapi/ticket/remind");
    app.launch();
    step(3s);
    const auto tab = [](const QString& key) {
        return ui::find(localized(key), ui::find<PLVTabbarView>())->screenFrame().center();
    };
    const auto coming = [] { return ui::find("popup.card") && !ui::find("popup.card")->hasArrived(); };
    app.tapTab(RootTab::BookShelf);

    app.server.release("/iosapi/ticket/remind");
    ASSERT_EVENTUALLY(ui::find("popup.card"));
    ASSERT_TRUE(coming()) << "the shelf's card is still on its way in";
    ui::tapAt(tab("StringHomeTabBookStore"));
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::BookStore);
    ASSERT_TRUE(cardIsShown());
    EXPECT_FALSE(coming());
    // Once it stands, it is the card's.
    ui::tapAt(tab("StringHomeTabMore"));
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::BookStore);

    ASSERT_TRUE(ui::tap("popup.cancel"));
    ASSERT_EVENTUALLY(!ui::find("popup.card"));
    // The next pop-up of the chain, the rating prompt.
    UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 5);
    PLVPopUpManager::shareInstance().setCurTrigger(PLVPopUpManager::Trigger_Setup_None);
    PLVHighOpinionManager::shareInstance().notifyCheckModelBegin(true);
    ASSERT_EVENTUALLY(ui::find("rating.alert"));
    ASSERT_FALSE(ui::find("rating.alert")->hostWindow()->hasArrived());
    ui::tapAt(tab("StringHomeTabMore"));
    ui::settle();
    EXPECT_EQ(currentTab(), RootTab::Mine);
    EXPECT_TRUE(ui::isShown("rating.alert"));
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);
}

// Escape does what the card's cancel button does: "No, thanks" on the offer, and the close of its success state.
TEST(CouponJourneys, EscapeClosesTheCardAsItsCancelButtonDoes) {
    App app;
    deliver(app.server, {grabEntry({batch(101, 30)}, {batch(102, 50)})});
    app.launch();
    ASSERT_EVENTUALLY(cardIsShown());
    ui::settle();
    ui::pressKey(Qt::Key_Escape);
    EXPECT_EVENTUALLY(!cardIsShown());
    EXPECT_EQ(app.analyticsEvents(130002).size(), 1) << "counted as the decline it is";
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);

    app.tapTab(RootTab::BookStore);
    ASSERT_EVENTUALLY(cardIsShown());
    ui::settle();
    ASSERT_TRUE(ui::tap("popup.grab"));
    ASSERT_EVENTUALLY(ui::isShown(localized("StringCouponCardClose")));
    ui::settle();
    ui::pressKey(Qt::Key_Escape);
    EXPECT_EVENTUALLY(!cardIsShown());
    EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 1);
}

// The rating prompt of the chain comes by itself too: the search being typed keeps its focus and its words.
TEST(CouponJourneys, APromptThatComesWhileTypingLeavesTheFieldItsFocusAndWords) {
    App app;
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(ui::tap("store.search"));
    ui::settle();
    ui::type("渡口");
    auto* field = ui::find<TextField>("store.search");
    ASSERT_TRUE(field && field->isEditing());

    UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 5);
    PLVPopUpManager::shareInstance().setCurTrigger(PLVPopUpManager::Trigger_Setup_None);
    PLVHighOpinionManager::shareInstance().notifyCheckModelBegin(true);
    ASSERT_TRUE(ui::waitForView("rating.alert"));
    ui::type("ok");
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->text(), "渡口ok");
    step(1s);
    ui::settle();
    ui::screenshot("rating-prompt-over-search");

    ui::tap(localized("StringHighOpinionCancle"));
    step(1s);
    EXPECT_FALSE(ui::isShown("rating.alert"));
    EXPECT_EQ(field->text(), "渡口ok");
}

TEST(CouponJourneys, TheCardSpeaksTheReadersLanguage) {
    setLanguage(Language::English);
    App app;
    deliver(app.server, {grabEntry({batch(101, 30), batch(102, 50)}, {})});
    app.launch();
    ASSERT_EVENTUALLY(cardIsShown());
    step(1s);
    ui::settle();
    ui::screenshot("coupon-grab-card-en");
    for (const QString& text : {"Coupons for you: 2", "Worth", " 80 beans", "Claim for free", "No, thanks"})
        EXPECT_TRUE(ui::isShown(text)) << text.toStdString();

    ui::tap("popup.grab");
    ASSERT_EVENTUALLY(ui::isShown("Claimed!"));
    EXPECT_TRUE(ui::isShown("Use now"));
    step(1s);
    ui::settle();
    ui::screenshot("coupon-grab-success-en");
}

TEST(CouponJourneys, GivenCouponsShowOnTheShelfOnlyAndLeadToTheBookstore) {
    App app;
    deliver(app.server, {QJsonObject{{"type", 2}, {"count", 5}, {"priceTotal", 150}}});
    app.launch();
    ASSERT_EVENTUALLY(cardIsShown());
    EXPECT_TRUE(ui::isShown("恭喜获得价值150书豆"));
    EXPECT_FALSE(ui::isShown("popup.grab"));
    step(1s);
    ui::settle();
    ui::screenshot("coupon-given-card");
    ui::tap("popup.goto");
    EXPECT_EVENTUALLY(currentTab() == RootTab::BookStore);
    EXPECT_EVENTUALLY(!cardIsShown());
    step(3s);
    EXPECT_FALSE(cardIsShown()) << "the bookstore never shows given coupons";
    app.tapTab(RootTab::BookShelf);
    step(3s);
    EXPECT_FALSE(cardIsShown()) << "one shelf card per delivery";
}

// The cached delivery and the flags of what was shown carry a launch whose server is down.
TEST(CouponJourneys, WithTheServerDownTheCachedStoreBatchesStillShowOnce) {
    launches({
        [] {
            App app;
            deliver(app.server, {grabEntry({batch(101, 30)}, {batch(201, 20)})});
            app.launch();
            ASSERT_EVENTUALLY(cardIsShown());
            ui::tap("popup.cancel");
            EXPECT_EVENTUALLY(!cardIsShown());
            EXPECT_EQ(app.analyticsEvents(130002).size(), 1);
        },
        [] {
            App app;
            app.server.fail("/iosapi/ticket/remind", 500, TestServer::kAlways);
            app.launch();
            step(3s);
            EXPECT_FALSE(cardIsShown()) << "the shelf's card was shown before";
            app.tapTab(RootTab::BookStore);
            ASSERT_EVENTUALLY(cardIsShown());
            EXPECT_TRUE(ui::isShown("恭喜您，获赠1张代金券"));
            EXPECT_TRUE(ui::isShown("20书豆"));
            ui::tap("popup.cancel");
            EXPECT_EVENTUALLY(!cardIsShown());
            app.tapTab(RootTab::BookShelf);
            app.tapTab(RootTab::BookStore);
            step(3s);
            EXPECT_FALSE(cardIsShown());
        },
    });
}

// "No, thanks" only puts the card away: a batch that is still waiting to be claimed comes back at each launch on
// which the coupon service reminds of it, and not from what the app kept of an earlier reminder.
TEST(CouponJourneys, ADeclinedBatchReturnsOnlyWhileTheServiceStillOffersIt) {
    const auto declineAtLaunch = [] {
        App app;
        deliver(app.server, {grabEntry({batch(501, 10)}, {})});
        app.launch();
        ASSERT_EVENTUALLY(cardIsShown());
        EXPECT_TRUE(ui::isShown("10书豆"));
        ui::tap("popup.cancel");
        EXPECT_EVENTUALLY(!cardIsShown());
    };
    launches({
        declineAtLaunch,
        declineAtLaunch,
        [] {
            App app;
            deliver(app.server, {});
            app.launch();
            step(3s);
            EXPECT_FALSE(cardIsShown()) << "the kept delivery was declined already";
        },
    });
}

// After a logout the delivery in hand belongs to nobody: no card comes on any tab until the next launch loads the
// delivery again.
TEST(CouponJourneys, AfterALogoutNoCardComesUntilTheNextLaunch) {
    launches({
        [] {
            App app;
            deliver(app.server, {grabEntry({}, {batch(201, 20)})});
            app.launch();
            // The delivery is in hand before the reader leaves.
            ASSERT_EVENTUALLY(PLVBeanCouponsDeliverManager::sharedInstance().beanCouponsDeliverData().has_value());
            step(3s);
            ASSERT_FALSE(cardIsShown()) << "nothing waits on the shelf";
            auto& users = PLVUserManager::sharedInstance();
            const QString leaving = users.userId();
            users.logoutUserWithCompletion();
            ASSERT_EVENTUALLY(users.userId() != leaving && !users.userId().isEmpty());
            for (const RootTab tab : {RootTab::BookStore, RootTab::BookShelf, RootTab::BookStore}) {
                app.tapTab(tab);
                step(3s);
                EXPECT_FALSE(cardIsShown());
            }
        },
        [] {
            App app;
            app.launch();
            app.tapTab(RootTab::BookStore);
            ASSERT_EVENTUALLY(cardIsShown());
            EXPECT_TRUE(ui::isShown("20书豆"));
        },
    });
}

// What the reader has claimed is not offered again at the next launch; what is left still is.
TEST(CouponJourneys, AClaimedBatchIsNotOfferedAgain) {
    launches({
        [] {
            App app;
            deliver(app.server, {grabEntry({batch(101, 30)}, {batch(201, 20)})});
            app.launch();
            ASSERT_EVENTUALLY(cardIsShown());
            ui::tap("popup.grab");
            ASSERT_EVENTUALLY(ui::isShown("领取成功!"));
        },
        [] {
            App app;
            app.launch();
            step(3s);
            EXPECT_FALSE(cardIsShown()) << "the shelf's batch was claimed";
            app.tapTab(RootTab::BookStore);
            ASSERT_EVENTUALLY(cardIsShown());
            EXPECT_TRUE(ui::isShown("20书豆"));
        },
    });
}

TEST(CouponJourneys, AFailedGrabHidesTheCardAndSaysWhy) {
    const auto launchWithCard = [](App& app) {
        deliver(app.server, {grabEntry({batch(101, 30)}, {})});
        app.launch();
        ASSERT_EVENTUALLY(cardIsShown());
    };
    launches({
        [&] {
            App app;
            launchWithCard(app);
            app.server.replyJson("/iosapi/ticket/getticket", {{"state", 402}});
            ui::tap("popup.grab");
            EXPECT_EVENTUALLY(app.shows("StringToastHadReceiveCouponFailed"));
            EXPECT_EVENTUALLY(!cardIsShown());
            EXPECT_EQ(app.analyticsEvents(130004).size(), 1);
        },
        [&] {
            App app;
            launchWithCard(app);
            app.server.fail("/iosapi/ticket/getticket", 500, TestServer::kAlways);
            ui::tap("popup.grab");
            EXPECT_EVENTUALLY(app.shows("StringToastReceiveCouponFailed"));
            EXPECT_EVENTUALLY(!cardIsShown());
            EXPECT_TRUE(app.analyticsEvents(130004).isEmpty());
        },
        [&] {
            // A broken reply claims nothing, and the app goes on.
            App app;
            launchWithCard(app);
            app.server.reply("/iosapi/ticket/getticket", server::Response::bytes("\xff\xfe<{\"", "application/json"));
            ui::tap("popup.grab");
            EXPECT_EVENTUALLY(app.shows("StringToastReceiveCouponFailed"));
            EXPECT_EVENTUALLY(!cardIsShown());
            app.tapTab(RootTab::BookStore);
            EXPECT_EVENTUALLY(currentTab() == RootTab::BookStore);
        },
        [&] {
            App app;
            app.server.site()->setAppInfo("configinfo", "allowVisitor", false);
            launchWithCard(app);
            ui::tap("popup.grab");
            EXPECT_EVENTUALLY(ui::isShown("login.button"));
            EXPECT_EVENTUALLY(!cardIsShown());
            EXPECT_EQ(app.server.count("/iosapi/ticket/getticket"), 0);
        },
    });
}

// A hostile answer to the grab hides the card and says that it failed; the coupon is then offered at the next launch
// and grabbed once, unless the held grab reached the server after all.
class HostileCouponGrab : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileCouponGrab, IsToldAndTheCouponIsGrabbedOnce) {
    const QString grab = "/iosapi/ticket/getticket";
    const auto usable = [](App& app) {
        return server::Coupons(app.server.site()->store()).usable("9001", Clock::secondsSinceEpoch()).size();
    };
    launches({
        [&] {
            App app;
            deliver(app.server, {grabEntry({batch(101, 30)}, {})});
            app.launch();
            ASSERT_EVENTUALLY(cardIsShown());
            GetParam().fault.inflict(app.server, grab, 1);
            ASSERT_TRUE(ui::tap("popup.grab"));
            EXPECT_TRUE(hostile::isTold(GetParam()));
            EXPECT_EVENTUALLY(!cardIsShown());
            hostile::heal(app.server, grab);
            EXPECT_LE(usable(app), 1);
            app.tapTab(RootTab::BookStore);
            EXPECT_EVENTUALLY(currentTab() == RootTab::BookStore) << "the app goes on";
        },
        [&] {
            App app;
            app.launch();
            if (usable(app) == 0) {
                ASSERT_EVENTUALLY(cardIsShown());
                ASSERT_TRUE(ui::tap("popup.grab"));
                ASSERT_EVENTUALLY(ui::isShown("领取成功!"));
            }
            EXPECT_EQ(usable(app), 1);
        },
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileCouponGrab,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringToastReceiveCouponFailed"}},
                                         hostile::Row{hostile::kNothing, {"StringToastReceiveCouponFailed"}},
                                         hostile::Row{hostile::kGarbage, {"StringToastReceiveCouponFailed"}},
                                         hostile::Row{hostile::kCut, {"StringToastReceiveCouponFailed"}},
                                         hostile::Row{hostile::kUnknownPlainState, {"StringToastReceiveCouponFailed"}},
                                         hostile::Row{hostile::kHeld, {"StringToastReceiveCouponFailed"}}),
                         hostile::rowName);

} // namespace pelio::test

namespace pelio::test {

// The grab card and its success state on the narrow and the usual phone, in both languages: each
// line shows whole and every button lies on the screen.
TEST(CouponJourneys, TheCardsFitNarrowScreensInBothLanguages) {
    struct Look {
        QSize size;
        Language language;
        QString name() const {
            return QString("%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh");
        }
    };
    const auto expectFits = [](const QStringList& buttons) {
        for (Label* label : ui::findAll<Label>(ui::find("popup.card"))) {
            if (ui::isShown(label) && !label->text().isEmpty())
                EXPECT_LE(label->sizeThatFits({1e9, 1e9}).width(), label->width() + 0.5) << label->text().toStdString();
        }
        for (const QString& button : buttons) {
            ASSERT_TRUE(ui::isShown(button)) << button.toStdString();
            EXPECT_TRUE(screenBounds().contains(ui::find(button)->screenFrame())) << button.toStdString();
        }
    };
    std::vector<std::function<void()>> runs;
    for (const Look& look : {Look{{320, 568}, Language::Chinese}, Look{{320, 568}, Language::English},
                             Look{{375, 667}, Language::Chinese}, Look{{375, 667}, Language::English}}) {
        // The server remembers what each run claimed, so every run offers batches of its own.
        const qint64 first = 101 + 2 * static_cast<qint64>(runs.size());
        runs.push_back([look, expectFits, first] {
            Device::setProfile({.screenSize = look.size});
            setLanguage(look.language);
            App app;
            deliver(app.server, {grabEntry({batch(first, 30), batch(first + 1, 50)}, {})});
            app.launch();
            ASSERT_EVENTUALLY(cardIsShown());
            step(1s);
            ui::settle();
            ui::screenshot("coupon-look-grab-" + look.name());
            expectFits({"popup.grab", "popup.cancel"});
            ASSERT_TRUE(ui::tap("popup.grab"));
            ASSERT_EVENTUALLY(ui::isShown(localized("StringCouponCardClaimed")));
            step(1s);
            ui::settle();
            ui::screenshot("coupon-look-grabbed-" + look.name());
            expectFits({"popup.cancel"});
        });
    }
    launches(runs);
}

} // namespace pelio::test
