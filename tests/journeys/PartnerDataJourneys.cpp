#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Platform/System/Reachability.h"
#include "support/AppReader.h"

// What the app does with partner chapters behind the reader's back, and with partner replies it cannot use.
namespace pelio::test::reading {
namespace {

constexpr auto kUpload = "/iosapi/chaptermigu/writecontent";

QVariantMap pendingUploads() {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey("savedUploadChapters").toMap();
}

void launchWithPartner(App& app) {
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
}

BookPtr openPartnerBook(App& app) {
    const BookPtr added = MiguBook::fromWebPage(
        {{"bookId", "5001"}, {"type", "migu"}, {"externalbid", "m100"}, {"status", "1"}, {"bookName", "云间书"}});
    EXPECT_EQ(PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(added), AddBookResult::Added);
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID("5001");
    open(app, book);
    return book;
}

void jumpTo(qint64 cid) {
    for (qint64 index = 0; const ChapterItemPtr chapter = hub().chapterByIndex(index); ++index) {
        if (chapter->chapterID == cid) {
            ASSERT_TRUE(reader().gotoChapter(chapter));
            ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->chapterID == cid);
            waitForPage();
            settle();
            return;
        }
    }
    FAIL() << "no chapter " << cid;
}

void reopen(App& app, const BookPtr& book) {
    reader().goToBookShelf();
    ASSERT_EVENTUALLY(!reader().isShowing());
    step(1s);
    settle();
    open(app, book);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    step(1s);
    settle();
}

// Each opening asks our server again how the partner sells the book, but not within two minutes of its chapter list
// being rebuilt, which brought that word already.
TEST(PartnerDataJourney, AnOpeningAsksForTheBooksInformationUnlessItsChaptersWereJustRebuilt) {
    App app;
    launchWithPartner(app);
    const BookPtr book = openPartnerBook(app);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    ASSERT_TRUE(book->infoVerify);
    ASSERT_TRUE(MiguBook::recheck(*book));
    const int asked = app.server.count("/iosapi/book/info");
    EXPECT_EQ(asked, 1) << "taken over before the catalogue";

    auto partner = *app.server.site()->partner().book("m100");
    partner.name = "云间书（修订本）";
    app.server.site()->partner().addBook(partner);
    reopen(app, book);
    EXPECT_EQ(app.server.count("/iosapi/book/info"), asked);
    EXPECT_EQ(book->bookName, "云间书");

    step(2min);
    reopen(app, book);
    ASSERT_EVENTUALLY(app.server.count("/iosapi/book/info") == asked + 1);
    EXPECT_EVENTUALLY(book->bookName == "云间书（修订本）");
    EXPECT_EVENTUALLY(PLVBookMarkDataManager::sharedInstance().bookModelByID("5001")->bookName == "云间书（修订本）");
    EXPECT_EQ(app.server.count("/r/p/viewdata.jsp"), 0) << "our server's word, not the partner's page";

    // Offline nothing is asked.
    Reachability::simulate(NetworkKind::None);
    reopen(app, book);
    EXPECT_EQ(app.server.count("/iosapi/book/info"), asked + 1);
}

TEST(PartnerDataJourney, ChaptersOurServerLacksGoUpOnceWhenWiFiComes) {
    App app;
    launchWithPartner(app);
    // Our server lacks two chapters; only the free first one will be on the phone.
    app.server.site()->partner().missingOnProductServer["m100"] = {"1001", "1002"};
    Reachability::simulate(NetworkKind::Mobile4G);
    openPartnerBook(app);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    ASSERT_EVENTUALLY(pendingUploads().contains("5001|||m100"));
    EXPECT_EQ(pendingUploads().value("5001|||m100").toStringList(), (QStringList{"1001", "1002"}));

    // Nothing goes up over the phone network, not even at the upload that follows the launch.
    step(1min);
    settle();
    EXPECT_EQ(app.server.count(kUpload), 0);

    // Wi-Fi that drops and comes back while the chapter is going up does not send it twice.
    app.server.hold(kUpload);
    Reachability::simulate(NetworkKind::WiFi);
    ASSERT_EVENTUALLY(app.server.count(kUpload) == 1);
    Reachability::simulate(NetworkKind::Mobile4G);
    Reachability::simulate(NetworkKind::WiFi);
    step(5s);
    settle();
    app.server.release(kUpload);
    ASSERT_EVENTUALLY(!pendingUploads().contains("5001|||m100"));
    ASSERT_EQ(app.server.count(kUpload), 1);
    EXPECT_EQ(app.server.last(kUpload).param("miguChapId"), "1001");
    EXPECT_TRUE(app.server.last(kUpload).param("miguContent").contains("第1章的正文"));

    // Once gone from the list, the chapters are not sent again.
    Reachability::simulate(NetworkKind::Mobile4G);
    Reachability::simulate(NetworkKind::WiFi);
    step(1min);
    settle();
    EXPECT_EQ(app.server.count(kUpload), 1);
}

TEST(PartnerDataJourney, ChaptersLeftOverFromAnEarlierRunGoUpOnceAfterTheLaunch) {
    launches({[] {
                  App app;
                  launchWithPartner(app);
                  app.server.site()->partner().missingOnProductServer["m100"] = {"1001", "1002"};
                  Reachability::simulate(NetworkKind::Mobile4G);
                  openPartnerBook(app);
                  ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
                  ASSERT_EVENTUALLY(pendingUploads().contains("5001|||m100"));
                  EXPECT_EQ(app.server.count(kUpload), 0);
              },
              [] {
                  App app;
                  app.server.site()->partner().missingOnProductServer["m100"] = {"1001", "1002"};
                  launchWithPartner(app);
                  ASSERT_TRUE(pendingUploads().contains("5001|||m100"));
                  // Just past the launch's upload, so that its requests are not timed out by a longer jump.
                  step(21s);
                  settle();
                  ASSERT_EVENTUALLY(!pendingUploads().contains("5001|||m100"));
                  ASSERT_EQ(app.server.count(kUpload), 1);
                  EXPECT_EQ(app.server.last(kUpload).param("miguChapId"), "1001");
              }});
}

TEST(PartnerDataJourney, RepliesThatAreNoChapterPageShowTheFailureAndARetryReads) {
    App app;
    launchWithPartner(app);

    const QString page = "/r/m100/1002/index.htm";
    const struct {
        const char* what;
        server::Response reply;
    } cases[] = {
        {"not JSON", server::Response::html("<html><body>服务繁忙</body></html>")},
        {"a JSON list", server::Response::bytes("[{\"content\":\"正文\"}]", "application/json")},
        {"text that is a number", server::Response::json({{"content", 42}})},
        {"an order link that is no text", server::Response::json({{"orderUrl", 7}, {"showName", "x"}})},
        {"an error status", server::Response::error(502)},
        {"an empty body", server::Response::bytes({}, "application/json")},
    };
    // The reader reads the next chapter ahead a moment after a page shows, so each reply is in place before the
    // chapter beside it is opened: also what is read ahead gets it.
    const auto breakPage = [&](const server::Response& reply) {
        app.server.script(page, {.response = reply, .times = TestServer::kAlways});
    };
    breakPage(std::begin(cases)->reply);
    openPartnerBook(app);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jumpTo(1002);
        EXPECT_TRUE(app.shows("StringReadPageFailedToLoadContent"));
        EXPECT_EQ(app.server.count("/r/u/purchase"), 0);
        if (&c == &cases[0])
            ui::screenshot("partner-chapter-bad-reply");

        // The partner answers properly again: the chapter is offered for sale.
        app.server.clearScripts();
        ASSERT_TRUE(ui::tap(localized("StringRetry")));
        EXPECT_TRUE(ui::waitForView("page.buy"));
        EXPECT_TRUE(hub().readingChapter->previewMode);
        if (&c + 1 != std::end(cases))
            breakPage((&c + 1)->reply);
        jumpTo(1001);
        ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    }
}

TEST(PartnerDataJourney, ACatalogueThatCannotBeReadLeavesTheReaderToRetry) {
    App app;
    launchWithPartner(app);
    // Both roads answer with something that is no catalogue.
    app.server.reply("/iosapi/bookmigu/chapterlist", server::Response::html("<html>忙</html>"), TestServer::kAlways);
    app.server.reply("/r/p/catalogdata.jsp", server::Response::json({{"chapterList", "1001"}}), TestServer::kAlways);
    openPartnerBook(app);
    EXPECT_TRUE(app.shows("StringReadPageFailedToLoadContent"));
    ui::screenshot("partner-catalogue-bad-reply");

    app.server.clearScripts();
    ASSERT_TRUE(ui::tap(localized("StringRetry")));
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
}

} // namespace
} // namespace pelio::test::reading
