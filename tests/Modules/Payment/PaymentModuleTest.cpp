/*
 * Exercises the payment module from its signing helpers up to whole recharges, against a test
 * server that plays both the store and the recharge server. A recharge that is paid answers twice,
 * first for the store's payment and then for the server's verdict on the receipt; one that fails
 * at the store answers once. Between payment and verdict the receipt lies in a file, and the retry
 * and the balance call work on that same file. Outcomes collects the answers, and waitWithoutTime
 * runs until the expected ones are in. The purchase engine and the product manager are shared
 * instances, so what one step leaves in them is there for the next.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PLVRechargeItemManager.h"
#include "Modules/Payment/PLVRechargeListRequest.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Payment/PaymentParams.h"
#include "Modules/Payment/PelioIAPPay.h"
#include "Modules/Payment/PelioNetWorkManager.h"
#include "Modules/Payment/PelioPayRequests.h"
#include "Modules/Payment/PelioPaySDK.h"
#include "Platform/Services/Analytics.h"
#include "Platform/Services/PlatformStore.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "support/AppPayments.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <plist/plist.h>

namespace pelio::test {
namespace {

using namespace payments;

TEST(PaymentSigning, ValuesAndPairsAreSignedInCodeUnitOrder) {
    // The listed keys that have a value, in code-unit order of their names; the constant comes last.
    RequestParams params{{"bookId", "12"}, {"user_id", ""}, {"buyType", "chapter"}};
    // Sorted by name, bookId gives "12" and buyType gives "chapter"; the empty user_id adds
    // nothing, and "K" closes the text as "12chapterK".
    PelioPayUtil::signForParams(params, {"bookId", "user_id", "buyType"}, "K");
    EXPECT_EQ(params["sign"], md5HexString("12chapterK"));
    EXPECT_EQ(params["user_id"], "") << "an empty value stays in the request";
    // By code unit "Z" (90) stands before "a" (97), and the "I" of userId (73) before the
    // underscore of user_id (95). The order Z, a, userId, user_id gives C, D, A, B; a sort by
    // language rules could order them otherwise and so change the signature.
    EXPECT_EQ(PelioPayUtil::requestSignParamOnlyValue({{"userId", "A"}, {"user_id", "B"}, {"Z", "C"}, {"a", "D"}}, ""),
              md5HexString("CDAB"));

    // Here names are signed along with their values, joined like a query and sorted although "b"
    // is given first. The configured constant follows directly, with no "&" before it.
    EXPECT_EQ(PelioPayUtil::requestSignParamValueAndKey({{"b", "2"}, {"a", "1"}}),
              md5HexString("a=1&b=2" + appConfig("signOperations")));
}

TEST(PaymentSigning, ProtectionBase64AndStorageCipher) {
    TestServer server;
    registerModule("9001");
    RequestParams params{{"user_id", "9001"}, {"price", ""}, {"params", "{}"}};
    // Unlike signing, scrambling drops an empty value from the request altogether. The list of
    // scrambled names leaves it out too, and keeps the caller's order: "user_id:params", not the
    // sorted "params:user_id".
    PelioPayUtil::encryptForParams(params, {"user_id", "price", "params"});
    EXPECT_EQ(params["reqEncryptParam"], "user_id:params");
    EXPECT_FALSE(params.contains("price"));
    EXPECT_EQ(server.site()->protocol().unscramble(params["user_id"]), "9001");

    const QByteArray three("\x01\x02\x03", 3);
    EXPECT_EQ(PelioPayUtil::dataFromBase64String("AQID"), three);
    // Blanks and line breaks are skipped and do not count towards a group of four, so a text
    // broken into lines decodes to the same three bytes.
    EXPECT_EQ(PelioPayUtil::dataFromBase64String("AQ I\nD"), three);
    EXPECT_EQ(PelioPayUtil::dataFromBase64String("AQI="), QByteArray("\x01\x02", 2));
    // Four characters make three bytes; the fifth carries six bits, too few for a byte, and is
    // dropped without spoiling the rest.
    EXPECT_EQ(PelioPayUtil::dataFromBase64String("AQIDB"), three) << "a lone last character gives nothing";
    EXPECT_TRUE(PelioPayUtil::dataFromBase64String("é").isEmpty());

    const auto sealed = PelioPayUtil::AES256EncryptWithKey("k", "receipt bytes");
    ASSERT_TRUE(sealed);
    // AES-256 takes 32 bytes of key: "k" and 31 zeros. Spelling the zeros out has to open what the
    // short key sealed, or files written under a short key could not be read back.
    EXPECT_EQ(PelioPayUtil::AES256DecryptWithKey(QString("k") + QString(31, QChar(0)), *sealed), "receipt bytes")
        << "a short key is padded with zero bytes";
    // A wrong key may give nothing or may give other bytes, and both are accepted; value_or turns
    // the first into an empty array so that one comparison covers the two.
    EXPECT_NE(PelioPayUtil::AES256DecryptWithKey("other", *sealed).value_or(QByteArray()), "receipt bytes");

    const QString session = PelioPayUtil::createSessionID();
    // A session is 32 lowercase hexadecimal digits, and the next call has to give another one,
    // because a receipt is found again by its product and session.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(session).hasMatch());
    EXPECT_NE(session, PelioPayUtil::createSessionID());
}

TEST(PaymentSigning, UnusableScramblerAnswersAreNeverSent) {
    // A host scrambler that answers bytes that are not text, and decodes every reply to the given clear bytes.
    struct Garbled : PelioPayEnDecryptDelegate {
        QByteArray clear;
        std::optional<QByteArray> sdkM9EncodeDataWithOrg(const QByteArray&) override {
            return QByteArray("\xff\xfe", 2);
        }
        std::optional<QByteArray> sdkM9DecodeDataWithOrg(const QByteArray&) override { return clear; }
    } garbled;
    // The module is handed a pointer to this local object, so it has to be taken back before the
    // test ends. The setDelegate(nullptr) below does that, and also sets up the case with no
    // scrambler at all.
    PelioPayUtil::setDelegate(&garbled);
    RequestParams params{{"user_id", "9001"}};
    // FF FE is not valid UTF-8, so there is no text to send and the value is removed. The name
    // stays in reqEncryptParam all the same, whereas an empty value loses both.
    PelioPayUtil::encryptForParams(params, {"user_id"});
    EXPECT_FALSE(params.contains("user_id")) << "no broken value goes out";
    EXPECT_EQ(params["reqEncryptParam"], "user_id");
    EXPECT_FALSE(PelioPayUtil::m9EncryptWithDict({{"a", "1"}}));

    // A reply counts if it is an object or a list with something in it. {"state":200} and [1]
    // pass; the empty list, the bare number, text and null, and the broken object give nothing.
    // The test for a brace followed by a quote tells the good object from "{broken}".
    for (const QByteArray clear : {"{\"state\":200}", "[1]", "[]", "5", "\"text\"", "null", "{broken"}) {
        garbled.clear = clear;
        const std::optional<QJsonValue> decoded = PelioPayUtil::m9DecryptData("x");
        EXPECT_EQ(decoded.has_value(), clear.startsWith("{\"") || clear == "[1]") << clear.constData();
    }

    PelioPayUtil::setDelegate(nullptr);
    params = {{"user_id", "9001"}};
    PelioPayUtil::encryptForParams(params, {"user_id"});
    EXPECT_EQ(params["user_id"], "") << "without a scrambler a value goes out empty, never in the clear";
    EXPECT_FALSE(PelioPayUtil::m9DecryptData("x"));
}

TEST(PaymentTransport, KeepsTheSchemeAndMapsFailures) {
    // A scheme that is given is kept, a bare host gets http, and exactly one slash joins host and
    // path whether or not the path brings its own.
    EXPECT_EQ(PelioNetWorkManager::urlFor("https://pay.example", "/a?b=1"), "https://pay.example/a?b=1");
    EXPECT_EQ(PelioNetWorkManager::urlFor("http://pay.example", "a"), "http://pay.example/a");
    EXPECT_EQ(PelioNetWorkManager::urlFor("pay.example", "/a"), "http://pay.example/a");
    // In a form body a plain "+" reads as a blank. Base64 text may hold "+", "/" and "=", so all
    // three have to be escaped or the value would arrive changed.
    EXPECT_EQ(PelioNetWorkManager::formBody({{"data", "a+b/c="}}), "data=a%2Bb%2Fc%3D");
    // Only the public parameters go into the query, escaped but for the dot.
    const RequestParams publicOnes{{"sn", "a b:/."}, {"imei", "1"}, {"host", "h"}};
    // The names come out sorted, imei before sn, and host stays out. The next two lines show the
    // joints: an address that has a query goes on with "&", and one that gains no parameter gets
    // no "?" either.
    EXPECT_EQ(PelioNetWorkManager::appendingStaticParamsWithOriginUrl("/b", publicOnes), "/b?imei=1&sn=a%20b%3A%2F.");
    EXPECT_EQ(PelioNetWorkManager::appendingStaticParamsWithOriginUrl("/b?m=1", publicOnes),
              "/b?m=1&imei=1&sn=a%20b%3A%2F.");
    EXPECT_EQ(PelioNetWorkManager::appendingStaticParamsWithOriginUrl("/b", {{"host", "h"}}), "/b");

    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Returns the first code that arrived, or 0 if the wait ran out, since value(0) of an empty
    // list is 0. The request is new on each call, so the server or the network can be changed
    // between calls.
    const auto accountCode = [&] {
        Outcomes outcomes;
        PelioPaySDK::getUserAccountInfoWithParams(purchaseSharedParams(true), outcomes.completion());
        EXPECT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); }));
        return outcomes.codes().value(0);
    };
    EXPECT_EQ(accountCode(), PayCode::kSuccess);
    server.fail("/iosapi/userinfo/info", 500);
    EXPECT_EQ(accountCode(), PayCode::kBadReply) << "a failing server is not a lost connection";
    // A scrambled body that happens to read as text is still handed over as it came.
    server.reply("/iosapi/userinfo/info", server::Response::bytes("plain text"));
    EXPECT_EQ(accountCode(), PayCode::kBadReply);

    // With no network the module answers before it sends anything, which the count of 0 shows.
    // When the server is stopped further down, the network is there but nobody answers, and that
    // has a code of its own.
    Reachability::simulate(NetworkKind::None);
    server.clearReceived();
    EXPECT_EQ(accountCode(), PayCode::kNoNetwork);
    EXPECT_EQ(server.count("/iosapi/userinfo/info"), 0);
    Reachability::simulate(NetworkKind::WiFi);

    server.stop();
    EXPECT_EQ(accountCode(), PayCode::kCannotConnect);
}

TEST(PaymentAccount, StatesMapToCodes) {
    TestServer server;
    registerModule("9001");
    // Both requests get the same reply but read the state by tables of their own: 421 is
    // unexpected to the account call and 20243 to the settings call.
    struct Case {
        QJsonObject reply;
        int infoCode;
        int settingsCode;
    };
    // The state may come as a number or as text, and 200 and "200" mean the same. A reply with no
    // state at all counts as unexpected, not as unreadable.
    const QList<Case> cases{
        {{{"state", 200}, {"data", QJsonObject{{"a", 1}}}}, 200, 200},
        {{{"state", "200"}}, 200, 200},
        {{{"state", 304}}, PayCode::kIdentityRefused, PayCode::kIdentityRefused},
        {{{"state", 421}}, PayCode::kUnexpectedState, 20243},
        {{}, PayCode::kUnexpectedState, PayCode::kUnexpectedState},
    };
    const QString key = appConfig("scrambleReplyKey");
    for (const Case& c : cases) {
        // resultHandle takes the bytes as the server sends them and unscrambles them itself, so
        // the reply has to be scrambled with the reply key first.
        const QByteArray body = *Scrambler::scramble(toJsonText(c.reply).toUtf8(), key);
        PLVUserInfoRequest::resultHandle(body, [&](int code, const QJsonValue& data) {
            EXPECT_EQ(code, c.infoCode) << toJsonText(c.reply).toStdString();
            EXPECT_EQ(data, c.reply.value("data")) << "the account information hands on only its data";
        });
        PLVModifyUserInfoRequest::resultHandle(body, [&](int code, const QJsonValue& data) {
            EXPECT_EQ(code, c.settingsCode) << toJsonText(c.reply).toStdString();
            EXPECT_EQ(data, QJsonValue(c.reply)) << "the settings call hands on the whole reply";
        });
    }
    // A list can be unscrambled and parsed but has no state to read, so both calls report a bad
    // reply and differ only in what they hand on.
    const QByteArray list = *Scrambler::scramble("[1]", key);
    PLVUserInfoRequest::resultHandle(list, [](int code, const QJsonValue& data) {
        EXPECT_EQ(code, PayCode::kBadReply);
        EXPECT_TRUE(data.isUndefined() || data.isNull());
    });
    PLVModifyUserInfoRequest::resultHandle(list, [](int code, const QJsonValue& data) {
        EXPECT_EQ(code, PayCode::kBadReply);
        EXPECT_EQ(data, QJsonValue(QJsonArray{1})) << "the settings call hands on what it read";
    });

    // The settings call's own states, and no answer where none is wanted.
    for (const auto& [state, code] : {std::pair{301, PayCode::kEmptyParameter},
                                      {302, PayCode::kSignatureRefused},
                                      {303, PayCode::kMissingParameter},
                                      {401, 20240},
                                      {402, 20241},
                                      {403, 20233},
                                      {422, 20244},
                                      {423, 20242},
                                      {499, PayCode::kUnexpectedState}}) {
        const QByteArray body = *Scrambler::scramble(toJsonText(QJsonObject{{"state", state}}).toUtf8(), key);
        // The codes are collected and compared right after the call, so the callback has to run
        // once and before resultHandle returns. The two calls after that pass an empty callback,
        // which must not be called.
        QList<int> codes;
        PLVModifyUserInfoRequest::resultHandle(body, [&](int given, const QJsonValue&) { codes << given; });
        EXPECT_EQ(codes, QList<int>{code}) << state;
        PLVModifyUserInfoRequest::resultHandle(body, {});
        PLVUserInfoRequest::resultHandle(body, {});
    }
}

TEST(PaymentAccount, BodiesSignTheirValuesAndScrambleTheUserAndTheSettings) {
    TestServer server;
    registerModule("9001");
    const RequestParams caller{{"user_id", "9001"},
                               {"appVer", "3.1"},
                               {"imei", "D1"},
                               {"sn", "S1"},
                               {"host", "http://pay.example"},
                               {"params", R"({"monthlyAutoRenewSwitch":"0"})"}};
    // Taken once and compared with what both bodies carry, so the clock has to show the same
    // second until they are assembled.
    const QString timestamp = QString::number(Clock::secondsSinceEpoch());
    const QString constant = appConfig("signUserInfo");
    // The expected signatures below use the same constant as the code under test. Were it read
    // wrongly, both sides would be wrong alike and still agree, so its form is checked by itself.
    EXPECT_TRUE(QRegularExpression("^[0-9a-z]{30}$").match(constant).hasMatch());

    RequestParams infoCaller = caller;
    infoCaller.remove("params");
    // Signing has to come before scrambling: the signature covers the plain "9001", while the
    // user_id in the finished body is the scrambled text.
    const RequestParams info = PLVUserInfoRequest::assemblePostParamsWithDictionary(infoCaller);
    EXPECT_FALSE(info.contains("host"));
    EXPECT_EQ(info.value("timestamp"), timestamp);
    EXPECT_EQ(info.value("resEncryptType"), "1");
    EXPECT_EQ(info.value("reqEncryptType"), "1");
    EXPECT_EQ(info.value("reqEncryptParam"), "user_id");
    // resEncryptType, timestamp, user_id: the names in order, the plain user id, then the constant.
    EXPECT_EQ(info.value("sign"), md5HexString("1" + timestamp + "9001" + constant));
    EXPECT_EQ(server.site()->protocol().unscramble(info.value("user_id")), "9001");
    // The device id travels along but is not part of this call's signature; the settings call
    // below signs it, ahead of the other values.
    EXPECT_EQ(info.value("imei"), "D1");

    const RequestParams settings = PLVModifyUserInfoRequest::assemblePostParamsWithDictionary(caller);
    EXPECT_FALSE(settings.contains("host"));
    EXPECT_EQ(settings.value("reqEncryptParam"), "user_id:params");
    // imei, resEncryptType, sn, timestamp, user_id.
    EXPECT_EQ(settings.value("sign"), md5HexString("D1" + QString("1") + "S1" + timestamp + "9001" + constant));
    EXPECT_EQ(server.site()->protocol().unscramble(settings.value("params")), caller.value("params"));
    EXPECT_EQ(server.site()->protocol().unscramble(settings.value("user_id")), "9001");
}

TEST(StoreRecharge, APaidReceiptIsCheckedCreditedOnceAndDropped) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    // The recharge counts as running from the call itself, before the store has answered. That is
    // what lets a second one be refused at once.
    EXPECT_TRUE(PelioPaySDK::isRecharging());
    ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));

    EXPECT_EQ(outcomes.codes(), (QList<int>{PayCode::kStorePaid, PayCode::kCredited}));
    // The closing answer names the product, so a caller can tell which purchase it belongs to.
    EXPECT_EQ(outcomes.calls[1].second, QJsonValue(QJsonObject{{"productId", kSixYuan}}));
    EXPECT_FALSE(PelioPaySDK::isRecharging());
    ASSERT_EQ(server.count(kReceiptCheck), 1);
    const server::Request check = server.last(kReceiptCheck);
    EXPECT_EQ(check.query.value("method"), "orderCreate");
    // Everything about the purchase travels scrambled in the one field "data"; just the method
    // stands openly in the query.
    EXPECT_EQ(check.form.keys(), QStringList{"data"});
    const QJsonObject body = unscrambledBody(server, check);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(body["iosSession"].toString()).hasMatch());
    EXPECT_EQ(body["receiptUid"], "9001");
    EXPECT_EQ(body["userId"], "9001");
    EXPECT_EQ(body["price"], "6");
    // The receipt goes into JSON as Base64, and has to decode to the very bytes that the sandbox
    // store issued.
    EXPECT_TRUE(server.site()->payments().verify(QByteArray::fromBase64(body["receipt"].toString().toLatin1())));

    // Once the server has credited the receipt nothing may stay behind: a record left in the file
    // would be posted again by the next retry.
    EXPECT_TRUE(storedReceipts().isEmpty());
    EXPECT_TRUE(PlatformStore::queue().isEmpty()) << "the transaction is finished";
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths + kSixYuanHundredths);
}

TEST(StoreRecharge, ASecondRechargeOrOrderIsRefusedAtOnceAndTheFirstGoesOn) {
    TestServer server;
    server.activateAs("9001");
    // With no answer prepared for the store's sheet, the one set below can hold the first payment
    // open for as long as the test needs.
    registerModule("9001", std::nullopt);
    std::function<void(bool)> decide;
    // The sheet keeps its answer function instead of calling it, so the first recharge stays in
    // progress until decide(true).
    PlatformStore::setConfirmationSheet([&](const PlatformStore::Product&, auto answer) { decide = answer; });

    Outcomes first;
    PelioPaySDK::rechargeWithParams(rechargeParams(), first.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return static_cast<bool>(decide); }));

    Outcomes second;
    PelioPaySDK::rechargeWithParams(rechargeParams("com.pelio.beans.12", "12"), second.completion());
    // There is no wait before this check: the refusal comes during the call. It names the product
    // that was refused, not the one being bought.
    EXPECT_EQ(second.codes(), QList<int>{PayCode::kStoreFailed});
    EXPECT_EQ(second.calls.value(0).second, QJsonValue(QJsonObject{{"productId", "com.pelio.beans.12"}}));
    Outcomes order;
    RequestParams orderParams = purchaseSharedParams(true);
    orderParams.insert({{"thirdPartyType", "1"}, {"itemId", "6"}});
    PelioPaySDK::thirdPartyRechargeWithParams(orderParams, order.completion());
    // An order for another payment channel is held back by a running store recharge as well, at
    // once but with a different code.
    EXPECT_EQ(order.codes(), QList<int>{PayCode::kRechargeFailed});

    decide(true);
    ASSERT_TRUE(waitWithoutTime([&] { return first.calls.size() == 2; }));
    EXPECT_EQ(first.codes().last(), PayCode::kCredited);
    // The refused order never got as far as the server, and the refused recharge hears nothing
    // more when the first one ends.
    EXPECT_EQ(server.count("/api/ios/wxiospay"), 0);
    EXPECT_EQ(second.calls.size(), 1);
}

TEST(StoreRecharge, StoreFailuresEndTheRechargeWithOneAnswer) {
    TestServer server;
    server.activateAs("9001");
    // The arrangement runs before the recharge of its case. Each case breaks the payment at a
    // different point, from the payments switch to the store's product list, and all have to leave
    // the module ready for the next.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString productId;
        int code;
    };
    const QList<Case> cases{
        {"payments switched off", [] { PlatformStore::setPaymentsAllowed(false); }, kSixYuan,
         PayCode::kPaymentsNotAllowed},
        {"no such product", [] {}, "com.pelio.none", PayCode::kStoreFailed},
        {"the reader cancels", [] { registerModule("9001", false); }, kSixYuan, PayCode::kStoreFailed},
        {"the store cannot be reached", [&] { server.fail("/sandbox/purchases/products"); }, kSixYuan,
         PayCode::kNoNetwork},
    };
    // Registers with a sheet that agrees. The cancel case registers again with one that refuses,
    // and the case after it fails at the product list, before a sheet is needed.
    registerModule("9001");
    for (const Case& c : cases) {
        c.arrange();
        // Requests of earlier cases are forgotten, so each count in the loop belongs to its own
        // case.
        server.clearReceived();
        Outcomes outcomes;
        PelioPaySDK::rechargeWithParams(rechargeParams(c.productId), outcomes.completion());
        ASSERT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); })) << c.name;
        // The wait ends with the first answer. Letting the rest of the work run out gives a wrong
        // second answer time to arrive before the codes are compared.
        settle();
        EXPECT_EQ(outcomes.codes(), QList<int>{c.code}) << c.name;
        EXPECT_FALSE(PelioPaySDK::isRecharging()) << c.name;
        EXPECT_EQ(server.count(kReceiptCheck), 0) << c.name;
        // The switch outlives its case, so it is put back; otherwise the following cases would
        // fail for this reason and not for their own.
        PlatformStore::setPaymentsAllowed(true);
    }
    EXPECT_TRUE(PlatformStore::queue().isEmpty()) << "failed transactions are finished";
    EXPECT_TRUE(PropertyList::read(PelioIAPPay::getRechargeParamsDictPath()).toMap().isEmpty())
        << "no parameters wait for a payment that will never come";
    EXPECT_EQ(server.count("/sandbox/purchases/charge"), 0);

    // The host is not among a recharge's required keys: a kept receipt reaches the server by the retry's host.
    Outcomes hostless;
    RequestParams params = rechargeParams();
    params.remove("host");
    // The payments switch serves as the next hurdle after the check of the keys: answering
    // kPaymentsNotAllowed shows that the recharge got past that check without a host.
    PlatformStore::setPaymentsAllowed(false);
    PelioPaySDK::rechargeWithParams(params, hostless.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return !hostless.calls.isEmpty(); }));
    EXPECT_EQ(hostless.codes(), QList<int>{PayCode::kPaymentsNotAllowed});
    EXPECT_FALSE(PelioPaySDK::isRecharging());
    PlatformStore::setPaymentsAllowed(true);
}

// The events reach the sandbox over parallel connections, so only which arrived is compared, not their order.
TEST(StoreRecharge, TheProductsRequestTellsItsAnswerItsEndAndWhyItFailed) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    Analytics::start(server.url("/sandbox/analytics"), "key", "channel", "1");
    // Gives the events of one case and forgets them, so the next case starts from none. The
    // settling comes first because events may still be on their way when the recharge has already
    // answered.
    const auto events = [&] {
        settle();
        QStringList ids;
        for (const auto& request : server.received("/sandbox/analytics")) {
            // An event is compared as its id followed by the error code it carries, if any: 120021
            // with a code of 500 reads "120021500" in the table. An id that is no number turns
            // into 0 and falls outside the range.
            const QJsonObject call = QJsonDocument::fromJson(request.body).object();
            // The request's own events, without those of the stored parameters.
            if (const int id = call["id"].toString().toInt(); id >= 120018 && id <= 120023)
                ids << call["id"].toString() + call["attributes"]["PelioPaySKRequestErrorCode"].toString();
        }
        server.clearReceived();
        ids.sort();
        return ids;
    };
    struct Case {
        const char* name;
        QString productId;
        QStringList events;
    };
    const QList<Case> cases{
        {"no such product", "com.pelio.none", {"120018", "120020", "120022", "120023"}},
        {"the store refuses", kSixYuan, {"120018", "120021500"}},
    };
    for (const Case& c : cases) {
        // The product list fails in the second case alone. In the first the store answers
        // properly, just without the product, and that is why the two rows end in different
        // events.
        if (c.productId == kSixYuan)
            server.fail("/sandbox/purchases/products");
        Outcomes outcomes;
        PelioPaySDK::rechargeWithParams(rechargeParams(c.productId), outcomes.completion());
        ASSERT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); })) << c.name;
        EXPECT_EQ(events(), c.events) << c.name;
    }
}

TEST(PaymentBalance, IsReadAfterTheStoredReceiptsAndEveryShapeOfReplyIsAnswered) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Fails the test if a reply is answered twice, and gives a code of 0 if no answer came, so a
    // missing answer shows up as a mismatch.
    const auto balance = [&] {
        std::optional<std::pair<int, QJsonObject>> answer;
        PelioPaySDK::getBalanceWithParams(purchaseSharedParams(true), [&](int code, const QJsonValue& data) {
            EXPECT_FALSE(answer) << "answered twice";
            answer = {code, data.toObject()};
        });
        EXPECT_TRUE(waitWithoutTime([&] { return answer.has_value(); }));
        return answer.value_or(std::pair(0, QJsonObject()));
    };
    // A receipt that the server could not credit yet is posted again before the balance is read, which then holds it.
    Outcomes outcomes;
    // With this status the recharge ends but its receipt stays in the file, which gives the
    // balance call something to post first.
    replyStatus(server, kReceiptCheck, 20113);
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));
    server.clearReceived();
    EXPECT_EQ(balance(), std::pair(200, QJsonObject{{"balance", "620.00"}}));
    const QList<server::Request> sent = server.received();
    // Only these two requests may go out, and their order matters: were the balance read first, it
    // would miss the receipt's beans.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].path, kReceiptCheck);
    EXPECT_EQ(sent[1].query.value("user_id"), "9001");
    EXPECT_EQ(sent[1].form.keys(), (QStringList{"key", "timestamp"}));
    EXPECT_TRUE(storedReceipts().isEmpty());

    const QString path = PelioBalanceRequest::kPath;
    // This is the message the module puts in itself; a message sent by the server takes its place,
    // as the case with "bad sign" shows.
    const QString failed = "获取余额失败";
    struct Case {
        QString xml;
        int code;
        QJsonObject data;
    };
    // The reply is read in steps, and the first that fails gives the code: the XML, the state in
    // serverinfo, then Validate, then the balance in Wallet. States 302 and 500 are handed on as
    // they are. With a state of 200, a missing Validate or balance gives kBalanceFailed, and a
    // Validate state of 0 gives kIdentityRefused.
    const QList<Case> cases{
        {"not xml", PayCode::kBalanceFailed, {{"message", failed}}},
        {R"(<r><serverinfo state="302"><message>bad sign</message></serverinfo></r>)", 302, {{"message", "bad sign"}}},
        {R"(<r><serverinfo state="500"/></r>)", 500, {{"message", failed}}},
        {R"(<r><serverinfo state="200"/></r>)", PayCode::kBalanceFailed, {{"message", failed}}},
        {R"(<r><serverinfo state="200"/><Validate state="0" message="who"/></r>)",
         PayCode::kIdentityRefused,
         {{"message", "who"}}},
        {R"(<r><serverinfo state="200"/><Validate state="1"/><Wallet/></r>)",
         PayCode::kBalanceFailed,
         {{"message", failed}}},
        {R"(<r><serverinfo state="200"/><Validate state="1"/><Wallet balance="12.5"/></r>)",
         200,
         {{"balance", "12.5"}}},
    };
    for (const Case& c : cases) {
        server.reply(path, server::Response::bytes(c.xml.toUtf8(), "text/xml"));
        EXPECT_EQ(balance(), std::pair(c.code, c.data)) << c.xml.toStdString();
    }
    server.fail(path, 500);
    // A failing HTTP status is told apart from a reply that arrived but could not be read, which
    // gives kBalanceFailed above.
    EXPECT_EQ(balance().first, PayCode::kBadReply);
}

TEST(ReceiptRetry, KeptReceiptsArePostedUntilTheServerSettlesThem) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Returns the second code, the server's verdict; the first tells just that the store was paid.
    const auto recharge = [&](const QString& productId, const QString& price) {
        Outcomes outcomes;
        PelioPaySDK::rechargeWithParams(rechargeParams(productId, price), outcomes.completion());
        EXPECT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));
        return outcomes.codes().value(1);
    };
    // The store's server did not answer ours: the receipt stays for later.
    replyStatus(server, kReceiptCheck, 20113);
    EXPECT_EQ(recharge(kSixYuan, "6"), PayCode::kStoreServerSilent);
    replyStatus(server, kReceiptCheck, 20113);
    EXPECT_EQ(recharge("com.pelio.beans.12", "12"), PayCode::kStoreServerSilent);
    // Both receipts are kept side by side, in the order in which they were paid, each with the
    // price and user of its own recharge.
    ASSERT_EQ(storedReceipts().size(), 2);
    EXPECT_EQ(storedReceipts()[1].price, "12");
    EXPECT_EQ(storedReceipts()[1].uid, "9001");
    EXPECT_FALSE(receiptsFile().contains("9001")) << "the file keeps no clear user id";

    // Answers with a code and the number of receipts still stored, so "left over" and "all
    // settled" can be told apart without reading the file.
    const auto retry = [&] {
        std::optional<std::pair<int, int>> answer;
        PLVRechargeManager::retryFailedReceipt([&](int code, int count) { answer = {code, count}; });
        EXPECT_TRUE(waitWithoutTime([&] { return answer.has_value(); }));
        return answer.value_or(std::pair(0, 0));
    };
    Reachability::simulate(NetworkKind::None);
    // Without a network nothing is tried and both receipts stay.
    EXPECT_EQ(retry(), std::pair(PayCode::kNoNetwork, 2));
    Reachability::simulate(NetworkKind::WiFi);

    server.clearReceived();
    // The prepared status answers one request. Of the two receipts posted, one therefore stays and
    // the other is credited by the server's normal reply, which leaves a count of 1.
    replyStatus(server, kReceiptCheck, 20113);
    EXPECT_EQ(retry(), std::pair(PayCode::kReceiptsLeft, 1));
    EXPECT_EQ(server.count(kReceiptCheck), 2);
    // This retry posts the one receipt that is left; the next finds none. Since the requests were
    // cleared that makes 2 + 1 + 0 = 3 posts.
    EXPECT_EQ(retry(), std::pair(PayCode::kSuccess, 0));
    EXPECT_EQ(retry(), std::pair(PayCode::kSuccess, 0));
    EXPECT_EQ(server.count(kReceiptCheck), 3) << "nothing is posted once the file is empty";
    EXPECT_EQ(creditedReceipts(server), 2);
    // The two purchases cost 6 and 12 yuan, together three times the smallest, and each is
    // credited once although it was posted more than once.
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths + kSixYuanHundredths * 3);
}

TEST(ReceiptRetry, AReceiptIsNeverPostedTwiceAtOnce) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Holding the reply keeps the recharge's own check open, so the retry below meets a receipt
    // whose verdict is still to come.
    server.hold(kReceiptCheck);
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return server.count(kReceiptCheck) == 1; }));

    std::optional<std::pair<int, int>> retried;
    PLVRechargeManager::retryFailedReceipt([&](int code, int count) { retried = {code, count}; });
    // Checked without waiting: a retry with nothing it may post answers at once, and still counts
    // the receipt as left.
    EXPECT_EQ(retried, std::pair(PayCode::kReceiptsLeft, 1)) << "the receipt's own check is under way";
    server.release(kReceiptCheck);
    ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));
    EXPECT_EQ(server.count(kReceiptCheck), 1);
    EXPECT_EQ(outcomes.codes().last(), PayCode::kCredited);

    // Records whose sessions could not be read name no check: each is posted, none waits for another's verdict.
    PelioReceiptModel unnamed{.productId = kSixYuan, .receipt = "first"};
    // Neither record has a session. If receipts under check were told apart by session alone, the
    // two would look like one and the second would be held back.
    const PelioReceiptModel second{.productId = kSixYuan, .receipt = "second"};
    ASSERT_TRUE(writeFileAtomically(PelioIAPPay::getReceiptPath(),
                                    ReceiptsArchive::encode({unnamed, second}, appConfig("paymentStorageKey"))));
    server.clearReceived();
    // Emptied so that the wait below ends with the new answer and not with the one from the first
    // retry.
    retried.reset();
    PLVRechargeManager::retryFailedReceipt([&](int code, int count) { retried = {code, count}; });
    ASSERT_TRUE(waitWithoutTime([&] { return retried.has_value(); }));
    EXPECT_EQ(server.count(kReceiptCheck), 2);
}

TEST(ReceiptCheck, StatusesDecideWhetherTheReceiptStays) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // Statuses that settle a receipt (invalid, used already, credit failed) remove it from the
    // file. The others say nothing final about it, so it stays and can be posted again.
    struct Case {
        int status;
        int code;
        bool kept;
    };
    const QList<Case> cases{
        {20002, PayCode::kIdentityRefused, true}, {10003, PayCode::kMissingParameter, true},
        {20109, PayCode::kReceiptInvalid, false}, {20111, PayCode::kReceiptUsed, false},
        {20115, PayCode::kCreditFailed, false},   {20199, PayCode::kRechargeFailed, true},
    };
    for (const Case& c : cases) {
        // The server names the receipt that it settles by its product and session.
        Outcomes outcomes;
        // The session is made during the recharge, so the server's reply can be prepared only once
        // the receipt is stored. The kStorePaid answer comes at that point and still ahead of the
        // check's reply.
        bool echoed = false;
        PelioPaySDK::rechargeWithParams(rechargeParams(), [&](int code, const QJsonValue& data) {
            if (code == PayCode::kStorePaid && !echoed) {
                echoed = true;
                const PelioReceiptModel stored = storedReceipts().last();
                replyStatus(server, kReceiptCheck, c.status,
                            {{"productId", stored.productId}, {"iosSession", stored.iosSession}});
            }
            outcomes.completion()(code, data);
        });
        ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; })) << c.status;
        EXPECT_EQ(outcomes.codes().last(), c.code) << c.status;
        EXPECT_EQ(storedReceipts().size(), c.kept ? 1 : 0) << c.status;
        // A receipt that was kept is removed by hand, so the next case starts with an empty file.
        // If none is left, value(0) gives a default record instead of failing.
        PelioIAPPay::sharedInstance().clearReceiptWithProductId(kSixYuan, storedReceipts().value(0).iosSession);
    }
    // The reply's data names no stored receipt: nothing is removed, whatever the status.
    replyStatus(server, kReceiptCheck, 200, {{"productId", kSixYuan}, {"iosSession", "0"}});
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));
    EXPECT_EQ(outcomes.codes().last(), PayCode::kCredited);
    // The caller hears of the credit, but the record stays, because removal goes by the product
    // and session in the reply and no stored receipt has the session "0".
    EXPECT_EQ(storedReceipts().size(), 1);
}

// Builds a paid transaction as the store would deliver it. The engine finds a recharge's
// parameters by the application username, so the identifier has to equal the key under which they
// were saved, such as "42_1500000000".
PlatformStore::Transaction purchased(const QString& identifier, const QByteArray& receipt) {
    return {.transactionId = identifier + "-t",
            .productId = kSixYuan,
            .applicationUsername = identifier,
            .state = PlatformStore::TransactionState::Purchased,
            .receipt = receipt};
}

TEST(PurchaseEngine, ALatePaymentKeepsItsOwnRechargesUserAndPrice) {
    TestServer server;
    registerModule("9001");
    PelioIAPPay& engine = PelioIAPPay::sharedInstance();
    // An earlier run started a recharge of user 42 at 12 yuan and left its parameters on disk.
    const QString sealed =
        QString::fromLatin1(PelioPayUtil::AES256EncryptWithKey(appConfig("paymentStorageKey"),
                                                               R"({"user_id":"42","price":"12","rechargeType":"1"})")
                                ->toBase64());
    // The file maps each identifier to parameters that are sealed with the storage key and then
    // written as Base64. The test has to write the same form, or the engine could not open the
    // entry.
    ASSERT_TRUE(PropertyList::write(PelioIAPPay::getRechargeParamsDictPath(), QVariantMap{{"42_1500000000", sealed}}));

    // Meanwhile user 9001 runs a recharge of its own; the late payment must not take its parameters or its answer.
    std::optional<int> running;
    // Started on the engine directly and not waited for, so this recharge is still under way when
    // the transactions below are handed in.
    engine.buyProductWithProductId(kSixYuan, rechargeParams(), [&](int code, auto) { running = code; });
    engine.updatedTransactions({purchased("42_1500000000", "late receipt")});
    // The same transaction is delivered a second time, as a store does until it is finished; the
    // stored receipts must not grow by it.
    engine.updatedTransactions({purchased("42_1500000000", "late receipt")});
    EXPECT_FALSE(running) << "a foreign transaction is stored silently";
    ASSERT_EQ(storedReceipts().size(), 1) << "the same receipt is stored once";
    EXPECT_EQ(storedReceipts()[0].uid, "42");
    // The price comes from the saved parameters, 12, although the running recharge is for 6. The
    // user is 42 for the same reason, not the registered 9001.
    EXPECT_EQ(storedReceipts()[0].price, "12");
    // The saved parameters have served their purpose once the receipt is stored with their values,
    // so the entry is gone.
    EXPECT_FALSE(PropertyList::read(PelioIAPPay::getRechargeParamsDictPath()).toMap().contains("42_1500000000"));

    // One whose parameters are lost anywhere is still kept, without a user, for the retry to post.
    engine.updatedTransactions({purchased("7_1", "lost receipt")});
    ASSERT_EQ(storedReceipts().size(), 2);
    EXPECT_EQ(storedReceipts()[1].uid, "");
}

TEST(PurchaseEngine, TheRunningRechargeHearsOfItsOwnTransactionWhateverItHolds) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001", std::nullopt);
    std::function<void(bool)> decide;
    PlatformStore::setConfirmationSheet([&](const PlatformStore::Product&, auto answer) { decide = answer; });
    PelioIAPPay& engine = PelioIAPPay::sharedInstance();
    // Bytes that an earlier delivery stored already.
    engine.updatedTransactions({purchased("9001_1", "stored receipt")});
    // Remembered for its session: when the same bytes arrive again, the check has to go out under
    // this record and not under a new one.
    const PelioReceiptModel stored = storedReceipts().value(0);

    // The codes are all the answers that the recharge gets, in order. A transaction that cannot be
    // turned into a receipt still ends the recharge with one answer, or it would count as running
    // for good.
    struct Case {
        const char* name;
        QString productId;
        QByteArray receipt;
        QList<int> codes;
    };
    const QList<Case> cases{
        // The stored record goes to the check; the server finds the bytes are no receipt of its store.
        {"the receipt is stored already", kSixYuan, "stored receipt", {PayCode::kStorePaid, PayCode::kReceiptInvalid}},
        {"no product", "", "new receipt", {PayCode::kStoreFailed}},
        {"no receipt", kSixYuan, "", {PayCode::kStoreFailed}},
    };
    for (const Case& c : cases) {
        // Cleared so that the wait below sees the sheet of this case; the function left from the
        // case before would end it too early.
        decide = nullptr;
        Outcomes outcomes;
        PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
        ASSERT_TRUE(waitWithoutTime([&] { return static_cast<bool>(decide); })) << c.name;
        // The transaction borrows the id of the payment just queued, and that is what marks it as
        // the running recharge's own, as it carries no username.
        engine.updatedTransactions({{.transactionId = PlatformStore::queue().last().transactionId,
                                     .productId = c.productId,
                                     .state = PlatformStore::TransactionState::Purchased,
                                     .receipt = c.receipt}});
        ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == c.codes.size(); })) << c.name;
        settle();
        EXPECT_EQ(outcomes.codes(), c.codes) << c.name;
        EXPECT_FALSE(PelioPaySDK::isRecharging()) << c.name;
        // The sheet of the queued payment is still open. It is answered with no, and the refusal
        // is given time to pass through before the next case starts.
        decide(false);
        settle();
    }
    // Of the three cases only the first has a receipt to check, and it is posted under the session
    // of the record stored earlier. The verdict "invalid" then removes that record.
    ASSERT_EQ(server.count(kReceiptCheck), 1);
    EXPECT_EQ(unscrambledBody(server, server.last(kReceiptCheck))["iosSession"], stored.iosSession);
    EXPECT_TRUE(storedReceipts().isEmpty());
}

TEST(ReceiptCheck, APackageBoughtWithTheCreditedBeansAnswersWithTheMonthlyPurchasesCode) {
    TestServer server;
    registerModule("9001");
    struct Case {
        QJsonValue spendRes;
        int code;
    };
    // The receipt itself is credited in every case, with a status of 200, so the code comes from
    // spendRes alone. As elsewhere, its state may be a number or a text.
    const QList<Case> cases{
        {QJsonValue(), PayCode::kBadReply},
        {QJsonObject{{"state", "200"}, {"data", QJsonObject{{"month", 3}}}}, PayCode::kCredited},
        {QJsonObject{{"state", 407}}, 20201},
        {QJsonObject{{"state", 413}}, 20248},
        {QJsonObject{{"state", "447"}}, 20239},
        {QJsonObject{{"state", 304}}, PayCode::kIdentityRefused},
        {QJsonObject{{"state", 499}}, PayCode::kUnexpectedState},
    };
    for (const Case& c : cases) {
        QJsonObject data{{"productId", "com.pelio.monthly.12"}, {"iosSession", "s"}};
        // A null in the table means that the reply has no spendRes at all; the key is left out and
        // not sent as null. A credit with no word on the package counts as a bad reply.
        if (!c.spendRes.isNull())
            data["spendRes"] = c.spendRes;
        const QByteArray body = server.site()->protocol().withScrambledData({{"status", 200}, {"data", data}}).body;
        std::optional<std::pair<int, QJsonObject>> answer;
        PLVMonthlyRechargeRequest().handleResult(body, [&](int code, const QJsonValue& result) {
            answer = {code, result.toObject()};
        });
        // Checked right after the call, so handleResult has to answer before it returns.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, c.code) << toJsonText(data).toStdString();
        // What is handed on is the inner data of spendRes, {"month": 3}, without its state, and
        // only if the package was bought.
        EXPECT_EQ(answer->second.value("spendRes"), c.code == PayCode::kCredited ? QJsonValue(QJsonObject{{"month", 3}})
                                                                                 : QJsonValue(QJsonValue::Undefined));
    }
}

TEST(ReceiptsFile, ADamagedFileIsSetAsideAndMemoryFollowsTheDisk) {
    TestServer server;
    registerModule("9001");
    ASSERT_TRUE(writeFileAtomically(PelioIAPPay::getReceiptPath(), "not an archive"));
    // Reading is what sets the damaged file aside; the reader then goes on as if nothing were
    // stored.
    EXPECT_TRUE(storedReceipts().isEmpty());
    // The name begins with a dot, so it is listed only with the Hidden flag, and the pattern
    // leaves room for an ending after "damaged".
    const QStringList aside = QDir(QFileInfo(PelioIAPPay::getReceiptPath()).path())
                                  .entryList({".receipts.damaged*"}, QDir::Hidden | QDir::Files);
    ASSERT_EQ(aside.size(), 1);

    PelioIAPPay& engine = PelioIAPPay::sharedInstance();
    engine.updatedTransactions({purchased("9001_1", "first")});
    ASSERT_EQ(storedReceipts().size(), 1);
    // New receipts go to a new file, and the damaged one keeps its bytes.
    EXPECT_EQ(readFile(QFileInfo(PelioIAPPay::getReceiptPath()).path() + "/" + aside[0]), "not an archive");

    // A write that fails leaves the transaction unfinished and the receipt out of memory, so it is stored next time.
    Device::simulateFreeDiskSpace(0);
    // With no free space the write fails. Had the receipt stayed in memory, the delivery repeated
    // below would look like a duplicate and would never reach the disk.
    engine.updatedTransactions({purchased("9001_2", "second")});
    Device::simulateFreeDiskSpace(std::nullopt);
    EXPECT_EQ(storedReceipts().size(), 1);
    engine.updatedTransactions({purchased("9001_2", "second")});
    EXPECT_EQ(storedReceipts().size(), 2);
}

// The binary form of an XML property list, whose {"CF$UID": n} dictionaries become references of their own type.
QByteArray withUidReferences(const QByteArray& xml) {
    // Builds a new tree beside the parsed one: dictionaries and lists are rebuilt child by child
    // and other nodes are copied, so the two share nothing and each can be freed by itself. The
    // std::function gives the lambda a name by which it can call itself.
    const std::function<plist_t(plist_t)> convert = [&](plist_t node) -> plist_t {
        if (plist_get_node_type(node) == PLIST_DICT) {
            // Only a dictionary whose single key is CF$UID is a reference; one with further keys
            // stays a dictionary.
            if (plist_t uid = plist_dict_get_item(node, "CF$UID"); uid && plist_dict_get_size(node) == 1) {
                uint64_t index = 0;
                plist_get_uint_val(uid, &index);
                return plist_new_uid(index);
            }
            plist_t copy = plist_new_dict();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                // The end of the dictionary shows as a null value. The key handed out is ours to
                // free, while the value still belongs to the parsed tree and is therefore
                // converted into a new node.
                plist_dict_next_item(node, it, &key, &value);
                if (!value)
                    break;
                plist_dict_set_item(copy, key, convert(value));
                std::free(key);
            }
            std::free(it);
            return copy;
        }
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            plist_t copy = plist_new_array();
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                plist_array_append_item(copy, convert(plist_array_get_item(node, i)));
            return copy;
        }
        return plist_copy(node);
    };
    plist_t parsed = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &parsed);
    plist_t converted = convert(parsed);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(converted, &bytes, &length);
    // The array copies the bytes, so the library's buffer can be freed right after.
    const QByteArray result(bytes, static_cast<qsizetype>(length));
    std::free(bytes);
    plist_free(converted);
    plist_free(parsed);
    return result;
}

TEST(ReceiptsFile, ReadsAnArchiveWhoseObjectsAreNamedByReference) {
    TestServer server;
    registerModule("9001");
    // The form a keyed archive takes elsewhere: every object reached through a reference of its own.
    const QString key = appConfig("paymentStorageKey");
    const auto sealedText = [&](const QByteArray& clear) {
        return QString::fromLatin1(PelioPayUtil::AES256EncryptWithKey(key, clear)->toBase64());
    };
    const auto ref = [](int index) {
        return QString("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(index);
    };
    // References are positions in $objects, counted from 0, where "$null" stands. The root points
    // to 1, the list; the list names 2, the record; and the record's productId, receipt and uid
    // point to 3, 4 and 5, each a sealed text.
    const QString archive =
        QString(R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                "<key>$archiver</key><string>KeyedArchive</string><key>$version</key><integer>100000</integer>"
                "<key>$top</key><dict><key>root</key>%1</dict><key>$objects</key><array><string>$null</string>"
                "<dict><key>NS.objects</key><array>%2</array><key>$class</key>%3</dict>"
                "<dict><key>productId</key>%4<key>receipt</key>%5<key>uid</key>%6<key>$class</key>%7</dict>"
                "<string>%8</string><string>%9</string><string>%10</string>"
                "<dict><key>$classname</key><string>List</string></dict>"
                "<dict><key>$classname</key><string>PelioReceiptModel</string></dict>"
                "</array></dict></plist>")
            .arg(ref(1), ref(2), ref(7), ref(3), ref(4), ref(5), ref(8), sealedText(kSixYuan.toUtf8()),
                 sealedText("receipt bytes"), sealedText("42"));
    // As XML a reference is an ordinary dictionary, while in the binary form it is a type of its
    // own. The reader has to follow both to the same record.
    for (const bool binary : {false, true}) {
        ASSERT_TRUE(writeFileAtomically(PelioIAPPay::getReceiptPath(),
                                        binary ? withUidReferences(archive.toUtf8()) : archive.toUtf8()));
        const QList<PelioReceiptModel> read = storedReceipts();
        ASSERT_EQ(read.size(), 1) << binary;
        EXPECT_EQ(read[0].productId, kSixYuan);
        EXPECT_EQ(read[0].receipt, "receipt bytes");
        EXPECT_EQ(read[0].uid, "42");
    }
}

TEST(PaymentLog, SecretsNeverReachTheLog) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    const QString logPath = scratchPath("payment.log");
    Log::setLevel(Log::Level::Info);
    Log::addRollingFile(logPath, 1 << 20, 1);
    // The module's own log is switched on as well, for otherwise there would be no payment lines
    // to search.
    PelioPaySDK::setLogEnabled(true);

    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams(), outcomes.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return outcomes.calls.size() == 2; }));
    RequestParams order = purchaseSharedParams(true);
    order.insert({{"thirdPartyType", "1"}, {"itemId", "6"}});
    Outcomes ordered;
    // The order runs after the recharge has ended, since it would be refused during it. Its answer
    // carries a signature of its own, which is searched for below.
    PelioPaySDK::thirdPartyRechargeWithParams(order, ordered.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return !ordered.calls.isEmpty(); }));
    ASSERT_EQ(ordered.codes(), QList<int>{PayCode::kSuccess});

    const QJsonObject body = unscrambledBody(server, server.last(kReceiptCheck));
    const QString log = QString::fromUtf8(readFile(logPath).value_or(QByteArray()));
    // Shows that the receipt's line was written at all; without it an empty log would pass the
    // search below.
    EXPECT_TRUE(log.contains("receipt = <hidden>"));
    // The first 24 characters are searched for, so that a value the log cuts short is found too.
    // An empty text is found in every log, so a secret missing from its request fails the test as
    // well.
    for (const QString& secret :
         {body["receipt"].toString(), body["sign"].toString(), body["iosSession"].toString(),
          server.last(kReceiptCheck).form["data"], ordered.calls[0].second["payInfo"]["sign"].toString()})
        EXPECT_FALSE(log.contains(secret.left(24))) << secret.toStdString();
}

// Before the server has answered, the shipped offers show in the app's language: the same products, prices and gifts
// in either, and no Chinese in English.
TEST(PaymentModule, TheShippedOffersSpeakTheAppsLanguage) {
    // The language is set before the path is asked for, because the path of the shipped file
    // depends on it.
    const auto shipped = [](Language language) {
        setLanguage(language);
        return PropertyList::read(PLVRechargeItemManager::resourceFile()).toMap();
    };
    const QVariantMap chinese = shipped(Language::Chinese);
    const QVariantMap english = shipped(Language::English);
    ASSERT_EQ(english.keys(), chinese.keys());
    const QRegularExpression han("\\p{Han}");
    for (const QString& key : chinese.keys()) {
        SCOPED_TRACE(key.toStdString());
        // Both lists go through the manager's own reader, so what is compared is what the app
        // would show and not the raw file.
        const auto zh = PLVRechargeItemManager::configProductArray(chinese[key].toList());
        const auto en = PLVRechargeItemManager::configProductArray(english[key].toList());
        ASSERT_EQ(en.size(), zh.size());
        ASSERT_FALSE(zh.isEmpty());
        for (qsizetype i = 0; i < zh.size(); ++i) {
            EXPECT_EQ(en[i].productId, zh[i].productId);
            EXPECT_EQ(en[i].price, zh[i].price);
            EXPECT_EQ(en[i].discountType, zh[i].discountType);
            EXPECT_EQ(en[i].discountNumber, zh[i].discountNumber);
            // The texts themselves differ by language, so what is compared is whether there is
            // one: a gift or a note shown in one language may not be missing from the other.
            EXPECT_EQ(en[i].rechargeDisCount.isEmpty(), zh[i].rechargeDisCount.isEmpty());
            EXPECT_EQ(en[i].extraPriceMessage.isEmpty(), zh[i].extraPriceMessage.isEmpty());
            for (const QString& text : {en[i].rechargeCount, en[i].rechargeDisCount, en[i].extraPriceMessage,
                                        en[i].discountUnit.value_or(QString())})
                EXPECT_FALSE(text.contains(han)) << text.toStdString();
        }
    }

    // The manager reads the file of the language the app has now.
    QFile::remove(PLVRechargeItemManager::cachePath());
    PLVRechargeItemManager& manager = PLVRechargeItemManager::sharedInstance();
    manager.loadPruducts();
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::IAP).first().rechargeCount, "600 beans");
    // Loading again is enough to follow a change of language; the shared manager need not be made
    // anew.
    setLanguage(Language::Chinese);
    manager.loadPruducts();
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::IAP).first().rechargeCount, "600书豆");
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(ProductLists, PricesKeepTheirFractionAndTheCacheOverlaysKindByKind) {
    // A price given as the number 6 becomes the text "6", without a decimal point. The songType 2
    // leaves the discount type unset, just as the fraction 1.5 does further down.
    const PelioPayProductModel whole = PelioPayProductModel::initWithDict({{"price", 6}, {"songType", 2}});
    EXPECT_EQ(whole.price, "6");
    for (const QString& text : {whole.rechargeCount, whole.productId, whole.rechargeDisCount, whole.extraPriceMessage})
        EXPECT_TRUE(text.isEmpty() && !text.isNull()) << "a missing text is empty, not absent";
    EXPECT_FALSE(whole.discountType);
    EXPECT_FALSE(whole.discountUnit);
    // A number where a text belongs counts as missing; a fraction where an integer belongs counts as none.
    const PelioPayProductModel odd = PelioPayProductModel::initWithDict(
        {{"rechargeCount", 600}, {"songType", 1.5}, {"songNum", 5.5}, {"songRate", 20.0}, {"returnName", "元"}});
    // A number is not turned into a text here, although the price allows it. The 5.5 gives 0 and
    // is not rounded, while 20.0 is whole and passes as 20.
    EXPECT_TRUE(odd.rechargeCount.isEmpty() && !odd.rechargeCount.isNull());
    EXPECT_FALSE(odd.discountType);
    EXPECT_EQ(odd.discountNumber, 0);
    EXPECT_EQ(odd.discountPercent, 20);
    EXPECT_EQ(odd.discountUnit, "元");
    // An empty entry still makes a product, so positions in the result match those in the list
    // that came in.
    const auto array = PLVRechargeItemManager::configProductArray({QVariantMap{{"price", "6"}}, QVariantMap{}});
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].price, "6");
    EXPECT_TRUE(array[1].price.isEmpty() && !array[1].price.isNull());
    // A fraction survives as it was sent and a price text is taken unchanged, so "6.00" keeps its
    // zeros. A count has to be a number, and "5" as text gives 0.
    EXPECT_EQ(PelioPayProductModel::initWithDict({{"price", 19.9}}).price, "19.9");
    EXPECT_EQ(PelioPayProductModel::initWithDict({{"price", "6.00"}, {"songNum", "5"}}).price, "6.00");
    EXPECT_EQ(PelioPayProductModel::initWithDict({{"songNum", "5"}}).discountNumber, 0);

    PLVRechargeItemManager& manager = PLVRechargeItemManager::sharedInstance();
    manager.loadPruducts();
    // 19.9 as a float is not exactly 19.9, so prices are compared with a small tolerance. 12.0005
    // still finds the product at 12, while 12.002 is too far off and finds none.
    EXPECT_EQ(manager.getMonthlyProductId(19.9F), "com.pelio.monthly.19_9");
    EXPECT_EQ(manager.getMonthlyThirdPartyItemId(12.0005F), "12");
    EXPECT_FALSE(manager.getMonthlyProductId(12.002F));

    // A reply with only a WeChat list: the other kinds stay those that the app ships, and nulls are left out.
    const QJsonArray wx{QJsonObject{{"price", 8}, {"productId", QJsonValue()}}};
    // The empty list is written to the cache along with the other but puts nothing in place of
    // shipped products: one WeChat product is taken over, and the store's six stay.
    manager.handleProductListReply(PayCode::kSuccess, {{"wxList", wx}, {"list", QJsonArray()}});
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::WechatPay).size(), 1);
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::IAP).size(), 6);
    EXPECT_EQ(PropertyList::read(PLVRechargeItemManager::cachePath()).toMap().keys(), (QStringList{"list", "wxList"}));
    // A reply without a usable list changes nothing, not even the cache.
    manager.handleProductListReply(PayCode::kSuccess, {{"wxList", QJsonArray()}});
    manager.handleProductListReply(PayCode::kNoNetwork, {{"vrnList", wx}});
    // Nor does one that prices a product, or counts its beans, below zero.
    for (const QJsonObject& broken :
         {QJsonObject{{"price", -6}, {"rechargeCount", "600"}}, QJsonObject{{"price", "6"}, {"rechargeCount", "-600"}}})
        manager.handleProductListReply(PayCode::kSuccess, {{"wxList", QJsonArray{wx.first(), broken}}});
    // Loading again brings in what the disk holds, so the sizes below cover the cache as well. Had
    // one of the pairs with a negative number been taken, the WeChat list would hold two.
    manager.loadPruducts();
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::WechatPay).size(), 1);
    EXPECT_EQ(manager.allProducts()->value(PLVRechargeProductType::Tolvex).size(), 6);

    // A price text is read as far as it is a number; the first product of a price wins.
    const QJsonArray monthly{QJsonObject{{"price", "15元"}, {"productId", "a"}},
                             QJsonObject{{"price", "15"}, {"productId", "b"}},
                             QJsonObject{{"price", "元15"}, {"productId", "c"}}};
    // The reading stops at the first character that is no part of a number: "15元" gives 15, as
    // "15" does, and "元15" gives 0.
    manager.handleProductListReply(PayCode::kSuccess, {{"monthList", monthly}});
    EXPECT_EQ(manager.getMonthlyProductId(15), "a");
    // For other payment channels the item id is the price text as it was sent, which is why a
    // price of 0 leads to "元15" here and 12.0005 to "12" above.
    EXPECT_EQ(manager.getMonthlyThirdPartyItemId(0), "元15");
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(PaymentParams, OnlyTheRechargeSideCarriesItsTypeWithAHostOrWithout) {
    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    // The two hosts differ so that a mix-up of the recharge side and the spending side would show.
    settings.setConfigValue("innerPayServer", "pay.test");
    settings.setConfigValue("innerSpendServer", "spend.test");

    const RequestParams recharge = purchaseSharedParams(true);
    const RequestParams spend = purchaseSharedParams(false);
    EXPECT_EQ(recharge.value("host"), "pay.test");
    EXPECT_EQ(recharge.value("rechargeType"), "1");
    EXPECT_EQ(spend.value("host"), "spend.test");
    EXPECT_FALSE(spend.contains("rechargeType"));
    for (const RequestParams& params : {recharge, spend}) {
        EXPECT_EQ(params.value("appVer"), settings.innerVersion());
        EXPECT_EQ(params.value("imei"), settings.DeviceID());
        EXPECT_EQ(params.value("sn"), settings.simulatedSN());
        EXPECT_EQ(params.value("user_id"), PLVUserManager::sharedInstance().userId());
    }

    // An empty setting leaves the host out altogether; it does not send an empty one.
    settings.setConfigValue("innerPayServer", "");
    const RequestParams hostless = purchaseSharedParams(true);
    EXPECT_FALSE(hostless.contains("host"));
    EXPECT_EQ(hostless.value("rechargeType"), "1") << "the module refuses it for the missing host instead";
}

TEST(RechargeListRequest, SignsItsInnerObjectAndSendsOnlyData) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    auto request = std::make_shared<PLVRechargeListRequest>(PLVRechargeListRequest::kPath);
    const QJsonObject inner = request->innerObject();
    // The signature is worked out again from the object that would be sent, less the two fields it
    // does not cover. A field added to the request later has to be signed, or left out here as
    // well.
    QJsonObject signedPart = inner;
    signedPart.remove("appVer");
    signedPart.remove("sign");
    EXPECT_EQ(signedPart.keys(), (QStringList{"imei", "sn", "timestamp", "userId"}));
    EXPECT_EQ(inner["sign"], PelioPayUtil::requestSignParamValueAndKey(signedPart)) << "the version is not signed";

    std::optional<Result<QJsonObject>> reply;
    request->start(nullptr, [&](const Result<QJsonObject>& answer) { reply = answer; });
    ASSERT_TRUE(waitWithoutTime([&] { return reply.has_value(); }));
    // There are two layers to open: the optional tells that an answer came at all, the Result that
    // it is not an error. The double star on the next line then reaches the JSON object.
    ASSERT_TRUE(*reply);
    EXPECT_EQ((**reply)["status"].toInt(), 200);
    EXPECT_EQ((*reply)->value("data").toObject().value("payModes").toArray().size(), 3);
    const server::Request sent = server.last("/api/ios/info");
    EXPECT_EQ(sent.form.keys(), QStringList{"data"}) << "no encryption markers";
    EXPECT_EQ(sent.query.value("method"), "rechargeList");
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(StoreRecharge, ADeferredPaymentEndsTheRechargeAndIsCreditedWhenItGoesThrough) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");
    // The payment now waits for somebody else's approval, so the store gives neither a receipt nor
    // a refusal.
    PlatformStore::setAskToBuy(true);
    Outcomes outcomes;
    PelioPaySDK::rechargeWithParams(rechargeParams("com.pelio.beans.12", "12"), outcomes.completion());
    ASSERT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); }));
    // The deferral ends the recharge like a store failure, with one answer; no kStorePaid follows
    // even when the payment goes through later.
    EXPECT_EQ(outcomes.codes(), QList<int>{PayCode::kStoreFailed});
    EXPECT_FALSE(PelioPaySDK::isRecharging()) << "nothing is left waiting for the approval";

    // The approval comes while another recharge runs; the late payment keeps its own price and stays out of it.
    PlatformStore::setAskToBuy(false);
    Outcomes running;
    PelioPaySDK::rechargeWithParams(rechargeParams(), running.completion());
    // Approved right after the second recharge has started, so the late transaction arrives while
    // that one is waiting for its own.
    PlatformStore::approveDeferredPayments();
    // Two things have to be true at once: the running recharge has its verdict, so its receipt is
    // gone again, and the one record left is that of the late payment.
    ASSERT_TRUE(waitWithoutTime([&] { return running.calls.size() == 2 && storedReceipts().size() == 1; }));
    EXPECT_EQ(outcomes.calls.size(), 1);
    EXPECT_EQ(running.codes().last(), PayCode::kCredited);
    EXPECT_EQ(storedReceipts()[0].price, "12");

    std::optional<std::pair<int, int>> retried;
    // Nobody waits for the late payment's verdict, so its receipt lies in the file until a retry
    // posts it.
    PLVRechargeManager::retryFailedReceipt([&](int code, int count) { retried = {code, count}; });
    ASSERT_TRUE(waitWithoutTime([&] { return retried.has_value(); }));
    EXPECT_EQ(retried, std::pair(PayCode::kSuccess, 0));
    // The purchases of 6 and 12 yuan together make three times the smallest one, so each was
    // credited exactly once.
    EXPECT_EQ(serverBalance(server, "9001"), kStartingHundredths + kSixYuanHundredths * 3);
}

} // namespace
} // namespace pelio::test
