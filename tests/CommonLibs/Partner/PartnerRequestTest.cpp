#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

// Sends the request and waits for its one answer; the reply stays readable on the request.
template <typename R>
bool send(const std::shared_ptr<R>& request) {
    QObject owner;
    std::optional<bool> succeeded;
    request->startWithCompletionBlockWithSuccess(
        &owner, [&](PLVBaseRequest&) { succeeded = true; }, [&](PLVBaseRequest&) { succeeded = false; });
    EXPECT_TRUE(waitWithoutTime([&] { return succeeded.has_value(); }));
    return succeeded.value_or(false);
}

class PartnerRequests : public ::testing::Test {
protected:
    // Signs user 9001, the device's visitor, in at the partner through our server, which knows the login.
    QString signIn() {
        server.activateAs("9001");
        auto bind = std::make_shared<PLVMiguBindRequest>(QString("9001"));
        EXPECT_TRUE(send(bind));
        const QString token = bind->responseBusinessObject().value_or(QJsonObject())["access_token"].toString();
        PLVMiguToken::set(token);
        return token;
    }

    TestServer server;
};

TEST_F(PartnerRequests, TokenBalanceAndCatalogueOnBothRoads) {
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    const server::Request own = server.last("/appapi/ppuser/ios/ppuser_app_bind_migu.php");
    EXPECT_EQ(own.param("user_id"), "9001");
    EXPECT_FALSE(own.param("imei").isEmpty());

    // The partner's road asks with the partner's fields alone. They prove no login, so the stand-in platform gives no
    // token for them and the reader's token comes from our road, as above.
    auto partner = std::make_shared<PLVMiguBindRequest>(QString("9001"));
    partner->forceLinkMigu = true;
    ASSERT_TRUE(send(partner));
    EXPECT_FALSE(partner->responseBusinessObject());
    const server::Request asked = server.last("/sso/token4sdk");
    QStringList names = asked.params.keys();
    names.sort();
    EXPECT_EQ(names, (QStringList{"client_id", "code", "e_c", "e_ca", "e_uid", "grant_type", "redirect_uri"}));
    EXPECT_EQ(asked.param("e_uid").size(), 64);
    EXPECT_EQ(asked.method, "POST");

    auto again = std::make_shared<PLVMiguBindRequest>(QString("9001"));
    ASSERT_TRUE(send(again));
    const QString ownToken = again->responseBusinessObject().value()["access_token"].toString();
    EXPECT_EQ(ownToken.size(), token.size());
    EXPECT_NE(ownToken, token) << "every token is new";
    EXPECT_EQ(server.site()->partner().userOfToken(ownToken), server.site()->partner().userOfToken(token));

    server.site()->partner().setBalance(server.site()->partner().partnerUserOf("9001"), 1250);
    for (const bool partnerRoad : {true, false}) {
        auto balance = std::make_shared<PLVMiguUserInfoRequest>(token);
        balance->forceLinkMigu = partnerRoad;
        ASSERT_TRUE(send(balance)) << partnerRoad;
        EXPECT_EQ(balance->responseBusinessObject().value()["ticketBalance"].toString(), "12.50") << partnerRoad;

        auto catalogue = PLVMiguCatalogRequest::create("m100");
        catalogue->forceLinkMigu = partnerRoad;
        ASSERT_TRUE(send(catalogue));
        PLVBookModel book;
        book.bookID = "5001";
        MiguBook::updateMiguChapterListWithDataArray(book, catalogue->chapterList().value());
        EXPECT_EQ(book.catalog().entries().size(), 32) << partnerRoad;
    }
    EXPECT_EQ(server.count("/r/p/myspacedata.jsp"), 1);
    EXPECT_EQ(server.last("/r/p/myspacedata.jsp").param("third_accesstoken"), token);
}

