/*
 * Follows the coupon-match request from the fields it posts, through the decoding of a scrambled
 * reply, to a full round trip against a test server. matchParams() builds the parameters as the
 * app would, and match() sends them through PelioPaySDK and hands back the one outcome. The module
 * must be registered for a user before a request is assembled or sent, and for the round trip the
 * server is activated for the same user, 9001.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Scrambler.h"
#include "CommonLibs/Utilities/Text.h"
#include "Modules/Payment/PayCodes.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "support/AppPayments.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

using namespace payments;

// The book id is set even when it is empty, so a test that needs it absent has to remove the key
// itself.
RequestParams matchParams(const QString& bookId, const QString& buyType) {
    RequestParams params = PLVPurchaseManager::staticPurchaseSharedParams(false);
    params["bookId"] = bookId;
    params["buyType"] = buyType;
    return params;
}

// Waits for the completion and also checks that it ran exactly once. If none arrives, the fallback
// code -1 is returned, so the caller's check fails without reading past an empty list.
std::pair<int, QJsonValue> match(const RequestParams& params) {
    Outcomes outcomes;
    PelioPaySDK::getMatchTicketInfoWithParams(params, outcomes.completion());
    EXPECT_TRUE(waitWithoutTime([&] { return !outcomes.calls.isEmpty(); }));
    EXPECT_EQ(outcomes.calls.size(), 1);
    return outcomes.calls.value(0, {-1, QJsonValue()});
}

TEST(MatchTicketRequest, SignsUserAndTimeAndScramblesUserBookAndBuyType) {
    registerModule("9001");
    const RequestParams posted = PLVMatchTicketInfoRequest::assemblePostParamsWithDictionary(
        {{"user_id", "9001"}, {"bookId", "400"}, {"buyType", "full"}, {"imei", "device"}, {"host", "http://x"}});
    // The host is accepted as a parameter but must not travel among the posted fields.
    EXPECT_FALSE(posted.contains("host"));
    // The signature covers the time, then the plain user id, then the configured value, in that
    // order. The posted user_id is scrambled by then, so signing that form would give a different
    // hash.
    EXPECT_EQ(posted["sign"], md5HexString(posted["timestamp"] + "9001" + appConfig("signCoupon")));
    // Names the scrambled fields, joined by colons, so it has to agree with the fields that were
    // really changed.
    EXPECT_EQ(posted["reqEncryptParam"], "user_id:bookId:buyType");
    EXPECT_EQ(posted["reqEncryptType"], "1");
    EXPECT_EQ(posted["resEncryptType"], "1");
    // Emptiness is checked as well, since a scrambling that failed with an empty text would also
    // differ from the plain value.
    for (const char* name : {"user_id", "bookId", "buyType"})
        EXPECT_FALSE(posted[name].isEmpty() || posted[name] == "9001" || posted[name] == "400" ||
                     posted[name] == "full")
            << name;
    EXPECT_EQ(posted["imei"], "device");

    // A field that was not given is left out of the list of scrambled names too.
    const RequestParams noBook =
        PLVMatchTicketInfoRequest::assemblePostParamsWithDictionary({{"user_id", "9001"}, {"buyType", "chapter"}});
    EXPECT_EQ(noBook["reqEncryptParam"], "user_id:buyType");
}

TEST(MatchTicketRequest, ItsOwnStatesMapToModuleCodesAndAlwaysCarryTheData) {
    registerModule("9001");
    struct Case {
        QJsonValue state;
        int code;
    };
    // The state may come as text or as a number. 20501 and 20504 share one module code, and both
    // an unknown state such as 302 and a missing one become kUnexpectedState.
    const QList<Case> cases{
        {"200", PayCode::kSuccess},           {10001, PayCode::kEmptyParameter},
        {10002, PayCode::kSignatureRefused},  {10004, PayCode::kIdentityRefused},
        {20501, TicketCode::kBuyTypeRefused}, {20502, TicketCode::kBadBookId},
        {20503, TicketCode::kNoSuchBook},     {20504, TicketCode::kBuyTypeRefused},
        {302, PayCode::kUnexpectedState},     {QJsonValue(), PayCode::kUnexpectedState},
    };
    const QString key = appConfig("scrambleReplyKey");
    for (const Case& c : cases) {
        QJsonObject reply{{"data", QJsonObject{{"beanId", 7}}}};
        // The null entry stands for a reply with no "state" key, not for one that sends null.
        if (!c.state.isNull())
            reply["state"] = c.state;
        int calls = 0;
        PLVMatchTicketInfoRequest::resultHandle(*Scrambler::scramble(toJsonText(reply).toUtf8(), key),
                                                [&](int code, const QJsonValue& data) {
                                                    // The checks inside run only if the completion does,
                                                    // so counting catches a handler that stays silent or
                                                    // reports twice.
                                                    ++calls;
                                                    EXPECT_EQ(code, c.code) << toJsonText(reply).toStdString();
                                                    EXPECT_EQ(data, reply.value("data"));
                                                });
        EXPECT_EQ(calls, 1);
    }
    PLVMatchTicketInfoRequest::resultHandle("not scrambled", [](int code, const QJsonValue& data) {
        EXPECT_EQ(code, PayCode::kBadReply);
        EXPECT_TRUE(data.isUndefined() || data.isNull());
    });
    // An empty completion is permitted: the handler must return without trying to call it.
    PLVMatchTicketInfoRequest::resultHandle("not scrambled", {});
}

TEST(MatchTicketRequest, TheServerChecksWhatTheAppSends) {
    TestServer server;
    server.activateAs("9001");
    registerModule("9001");

    // Book 400 is accepted with "full" and book 300 with "chapter"; swapping the two below gives
    // kBuyTypeRefused.
    const auto [code, data] = match(matchParams("400", "full"));
    ASSERT_EQ(code, PayCode::kSuccess);
    EXPECT_TRUE(data["beanInfo"].isArray());
    EXPECT_EQ(match(matchParams("300", "chapter")).first, PayCode::kSuccess);

    struct Case {
        QString bookId, buyType;
        int code;
    };
    // "4x0" is refused for its form, whereas 999999999 is a well-formed id that matches no book,
    // hence the two different codes.
    for (const Case& c :
         {Case{"300", "full", TicketCode::kBuyTypeRefused}, Case{"400", "chapter", TicketCode::kBuyTypeRefused},
          Case{"300", "batch", TicketCode::kBuyTypeRefused}, Case{"4x0", "full", TicketCode::kBadBookId},
          Case{"999999999", "full", TicketCode::kNoSuchBook}})
        EXPECT_EQ(match(matchParams(c.bookId, c.buyType)).first, c.code)
            << c.bookId.toStdString() << " " << c.buyType.toStdString();

    // Everything but the device stays valid, so the refusal can come from the identity alone.
    RequestParams foreign = matchParams("400", "full");
    foreign["imei"] = "another device";
    EXPECT_EQ(match(foreign).first, PayCode::kIdentityRefused);

    // Without a book the module refuses at once, and nothing is posted.
    const int posted = server.count(PLVMatchTicketInfoRequest::kPath);
    RequestParams noBook = matchParams("", "full");
    noBook.remove("bookId");
    EXPECT_EQ(match(noBook).first, PayCode::kMissingParameter);
    EXPECT_EQ(server.count(PLVMatchTicketInfoRequest::kPath), posted);
}

} // namespace
} // namespace pelio::test
