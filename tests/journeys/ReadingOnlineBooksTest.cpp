/*
 * Drives the reader through books served by a local test server and checks what is shown, stored
 * and requested. A test prepares the server's library or scripts its answers, launches the app,
 * opens a book and moves by chapter or page. It then reads the reader's place, the page text, the
 * stored record and the request counts. Scripts must be in place before the step that sends the
 * request. Tests built on launches run their blocks as successive app launches, which share stored
 * data but no variables.
 */
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Database/PLVKeyValueStore.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Platform/System/Files.h"
#include "Reader/Root/ChapterNavigator.h"
#include "support/AppPages.h"
#include "support/AppReader.h"

namespace pelio::test::reading {
namespace {

constexpr auto kCatalogue = "/iosapi/book/chapterlist";
constexpr auto kAnyChapter = "/content/chapter_*";

// The first number is the id without its last digit, by integer division: 1001 / 10 is 100, which
// gives /content/chapter_100_1001_*. The closing star leaves the rest of the name open.
QString chapterFile(int chapterID) {
    return QString("/content/chapter_%1_%2_*").arg(chapterID / 10).arg(chapterID);
}

BookPtr shelfBook(const QString& bookID) {
    return PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID);
}

// Copies the record as it stands at the call, so a later check has to call again. The result is
// dereferenced unchecked, so the book must already have a record.
PLVBookReadingInfo record(const QString& bookID) {
    return *PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(bookID);
}

// The index counts from 0 and is not the chapter id: in book 100 index 3 is chapter 1004. A failed
// ASSERT ends this helper but not the test that called it.
void jumpToChapter(qint64 index) {
    ASSERT_TRUE(reader().gotoChapter(hub().chapterByIndex(index)));
    ASSERT_EVENTUALLY(place().first == index);
    waitForPage();
}

// Gives every chapter of the free sample several pages.
void launchWithLongChapters(App& app) {
    // Has to run before the launch, so that the first fetch already gets the long text. With a
    // four-digit id the line has 31 characters, newline included, so 30 repeats make 930.
    for (server::Chapter& chapter : app.server.site()->library().find("100")->chapters)
        chapter.text = QString("这是%1的正文，河面上起了薄雾，对岸的灯一盏一盏亮起来。\n").arg(chapter.id).repeated(30);
    app.launch({.userId = "1007"});
}

TEST(ReadingOnline, FetchesAheadOnceAndOpensAtTheSamePlaceWithoutANetwork) {
    launches({
        [] {
            App app;
            launchWithLongChapters(app);
            open(app, app.addServerBook("100"));
            EXPECT_TRUE(pageText().contains("这是1001的正文"));
            step(1s);
            settle();
            // Opening at 1001 fetches that chapter and the five after it once each; 1007 lies
            // beyond them and must stay at 0.
            for (int chapterID = 1001; chapterID <= 1007; ++chapterID)
                EXPECT_EQ(app.server.count(chapterFile(chapterID)), chapterID <= 1006 ? 1 : 0) << chapterID;

            jumpToChapter(3);
            turnForward();
            ui::screenshot("reader-online");
            scratchFile("page", pageText().toUtf8());
            reader().goBack();
            ui::settle();
            LifeCycle::terminate();
        },
        [] {
            Reachability::simulate(NetworkKind::None);
            App app;
            app.launch();
            // The field currentChapterIndex holds the chapter id here, 1004, while place().first
            // below holds the index, 3.
            EXPECT_EQ(record("100").currentChapterIndex, 1004);
            EXPECT_EQ(record("100").currentOffsetType, 1);
            EXPECT_GT(record("100").currentChapterOffset, 0);

            open(app, shelfBook("100"));
            EXPECT_EQ(place(), Place(3, 1));
            EXPECT_EQ(pageText().toUtf8(), readFile(scratchPath("page")));
            EXPECT_EQ(app.server.count(), 0);
        },
    });
}

TEST(ReadingOnline, AChapterThatFailsKeepsThePlaceUntilARetrySucceeds) {
    App app;
    launchWithLongChapters(app);
    const BookPtr book = app.addServerBook("100");
    // The body breaks off before its closing tags. kAlways keeps this answer for repeated
    // requests, and the hold delays it until the loading notice has been seen.
    app.server.reply(chapterFile(1009), server::Response::bytes("<chapter><content>***", "text/xml"),
                     TestServer::kAlways);
    app.server.hold(chapterFile(1009));

    port<Navigator>().showReaderWithBook(book, ReaderOrigin::Catalog, {1009, 500, 1});
    ASSERT_EVENTUALLY(app.server.count(chapterFile(1009)) > 0);
    step(1s);
    ui::tapAt(screenBounds().center()); // the guide
    step(1s);
    EXPECT_TRUE(ui::isShown(localized("StringReadPageToastLoadingChapter")));
    ui::screenshot("reader-loading");
    app.server.release(chapterFile(1009));
    ASSERT_TRUE(app.shows("StringReadPageFailedToLoadContent"));
    ui::screenshot("reader-retry");
    EXPECT_FALSE(hub().isOfflineChapter(1009));
    EXPECT_EQ(record("100").currentChapterOffset, 500);

    Reachability::simulate(NetworkKind::None);
    ui::tap(localized("StringRetry"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));

    Reachability::simulate(NetworkKind::WiFi);
    // The clear takes the broken answer away, so the retry gets the real chapter. The hold is set
    // after it to keep the loading state on screen.
    app.server.clearScripts();
    app.server.hold(chapterFile(1009));
    ui::tap(localized("StringRetry"));
    // The retry is looked at twice: after 50 ms the button is gone, and after 300 ms in all the
    // delayed loading notice is up.
    step(50ms);
    EXPECT_FALSE(ui::isShown(localized("StringRetry")));
    step(250ms);
    EXPECT_TRUE(ui::isShown(localized("StringReadPageToastLoadingChapter"))) << "the page loads again, 0.2 s on";
    EXPECT_FALSE(ui::isShown(localized("StringToastNotReachableError"))) << "the old notice gives way";
    ui::screenshot("reader-retry-loading");
    app.server.release(chapterFile(1009));
    ASSERT_EVENTUALLY(pageText().contains("这是1009的正文"));
    // Offset 500 lies beyond the first page, so a page above 0 shows that the chapter opened at
    // the kept place.
    EXPECT_EVENTUALLY(place().second > 0);
    EXPECT_FALSE(ui::isShown(localized("StringRetry")));
}

TEST(ReadingOnline, ABookWithoutItsCatalogueOffersARetryAndNoTurns) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("100");
    app.server.fail(kCatalogue, 500, TestServer::kAlways);
    open(app, book);
    ASSERT_TRUE(app.shows("StringReadPageFailedToLoadContent"));
    // There is no chapter to turn in yet. The turn must not move the start, so the retry still
    // opens chapter 1001.
    turnForward();

