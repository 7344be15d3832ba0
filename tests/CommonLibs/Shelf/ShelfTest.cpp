#include "CommonLibs/Database/ModelQueue.h"
#include "CommonLibs/Database/PLVDBManager.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/ContentPorts.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/BookFileInspector.h"
#include "CommonLibs/Shelf/PLVBookInfoRequest.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Port.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "support/CoreBooks.h"
#include "support/TestServer.h"

#include <QSemaphore>

namespace pelio::test {
namespace {

const QString kCheckup = "/iosapi/book/checkup";

// Takes every file for a book unless it says "broken".
struct Inspector : BookFileInspector {
    Inspector() { connectPort<BookFileInspector>(this); }
    std::optional<BookFileInfo> inspect(const QString& path) override {
        if (readFile(path) == "broken")
            return std::nullopt;
        return BookFileInfo{"Author", "picture", readFile(path) == "titled" ? " 晨光集 " : ""};
    }
};

struct Records : ReadingRecordSource {
    Records() { connectPort<ReadingRecordSource>(this); }
    ReadingInfoPtr readingRecord(const QString& bookID) override { return byID.value(bookID); }
    void read(const QString& bookID, qint64 time, float progress = 0.5F) {
        byID[bookID] = std::make_shared<PLVBookReadingInfo>(PLVBookReadingInfo{bookID, {}, time, 1, progress});
    }
    QHash<QString, ReadingInfoPtr> byID;
};

void becomeUser(const QString& userId) {
    ASSERT_TRUE(PLVUserManager::sharedInstance().saveUserInfoWithDict({{"userId", userId}}));
}

ReadingInfoPtr storedRecord(const QString& bookID) {
    const QString table = shelfData().readingInfoTableNameWithBookId(bookID);
    return PLVBookReadingInfo::bookInfoModelWithDBJSONString(
        PLVDBManager::sharedManager().defaultKVStore().getStringById(bookID, table));
}

ShelfUpdate checkForUpdates() {
    std::optional<ShelfUpdate> update;
    shelfData().updateBookShelfWithCompletionBlock(processOwner(), [&](ShelfUpdate answer) { update = answer; });
    EXPECT_EVENTUALLY(update);
    return update.value_or(ShelfUpdate());
}

QStringList checkedIds(TestServer& server) {
    QStringList ids;
    for (const QJsonValue book :
         parseJsonArray(server.last(kCheckup).param("checkBooks").toUtf8()).value_or(QJsonArray()))
        ids.append(book["bookId"].toString());
    return ids;
}

TEST(Shelf, BooksPositionsAndDeletionsSurviveAKill) {
    const auto change = [] {
        shelvedBook("1")->prepareBookDir();
        const BookPtr deleted = shelvedBook("2");
        writeFileAtomically(PLVFileManager::sharedInstance().getOnlineChapterContentFilePathByBookID("2", "9"), "x");
        shelfData().deleteBook(deleted);
        EXPECT_FALSE(QFile::exists(shelfData().findModelPathWithBookModel(*deleted)));

        // Neither a late save nor a book that was only looked at reaches the shelf.
        deleted->save();
        onlineBook("3")->save();
        PLVBookReadingInfo{.bookID = "1", .readingProgress = 0.125F, .currentChapterOffset = 300}.save();
    };
    const auto check = [] {
        EXPECT_EQ(idsOf(shelfData().userBooks()), QStringList{"1"});
        EXPECT_EQ(shelfData().deletedBooks().keys(), QStringList{"2"});
        ASSERT_TRUE(storedRecord("1"));
        EXPECT_EQ(storedRecord("1")->currentChapterOffset, 300);
        EXPECT_EQ(storedRecord("1")->readingProgress, 0.125F);

        shelvedBook("2");
        EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getDeletedBooksFile(kDefaultUserId)));
    };
    launches({change, check});
}

TEST(Shelf, QueuedSavesAndPendingDeletionsStayWithTheirUser) {
    becomeUser("11");
    const BookPtr book = shelvedBook("1");
    shelfData().deleteBook(shelvedBook("2"));

    QSemaphore gate;
    dispatchOnModelQueue([&] { gate.acquire(); });
    book->badgeNumber = 5;
    book->asyncSave();
    becomeUser("12");
    book->asyncSave();
    gate.release();
    settle();

    shelfData().loadUserBooks("12");
    EXPECT_TRUE(shelfData().userBooks().isEmpty());
    EXPECT_TRUE(shelfData().deletedBooks().isEmpty());

    becomeUser("11");
    const BookPtr inUse = shelfData().bookModelByID("1");
    EXPECT_EQ(inUse->badgeNumber, 5);
    EXPECT_EQ(shelfData().deletedBooks().keys(), QStringList{"2"});

    shelfData().clearBookTableWithType();
    shelfData().loadUserBooks("11");
    EXPECT_EQ(shelfData().bookModelByID("1"), inUse);
}

