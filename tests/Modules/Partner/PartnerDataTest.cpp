#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Platform/System/Reachability.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>

namespace pelio::test {
namespace {

using Manager = PLVMiguDataManager;

class PartnerData : public ::testing::Test {
protected:
    PartnerData() {
        server.activateAs("9001");
        server.deliverSwitch("enableMiguBook", true);
        server.deliverSwitch("miguServerLink", true);
        book = MiguBook::fromWebPage({{"bookId", "5001"}, {"type", "migu"}, {"externalbid", "m100"}, {"status", "1"}});
        std::optional<bool> signedIn;
        manager.loginMiGu([&](bool ok) { signedIn = ok; });
        EXPECT_TRUE(waitWithoutTime([&] { return signedIn.has_value(); }) && *signedIn);
    }

    PLVChapterModel chapter(const QString& cid) {
        PLVChapterModel model;
        model.bookID = book->bookID;
        model.chapterId = cid;
        return model;
    }

    ChapterContent read(const QString& cid) {
        std::optional<ChapterContent> content;
        manager.handleMiguChapter(chapter(cid), book, [&](const ChapterContent& c) { content = c; });
        EXPECT_TRUE(waitWithoutTime([&] { return content.has_value(); }));
        return content.value_or(ChapterContent());
    }

    int buy(const QString& cid, Manager::BuyType type) {
        std::optional<int> code;
        manager.staticAutoPurchaseForMiguBook(book->bookID, cid.toLongLong(), type, [&](int c) { code = c; });
        EXPECT_TRUE(waitWithoutTime([&] { return code.has_value(); }));
        // What the answer set off (a new token after a refusal) goes out before a minute passes, or the minute's
        // time-outs would end it before a busy machine has sent it.
        settle();
        step(1min);
        return code.value_or(-1);
    }

    TestServer server;
    Manager& manager = Manager::sharedInstace();
    BookPtr book;
};

TEST_F(PartnerData, ChaptersAreKeptEncryptedAndOpenOffline) {
    const ChapterContent first = read("1001");
    ASSERT_TRUE(first.text.contains("第1章的正文"));
    ASSERT_TRUE(waitFor([&] { return Manager::isChapterStored("5001", "1001"); }));
    QFile file(PLVFileManager::sharedInstance().getMiguChapterPathByBookID("5001", "1001"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(first.text.toUtf8()));
    EXPECT_FALSE(bytes.contains(QString("雨落在青瓦上").toUtf8()));

    Reachability::simulate(NetworkKind::None);
    const ChapterContent again = read("1001");
    EXPECT_EQ(again.text, first.text);
    EXPECT_TRUE(again.isStored);
    Reachability::simulate(NetworkKind::WiFi);

    // Another key, a cut file, or an id that is not a plain name: nothing is read, nothing written outside.
    PLVAppSettings::sharedInstance().setConfigValue("partnerChapterKey", "ANOTHERKEYANOTHERKEYANOTHERKEY");
    EXPECT_FALSE(Manager::getContentByBookID("5001", "1001"));
    PLVAppSettings::sharedInstance().setConfigValue("partnerChapterKey", "TRQPZXWVYUONHBGCEKRTPYXZWQUVOH");
    ASSERT_TRUE(Manager::getContentByBookID("5001", "1001"));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.first(bytes.size() - 5));
    file.close();
    EXPECT_FALSE(Manager::getContentByBookID("5001", "1001"));
    for (const char* id : {"../1001", "..", ".", "", "a/b", "a\\b"})
        EXPECT_TRUE(PLVFileManager::sharedInstance().getMiguChapterPathByBookID("5001", id).isEmpty()) << id;
    EXPECT_FALSE(Manager::saveChapter("正文", PLVFileManager::sharedInstance().getMiguChapterPathByBookID("..", "x")));
}

TEST_F(PartnerData, PaidChaptersAreBoughtThroughTheOrderLinks) {
    const auto user = server.site()->partner().partnerUserOf("9001");
    EXPECT_EQ(read("1002").text, " ");
    const PLVMiguPurchaseModel* info = manager.orderInfo("5001", "1002");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->marketPrice, "0.12");
    EXPECT_TRUE(info->buyTenMsg.contains("书券"));
    EXPECT_FALSE(info->buyTenMsg.contains("元"));

    // A dropped connection or a refusal is a failure, never reported as a purchase.
    // A refusal may come from a stale token, which is renewed for the next try.
    const int tokens = server.count("/sso/token4sdk");
    server.fail("/r/u/purchase", 503);
    EXPECT_EQ(buy("1002", Manager::BuyType::Chapter), Manager::kBuyFailed);
    EXPECT_FALSE(server.site()->partner().hasBought(user, "m100", "1002"));
    EXPECT_TRUE(waitWithoutTime([&] { return server.count("/sso/token4sdk") == tokens + 1; }));
    server.cut("/r/u/purchase");
    EXPECT_EQ(buy("1002", Manager::BuyType::Chapter), Manager::kBuyFailed);

