/*
 * Follows a book's catalogue from the server's answer into the book in memory, on to the chapter
 * table on the device, and back. An opening can be served by the table if its rows pass their
 * check, and updateStatus decides whether the whole list or just the new chapters are asked for.
 * Tests empty the book with initEmptyChapters to force a reload, and read the table directly to
 * see what was stored. Loads and fetches answer through callbacks, so their results are waited for
 * before they are checked.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Catalogue/CatalogKeeper.h"
#include "Content/Catalogue/ChapterListTable.h"
#include "Content/ContentFixture.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

using namespace Qt::StringLiterals;

struct Catalog : ContentFixture, testing::Test {};

TEST_F(Catalog, FirstOpeningStoresTheChaptersAndFetchesEachNeighbourOnce) {
    const ChapterItemPtr first = open("100");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->chapterID, 1001);
    // The first of ten chapters ends at 1 / 10 of the book.
    EXPECT_FLOAT_EQ(first->endProgress, 0.1f);
    EXPECT_EQ(hub.readingBook->chapterCount, 10);
    EXPECT_EQ(hub.readingBook->options, EKOBookOption::CatalogStored);
    EXPECT_EQ(server.count(kCatalogPath), 1);
    EXPECT_EQ(store().getAllItemsFromTable("book_100_for_1007").size(), 10) << "the chapters, not their volume";

    // The preload is asked for twice, and 1001 and 1002 are also read directly, yet the list below
    // must hold each ID once: 1001 and the five chapters after it.
    hub.preLoadChapterContentByChapterIndex(0);
    hub.preLoadChapterContentByChapterIndex(0);
    EXPECT_EQ(read(1001).text, serverText("100", "1001"));
    step(300ms);
    EXPECT_TRUE(read(1002).succeeded());
    settle();

    QStringList fetched;
    // The third part of the path between underscores is the chapter ID. Duplicates stay in the
    // list, so a second transfer of a chapter would fail the match.
    for (const server::Request& request : server.received(kChapterPaths))
        fetched.append(request.path.section('_', 2, 2));
    EXPECT_THAT(fetched, testing::UnorderedElementsAre("1001", "1002", "1003", "1004", "1005", "1006"));
}

TEST(CatalogRestart, TheBookOpensAtItsPlaceWithoutANetwork) {
    // Each launch builds its own fixture, so the second one can find the book's place and text
    // only in what the first one stored.
    launches({
        [] {
            ContentFixture app;
            ASSERT_TRUE(app.open("100", 1004));
            ASSERT_TRUE(app.read(1004).succeeded());
            app.hub.saveReadingRecord(1004, "第四章", 0.35f, 420, 1);
            app.content.addOrUpdateBookReadingInfo(app.content.currentBookReadingInfo());
            settle();
        },
        [] {
            ContentFixture app;
            Reachability::simulate(NetworkKind::None);
            // Earlier requests are forgotten here, so the count of zero at the end covers the
            // opening and the reading that follow.
            app.server.clearReceived();

            const ReadingInfoPtr record = app.content.getBookReadingInfoByBookID("100");
            ASSERT_TRUE(record);
            EXPECT_EQ(record->currentChapterOffset, 420);
            // The record was saved with chapter ID 1004 and gives back an index. Indexes start at
            // 0 and IDs at 1001, so 1004 is index 3.
            EXPECT_EQ(app.open("100", record->currentChapterIndex)->chapterIndex, 3);
            EXPECT_EQ(app.read(1004).text, app.serverText("100", "1004"));
            EXPECT_EQ(app.server.count(), 0);
        },
    });
}

TEST_F(Catalog, ARowBoughtByHandRejectsTheWholeTable) {
    ASSERT_TRUE(open("300", 3005)->shouldUserPay);
    PLVChapterModel forged = *content.getChapterByBookID("300", "3005");
    // The flag changes but doVerification is not run again, so the row carries a check value that
    // no longer fits its contents.
    forged.isBuy = true;
    store().putString(forged.getJsonString(), "3005", "book_300_for_1007");

    const BookPtr book = shelve("300");
    // Without this the chapters still in memory would serve, and the changed row would not be
    // read.
    book->initEmptyChapters();
    server.fail(kCatalogPath);
    // The chapters read before the changed row serve while the server cannot be reached.
    EXPECT_EQ(open("300", 3001)->chapterID, 3001);
    // Row 3005 fails its check, so loading ends with the four rows before it. FetchWhole then
    // makes the next opening replace the table instead of adding to it.
    EXPECT_EQ(book->chapterIds(), (QStringList{"3001", "3002", "3003", "3004"}));
    EXPECT_EQ(book->updateStatus, UpdateStatus::FetchWhole);

    EXPECT_TRUE(open("300", 3005)->shouldUserPay);
    // chapterNum marks a request for additional chapters, so its absence shows that the whole list
    // was asked for.
    EXPECT_FALSE(server.last(kCatalogPath).params.contains("chapterNum"));
    EXPECT_FALSE(content.getChapterByBookID("300", "3005")->isBuy);
}

TEST_F(Catalog, NewChaptersAreAskedForAloneAndAppended) {
    ASSERT_TRUE(open("100"));
    server.site()->library().find("100")->appendChapter("尾声", "完");
    shelve("100")->updateStatus = UpdateStatus::NewChapters;

    EXPECT_EQ(open("100", 1011)->chapterIndex, 10);
    // The number sent is how many chapters are already held. Ten are, so the answer starts with
    // the eleventh, which lands at index 10.
    EXPECT_EQ(server.last(kCatalogPath).param("chapterNum"), "10");
    EXPECT_THAT(server.last(kCatalogPath).param("reqEncryptParam").toStdString(), testing::HasSubstr("anyUpTime"));
    EXPECT_EQ(store().getAllItemsFromTable("book_100_for_1007").size(), 11);

    BookPtr ranged;
    // A fetch that names chapter 1007 hands over a book with that chapter alone, even though the
    // table holds eleven.
    content.fetchCatalogByBookID("100", 1007, processOwner(), [&](const BookPtr& book) { ranged = book; });
    ASSERT_EVENTUALLY(ranged);
    EXPECT_EQ(ranged->chapterIds(), QStringList{"1007"});
}

TEST_F(Catalog, AnOutdatedCatalogueServesForOneOpeningWhenTheFetchFails) {
    ASSERT_TRUE(open("100"));
    const BookPtr book = shelve("100");
    book->initEmptyChapters();
    book->updateStatus = UpdateStatus::NewChapters;
    // The state says success but the data has no chapter list, and such an answer has to count as
    // a failed fetch.
    server.replyScrambled(kCatalogPath, {{"state", 200}, {"data", QJsonObject{{"bookId", "100"}}}});

    // Chapter 4711 is not in the book, so the opening falls back to the first chapter.
    EXPECT_EQ(open("100", 4711)->chapterID, 1001);
    EXPECT_TRUE(hub.hasOfflineCatalog());
    EXPECT_TRUE(hub.readingBook->hasOptionSet(EKOBookOption::CatalogStored));
    EXPECT_EQ(hub.nextChapter(1001)->chapterID, 1002);
    // The status must survive the failed fetch, or the next opening would not ask for the new
    // chapters again.
    EXPECT_EQ(book->updateStatus, UpdateStatus::NewChapters);

    open(book);
    EXPECT_FALSE(hub.hasOfflineCatalog());

    // The table still fills the catalogue, but does not count as usable while the book is marked for an update.
    book->initEmptyChapters();
    // The optional keeps "not answered yet" apart from an answer of false, which is the one
    // expected here.
    std::optional<bool> loaded;
    CatalogKeeper::loadChapterlistForBook(book, processOwner(), [&](bool isLoaded) { loaded = isLoaded; });
    ASSERT_EVENTUALLY(loaded.has_value());
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(book->chapterIds().size(), 10);
}

TEST_F(Catalog, RewrittenRowsKeepTheirPlaceAndTheirPurchase) {
    ASSERT_TRUE(open("300"));
    const BookPtr book = shelve("300");
    const QStringList order = book->chapterIds();

    hub.setPurchaseResultForChaptersSuccess({3004});
    // 3002 and 3001 are written again after the rest of the table, in reverse order, so a rewrite
    // that moved rows to the end would show up in the order compared below.
    content.updateChapterWithBookID("300", *book->getChapterModelByID(3002));
    content.updateChapterDownloadWithBookID("300", "3001");

    // Loading through a new ChapterListTable looks at the stored rows, not at the book in memory.
    // isVerified shows that the rewritten rows carry check values that fit their new contents.
    const ChapterListTable::Loaded loaded = ChapterListTable(store(), "300").load();
    ASSERT_TRUE(loaded.isVerified);
    const BookCatalog* stored = &loaded.catalog;
    EXPECT_EQ(stored->chapterIds(), order);
    EXPECT_TRUE(stored->entry("3004")->isBuy);
    EXPECT_FALSE(stored->entry("3005")->isBuy);
    EXPECT_EQ(content.getFirstChapterByBookID("300")->chapterId, "3001");
}

TEST_F(Catalog, StoredRowsHoldExactlyTheChaptersOwnText) {
    // The names cover what JSON must escape, a character outside the basic plane, half of a
    // surrogate pair, which has no valid UTF-8 form, and markup characters.
    const QString names[] = {u"第一章 \"引号\" 与 \\ 反斜杠"_s, u"tab\tnew\nline\r\b\f\x01\x1f end"_s, u"😀 emoji"_s,
                             QString(QChar(0xD800)) + u"lone"_s, u"<>&'/"_s};
    const double prices[] = {0, 12.5, 0.1, 9007199254740992.0, -3e17};

    BookCatalog catalog;
    for (int i = 0; i < 5; ++i) {
        PLVChapterModel chapter;
        chapter.bookID = "900";
        chapter.chapterId = QString::number(9001 + i);
        chapter.volumeID = "1";
        chapter.chapterName = names[i];
        chapter.chapterPrice = prices[i];
        chapter.payStatus = i - 1;
        chapter.isBuy = i % 2 == 1;
        // The shifts give 1, 4096, 2^24, 2^36 and 2^48, so the last two are lost if the value
        // passes through 32 bits.
        chapter.chapterOrdid = 1LL << (i * 12);
        chapter.wordCount = i * 1000;
        chapter.clientOpts = 0x10 | i;
        chapter.isPartner = i == 3;
        // This has to come after the fields are filled in, because a field changed later no longer
        // fits the check value.
        chapter.doVerification(true);
        catalog.add(chapter);
    }
    ASSERT_TRUE(ChapterListTable(store(), "900").replace(catalog));

    const QList<PLVKeyValueItem> rows = store().getAllItemsFromTable("book_900_for_1007");
    ASSERT_EQ(rows.size(), 5);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row keeps its text as an array of one string. The text must match character for
        // character.
        EXPECT_EQ(rows[i].itemObject, QJsonArray{catalog.entries()[i].getJsonString()}) << i;
        EXPECT_EQ(rows[i].string(), catalog.entries()[i].getJsonString()) << i;
    }
    EXPECT_EQ(ChapterListTable(store(), "900").load().catalog.chapterIds(), catalog.chapterIds());
}

TEST_F(Catalog, NothingIsWrittenForAHostileBookIdNorWithoutAUserOrATable) {
    ASSERT_TRUE(open("100"));
    PLVBookModel hostile = *shelve("100");
    // The book ID is part of the table name, as in book_100_for_1007, so a quote inside it could
    // end a quoted name early. Both writes have to refuse such an ID.
    hostile.bookID = "1\"; DROP TABLE books; --";

    EXPECT_FALSE(content.saveChapterlistForBook(hostile));
    EXPECT_FALSE(content.updateSaveChapterlist(hostile.catalog().entries(), hostile));
    EXPECT_TRUE(store().isTableExists("books"));

    // An update needs the table to be there already, and says so at once.
    const BookPtr book = shelve("100");
    EXPECT_TRUE(content.updateSaveChapterlist(book->catalog().entries(), *book));
    // Clearing removes the table itself, not just its rows, which is why the same update succeeds
    // before it and fails after it.
    content.clearChaptersWithBookID("100");
    EXPECT_FALSE(content.updateSaveChapterlist(book->catalog().entries(), *book));

    // With nobody signed in there is nobody to keep the chapters for, which is no failure: the table is there, empty.
    const PLVKeyValueStore nobody = PLVDBManager::sharedManager().storeForUser("");
    EXPECT_TRUE(ChapterListTable(nobody, "100").replace(book->catalog()));
    // The ID is checked even when there is no user, so having nothing to keep does not turn a bad
    // ID into a success.
    EXPECT_FALSE(ChapterListTable(nobody, hostile.bookID).replace(book->catalog()));
    EXPECT_TRUE(store().isTableExists("book_100_for_"));
    EXPECT_TRUE(nobody.getAllItemsFromTable("book_100_for_").isEmpty());
    EXPECT_FALSE(ChapterListTable(nobody, "100").update(book->catalog().entries()));
}

TEST_F(Catalog, AStoredVolumeHasOnlyItsChaptersAndTheyKeepTheirPlaceInIt) {
    const ChapterItemPtr first = open("200");
    const BookPtr book = shelve("200");
    // The catalogue lists volumes as entries of their own, and this book has two, so it is two
    // longer than the chapter count.
    ASSERT_EQ(hub.getCatalogItemCount(), hub.getChapterCount() + 2);

    const EKOCatalogItem volume = *hub.getCatalogItemByIndex(0);
    const EKOCatalogItem chapter = *hub.getCatalogItemByIndex(1);
    // A volume entry carries the ID of its first chapter, here 2001, so level is what tells the
    // two apart.
    EXPECT_EQ(std::pair(volume.level, volume.chapterID), std::pair(1LL, 2001LL));
    EXPECT_EQ(chapter.level, 2);
    EXPECT_EQ(first->chapterName, volume.displayName + ' ' + chapter.displayName);
    // Index 0 is the volume, so the first chapter starts at catalogue index 1 although its chapter
    // index is 0.
    EXPECT_EQ(first->startCatalogIndex, 1);
    EXPECT_FALSE(hub.previousChapter(2001));
    EXPECT_FALSE(hub.nextChapter(book->chapterIds().last().toLongLong()));
    EXPECT_EQ(store().getAllItemsFromTable("book_200_for_1007").size(), hub.getChapterCount());

    // Read back from the device, the catalogue is the chapters alone, each still in its volume.
    QList<PLVChapterModel> chapters;
    // The chapters are copied before the book is emptied, as they are what the reloaded ones are
    // compared with.
    for (const PLVChapterModel& entry : book->catalog().entries())
        if (!entry.isVolume())
            chapters.append(entry);
    book->initEmptyChapters();
    std::optional<bool> loaded;
    CatalogKeeper::loadChapterlistForBook(book, processOwner(), [&](bool isLoaded) { loaded = isLoaded; });
    // An empty optional does not equal true, so this waits for the answer and checks it in one
    // step.
    ASSERT_EVENTUALLY(loaded == true);
    ASSERT_EQ(book->catalog().entries().size(), chapters.size());
    EXPECT_EQ(book->catalog().volumeCount(), 0);
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const PLVChapterModel& stored = book->catalog().entries()[i];
        EXPECT_EQ(stored.chapterId, chapters[i].chapterId);
        EXPECT_EQ(stored.volumeID, chapters[i].volumeID) << i;
        EXPECT_EQ(stored.isFirstChildInVol(), chapters[i].isFirstChildInVol()) << i;
    }
    EXPECT_EQ(content.getFirstChapterByBookID("200")->chapterId, "2001");
}

// Rows that hold no chapter text are passed over; a changed one ends the load, and what came before it stays.
TEST_F(Catalog, ALoadPassesOverForeignRowsAndStopsAtAChangedOne) {
    ASSERT_TRUE(open("300"));
    QList<PLVChapterModel> chapters;
    for (const PLVChapterModel& entry : shelve("300")->catalog().entries())
        if (!entry.isVolume())
            chapters.append(entry);
    ASSERT_GE(chapters.size(), 4);
    const QString table = "book_300_for_1007";
    // The table is built again row by row so that the order is known: a chapter, three foreign
    // rows, a chapter, the changed one and a sound one.
    store().dropTable(table);
    store().putString(chapters[0].getJsonString(), chapters[0].chapterId, table);
    store().putObject(QJsonObject{{"chapterId", "1"}}, "x1", table);
    store().putObject(QJsonArray{5}, "x2", table);
    store().putString("", "x3", table);
    store().putString(chapters[1].getJsonString(), chapters[1].chapterId, table);
    PLVChapterModel forged = chapters[2];
    // Flipping the flag makes the row differ from its check value whatever the flag was before.
    forged.isBuy = !forged.isBuy;
    store().putString(forged.getJsonString(), forged.chapterId, table);
    // This row is sound, yet it must not be loaded, because it comes after the changed one.
    store().putString(chapters[3].getJsonString(), chapters[3].chapterId, table);

    const ChapterListTable::Loaded loaded = ChapterListTable(store(), "300").load();
    EXPECT_FALSE(loaded.isVerified);
    EXPECT_EQ(loaded.catalog.chapterIds(), (QStringList{chapters[0].chapterId, chapters[1].chapterId}));
}

TEST_F(Catalog, ANoticeComesUpUntilItHasBeenShown) {
    ASSERT_TRUE(open("300"));
    server.site()->library().find("300")->payMode = server::PayMode::LimitedFree;
    server.site()->library().find("300")->isMonthly = true;

    // The handler is given the notices that are due and returns those it has shown; just these are
    // settled. Two are due at first: showing LimitedFree leaves MonthlyChanged, and showing that
    // leaves none.
    const auto refresh = [this](BookNotices shown) {
        std::optional<BookNotices> due;
        hub.asyncUpdateBookAndChapterData(processOwner(), [&](BookNotices notices) {
            due = notices;
            return shown;
        });
        EXPECT_EVENTUALLY(due.has_value());
        return due.value_or(BookNotices());
    };
    EXPECT_EQ(refresh(BookNotice::LimitedFree), BookNotice::LimitedFree | BookNotice::MonthlyChanged);
    EXPECT_EQ(refresh(BookNotice::MonthlyChanged), BookNotice::MonthlyChanged);
    EXPECT_EQ(refresh({}), BookNotices());
    // The limited free offer lifts the payment for 3005 and clears MustPay on the book, while
    // MustBuy is a separate option and is set.
    EXPECT_FALSE(hub.chapterByID(3005)->shouldUserPay);
    EXPECT_FALSE(hub.readingBook->hasOptionSet(EKOBookOption::MustPay));
    EXPECT_TRUE(hub.readingBook->hasOptionSet(EKOBookOption::MustBuy));
}

TEST_F(Catalog, AnswersForAnEarlierOpeningAreDroppedButTheirDataIsKept) {
    open(shelve("100"));
    bool isAnswered = false;
    // The next book is opened without waiting for this answer, so it arrives for an opening that
    // is over.
    hub.asyncLoadChapter(0, true, processOwner(), [&](const ChapterItemPtr&) { isAnswered = true; });
    open(shelve("500"));
    // Late answers get their chance to arrive here; otherwise isAnswered could be false merely
    // because nothing had come yet.
    settle();

    EXPECT_FALSE(isAnswered);
    EXPECT_EQ(hub.readingBook->chapterCount, 0);
    EXPECT_TRUE(shelve("100")->hasOfflineCatalog());
}

} // namespace
} // namespace pelio::test