TEST(Shelf, RefusesIdsThatLeaveTheBooksDirectory) {
    const PLVFileManager& files = PLVFileManager::sharedInstance();
    for (const QString id : {"", ".", "..", "../..", "a/b", "a\\b"}) {
        EXPECT_EQ(shelfData().addBookFromBookStoreWithModel(onlineBook(id)), AddBookResult::Failed);
        EXPECT_EQ(files.getChaptersDirByBookID(id), "");
        EXPECT_EQ(files.getOnlineChapterContentFilePathByBookID("1", id), "");
        EXPECT_EQ(files.getProbationChapterPathByBookID(id, "1"), "");
        shelfData().deleteBook(onlineBook(id));
    }
    EXPECT_TRUE(QFile::exists(files.getDatabaseFilePath()));
}

TEST(Shelf, AFullShelfTakesOnlyBooksThatItHasOrThatWerePaidFor) {
    shelfData().setBookMarksMaxCount(1);
    shelvedBook("1");
    const BookPtr other = onlineBook("2");
    EXPECT_EQ(shelfData().addBookFromBookStoreWithModel(other), AddBookResult::ShelfFull);
    EXPECT_EQ(shelfData().addBookFromBookStoreWithModel(onlineBook("1")), AddBookResult::Added);

    step(1s);
    other->hasCharged = true;
    EXPECT_EQ(shelfData().addBookFromBookStoreWithModel(other), AddBookResult::Added);
    EXPECT_EQ(idsOf(shelfData().sortedUserBooks()), QStringList{"2"});
}

TEST(Shelf, TheBookReadLastHeadsTheListBehindThePlaceholder) {
    Records records;
    for (const auto& [id, added] : {std::pair{"a", 10}, {"b", 20}, {"c", 50}})
        shelvedBook(id)->actionTime = added;
    EXPECT_EQ(idsOf(shelfData().sortedUserBooks()), QStringList({"c", "b", "a"}));
    EXPECT_FALSE(shelfData().recentBookModel());

    records.read("a", 30);
    EXPECT_EQ(idsOf(shelfData().sortedUserBooks()), QStringList({"a", "c", "b"}));

    const BookPtr placeholder = PLVBookModel::recommendBookPlaceholder();
    shelfData().addOrUpdateRecommendBookWithModel(placeholder);
    records.read(placeholder->bookID, 50);
    EXPECT_EQ(idsOf(shelfData().sortedUserBooks()), QStringList({placeholder->bookID, "a", "c", "b"}));
    EXPECT_EQ(shelfData().recentBookModel()->bookID, "a");
}

// Named as the server names them to a reader of the app's language, before it has been asked.
void expectPresetsAsTheServerOffersThem(bool readsEnglish) {
    TestServer server;
    EXPECT_TRUE(shelfData().addPresetBooksForUser(kDefaultUserId));
    ASSERT_FALSE(shelfData().userBooks().isEmpty());
    for (const BookPtr& book : shelfData().userBooks()) {
        const auto site = server.site();
        const server::Book* offered = site->library().find(book->bookID);
        ASSERT_TRUE(offered);
        const server::Book shown = offered->forReader(readsEnglish);
        EXPECT_EQ(shown.name, book->bookName);
        EXPECT_EQ(shown.author, book->bookAuthor);
        EXPECT_EQ(site->coverUrl(*offered), book->coverUrl);
    }
    shelfData().deleteBooks(shelfData().userBooks());
    EXPECT_FALSE(shelfData().addPresetBooksForUser(kDefaultUserId));
}

TEST(Shelf, PresetsAreBooksOfTheServerAndComeOncePerUser) {
    expectPresetsAsTheServerOffersThem(false);
}

TEST(Shelf, PresetsAreNamedInEnglishForAReaderOfEnglish) {
    setLanguage(Language::English);
    expectPresetsAsTheServerOffersThem(true);
}

