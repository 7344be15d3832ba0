#include "Modules/Purchase/PurchaseRequests.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Reachability.h"
#include "server/Billing.h"
#include "support/AppPayments.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

using namespace payments;

constexpr qint64 kChapterHundredths = 500; // the sample's paid chapters cost 5 beans

RequestParams buyParams(const QString& buyType, const QString& chapter, const QString& price) {
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["bookId"] = "300";
    params["buyType"] = buyType;
    params["chapter"] = chapter;
    params["price"] = price;
    return params;
}

// Sends and waits for the one answer.
std::pair<int, QJsonValue> send(void (*operation)(const RequestParams&, PayCompletion), const RequestParams& params) {
    Outcomes outcomes;
    operation(params, outcomes.completion());
    EXPECT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); }));
    EXPECT_EQ(outcomes.calls.size(), 1);
    return outcomes.calls.value(0, {-1, QJsonValue()});
}

TEST(BuyRequest, SignsTheWireTypeAndScramblesUserAndPrice) {
    struct Case {
        QString given, posted;
    };
    for (const Case& c :
         {Case{"1", "full"}, Case{"2", "chapter"}, Case{"3", "batch"}, Case{"03", "batch"}, Case{"4", "4"}}) {
        RequestParams params{{"buyType", c.given}};
        PLVBuyRequest::buyTypeConvert(params);
        EXPECT_EQ(params["buyType"], c.posted);
    }

    const RequestParams posted = PLVBuyRequest::assemblePostParamsWithDictionary(
        {{"user_id", "9001"}, {"bookId", "300"}, {"buyType", "3"}, {"price", "10.5"}, {"host", "http://x"}});
    EXPECT_FALSE(posted.contains("host"));
    EXPECT_EQ(posted["buyType"], "batch");
    EXPECT_EQ(posted["reqEncryptParam"], "user_id:price");
    EXPECT_EQ(posted["sign"], md5HexString("300batch1" + posted["timestamp"] + "9001" + appConfig("signBuy")));
    EXPECT_NE(posted["price"], "10.5");

    const RequestParams info = PLVBatchBuyInfoRequest::assemblePostParamsWithDictionary(
        {{"user_id", "9001"}, {"bookId", "300"}, {"chapter", "3004"}});
    EXPECT_FALSE(info.contains("chapter"));
    EXPECT_EQ(info["reqEncryptParam"], "user_id:bookId:chapterId");
    EXPECT_NE(info["chapterId"], "3004");
}

TEST(BuyRequest, StatesMapToModuleCodes) {
    registerModule("9001");
    struct Case {
        QJsonObject reply;
        int buyCode, infoCode;
    };
    const QList<Case> cases{
        {{{"state", "200"}, {"data", 1}}, PayCode::kSuccess, PayCode::kSuccess},
        {{{"state", 433}}, SpendCode::kChapterUnknown, PayCode::kUnexpectedState},
        {{{"state", 402}}, SpendCode::kOffReadPage, SpendCode::kChapterUnknown},
        {{{"state", 408}}, SpendCode::kBalanceShort, PayCode::kUnexpectedState},
        {{{"state", 414}}, PayCode::kUnexpectedState, PayCode::kUnexpectedState},
        {{{"state", 304}}, PayCode::kIdentityRefused, PayCode::kIdentityRefused},
        {{}, PayCode::kUnexpectedState, PayCode::kUnexpectedState},
    };
    const QString key = appConfig("scrambleReplyKey");
    for (const Case& c : cases) {
        const QByteArray body = *Scrambler::scramble(toJsonText(c.reply).toUtf8(), key);
        int calls = 0;
        PLVBuyRequest::resultHandle(body, [&](int code, const QJsonValue& data) {
            ++calls;
            EXPECT_EQ(code, c.buyCode) << toJsonText(c.reply).toStdString();
            EXPECT_EQ(data, c.reply.value("data"));
        });
        PLVBatchBuyInfoRequest::resultHandle(body, [&](int code, const QJsonValue&) {
            ++calls;
            EXPECT_EQ(code, c.infoCode) << toJsonText(c.reply).toStdString();
        });
        EXPECT_EQ(calls, 2);
    }
    for (const QByteArray& bad : {*Scrambler::scramble("[1]", key), QByteArray("not scrambled")})
        PLVBuyRequest::resultHandle(bad, [](int code, const QJsonValue& data) {
            EXPECT_EQ(code, PayCode::kBadReply);
            EXPECT_TRUE(data.isUndefined() || data.isNull());
        });
}

