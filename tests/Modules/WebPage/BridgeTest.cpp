/*
 * Calls the script bridge directly with a method name and JSON text, then checks the answer, the
 * screens opened and the scripts sent back. The fixture launches the app and pushes a page that
 * records those scripts, so a test starts with two screens: the root and that page. Some tests
 * connect their own reader or catalogue through a port. Calls can leave work behind, so a test
 * pumps, steps or settles before it looks at such results.
 */
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/WebPage/Books/CatalogScreens.h"
#include "Modules/WebPage/Bridge/PLVJSExportManager.h"
#include "Modules/WebPage/PLVBookBaseWebViewController.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Toast/PLVBookProgressHUD.h"
#include "support/AppHarness.h"

// The bridge's methods as a book page gets them, without a web engine.
namespace pelio {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

class RecordingPage : public PLVBookBaseWebViewController {
public:
    void stateCallback(const QString& script) override { scripts.push_back(script.toStdString()); }

    std::vector<std::string> scripts;
};

class Bridge : public testing::Test {
protected:
    void SetUp() override {
        app.launch();
        navigation = port<Navigator>().mainNavViewController();
        navigation->pushViewController(page, false);
    }

    QJsonValue call(const QString& method, const QJsonObject& argument) {
        return PLVJSExportManager::sharedInstance().call(*page, method, toJsonText(argument));
    }

    static QJsonObject bookRecord(const QString& bookId) {
        return {{"type", "pelio"}, {"readTo", "1"}, {"bookId", bookId}, {"bookName", "书"}, {"author", "人"},
                {"imgUrl", "x"},   {"cId", "1001"}, {"cName", "一"},    {"status", "2"}};
    }

    static ReadingInfoPtr newRecord(const QString& bookId) {
        return PLVBookReaderDataManager::sharedInstance().makeReadingInfoCurrent(bookId);
    }

