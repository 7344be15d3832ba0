/*
 * Follows readers through the store, where web pages sit inside native screens, so a test acts on
 * both sides: page:: calls for the page's elements and ui:: calls for native buttons, bars and
 * panels. Books and purchases come from the test server, which can also fail, hold or stop. The
 * paths go from the store's home to a cover, and on to the shelf, a download, the reader or the
 * share panel. Changes on one side are awaited on the other, because the two do not update in the
 * same step. Screen size and language are set before the app launches.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/Social/Social.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/WebPage/PLVBookCoverTitleView.h"
#include "Platform/System/Device.h"
#include "Platform/System/SystemEvents.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/AppLinks.h"
#include "support/AppPages.h"

namespace pelio {
namespace {

using namespace test;

PLVBookMarkDataManager& shelf() {
    return PLVBookMarkDataManager::sharedInstance();
}

// Gives an empty string when there is no such button, so a comparison can be polled while the
// screen is still coming up.
QString titleOf(const QString& name) {
    auto* button = ui::find<Button>(name);
    return button ? button->currentTitle() : QString();
}

// The native screen appears before its content, so the page's header is awaited second. A cover
// that is already on top satisfies the first wait, so leave an old one before opening the next.
bool openCover(App& app, const QString& bookID) {
    port<Navigator>().GotoBookCoverWithBid(bookID, false);
    return waitFor([&] { return app.topScreen<PLVBookCoverViewController>() != nullptr; }) && page::waitFor("header");
}

TEST(BookStoreJourney, FindsABookAddsItAndReadsIt) {
    App app;
    app.launch();
    // The store must not load anything until its tab is opened.
    EXPECT_EQ(app.server.count("/store/*"), 0);
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#free-100"));
    page::screenshot("store-home");

    // A drag scrolls, and opens nothing.
    ui::drag({200, 520}, {200, 320});
    // The finger moves 200 points, from 520 up to 320; more than 150 of them must arrive as
    // scrolling.
    EXPECT_TRUE(page::waitUntil("scrollY > 150"));
    page::screenshot("store-home-scrolled");
    EXPECT_FALSE(app.topScreen<PLVBookCoverViewController>());

    page::tap("#all-100");
    ASSERT_TRUE(page::waitFor("header"));
    ASSERT_TRUE(ui::isShown("cover.bar"));
    auto* cover = app.topScreen<PLVBookCoverViewController>();
    EXPECT_TRUE(cover->urlString().endsWith("#!/bid/100/"));
    // The bar ends at 619 + 48 = 667, the bottom of the screen, and takes the full width of 375.
    EXPECT_EQ(ui::find("cover.bar")->screenFrame(), QRectF(0, 619, 375, 48));
    EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Light);
    page::screenshot("store-cover");

    page::evaluate("scrollTo(0, 43)");
    // The native title follows the page's scrolling a moment later, so its first change is awaited
    // before the value is measured. At 43 it should be half faded in.
    EXPECT_TRUE(waitWithoutTime([&] { return cover->commonTitleView()->titleLabel()->alpha() > 0; }));
    EXPECT_NEAR(cover->commonTitleView()->titleLabel()->alpha(), 0.5, 0.01);
    page::evaluate("scrollTo(0, 2000)");
    page::screenshot("store-cover-scrolled");

    ui::tap("cover.add");
    // The tap is on a native button, but the page must learn of it as well: it keeps the shelf
    // state in its body's data.
    EXPECT_TRUE(page::waitUntil("document.body.dataset.shelfStatus === '1'"));
    EXPECT_EQ(titleOf("cover.add"), localized("StringBookCoverAddBookmarked"));
    EXPECT_EQ(ui::find("cover.add")->alpha(), 0.5);
    EXPECT_TRUE(shelf().isBookIDExist("100"));

    // Found by its title because the title is what changes: after the reader closes, the button
    // offers to continue.
    ui::tap(localized("StringBookCoverStartRead"));
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    settle();
    step(1s);
    ui::tapAt({360, 330});
    step(1s);
    app.topScreen<NVKRootViewController>()->goBack();
    ASSERT_TRUE(app.shows("StringBookCoverContinueRead"));
    // The place is recorded under the book's id when the reader is left, here in chapter 1001.
    EXPECT_EQ(PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID("100")->currentChapterIndex, 1001);
    EXPECT_EVENTUALLY(app.analyticsEvents(10004).size() == 1 && app.analyticsEvents(30002).size() == 1);

    ui::tap("web.back");
    EXPECT_TRUE(page::waitFor("#all-100"));
    // Coming back shows the page that was kept. A second request would mean that it was loaded
    // again.
    EXPECT_EQ(app.server.count("/store/home"), 1);
}

TEST(BookStoreJourney, ShowsTheErrorViewUntilThePageComes) {
    App app;
    // Set before the launch, so that the very first load of the home page fails.
    app.server.fail("/store/home", 503);
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(app.shows("StringRetry"));
    page::screenshot("store-error");

    app.server.hold("/store/home");
    ui::tap(localized("StringRetry"));
    // The second request must be waiting on the server before the clock is moved, since the time
    // limit is measured from there.
    ASSERT_TRUE(waitWithoutTime([&] { return app.server.count("/store/home") == 2; }));
    // The limit lies between 29 and 30.5 seconds: after 29 the loading toast is still shown, and
    // 1.5 seconds later the error view has replaced it.
    step(29s);
    EXPECT_FALSE(ui::isShown("web.error"));
    EXPECT_TRUE(ui::isShown(localized("StringToastLoading")));
    step(1500ms);
    EXPECT_TRUE(ui::isShown("web.error"));

    app.server.release("/store/home");
    ui::tap(localized("StringRetry"));
    EXPECT_TRUE(page::waitFor("#all-100"));
    EXPECT_FALSE(ui::isShown("web.error"));

    app.server.stop();
    // Changed preferences make the store load again. With the server stopped this must end in the
    // error view, even though a page was showing.
    kUserPreferDidChanged.post();
    EXPECT_TRUE(app.shows("StringRetry"));
}

TEST(BookStoreJourney, ReadsAfterAFailedTryAndEndsOnTheLastPage) {
    App app;
    app.launch();
    ASSERT_TRUE(openCover(app, "500"));
    Reachability::simulate(NetworkKind::None);
    ui::tap("cover.read");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));

    Reachability::simulate(NetworkKind::WiFi);
    settle();
    // The book's information fails until the scripts are cleared. The failed try must not keep the
    // chapter tapped below from opening.
    app.server.fail("/iosapi/book/info", 500, TestServer::kAlways);
    ui::tap("cover.read");
    settle();
    app.server.clearScripts();
    // Taken from the server's library, so that the test follows the book's data when chapters are
    // added.
    const QString lastChapter = app.server.site()->library().find("500")->chapters.last().id;
    page::tap("#chapter-" + lastChapter);
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());

    // Ten turns are the upper bound, which keeps the test from running forever if the last page
    // never comes. The pauses let one turn finish before the next tap.
    for (int turns = 0; turns < 10 && !ui::isShown(localized("StringReadPageFinishReadingBook")); ++turns) {
        settle();
        step(1s);
        ui::tapAt({360, 100});
        settle();
        step(1s);
    }
    ASSERT_TRUE(page::waitFor("#next-100"));
    // The web page inside the reader must be asked about the book just finished, not another one.
    EXPECT_EQ(page::current()->url().fragment(), "!/bid/500/isnt/0/ios/0");
    page::screenshot("reader-last-page");
    page::tap("#next-100");
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_EQ(app.topScreen<PLVBookCoverViewController>()->bussinessBookID(), "100");

    // Reading on from there takes the first book's reader away, with its place kept.
    page::tap("#chapter-1002");
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    settle();
    step(1s);
    auto& records = PLVBookReaderDataManager::sharedInstance();
    EXPECT_EQ(records.currentBookModel()->bookID, "100");
    // The chapter id is a string and the stored index a number, hence the conversion.
    EXPECT_EQ(QString::number(records.getBookReadingInfoByBookID("500")->currentChapterIndex), lastChapter);
    // Counts the readers on the whole stack, since an old one could lie hidden under the covers.
    EXPECT_EQ(std::ranges::count_if(port<Navigator>().mainNavViewController()->viewControllers(),
                                    [](auto* screen) { return dynamic_cast<NVKRootViewController*>(screen); }),
              1);
}

TEST(BookStoreJourney, DownloadsAPreviewOnASmallEnglishScreen) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-300"));
    page::screenshot("store-home-small");
    // A name too long for its tile takes a second line before it is cut, and the authors under a strip stay in line.
    EXPECT_TRUE(page::waitUntil(
        "[...document.querySelectorAll('.tile h3')].every(name => name.scrollWidth <= name.clientWidth && "
        "(name.scrollHeight <= name.clientHeight || name.clientHeight >= 2 * "
        "parseFloat(getComputedStyle(name).lineHeight) - 1))"));
    // Collects the distinct top edges of the authors in a strip. One value means one line, and a
    // strip without authors, having none, passes too.
    EXPECT_TRUE(
        page::waitUntil("[...document.querySelectorAll('.strip')].every(strip => new Set([...strip.querySelectorAll("
                        "'.tile p')].map(author => author.getBoundingClientRect().top)).size <= 1)"));
    // Every author's name is whole beside the tags, which move under it where the row is too narrow for both.
    page::evaluate("document.querySelector('#all-300').scrollIntoView()");
    // An element whose scrollWidth exceeds its clientWidth has text that is cut off.
    EXPECT_TRUE(page::waitUntil("[...document.querySelectorAll('.facts .author')].every("
                                "name => name.scrollWidth <= name.clientWidth)"));
    page::screenshot("store-list-small");
    page::evaluate("scrollTo(0, 0)");
    page::tap("#all-300");
    ASSERT_TRUE(page::waitFor("header"));
    page::screenshot("store-cover-small");
    // However narrow the facts under the title are, each dot between them stays on the line of the fact before it.
    EXPECT_EQ(page::evaluate("(() => { const line = document.querySelector('header .traits'), wrong = [];"
                             "for (let width = 60; width <= 240; width += 2) {"
                             "  line.style.width = width + 'px';"
                             "  for (const node of line.childNodes) {"
                             "    if (node.nodeType !== Node.TEXT_NODE) continue;"
                             "    const dot = document.createRange(), at = node.data.indexOf('\\u00b7');"
                             "    dot.setStart(node, at); dot.setEnd(node, at + 1);"
                             "    const before = node.previousSibling.getBoundingClientRect();"
                             "    if (Math.abs(dot.getBoundingClientRect().top - before.top) > 1) wrong.push(width);"
                             "  }"
                             "}"
                             "line.style.width = ''; return wrong.join(' '); })()")
                  .toString(),
              QString());

    Reachability::simulate(NetworkKind::Mobile4G);
    // On mobile data the download asks first. Cancelling must not leave the book on the shelf.
    ui::tap("cover.download");
    ui::tap(localized("StringCancelDownload"));
    settle();
    EXPECT_FALSE(shelf().isBookIDExist("300"));

    // A book that is marked as downloading but has no task can still be downloaded, also after a failure.
    app.addServerBook("300")->setOfflineStatus(OfflineStatus::PreviewDownloading);
    Reachability::simulate(NetworkKind::WiFi);
    // WiFi is back, so no question comes between, and the missing package leads to the button for
    // another try.
    app.server.fail("/content/package/*", 404, TestServer::kAlways);
    ui::tap("cover.download");
    ASSERT_TRUE(app.shows("StringBookCoverDownloadAgain"));

    // With too little room on the disk the tap must change nothing, and the button still offers
    // another try.
    Device::simulateFreeDiskSpace(1000);
    ui::tap("cover.download");
    EXPECT_EQ(titleOf("cover.download"), localized("StringBookCoverDownloadAgain"));

    // Both obstacles are lifted, the disk limit and the failing package, before the try that has
    // to succeed.
    Device::simulateFreeDiskSpace({});
    app.server.clearScripts();
    ui::tap("cover.download");
    ASSERT_TRUE(app.shows("StringBookCoverDownloaded"));
    // Nothing of this book was bought, so only the preview may be stored.
    EXPECT_EQ(shelf().bookModelByID("300")->getOfflineStatus(), OfflineStatus::PreviewStored);
}

// A book sold by chapter that the reader bought, whole or every chapter for sale one by one, is no sample: its page
// downloads all of it.
class BoughtBookSoldByChapter : public testing::TestWithParam<bool> {};

// The parameter chooses between buying the book at once and buying its chapters. Both ways must
// end with the full download on the button and the whole book stored.
TEST_P(BoughtBookSoldByChapter, DownloadsWhole) {
    setLanguage(Language::English);
    App app;
    app.launch();
    if (GetParam()) {
        // Purchases are booked to a user id, so they count only if the app runs as user 9001.
        app.server.site()->purchases().addBook("9001", "300");
    } else {
        // Gathers the chapters that cost something; the free ones need no purchase.
        QStringList paid;
        for (const server::Chapter& chapter : app.server.site()->library().find("300")->chapters)
            if (chapter.isPaid)
                paid << chapter.id;
        // All but the last: still a sample.
        app.server.site()->purchases().addChapters("9001", "300", paid.mid(0, paid.size() - 1));
        app.tapTab(RootTab::BookStore);
        ASSERT_TRUE(page::waitFor("#all-300"));
        page::tap("#all-300");
        ASSERT_TRUE(ui::waitForView("cover.download"));
        // With one paid chapter missing the button must still offer the sample.
        ASSERT_EVENTUALLY(titleOf("cover.download") == localized("StringBookCoverDownloadTry"));
        // Leaves the cover, so that opening it again brings up the new state of the purchases.
        ui::pressKey(Qt::Key_Escape);
        settle();
        // The full list repeats chapters that were added above; the last one is what makes the
        // book complete.
        app.server.site()->purchases().addChapters("9001", "300", paid);
    }
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-300"));
    page::tap("#all-300");
    ASSERT_TRUE(page::waitFor("header"));
    ASSERT_TRUE(ui::waitForView("cover.download"));
    EXPECT_EVENTUALLY(titleOf("cover.download") == localized("StringBookCoverDownloadFull"));
    page::screenshot("store-cover-bought-en");

    ui::tap("cover.download");
    ASSERT_TRUE(app.shows("StringBookCoverDownloaded"));
    // The toast looks the same for a sample, so the stored status is what tells the two apart.
    EXPECT_EQ(shelf().bookModelByID("300")->getOfflineStatus(), OfflineStatus::WholeStored);
}

// The names replace the numbers in the test's output. GoogleTest accepts letters, digits and
// underscores in them, so no spaces.
INSTANTIATE_TEST_SUITE_P(BookStoreJourney, BoughtBookSoldByChapter, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BoughtWhole" : "EveryChapterBought";
                         });

// On the narrow phones the first screen of every book's page ends below the heading of its contents, in both
// languages and whatever the lengths of the book's title and blurb, and the lower header still holds all its lines.
// No heading is cut in half by the bar.
class NarrowCoverPage : public testing::TestWithParam<std::pair<int, Language>> {};

// Opens the cover of each book in the server's library and measures the page in its own
// coordinates, with the book's id in the messages to tell which one failed.
TEST_P(NarrowCoverPage, ShowsTheContentsHeadingWholeAboveTheBar) {
    const auto [height, language] = GetParam();
    Device::setProfile({.screenSize = {320, height}});
    setLanguage(language);
    App app;
    app.launch();
    for (const server::Book& book : app.server.site()->library().books()) {
        const std::string id = book.id.toStdString();
        ASSERT_TRUE(openCover(app, book.id)) << id;
        ASSERT_EVENTUALLY(ui::isShown("cover.bar"));
        // The page must end exactly where the bar begins. Otherwise innerHeight, used by the
        // checks below, would include a part hidden behind the bar.
        EXPECT_EQ(page::current()->screenFrame().bottom(), ui::find("cover.bar")->screenFrame().top()) << id;
        // A book of the membership offers it first, which may take the contents below the first screen.
        EXPECT_TRUE(page::waitUntil("document.querySelector('.membership') || document.querySelector('#catalog')"
                                    ".parentElement.getBoundingClientRect().bottom <= innerHeight"))
            << id;
        // A heading may end above the lower edge or start below it. With an edge at 400, one from
        // 390 to 410 fails.
        EXPECT_TRUE(page::waitUntil("[...document.querySelectorAll('h2')].every(heading => { const box = "
                                    "heading.getBoundingClientRect(); return box.bottom <= innerHeight || "
                                    "box.top >= innerHeight; })"))
            << id;
        // The block of facts must lie inside the header, neither above the screen nor past the
        // header's lower edge.
        EXPECT_TRUE(page::waitUntil("(() => { const about = document.querySelector('header .about')"
                                    ".getBoundingClientRect(); return about.top >= 0 && about.bottom <= "
                                    "document.querySelector('header').getBoundingClientRect().bottom; })()"))
            << id;
        if (book.id == "700")
            page::screenshot(
                QString("store-cover-320x%1-%2").arg(height).arg(language == Language::English ? "en" : "zh"));
        // Without going back, the wait in openCover would be met by this cover and the next book
        // measured on the wrong page.
        app.topScreen()->navigationController()->popViewController(false);
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(BookStoreJourney, NarrowCoverPage,
                         testing::Values(std::pair{480, Language::Chinese}, std::pair{480, Language::English},
                                         std::pair{568, Language::English}));

// The server's own texts follow the app's language: the shelf's notice, the store's books and what it says of them.
TEST(BookStoreJourney, InEnglishTheShelfNoticeAndTheStoresBooksReadInEnglish) {
    // Comes before the launch because the app's first request already carries the language in its
    // header.
    setLanguage(Language::English);
    App app;
    app.launch();
    ASSERT_EVENTUALLY(ui::findContaining("Books on your shelf keep the next chapters") != nullptr);
    EXPECT_EQ(app.server.last("/api/appinit").headers.value("accept-language"), "en");
    step(1s);
    ui::screenshot("shelf-notice-en");

    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-300"));
    const QString home = page::evaluate("document.body.innerText").toString();
    EXPECT_TRUE(home.contains("The Clock Shop on Plane Tree Lane") && home.contains("Mystery")) << home.toStdString();
    page::screenshot("store-home-en");
    page::tap("#all-300");
    ASSERT_TRUE(page::waitFor("header"));
    // The cover is a page of its own and must use the same language as the list that led to it.
    EXPECT_EQ(page::evaluate("document.querySelector('h1').textContent").toString(),
              "The Clock Shop on Plane Tree Lane");
    EXPECT_TRUE(
        page::evaluate("document.querySelector('.blurb').textContent").toString().startsWith("Every afternoon"));
    page::screenshot("store-cover-en");

    // The shelf keeps the name that the reader saw.
    ui::tap("cover.add");
    ASSERT_EVENTUALLY(shelf().isBookIDExist("300"));
    EXPECT_EQ(shelf().bookModelByID("300")->bookName, "The Clock Shop on Plane Tree Lane");
}

TEST(BookStoreJourney, SearchesTwiceAndCancels) {
    App app;
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-100"));
    ui::tap("store.search");
    ASSERT_TRUE(ui::waitForView("store.cancel"));
    // Blanks alone are no search word: an alert comes up and no results are loaded.
    ui::type("  ");
    ui::pressKey(Qt::Key_Return);
    EXPECT_TRUE(app.shows("StringBookStoreSearchNoWordAlert"));
    step(3s);

    ui::type("科幻");
    ui::pressKey(Qt::Key_Return);
    ASSERT_TRUE(page::waitFor("#search-200"));
    page::screenshot("store-results");

    // Only the fragment differs this time.
    ui::tap("store.search");
    step(1s);
    ui::type("x");
    ui::pressKey(Qt::Key_Return);
    ASSERT_TRUE(page::waitFor(".notice"));
    page::screenshot("store-no-results");

    ui::tap("store.cancel");
    // Cancelling leaves the results and brings back the store's home page.
    EXPECT_TRUE(page::waitFor("#all-100"));
    // Two searches were made, one with results and one without, yet each of these events is
    // expected once.
    EXPECT_EVENTUALLY(app.analyticsEvents(20002).size() == 1);
    EXPECT_EQ(app.analyticsEvents(20001).size(), 1);
}

TEST(BookStoreJourney, ALinkFromOutsideLeavesOneCoverOnTheStoreTab) {
    App app;
    app.launch();
    ASSERT_TRUE(openCover(app, "100"));
    const auto& screens = port<Navigator>().mainNavViewController()->viewControllers();
    // Empty while something other than a cover is on top, so the waits below simply go on.
    const auto address = [&] {
        auto* cover = app.topScreen<PLVBookCoverViewController>();
        return cover ? cover->urlString() : QString();
    };

    // The parameters are JSON in percent encoding and read {"bookid":"123"} when decoded.
    SystemEvents::kOpenLink.post("vadavizudid://internal?module=bookstore&action=openbookcover"
                                 "&params=%7B%22bookid%22:%22123%22%7D&minver=2.5.0.0");
    ASSERT_EVENTUALLY(address().endsWith("#!/bid/123/"));
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookStore);
    // Two screens are the root and one cover: the cover of book 100 that was open before must be
    // gone.
    EXPECT_EQ(screens.size(), 2);

    // An id from outside may hold characters that have a meaning in the address. Here "/" must
    // become %2F and "#" %23, so that the id stays one part of the path.
    SystemEvents::kOpenLink.post(makeAppLink("bookstore", "openbookcover", {{"bookid", "1/isnt/#"}}));
    EXPECT_EVENTUALLY(address().endsWith("#!/bid/1%2Fisnt%2F%23/"));
}

// A channel counts if its view exists and is also visible. The result keeps the order of this
// list, whatever the layout, so it can be compared directly.
QStringList shownChannels() {
    QStringList shown;
    for (const char* name : {"share.wechatfriends", "share.wechatmsg", "share.qzone", "share.weibo"}) {
        if (View* channel = ui::find(name); channel && ui::isShown(channel))
            shown << name;
    }
    return shown;
}

TEST(BookStoreJourney, SharesABookWithTheClientsThatAreThere) {
    App app;
    app.launch();
    ASSERT_TRUE(openCover(app, "300"));
    const QString description = app.server.site()->library().find("300")->description;

    // Two quick taps are both counted, and bring one panel a moment later.
    View* share = ui::find("web.action");
    ASSERT_TRUE(share);
    // The button's position is read once the screen is at rest, and both taps then use the same
    // point.
    ui::settle();
    const QPointF button = share->screenFrame().center();
    ui::tapAt(button);
    step(50ms);
    ui::tapAt(button);
    step(50ms);
    // About a tenth of a second after the first tap the panel must not be there yet; it is awaited
    // next.
    EXPECT_FALSE(ui::find("share.panel"));
    ASSERT_TRUE(ui::waitForView("share.panel"));
    ui::settle();
    // Both taps are recorded as events, but they must share one panel.
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "share.panel"; }).size(), 1);
    EXPECT_EQ(app.analyticsEvents(40018).size(), 2);
    EXPECT_EQ(shownChannels().size(), 4);
    page::screenshot("store-share");

    // The moments get the title in brackets and the description after it, and no content of their own.
    ui::tap("share.wechatfriends");
    // The two line breaks at the end belong to the comparison: they show where the content would
    // stand if there were any.
    const QString moments = "《梧桐巷钟表铺》 " + description + "\n\n";
    ASSERT_EVENTUALLY(!ui::findAll([&](View* view) {
                           const auto* label = dynamic_cast<Label*>(view);
                           return label && label->text().startsWith(moments) && ui::isShown(label);
                       }).isEmpty());
    // The stand-in says that it is the sandbox, and the share is made once the sandbox has it.
    const QString wechat = localized("StringSocialWeChat");
    EXPECT_TRUE(ui::isShown(localized("StringSocialShareTitle").arg(localized("StringSocialSandboxName").arg(wechat))));
    ui::settle();
    page::screenshot("store-share-sandbox");
    ui::tap(localized("StringSocialShareSend"));
    ASSERT_TRUE(app.shows("StringShareSuccess"));
    // A success toast alone would not prove that the share arrived, so the sandbox is asked for
    // its request as well.
    ASSERT_EQ(app.server.count("/sandbox/wechat/share"), 1);
    EXPECT_TRUE(QString::fromUtf8(app.server.last("/sandbox/wechat/share").body).contains("梧桐巷钟表铺"));
    EXPECT_EQ(app.analyticsEvents(40014).size(), 1);

    // A sandbox that does not take the share makes it fail.
    app.server.fail("/sandbox/qq/share");
    ui::settle();
    // The panel is still open after the first share and is used again without tapping the share
    // button.
    ui::tap("share.qzone");
    ASSERT_TRUE(ui::waitForView(localized("StringSocialShareSend")));
    ui::tap(localized("StringSocialShareSend"));
    EXPECT_TRUE(app.shows("StringShareFail"));
    EXPECT_EQ(app.analyticsEvents(40011).size(), 1);
    ui::tap("share.close");
    ui::settle();
    EXPECT_EQ(app.analyticsEvents(40019).size(), 1);

    // Where the programs are not there, as on a desktop without them, only Weibo is offered, and it fails.
    auto& settings = PLVAppSettings::sharedInstance();
    // The settings change while the app is running, so the panel opened next must go by the
    // current values.
    for (const char* key : {"weChatApiHost", "qqApiHost", "weiboApiHost", "weiboRedirectURL"})
        settings.setConfigValue(key, "");
    step(3s);
    ui::tap("web.action");
    ASSERT_TRUE(ui::waitForView("share.panel"));
    ui::settle();
    // Compares the whole list, so a channel too many fails as well as a missing one.
    EXPECT_EQ(shownChannels(), QStringList{"share.weibo"});
    ui::screenshot("store-share-weibo-only");
    ui::tap("share.weibo");
    EXPECT_TRUE(app.shows("StringShareFail"));
    // The failure must come at once: no sandbox screen to confirm on, and no request to the
    // server.
    EXPECT_FALSE(ui::isShown(localized("StringSocialShareSend")));
    EXPECT_EQ(app.server.count("/sandbox/weibo/share"), 0);
}

} // namespace
} // namespace pelio
