/*
 * Plays whole sessions on the book shelf: the tests start the app against a test server, change
 * the shelf through touches, the shared data managers or the server's library, and then check
 * views, stored files and received requests. The helpers write books and reading records with the
 * clock moved on by a second, then post kShelfBooksRefresh so that the view reads them again. Time
 * passes through step() and the waiting macros, so the durations in the tests are part of what is
 * checked. Tests about stored data use launches(), whose later runs start from what earlier ones
 * left.
 */
#include "CommonLibs/Database/SqliteConnection.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Log.h"
#include "Platform/Ui/ActionSheet.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Shared/Badges/PLVSimpleBadgeView.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "Shared/Pop/PLVTitleAnimatedView.h"
#include "Shared/Refresh/PLVRefreshHeaderView.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "support/AppReader.h"
#include "support/CoreBooks.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

namespace pelio::test {
namespace {

const QString kSyncPath = "/api/pelioios/act/";
const QString kCheckPath = "/iosapi/book/checkup";

// Looks the view up at each call, so no reference outlives the App it came from. The result of the
// find is used unchecked: the shelf has to exist before this is called.
ShelfView& shelf() {
    return *ui::find<ShelfView>();
}

// Refreshes and synchronisations report in this title, so many tests wait on it to learn that an
// operation has ended.
QString title() {
    return shelf().naviBar()->naviTitleView()->title();
}

// Lists the books with a cell in sight, in the order of the visible cells; cells of another class
// fail the cast and are left out. The book in the strip above appears here only if the grid shows
// it too.
QStringList gridIds() {
    QStringList ids;
    for (Cell* cell : shelf().grid()->visibleCells()) {
        if (const auto* item = dynamic_cast<PLVBookItemView*>(cell))
            ids << item->bookDataSource()->bookID;
    }
    return ids;
}

PLVBookItemView* cellOf(const BookPtr& book) {
    return shelf().grid()->cellOf(book);
}

PLVBookItemView* strip() {
    return shelf().topArea()->recentBookCoverView();
}

// Until the refresh at start-up is over and its messages have gone.
void finishStartUp() {
    // Twelve rounds of 400 ms make 4.8 seconds of app time, cut into steps so that work which one
    // step sets off can go on before the next.
    for (int round = 0; round < 12; ++round) {
        step(400ms);
        settle();
    }
}

// The received requests are cleared last, so counts in a test start at zero and leave out what the
// launch itself asked.
void launchQuietly(App& app) {
    app.launch();
    finishStartUp();
    app.server.clearReceived();
}

// Each one a second later than the one before, so the last heads the shelf.
BookList shelve(const QStringList& ids) {
    BookList books;
    for (const QString& id : ids) {
        // Without this step books could share the same second, and their order would be open. With
        // it, shelving a, b and c gives the order c, b, a.
        step(1s);
        books << shelvedBook(id);
    }
    kShelfBooksRefresh.post();
    return books;
}

// Makes this the book read last: the clock moves on first, so its readTime is later than that of
// the record written before. The progress is a fraction, so 0.125 shows as 12.5%. The refresh then
// brings the book into the strip.
void markRead(const BookPtr& book, float progress, const QString& chapterName = "第三章 夜航") {
    step(1s);
    auto& records = PLVBookReaderDataManager::sharedInstance();
    const ReadingInfoPtr record = records.newReadingInfoByBookID(book->bookID);
    record->readTime = Clock::secondsSinceEpoch();
    record->readingProgress = progress;
    record->currentChapterName = chapterName;
    records.addOrUpdateBookReadingInfo(record);
    kShelfBooksRefresh.post();
}

// Adds to the server's own library, so the app learns of the chapters only when it next asks. The
// book must exist there, as the result of find() is used unchecked.
void publishChapters(App& app, const QString& bookID, int count) {
    for (int chapter = 0; chapter < count; ++chapter)
        app.server.site()->library().find(bookID)->appendChapter("新章", "正文");
}

// From an empty spot of the strip; the finger stays down.
void pullGrid(double distance) {
    // The finger goes down 4 points every 16 ms until the shelf's own pullDistance() reaches the
    // wanted value, which need not equal the finger's path. The bottom of the screen bounds the
    // loop, so a grid that does not follow cannot keep it running. The caller ends the pull with
    // ui::release().
    QPointF finger(screenWidth() / 2, 150);
    ui::press(finger);
    while (shelf().pullDistance() < distance && finger.y() < screenHeight()) {
        finger.ry() += 4;
        ui::moveTo(finger, 16ms);
    }
    step(200ms);
}

// Expects edit mode with count books chosen; the number is part of the sheet's title, so a wrong
// choice fails here. It waits until the plain title is back. A failed ASSERT ends just this
// helper, not the calling test.
void confirmDeletion(int count) {
    ui::tap("shelf.delete");
    ASSERT_TRUE(ui::waitForView(localized("StringBookShelfBooksDeleteConfirmTitle").arg(count)));
    ui::settle();
    ui::tap(ui::find(localized("StringBookShelfDeleteAction"), ui::find<ActionSheet>()));
    ASSERT_EVENTUALLY(title() == localized("StringBookShelfTitle"));
    ui::settle();
    settle();
}

// The request carries its records scrambled in one parameter, and the server's own protocol object
// turns them back. If that fails, the empty text gives an empty object, and the caller's
// comparison fails instead of the program stopping.
QJsonObject lastSync(App& app) {
    const QString scrambled = app.server.last(kSyncPath).param("data");
    return QJsonDocument::fromJson(app.server.site()->protocol().unscramble(scrambled).value_or("").toUtf8()).object();
}

QStringList deletionsIn(const QJsonObject& sync) {
    QStringList ids;
    for (const QJsonValue& record : sync["bookmark"].toArray()) {
        // Action 3 marks a deletion. A record without an action compares unequal and is skipped.
        if (record["action"] == 3)
            ids << record["bid"].toString();
    }
    return ids;
}

void useSmallScreen() {
    Device::setProfile({.screenSize = {320, 568}});
}

} // namespace

// A book shelved in one language is called as the store calls it once the app speaks the other, on the same data; a
// book of the reader's own keeps its name.
TEST(ShelfJourney, AfterAChangeOfLanguageTheShelfNamesABookAsTheStoreDoes) {
    const auto nameOn = [](const QString& bookID) {
        const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookID);
        return book ? book->bookName : QString();
    };
    launches({[&] {
                  setLanguage(Language::Chinese);
                  App app;
                  launchQuietly(app);
                  app.addServerBook("300");
                  app.importBook("渡口.txt", sampleNovel());
                  EXPECT_EQ(nameOn("300"), app.server.site()->library().find("300")->name);
                  settle();
              },
              [&] {
                  setLanguage(Language::English);
                  App app;
                  app.launch();
                  const QString english = app.server.site()->library().find("300")->forReader(true).name;
                  // The names must differ between the languages, or the wait below would succeed
                  // without any renaming.
                  ASSERT_NE(english, app.server.site()->library().find("300")->name);
                  ASSERT_EVENTUALLY(nameOn("300") == english);
                  const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID("300");
                  EXPECT_EQ(book->bookAuthor, app.server.site()->library().find("300")->forReader(true).author);
                  finishStartUp();
                  EXPECT_TRUE(ui::find(english, cellOf(book))) << ui::describeScreen().toStdString();
                  ui::screenshot("shelf-renamed-en");
                  EXPECT_EQ(app.server.count("/iosapi/book/info"), 1) << "the imported book asks nothing";
              },
              [&] {
                  // Once renamed, a launch in the same language asks nothing more.
                  setLanguage(Language::English);
                  App app;
                  launchQuietly(app);
                  EXPECT_EQ(app.server.count("/iosapi/book/info"), 0);
                  EXPECT_EQ(nameOn("300"), app.server.site()->library().find("300")->forReader(true).name);
              }});
}

