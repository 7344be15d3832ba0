/*
 * Plays through reading books that are kept on the device: importing text and EPUB files, turning
 * pages by tap, drag and key, jumping between chapters, and changing theme and font size. The
 * parameterised tests run the same journey with both kinds of page turn. Results are judged by the
 * place, a pair of chapter index and page index that both count from 0, by the page's text, and by
 * colours or pixels on the screen. Files that cannot be read come last and must leave the reader
 * able to open a sound book.
 */
#include "App/Commands/BookFileOpener.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Files.h"
#include "Reader/Catalog/EKOCatalogTableViewCell.h"
#include "Reader/Core/EKOReadPageViewControllerDataSource.h"
#include "Reader/Pages/EKOReadPageViewController.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/ChapterNavigator.h"
#include "Reader/Root/ReaderPurchases.h"
#include "Reader/Root/ReaderTypography.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "support/AppReader.h"
#include "support/AppReaderMenu.h"

#include <iconv.h>

namespace pelio::test::reading {
namespace {

// Covers x 20 to 355 and y 40 to 620. Snapshots and colour searches keep to it, so nothing drawn
// outside can change their outcome.
constexpr QRectF kTextArea(20, 40, 335, 580);

QByteArray inGB18030(QByteArray utf8) {
    // Twice the size is enough in the worst case, a character of two bytes in UTF-8 that takes
    // four in GB18030. A common Chinese character goes from three bytes to two.
    QByteArray converted(utf8.size() * 2, '\0');
    char* in = utf8.data();
    char* out = converted.data();
    size_t inLeft = utf8.size();
    size_t outLeft = converted.size();
    // iconv_open takes the target encoding first and the source second.
    iconv_t converter = iconv_open("GB18030", "UTF-8");
    // The call moves both pointers on and lowers both counts, so outLeft ends as the unused room.
    // Three bytes of input get a buffer of six; if two are written, outLeft is 4 and chopping 4
    // leaves the two.
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    return converted.chopped(outLeft);
}

// With no local book on the shelf, value(0) gives an empty pointer instead of reading out of
// range. The name holds as long as the test has imported a single book.
BookPtr onlyLocalBook() {
    return PLVBookMarkDataManager::sharedInstance().localBooksArray().value(0);
}

// The path of the shelf's stored file, which lets a test overwrite a book after it has been
// imported.
QString fileOf(const BookPtr& book) {
    return PLVBookMarkDataManager::sharedInstance().findModelPathWithBookModel(*book);
}

QImage textOnScreen() {
    return reader().view()->snapshot(kTextArea);
}

// The parameter is true for page curl and false for slide, and each TEST_P runs once with either.
class ReadingLocalBooks : public testing::TestWithParam<bool> {
protected:
    // The kind of turn is chosen after the launch and before a book is opened, so the reader comes
    // up with it.
    void start(App& app) {
        app.launch();
        usePageCurl(GetParam());
    }
    // The prefix keeps the pictures of the two runs apart: "forward" becomes reader-curl-forward
    // or reader-slide-forward.
    QString shotName(const QString& name) const { return (GetParam() ? "reader-curl-" : "reader-slide-") + name; }
};

TEST_P(ReadingLocalBooks, ATextFileIsReadFromItsFirstPageToItsLast) {
    App app;
    start(app);
    // Imported in GB18030 while the text is later compared with the UTF-8 original, so a wrongly
    // recognised encoding fails the test.
    const BookPtr book = app.importBook("渡口.txt", inGB18030(sampleNovel(3, 12)));
    app.openBook(book);
    waitForPage();
    ui::screenshot("reader-guide");
    ui::tap("reader.guide");
    ui::settle();
    EXPECT_FALSE(ui::isShown("reader.guide"));
    EXPECT_EQ(hub().getCatalogItemCount(), 3);
    EXPECT_EQ(footerProgress(), "0.1%");
    openCatalog();
    EXPECT_TRUE(ui::isShown(localized("StringBookShelfLocalBook")));
    EXPECT_EQ(ui::findAll<EKOCatalogTableViewCell>().size(), 3);
    tapPage();
    step(1s);
    EXPECT_TRUE(ui::isShown("第1章 渡口的灯"));
    ui::screenshot("reader-first-page");

    // There is nothing before the first page, so the turn must leave the place as it is.
    turnBack();
    EXPECT_EQ(place(), Place(0, 0));
    ui::press({40, 300});
    ui::moveTo({200, 300}, 200ms);
    // Looked for while the finger is still down, since the tip belongs to the drag towards a page
    // that does not exist.
    EXPECT_TRUE(ui::isShown("rd_firstpage_tip"));
    ui::screenshot("reader-first-page-tip");
    ui::release();
    ui::settle();

    QString text = pageText();
    // Starts at 1 because the first page's text is already taken, so it ends as the number of
    // pages seen. With 9 pages the loop turns 8 times, and turnBack(pages - 1) later returns to
    // the first. The limit of 40 ends the loop if the footer never reaches 100%.
    int pages = 1;
    for (; footerProgress() != "100%" && pages < 40; ++pages) {
        turnForward();
        text += pageText();
    }
    // Line breaks and spaces are layout and are taken out. What remains must match exactly, so a
    // page that was skipped, shown twice or cut short is noticed.
    EXPECT_EQ(text.remove(' '), QString::fromUtf8(sampleNovel(3, 12)).remove('\n').remove(' '));
    EXPECT_EQ(hub().readChapters.size(), 3);

    const Place last = place();
    turnForward();
    EXPECT_EQ(place(), last);
    EXPECT_TRUE(ui::isShown("rd_lastpage_tip"));
    turnBack(pages - 1);
    EXPECT_EQ(place(), Place(0, 0));

    ui::pressKey(Qt::Key_Escape);
    ui::settle();
    EXPECT_FALSE(reader().isShowing());
    app.openBook(book);
    EXPECT_FALSE(ui::isShown("reader.guide"));
}

TEST_P(ReadingLocalBooks, DragsAndKeysTurnAndThePlaceSurvivesARestart) {
    launches({
        [this] {
            App app;
            start(app);
            open(app, app.importBook("渡口.txt", sampleNovel(3, 12)));

            ui::press({350, 600});
            ui::moveTo({150, 500}, 300ms);
            ui::screenshot(shotName("forward"));
            ui::release();
            ui::settle();
            EXPECT_EQ(place(), Place(0, 1));

            ui::press({30, 300});
            ui::moveTo({230, 310}, 300ms);
            ui::screenshot(shotName("backward"));
            ui::release();
            ui::settle();
            EXPECT_EQ(place(), Place(0, 0));

            // Read before the keys, because readingChapter changes on the way. With 5 pages there
            // are 7 presses: five lead to the first page of the next chapter and two more to its
            // page 2, and one press back gives Place(1, 1). The presses do not wait for one
            // another, so none may be lost.
            const qint64 pagesInChapter = hub().readingChapter->pageCount;
            for (int press = 0; press < pagesInChapter + 2; ++press)
                ui::pressKey(Qt::Key_Right);
            ui::pressKey(Qt::Key_Left);
            ui::settle();
            EXPECT_EQ(place(), Place(1, 1));
            LifeCycle::terminate();
        },
        [] {
            App app;
            app.launch();
            open(app, onlyLocalBook());
            EXPECT_EQ(place(), Place(1, 1));
            // The first turn reaches page 0 of chapter 1 and the second the last page of chapter
            // 0. By then readingChapter is chapter 0, so its pageCount gives the expected index.
            turnBack(2);
            EXPECT_EQ(place(), Place(0, hub().readingChapter->pageCount - 1));
        },
    });
}

// A turn back lifts the sheet at once, and its back is in sight from the first frame, before its own picture is made.
TEST(ReadingLocalBooksByCurl, TheBackOfASheetLaidBackShowsItsTextAtOnce) {
    App app;
    app.launch();
    usePageCurl(true);
    open(app, app.importBook("渡口.txt", sampleNovel(3, 12)));
    turnForward();
    PageViewController& turner = *reader().readViewController().pageViewController();
    // Asks the data source for the page before the shown one, as a turn back does. With page curl
    // that is the back of a sheet, and it has no picture yet.
    auto* back = static_cast<EKOReadPageViewController*>(
        reader().pageDataSource()->viewControllerBefore(turner, *turner.shownPage()));
    ASSERT_TRUE(back && back->isNegative());
    ASSERT_FALSE(back->hasPageImage());
    // Asking for the page before the back gives the back its picture: it has none before this call
    // and has one right after it, with no time in between. Both pages belong to the caller, so one
    // is held by a unique_ptr and the other is deleted.
    std::unique_ptr<TurnablePage> front(reader().pageDataSource()->viewControllerBefore(turner, *back));
    EXPECT_TRUE(back->hasPageImage());
    delete back;
}

TEST_P(ReadingLocalBooks, LinksAndCatalogueRowsLeadToTheirAnchors) {
    App app;
    start(app);
    const BookPtr book = app.importBook("trip.epub", sampleEpub());
    EXPECT_EQ(book->bookName, "山行记") << "the shelf calls it by its title";
    open(app, book);
    EXPECT_EQ(hub().readingBook->bookName, "山行记");
    ui::screenshot("reader-epub");

    // The link lies in the fifth of the screen that otherwise turns back.
    const QPointF link = pointOfText("去看注释");
    // The test only means something if the link lies where a plain tap would turn back. On a
    // screen 375 wide that strip ends at x 75.
    ASSERT_LT(link.x(), screenWidth() / 5);
    ui::tapAt(link);
    ASSERT_EVENTUALLY(place().first == 2);
    EXPECT_TRUE(pageText().contains("注释在此"));
    const Place note = place();

    // Rows of this catalogue are not chapter indexes. Row 1 leads to the first page of chapter 2,
    // and row 2 into the same chapter at the place the link reached.
    reader().chapterNavigator().catalogSelected(1);
    EXPECT_EVENTUALLY(place() == Place(2, 0));
    turnBack();
    EXPECT_EQ(place(), Place(0, 0)) << "the empty chapter is passed over";
    reader().chapterNavigator().catalogSelected(2);
    EXPECT_EVENTUALLY(place() == note);
}

TEST_P(ReadingLocalBooks, ChangesInTheMiddleOfWorkNeverLeaveAStalePage) {
    App app;
    start(app);
    const BookPtr book = app.importBook("渡口.txt", sampleNovel(12, 6));
    open(app, book);

    // No waiting in between: the worker is always still busy with the step before.
    for (int round = 0; round < 24; ++round) {
        // Every fifth round goes back, every third changes the size and every seventh jumps. The
        // different periods make the steps meet in changing combinations.
        ui::pressKey(round % 5 == 4 ? Qt::Key_Left : Qt::Key_Right);
        reader().getThemeManager().setThemeStyle(round % EKOThemeManager::kStyleCount);
        ui::pressKey(Qt::Key_Right);
        if (round % 3 == 0) {
            // Only rounds divisible by 3 come here, so the size grows from 14 in round 0 to 24 in
            // round 21.
            ReaderTypography::setFontSize(14 + round / 2);
            reader().refreshView(true);
        }
        if (round % 7 == 0)
            reader().gotoChapter(hub().chapterByIndex(round % 10));
        step(kFrameInterval);
    }
    ui::settle();
    turnForward();
    // Taken after everything has settled, as the picture that the reopened book has to match.
    const QImage afterTheRush = textOnScreen();

    // Leaving straight after the key cuts this turn off, so the book must reopen on the page
    // before it. That page is drawn afresh, and a stale picture from the rush would differ from it
    // in size, colour or text.
    ui::pressKey(Qt::Key_Right);
    reader().goToBookShelf();
    ui::settle();
    open(app, book);
    EXPECT_TRUE(textOnScreen() == afterTheRush);
}

// testing::Bool() supplies both values, and the lambda turns them into readable suffixes for the
// test names.
INSTANTIATE_TEST_SUITE_P(Turns, ReadingLocalBooks, testing::Bool(),
                         [](const auto& info) { return info.param ? "Curl" : "Slide"; });

TEST(ReadingLook, EveryThemeRedrawsTheSamePageInItsColours) {
    App app;
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel()));
    turnForward();
    const QString text = pageText();

