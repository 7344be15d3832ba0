/*
 * Plays through the catalogue of a book as a reader meets it, in the panel inside the reader and
 * on the page behind the cover, and checks views, book records and server traffic together. A test
 * launches an App, puts a book on the simulated server or imports one, opens the list, and then
 * moves time on in steps before it looks. Network state, held or cut responses and flags on the
 * book are set before the action that should meet them. Tests that span a restart run one App
 * after another, and the second finds what the first one stored.
 */
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/Catalogue/CatalogKeeper.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Catalog/PLVCatalogViewController.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Root/ChapterNavigator.h"
#include "Shared/Navigator.h"
#include "support/AppPages.h"
#include "support/AppReader.h"
#include "support/AppReaderMenu.h"

#include <QDir>
#include <QRegularExpression>

namespace pelio::test::reading {
namespace {

// The same pattern serves to hold, release, cut and look up the package request, so these calls
// all speak of one route.
constexpr auto kPackages = "/content/package/*";

// Read afresh on each call, so that a wait polling it sees the title change.
QString downloadTitle() {
    return buttonTitle("catalog.download");
}

// The largest percentage the button showed while the title was moving towards `until`.
double watchDownload(const QString& until) {
    // Captures the digits and dots in front of a percent sign, so a title containing "12.5%" gives
    // 12.5. A title without a percentage leaves the largest value as it was.
    static const QRegularExpression percent(R"(([\d.]+)%)");
    double largest = 0;
    // The title is sampled at each poll, and a percentage is taken from it before it is compared
    // with `until`. The result is therefore the largest value that was seen, and 0 if none was.
    const bool arrived = waitFor([&] {
        if (const auto match = percent.match(downloadTitle()); match.hasMatch())
            largest = std::max(largest, match.captured(1).toDouble());
        return downloadTitle() == until;
    });
    // An ASSERT_ macro returns without a value and cannot stand in a function that returns a
    // double. A wait that ran out is recorded as a failure here, and the caller still gets the
    // largest value.
    EXPECT_TRUE(arrived) << downloadTitle().toStdString();
    return largest;
}

// Lists plain files by name and leaves out subdirectories; a directory that does not exist gives
// an empty list.
QStringList chapterFiles(const QString& bookID) {
    return QDir(PLVFileManager::sharedInstance().getChaptersDirByBookID(bookID)).entryList(QDir::Files);
}

// Presses a row, slides off it and lets go, reading the line under the row's title while the row is pressed and
// once it has sprung back.
void expectPressKeepsSeparator(const QString& listName, int row) {
    auto* list = ui::find<ListView>(listName);
    // A failed ASSERT_ in this helper ends the helper alone; the test that called it goes on.
    ASSERT_TRUE(list);
    Cell* cell = list->cellAt({0, row});
    ASSERT_TRUE(cell);
    const QRectF frame = cell->screenFrame();
    // Half a point above the row's lower edge, where the separator lies, and 120 in from the left.
    // A row that starts at x 0 and ends at y 100 is sampled at (120, 99.5).
    const QPointF underTitle(frame.x() + 120, frame.bottom() - 0.5);
    const QColor line = ui::colorAt(underTitle);
    // The second sample, 3 in from the right edge at half height, stands for the row's plain
    // background. If both were alike, the later comparisons would pass on background alone and
    // prove nothing about the line.
    ASSERT_NE(line, ui::colorAt({frame.right() - 3, frame.center().y()})) << "no separator seen";
    ui::press(frame.center());
    step(100ms);
    EXPECT_EQ(ui::colorAt(underTitle), line) << "while pressed";
    // Moving 150 aside before the release keeps the press from ending as a tap on the row.
    ui::moveTo(frame.center() + QPointF(150, 0), 200ms);
    ui::release();
    step(1s);
    EXPECT_EQ(ui::colorAt(underTitle), line) << "after letting go";
}

// A missing label gives an empty string, so a comparison with the expected text fails instead of
// reading through a null pointer.
QString catalogStatus() {
    const auto* label = ui::find<Label>("catalog.status");
    return label ? label->text() : QString();
}

// A text file is split into its chapters when the first one is asked for, so its catalogue is whole from the first
// page.
TEST(ReadingCatalogue, ABookFileOfThousandsOfChaptersListsThemAllFromItsFirstPage) {
    constexpr int kChapters = 5000;
    App app;
    app.launch();
    const BookPtr book = app.importBook("thousands.txt", sampleNovel(kChapters, 1));
    ASSERT_TRUE(port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, {}));
    // The current page can still be null right after the reader is shown, so it is tested before
    // it is asked whether it has loaded.
    ASSERT_TRUE(waitFor([] {
        const auto* page = reader().currentReadPageViewController();
        return page && page->hadLoadedFinish();
    }));
    // The list, the book's record and the last chapter must agree. Indexes count from 0 and titles
    // from 1, so index 4999 holds the chapter titled with 5000.
    EXPECT_EQ(hub().getCatalogItemCount(), kChapters);
    EXPECT_EQ(hub().readingBook->chapterCount, kChapters);
    EXPECT_EQ(hub().chapterByIndex(kChapters - 1)->chapterName, QString("第%1章 渡口的灯").arg(kChapters));