TEST(BuyRequest, RefusedAtOnceWithoutNetworkOrParameters) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    RequestParams noHost = buyParams("2", "3004", "5.0");
    noHost.remove("host");
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, noHost).first, PayCode::kEmptyParameter);
    EXPECT_EQ(send(PelioPaySDK::getBatchBuyInfoWithParams, noHost).first, PayCode::kMissingParameter);
    RequestParams batch = buyParams("3", "3004", "12.0");
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, batch).first, PayCode::kEmptyParameter) << "a batch needs its count";

    Reachability::simulate(NetworkKind::None);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, buyParams("2", "3004", "5.0")).first, PayCode::kNoNetwork);
    Reachability::simulate(NetworkKind::WiFi);
    EXPECT_EQ(server.count("/iosapi/buy/index"), 0);

    // A purchase's own keys need only be there, and the app version is not asked for: the server judges the values.
    RequestParams bare = buyParams("3", "3004", "12.0");
    bare.remove("appVer");
    bare["chapterCount"] = "";
    bare["discount"] = "";
    send(PelioPaySDK::buyWithParams, bare);
    RequestParams noChapter = buyParams("2", "", "5.0");
    noChapter.remove("chapter");
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, noChapter).first, PayCode::kEmptyParameter);
    EXPECT_EQ(server.count("/iosapi/buy/index"), 1);
}

TEST(SpendingServer, SellsAChapterOnceAndOnlyForEnoughBeans) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");

    const auto [infoCode, offer] = send(PelioPaySDK::getBatchBuyInfoWithParams, buyParams("2", "3004", ""));
    ASSERT_EQ(infoCode, PayCode::kSuccess);
    const BatchBuyPtr model = PLVBatchBuyModel::fromJson(offer.toObject());
    EXPECT_EQ(model->batchInfo->chapterId, "3004");
    EXPECT_EQ(model->getItemByIndex(BatchIndex::kSingleChapter)->curPrice, 5);
    EXPECT_EQ(model->replyBalance(), kStartingHundredths / 100.0);

    // A price below the server's is refused with the right one; the balance stays.
    const auto [lowCode, low] = send(PelioPaySDK::buyWithParams, buyParams("2", "3004", "4.9"));
    EXPECT_EQ(lowCode, SpendCode::kPriceUp);
    EXPECT_EQ(low["info"]["price"], "5.0");

    const auto [code, bought] = send(PelioPaySDK::buyWithParams, buyParams("2", "3004", "5.0"));
    ASSERT_EQ(code, PayCode::kSuccess);
    EXPECT_EQ(bought["info"]["chapterIds"], QJsonArray{3004});
    EXPECT_EQ(bought["info"]["price"], "5.0");
    EXPECT_EQ(bought["info"]["chapters"][0]["chapterId"], "3004");
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths - kChapterHundredths);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, buyParams("2", "3004", "5.0")).first, SpendCode::kChapterBought);

    // The offer now starts from the next chapter that must be bought, and says why.
    const BatchBuyPtr next = PLVBatchBuyModel::fromJson(
        send(PelioPaySDK::getBatchBuyInfoWithParams, buyParams("2", "3004", "")).second.toObject());
    EXPECT_EQ(next->batchInfo->chapterId, "3005");
    EXPECT_EQ(next->currentChapterStatus(), 2);

    server.site()->payments().credit("9001", -serverBalance(server, "9001") + 499);
    const auto [shortCode, shortOf] = send(PelioPaySDK::buyWithParams, buyParams("2", "3005", "5.0"));
    EXPECT_EQ(shortCode, SpendCode::kBalanceShort);
    EXPECT_EQ(shortOf["info"]["balance"], "4.99");
    EXPECT_EQ(serverBalance(server, "9001"), 499);
}

TEST(SpendingServer, SellsTheRestAsABatchAndABookWhole) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    const BatchBuyPtr offer = PLVBatchBuyModel::fromJson(
        send(PelioPaySDK::getBatchBuyInfoWithParams, buyParams("2", "3004", "")).second.toObject());
    ASSERT_EQ(offer->batchInfo->info.size(), 1);
    const BatchItemPtr rest = offer->getItemByIndex(0);
    EXPECT_EQ(rest->type, PLVBatchItemModel::kTypeAllRemaining);
    EXPECT_EQ(rest->chapterCount, 3);
    EXPECT_EQ(rest->curPrice, 12.0);

    RequestParams batch = buyParams("3", "3004", "12.0");
    batch["chapterCount"] = "3";
    batch["discount"] = "90";
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, batch).first, 20203) << "another discount than offered";
    batch["discount"] = QString::number(rest->discount);
    const auto [code, bought] = send(PelioPaySDK::buyWithParams, batch);
    ASSERT_EQ(code, PayCode::kSuccess);
    EXPECT_EQ(bought["info"]["chapterIds"], (QJsonArray{3004, 3005, 3006}));
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths - 1200);

    RequestParams whole = buyParams("1", "", "30.0");
    whole["bookId"] = "400";
    whole.remove("chapter");
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, whole).first, SpendCode::kBalanceShort);
    server.site()->payments().credit("9001", 5000);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, whole).first, PayCode::kSuccess);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, whole).first, SpendCode::kBookBought);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, buyParams("1", "", "30.0")).first, 20222)
        << "a book sold by chapter is not sold whole";
}