TEST(ShelfImport, StoresAFileUnderItsDigestAndReplacesItOnlyByABook) {
    Inspector inspector;
    const QString upload = scratchFile("a.EPUB", "first");
    EXPECT_FALSE(shelfData().localBookAddCheckRecur(upload));
    ASSERT_EQ(shelfData().addBookFromWifiImportWithPath(upload), AddBookResult::Added);
    EXPECT_FALSE(QFile::exists(upload));

    const BookPtr book = shelfData().localBookForFile(upload);
    const QString stored = shelfData().findModelPathWithBookModel(*book);
    const QString cover = PLVFileManager::sharedInstance().getLocalBooksDir() + '/' + book->coverUrl;
    EXPECT_EQ(book->bookID, "9DFC337F1A617497B7EB85EDB021D4A3.epub");
    EXPECT_EQ(book->bookName, "a");
    EXPECT_EQ(readFile(cover), "picture");

    EXPECT_TRUE(shelfData().localBookAddCheckRecur(upload));
    EXPECT_EQ(shelfData().addBookFromWifiImportWithPath(scratchFile("a.epub", "broken")), AddBookResult::Failed);
    EXPECT_EQ(readFile(stored), "first");

    const QString own = scratchFile("a.epub", "second");
    Device::simulateFreeDiskSpace(3);
    EXPECT_EQ(shelfData().addBookFromFile(own), AddBookResult::Failed);
    EXPECT_EQ(readFile(stored), "first");
    Device::simulateFreeDiskSpace({});
    EXPECT_EQ(shelfData().addBookFromFile(own), AddBookResult::Added);
    EXPECT_EQ(readFile(stored), "second");
    EXPECT_EQ(shelfData().userBooks(), BookList{book});

    shelfData().deleteBook(book);
    EXPECT_FALSE(QFile::exists(stored) || QFile::exists(cover));
    EXPECT_TRUE(QFile::exists(own));
}

TEST(ShelfImport, ABookIsCalledByTheTitleItsFileGivesAndElseByTheFileName) {
    Inspector inspector;
    ASSERT_EQ(shelfData().addBookFromFile(scratchFile("晨光.epub", "untitled")), AddBookResult::Added);
    EXPECT_EQ(shelfData().localBookForFile("晨光.epub")->bookName, "晨光");
    ASSERT_EQ(shelfData().addBookFromFile(scratchFile("晨光.epub", "titled")), AddBookResult::Added);
    EXPECT_EQ(shelfData().localBookForFile("晨光.epub")->bookName, "晨光集");
    EXPECT_EQ(shelfData().userBooks().size(), 1);
}

TEST(ShelfImport, ABookImportedBeforeTheActivationStaysWithItsReader) {
    const auto importThenActivate = [] {
        Inspector inspector;
        shelfData().addBookFromFile(scratchFile("三国.txt", "text"));
        const BookPtr book = shelfData().userBooks().value(0);
        const QString openPath = shelfData().findModelPathWithBookModel(*book);
        PLVBookReadingInfo{.bookID = book->bookID, .userID = kDefaultUserId, .currentChapterOffset = 42}.asyncSave();

        becomeUser("11");
        EXPECT_TRUE(QFile::exists(openPath));
    };
    const auto check = [] {
        const BookPtr book = shelfData().userBooks().value(0);
        ASSERT_TRUE(book && storedRecord(book->bookID));
        EXPECT_EQ(book->bookName, "三国");
        EXPECT_EQ(readFile(shelfData().findModelPathWithBookModel(*book)), "text");
        EXPECT_EQ(storedRecord(book->bookID)->currentChapterOffset, 42);
        EXPECT_TRUE(QDir(PLVFileManager::sharedInstance().getLocalBooksDir(kDefaultUserId)).isEmpty());
    };
    launches({importThenActivate, check});
}