    app.server.clearScripts();
    ui::tap(localized("StringRetry"));
    ASSERT_EVENTUALLY(hub().readingChapter->pageCount > 0);
    EXPECT_EQ(record("100").currentChapterIndex, 1001);
}

TEST(ReadingOnline, ALateAnswerForAClosedBookChangesNothing) {
    App app;
    app.launch();
    const BookPtr slow = app.addServerBook("100");
    const BookPtr local = app.importBook("渡口.txt", sampleNovel());
    app.server.hold(kCatalogue);
    port<Navigator>().showReaderWithBook(slow, ReaderOrigin::Catalog, {1005});
    step(1s);

    // The local book takes over the reader while the first one's catalogue is held, so the release
    // below answers for a book no longer open.
    open(app, local);
    app.server.release(kCatalogue);
    settle();
    step(1s);
    EXPECT_EQ(hub().readingChapter->bookID, local->bookID);
    EXPECT_EQ(record(local->bookID).currentChapterIndex, 0);
    EXPECT_EQ(app.server.count(kAnyChapter), 0);
}

TEST(ReadingOnline, AnUnpaidChapterShowsOnlyItsFadedPreview) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    const qint64 pagesRead = hub().readPageCount;

    jumpToChapter(3);
    ui::settle();
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_EQ(hub().readPageCount, pagesRead);
    ui::screenshot("reader-preview");
    // The preview takes up a single page, so one turn leads from index 3 to the first page of
    // index 4.
    turnForward();
    EXPECT_EQ(place(), Place(4, 0));
}

TEST(ReadingOnline, AChapterMarkedAsBoughtByHandStaysLocked) {
    launches({
        [] {
            App app;
            app.launch({.userId = "1007"});
            open(app, app.addServerBook("300"));
            jumpToChapter(4);
            reader().goBack();
            settle();

            // Index 4 is chapter 3005. This is a copy, so setting isBuy changes just the JSON that
            // is written to the user's store for the next launch to read.
            PLVChapterModel forged = *PLVBookReaderDataManager::sharedInstance().getChapterByBookID("300", "3005");
            forged.isBuy = true;
            PLVDBManager::sharedManager().storeForUser("1007").putString(forged.getJsonString(), "3005",
                                                                         "book_300_for_1007");
            LifeCycle::terminate();
        },
        [] {
            App app;
            app.launch();
            open(app, shelfBook("300"));
            EXPECT_FALSE(app.server.received(kCatalogue).value(0).params.contains("chapterNum"));
            EXPECT_EQ(hub().readingChapter->chapterID, 3005);
            EXPECT_TRUE(hub().readingChapter->previewMode);
        },
    });
}

TEST(ReadingOnline, APreviewThatHasBecomeFreeOpensInFull) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    open(app, book);
    jumpToChapter(4);
    ASSERT_TRUE(hub().readingChapter->previewMode);
    reader().goBack();
    ui::settle();

    app.server.site()->library().find("300")->chapters[4].isPaid = false;
    open(app, book);
    // Both parts are needed: the flag alone could clear while the short preview text stays on the
    // page.
    EXPECT_EVENTUALLY(!hub().readingChapter->previewMode && hub().readingChapter->words > 150);
}

