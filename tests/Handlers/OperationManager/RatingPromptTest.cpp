/*
 * Drives the rating prompt from saved settings and a popup trigger to the alert, and from a tapped
 * answer to what follows it. The manager is a singleton, so a case first writes its launch count,
 * off flag and trigger, then gives it the turn with notifyCheckModelBegin(true) and settles the
 * UI. Two spies behind the coupon and navigator ports count what the manager passes on.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

struct CouponLinkSpy : CouponChainLink {
    void notifyCheckModelBegin(bool) override { ++turns; }
    int turns = 0;
};

struct FeedbackSpy : Navigator {
    void GotoFeedBack() override { ++feedbacks; }
    int feedbacks = 0;
};

class RatingPrompt : public testing::Test {
protected:
    RatingPrompt() {
        ui::mainWindow();
        // The ports get the addresses of fixture members, so the destructor takes them out again
        // while the spies still exist; a port left connected would point to a destroyed object.
        connectPort<CouponChainLink>(&coupons);
        connectPort<Navigator>(&navigator);
    }
    ~RatingPrompt() override {
        connectPort<CouponChainLink>(nullptr);
        connectPort<Navigator>(nullptr);
    }

    static bool asks() { return ui::find<AlertView>() != nullptr; }

    // Not gtest's SetUp, which has a capital S and runs by itself: a test calls this one before a
    // case.
    void setUp(int launches, bool off, qint64 trigger) {
        UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, launches);
        UserDefaults::setValue(PLVHighOpinionManager::kOffKey, off);
        PLVPopUpManager::shareInstance().setCurTrigger(trigger);
    }

    CouponLinkSpy coupons;
    FeedbackSpy navigator;
};

// Three rows fail on one condition: 4 launches are too few, the off flag is set, or the trigger is
// a click on the store, where even 12 launches do not help. The row that asks stays last because
// its alert is left unanswered, and asks() would still find it in a later row.
TEST_F(RatingPrompt, AsksFromTheFifthLaunchInTheLaunchPassOnly) {
    auto& rating = PLVHighOpinionManager::shareInstance();
    const struct {
        int launches;
        bool off;
        qint64 trigger;
        bool asks;
    } cases[] = {
        {4, false, PLVPopUpManager::Trigger_Setup_None, false},
        {5, true, PLVPopUpManager::Trigger_Setup_None, false},
        {12, false, PLVPopUpManager::Trigger_Click_Store, false},
        {5, false, PLVPopUpManager::Trigger_Setup_None, true},
    };
    for (const auto& c : cases) {
        setUp(c.launches, c.off, c.trigger);
        coupons.turns = 0;
        rating.notifyCheckModelBegin(true);
        ui::settle();
        EXPECT_EQ(asks(), c.asks) << c.launches;
        // The coupon notice comes at once, or only after the answer.
        EXPECT_EQ(coupons.turns, c.asks ? 0 : 1) << c.launches;
    }
    // Without the chain's turn the link does nothing.
    rating.setIsPreconditionsOK(false);
    rating.checkStateIsOk();
    EXPECT_EQ(coupons.turns, 0);
}

TEST_F(RatingPrompt, EveryAnswerEndsTheAskingAndHandsOnToTheCoupons) {
    auto& rating = PLVHighOpinionManager::shareInstance();
    const QString answers[] = {localized("StringHighOpinionCancle"), localized("StringHighOpinionfai"),
                               localized("StringHighOpinionSuc")};
    for (const QString& answer : answers) {
        setUp(5, false, PLVPopUpManager::Trigger_Setup_None);
        coupons.turns = 0;
        rating.notifyCheckModelBegin(true);
        ui::settle();
        ASSERT_TRUE(ui::tap(answer));
        ui::settle();
        EXPECT_FALSE(asks());
        EXPECT_TRUE(UserDefaults::value(PLVHighOpinionManager::kOffKey).toBool());
        EXPECT_EQ(coupons.turns, 1);
    }
    // Counted over the whole loop without a reset: one of the three answers leads to the feedback
    // page.
    EXPECT_EQ(navigator.feedbacks, 1);

    // Asked with nothing to run afterwards, an answer still ends the asking.
    UserDefaults::setValue(PLVHighOpinionManager::kOffKey, false);
    rating.popHighOpinionAlert({});
    ui::settle();
    ASSERT_TRUE(ui::tap(localized("StringHighOpinionCancle")));
    ui::settle();
    EXPECT_FALSE(asks());
    EXPECT_TRUE(UserDefaults::value(PLVHighOpinionManager::kOffKey).toBool());
    EXPECT_EQ(coupons.turns, 1);

    // No store page is set here: the reader is told so.
    EXPECT_TRUE(ui::waitForView(localized("StringFeatureNotAvailable")));

    // A new version asks again from its fifth launch.
    PLVHighOpinionManager::clearRecordData();
    // The off flag was true just before, so the alert can come only if clearRecordData has dropped
    // it.
    for (int launch = 0; launch < 5; ++launch)
        PLVHighOpinionManager::recordStartAction();
    rating.notifyCheckModelBegin(true);
    ui::settle();
    EXPECT_TRUE(asks());
}

// The prompt and the mine tab share one setting for the store page; a browser that cannot be reached is told.
TEST_F(RatingPrompt, RatingOpensTheStorePageOrSaysWhyNot) {
    auto& rating = PLVHighOpinionManager::shareInstance();
    PLVAppSettings::sharedInstance().setConfigValue("storePageURL", "https://store.example/app/pelio");
    enum class Desktop { Opens, Refuses, FailsLater };
    for (const Desktop desktop : {Desktop::Opens, Desktop::Refuses, Desktop::FailsLater}) {
        QStringList opened;
        // The opener can report failure in two ways: by returning false at once, or by returning
        // true and calling failed later. The late call comes after 500 ms, inside the 700 ms
        // stepped below.
        LifeCycle::setOutsideLinkOpener([&](const QString& link, std::function<void()> failed) {
            opened << link;
            if (desktop == Desktop::FailsLater)
                after(500ms, processOwner(), failed);
            return desktop != Desktop::Refuses;
        });
        setUp(5, false, PLVPopUpManager::Trigger_Setup_None);
        rating.notifyCheckModelBegin(true);
        ui::settle();
        ASSERT_TRUE(ui::tap(localized("StringHighOpinionSuc")));
        step(700ms);
        EXPECT_EQ(opened, QStringList{"https://store.example/app/pelio"});
        EXPECT_EQ(ui::isShown(localized("StringOutsideLinkNotOpened")), desktop != Desktop::Opens)
            << static_cast<int>(desktop);
        // Gives the message time to go, or the FailsLater round could pass on the one left by
        // Refuses.
        step(5s);
    }
}

} // namespace
} // namespace pelio::test