TEST(ShelfJourney, AnEmptyShelfLeadsToTheStoreAndAnImportKeepsItsCover) {
    // A point 5 right of and 10 below the corner of the first cell, which the test expects at (15,
    // 228): 64 + 144 + 20 = 228.
    const QPointF onCover(20, 64 + 144 + 20 + 10);
    launches({[&] {
                  useSmallScreen();
                  App app;
                  // Without operations, so that the first row starts right under the strip.
                  app.server.replyJson("/api/appinit", {{"state", 200}, {"data", QJsonObject()}}, TestServer::kAlways);
                  launchQuietly(app);
                  EXPECT_TRUE(ui::isShown(localized("StringBookShelfNoBookNotice")));
                  EXPECT_FALSE(ui::isShown("shelf.grid"));
                  EXPECT_DOUBLE_EQ(ui::find("shelf.edit")->alpha(), 0.3);
                  ui::screenshot("shelf-empty");

                  ui::tap(localized("StringBookShelfGoBookStore"));
                  // The tab changes with a delay after the tap: at 400 ms the shelf is still
                  // current, at 550 ms the store is.
                  step(400ms);
                  EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
                  step(150ms);
                  EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookStore);
                  app.tapTab(RootTab::BookShelf);

                  PLVBookItemView* cell = cellOf(app.importBook("渡口.txt", sampleNovel()));
                  ASSERT_TRUE(cell);
                  EXPECT_EQ(cell->screenFrame().topLeft(), QPointF(15, 64 + 144 + 20));
                  EXPECT_EQ(cell->width(), 88);
                  for (const QString& text : {QString("渡口"), QString("TXT"), localized("StringBookShelfNeverRead")})
                      EXPECT_TRUE(ui::find(text, cell)) << text.toStdString();
                  ui::screenshot("shelf-one-import");
                  // The cover's colour goes to the second run by way of a scratch file; finding it
                  // there at the same point shows that the import kept its cover.
                  scratchFile("cover", ui::colorAt(onCover).name().toUtf8());
                  settle();
              },
              [&] {
                  useSmallScreen();
                  App app;
                  app.server.activateAs();
                  EXPECT_GE(shelfData().localBooksArray().at(0)->defaultCoverIndex, 0);
                  app.launch();
                  EXPECT_EQ(ui::colorAt(onCover).name().toUtf8(), readFile(scratchPath("cover")));
              }});
}

TEST(ShelfJourney, OneTappedBookOpensAndClosesOntoTheStrip) {
    App app;
    launchQuietly(app);
    const BookPtr first = app.importBook("渡口.txt", sampleNovel());
    const BookPtr second = app.addServerBook("100");

    ui::tap(cellOf(first));
    const int firstRow = ui::find<ShelfView>()->grid()->indexPathOf(cellOf(first))->row;
    EXPECT_TRUE(cellOf(first)->hasAnimation(QString("collectionview_cell_%1_animation").arg(firstRow)));
    // Taps the second book just after the first. The reader must still open on the first one, as
    // currentBookModel() shows below.
    ui::tapAt(cellOf(second)->screenFrame().center());
    // The cell's animation comes first: nothing opens within 450 ms, and by 700 ms the opening
    // view is up, still without the reader.
    step(450ms);
    EXPECT_FALSE(ui::find<PLVOpenBookAnimationView>());
    step(250ms);
    EXPECT_TRUE(ui::find<PLVOpenBookAnimationView>());
    EXPECT_FALSE(app.topScreen<NVKRootViewController>());
    settle();
    step(200ms);
    ui::screenshot("shelf-opening");
    step(700ms);
    ASSERT_TRUE(app.topScreen<NVKRootViewController>());
    EXPECT_EQ(PLVBookReaderDataManager::sharedInstance().currentBookModel(), first);
    EXPECT_FALSE(port<Navigator>().mainNavViewController()->backSwipeGesture()->isEnabled());

    reading::waitForPage();
    ui::settle();
    ui::tapAt({screenWidth() / 2, 200}); // the first-use guide
    ui::settle();
    reading::turnForward(4);
    const reading::Place place = reading::place();
    reading::reader().goBack();
    ASSERT_EVENTUALLY(ui::find<PLVOpenBookAnimationView>());
    // While the closing book is in flight, the strip hides its own cover, or two copies would be
    // seen; it shows again when the flight is over.
    EXPECT_TRUE(strip()->getBookCoverContentView()->isHidden());
    step(300ms);
    ui::screenshot("shelf-closing");
    ASSERT_EVENTUALLY(!ui::find<PLVOpenBookAnimationView>());

    EXPECT_TRUE(ui::isShown(strip()->getBookCoverContentView()));
    EXPECT_TRUE(ui::isShown(ui::find<PLVTabbarView>()));
    EXPECT_EQ(strip()->bookDataSource(), first);
    EXPECT_TRUE(ui::findContaining("渡口的灯", strip()));
    EXPECT_EQ(gridIds(), QStringList{"100"});

    ui::tap("shelf.continue");
    EXPECT_TRUE(strip()->getBookCoverContentView()->hasAnimation("recentBookCoverShadowViewAnimation"));
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    reading::waitForPage();
    EXPECT_EQ(reading::place(), place);
    EXPECT_EQ(app.analyticsEvents(10020).size(), 1);
}