    App app;
    // A bare pointer that the fixture never deletes. It is built after the app, as members are
    // made in the order of their declaration.
    RecordingPage* page = new RecordingPage;
    NavigationController* navigation = nullptr;
};

TEST_F(Bridge, AnswersAnArgumentThatDoesNotParseAndDoesNothingElse) {
    // A method absent from this table must answer Undefined, the default that value() supplies
    // below.
    const QMap<QString, QJsonValue> answers{{"readPayBook", false},
                                            {"callAppBuyBook", 0},
                                            {"getPelioBookMark", ""},
                                            {"getDownloadBookInfo", "{}"},
                                            {"callAppChangeDownLoadState", 1},
                                            {"getAppBookMarks", R"({"bookIdList":[]})"},
                                            {"isNeedNotifyNoWifi", R"({"needNotify":"0"})"},
                                            {"getAppChangeTitleSize", R"({"height":84,"width":375})"}};
    for (const QString& method : PLVJSExportManager::methodNames()) {
        if (method == "getAppInfo" || method == "openAppBookStore")
            continue;
        // An array is valid JSON but no object, so it counts as unusable just like empty and
        // broken text.
        for (const char* argument : {"", "[1]", "{broken"}) {
            EXPECT_EQ(PLVJSExportManager::sharedInstance().call(*page, method, argument),
                      answers.value(method, QJsonValue::Undefined))
                << method.toStdString();
        }
    }
    step(1s);
    EXPECT_EQ(app.topScreen(), page);
    EXPECT_FALSE(ui::find<PLVBookProgressHUD>());
}

TEST_F(Bridge, TellsTheProgressOfAShelfBook) {
    EXPECT_EQ(call("getPelioBookMark", {{"bookId", "100"}}), "{}");
    // An empty author must be left out of the answer instead of being sent as an empty string.
    app.addServerBook("100")->bookAuthor.clear();
    const ReadingInfoPtr record = newRecord("100");
    record->currentChapterIndex = 1003;
    // A negative progress reads as 0, and a percentage keeps one decimal at most: 0.1234 is 12.34
    // percent and gives 12.3, while 0.5 gives a plain 50.
    for (const auto& [progress, percent] : {std::pair{-1.f, "0"}, {0.5f, "50"}, {0.1234f, "12.3"}}) {
        record->readingProgress = progress;
        const QJsonObject answer = *parseJsonObject(call("getPelioBookMark", {{"bookId", "100"}}).toString().toUtf8());
        EXPECT_EQ(answer["percent"].toString(), percent);
        EXPECT_EQ(answer["charpterId"].toString(), "1003");
        EXPECT_FALSE(answer.contains("author"));
    }
}

TEST_F(Bridge, OpensOnlyWebAddressesAndOnlyOnceForADoubleTap) {
    const auto open = [&](const QString& url, Duration wait) {
        call("openAppWebPage", {{"webUrl", url}, {"webTitle", "%E6%B4%BB%E5%8A%A8"}});
        const qsizetype screens = navigation->viewControllers().size();
        Reachability::simulate(NetworkKind::None); // keeps the web engine out of it
        step(wait);
        Reachability::simulate(NetworkKind::WiFi);
        return screens;
    };
    EXPECT_EQ(open("file:///etc/passwd", 900ms), 2);
    EXPECT_EQ(open("javascript:alert(1)//http://", 900ms), 2);
    // Address and title come percent-encoded and are decoded before use. The repeat 300 ms after
    // this opening is ignored; the next, 900 ms after the opening, pushes the fourth screen.
    EXPECT_EQ(open("http%3A%2F%2Fexample.test%2F", 300ms), 3);
    EXPECT_EQ(open("http://example.test/", 600ms), 3);
    EXPECT_EQ(open("http://example.test/", 900ms), 4);
    EXPECT_TRUE(ui::isShown("活动"));

    ui::tap("web.action");
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

TEST_F(Bridge, ResumesOnlyInTheChapterOfTheRecord) {
    struct Reader : Navigator {
        std::vector<std::pair<qint64, qint64>> places;
        // While this is false the reader refuses the book, which must leave the next request free
        // to try again.
        bool accepts = false;
        bool showReaderWithBook(const BookPtr&, ReaderOrigin, const ReadingPlace& place,
                                PLVOpenBookAnimationView*) override {
            places.emplace_back(place.chapterID, place.bookmarkPosition);
            return accepts;
        }
    } reader;
    const auto read = [&](const QJsonObject& argument) {
        call("readPayBook", argument);
        pump();
    };
    app.addServerBook("100");
    connectPort<Navigator>(&reader);

    read({{"bookId", "100"}, {"firstCid", "1001"}});
    const ReadingInfoPtr record = newRecord("100");
    record->currentChapterIndex = 1007;
    record->currentChapterOffset = 90;
    // The record is in chapter 1007, so its offset of 90 means nothing in 1003, which opens at 0.
    read({{"bookId", "100"}, {"cId", "1003"}});
    reader.accepts = true;
    // No chapter is asked for by cId, so the record wins over firstCid: 1007 at 90.
    read({{"bookId", "100"}, {"firstCid", "1001"}});
    read({{"bookId", "100"}, {"cId", "1002"}}); // the reader is opening already
    EXPECT_THAT(reader.places, ElementsAre(std::pair(1001, 0), std::pair(1003, 0), std::pair(1007, 90)));
}

TEST_F(Bridge, AddsOnlySoundRecordsToTheShelf) {
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    QJsonObject incomplete = bookRecord("1");
    incomplete["readTo"] = "";
    call("addAppBookMark", incomplete);
    EXPECT_TRUE(app.shows("StringAddBookFaildAlert"));
    EXPECT_TRUE(page->scripts.empty());

    QJsonObject strange = bookRecord("2");
    strange["type"] = "comic";
    // The unknown type is answered with status 0, the id that looks like a path with 2, and book
    // 100 with 1 both times, though the shelf holds it once.
    for (const QJsonObject& record : {strange, bookRecord("../x"), bookRecord("100"), bookRecord("100")}) {
        call("addAppBookMark", record);
        step(600ms);
    }
    // Book 100 already fills a shelf of one, so 200 is neither added nor answered: these five
    // calls give four scripts.
    shelf.setBookMarksMaxCount(1);
    call("addAppBookMark", bookRecord("200"));
    step(600ms);

    EXPECT_EQ(shelf.onlineBookIDArray(), QStringList{"100"});
    EXPECT_THAT(page->scripts, ElementsAre(R"(bookstore.bookCover().addedAppBookMark({"status":"0"});)",
                                           HasSubstr(R"("../x","status":"2")"), HasSubstr(R"("100","status":"1")"),
                                           HasSubstr(R"("100","status":"1")")));
}

TEST_F(Bridge, ShowsACatalogueUnlessTheUserHasMovedOnOrItNeverComes) {
    struct Catalogs : CatalogScreens {
        std::vector<qint64> chapterCounts;
        ViewController* makeCatalogViewController(const BookPtr& book) override {
            chapterCounts.push_back(book->catalog().chapterIds().size());
            return new PLVUIViewController;
        }
    } catalogs;
    connectPort<CatalogScreens>(&catalogs);
    const QString path = "/iosapi/book/chapterlist";

    app.server.fail(path, 500, TestServer::kAlways);
    call("openAppBookCatalog", {{"bookId", "100"}});
    EXPECT_TRUE(app.shows("StringToastLoadingError"));
    app.server.clearScripts();

    app.server.hold(path);
    call("openAppBookCatalog", {{"bookId", "100"}});
    // When the held answer takes this long the user sees an error; the answer released afterwards
    // must not open a screen.
    step(30500ms);
    EXPECT_TRUE(ui::isShown(localized("StringToastNotReachableError")));
    app.server.release(path);
    settle();

    call("openAppBookCatalog", {{"bookId", "100"}});
    // Posted before the answer is handled, so no catalogue opens for this call.
    kCancelCatalog.post();
    settle();
    EXPECT_TRUE(catalogs.chapterCounts.empty());

    // The failed request for 200 must not block the next one. The single count of 10 shows that
    // only the last call got as far as making a screen.
    Reachability::simulate(NetworkKind::None);
    call("openAppBookCatalog", {{"bookId", "200"}});
    Reachability::simulate(NetworkKind::WiFi);
    call("openAppBookCatalog", {{"bookId", "100"}});
    EXPECT_EVENTUALLY(app.topScreen() != page);
    EXPECT_THAT(catalogs.chapterCounts, ElementsAre(10));
}

} // namespace
} // namespace pelio