    step(200ms);
    // The guide lies over the page when it is shown, and it has to be tapped away before the page
    // and its menu can be used.
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ui::settle();
    EXPECT_TRUE(pageText().startsWith("第1章"));
    openCatalog();
    EXPECT_EQ(catalogStatus(), localized("StringBookShelfLocalBook"));
    ui::screenshot("reader-catalog-counted");
}

// The top shadow shows while the list is away from its top; a double tap beside the list takes it to the top, and from
// there back to the chapter being read.
TEST(ReadingCatalogue, ADoubleTapSwitchesTheListBetweenItsTopAndTheChapterBeingRead) {
    App app;
    app.launch();
    app.openBook(app.importBook("长河.txt", sampleNovel(60, 2)));
    waitForPage();
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ui::settle();
    // Index 40 is the chapter titled 41. It is far enough down the 60 chapters that row 0 is out
    // of sight when row 40 is in view, which the last checks rely on.
    reader().chapterNavigator().catalogSelected(40);
    ASSERT_EVENTUALLY(pageText().startsWith("第41章"));

    openCatalog();
    auto* list = ui::find<ListView>("catalog.list");
    const View* topShadow = ui::find("catalog.topShadow");
    ASSERT_TRUE(list && topShadow);
    step(1s);
    // The panel opens at the chapter being read, so the list is already away from its top and the
    // shadow is fully visible before the first double tap.
    EXPECT_TRUE(list->cellAt({0, 40}));
    EXPECT_EQ(topShadow->alpha(), 1);

    ui::doubleTapAt({200, 10});
    step(1s);
    // An offset of up to 8 still counts as the top, so the check does not hang on an exact 0.
    EXPECT_LE(list->contentOffset().y(), 8);
    EXPECT_EQ(topShadow->alpha(), 0);

    ui::doubleTapAt({200, 10});
    step(1s);
    // Row 40 in view would not be enough if the list were tall enough to show both ends; row 0
    // must also be gone, which proves that the list has moved.
    EXPECT_TRUE(list->cellAt({0, 40}));
    EXPECT_FALSE(list->cellAt({0, 0}));
    EXPECT_EQ(topShadow->alpha(), 1);
    ui::screenshot("reader-catalog-current");
}

// The order button turns the list around and the book's record keeps the order for the next opening.
TEST(ReadingCatalogue, TheOrderButtonTurnsTheListAroundAndTheBookKeepsIt) {
    App app;
    app.launch();
    open(app, app.addServerBook("100"));
    // The list is looked up on each call because the panel is closed and opened again during the
    // test. A missing list, cell or label gives an empty string.
    const auto firstRow = [] {
        auto* list = ui::find<ListView>("catalog.list");
        Cell* cell = list ? list->cellAt({0, 0}) : nullptr;
        const auto* title = cell ? ui::find<Label>(cell) : nullptr;
        return title ? title->text() : QString();
    };

    openCatalog();
    step(1s);
    const QString top = firstRow();
    // Without this check a list that was never found would make `top` empty, and later comparisons
    // of one empty string with another would pass.
    ASSERT_FALSE(top.isEmpty());
    expectPressKeepsSeparator("catalog.list", 1);

    // The list starts ascending, so the first tap must give false and a first row other than
    // `top`, and the second tap must give true and `top` again. Three taps leave it descending,
    // which can be told from the starting order when the panel is opened again.
    for (const bool ascending : {false, true, false}) {
        ui::tap("catalog.order");
        step(500ms);
        EXPECT_EQ(hub().getReadingInfoCatalogOrder(), ascending);
        EXPECT_EQ(firstRow() == top, ascending) << firstRow().toStdString();
    }

    ui::pressKey(Qt::Key_Escape);
    step(1s);
    openCatalog();
    step(1s);
    EXPECT_NE(firstRow(), top) << "the descending order is kept";
}

// A catalogue that must be fetched again cannot be while offline: the panel offers a retry at once, without a loading
// picture, and the retry only says that there is no network until there is one.
void retryTheCatalogueOnceTheNetworkIsBack(const QString& shotName) {
    App app;
    app.launch();
    open(app, app.addServerBook("100"));
    const BookPtr book = PLVBookReaderDataManager::sharedInstance().currentBookModel();
    ASSERT_TRUE(book);
    // The book is opened while the network is there. Its catalogue is marked as out of date and
    // the network taken away only afterwards, so that the panel meets both conditions when it
    // opens.
    book->updateStatus = UpdateStatus::NewChapters;
    Reachability::simulate(NetworkKind::None);

    openCatalog();
    EXPECT_TRUE(ui::isShown(localized("StringReadPageWithoutCatalog")));
    EXPECT_FALSE(ui::isShown(localized("StringReadPageToastLoadingCatalog")));
    EXPECT_FALSE(ui::isShown("catalog.download"));
    EXPECT_FALSE(ui::isShown("catalog.list")) << "its rows would run under the retry view";
    ui::screenshot(shotName);

    // Counted just before the tap, so that an equal count afterwards shows that the offline retry
    // sent nothing to the server.
    const qint64 requests = app.server.count();
    ui::tap("catalog.retry");
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    EXPECT_TRUE(ui::isShown("catalog.retry"));
    EXPECT_EQ(app.server.count(), requests);

    Reachability::simulate(NetworkKind::WiFi);
    step(3s);
    ui::tap("catalog.retry");
    // The arrival of the catalogue is the event to wait for; the second after it gives the panel
    // time to replace the retry view with the list.
    ASSERT_EVENTUALLY(hub().hasOfflineCatalog());
    step(1s);
    EXPECT_FALSE(ui::isShown("catalog.retry"));
    EXPECT_TRUE(ui::isShown("catalog.download"));
    EXPECT_TRUE(ui::isShown("catalog.list"));
    // A list can be shown and still be empty, so its rows are counted too.
    EXPECT_GT(ui::find<ListView>("catalog.list")->numberOfRows(0), 0);
}

TEST(ReadingCatalogue, OfflineThePanelOffersToRetryTheCatalogue) {
    retryTheCatalogueOnceTheNetworkIsBack("reader-catalog-retry");
}

TEST(ReadingCatalogue, OfflineThePanelOffersToRetryTheCatalogueOnASmallScreenInEnglish) {
    // The screen and the language are set before the helper creates and launches its App, so that
    // the app starts up with them.
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    retryTheCatalogueOnceTheNetworkIsBack("reader-catalog-retry-small");
}

TEST(ReadingCatalogue, TheWholeBookIsDownloadedFromThePanelAndReadsOffline) {
    App app;
    app.launch({.userId = "1007"});
    const BookPtr book = app.addServerBook("100");
    open(app, book);
    openCatalog();
    EXPECT_EQ(downloadTitle(), localized("StringReadPageDownloadCacheTheWholeBook"));

    // The package stops part way until let go, so the button is seen counting whatever the machine's speed.
    app.server.holdAfter(kPackages, 3000);
    ui::tap("catalog.download");
    // Matches a percentage above zero: "7%", "12.5%" and "0.3%" fit, while "0%" and "0.0%" do not.
    // A title that merely starts out at zero therefore does not count as progress.
    static const QRegularExpression someProgress(R"([1-9][\d.]*%|0\.[1-9]%)");
    ASSERT_EVENTUALLY(someProgress.match(downloadTitle()).hasMatch()) << downloadTitle().toStdString();
    app.server.release(kPackages);
    const double largest = watchDownload(localized("StringReadPageTheWholeBookDownloaded"));
    // The button may count up to 90 and then has to change straight to the finished title. If a
    // poll saw 100%, this would fail.
    EXPECT_LE(largest, 90.0);
    EXPECT_EQ(app.server.last("/iosapi/chapter/downurl").param("type"), "2");
    EXPECT_FALSE(ui::find("catalog.download")->isEnabled());
    ui::screenshot("reader-catalog-downloaded");

    // The package must have become ten separate chapter files, and the download cache must hold
    // nothing more of it.
    EXPECT_EQ(chapterFiles("100").filter(".plc").size(), 10);
    EXPECT_TRUE(QDir(PLVFileManager::sharedInstance().getDownloadCacheDir()).isEmpty());
    EXPECT_EQ(book->getOfflineStatus(), OfflineStatus::WholeStored);

    ui::pressKey(Qt::Key_Escape);
    step(1s);
    // What was sent while the network was there arrives first, so that only the requests made without it are counted.
    settle();
    Reachability::simulate(NetworkKind::None);
    const qint64 requests = app.server.count();
    // Index 9 is the last of the ten stored chapters. The jump only starts here and lands later,
    // hence the wait for the place before the text is read.
    ASSERT_TRUE(reader().gotoChapter(hub().chapterByIndex(9)));
    ASSERT_EVENTUALLY(place().first == 9);
    waitForPage();
    EXPECT_FALSE(pageText().isEmpty());
    // An unchanged count shows that the text came from the stored files and that the jump did not
    // even try the server.
    EXPECT_EQ(app.server.count(), requests);
}

TEST(ReadingCatalogue, ABookOpenedFromItsCataloguePageKnowsWhenItIsDownloaded) {
    App app;
    app.launch({.userId = "1007"});
    // The cover is opened by ID alone and not with this model. The check on `shelved` further down
    // shows that the result of the download reaches the shelf's own record.
    const BookPtr shelved = app.addServerBook("100");
    port<Navigator>().GotoBookCoverWithBid("100", false);
    ASSERT_TRUE(page::waitFor("#catalog"));
    page::tap("#catalog");
    ASSERT_EVENTUALLY(app.topScreen<PLVCatalogViewController>());
    step(1s);
    ui::tap("第一章 末班船");
    ASSERT_EVENTUALLY(reader().isShowing());
    waitForPage();
    step(1s);
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ui::settle();
    openCatalog();

    ui::tap("catalog.download");
    ASSERT_TRUE(app.shows("StringDownloadFinished"));
    EXPECT_EQ(downloadTitle(), localized("StringReadPageTheWholeBookDownloaded"));
    EXPECT_EQ(shelved->getOfflineStatus(), OfflineStatus::WholeStored);
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    // The title must be right on a later opening too, and not only while the panel follows a
    // download that it started itself.
    openCatalog();
    EXPECT_EQ(downloadTitle(), localized("StringReadPageTheWholeBookDownloaded"));
}

// The button says it is at work from the tap on, also while the server has not answered yet, and offers a retry once
// the wait has ended without an answer.
TEST(ReadingCatalogue, TheDownloadButtonIsAtWorkFromTheTap) {
    App app;
    app.launch({.userId = "1007"});
    open(app, app.addServerBook("100"));
    // The hold is in place before the tap, so no answer can arrive early and end the state being
    // looked at.
    app.server.hold("/iosapi/chapter/downurl");
    openCatalog();
    ui::tap("catalog.download");
    step(100ms);
    EXPECT_EQ(downloadTitle(), localized("StringReadPageIsDownloading"));
    EXPECT_FALSE(ui::find("catalog.download")->isEnabled()) << "a second tap waits for the first";
    ui::screenshot("reader-catalog-download-waiting");
    // Long enough for the app to give up waiting; the button must then be enabled again, since the
    // retry is a tap on it.
    step(30s);
    ASSERT_EVENTUALLY(downloadTitle() == localized("StringToastDownloadFailedClickHereRetry"));
    EXPECT_TRUE(ui::find("catalog.download")->isEnabled());
    // Let go only after the checks, so that a late answer cannot change the title under them.
    app.server.release("/iosapi/chapter/downurl");
}

// A download that finds every chapter on the device already has nothing to wait for, and the button says so at once.
TEST(ReadingCatalogue, ADownloadWithNothingLeftToFetchSaysSoAtOnce) {
    App app;
    app.launch({.userId = "1007"});
    const BookPtr book = app.addServerBook("100");
    open(app, book);
    openCatalog();
    // The panel must still offer the download at this point; otherwise the tap below would not
    // start from a title that has become out of date.
    ASSERT_EQ(downloadTitle(), localized("StringReadPageDownloadCacheTheWholeBook"));

    // As when another screen has stored the whole book meanwhile.
    book->setOfflineStatus(OfflineStatus::WholeStored);
    ui::tap("catalog.download");
    step(500ms);
    EXPECT_EQ(downloadTitle(), localized("StringReadPageTheWholeBookDownloaded"));
    // The finished state has to come from the book's record, so not one request for the package's
    // address may have been sent.
    EXPECT_EQ(app.server.count("/iosapi/chapter/downurl"), 0);
}

TEST(ReadingCatalogue, AnInterruptedDownloadOffersToContinue) {
    launches({
        [] {
            App app;
            app.launch({.userId = "1007"});
            open(app, app.addServerBook("100"));
            // Set before the tap, so that the package breaks off at 3000 and a part of it is left
            // for the next launch.
            app.server.cut(kPackages, 3000);
            openCatalog();
            ui::tap("catalog.download");
            ASSERT_TRUE(app.shows("StringToastCanNotDownloadPleaseRetryLater"));
        },
        [] {
            App app;
            app.launch();
            // The book is taken from the shelf's records and not added again; its half finished
            // state can only come from the first launch.
            open(app, PLVBookMarkDataManager::sharedInstance().bookModelByID("100"));
            openCatalog();
            EXPECT_EQ(downloadTitle(), localized("StringReadPageContinueToDownload"));
            ui::tap("catalog.download");
            // Used here for its wait; the largest percentage does not matter.
            watchDownload(localized("StringReadPageTheWholeBookDownloaded"));
            // The break came at 3000 and offsets in a range header count from 0, so the download
            // goes on from 2999, one byte before the break. A change in how the stored part is
            // counted shows up here.
            EXPECT_EQ(app.server.last(kPackages).headers.value("range"), "bytes=2999-");
        },
    });
}

TEST(ReadingCatalogue, OfflineTheCatalogueListsTheStoredChapters) {
    launches({
        [&] {
            App app;
            app.launch({.userId = "1007"});
            open(app, app.addServerBook("200"));
            openCatalog();
            EXPECT_TRUE(ui::find("第二卷 环的背面")) << "online the volumes head their chapters";
            LifeCycle::terminate();
        },
        [&] {
            App app;
            app.launch();
            // The network goes before the book is opened, so what the panel lists must come from
            // the device.
            Reachability::simulate(NetworkKind::None);
            open(app, PLVBookMarkDataManager::sharedInstance().bookModelByID("200"));
            openCatalog();
            ui::screenshot("reader-catalog-offline");
            // Only the chapters are kept on the device.
            EXPECT_FALSE(ui::find("第二卷 环的背面"));
            ASSERT_TRUE(ui::find("第四章 没有地址的包裹"));
            ui::tap("第四章 没有地址的包裹");
            ui::settle();
            // Choosing a row moves the reader to another chapter, and that must not bring the
            // volume headings into the list.
            EXPECT_FALSE(ui::find("第二卷 环的背面"));
        },
    });
}

TEST(ReadingCatalogue, TheCataloguePageOfABookTurnsAroundAndOpensTheReader) {
    // In English, so that a line left in Chinese shows.
    setLanguage(Language::English);
    App app;
    app.launch();
    port<Navigator>().GotoBookCoverWithBid("300", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    ASSERT_TRUE(page::waitFor("#catalog"));
    page::tap("#catalog");
    ASSERT_EVENTUALLY(app.topScreen<PLVCatalogViewController>());
    step(1s);
    ui::screenshot("catalog-page");

    EXPECT_TRUE(ui::isShown("Finished · 6 chapters"));
    // A lock view that was found may be hidden, so each one is tested with isShown, which adds 1
    // or 0 to the count.
    const auto lockedRows = [] {
        int locks = 0;
        for (View* lock : ui::findAll([](View* view) { return view->objectName() == "catalog.lock"; }))
            locks += ui::isShown(lock);
        return locks;
    };
    EXPECT_EQ(lockedRows(), 3);
    EXPECT_TRUE(ui::isShown("第一章 停在四点十分"));
    expectPressKeepsSeparator("catalogPage.list", 1);

    ui::tap("catalogPage.order");
    step(1s);
    // Both rows are looked up after the list has turned. The sixth chapter must now stand above
    // the first, which means a smaller top edge.
    const View* last = ui::find("第六章 不必修");
    const View* first = ui::find("第一章 停在四点十分");
    ASSERT_TRUE(last && first);
    EXPECT_LT(last->screenFrame().top(), first->screenFrame().top());

    ui::tap("第六章 不必修");
    ASSERT_EVENTUALLY(reader().isShowing());
    waitForPage();
    // In the turned list the sixth chapter stands in the first row. If the row number were taken
    // as a chapter index, the first chapter would open, and the ID tells the two apart.
    EXPECT_EQ(hub().readingChapter->chapterID, 3006);
}

TEST(ReadingCatalogue, TheCataloguePageOfAWithdrawnBookStillListsItAndSaysSoHalfASecondLater) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    // The optional keeps "no answer yet" apart from an answer of false, so the wait and the check
    // on success are two separate steps.
    std::optional<bool> loaded;
    CatalogKeeper::fetchAndSaveCatalogByBookModel(book, 0, 0, processOwner(),
                                                  [&](bool isLoaded) { loaded = isLoaded; });
    ASSERT_TRUE(waitWithoutTime([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    // The flag is set once the catalogue is saved and before the page is built, so the page has a
    // list to show for a book that is already withdrawn.
    book->bookOpts.setFlag(BookOption::Hidden);

    port<Navigator>().mainNavViewController()->pushViewController(new PLVCatalogViewController(book), false);
    const QString withdrawn = localized("StringCatalogPageBookWithdrawn");
    // The two looks, at 450 ms and at 550 ms, enclose the half second: the message must be absent
    // at the first and present at the second.
    step(450ms);
    EXPECT_FALSE(ui::isShown(withdrawn));
    step(100ms);
    EXPECT_TRUE(ui::isShown(withdrawn));
    EXPECT_TRUE(ui::isShown("第一章 停在四点十分"));
    step(300ms);
    ui::screenshot("catalog-page-withdrawn");
}

} // namespace
} // namespace pelio::test::reading