    EKOThemeManager& theme = reader().getThemeManager();
    for (int style = EKOThemeManager::kStyleCount - 1; style >= 0; --style) {
        theme.setThemeStyle(style);
        ui::settle();
        // x 5 lies left of the text area, which begins at 20, so this point shows the page's
        // background without any text.
        EXPECT_EQ(ui::colorAt({5, 300}), theme.readPageBackgroundColor());
        EXPECT_TRUE(screenHasColor(theme.readPageTextColor(), kTextArea)) << style;
        EXPECT_EQ(pageText(), text);
        ui::screenshot(QString("reader-theme-%1").arg(style));
    }

    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    ui::settle();
    EXPECT_TRUE(reader().purchases().purchaseManager().isNight()) << "its panels open in the night colours";
    ui::press({350, 600});
    ui::moveTo({150, 500}, 300ms);
    ui::screenshot("reader-curl-night");
    ui::release();
    ui::settle();
    EXPECT_TRUE(screenHasColor(QColor(0x9ea1a3), kTextArea)) << "the next page was drawn ahead in the old colour";
}

TEST(ReadingLook, ChangingTheSizeBackAndForthDoesNotMoveThePlace) {
    App app;
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel(1, 40)));
    turnForward(3);
    // Remembered as a position in the chapter, because page numbers change their meaning with the
    // size.
    const qint64 offset = pageOffset();

    for (const int size : {20, 30, 12, 26, 18}) {
        ReaderTypography::setFontSize(size);
        reader().refreshView(true);
        step(100ms); // the page in the new size comes up 0.1 s later
        // The page that holds the offset begins at or before it. With an offset of 900 and pages
        // of 400, the page shown begins at 800.
        EXPECT_LE(pageOffset(), offset);
        // The stored offset must stay at 900 in that example and not become 800. Otherwise each
        // change of size would move the place a little further back.
        EXPECT_EQ(PLVBookReaderDataManager::sharedInstance().currentBookReadingInfo()->currentChapterOffset, offset);
    }
    // The last size, 18, restores the page division of the start, so the same offset falls on page
    // 3 again.
    EXPECT_EQ(place(), Place(0, 3));
}

