#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Port.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

using ::testing::ElementsAre;
using enum LoginGateOption;
using enum LoginGateOutcome;

class SignedInUser : public ::testing::Test, public LoginPresenter, public AccountInfoProvider {
protected:
    SignedInUser() {
        connectPort<LoginPresenter>(this);
        connectPort<AccountInfoProvider>(this);
        become("1", true);
    }

    void presentLogin(PLVUserLoginVCShowType, QObject*, std::function<void(PLVLoginResult)> closure) override {
        screen = closure;
    }

    void getUserAccountInfo(std::function<void(int, const QJsonObject&)> completion) override {
        completion(accountCode, accountData);
    }

    void become(const QString& userId, bool loggedIn) {
        users.saveUserInfoWithDict({{"userId", userId}});
        users.updateLoginStatus(loggedIn);
    }

    // Whether the login screen came up.
    bool ask(LoginGateOptions options) {
        screen = {};
        outcomes.clear();
        users.autoCheckLoginOpt(options, nullptr, [this](LoginGateOutcome outcome) { outcomes.push_back(outcome); });
        pump();
        return static_cast<bool>(screen);
    }

    std::optional<BalanceResult> updateBalance() {
        std::optional<BalanceResult> result;
        users.wallet().updateBalance(nullptr, [&](BalanceResult answer) { result = answer; });
        return result;
    }

    PLVUserManager& users = PLVUserManager::sharedInstance();
    std::function<void(PLVLoginResult)> screen;
    std::vector<LoginGateOutcome> outcomes;
    int accountCode = 200;
    QJsonObject accountData;
};

TEST_F(SignedInUser, TheGateAsksOnlyWhenItMust) {
    EXPECT_FALSE(ask(RequireAccount | VerifyOnline));
    EXPECT_THAT(outcomes, ElementsAre(SameUser));
    accountCode = 10004;
    EXPECT_TRUE(ask(VerifyOnline));
    EXPECT_TRUE(ask({})) << "the refusal is remembered";

    become("2", false);
    EXPECT_FALSE(ask({}));
    EXPECT_TRUE(ask(RequireAccount));
    EXPECT_TRUE(ask(IdentityFailed));

    TestServer server;
    server.deliverSwitch("allowVisitor", false);
    EXPECT_TRUE(ask({}));
}

TEST_F(SignedInUser, TheGateAnswersOnceWhenTheScreenHasClosed) {
    const struct {
        LoginGateOptions options;
        // Null: the screen is closed without a login.
        const char* userAfter;
        std::vector<LoginGateOutcome> expected;
    } cases[] = {
        {{}, "1", {SameUser}},
        {{}, "2", {}},
        {{}, nullptr, {}},
        {ReportOtherUser, nullptr, {}},
        {ReportOtherUser | ReportCancel, "2", {OtherUser}},
        {ReportCancel, "1", {SameUser}},
        {ReportCancel, "2", {Cancelled}},
        {ReportCancel, nullptr, {Cancelled}},
    };
    for (const auto& each : cases) {
        become("1", true);
        ASSERT_TRUE(ask(each.options | IdentityFailed));
        screen(PLVLoginResult::AttemptFailed);
        if (each.userAfter) {
            become(each.userAfter, true);
            screen(PLVLoginResult::LoggedIn);
        }
        screen(PLVLoginResult::Closed);
        EXPECT_EQ(outcomes, each.expected) << "case " << &each - cases;
    }

    connectPort<LoginPresenter>(nullptr);
    ask(IdentityFailed | ReportCancel);
    EXPECT_THAT(outcomes, ElementsAre(Cancelled));
}

TEST_F(SignedInUser, TheBalanceAlwaysAnswers) {
    accountData = {{"monthlyInfo", QJsonObject{{"monthlyType", "2"}, {"extraDiscount", 0}}}};
    EXPECT_EQ(updateBalance(), BalanceResult::Incomplete);
    EXPECT_TRUE(users.isMonthlyUser());
    EXPECT_EQ(users.user().extraDiscount, 10);

    accountData = {{"userInfo", QJsonObject{{"balance", "12.5"}}}, {"beanInfo", QJsonObject{{"beanNum", 2}}}};
    EXPECT_EQ(updateBalance(), BalanceResult::Updated);
    EXPECT_EQ(users.wallet().balance(), 12.5);
    EXPECT_TRUE(users.wallet().isShowBeanCountRedDot());
    users.wallet().resetPreBeanCount();
    EXPECT_FALSE(users.wallet().isShowBeanCountRedDot());

    accountCode = 10004;
    EXPECT_EQ(updateBalance(), BalanceResult::IdentityRefused);
    become("2", false);
    EXPECT_EQ(updateBalance(), BalanceResult::Failed);
}

TEST_F(SignedInUser, RemindersFollowLocalDaysAndTheUser) {
    UserNotices& notices = users.notices();
    const QDateTime lateEvening(QDate(2025, 3, 1), QTime(23, 50));
    Clock::setNow(lateEvening);
    users.user().monthlyType = MonthlyType::Member;
    users.user().expiredTime = static_cast<double>(lateEvening.addSecs(3600).toSecsSinceEpoch());

    EXPECT_EQ(notices.shouldNoticeMonthlyExpire(), MonthlyExpiryNotice::Tomorrow);
    for (const auto kind : {UserNoticeKind::SignInRedDot, UserNoticeKind::SignInGuideDoneForGood,
                            UserNoticeKind::SignInGuide, UserNoticeKind::MonthlyExpiry})
        notices.udpateAndSaveUserData(kind);
    EXPECT_EQ(notices.shouldNoticeSignIn(false), SignInNotice::None);

    Clock::setNow(lateEvening.addSecs(1200));
    EXPECT_EQ(notices.shouldNoticeSignIn(false), SignInNotice::NotShownToday);
    EXPECT_EQ(notices.shouldNoticeSignIn(true), SignInNotice::None);
    EXPECT_EQ(notices.shouldNoticeMonthlyExpire(), MonthlyExpiryNotice::None);

    become("2", true);
    EXPECT_EQ(notices.shouldNoticeSignIn(true), SignInNotice::NeverShown);
}

TEST_F(SignedInUser, AFeedbackReplyIsNoticedOnce) {
    TestServer server;
    PLVAppSettings::sharedInstance().setConfigValue("feedbackCheckURL", server.url("/unread"));
    const auto isDueAfterReplyAt = [&](int time) {
        server.replyJson("/unread", {{"data", QJsonObject{{"unread", 1}, {"time", time}}}});
        users.notices().updateCustomResponse();
        settle();
        return users.notices().shouldNoticeCustomResponse();
    };

    EXPECT_TRUE(isDueAfterReplyAt(100));
    users.notices().udpateAndSaveUserData(UserNoticeKind::FeedbackReply);
    EXPECT_FALSE(isDueAfterReplyAt(100));
    EXPECT_TRUE(isDueAfterReplyAt(200));

    const server::Request sent = server.last("/unread");
    EXPECT_TRUE(server.site()->protocol().hasValueSignature(sent, {"user_id", "timestamp"}, "signFeedback"));
}

} // namespace
} // namespace pelio::test