TEST_F(PartnerRequests, ChapterPagesTellTextOrdersAndQuestionsApart) {
    EXPECT_FALSE(PLVMiguCharpterRequest::create("m100", "1001")) << "no token yet";
    signIn();

    auto page = [&](const char* book, const char* chapter) {
        auto request = PLVMiguCharpterRequest::create(book, chapter);
        EXPECT_TRUE(send(request));
        return request->chapterPage().value();
    };
    const QJsonObject free = std::get<QJsonObject>(page("m100", "1001"));
    EXPECT_TRUE(free["content"].toString().contains("第1章的正文"));
    const QJsonObject paid = std::get<QJsonObject>(page("m100", "1002"));
    const auto order = PLVMiguPurchaseModel::fromOrderPage(paid).value();
    EXPECT_EQ(order.marketPrice, "0.12");
    EXPECT_EQ(PLVMiguUtil::partnerLink(order.buyTenUrl)->host(), "localhost");
    const auto question = std::get<PLVMiguVerifyCodeModel>(page("m200", "2001"));
    EXPECT_EQ(question.answerModelList.size(), 4);

    server.site()->partner().setBalance(server.site()->partner().partnerUserOf("9001"), 11);
    EXPECT_TRUE(std::get<QJsonObject>(page("m100", "1002")).contains("buyMsg"));
}

TEST_F(PartnerRequests, IdsCannotChangeThePageThatIsAsked) {
    auto status = PLVMiguCheckStatusDataRequest::create("5001", "m100?bid=x&y=1#z", "10/../1029");
    ASSERT_TRUE(send(status));
    const server::Request asked = server.last("/r/p/statusdata.jsp");
    EXPECT_EQ(asked.param("bid"), "m100?bid=x&y=1#z");
    EXPECT_EQ(asked.param("cid"), "10/../1029");

    auto plain = PLVMiguCheckStatusDataRequest::create("5001", "m100", "1029");
    ASSERT_TRUE(send(plain));
    EXPECT_EQ(plain->status()->updateChapterNum, 1);
    EXPECT_FALSE(PLVMiguCheckStatusDataRequest::create("5001", "", "1"));
}

TEST_F(PartnerRequests, MissingChaptersAreReportedAndUploadedSigned) {
    server.site()->partner().missingOnProductServer["m100"] = {"1001", "1002"};
    EXPECT_FALSE(PLVCheckUploadMiguChapterRequest::create("5001", "m100", "0", 0));
    auto check = PLVCheckUploadMiguChapterRequest::create("5001", "m100", "0", 80);
    EXPECT_EQ(check->chapterCount, 50u);
    ASSERT_TRUE(send(check));
    EXPECT_EQ(check->missingChapters(), (QStringList{"1001", "1002"}));
    EXPECT_EQ(server.last("/iosapi/chaptermigu/nochaptercontent").param("miguCountNum"), "50");
    // Our server answers for the chapters asked about: from the start chapter on, as many as counted.
    auto later = PLVCheckUploadMiguChapterRequest::create("5001", "m100", "1002", 1);
    ASSERT_TRUE(send(later));
    EXPECT_EQ(later->missingChapters(), (QStringList{"1002"}));

    const auto stored = [](const QString&, const QString& chapter) -> std::optional<QString> {
        return chapter == "1001" ? std::optional<QString>("雨落青瓦") : std::nullopt;
    };
    const auto upload = PLVUploadMiguChapterRequest::create("5001", "m100", "1001", stored);
    ASSERT_TRUE(send(upload));
    EXPECT_FALSE(upload->responseBusinessObject()) << "only whether it went through counts";
    EXPECT_EQ(server.last("/iosapi/chaptermigu/writecontent").param("miguContent"), "雨落青瓦");
    send(PLVUploadMiguChapterRequest::create("5001", "m100", "1002", stored));
    EXPECT_TRUE(server.last("/iosapi/chaptermigu/writecontent").params.isEmpty());
    EXPECT_EQ(server.site()->partner().missingOnProductServer["m100"], QStringList{"1002"});
}

} // namespace
} // namespace pelio::test
