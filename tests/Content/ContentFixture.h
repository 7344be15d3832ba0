/*
 * Sets up one signed-in user against a local server and turns the hub's callback-based loading
 * into calls that block until an answer is there. A test opens a book first, which makes it
 * current in both the content manager and the hub, and then reads its chapters. Apart from the
 * server, the members are references to process-wide singletons, so a test works on the very
 * objects the code under test uses.
 */
#pragma once

#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "Content/ContentWiring.h"
#include "Content/DataSource/PLVBookReaderDataSource.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/Reachability.h"
#include "support/TestServer.h"

namespace pelio::test {

inline constexpr const char* kCatalogPath = "/iosapi/book/chapterlist";
inline constexpr const char* kChapterPaths = "/content/chapter_*";

// User 1007 against the local server, with the content layer driven as the reading screen drives it.
struct ContentFixture {
    ContentFixture() {
        connectContent();
        server.activateAs("1007");
        hub.setDataSource(&PLVBookReaderDataSource::sharedInstance());
        hub.setRecordSource(&PLVBookReaderDataSource::sharedInstance());
    }

    // The shelf's model of the book, which is put there if need be.
    BookPtr shelve(const QString& bookID) {
        if (!shelf.isBookIDExist(bookID)) {
            auto book = std::make_shared<PLVBookModel>();
            book->bookID = bookID;
            book->bookName = "书";
            shelf.addBookDirectlyWithModel(book);
        }
        // Looks the book up again instead of handing back the one made above, so a test holds
        // whatever object the shelf itself gives out.
        return shelf.bookModelByID(bookID);
    }

    // Both sides must change together: the content manager keeps the shelf's model, the hub an
    // item translated from it. The tag goes up even when the same book is opened twice.
    void open(const BookPtr& book) {
        content.setCurrentBookModel(book);
        hub.readingBook = PLVBookReaderDataSource::transBookModel(book);
        ++hub.curBookTag;
    }

    // Opens the book and waits for the chapter (0: the first).
    ChapterItemPtr open(const QString& bookID, qint64 chapterID = 0) {
        open(shelve(bookID));
        std::optional<ChapterItemPtr> answer;
        hub.asyncLoadChapter(chapterID, true, processOwner(), [&](const ChapterItemPtr& chapter) { answer = chapter; });
        EXPECT_EVENTUALLY(answer.has_value());
        // Null stands for a chapter that could not be loaded and also for no answer in time; the
        // second has already been recorded as a test failure.
        return answer.value_or(nullptr);
    }

    ChapterContent read(qint64 chapterID) {
        std::optional<ChapterContent> answer;
        hub.asynLoadChapterContent(chapterID, processOwner(), [&](const ChapterContent& text) { answer = text; });
        EXPECT_EVENTUALLY(answer.has_value());
        return answer.value_or(ChapterContent());
    }

    // Both ids must be in the server's library, as the lookups are dereferenced directly.
    QString serverText(const QString& bookID, const QString& chapterId) {
        return server.site()->library().find(bookID)->chapter(chapterId)->text;
    }

    static PLVKeyValueStore store() { return PLVDBManager::sharedManager().defaultKVStore(); }

    TestServer server;
    PLVBookMarkDataManager& shelf = PLVBookMarkDataManager::sharedInstance();
    PLVFileManager& files = PLVFileManager::sharedInstance();
    PLVBookReaderDataManager& content = PLVBookReaderDataManager::sharedInstance();
    EKODataManager& hub = EKODataManager::sharedInstance();
};

} // namespace pelio::test
