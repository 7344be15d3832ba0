/*
 * Checks the monthly membership from the parsing of an offer to its sale. The first tests feed a
 * fixed JSON offer to the model and the package chooser without a network. The request tests then
 * look at signing, scrambling and the mapping of reply states to codes by handing bodies straight
 * to the handlers. The server tests go the whole way: they set packages, coupons and a balance on
 * a TestServer, fetch or buy through PelioPaySDK, and read the server's balance and sales back.
 * They activate the server for user 9001 and register the module before a request is sent.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Modules/Purchase/Monthly/PLVMonthlyBatchSelectViewController.h"
#include "Modules/Purchase/PLVMonthlyModel.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "server/Membership.h"
#include "support/AppPayments.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace pelio::test {
namespace {

using namespace payments;

// The fixture mixes numbers and numeric strings, so reading it also shows that the model takes
// both: bookId comes as 300, the first month as "1". The packages differ in their gaps: the first
// has neither coupon nor gift, the second has a gift of its own and a gift list, the third an
// empty list. Coupon 112 is listed twice, at 5 and 8, so a lookup by id has to choose and a
// removal by id has two entries to take out.
QJsonObject offerJson() {
    return {{"bookInfo", QJsonObject{{"bookId", 300}, {"isMonthlyBook", "1"}}},
            {"monthlyInfo",
             QJsonObject{{"info", QJsonArray{QJsonObject{{"month", "1"}, {"money", 6.5}, {"sdou", 30}},
                                             QJsonObject{{"month", 3},
                                                         {"sdou", "45"},
                                                         {"givenType", 1},
                                                         {"givenAmount", 3},
                                                         {"beanId", 112},
                                                         {"givenInfo", QJsonArray{QJsonObject{{"givenType", 2},
                                                                                              {"givenAmount", 50}}}}},
                                             QJsonObject{{"month", 6},
                                                         {"givenType", 1},
                                                         {"givenAmount", 7},
                                                         {"givenInfo", QJsonArray()},
                                                         {"isMonthOverLimit", true}}}}}},
            {"beanInfo", QJsonArray{QJsonObject{{"beanId", 112}, {"beanPrice", 5}},
                                    QJsonObject{{"beanId", 111}, {"beanPrice", 2.5}},
                                    QJsonObject{{"beanId", 112}, {"beanPrice", 8}}}}};
}

TEST(MonthlyOffer, MapsPackagesGiftsAndCoupons) {
    const MonthlyPtr offer = PLVMonthlyModel::fromJson(offerJson());
    ASSERT_TRUE(offer->isValid());
    EXPECT_EQ(offer->bookInfo.bookId, "300");
    EXPECT_TRUE(offer->bookInfo.isMonthlyBook);
    ASSERT_EQ(offer->packageCount(), 3);
    // The model's parts hold weak pointers to it, so lock() has to give back this very offer while
    // it is alive.
    EXPECT_EQ(offer->monthlyInfo->refModel.lock(), offer);

    const MonthlyItemPtr first = offer->getItemByIndex(0);
    EXPECT_EQ(first->month, 1);
    EXPECT_EQ(first->money, 6.5);
    EXPECT_EQ(first->beanId, CouponId::kNone) << "a package without a coupon key proposes none";
    EXPECT_EQ(first->beanCoupon(), nullptr);
    EXPECT_FALSE(first->hasGift());

    const MonthlyItemPtr second = offer->getItemByIndex(1);
    EXPECT_EQ(second->index, 1);
    EXPECT_EQ(second->sdou, 45);
    EXPECT_EQ(second->givenType, MonthlyGift::kBeans) << "the gift list overrides the package's own gift";
    // The package's own gift is 3 of type 1; the list's first entry, 50 of type 2, replaces both
    // fields together, so type and amount cannot come from different gifts.
    EXPECT_EQ(second->givenAmount, 50);
    ASSERT_EQ(second->givenInfo.size(), 1);
    EXPECT_EQ(second->refModel.lock(), offer);
    ASSERT_NE(second->beanCoupon(), nullptr);
    EXPECT_EQ(second->beanCoupon()->beanPrice, 5) << "the first coupon of that id";

    const MonthlyItemPtr third = offer->getItemByIndex(2);
    EXPECT_EQ(third->givenType, 1) << "an empty gift list changes nothing";
    EXPECT_EQ(third->givenAmount, 7);
    EXPECT_TRUE(third->isMonthOverLimit);

    // Three packages make 0 to 2 the valid indexes. The values just outside on either side give
    // null instead of the nearest package.
    for (const qint64 outside : {-1, 3})
        EXPECT_EQ(offer->getItemByIndex(outside), nullptr);
    // The duplicate counts as a coupon of its own, so the list holds three and 3 is the first
    // index past its end.
    EXPECT_EQ(offer->getBeanCouponByIndex(3), nullptr);

    // Both entries with id 112 go, not just the first match, which takes the list from three
    // coupons to one.
    offer->removeUsedBeanCoupon(112);
    ASSERT_EQ(offer->beanInfo.size(), 1);
    EXPECT_EQ(offer->beanInfo[0]->beanId, 111);
    // Coupon 111 was the second of three and keeps index 1 although it now stands at position 0.
    // After a removal, index and list position must not be taken for each other.
    EXPECT_EQ(offer->beanInfo[0]->index, 1) << "the coupons left keep their numbers";
    // The package finds its coupon through the offer at the time of the call. The lookup that
    // succeeded above fails now, so no result may be cached in the package.
    EXPECT_EQ(second->beanCoupon(), nullptr);

    // The parts point back weakly: a dropped offer takes its packages' coupons with it.
    const MonthlyItemPtr kept = offer->getItemByIndex(1);
    std::weak_ptr<PLVMonthlyModel> watched = offer;
    const_cast<MonthlyPtr&>(offer).reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(kept->beanCoupon(), nullptr);
}

TEST(MonthlyOffer, OnlyAnOfferWithPackagesIsValid) {
    // The inputs fail at growing depth: no monthlyInfo, no list in it, an empty list, and a list
    // whose entries are not objects and so give no packages. fromJson returns a model in each
    // case, so a caller has to ask isValid() and cannot go by the pointer.
    for (const QJsonObject& json : {QJsonObject{}, QJsonObject{{"monthlyInfo", QJsonObject{}}},
                                    QJsonObject{{"monthlyInfo", QJsonObject{{"info", QJsonArray()}}}},
                                    QJsonObject{{"monthlyInfo", QJsonObject{{"info", QJsonArray{1, "x"}}}}}}) {
        const MonthlyPtr offer = PLVMonthlyModel::fromJson(json);
        EXPECT_FALSE(offer->isValid()) << toJsonText(json).toStdString();
        EXPECT_EQ(offer->getItemByIndex(0), nullptr);
        EXPECT_FALSE(offer->hasBeanCoupon());
    }
}

// The back button takes the chosen package, or the first when none of the offer's is chosen; a tap outside closes with
// the chosen one or none. Once the offer is taken away, nothing can be chosen any more.
TEST(MonthlyChooser, ReportsThePackageTheFirstOrNoneByHowItCloses) {
    // The using declarations let the test call the two handlers directly, in place of real taps on
    // a view.
    struct Chooser : PLVMonthlyBatchSelectViewController {
        using PLVMonthlyBatchSelectViewController::backButtonClickAction;
        using PLVMonthlyBatchSelectViewController::spaceSingleTouchAction;
    } chooser;
    QList<std::pair<PLVMonthlyBatchSelectResult, qint64>> reports;
    chooser.delegate = [&](PLVMonthlyBatchSelectResult result, qint64 index) { reports.append({result, index}); };
    // The order matters. The back button goes first, and a package it falls back to stays
    // selected, so the tap outside that follows reports the same one. Clearing first leaves
    // exactly the two reports of this round to compare.
    const auto closeBothWays = [&] {
        reports.clear();
        chooser.backButtonClickAction();
        chooser.spaceSingleTouchAction();
        return reports;
    };
    using R = PLVMonthlyBatchSelectResult;
    using Reports = QList<std::pair<R, qint64>>;
    const MonthlyPtr offer = PLVMonthlyModel::fromJson(offerJson());

    ASSERT_TRUE(chooser.configureDataModel(offer, 1));
    EXPECT_EQ(closeBothWays(), (Reports{{R::Chose, 1}, {R::Closed, 1}}));
    // Index 9 lies outside the three packages. The offer is still accepted, and the selection
    // becomes -1 instead of the last package.
    ASSERT_TRUE(chooser.configureDataModel(offer, 9));
    EXPECT_EQ(chooser.dataSelectedIndex(), -1);
    EXPECT_EQ(closeBothWays(), (Reports{{R::Chose, 0}, {R::Closed, 0}})) << "the back button chose the first";
    // The round before left package 0 selected, so the offer is installed afresh. Only from -1 can
    // the test see that a tap outside chooses nothing by itself.
    ASSERT_TRUE(chooser.configureDataModel(offer, 9));
    reports.clear();
    chooser.spaceSingleTouchAction();
    EXPECT_EQ(reports, (Reports{{R::Closed, -1}}));

    // A null offer is refused, yet the earlier one is dropped as well: the back button finds no
    // first package to take. A delegate therefore has to expect Chose together with -1.
    EXPECT_FALSE(chooser.configureDataModel(nullptr, 1));
    EXPECT_EQ(closeBothWays(), (Reports{{R::Chose, -1}, {R::Closed, -1}}));

    chooser.delegate = nullptr;
    chooser.backButtonClickAction(); // nobody to tell
}

TEST(MonthlyRequests, SignPlainValuesThenScrambleInOrder) {
    registerModule("9001");
    // The host is given along with the purchase fields but taken out by the assembler, so it does
    // not travel as a parameter.
    const RequestParams buy = PLVBuyMonthlyRequest::assemblePostParamsWithDictionary({{"user_id", "9001"},
                                                                                      {"month", "3"},
                                                                                      {"price", "45.0"},
                                                                                      {"givenType", "1"},
                                                                                      {"monthlyAutoRenewSwitch", "1"},
                                                                                      {"beanId", "-1"},
                                                                                      {"host", "http://x"}});
    EXPECT_FALSE(buy.contains("host"));
    // This parameter names the scrambled fields in their order, so the receiver knows which ones
    // to turn back. The coupon id is not among them and stays readable.
    EXPECT_EQ(buy["reqEncryptParam"], "user_id:month:price:monthlyAutoRenewSwitch:givenType");
    // The signature covers the plain values, joined without separators: month 3, price 45.0, a
    // field that is 1, then timestamp, user id and the configured signing text. It has to be
    // computed before the fields are scrambled. The price counts as text, so "45" would give
    // another signature than "45.0".
    EXPECT_EQ(buy["sign"], md5HexString("345.01" + buy["timestamp"] + "9001" + appConfig("signMonthly")));
    EXPECT_EQ(buy["beanId"], "-1");
    // Goes the receiver's way back: base64 first, then unscrambling with the request key. A
    // failure gives an empty text, which shows up as a mismatch in the comparisons below.
    const auto clear = [&](const QString& key) {
        const auto text =
            Scrambler::unscramble(QByteArray::fromBase64(buy[key].toLatin1()), appConfig("scrambleRequestKey"));
        return text ? QString::fromUtf8(*text) : QString();
    };
    EXPECT_EQ(clear("user_id"), "9001");
    EXPECT_EQ(clear("month"), "3");
    EXPECT_EQ(clear("price"), "45.0");
    EXPECT_EQ(clear("givenType"), "1");

    const RequestParams info = PLVMonthlyInfoRequest::assemblePostParamsWithDictionary(
        {{"user_id", "9001"}, {"imei", "d"}, {"sn", "s"}, {"bookId", "300"}, {"host", "http://x"}});
    // Here the user id alone is scrambled. The device fields d and s enter the signature, while
    // the book id travels in clear and is not part of the signed text.
    EXPECT_EQ(info["reqEncryptParam"], "user_id");
    EXPECT_EQ(info["sign"], md5HexString("d1s" + info["timestamp"] + "9001" + appConfig("signMonthly")));
    EXPECT_EQ(info["bookId"], "300");
}

TEST(MonthlyRequests, StatesMapToModuleCodes) {
    registerModule("9001");
    // One reply goes through both handlers because the same state can mean different things: 404
    // is code 20209 for a purchase but an unexpected state for the offer.
    struct Case {
        QJsonObject reply;
        int buyCode, infoCode;
    };
    // Some rows test how the state is read, not what it means. The 413 comes as a string and still
    // has to match the number, and the last reply carries data but no state, which must not pass
    // as success.
    const QList<Case> cases{
        {{{"state", 200}, {"data", 1}}, PayCode::kSuccess, PayCode::kSuccess},
        {{{"state", 304}}, PayCode::kIdentityRefused, PayCode::kIdentityRefused},
        {{{"state", 404}, {"data", QJsonObject{{"sdou", 50}}}}, 20209, PayCode::kUnexpectedState},
        {{{"state", 407}}, 20201, PayCode::kUnexpectedState},
        {{{"state", 408}}, PayCode::kUnexpectedState, PayCode::kUnexpectedState},
        {{{"state", "413"}}, 20248, PayCode::kUnexpectedState},
        {{{"state", 447}}, 20239, PayCode::kUnexpectedState},
        {{{"data", 1}}, PayCode::kUnexpectedState, PayCode::kUnexpectedState},
    };
    const QString key = appConfig("scrambleReplyKey");
    for (const Case& c : cases) {
        // Replies are scrambled with a key of their own, not the one used for requests, so a body
        // made with the request key would not do here.
        const QByteArray body = *Scrambler::scramble(toJsonText(c.reply).toUtf8(), key);
        int calls = 0;
        PLVBuyMonthlyRequest::resultHandle(body, [&](int code, const QJsonValue& data) {
            ++calls;
            EXPECT_EQ(code, c.buyCode) << toJsonText(c.reply).toStdString();
            EXPECT_EQ(data, c.reply.value("data")) << "the data goes along with every code";
        });
        PLVMonthlyInfoRequest::resultHandle(body, [&](int code, const QJsonValue&) {
            ++calls;
            EXPECT_EQ(code, c.infoCode) << toJsonText(c.reply).toStdString();
        });
        // The counter is read right after the two calls, without waiting, so this also shows that
        // both handlers answer once and before they return.
        EXPECT_EQ(calls, 2);
    }
    // The first body unscrambles to valid JSON that is an array, not an object; the second cannot
    // be unscrambled. Both have to end in the same code instead of an unknown state.
    for (const QByteArray& bad : {*Scrambler::scramble("[1]", key), QByteArray("not scrambled")})
        PLVBuyMonthlyRequest::resultHandle(bad,
                                           [](int code, const QJsonValue&) { EXPECT_EQ(code, PayCode::kBadReply); });
}

// The payment log names each request's outcome in its own words, also when the reply is broken or its state unknown.
TEST(MonthlyRequests, TheLogNamesEachOutcome) {
    registerModule("9001");
    const QString logPath = scratchPath("monthly-payment.log");
    Log::setLevel(Log::Level::Info);
    Log::addRollingFile(logPath, 1 << 20, 1);
    PelioPaySDK::setLogEnabled(true);
    const QString key = appConfig("scrambleReplyKey");
    const auto ignore = [](int, const QJsonValue&) {};
    // State 200 gives the success line, 999 the line for an unknown state, and the two broken
    // bodies after the loop the line for a bad reply, once for each kind of request.
    for (const QJsonObject& reply : {QJsonObject{{"state", 200}}, QJsonObject{{"state", 999}}}) {
        const QByteArray body = *Scrambler::scramble(toJsonText(reply).toUtf8(), key);
        PLVMonthlyInfoRequest::resultHandle(body, ignore);
        PLVBuyMonthlyRequest::resultHandle(body, ignore);
    }
    PLVMonthlyInfoRequest::resultHandle("not scrambled", ignore);
    PLVBuyMonthlyRequest::resultHandle("not scrambled", ignore);
    // The switch is static, so left on it would carry over into whatever runs later in the same
    // process.
    PelioPaySDK::setLogEnabled(false);

    // A log file that cannot be read becomes an empty text, and the checks below then fail one by
    // one instead of the test stopping here.
    const QString log = QString::fromUtf8(readFile(logPath).value_or(QByteArray()));
    for (const char* line :
         {"pelio包月批次信息接口处理", "获取包月批次信息接口返回的结果是:\n ", "获取包月批次信息成功",
          "获取包月批次信息失败-state状态码异常", "获取包月批次信息失败-返回dict有误", "pelio购买包月接口处理",
          "购买包月接口返回的结果是:\n ", "购买包月成功", "购买包月失败-state状态码异常", "购买包月失败-返回dict有误"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    // The checks above pass as soon as one right line exists. This one finds a result or failure
    // line that lost the verb in front of it, since then some other character stands before the
    // matched words.
    EXPECT_FALSE(log.contains(QRegularExpression("[^取]包月批次信息(接口返回|失败)")));
}

// Sends and waits for the one answer.
std::pair<int, QJsonValue> send(void (*operation)(const RequestParams&, PayCompletion), const RequestParams& params) {
    Outcomes outcomes;
    operation(params, outcomes.completion());
    EXPECT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); }));
    EXPECT_EQ(outcomes.calls.size(), 1);
    // If no answer came, the default gives code -1 with no data, so the caller's comparison fails
    // instead of the list being read past its end.
    return outcomes.calls.value(0, {-1, QJsonValue()});
}

// Month and price are texts because the request signs and scrambles them as written. The defaults
// describe a purchase without gift and without coupon, so a test changes just the field it is
// about.
RequestParams buyParams(const QString& month, const QString& price, const QString& couponId = "-1") {
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["bookId"] = "300";
    params["month"] = month;
    params["price"] = price;
    params["givenType"] = "0";
    params["givenAmount"] = "0";
    params["monthlyAutoRenewSwitch"] = "1";
    params["beanId"] = couponId;
    return params;
}

// Reads the offer the way the app does, through the SDK and the model. If the request fails, the
// data becomes an empty object and the caller gets an offer that is not valid, not a null pointer.
MonthlyPtr fetchOffer() {
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["bookId"] = "300";
    const auto [code, data] = send(PelioPaySDK::getMonthlyInfoWithParams, params);
    EXPECT_EQ(code, PayCode::kSuccess);
    return PLVMonthlyModel::fromJson(data.toObject());
}

TEST(MonthlyServer, SellsAPackageOnceForTheBeansLessTheCoupon) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    const qint64 now = Clock::secondsSinceEpoch();
    {
        auto site = server.site();
        // The server counts in hundredths: 4500 here is the 45 beans that the app reads and the
        // "45.0" that a purchase has to send.
        site->membership().setPackages({{.month = 1, .moneyHundredths = 650, .beanHundredths = 3000},
                                        {.month = 3, .moneyHundredths = 1800, .beanHundredths = 4500}});
        // Coupon 112 takes off 5 beans and holds for another day. Coupon 113 is worth more but ran
        // out a second ago, so a proposal by value alone would pick the wrong one.
        site->membership().setCoupons("9001", {{112, 500, now + 86400}, {113, 900, now - 1}});
        // credit() adds to the account, so crediting the difference brings the balance to exactly
        // 10000 whatever it starts with.
        site->payments().credit("9001", 10000 - site->payments().balanceOf("9001"));
    }

    const MonthlyPtr offer = fetchOffer();
    ASSERT_EQ(offer->packageCount(), 2);
    EXPECT_EQ(offer->getItemByIndex(1)->sdou, 45);
    EXPECT_EQ(offer->getItemByIndex(1)->beanId, 112) << "the expired coupon is neither listed nor proposed";
    EXPECT_EQ(offer->beanInfo.size(), 1);

    // A tenth below the current price is enough for a refusal. The answer carries the package, so
    // the app can show the new price without another request.
    const auto [priceUp, fresh] = send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "44.9"));
    EXPECT_EQ(priceUp, 20209);
    EXPECT_EQ(fresh["monthlyInfo"]["sdou"].toDouble(), 45) << "the refusal names the package as it is now";
    EXPECT_EQ(server.last("/iosapi/month/buy").param("price"), "44.9") << "the server reads it unscrambled";
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "45.0", "999")).first, 20226);

    // The price sent stays the full 45.0 even with a coupon; the server takes the coupon off
    // itself.
    const auto [code, data] = send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "45.0", "112"));
    ASSERT_EQ(code, PayCode::kSuccess);
    // 4500 less the coupon's 500 is 4000, which leaves 6000. The two refusals before this purchase
    // have therefore cost nothing.
    EXPECT_EQ(serverBalance(server, "9001"), 10000 - 4000);
    EXPECT_EQ(server.site()->membership().typeOf("9001", now), 1);
    EXPECT_GT(jsonInteger(data["expiredTime"]), now + 90 * 86400);
    EXPECT_FALSE(fetchOffer()->getBeanCouponById(112)) << "a used coupon is gone";
    // A second later it is another order, not the same one sent again, which would get the first answer.
    step(1s);
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "45.0", "112")).first, 20228)
        << "a spent coupon is told from one never held";
}

// The server reads a package's gift as the app shows it, the list's first entry before the package's own, and gives it.
TEST(MonthlyServer, TheGiftOfTheListIsTheOneSoldAndGiven) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // The package's own gift is three days, the list's is 50 beans. Since the kinds differ, the
    // balance alone tells later which of the two was given.
    server.site()->membership().setPackages(
        {{.month = 3,
          .beanHundredths = 4500,
          .givenType = MonthlyGift::kDays,
          .givenAmount = 3,
          .givenInfo = QJsonArray{QJsonObject{{"givenType", MonthlyGift::kBeans}, {"givenAmount", 50}}}}});
    server.site()->payments().credit("9001", 10000 - server.site()->payments().balanceOf("9001"));
    const MonthlyItemPtr package = fetchOffer()->getItemByIndex(0);
    ASSERT_TRUE(package);
    ASSERT_EQ(package->givenType, MonthlyGift::kBeans);

    RequestParams params = buyParams("3", "45.0");
    // buyParams() sends no gift, so both gift fields are replaced with what the model read from
    // the offer.
    params["givenType"] = QString::number(package->givenType);
    params["givenAmount"] = QString::number(package->givenAmount);
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, params).first, PayCode::kSuccess);
    EXPECT_EQ(serverBalance(server, "9001"), 10000 - 4500 + 5000) << "the 50 beans of the gift arrive";

    // Bought with the beans of a store recharge, the package brings its gift too.
    const auto [state, bought] =
        server::buyPackageWithBeans(*server.site(), "9001", 3, false, Clock::secondsSinceEpoch(), QString());
    EXPECT_EQ(state, 200);
    // The second sale starts from the 10500 of the first and ends at 11000, with the same price
    // and the same gift.
    EXPECT_EQ(serverBalance(server, "9001"), 10500 - 4500 + 5000);
    EXPECT_EQ(server.site()->membership().soldCount(), 2);
}

TEST(MonthlyServer, RefusesShortBalancesTooManyMonthsAndStrangers) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    const qint64 now = Clock::secondsSinceEpoch();
    server.site()->membership().setPackages({{.month = 3, .beanHundredths = 4500}});
    // The account is 10 hundredths short of 4500, so a comparison in whole beans or with a
    // generous rounding would let the sale through.
    server.site()->payments().credit("9001", 4490 - server.site()->payments().balanceOf("9001"));

    const auto [shortCode, shortData] = send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "45.0"));
    EXPECT_EQ(shortCode, 20201);
    // No package of two months is on sale. The balance is too small as well, but the unknown
    // package is what gets reported.
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, buyParams("2", "45.0")).first, 20235);

    // With 22 months left, three more would make 25, which is over the limit. The offer marks the
    // package beforehand, and the purchase is refused even if the mark is ignored.
    server.site()->membership().setExpiry("9001", now + 22 * server::Membership::kDaysPerMonth *
                                                            server::Membership::kSecondsPerDay);
    // Far more than the price, so the next refusal cannot come from the balance.
    server.site()->payments().credit("9001", 100000);
    EXPECT_TRUE(fetchOffer()->getItemByIndex(0)->isMonthOverLimit);
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, buyParams("3", "45.0")).first, 20248);

    RequestParams stranger = buyParams("3", "45.0");
    // Nothing but the device differs. The account is over the month limit too, so the refused
    // identity has to come before that limit.
    stranger["imei"] = "another device";
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, stranger).first, PayCode::kIdentityRefused);
    RequestParams missing = buyParams("3", "45.0");
    missing.remove("monthlyAutoRenewSwitch");
    EXPECT_EQ(send(PelioPaySDK::buyMonthlyWithParams, missing).first, PayCode::kEmptyParameter)
        << "told as a failed purchase, not as a lost network";
    // The balance is the plain sum of the two credits: none of the refusals took beans or recorded
    // a sale.
    EXPECT_EQ(serverBalance(server, "9001"), 4490 + 100000);
    EXPECT_EQ(server.site()->membership().soldCount(), 0);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

using namespace payments;

// A member reads the books of the membership in full and pays the member's price for others; the account reply tells.
TEST(MonthlyServer, AMemberReadsTheIncludedBooksAndPaysLessForOthers) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    auto site = server.site();
    const server::Book* included = site->library().find("700");
    const server::Book* other = site->library().find("300");
    ASSERT_TRUE(included && included->isMonthly && !other->isMonthly);
    // The last chapter is used because it is not free to read: the check below finds it closed
    // before there is a membership.
    const server::Chapter& paid = included->chapters.back();
    EXPECT_FALSE(site->purchases().canRead("9001", *included, paid));

    site->membership().setExpiry("9001", Clock::secondsSinceEpoch() + 86400);
    EXPECT_TRUE(site->purchases().canRead("9001", *included, paid));
    // A membership does not open a book outside it. There it brings the member's discount, and the
    // chapter still has to be bought.
    EXPECT_FALSE(site->purchases().canRead("9001", *other, other->chapters.back()));
    const QJsonObject info = server::monthlyInfoOf(*site, "9001", Clock::secondsSinceEpoch());
    EXPECT_EQ(info["monthlyType"], 2);
    EXPECT_EQ(info["extraDiscount"], server::Membership::kMemberDiscount);

    // One second in the past is enough to end it. The account reply then says type 3, where a
    // running membership was type 2.
    site->membership().setExpiry("9001", Clock::secondsSinceEpoch() - 1);
    EXPECT_FALSE(site->purchases().canRead("9001", *included, paid)) << "a membership that ran out opens nothing";
    EXPECT_EQ(server::monthlyInfoOf(*site, "9001", Clock::secondsSinceEpoch())["monthlyType"], 3);
}

} // namespace
} // namespace pelio::test