// The old page stays for a tenth of a second, and then the chapter's page comes up and the caller hears of it.
TEST(ReadingJumps, AJumpShowsItsChapterATenthOfASecondLater) {
    App app;
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel()));
    std::optional<bool> jumped;
    // The return value says at once that the jump was accepted; the callback reports later, when
    // the chapter's page comes up.
    ASSERT_TRUE(reader().gotoChapter(hub().chapterByIndex(2), {}, [&](bool started) { jumped = started; }));
    // 99 ms and then 1 ms more pin the change to exactly 100 ms.
    step(99ms);
    EXPECT_EQ(place().first, 0);
    EXPECT_FALSE(jumped.has_value());
    step(1ms);
    EXPECT_EQ(place().first, 2);
    EXPECT_EQ(jumped, true);

    std::optional<bool> refused;
    // Without a chapter the jump is refused: the call returns false, and the callback has already
    // run with false before any time passes.
    EXPECT_FALSE(reader().gotoChapter(nullptr, {}, [&](bool started) { refused = started; }));
    EXPECT_EQ(refused, false) << "at once";
}

TEST(ReadingBadFiles, AFileThatCannotBeReadSaysWhyAndLeavesTheAppUsable) {
    App app;
    app.launch();
    // The sound content in `imported` gets the book onto the shelf, and `spoiled` then replaces
    // the stored file, so the fault is met on opening and not on import. An EPUB is a zip archive
    // with its directory at the end, so its first 300 bytes cannot be opened as one.
    const struct {
        QString name;
        QByteArray imported;
        QByteArray spoiled;
        QString message;
    } cases[] = {
        {"empty.txt", sampleNovel(), "", "StringBookshelfBookContentEmpty"},
        {"broken.epub", sampleEpub(), sampleEpub().left(300), "StringBookshelfCannotOpen"},
    };
    for (const auto& [name, imported, spoiled, message] : cases) {
        const BookPtr book = app.importBook(name, imported);
        ASSERT_TRUE(writeFileAtomically(fileOf(book), spoiled));
        EXPECT_FALSE(port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, {}));
        EXPECT_TRUE(app.shows(message));
        EXPECT_FALSE(reader().isShowing());
    }

    // An archive renamed to .txt never reaches the shelf.
    importAndOpenBook(scratchFile("archive.txt", sampleEpub()), BookOpening::FromShelf);
    EXPECT_TRUE(app.shows("StringBookshelfCannotOpen"));
    EXPECT_FALSE(PLVBookMarkDataManager::sharedInstance().localBookForFile("archive.txt"));
    EXPECT_FALSE(reader().isShowing());

    // Imported before the last failing attempt and opened after it, to show that a refused file
    // does not hinder the next book.
    const BookPtr sound = app.importBook("sound.txt", sampleNovel(2));
    // Handed to the reader directly, without the shelf and its import, so that the reader itself
    // has to refuse the format.
    const auto item = std::make_shared<EKOBookItem>(
        EKOBookItem{.localPath = scratchFile("paper.pdf", "%PDF-1.4"), .options = kLocalBookOptions});
    EXPECT_FALSE(
        reader().openBook(item, 1, std::make_shared<EKOChapterItem>(), std::make_shared<EKOReadingProgress>()));
    // The refusal must not be reported as a book without content.
    EXPECT_NE(reader().OpenBookErrorCode(), NVKRootViewController::kErrorNoContent);

    open(app, sound);
    turnForward();
    EXPECT_EQ(place(), Place(0, 1));
}

} // namespace
} // namespace pelio::test::reading
