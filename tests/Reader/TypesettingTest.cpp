/*
 * Checks how chapter text is divided into pages, how those pages are drawn and found again, and
 * when they are dropped. Text goes through paginateForChapter, which fills a cache that page reads
 * from by page number, bookmark or link, so a chapter has to be paginated before a page of it can
 * be had. The engine and the typography settings are shared by all tests, while each fixture opens
 * a book of its own. The last test follows a local book file from its catalogue to moving between
 * chapters.
 */
#include "Content/ReaderData/EKOReadConfig.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Core/BookTypesetter.h"
#include "Reader/Core/LocalBookSource.h"
#include "Reader/Engine/EKOReadEngine.h"
#include "Reader/Engine/EngineBookInspector.h"
#include "Reader/Root/ReaderTypography.h"
#include "support/AppReader.h"

#include <thread>

namespace pelio {
namespace {

// Sixty paragraphs, enough for more than one page at the default size, which several tests depend
// on.
const QString kText = QString("河面上起了薄雾，对岸的灯一盏一盏亮起来。\n").repeated(60);

// The ID is set apart from the index, 1003 for index 3, so code that mixes up the two does not
// pass by chance.
EKOChapterItem chapterAt(qint64 index, bool preview = false) {
    return {.chapterID = 1000 + index, .chapterName = "第一章 渡口", .chapterIndex = index, .previewMode = preview};
}

// Returns the highest alpha in a band of the image given in points: 0 means nothing was drawn
// there, 255 something fully opaque. At a scale of 2, the band from 300 points starts at pixel row
// 600. The band must lie within the image.
int strongestAlpha(const QImage& image, double fromPoints, double toPoints) {
    int strongest = 0;
    for (int y = fromPoints * screenScale(); y < toPoints * screenScale(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
    return strongest;
}

// Puts the shared typography back to its defaults for every test, so a font size set by one does
// not reach the next. The typesetter member is constructed before that body runs, but paginates
// nothing until a test asks.
class Typesetting : public testing::Test {
protected:
    Typesetting() { ReaderTypography::applyConfig(EKOReadConfig()); }

    BookTypesetter typesetter{EKOReadEngine::sharedInstance().openOnlineBook(20), false};
};

TEST_F(Typesetting, EvictsTheOldestChapterThatIsFarFromTheReader) {
    // Without a chapter being read, only the distance from the new one counts.
    for (const auto [reading, evicted] : {std::pair<qint64, qint64>(2, 4), {BookTypesetter::kNoChapter, 1}}) {
        BookTypesetter typesetter(EKOReadEngine::sharedInstance().openOnlineBook(20), false);
        typesetter.setReadingChapterIndex(reading);
        // The order of pagination sets the age of the chapters, and the last one, 9, is far from
        // all the others.
        for (const qint64 index : {1, 2, 3, 4, 5, 6, 9})
            typesetter.paginateForChapter(chapterAt(index), kText);

        for (const qint64 index : {1, 2, 3, 4, 5, 6, 9})
            EXPECT_EQ(typesetter.page(chapterAt(index), AtPage{0}).has_value(), index != evicted) << index;
        EXPECT_FALSE(typesetter.book().getBookMarkObject(evicted, 0)) << "the engine still holds it";
    }
}

TEST_F(Typesetting, APreviewIsOneFadedPageAndNeverStandsInForTheChapter) {
    EXPECT_EQ(typesetter.paginateForChapter(chapterAt(0, true), kText), 1);
    const auto preview = typesetter.page(chapterAt(0, true), AtBookmark{1, 900});
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageIndex, 0);
    // The preview has only page 0, yet the bookmark asked for comes back unchanged and is not cut
    // down to what the page holds.
    EXPECT_EQ(preview->bookmark.position, 900) << "the place must survive until the chapter is bought";
    EXPECT_GT(strongestAlpha(preview->image, 0, 150), 150);
    EXPECT_EQ(strongestAlpha(preview->image, 300, screenHeight()), 0);

    // The preview and the full chapter share an index but not a cache entry: neither may be served
    // for the other, and laying out the full text ends the preview.
    EXPECT_FALSE(typesetter.page(chapterAt(0), AtPage{0}));
    EXPECT_GT(typesetter.paginateForChapter(chapterAt(0), kText), 1);
    EXPECT_EQ(strongestAlpha(typesetter.page(chapterAt(0), AtPage{0})->image, 300, screenHeight()), 255);
    EXPECT_FALSE(typesetter.page(chapterAt(0, true), AtPage{0}));
}

// Were the page to wait for the other chapter, it would come after that chapter's pages were counted.
TEST_F(Typesetting, DrawsAPageOfAReadyChapterWhileAnotherIsPaginated) {
    typesetter.paginateForChapter(chapterAt(0), kText);
    std::atomic<bool> started = false;
    std::atomic<bool> paginated = false;
    // Declared after the two flags, so the thread is joined before they are destroyed, even when
    // an assertion leaves the test early.
    const std::jthread worker([&] {
        started = true;
        // 400 times the usual text, 24000 paragraphs, keeps the worker busy well past the drawing
        // of a single page.
        typesetter.paginateForChapter(chapterAt(1), kText.repeated(400));
        paginated = true;
    });
    while (!started)
        std::this_thread::yield();
    // The flag is raised just before pagination begins; the pause lets the worker get into it, so
    // that the two really overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const auto page = typesetter.page(chapterAt(0), AtPage{1});
    // Read straight after the page was returned: still false means that the page did not wait for
    // the other chapter.
    EXPECT_FALSE(paginated);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->image.isNull());
}

TEST_F(Typesetting, FindsPagesAndKeepsPlacesAcrossANewSize) {
    // The text repeats the chapter's name as its first line, with a wide space instead of a plain
    // one, and must still be recognised as the title.
    const qint64 pageCount = typesetter.paginateForChapter(chapterAt(0), "第一章\u3000渡口\n" + kText);
    typesetter.paginateForChapter(chapterAt(1), kText);
    const auto sentences = typesetter.book().getSentencesForChapter(0, 0, typesetter.pageSize());
    EXPECT_TRUE(sentences.value(1).text.startsWith("河面")) << "the title is drawn twice";

    EXPECT_EQ(typesetter.page(chapterAt(0), AtPage{AtPage::kLast})->pageIndex, pageCount - 1);
    // An unknown link leads to the first page instead of giving no page.
    EXPECT_EQ(typesetter.page(chapterAt(0), AtUri{"nowhere"})->pageIndex, 0);
    const TypesetPage third = *typesetter.page(chapterAt(0), AtPage{2});
    EXPECT_EQ(typesetter.page(chapterAt(0), third.bookmark)->pageIndex, 2);

    ReaderTypography::setFontSize(30);
    const EKOChapterItem reading = chapterAt(0);
    // Larger type needs more pages, so the place once on page 2 now falls on a later one. A
    // bookmark survives the change; a page number does not.
    EXPECT_GT(typesetter.clearAllAndRepaginate(&reading), pageCount);
    EXPECT_GT(typesetter.page(chapterAt(0), third.bookmark)->pageIndex, 2);
    EXPECT_NE(typesetter.page(chapterAt(0), AtPage{2})->image, third.image);
    // Only the chapter passed in is laid out again; the others are dropped, since their pages were
    // made for the old size.
    EXPECT_FALSE(typesetter.getCachedChapterItem(1));

    typesetter.clearAllPaginatedData();
    EXPECT_FALSE(typesetter.getCachedChapterItem(0));
    EXPECT_FALSE(typesetter.book().getBookMarkObject(0, 0)) << "the engine still holds it";
}

// The chapter being read stays cached even when the new layout finds no pages for it, and its next request lays it
// out again rather than giving nothing for good.
TEST_F(Typesetting, ANewSizeKeepsTheChapterBeingReadWhateverItHad) {
    typesetter.paginateForChapter(chapterAt(0), kText);
    const EKOChapterItem unfed = chapterAt(3);
    // Chapter 3 was never given any text, so there is nothing to lay out again and the count is 0.
    EXPECT_EQ(typesetter.clearAllAndRepaginate(&unfed), 0);
    EXPECT_FALSE(typesetter.getCachedChapterItem(0));
    ASSERT_TRUE(typesetter.getCachedChapterItem(3));
    EXPECT_EQ(typesetter.getCachedChapterItem(3)->pageCount, 0);
    EXPECT_FALSE(typesetter.page(unfed, AtPage{0}));
    EXPECT_GT(typesetter.paginateForChapter(unfed, kText), 1);
    EXPECT_TRUE(typesetter.page(unfed, AtPage{1}));
}

TEST_F(Typesetting, TheEngineTellsAMissingPageFromAnImageWithoutPixels) {
    typesetter.paginateForChapter(chapterAt(0), kText);
    QImage page(typesetter.pageSize(), QImage::Format_ARGB32_Premultiplied);
    QImage none;
    // 0 is success, -1 a page the chapter does not have, and a null image has a code of its own,
    // so a caller can tell which argument was at fault.
    EXPECT_EQ(typesetter.book().renderToImage(page, 0, 0), 0);
    EXPECT_EQ(typesetter.book().renderToImage(page, 0, 999), -1);
    EXPECT_EQ(typesetter.book().renderToImage(none, 0, 0), EKOBook::kNoPixels);
}

TEST_F(Typesetting, ATornDownEngineForgetsItsFonts) {
    EKOReadEngine& engine = EKOReadEngine::sharedInstance();
    const QString fontPath = EKOReadConfig().defaultFontPath;
    const QString family = engine.addFont(fontPath);
    ASSERT_FALSE(family.isEmpty());
    EXPECT_TRUE(engine.setReplaceFont(family));

    engine.destroyEngine();
    // A family name kept from before the teardown is refused until the font has been added again,
    // which gives the same name.
    EXPECT_FALSE(engine.setReplaceFont(family));
    EXPECT_EQ(engine.addFont(fontPath), family);
    EXPECT_TRUE(engine.setReplaceFont(family));
}

TEST_F(Typesetting, ALocalBookPassesOverEmptyChaptersAndKnowsItsCatalogue) {
    const QString path = test::scratchFile("trip.epub", test::reading::sampleEpub());
    const auto book = *EKOReadEngine::sharedInstance().openBookByFilePath(path, "trip");
    // Opening the file does not build the chapters; the count stays 0 until generateChapters is
    // called.
    EXPECT_EQ(book->getChapterCount(), 0);
    book->generateChapters(); // as the reader does at its first chapter
    EXPECT_EQ(book->getCatalog(0).size(), 2);
    EXPECT_EQ(EngineBookInspector().inspect(path)->author, "林远");

    const auto typesetter = std::make_shared<BookTypesetter>(book, true);
    const EKOChapterItem last{.chapterID = 2, .chapterIndex = 2};
    EXPECT_GT(typesetter->clearAllAndRepaginate(&last), 0) << "a chapter that was not cached is laid out too";
    // Empties the cache, so that the source below starts with no chapter laid out.
    typesetter->clearAllPaginatedData();

    LocalBookSource source("trip", typesetter);
    EXPECT_EQ(source.getCatalogItemCount(), 3);
    // The order matters here: -1 means that chapter 2 has no pages yet. Moving on with nextChapter
    // passes over the empty chapter 1 and lays out chapter 2, after which the same question gives
    // a page past the first.
    EXPECT_EQ(source.getPageIndexForChapter(2, source.getCatalogItemByIndex(2)->uri), -1);
    EXPECT_EQ(source.nextChapter(0)->chapterIndex, 2);
    EXPECT_GT(source.getPageIndexForChapter(2, source.getCatalogItemByIndex(2)->uri), 0);
    EXPECT_EQ(source.previousChapter(2)->chapterIndex, 0);
    EXPECT_EQ(source.chapterByID(1)->chapterIndex, 2);
    EXPECT_FALSE(source.chapterByID(70)) << "a place beyond the end";
    EXPECT_FALSE(source.nextChapter(2));
    EXPECT_FALSE(source.previousChapter(0));
    // 3 is one past the last chapter, so nothing is returned, although chapter 2 lies before it.
    EXPECT_FALSE(source.previousChapter(3));

    EXPECT_EQ(source.noCacheChapterByIndex(1)->startCatalogIndex, 0);
    EXPECT_EQ(source.noCacheChapterByIndex(2)->startCatalogIndex, 1);
}

} // namespace
} // namespace pelio