// A member is offered every unit at the member's price and charged exactly that. Any other price, above or below, is
// refused with the price asked now, and takes nothing.
TEST(SpendingServer, AMemberIsChargedTheMembersPriceOfTheOfferAndNoOtherPrice) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    server.site()->membership().setExpiry("9001", Clock::secondsSinceEpoch() + 30 * 86400);
    const BatchBuyPtr offer = PLVBatchBuyModel::fromJson(
        send(PelioPaySDK::getBatchBuyInfoWithParams, buyParams("2", "3004", "")).second.toObject());
    ASSERT_TRUE(offer->hasMonthlyDis());
    const BatchItemPtr rest = offer->getItemByIndex(0);
    ASSERT_TRUE(rest);
    // 15 beans, 80 % for the batch and 85 % of that for the member.
    EXPECT_EQ(rest->orgPrice, 15.0);
    EXPECT_EQ(rest->curPrice, 10.2);
    EXPECT_EQ(rest->discount, 68);

    const auto batch = [](const QString& price) {
        RequestParams params = buyParams("3", "3004", price);
        params["chapterCount"] = "3";
        params["discount"] = "68";
        params["monthExtraDiscount"] = "8.5";
        return params;
    };
    for (const QString& price : {"10.3", "12.0", "10.1"}) {
        const auto [code, refused] = send(PelioPaySDK::buyWithParams, batch(price));
        EXPECT_EQ(code, SpendCode::kPriceUp) << price.toStdString();
        EXPECT_EQ(refused["info"]["price"], "10.2") << price.toStdString();
    }
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths);
    EXPECT_EQ(send(PelioPaySDK::buyWithParams,
                   [&] {
                       RequestParams other = batch("10.2");
                       other["monthExtraDiscount"] = "8.0";
                       return other;
                   }())
                  .first,
              SpendCode::kBadExtraDiscount);

    const auto [code, bought] = send(PelioPaySDK::buyWithParams, batch("10.2"));
    ASSERT_EQ(code, PayCode::kSuccess);
    EXPECT_EQ(bought["info"]["price"], "10.2");
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths - 1020);
    EXPECT_EQ(server::billOf(server.site()->store(), "9001").first()["beans"].toDouble(), -10.2);
}

// The member's price of a single chapter is rounded to a tenth of a bean as the app shows it: 5 beans at 85 % is 4.3.
TEST(SpendingServer, AMembersSingleChapterCostsTheRoundedMemberPrice) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    server.site()->membership().setExpiry("9001", Clock::secondsSinceEpoch() + 30 * 86400);
    RequestParams chapter = buyParams("2", "3004", "4.25");
    chapter["monthExtraDiscount"] = "8.5";
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, chapter).first, SpendCode::kPriceUp);
    chapter["price"] = QString::asprintf("%.1f", PurchaseMoney::memberPrice(5, 8.5));
    EXPECT_EQ(chapter["price"], "4.3");
    ASSERT_EQ(send(PelioPaySDK::buyWithParams, chapter).first, PayCode::kSuccess);
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths - 430);
}

// Beans change hands in tenths: a chapter priced in hundredths is offered and sold at its tenth, which is what the app
// sends, and a paid chapter priced at nothing still costs the least tenth.
TEST(SpendingServer, OffersAndSellsEveryPriceToATenth) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    struct Case {
        const char* chapter;
        double price;
        const char* sold;
    };
    for (const Case& c : {Case{"3004", 4.25, "4.3"}, Case{"3005", 0, "0.1"}}) {
        for (server::Chapter& chapter : server.site()->library().find("300")->chapters) {
            if (chapter.id == c.chapter)
                chapter.price = c.price;
        }
        const BatchBuyPtr offer = PLVBatchBuyModel::fromJson(
            send(PelioPaySDK::getBatchBuyInfoWithParams, buyParams("2", c.chapter, "")).second.toObject());
        EXPECT_EQ(QString::asprintf("%.1f", offer->getItemByIndex(BatchIndex::kSingleChapter)->curPrice), c.sold);
        const auto [code, bought] = send(PelioPaySDK::buyWithParams, buyParams("2", c.chapter, c.sold));
        ASSERT_EQ(code, PayCode::kSuccess) << c.chapter;
        EXPECT_EQ(bought["info"]["price"], c.sold);
    }
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths - 430 - 10);
}

TEST(SpendingServer, RefusesUnsignedAndForeignCallers) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    RequestParams params = buyParams("2", "3004", "5.0");
    params["imei"] = "another device";
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, params).first, PayCode::kIdentityRefused);

    server.replyScrambled("/iosapi/buy/index", {{"state", 302}});
    EXPECT_EQ(send(PelioPaySDK::buyWithParams, buyParams("2", "3004", "5.0")).first, PayCode::kSignatureRefused);
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths);
}

} // namespace
} // namespace pelio::test