    // An order that nobody would hear of is not placed.
    server.clearReceived();
    manager.staticAutoPurchaseForMiguBook("5001", 1002, Manager::BuyType::NextTen, {});
    settle();
    EXPECT_EQ(server.count("/r/u/purchase"), 0);

    EXPECT_EQ(buy("1002", Manager::BuyType::NextTen), Manager::kBuyRequested);
    EXPECT_EQ(server.count("/r/u/purchase"), 1);
    EXPECT_EQ(server.last("/r/u/purchase").param("n"), "10");
    EXPECT_EQ(server.site()->partner().balance(user), 500 - 10 * 12);
    EXPECT_TRUE(read("1011").text.contains("第11章"));
    EXPECT_EQ(buy("1002", static_cast<Manager::BuyType>(3)), Manager::kBuyFailed);

    server.site()->partner().setBalance(user, 11);
    EXPECT_EQ(read("1012").text, " ");
    EXPECT_EQ(buy("1012", Manager::BuyType::Chapter), Manager::kMustRecharge);
}

TEST_F(PartnerData, LinksOffThePartnerHostAreNeverAsked) {
    manager.updatePurchaseInfoWithBookID(
        "5001", "1002",
        PLVMiguPurchaseModel{.orderUrl = "http://127.0.0.1:1/r/u/purchase", .buyTenUrl = ".evil.test/r/u/purchase"});
    server.clearReceived();
    EXPECT_EQ(buy("1002", Manager::BuyType::Chapter), Manager::kBuyFailed);
    EXPECT_EQ(buy("1002", Manager::BuyType::NextTen), Manager::kBuyFailed);
    std::optional<int> answered;
    manager.submitVerifyCodeByUrl("@evil.test/r/u/answer", [&](int code) { answered = code; });
    EXPECT_EQ(answered, Manager::kBuyFailed);
    EXPECT_EQ(server.count(), 0);
}

TEST_F(PartnerData, AnExpiredSessionClearsItsCookiesAndSignsInAgain) {
    read("1001");
    PLVMiguToken::set("pt-stale");
    server.clearReceived();
    EXPECT_TRUE(read("1003").text.isEmpty());
    EXPECT_EQ(server.count("/sso/auth"), 1);
    // The partner's session cookie went with the sign-in page, and is gone before a new token is asked for.
    EXPECT_TRUE(server.last("/sso/auth").headers.value("cookie").contains("psession="));
    EXPECT_TRUE(waitWithoutTime([&] { return PLVMiguToken::current() != "pt-stale"; }));
    EXPECT_EQ(server.count("/sso/token4sdk"), 1);
    EXPECT_FALSE(server.last("/sso/token4sdk").headers.value("cookie").contains("psession="));
    // The renewed token reads again.
    EXPECT_EQ(read("1003").text, " ");
}

// What a chapter page is decides what is kept: a question keeps its answers however little else it carries, a text is
// a text wherever it was fetched from, and only a page that is no JSON at all on a sign-in address renews the session.
TEST_F(PartnerData, QuestionsAndTextsAreTakenWhereverTheyCome) {
    const QString page = "/r/m100/1004/index.htm";
    server.replyJson(page, {{"orderUrl", "/r/u/purchase?bid=m100&cid=1004&n=0"},
                            {"verifyCodePicUrl", "/r/v/m100/q.png"},
                            {"answerList", QJsonArray{QJsonObject{{"PicUrl1", "/a1"}, {"submitUrl1", "/s1"}}}}});
    EXPECT_EQ(read("1004").text, " ");
    const auto stored = manager.purchaseInfoWithBookID("5001", "1004");
    ASSERT_TRUE(stored);
    const auto* question = std::get_if<PLVMiguVerifyCodeModel>(&*stored);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->answerModelList, (QList<PLVMiguVerifyCodeAnswer>{{"/a1", "/s1"}}));

    server::Response moved = server::Response::html("");
    moved.status = 302;
    moved.headers.insert("Location", server.site()->partnerUrl("/sso/auth"));
    const int tokens = server.count("/sso/token4sdk");
    server.reply(page, moved);
    server.replyJson("/sso/auth", {{"showName", "第4章"}, {"content", "第4章的正文"}});
    EXPECT_EQ(read("1004").text, "第4章的正文");
    settle();
    EXPECT_EQ(server.count("/sso/token4sdk"), tokens);

    // A page that refuses the token fails this time and has a new token asked for.
    server.replyJson("/r/m100/1005/index.htm", {{"code", "401"}});
    EXPECT_TRUE(read("1005").text.isEmpty());
    EXPECT_TRUE(waitWithoutTime([&] { return server.count("/sso/token4sdk") == tokens + 1; }));

    // A book that is not the partner's is never asked for at the partner.
    server.clearReceived();
    const BookPtr own = book;
    book = std::make_shared<PLVBookModel>(*own);
    book->bookSource = BookSource::Online;
    EXPECT_TRUE(read("1006").text.isEmpty());
    EXPECT_EQ(server.count("/r/*"), 0);
    book = own;
}

