#include "CommonLibs/Network/PLVCustomRequest.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Network/PLVUrlManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Reachability.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

using server::Request;
using server::Response;
using server::Site;

const QString kAwkwardText = "书 a+b&c=d%41#?";

struct EchoRequest : PLVCustomRequest {
    QString path = "/echo";
    PLVRequestMethod method = PLVRequestMethod::Post;
    PLVRequestEncryptType type = PLVRequestEncryptType::None;

    QString requestUrl() const override { return path; }
    PLVRequestMethod requestMethod() const override { return method; }
    PLVRequestEncryptType encryptType() const override { return type; }
    QStringList encryptReqParams() const override { return {"word", "absent", "timestamp"}; }

    RequestParams requestArgument() const override {
        RequestParams params{{"word", kAwkwardText}, {"timestamp", timeStampStr()}, {"unsigned", "1"}};
        params["sign"] = requestSignParamOnlyValue(params, {"word", "timestamp", "absent"}, appConfig("signCatalog"));
        return params;
    }
};

class Requests : public ::testing::Test {
protected:
    Requests() {
        server.site()->route("/echo", [](Site& site, const Request& received) {
            if (!site.protocol().hasValueSignature(received, {"word", "timestamp"}, "signCatalog"))
                return Response::error(403);
            const QJsonObject reply{{"word", received.param("word")}};
            return received.param("resEncryptType") == "1" ? site.protocol().scrambled(reply) : Response::json(reply);
        });
    }

    void start() {
        answers.clear();
        request->start(&owner, [this](const Result<QJsonObject>& answer) { answers.push_back(answer); });
        EXPECT_TRUE(answers.empty());
    }

    // Also makes sure that no second answer follows.
    Result<QJsonObject> send() {
        start();
        EXPECT_TRUE(waitWithoutTime([&] { return !answers.empty(); }));
        step(2min);
        EXPECT_EQ(answers.size(), 1u);
        return answers.at(0);
    }

    void deliverHosts(const QJsonArray& hosts) {
        server.site()->setAppInfo("serverlist", "content", hosts);
        server.deliverSwitch("ischarge", true);
    }

    TestServer server;
    QObject owner;
    std::shared_ptr<EchoRequest> request = std::make_shared<EchoRequest>();
    std::vector<Result<QJsonObject>> answers;
};

TEST_F(Requests, ASignedScrambledRequestFailsOverToTheNextHost) {
    deliverHosts({"127.0.0.1:1", server.url("/broken"), server.url().remove("http://")});
    request->type = PLVRequestEncryptType::Body;

    // A request can be used again.
    for (int round = 1; round <= 2; ++round) {
        const auto reply = send();
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)["word"].toString(), kAwkwardText);
        EXPECT_EQ(server.count("/broken/echo"), round);
        EXPECT_EQ(server.count("/echo"), round);
    }

    const Request sent = server.last("/echo");
    EXPECT_EQ(sent.form["reqEncryptParam"], "word:timestamp");
    EXPECT_EQ(sent.form["reqEncryptType"], "1");
    EXPECT_NE(sent.form["timestamp"], request->timeStampStr());
    EXPECT_EQ(sent.form["unsigned"], "1");
    EXPECT_EQ(sent.query, PLVUrlManager::sharedInstance().staticParams());
    EXPECT_FALSE(request->responseJSONObject());
}

TEST_F(Requests, APlainGetCarriesMarkersAndCanDoWithoutTheCommonParameters) {
    request->method = PLVRequestMethod::Get;
    request->path = "/echo?do=it";
    request->setShouldIgnoreFilters(true);

    ASSERT_TRUE(send());
    const Request sent = server.last("/echo");
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.query.keys(), (QStringList{"do", "reqEncryptParam", "reqEncryptType", "resEncryptType", "sign",
                                              "timestamp", "unsigned", "word"}));
    EXPECT_EQ(sent.query["reqEncryptParam"], ":");
    EXPECT_EQ(sent.query["resEncryptType"], "-1");
}

TEST_F(Requests, OnlyTheDataMemberIsUnscrambledForTheSecondType) {
    request->type = PLVRequestEncryptType::DataMember;
    const QJsonObject clear{{"state", 200}, {"data", QJsonObject{{"a", "书"}}}};
    server.reply("/echo", server.site()->protocol().withScrambledData(clear));

    const auto reply = send();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, clear);
    const Request sent = server.last("/echo");
    EXPECT_FALSE(sent.form.contains("reqEncryptParam"));
    EXPECT_EQ(server.site()->protocol().unscramble(sent.form["word"]), kAwkwardText);

    server.replyJson("/echo", clear);
    EXPECT_FALSE(send());
}

