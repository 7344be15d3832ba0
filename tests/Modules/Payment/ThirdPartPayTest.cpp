#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Modules/Payment/PLVThirdPartPay.h"
#include "Modules/Payment/PayCodes.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Queues.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"

// The outside-channel runner in the running app, against the local server and the stand-ins of WeChat and Tolvex.
namespace pelio::test {
namespace {

using namespace payments;
using Result = ThirdPartyPayResult;

const QString kWechatOrder = "/api/ios/wxiospay";
const QString kTolvexOrder = "/api/ios/vrniospay";
const QString kBalance = "/iosapi/userinfo/info";
constexpr qint64 kSixYuanOutside = kSixYuanHundredths;

struct Heard {
    QList<Result> results;
    QList<int> codes;
    PLVThirdPartPay::ResultBlock block() {
        return [this](Result result, int code) {
            results << result;
            codes << code;
        };
    }
    bool ended() const {
        return !results.isEmpty() && results.last() != Result::AppPaid && results.last() != Result::AppProcessing;
    }
};

void answerWith(const QString& outcome) {
    PLVAppSettings::sharedInstance().setConfigValue("standInOutcome", outcome);
}

TEST(ThirdPartPay, EachTolvexVerdictEndsOnceAndOnlyAPaymentIsCredited) {
    struct Case {
        QString outcome;
        QList<Result> results;
        bool credited;
    };
    const QList<Case> cases{
        {"success", {Result::AppPaid, Result::BeansArrived}, true},
        {"processing", {Result::AppProcessing, Result::BeansArrived}, true},
        {"cancel", {Result::Cancelled}, false},
        {"failure", {Result::PayFailed}, false},
        {"network", {Result::NoNetwork}, false},
    };
    App app;
    app.launch();
    qint64 expected = serverBalance(app.server, "9001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome.toStdString());
        answerWith(c.outcome);
        Heard heard;
        PLVThirdPartPay pay;
        // A reader pays long after the balance read that goes out beside the order is answered, and that answer is
        // what the payment is measured against. The stand-in pays at once, so the order waits for it.
        const int reads = app.server.count(kBalance);
        const int orders = app.server.count(kTolvexOrder);
        app.server.hold(kTolvexOrder);
        pay.rechargeUseTolvexWithPrice("6", false, heard.block());
        ASSERT_EVENTUALLY(app.server.count(kBalance) > reads && app.server.count(kTolvexOrder) > orders);
        app.server.release(kBalance); // not held: only waits until the read is answered
        app.server.release(kTolvexOrder);
        ASSERT_EVENTUALLY(heard.ended());
        step(5s);
        EXPECT_EQ(heard.results, c.results);
        EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Active) << "the app is back in front";
        if (c.credited)
            expected += kSixYuanOutside;
        EXPECT_EQ(serverBalance(app.server, "9001"), expected);
    }
    const QJsonObject order = unscrambledBody(app.server, app.server.last(kTolvexOrder));
    EXPECT_EQ(order["itemId"], "6");
    EXPECT_FALSE(order.contains("thirdPartnerType"));
    // Two payments came through; each counts its price in whole yuan.
    const QList<QJsonObject> counted = app.analyticsEvents(70088);
    ASSERT_EQ(counted.size(), 2);
    EXPECT_EQ(counted[0]["counter"], "6");
}

// The payment apps take only what the payment server sealed: an order whose seal is missing or made up is refused
// before any money moves, though the order itself is real and open.
TEST(ThirdPartPay, APaymentAppRefusesAnOrderWithoutTheServersSeal) {
    App app;
    app.launch();
    answerWith("success");
    server::Payments& payments = app.server.site()->payments();
    const qint64 balance = serverBalance(app.server, "9001");
    struct Case {
        bool weChat;
        QJsonValue payInfo;
        Result result;
    };
    const QString weChatOrder = payments.createOutsideOrder("9001", "6", kSixYuanOutside, "wechat");
    const QString tolvexOrder = payments.createOutsideOrder("9001", "6", kSixYuanOutside, "tolvex");
    const QJsonObject forged{{"partnerId", "1900000109"},        {"prepayId", weChatOrder}, {"package", "Sign=WXPay"},
                             {"nonceStr", weChatOrder.left(16)}, {"timestamp", "1"},        {"sign", "0f"}};
    const QList<Case> cases{
        {true, forged, Result::PayFailed},
        {false, "order=" + tolvexOrder + "&amount=6", Result::NoNetwork},
        {false, "order=" + tolvexOrder + "&amount=6&sign=0f", Result::NoNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(jsonText(c.payInfo).toStdString());
        replyStatus(app.server, c.weChat ? kWechatOrder : kTolvexOrder, 200,
                    {{"orderId", "1"}, {"payInfo", c.payInfo}});
        Heard heard;
        PLVThirdPartPay pay;
        if (c.weChat)
            pay.rechargeUseWechatWithPrice("6", false, heard.block());
        else
            pay.rechargeUseTolvexWithPrice("6", false, heard.block());
        ASSERT_EVENTUALLY(heard.ended());
        EXPECT_EQ(heard.results, QList<Result>{c.result});
    }
    step(5s);
    EXPECT_EQ(serverBalance(app.server, "9001"), balance);
    EXPECT_EQ(payments.outsideOrder(weChatOrder)["state"], "open");
    EXPECT_EQ(payments.outsideOrder(tolvexOrder)["state"], "open");
}

TEST(ThirdPartPay, BeansThatNeverComeEndAfterThreeReadsThreeSecondsApart) {
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({server::Payments::OutsideCredit::When::Never});
    answerWith("success");
    // Paid inside the app, so that no return to the foreground reads the balance as well.
    PLVAppSettings::sharedInstance().setConfigValue("tolvexInstalled", "0");
    Heard heard;
    PLVThirdPartPay pay;
    // The order waits until the read made before it has come, so that every read after it belongs to the check.
    const int launchReads = app.server.count(kBalance);
    app.server.hold(kTolvexOrder);
    pay.rechargeUseTolvexWithPrice("6", false, heard.block());
    ASSERT_EVENTUALLY(app.server.count(kBalance) == launchReads + 1 && app.server.count(kTolvexOrder) == 1);
    const int before = app.server.count(kBalance);
    app.server.release(kTolvexOrder);
    ASSERT_EVENTUALLY(heard.ended());
    EXPECT_EQ(heard.results, (QList<Result>{Result::AppPaid, Result::BeansNotSeen}));
    const QList<server::Request> reads = app.server.received(kBalance).mid(before);
    ASSERT_EQ(reads.size(), 3);
    // Each read follows the last reply by 3 s; the server stamps whole seconds, and the reply's own way may cross one.
    for (int k = 1; k < reads.size(); ++k) {
        EXPECT_GE(reads[k].receivedAt - reads[k - 1].receivedAt, 3);
        EXPECT_LE(reads[k].receivedAt - reads[k - 1].receivedAt, 4);
    }
    step(40s);
    EXPECT_EQ(app.server.count(kBalance), before + 3) << "the check has ended";
}

TEST(ThirdPartPay, LateBeansAreSeenAndABalanceThatNeverAnswersEndsAtTheDeadline) {
    App app;
    app.launch();
    app.server.site()->payments().setOutsideCredit({server::Payments::OutsideCredit::When::Late, 2});
    answerWith("success");
    {
        Heard heard;
        PLVThirdPartPay pay;
        pay.rechargeUseWechatWithPrice("12", true, heard.block());
        ASSERT_EVENTUALLY(heard.ended());
        EXPECT_EQ(heard.results, (QList<Result>{Result::AppPaid, Result::BeansArrived}));
        const QJsonObject order = unscrambledBody(app.server, app.server.last(kWechatOrder));
        EXPECT_EQ(order["itemId"], "12");
        EXPECT_EQ(order["partnerid"], "pl_month") << "a monthly order";
    }

    {
        // The first read of the check answers 27 s in and misses; the next, 3 s later, goes out past the deadline and
        // still decides: it finds the beans. Paid inside the app, so that no return to the foreground reads the balance
        // as well.
        PLVAppSettings::sharedInstance().setConfigValue("tolvexInstalled", "0");
        Heard heard;
        PLVThirdPartPay pay;
        const int reads = app.server.count(kBalance);
        app.server.hold(kTolvexOrder);
        pay.rechargeUseTolvexWithPrice("6", false, heard.block());
        ASSERT_EVENTUALLY(app.server.count(kBalance) > reads && app.server.count(kTolvexOrder) == 1);
        app.server.release(kBalance);
        app.server.hold(kBalance);
        app.server.release(kTolvexOrder);
        ASSERT_EVENTUALLY(heard.results.size() == 1);
        step(PLVThirdPartPay::kCheckTimeout - 3s);
        app.server.release(kBalance);
        // The answer comes in before the deadline, however long it takes to travel.
        ASSERT_TRUE(waitWithoutTime([] { return Activity::isIdle(); }));
        step(5s);
        ASSERT_EVENTUALLY(heard.ended());
        EXPECT_EQ(heard.results, (QList<Result>{Result::AppPaid, Result::BeansArrived}));
    }

    Heard heard;
    PLVThirdPartPay pay;
    pay.rechargeUseWechatWithPrice("6", false, heard.block());
    ASSERT_EVENTUALLY(heard.results.size() == 1);
    app.server.hold(kBalance);
    step(2 * PLVThirdPartPay::kCheckTimeout + 1s);
    EXPECT_EQ(heard.results, (QList<Result>{Result::AppPaid, Result::BeansNotSeen}));
    app.server.release(kBalance);
}

TEST(ThirdPartPay, AStoppedRunnerDropsTheOrderAndHearsNoVerdict) {
    App app;
    app.launch();
    answerWith("success");
    Heard heard;
    PLVThirdPartPay pay;
    app.server.hold(kWechatOrder);
    pay.rechargeUseWechatWithPrice("6", false, heard.block());
    ASSERT_EVENTUALLY(app.server.count(kWechatOrder) == 1);
    pay.stopTaskAndClear();
    const qint64 balance = serverBalance(app.server, "9001");
    app.server.release(kWechatOrder);
    step(10s);
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_EQ(LifeCycle::state(), LifeCycle::State::Active) << "the payment app was never opened";
    EXPECT_EQ(serverBalance(app.server, "9001"), balance);

    // A verdict that arrives later reaches nobody.
    PLVThirdPartPay::postTolvexVerdict(TolvexStatus::kSuccess);
    EXPECT_TRUE(heard.results.isEmpty());
}

// The beans came although the attempt was given up: nobody hears of it, but the statistics count them.
TEST(ThirdPartPay, ALateReadThatFindsTheBeansAfterAStopIsCountedAndHeardByNobody) {
    App app;
    app.launch();
    answerWith("success");
    PLVAppSettings::sharedInstance().setConfigValue("tolvexInstalled", "0");
    app.server.hold(kBalance);
    Heard heard;
    PLVThirdPartPay pay;
    pay.rechargeUseTolvexWithPrice("6", false, heard.block());
    ASSERT_EVENTUALLY(heard.results.size() == 1);
    ASSERT_EVENTUALLY(app.server.count(kBalance) == 2) << "the read before the order and the first of the check";
    pay.stopTaskAndClear();
    app.server.release(kBalance);
    step(10s);
    EXPECT_EQ(heard.results, QList<Result>{Result::AppPaid});
    EXPECT_EQ(app.analyticsEvents(70060).size(), 1);
    EXPECT_EQ(app.server.count(kBalance), 2) << "no further read";
}

TEST(ThirdPartPay, RefusalsBeforeThePaymentApp) {
    App app;
    app.launch();
    {
        Heard heard;
        PLVThirdPartPay pay;
        pay.rechargeUseTolvexWithPrice(std::nullopt, false, heard.block());
        ASSERT_EVENTUALLY(heard.ended());
        EXPECT_EQ(heard.results, QList<Result>{Result::OrderFailed});
        EXPECT_EQ(heard.codes, QList<int>{PayCode::kMissingParameter});
    }
    {
        Heard heard;
        PLVThirdPartPay pay;
        replyStatus(app.server, kWechatOrder, 200, {{"orderId", "1"}, {"payInfo", "not a pay request"}});
        pay.rechargeUseWechatWithPrice("6", false, heard.block());
        ASSERT_EVENTUALLY(heard.ended());
        EXPECT_EQ(heard.results, QList<Result>{Result::BadOrder});
    }
    {
        Reachability::simulate(NetworkKind::None);
        const int orders = app.server.count(kWechatOrder);
        Heard heard;
        PLVThirdPartPay pay;
        pay.rechargeUseWechatWithPrice("6", false, heard.block());
        EXPECT_EQ(heard.results, QList<Result>{Result::NoNetwork});
        step(1s);
        EXPECT_EQ(app.server.count(kWechatOrder), orders);
        Reachability::simulate(NetworkKind::WiFi);
    }
    EXPECT_TRUE(PLVThirdPartPay::handleUrlTLVX("anything://safepay/x?resultStatus=6001"));
    EXPECT_FALSE(PLVThirdPartPay::handleUrlTLVX("tolvexapi://pay/?resultStatus=9000"));
}

} // namespace
} // namespace pelio::test