TEST(ShelfImport, BookFilesThatTheShelfLostComeBackUnlessTheyWereDeleted) {
    const auto localBooks = [] { return PLVFileManager::sharedInstance().getLocalBooksDir(kDefaultUserId); };
    launches({[&] {
                  Inspector inspector;
                  shelfData().addBookFromFile(scratchFile("三国.txt", "text"));
                  shelfData().addBookFromFile(scratchFile("水浒.txt", "deleted"));
                  const BookPtr deleted = shelfData().localBookForFile("水浒.txt");
                  const QString deletedFile = shelfData().findModelPathWithBookModel(*deleted);
                  shelfData().deleteBook(deleted);
                  // As when the app died before the file went.
                  writeFileAtomically(deletedFile, "deleted");
                  writeFileAtomically(localBooks() + "/notes.txt", "not a book of the shelf");
              },
              [&] {
                  const QString database = PLVFileManager::sharedInstance().getDatabaseFilePath();
                  for (const QString& file : {database, database + "-wal", database + "-shm"})
                      removePath(file);
                  Inspector inspector;
                  const BookList books = shelfData().userBooks();
                  ASSERT_EQ(books.size(), 1);
                  EXPECT_EQ(books[0]->bookName, localized("StringBookShelfRecoveredBook").arg(1));
                  EXPECT_EQ(books[0]->bookAuthor, "Author");
                  EXPECT_EQ(readFile(shelfData().findModelPathWithBookModel(*books[0])), "text");
                  EXPECT_EQ(readFile(localBooks() + '/' + books[0]->coverUrl), "picture");
              },
              [] { EXPECT_EQ(shelfData().userBooks().size(), 1) << "the shelf has it again for good"; }});
}

TEST(ShelfRequests, AnUpdateCheckBadgesNewChaptersAndKeepsTheMembershipBit) {
    TestServer server;
    const BookPtr serial = shelvedBook("200");
    serial->bookOpts.setFlag(BookOption::Monthly);
    serial->setOfflineStatus(OfflineStatus::WholeStored);
    {
        const auto site = server.site();
        server::Book& offered = *site->library().find("200");
        serial->chapterNumber = offered.chapters.size();
        serial->anyUpTime = offered.updateTime;
        for (int added = 0; added < 150; ++added)
            offered.appendChapter("More", "text");
    }
    shelvedBook("100")->bookState = BookState::Finished;
    shelvedBook("partner")->bookSource = BookSource::Partner;
    shelvedBook("hidden")->bookOpts.setFlag(BookOption::Hidden);

    EXPECT_EQ(checkForUpdates().updatedBooks, 1);
    EXPECT_EQ(checkedIds(server), QStringList{"200"});
    EXPECT_EQ(serial->badgeNumber, 99);
    EXPECT_EQ(serial->updateStatus, UpdateStatus::NewChapters);
    EXPECT_EQ(serial->getOfflineStatus(), OfflineStatus::StoredWithNewChapters);
    EXPECT_EQ(serial->bookOpts.toInt(), 0xC);

    const ShelfUpdate again = checkForUpdates();
    EXPECT_TRUE(again.succeeded);
    EXPECT_EQ(again.updatedBooks, 0);
}

TEST(ShelfRequests, AFailedCheckIsNotTakenForOneThatFoundNothing) {
    TestServer server;
    EXPECT_TRUE(checkForUpdates().succeeded);

    server.fail(kCheckup);
    EXPECT_FALSE(checkForUpdates().succeeded);
    for (const QJsonObject& reply :
         {QJsonObject{{"state", 500}}, QJsonObject{{"state", 200}, {"data", QJsonArray()}}}) {
        server.replyScrambled(kCheckup, reply);
        EXPECT_FALSE(checkForUpdates().succeeded) << toJsonText(reply).toStdString();
    }

    Reachability::simulate(NetworkKind::None);
    EXPECT_FALSE(checkForUpdates().succeeded);
    EXPECT_EQ(server.count(kCheckup), 4);
}

TEST(ShelfRequests, ABackgroundCheckAsksAboutBooksNearlyFinishedAndDropsBadEntries) {
    TestServer server;
    Records records;
    for (int id = 0; id < 110; ++id)
        records.read(shelvedBook(QString::number(id))->bookID, 1, id == 0 ? 0.94F : 0.95F);

    QJsonObject good{{"bookId", "other"},     {"bookName", "New"}, {"anyUpTime", 5}, {"updateType", "2"},
                     {"updateChapterNum", 4}, {"hide", 1},         {"readIsOpen", 1}};
    QJsonObject bad = good;
    bad["updateType"] = 2;
    server.replyScrambled(kCheckup, {{"data", QJsonObject{{"1", good}, {"2", bad}, {"absent", good}}}});

    std::optional<BookList> named;
    shelfData().updatePelioBooksWithCompletionBlock(processOwner(), [&](const BookList& books) { named = books; });
    ASSERT_EVENTUALLY(named);
    EXPECT_EQ(checkedIds(server).size(), 101);
    EXPECT_EQ(checkedIds(server).first(), "1");
    ASSERT_EQ(idsOf(*named), QStringList{"1"});
    EXPECT_EQ(named->first()->badgeNumber, 0);
    EXPECT_FALSE(named->first()->canRead());
}