// A connection that the server breaks may be sent again by the HTTP client on its own, so a broken reply is scripted
// for every request of its case: whichever of them the app hears, the app answers once, with a failure.
TEST_F(Requests, EveryBadReplyIsOneFailure) {
    const std::pair<const char*, server::Script> cases[] = {
        {"error status", {.response = Response{.status = 500, .body = "{}"}}},
        {"empty", {.response = Response{}}},
        {"wrong shape", {.response = Response::bytes("[1]")}},
        {"cut after a whole object", {.response = Response::bytes("{}    "), .cutAfter = 2}},
        {"cut before the body", {.cutAfter = 0}},
    };
    for (auto [name, script] : cases) {
        const bool broken = script.cutAfter.has_value();
        script.times = server::Script::kAlways;
        server.clearReceived();
        server.script("/echo", script);
        EXPECT_FALSE(send()) << name;
        if (broken)
            EXPECT_GE(server.count("/echo"), 1) << name;
        else
            EXPECT_EQ(server.count("/echo"), 1) << name;
        server.clearScripts();
    }

    Reachability::simulate(NetworkKind::None);
    EXPECT_FALSE(send());
}

TEST_F(Requests, ALateReplyTimesOutAndIsThenIgnored) {
    server.hold("/echo");
    start();
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/echo") == 1; }));

    step(29s);
    EXPECT_TRUE(answers.empty());
    step(2s);
    server.release("/echo");
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
}

// Each byte comes well within the silence that a request would bear, and the whole reply would take minutes.
TEST_F(Requests, AReplyThatTricklesInEndsAtTheDeadlineAsATimeOut) {
    server.script("/echo", {.response = Response::bytes("{}" + QByteArray(4000, ' ')), .trickle = 20ms});
    start();
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/echo") == 1; }));

    stepAlongRealTime(29s, 1s, 60ms);
    EXPECT_TRUE(answers.empty()) << "still within the deadline";
    step(2s);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0]);
    EXPECT_EQ(answers[0].error().message, HttpReply::kTimedOut);
    EXPECT_TRUE(request->response().isTimedOut());
}

TEST_F(Requests, NothingIsSentWhenScramblingFails) {
    PLVAppSettings::sharedInstance().setConfigValue("scrambleRequestKey", "too short");
    request->type = PLVRequestEncryptType::Body;
    EXPECT_FALSE(send());
    EXPECT_EQ(server.count(), 0);
}

TEST_F(Requests, FourRunAtOnceAndStoppedOrOrphanedOnesStaySilent) {
    server.hold("/echo");
    auto leaving = std::make_unique<QObject>();
    std::vector<std::shared_ptr<EchoRequest>> requests;
    std::vector<int> answered;
    for (int index = 0; index < 7; ++index) {
        requests.push_back(std::make_shared<EchoRequest>());
        requests.back()->start(index == 1 ? leaving.get() : &owner, [&, index](auto) { answered.push_back(index); });
    }
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/echo") == 4; }));

    leaving.reset();
    requests[6]->stop();
    requests[0]->stop();
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/echo") == 5; }));

    server.release("/echo");
    settle();
    EXPECT_THAT(answered, ::testing::UnorderedElementsAre(2, 3, 4, 5));
    EXPECT_EQ(server.count("/echo"), 6);
}

TEST_F(Requests, PlainGetsAnswerWithTheBodyOrTheStatus) {
    server.replyJson("/plain", {{"a", 1}});
    const auto keep = [this](const Result<QJsonObject>& answer) { answers.push_back(answer); };
    for (const char* path : {"/plain", "/missing"}) {
        PLVNetWorkManager::getJson(server.url(path), {{"id", "7"}}, &owner, keep);
        settle();
    }

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0]);
    EXPECT_EQ(answers[1].error().code, 404);
    EXPECT_EQ(server.last("/plain").query, (server::Fields{{"id", "7"}}));
}

TEST(PageAddresses, CommonParametersGoBeforeTheFragmentAndKeepWhatIsThere) {
    const PLVUrlManager& urls = PLVUrlManager::sharedInstance();
    const QString url = urls.appendingStaticParamsWithOriginUrl("http://a.test/p?user_id=7#!/x?sn=1");
    EXPECT_THAT(
        url.toStdString(),
        ::testing::MatchesRegex(R"(http://a\.test/p\?user_id=7&appVer=.*&sn=[0-9A-F]{40}&.*750x1334#!/x\?sn=1)"));
    EXPECT_EQ(url.count("user_id"), 1);

    EXPECT_EQ(urls.bookStoreCoverURL(), "");
    PLVAppSettings::sharedInstance().setConfigValue("innerBSPage", "a.test/cover");
    EXPECT_THAT(urls.bookStoreCoverURL().toStdString(),
                ::testing::MatchesRegex(R"(http://a\.test/cover\?.*user_id=8000000.*&pelio_disable=0#!/bid/)"));
}

} // namespace
} // namespace pelio::test