// The purchase panel may hear that the chapter is free before the catalogue does, and the chapter then opens whole,
// not as the beginning that the preview cache holds.
TEST(ReadingOnline, AChapterThatThePanelFindsFreeOpensInFullBeforeTheCatalogueKnows) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    open(app, book);
    jumpToChapter(4);
    ASSERT_TRUE(hub().readingChapter->previewMode);
    reader().goBack();
    ui::settle();

    app.server.site()->library().find("300")->chapters[4].isPaid = false;
    // Drops the requests of the first opening, so that the wait below is met by a panel request of
    // the second.
    app.server.clearReceived();
    app.server.hold("/iosapi/book/chapterlist");
    open(app, book);
    ASSERT_TRUE(waitFor([&] { return app.server.count("/iosapi/chapterbatchbuy/index") > 0; }));
    EXPECT_EVENTUALLY(!hub().readingChapter->previewMode && hub().readingChapter->words > 150);
    app.server.release("/iosapi/book/chapterlist");
}

TEST(ReadingOnline, ABookThatIsWithdrawnWhileStoredSaysSo) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("100");
    open(app, book);
    reader().goBack();
    ui::settle();

    app.server.site()->library().find("100")->isHidden = true;
    open(app, book);
    ASSERT_TRUE(app.shows("StringToastKnown"));
    ui::tap(localized("StringToastKnown"));

    // Index 9 is chapter 1010, beyond the six chapters that the first test sees fetched on
    // opening, so it has to come from the server, which now hides the book.
    reader().gotoChapter(hub().chapterByIndex(9));
    EXPECT_EVENTUALLY(place().first == 9 && ui::find("抱歉,该书已下架", reader().view()));
    EXPECT_FALSE(ui::isShown(localized("StringRetry")));
}

TEST(ReadingOnline, ThePageAfterTheEndIsNoPlaceToReturnTo) {
    App app;
    app.launch();
    const struct {
        QString bookID;
        bool curls;
        QString heading;
    } cases[] = {{"100", true, "StringReadPageFinishReadingBook"},
                 {"200", false, "StringReadPageWaitingForMoreChapter"}};
    for (const auto& [bookID, curls, heading] : cases) {
        usePageCurl(curls);
        open(app, app.addServerBook(bookID));
        jumpToChapter(hub().getChapterCount() - 1);
        // A jump lands on page 0, so pageCount - 1 turns reach the last page: three pages take two
        // turns, a single page none.
        turnForward(hub().readingChapter->pageCount - 1);
        const Place end = place();
        const qint64 offset = record(bookID).currentChapterOffset;

        turnForward(2);
        EXPECT_TRUE(ui::isShown(localized(heading)));
        ASSERT_TRUE(ui::waitForView("web.page"));
        EXPECT_EQ(page::current()->url().fragment(), "!/bid/" + bookID + "/isnt/0/ios/0");
        page::screenshot("reader-end-of-" + bookID);
        // A drag to the right turns back. It starts on the web page, which must not keep the
        // gesture from the reader.
        ui::drag({60, 600}, {300, 600}); // over the web page
        ui::settle();
        EXPECT_EQ(place(), end);

        turnForward();
        EXPECT_TRUE(reader().isLastChapterRecommendPage());
        reader().goToBookShelf();
        ui::settle();
        EXPECT_EQ(record(bookID).currentChapterOffset, offset);
        EXPECT_EQ(record(bookID).readingProgress, 1);
    }
}

TEST(ReadingOnline, TheChapterControlsJumpRestAndReturn) {
    App app;
    {
        const auto site = app.server.site();
        server::Book& book = *site->library().find("100");
        while (book.chapters.size() < 120)
            book.appendChapter(QString("第%1章 远行").arg(book.chapters.size() + 1), "路还很长。");
    }
    app.launch();
    open(app, app.addServerBook("100"));
    ChapterNavigator& navigator = reader().chapterNavigator();

    navigator.performActionForLastChapterButton();
    EXPECT_TRUE(app.shows("StringReadPageIsFirstChapter"));
    // Two presses 200 ms apart move one chapter, from index 0 to 1 and not to 2.
    navigator.performActionForNextChapterButton();
    step(200ms);
    navigator.performActionForNextChapterButton();
    step(1s);
    EXPECT_EQ(place().first, 1);

    // A drag is touch down, change and end, in that order. Half of the last index, 119, is 59.5
    // and lands on 60.
    for (const auto& [value, index] : {std::pair(0.5, 60), std::pair(1.0, 119)}) {
        navigator.performActionForReadingProgressSliderTouchDown();
        navigator.performActionForReadingProgressSliderChanged(value);
        navigator.readingProgressSliderEnd();
        EXPECT_EVENTUALLY(place().first == index);
    }
    navigator.performActionForNextChapterButton();
    EXPECT_TRUE(app.shows("StringReadPageIsLastChapter"));
    // Returns to where the latest drag began, index 60, and not to index 1, where the first drag
    // began.
    navigator.performActionForprogressChapterReturnButton();
    EXPECT_EVENTUALLY(place().first == 60);
}

} // namespace
} // namespace pelio::test::reading