TEST(ShelfRequests, BookInformationGivesAModelOnlyWhenItIsComplete) {
    TestServer server;
    const auto fetch = [](const QString& id) {
        std::optional<BookPtr> answer;
        shelfData().updateBookModelWithID(id, processOwner(), [&](const BookPtr& book) { answer = book; });
        EXPECT_EVENTUALLY(answer);
        return answer.value_or(nullptr);
    };

    const BookPtr book = fetch("300");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->payMode, PayMode::ByChapter);
    EXPECT_EQ(book->chapterNumber, server.site()->library().find("300")->chapters.size());
    EXPECT_TRUE(book->canRead());

    EXPECT_FALSE(fetch("999"));
    EXPECT_FALSE(fetch(""));
    server.replyJson("/iosapi/book/info", {{"data", QJsonObject{{"bookId", "300"}, {"bookName", "B"}}}});
    EXPECT_FALSE(fetch("300"));
}

TEST(ShelfRequests, BookInformationNeedsEveryMemberInItsType) {
    TestServer server;
    const QJsonObject complete{{"bookId", "300"},
                               {"bookName", "B"},
                               {"imgUrl", ""},
                               {"authorId", "7"},
                               {"authorName", "A"},
                               {"hide", 0},
                               {"coverIsOpen", true},
                               {"shelfStatus", "1"},
                               {"wordCount", 1200},
                               {"state", "1"},
                               {"className", "C"},
                               {"lastInsTime", 1700000000},
                               {"chapterNum", "3"},
                               {"payMode", "3"},
                               {"isBuy", false},
                               {"tag", QJsonArray()},
                               {"desc", ""},
                               {"firstChapter", QJsonObject()},
                               {"lastChapter", QJsonObject()},
                               {"isReward", 0},
                               {"miguInfo", "kept"}};
    const auto fetch = [&](const QJsonObject& data) {
        server.replyJson("/iosapi/book/info", {{"data", data}});
        std::optional<std::optional<QJsonObject>> answer;
        shelfData().updateBookInfoWithID("300", processOwner(),
                                         [&](const std::optional<QJsonObject>& info) { answer = info; });
        EXPECT_EVENTUALLY(answer);
        return answer.value_or(std::nullopt);
    };
    const auto with = [&](const QString& key, const QJsonValue& value) {
        QJsonObject data = complete;
        if (value.isUndefined())
            data.remove(key);
        else
            data[key] = value;
        return data;
    };

    const std::optional<QJsonObject> info = fetch(complete);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("miguInfo").toString(), "kept") << "other members stay";
    EXPECT_TRUE(fetch(with("hide", 1))) << "a number or a Boolean";

    const struct {
        const char* key;
        QJsonValue value;
    } broken[] = {
        {"isReward", QJsonValue::Undefined}, {"hide", "0"},          {"chapterNum", 3},
        {"bookName", QJsonValue::Null},      {"tag", QJsonObject()}, {"firstChapter", "1"},
    };
    for (const auto& change : broken)
        EXPECT_FALSE(fetch(with(change.key, change.value))) << change.key;

    // The published requirements are the ones the reply is held to: each listed member is needed.
    EXPECT_EQ(PLVBookInfoRequest::bookJSONRequirements().size(), 20U);
    for (const JsonMember& member : PLVBookInfoRequest::bookJSONRequirements()) {
        ASSERT_TRUE(complete.contains(member.key)) << member.key;
        EXPECT_FALSE(fetch(with(member.key, QJsonValue::Undefined))) << member.key;
    }
}

TEST(ShelfRequests, BookInformationIsSignedOverIdTimeAndUser) {
    const PLVBookInfoRequest request("300");
    const RequestParams args = request.requestArgument();
    EXPECT_EQ(args.value("bookId"), "300");
    EXPECT_EQ(args.value("timestamp"), request.timeStampStr());
    EXPECT_EQ(args.value("user_id"), PLVUserManager::sharedInstance().userId());
    EXPECT_EQ(args.value("sign"), md5HexString("300" + request.timeStampStr() +
                                               PLVUserManager::sharedInstance().userId() + appConfig("signBookInfo")));
    EXPECT_EQ(args.value("sign").size(), 32);
}

} // namespace
} // namespace pelio::test