TEST(ShelfJourney, TheStripShowsProgressAndFollowsTheGrid) {
    App app;
    launchQuietly(app);
    // Eleven books make the grid taller than the screen, which the scroll at the end needs.
    const BookList books = shelve({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"});
    markRead(books[0], 0.1F);
    EXPECT_TRUE(ui::find("10%", strip()));
    markRead(books[1], 0.125F);
    EXPECT_TRUE(ui::find("12.5%", strip()));
    EXPECT_TRUE(ui::find(localized("StringBookShelfHadRead").arg(10), cellOf(books[0])));

    const double rest = shelf().topArea()->height();
    pullGrid(40);
    // The strip grows by nine tenths of the pull: a pull of 40 makes it 36 points higher.
    EXPECT_NEAR(shelf().topArea()->height(), rest + 0.9 * shelf().pullDistance(), 0.01);
    ui::release();
    ui::settle();
    // 40 points are too few for a refresh; the next test pulls 65, which is enough.
    EXPECT_EQ(app.server.count(kCheckPath), 0);

    ui::drag({100, 560}, {100, 200});
    EXPECT_EQ(shelf().topArea()->height(), 64);
    EXPECT_FALSE(ui::isShown("shelf.continue"));
    ui::screenshot("shelf-scrolled");
}

TEST(ShelfJourney, APullCountsNewChaptersAndOwnsUpToFailure) {
    App app;
    launchQuietly(app);
    // 200 and 300 are made unfinished in the server's library before they are shelved. Book 100 is
    // left as it is, and the request further down must not ask about it.
    for (const QString id : {"200", "300"})
        app.server.site()->library().find(id)->isFinished = false;
    const BookList books{app.addServerBook("200"), app.addServerBook("300"), app.addServerBook("100")};
    // Published after the books were shelved, so the chapters count as new. The badge shows 3 as
    // it is and cuts 150 to 99.
    publishChapters(app, "200", 3);
    publishChapters(app, "300", 150);

    app.server.hold(kCheckPath);
    pullGrid(65);
    EXPECT_TRUE(ui::isShown(localized("StringPullToRefreshViewPullingTitle")));
    ui::release();
    step(1500ms);
    // While the reply is held back, the grid rests 36 points down instead of going back to zero.
    EXPECT_NEAR(shelf().pullDistance(), 36, 0.5);
    ui::screenshot("shelf-refreshing");
    app.server.release(kCheckPath);
    ASSERT_EVENTUALLY(title() == localized("StringBookshelfSomeBooksUpdated").arg(2));
    EXPECT_FALSE(app.server.last(kCheckPath).param("checkBooks").contains("\"100\""));
    EXPECT_EQ(ui::find<PLVSimpleBadgeView>(cellOf(books[0]))->badgeText(), "3");
    EXPECT_EQ(ui::find<PLVSimpleBadgeView>(cellOf(books[1]))->badgeText(), "99");
    // The message outlasts the pull: 1.8 seconds after it appears, the grid is back at rest but
    // the title still tells of the update; a second later the plain title is back.
    step(1800ms);
    EXPECT_NE(title(), localized("StringBookShelfTitle"));
    EXPECT_NEAR(shelf().pullDistance(), 0, 0.5);
    ui::screenshot("shelf-updated");
    step(1s);
    EXPECT_EQ(title(), localized("StringBookShelfTitle"));

    app.server.fail(kCheckPath, 500, TestServer::kAlways);
    pullGrid(65);
    ui::release();
    EXPECT_EVENTUALLY(title() == localized("StringToastNotReachableError"));
    step(3s);

    app.server.clearReceived();
    Reachability::simulate(NetworkKind::None);
    pullGrid(65);
    EXPECT_TRUE(ui::isShown(localized("StringPullToRefreshViewBadNetWorkTitle")));
    ui::release();
    ui::settle();
    EXPECT_EQ(app.server.count(kCheckPath), 0);
    EXPECT_NEAR(shelf().pullDistance(), 0, 0.5);
}

TEST(ShelfJourney, DeletesTheChosenBooksEvenWhenTheShelfIsReorderedMeanwhile) {
    App app;
    launchQuietly(app);
    const BookList books = shelve({"a", "b", "c", "d"});
    // The path is taken and the directory made before the deletion, so its absence afterwards is
    // the deletion's work.
    const QString chapters = shelfData().findModelPathWithBookModel(*books[0]);
    books[0]->prepareBookDir();

    ui::longPress(cellOf(books[0]), 850ms);
    ui::tap(cellOf(books[2]));
    ui::settle();
    EXPECT_EQ(shelf().deletingToolBar()->barTintColor().name(), "#f30034");
    // A tenth of the grid behind it shows through, and the red it says the choice with stays.
    const QRectF bar = shelf().deletingToolBar()->screenFrame();
    const QColor shown = ui::colorAt(bar.topLeft() + QPointF(4, 4));
    // A tenth of the full range of 255 is 25.5, so a channel may be off by 26 at most, whatever
    // lies behind the bar.
    for (const auto& [channel, red] : {std::pair(shown.red(), 0xf3), {shown.green(), 0x00}, {shown.blue(), 0x34}})
        EXPECT_LE(std::abs(channel - red), 26) << shown.name().toStdString();
    // The count is part of the title, and the count label of its own stays out of sight.
    EXPECT_TRUE(ui::findContaining("(2)", shelf().deletingToolBar()));
    EXPECT_FALSE(ui::find(localized("StringBookShelfBooksDeletingEmptyTitle"), shelf().deletingToolBar()));
    EXPECT_FALSE(ui::isShown("shelf.add"));
    EXPECT_FALSE(ui::isShown(ui::find<PLVTabbarView>()));

    ui::tap("shelf.delete");
    ASSERT_TRUE(app.shows("StringCommonCancel"));
    ui::tap(localized("StringCommonCancel"));
    ui::settle();
    // Cancelling deletes nothing and keeps the choice: the deletion of two books further down does
    // not choose them again.
    EXPECT_EQ(gridIds(), (QStringList{"d", "c", "b", "a"}));

    // The new book moves the others on by one place while a and c are chosen. If the choice were
    // kept by position, the wrong books would go; e, d, c, b, a has to become e, d, b.
    shelve({"e"});
    confirmDeletion(2);
    EXPECT_EQ(gridIds(), (QStringList{"e", "d", "b"}));
    EXPECT_FALSE(QFile::exists(chapters));
    EXPECT_TRUE(ui::isShown("shelf.add"));
    EXPECT_TRUE(ui::isReachable(ui::find<PLVTabbarView>()));
    EXPECT_EQ(app.server.count(kSyncPath), 1);
    EXPECT_EQ(lastSync(app)["get_data"], "0");
    EXPECT_EQ(deletionsIn(lastSync(app)), (QStringList{"a", "c"}));
    // The bar left red with the books, and comes back idle.
    EXPECT_EQ(shelf().deletingToolBar()->barTintColor().name(), "#f30034");
    ui::tap("shelf.edit");
    ui::settle();
    EXPECT_EQ(shelf().deletingToolBar()->barTintColor().name(), "#f9f9f9");
}

TEST(ShelfJourney, ARecentBookShownTwiceIsDeletedOnceAndHasASuccessor) {
    App app;
    launchQuietly(app);
    const BookList books = shelve({"a", "b", "c"});
    markRead(books[0], 0.3F);
    markRead(books[1], 0.6F);
    step(1s);
    const BookPtr placeholder = PLVBookModel::recommendBookPlaceholder();
    // With the present time the placeholder heads the grid. Book b, read last, then stands in the
    // strip and in the grid as well, which is the case this test needs.
    placeholder->actionTime = Clock::secondsSinceEpoch();
    ASSERT_TRUE(shelfData().addOrUpdateRecommendBookWithModel(placeholder));
    kShelfBooksRefresh.post();
    ASSERT_EQ(gridIds(), (QStringList{placeholder->bookID, "b", "a", "c"}));
    ui::screenshot("shelf-recommendation");

    ui::longPress("shelf.recentCover", 550ms);
    EXPECT_TRUE(strip()->getBookCoverContentView()->hasAnimation("recentBookCoverShadowViewAnimation"));
    // The book was chosen by its cover in the strip and is in the grid too, yet it counts as one.
    confirmDeletion(1);
    EXPECT_EQ(app.analyticsEvents(10014).size(), 1);
    EXPECT_EQ(strip()->bookDataSource(), books[0]);
    EXPECT_EQ(gridIds(), (QStringList{placeholder->bookID, "c"}));

    ui::tap("shelf.edit");
    ui::tap("shelf.selectAll");
    EXPECT_TRUE(ui::isShown(localized("StringBookshelfUnselectAll")));
    // Taking one book out of a full choice turns the button back to its first text, and the next
    // tap on it completes the choice: the placeholder, a and c make three.
    ui::tap("shelf.recentCover");
    EXPECT_TRUE(ui::isShown(localized("StringBookshelfSelectAll")));
    ui::tap("shelf.selectAll");
    confirmDeletion(3);
    EXPECT_TRUE(ui::isShown(localized("StringBookShelfNoBookNotice")));
    EXPECT_DOUBLE_EQ(ui::find("shelf.edit")->alpha(), 0.3);
}

TEST(ShelfJourney, TheTabBarReturnsWhenEditModeOutlastedAJump) {
    App app;
    launchQuietly(app);
    shelve({"a"});
    ui::tap("shelf.edit");
    // Leaves the shelf while edit mode is on and the tab bar hidden. On the return edit mode must
    // still be on, and ending it has to bring the tab bar back, which the title of one of its tabs
    // shows.
    port<Navigator>().GotoMine(false);
    pump();
    app.tapTab(RootTab::BookShelf);
    EXPECT_TRUE(ui::isReachable(ui::find("shelf.delete")));

    ui::tap("shelf.cancelEdit");
    ui::settle();
    EXPECT_TRUE(ui::isShown(localized("StringHomeTabMore")));
}

TEST(ShelfJourney, ADeletionMadeOfflineGoesOutAtTheNextStart) {
    const auto deletionsFile = [] { return PLVFileManager::sharedInstance().getDeletedBooksFile("9001"); };
    launches({[&] {
                  App app;
                  launchQuietly(app);
                  const BookPtr book = app.addServerBook("100");
                  // With no network the deletion cannot be reported, so it is kept in a file. The
                  // next start sends it, and the file is gone after the synchronisation has
                  // succeeded.
                  Reachability::simulate(NetworkKind::None);
                  ui::longPress(cellOf(book), 850ms);
                  confirmDeletion(1);
                  EXPECT_TRUE(QFile::exists(deletionsFile()));
              },
              [&] {
                  App app;
                  app.launch();
                  ASSERT_EVENTUALLY(title() == localized("StringBookShelfSynBookMarksSuccess"));
                  EXPECT_EQ(deletionsIn(lastSync(app)), QStringList{"100"});
                  EXPECT_FALSE(QFile::exists(deletionsFile()));
              }});
}

TEST(ShelfJourney, SynchronisationReportsInTheTitleAndKeepsEditModeOff) {
    App app;
    app.server.activateAs();
    shelvedBook("a");
    step(1s);
    settle();
    app.server.fail(kSyncPath, 500, TestServer::kAlways);
    app.launch();
    ASSERT_EVENTUALLY(title() == localized("StringBookShelfSynBookMarksFail"));
    finishStartUp();
    EXPECT_EQ(title(), localized("StringBookShelfTitle"));
    EXPECT_EQ(gridIds(), QStringList{"a"});

    // Progress is given here in hundredths of a percent: 5000 comes out as 50% in the strip.
    const QJsonObject record{{"bid", "500"},    {"action", 2},         {"source", 1},
                             {"percent", 5000}, {"title", "借伞的云"}, {"last_update", 1700000000}};
    const QJsonObject entry{{"record", record}, {"mark", 99}};
    app.server.site()->store().put("shelves", "9001", {{"entries", QJsonObject{{"500", entry}}}, {"mark", 99}});
    // Takes away the lasting failure set above, so the next synchronisation can succeed; the hold
    // then keeps it under way.
    app.server.clearScripts();
    app.server.clearReceived();
    app.server.hold(kSyncPath);
    LifeCycle::enterBackground();
    LifeCycle::enterForeground();
    // The synchronisation begun by the return to the foreground is still unanswered, and during it
    // a tap on the edit button must not start edit mode.
    step(3s);
    ui::tap("shelf.edit");
    EXPECT_FALSE(ui::isShown("shelf.cancelEdit"));

    app.server.release(kSyncPath);
    ASSERT_EVENTUALLY(title() == localized("StringBookShelfSynBookMarksSuccess"));
    EXPECT_EVENTUALLY(ui::find("50%", strip()));
}

TEST(ShelfJourney, ATapOnADownloadingBookSteersItsDownload) {
    App app;
    launchQuietly(app);
    const BookPtr book = app.addServerBook("100");
    auto& downloads = PLVDownloadManager::sharedInstance();
    // The package is held back, so the download stays unfinished as long as the test needs.
    app.server.hold("/package");
    ASSERT_TRUE(downloads.addTaskWithURL(app.server.url("/package"), "100", PLVDownloadBusinessType::Text));
    // The task was added directly to the manager, so the test sets the book's status and posts the
    // notification itself; the ring is expected in response.
    book->setOfflineStatus(OfflineStatus::WholeDownloading);
    kBookModelOfflineStatus.post("100");
    const auto isPaused = [&] { return downloads.downloadItemByID("100")->status() == PLVDownloadStatus::Stopped; };
    EXPECT_TRUE(ui::find("shelf.downloadRing", cellOf(book)));

    // A tap on a downloading book pauses it and does not open the reader; the later tap, on a
    // mobile network, asks before it goes on.
    ui::tap(cellOf(book));
    step(2s);
    EXPECT_TRUE(isPaused());
    EXPECT_FALSE(app.topScreen<NVKRootViewController>());
    ui::screenshot("shelf-download");

    // The cell goes to another book, and its ring must not.
    const BookPtr other = shelve({"a"}).first();
    // This progress comes after the grid has been laid out again with a new book at its head; an
    // update still bound to the old cell would draw the ring on book a.
    downloads.downloadItemByID("100")->updateProgress(0.5, 10, 5);
    pump();
    EXPECT_FALSE(ui::find("shelf.downloadRing", cellOf(other)));

    Reachability::simulate(NetworkKind::Mobile4G);
    ui::tap(cellOf(book));
    EXPECT_TRUE(app.shows("StringDownloadManagerCurrent3GTip"));
    ui::tap(localized("StringContinueDownload"));
    ui::settle();
    EXPECT_FALSE(isPaused());

    markRead(book, 0.2F);
    ui::tap("shelf.continue");
    EXPECT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    EXPECT_TRUE(isPaused());
}

// The ring needs two things, each taken away in turn: the book's status must say that it
// downloads, and the list must still hold the item.
TEST(ShelfJourney, ADownloadRingShowsOnlyWhileItsBookDownloadsAndTheListKnowsTheItem) {
    App app;
    launchQuietly(app);
    const BookPtr book = app.addServerBook("100");
    auto& downloads = PLVDownloadManager::sharedInstance();
    app.server.hold("/package");
    ASSERT_TRUE(downloads.addTaskWithURL(app.server.url("/package"), "100", PLVDownloadBusinessType::Text));
    book->setOfflineStatus(OfflineStatus::WholeDownloading);
    kBookModelOfflineStatus.post("100");
    const DownloadItemPtr item = downloads.downloadItemByID("100");
    const auto ringShown = [&] { return ui::isShown(ui::find("shelf.downloadRing", cellOf(book))); };
    ASSERT_TRUE(ringShown());

    item->setStatus(PLVDownloadStatus::Failed);
    pump();
    EXPECT_TRUE(ringShown()) << "a failure is shown while the list keeps the item";
    // No notification is posted for this change; the item's own change of status is what makes the
    // cell look again.
    book->setOfflineStatus(OfflineStatus::None);
    item->setStatus(PLVDownloadStatus::Stopped);
    pump();
    EXPECT_FALSE(ringShown()) << "the book no longer downloads";

    book->setOfflineStatus(OfflineStatus::WholeDownloading);
    kBookModelOfflineStatus.post("100");
    ASSERT_TRUE(ringShown());
    // As when a finished package cannot be stored: the item leaves the list and then tells its views.
    auto views = item->views();
    downloads.removeDownloadItem("100");
    // With the views put back after the removal, the change of status still reaches the cell, and
    // the ring has to go because the list no longer holds the item.
    item->setViews(std::move(views));
    item->setStatus(PLVDownloadStatus::Failed);
    pump();
    EXPECT_FALSE(ringShown()) << "an item the list let go is stale";
}

// Behind the recommendations the recent book shows in the strip and in the grid: a change of its download shows in
// both, and lets a bounce of its cell end, while a cell handed to another book stops it.
TEST(ShelfJourney, ABookShownTwiceFollowsItsDownloadInBothPlacesAndKeepsItsBounce) {
    App app;
    launchQuietly(app);
    const BookPtr first = app.addServerBook("100");
    const BookPtr recent = app.addServerBook("200");
    markRead(first, 0.3F);
    markRead(recent, 0.6F);
    step(1s);
    const BookPtr placeholder = PLVBookModel::recommendBookPlaceholder();
    placeholder->actionTime = Clock::secondsSinceEpoch();
    ASSERT_TRUE(shelfData().addOrUpdateRecommendBookWithModel(placeholder));
    kShelfBooksRefresh.post();
    ASSERT_EQ(gridIds(), (QStringList{placeholder->bookID, "200", "100"}));
    ASSERT_EQ(strip()->bookDataSource(), recent);

    app.server.hold("/package");
    ASSERT_TRUE(PLVDownloadManager::sharedInstance().addTaskWithURL(app.server.url("/package"), "200",
                                                                    PLVDownloadBusinessType::Text));
    recent->setOfflineStatus(OfflineStatus::WholeDownloading);
    kBookModelOfflineStatus.post("200");
    EXPECT_TRUE(ui::isShown(ui::find("shelf.downloadRing", strip())));
    EXPECT_TRUE(ui::isShown(ui::find("shelf.downloadRing", cellOf(recent))));

    // One and the same cell is followed from here: the change of status must redraw it without
    // ending the bounce, while updateBookInfo() with another book must end it.
    PLVBookItemView* tapped = cellOf(recent);
    tapped->bounce("tap");
    recent->setOfflineStatus(OfflineStatus::None);
    kBookModelOfflineStatus.post("200");
    // Passes when the strip has no ring as well as when it has a hidden one; the first half keeps
    // isShown() from a null view.
    EXPECT_FALSE(ui::find("shelf.downloadRing", strip()) && ui::isShown(ui::find("shelf.downloadRing", strip())));
    EXPECT_TRUE(tapped->hasAnimation("tap"));
    tapped->updateBookInfo(first);
    EXPECT_FALSE(tapped->hasAnimation("tap"));
}

TEST(ShelfJourney, ACoverComesOnlyFromItsOwnBookAndFromNoOtherFile) {
    App app;
    launchQuietly(app);
    // Holding the covers makes the first book's picture arrive late, after its cell has gone to
    // another book.
    app.server.hold("/covers/*");
    const BookPtr late = app.addServerBook("100");
    PLVBookItemView* reused = cellOf(late);

    const BookPtr green = onlineBook("green");
    green->coverImage = imageWithColor(Qt::green);
    step(1s);
    shelfData().addBookFromBookStoreWithModel(green);
    shelfData().deleteBook(late);
    kShelfBooksRefresh.post();
    // The case arises only if the grid hands on the same cell, so this is asserted before the
    // picture is let through.
    ASSERT_EQ(cellOf(green), reused);
    app.server.release("/covers/*");
    ASSERT_EVENTUALLY(!late->coverImage.isNull());
    EXPECT_EQ(ui::colorAt(reused->screenFrame().center()), QColor(Qt::green));

    const QDir booksDirectory(PLVFileManager::sharedInstance().getLocalBooksDir());
    // Lies one level above the books folder. A cover path that leads out of the folder has to stay
    // unread, so the model keeps no image.
    ASSERT_TRUE(imageWithColor(Qt::red).save(booksDirectory.filePath("../private.png")));
    const BookPtr prying = app.importBook("prying.txt", sampleNovel());
    prying->coverUrl = "../private.png";
    kShelfBooksRefresh.post();
    settle();
    EXPECT_TRUE(prying->coverImage.isNull());

    // The counterpart: a file within the folder is used, so the empty result before is due to the
    // path and not to a book that shows no pictures.
    ASSERT_TRUE(imageWithColor(Qt::blue, {900, 1200}).save(booksDirectory.filePath("own.png")));
    prying->coverUrl = "own.png";
    kShelfBooksRefresh.post();
    EXPECT_EQ(ui::colorAt(cellOf(prying)->screenFrame().center()), QColor(Qt::blue));
}

TEST(ShelfJourney, TheMenuAndTheAddCellLeadToTheStore) {
    App app;
    launchQuietly(app);
    shelve({"a"});

    ui::tap("shelf.more");
    ui::settle();
    EXPECT_FALSE(ui::isShown(localized("StringBookShelfPopTipMySignIn")));
    ui::tapAt({100, screenHeight() - 20}); // the mask covers the tab bar too
    ui::settle();
    EXPECT_FALSE(ui::isShown(localized("StringBookShelfPopTipBookStore")));

    // Three ways to the store. In the first, && makes the second tap depend on the first one
    // having succeeded.
    const std::function<void()> ways[] = {
        [] { ui::tap("shelf.more") && ui::tap(localized("StringBookShelfPopTipBookStore")); },
        [] { ui::tap("shelf.add"); },
        [] { ui::longPress("shelf.add", 850ms); },
    };
    for (const auto& way : ways) {
        ASSERT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
        const qsizetype menuVisits = app.analyticsEvents(10016).size();
        way();
        // The menu's visit counts when the store comes up, not at the tap.
        EXPECT_EQ(app.analyticsEvents(10016).size(), menuVisits);
        ASSERT_EVENTUALLY(port<Navigator>().currentTabType() == RootTab::BookStore);
        app.tapTab(RootTab::BookShelf);
    }
    // The three ways raise this count by one in all, as only the menu reports it.
    EXPECT_EQ(app.analyticsEvents(10016).size(), 1);
    EXPECT_FALSE(ui::isShown("shelf.cancelEdit"));
}

TEST(ShelfJourney, TheShelfSinksBehindTheImportSheetAndComesBack) {
    App app;
    launchQuietly(app);
    app.addServerBook("100");
    Reachability::simulate(NetworkKind::Mobile4G); // the sheet then takes no port

    // The second time it is left before the shelf has sunk.
    for (const Duration stay : {1000ms, 380ms}) {
        ui::tap("shelf.more");
        ui::tap(localized("StringBookShelfPopTipWifiImport"));
        step(stay);
        EXPECT_LT(shelf().transform().scaleX, 0.9);
        // The screen is kept on once the shelf has sunk.
        EXPECT_EQ(Device::isIdleTimerDisabled(), stay == 1000ms);
        ui::screenshot(QString("shelf-import-%1").arg(stay.count()));

        ui::tapAt({100, 100});
        step(2s);
        EXPECT_TRUE(shelf().transform().isIdentity());
        EXPECT_FALSE(Device::isIdleTimerDisabled()) << "a sheet left early does not keep the screen on afterwards";
    }
}

TEST(ShelfJourney, ABannerOpensClosesForGoodAndStaysOutOfEditMode) {
    const QString logPath = scratchPath("banner.log");
    Log::setLevel(Log::Level::Verbose);
    Log::addRollingFile(logPath, 1 << 20, 1);
    App app;
    launchQuietly(app);
    const BookList books = shelve({"a"});
    int opened = 0;
    const ShelfBanner banner{app.server.url("/covers/100.jpg"), [&] { ++opened; }};
    shelf().grid()->setBanners(banner, banner);
    View* header = ui::find<PLVBookShelfHeaderView>();
    ASSERT_TRUE(header);
    // The banner's shape is 290 by 50, so at 345 points of width the height is about 59.5. The
    // footer adds 15 above and 15 below, about 89.5 in all.
    const double bannerHeight = 345 * 50 / 290.0;
    EXPECT_EQ(ui::find<PLVBannerView>(header)->frame(), QRectF(15, 20, 345, bannerHeight));
    EXPECT_EQ(ui::find<PLVBannerView>(ui::find<PLVBookShelfFooterView>())->frame(), QRectF(15, 15, 345, bannerHeight));
    EXPECT_EQ(PLVBookShelfFooterView::footerViewHeight(), bannerHeight + 30);

    ui::tap("shelf.edit");
    EXPECT_FALSE(ui::isShown("shelf.banner"));
    ui::tap("shelf.cancelEdit");
    EXPECT_EVENTUALLY(title() == localized("StringBookShelfTitle"));

    ui::tap(ui::find<PLVBannerView>(ui::find<PLVBookShelfHeaderView>()));
    // Closing a row makes only that row again: the books' cells move up, but what they show goes on.
    PLVBookItemView* cell = cellOf(books[0]);
    ASSERT_TRUE(cell);
    const double top = cell->screenFrame().top();
    // A minute-long animation serves as a mark: a cell made anew or handed to another book would
    // have lost it.
    cell->addAnimation("glow", {.property = Property::Alpha, .from = 1, .to = 0.9, .duration = 60s});
    ui::tap(ui::find("shelf.banner.close", ui::find<PLVBookShelfHeaderView>()));
    EXPECT_EQ(cellOf(books[0]), cell);
    EXPECT_TRUE(cell->hasAnimation("glow"));
    EXPECT_NEAR(cell->screenFrame().top(), top - PLVBookShelfHeaderView::rowHeight(), 0.5);
    // Set once more after the close: the header stays away for good, while the footer, not yet
    // closed, still shows.
    shelf().grid()->setBanners(banner, banner);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(app.analyticsEvents(10006).size(), 1); // the close is no click
    EXPECT_EQ(app.analyticsEvents(10007).size(), 1);
    EXPECT_FALSE(ui::find<PLVBookShelfHeaderView>());
    EXPECT_TRUE(ui::find<PLVBookShelfFooterView>());

    cell = cellOf(books[0]);
    cell->addAnimation("glow", {.property = Property::Alpha, .from = 1, .to = 0.9, .duration = 60s});
    ui::tap(ui::find("shelf.banner.close", ui::find<PLVBookShelfFooterView>()));
    EXPECT_FALSE(ui::find<PLVBookShelfFooterView>());
    EXPECT_TRUE(cell->hasAnimation("glow"));
    EXPECT_EQ(app.analyticsEvents(10007).size(), 2);

    // The row names each tap before the shelf hears of it, the banner after.
    QStringList lines;
    // Captures the level letter and the name at the end of a [shelf] line; MultilineOption lets $
    // match at each line's end and not just at the end of the text.
    static const QRegularExpression bannerLine(R"( (\w) \[shelf\] (\w+)$)", QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& line :
         bannerLine.globalMatch(QString::fromUtf8(readFile(logPath).value_or(""))))
        lines << line.captured(1) + ' ' + line.captured(2);
    EXPECT_EQ(lines, (QStringList{"D tapBannerView", "D tapBannerView", "I closeBannerView", "D closeBannerView",
                                  "I closeBannerView", "D closeBannerView"}));
}

// With the notice and the banner that the server gives, and a book last read in the strip, the first row of books
// shows whole above the tab bar on every screen, from the shortest phone up; the banner keeps its shape however wide
// the screen is, and its picture is never stretched.
class ShelfLooks : public testing::TestWithParam<std::pair<QSize, Language>> {};

TEST_P(ShelfLooks, TheFirstRowShowsWholeAboveTheTabBarAndTheBannerKeepsItsShape) {
    const auto [size, language] = GetParam();
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    launchQuietly(app);
    const BookList books = shelve({"100", "200", "300", "400"});
    markRead(books[0], 0.25F);
    finishStartUp();
    // Notice, strip and header are all asserted, because each takes room above the first row; with
    // one missing, the row would fit more easily.
    ASSERT_TRUE(ui::isShown("notice.bar"));
    ASSERT_TRUE(ui::isShown("shelf.recentCover"));
    View* header = ui::find<PLVBookShelfHeaderView>();
    ASSERT_TRUE(header && ui::isShown(header));
    ui::screenshot(QString("shelf-first-row-%1x%2-%3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(language == Language::English ? "en" : "zh"));

    auto* banner = ui::find<PLVBannerView>(header);
    EXPECT_NEAR(banner->width() / banner->height(), 290.0 / 50, 1e-9);
    EXPECT_EQ(banner->screenFrame().left(), 15);
    EXPECT_EQ(ui::find<ImageView>("shelf.banner.picture", banner)->contentMode(), ContentMode::AspectFill);

    const double tabBarTop = ui::find<PLVTabbarView>()->screenFrame().top();
    // The grid reaches at least to the tab bar and may run on behind it, so the labels are
    // compared with the bar's top and not with the grid's end.
    EXPECT_GE(shelf().grid()->screenFrame().bottom(), tabBarTop);
    int firstRow = 0;
    for (Cell* cell : shelf().grid()->visibleCells()) {
        // A cell belongs to the first row if its top is at most one cell height below the banner's
        // lower edge; cells that are no books are passed over.
        if (!dynamic_cast<PLVBookItemView*>(cell) ||
            cell->screenFrame().top() > banner->screenFrame().bottom() + PLVBookItemView::cellSize().height())
            continue; // a later row
        ++firstRow;
        EXPECT_GE(cell->screenFrame().top(), banner->screenFrame().bottom());
        for (const Label* label : ui::findAll<Label>(cell))
            EXPECT_LE(label->screenFrame().bottom(), tabBarTop) << label->visibleText().toStdString();
    }
    // Four books less the one in the strip leave three, which fit in one row even at 320 points:
    // three cells of 88 take 264, while a fourth would need 352.
    EXPECT_EQ(firstRow, 3);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, ShelfLooks,
    testing::Values(std::pair{QSize(320, 480), Language::Chinese}, std::pair{QSize(320, 480), Language::English},
                    std::pair{QSize(320, 568), Language::English}, std::pair{QSize(375, 667), Language::Chinese},
                    std::pair{QSize(375, 667), Language::English}, std::pair{QSize(414, 736), Language::English},
                    std::pair{QSize(1280, 2000), Language::Chinese}));

TEST(ShelfJourney, EveryStateHasItsTextsAndPicturesInBothLanguages) {
    const auto tour = [](const QString& name) {
        App app;
        launchQuietly(app);
        for (const QString id : {"600", "500", "400", "300", "200", "100"})
            app.addServerBook(id);
        const BookPtr local = app.importBook("一本名字很长很长的导入小说.txt", sampleNovel());
        // 0.432, 1 and 0.125 cover progress with a decimal and a finished book; the last of the
        // three calls puts book 100 into the strip.
        markRead(local, 0.432F);
        markRead(shelfData().bookModelByID("200"), 1);
        markRead(shelfData().bookModelByID("100"), 0.125F);
        settle();
        ui::screenshot(name + "-books");

        ui::tap("shelf.more");
        ui::settle();
        ui::screenshot(name + "-menu");
        ui::pressKey(Qt::Key_Escape);
        ui::tap("shelf.edit");
        ui::settle();
        ui::screenshot(name + "-edit");
        ui::tap(cellOf(local));
        ui::settle();
        ui::screenshot(name + "-chosen");
        ui::pressKey(Qt::Key_Escape);
        EXPECT_FALSE(local->selectionStatus);
    };
    launches({[&] { tour("shelf-zh"); },
              [&] {
                  useSmallScreen();
                  setLanguage(Language::English);
                  tour("shelf-en");
              }});
}

TEST(ShelfJourney, AFullShelfScrollsToItsEndAndIsChosenWhole) {
    const auto tour = [](const QString& name) {
        App app;
        launchQuietly(app);
        ASSERT_EQ(shelfData().sortedUserBooks().size(), 300);
        ui::screenshot(name + "-top");
        auto* grid = ui::find<ShelfGrid>();
        grid->setContentOffset(grid->maximumOffset());
        ui::settle();
        EXPECT_TRUE(ui::isReachable(ui::find("shelf.add")));
        ui::screenshot(name + "-end");

        ui::tap("shelf.edit");
        ui::tap("shelf.selectAll");
        ui::settle();
        // Books far out of sight are counted too, so the choice cannot rest on the visible cells.
        EXPECT_TRUE(ui::findContaining("(300)", shelf().deletingToolBar()));
        ui::screenshot(name + "-all");
    };
    launches({fillShelfWithCoveredBooks, [&] { tour("shelf-full-zh"); },
              [&] {
                  useSmallScreen();
                  setLanguage(Language::English);
                  tour("shelf-full-en");
              }});
}

TEST(ShelfJourney, ADamagedDatabaseKeepsTheShelfAndLostRowsGiveTheBookFilesBack) {
    const QStringList names{"甲", "乙", "丙"};
    const auto database = [] { return PLVFileManager::sharedInstance().getDatabaseFilePath(); };
    const auto shelvedNames = [] {
        QStringList found;
        for (const BookPtr& book : shelfData().localBooksArray())
            found << book->bookName;
        found.sort();
        return found;
    };
    launches({[&] {
                  App app;
                  launchQuietly(app);
                  // The progress is 0.1, 0.2 and 0.3 in turn, so the last book, which is also read
                  // last, is the one that shows 30% in the strip.
                  for (int index = 0; index < names.size(); ++index)
                      markRead(app.importBook(names[index] + ".txt", sampleNovel()), 0.1F * (index + 1));
                  LifeCycle::enterBackground();
                  settle();
              },
              [&] {
                  // The log folded into the file, whose header is then destroyed.
                  SqliteConnection(database()).run("SELECT count(*) FROM sqlite_master");
                  // The temporary connection is closed by now. When the last connection closes,
                  // SQLite moves its write-ahead log into the main file, so the bytes read here
                  // hold the books.
                  QByteArray bytes = *readFile(database());
                  // The header of an SQLite file is its first 100 bytes. As many zeros take their
                  // place, so the length and the bytes after them stay as they were.
                  bytes.replace(0, 100, QByteArray(100, '\0'));
                  ASSERT_TRUE(writeFileAtomically(database(), bytes));

                  App app;
                  launchQuietly(app);
                  // The file is set aside, and the reader is told so once.
                  ui::tap(ui::find(localized("StringConfirm"), ui::find<AlertView>()));
                  ui::settle();
                  EXPECT_EQ(shelvedNames(), QStringList({"丙", "乙", "甲"}));
                  EXPECT_TRUE(ui::find("30%", strip())) << "the place read last is kept";
                  ui::screenshot("shelf-after-a-damaged-database");
              },
              [&] {
                  // The log and the shared memory file go as well, so nothing of the old rows is
                  // left to read.
                  for (const QString& file : {database(), database() + "-wal", database() + "-shm"})
                      removePath(file);
                  App app;
                  launchQuietly(app);
                  QStringList recovered;
                  for (int number = 1; number <= names.size(); ++number)
                      recovered << localized("StringBookShelfRecoveredBook").arg(number);
                  EXPECT_EQ(shelvedNames(), recovered) << "found among the book files";
                  ui::screenshot("shelf-after-a-lost-database");
                  app.openBook(shelfData().localBooksArray().value(0));
                  EXPECT_TRUE(PLVBookReaderDataManager::sharedInstance().currentBookReadingInfo());
                  ui::screenshot("reader-on-a-recovered-book");
              }});
}

TEST(ShelfJourney, AShelfThatCannotBeSavedIsTold) {
    // Past this size every write fails as on a full disk: the settings still fit, the database's first page does not.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, to 2048 bytes per file; the hard one stays unlimited, so the
    // test can raise it again. With SIGXFSZ ignored, a write past the limit returns an error
    // instead of ending the process.
    const rlimit small{2048, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    App app;
    // The local server runs in this process as well and meets the same full disk, so the device stays unactivated and
    // the launch's requests fail.
    app.launch({.userId = {}});
    EXPECT_EVENTUALLY(app.shows("StringDatabaseCannotSave"));

    // Lifted before the screenshot is written, and for whatever else runs in this process, since
    // the limit holds for the process as a whole.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    step(1s);
    ui::screenshot("shelf-cannot-be-saved");
}

} // namespace pelio::test