// A partner token spends its user's partner balance: the next user on the phone never reads with it, also while that
// user's own sign-in at the partner fails.
TEST_F(PartnerData, ATokenStaysWithTheUserItWasIssuedTo) {
    const QString first = PLVMiguToken::current();
    ASSERT_FALSE(first.isEmpty());
    for (const QString path : {"/sso/token4sdk", "/appapi/ppuser/ios/ppuser_app_bind_migu.php"})
        server.fail(path, 503, TestServer::kAlways);
    server.addAccount("13900001111", "secret1");
    server.logIn("13900001111", "secret1");
    EXPECT_TRUE(PLVMiguToken::current().isEmpty());
    server.clearReceived();
    EXPECT_TRUE(read("1002").text.isEmpty());
    EXPECT_EQ(server.count("/r/*"), 0);

    // A chapter asked for without a token has one asked for, and the next try reads with the new user's own.
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/sso/token4sdk") == 1; }));
    settle();
    server.clearScripts();
    read("1002");
    ASSERT_TRUE(waitWithoutTime([&] { return !PLVMiguToken::current().isEmpty(); }));
    EXPECT_NE(PLVMiguToken::current(), first);
    EXPECT_EQ(read("1002").text, " ");
}

TEST_F(PartnerData, StoredChaptersReachTheProductServerOnceOnWiFi) {
    read("1001");
    ASSERT_TRUE(waitFor([&] { return Manager::isChapterStored("5001", "1001"); }));
    server.site()->partner().missingOnProductServer["m100"] = {"1001", "1002"};
    manager.checkUploadChaptersWithBid("5001", "m100", "0");
    const auto pending = [] {
        return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey("savedUploadChapters").toMap();
    };
    ASSERT_TRUE(waitWithoutTime([&] { return pending().contains("5001|||m100"); }));

    Reachability::simulate(NetworkKind::Mobile4G);
    manager.uploadMiguChapter();
    step(1min);
    EXPECT_EQ(server.count("/iosapi/chaptermigu/writecontent"), 0);

    Reachability::simulate(NetworkKind::WiFi);
    manager.uploadMiguChapter();
    EXPECT_TRUE(waitWithoutTime([&] { return !pending().contains("5001|||m100"); }));
    ASSERT_EQ(server.count("/iosapi/chaptermigu/writecontent"), 1);
    EXPECT_TRUE(server.last("/iosapi/chaptermigu/writecontent").param("miguContent").contains("第1章的正文"));
}

TEST_F(PartnerData, StatusChecksSetTheBadge) {
    book->lastChapterCid = "1005";
    const struct {
        const char* remain;
        int badge;
    } cases[] = {{"25", 25}, {"1,200", 99}, {"0", 99}};
    for (const auto& c : cases) {
        server.replyJson("/r/p/statusdata.jsp", {{"remainChapterNum", c.remain}});
        std::optional<int> answered;
        manager.checkMiguBooksUpdate({book}, [&](const BookPtr&, int count) { answered = count; });
        EXPECT_TRUE(waitWithoutTime([&] { return answered.has_value(); }));
        EXPECT_EQ(book->badgeNumber, c.badge) << c.remain;
    }
    EXPECT_EQ(server.last("/r/p/statusdata.jsp").param("cid"), "1005");

    PLVAppSettings::sharedInstance().deleteAppSettingWithKey("UpdateCheckMiguStatusDataDate");
    EXPECT_TRUE(Manager::shouldCheckMiguStatusData());
    Manager::updateCheckMiguStatusDataDate();
    step(1h + 59min);
    EXPECT_FALSE(Manager::shouldCheckMiguStatusData());
    step(1min);
    EXPECT_TRUE(Manager::shouldCheckMiguStatusData());
}

// Each check asks two books at a time without waiting for an earlier check, and a cancel ends only the latest.
TEST_F(PartnerData, EachStatusCheckKeepsItsOwnQueue) {
    const auto shelfBook = [](const QString& bookId) {
        BookPtr found =
            MiguBook::fromWebPage({{"bookId", bookId}, {"type", "migu"}, {"externalbid", "m100"}, {"status", "1"}});
        found->lastChapterCid = "1003";
        return found;
    };
    constexpr auto kStatus = "/r/p/statusdata.jsp";
    server.hold(kStatus);
    QStringList first;
    QStringList second;
    manager.checkMiguBooksUpdate({shelfBook("6001"), shelfBook("6002"), shelfBook("6003")},
                                 [&](const BookPtr& checked, int) { first << checked->bookID; });
    ASSERT_TRUE(waitWithoutTime([&] { return server.count(kStatus) == 2; }));
    manager.checkMiguBooksUpdate({shelfBook("6004")}, [&](const BookPtr& checked, int) { second << checked->bookID; });
    ASSERT_TRUE(waitWithoutTime([&] { return server.count(kStatus) == 3; })) << "the second check waits for nobody";

    manager.cancelMiguBooksUpdate();
    server.release(kStatus);
    ASSERT_TRUE(waitWithoutTime([&] { return first.size() == 3; })) << "the first check runs on to its last book";
    settle();
    EXPECT_EQ(server.count(kStatus), 4);
    EXPECT_TRUE(second.isEmpty());
}

} // namespace
} // namespace pelio::test
