#include "CommonLibs/Database/DatabaseRescue.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/ContentFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelio::test {
namespace {

struct Records : ContentFixture, testing::Test {
    static void storeRow(const QString& id, qint64 offset, const QString& table = PLVBookReadingInfo::kOnlineTable) {
        store().putString(PLVBookReadingInfo{.bookID = id, .currentChapterOffset = offset}.getJsonString(), id, table);
    }

    qint64 offsetOf(const QString& bookID) {
        const ReadingInfoPtr record = content.getBookReadingInfoByBookID(bookID);
        return record ? record->currentChapterOffset : -1;
    }
};

// A file damaged under the running app is set aside at the first statement that meets the damage. The fresh file gets
// what the app holds in memory, even where nothing of the damaged one could be read.
TEST_F(Records, AShelfDamagedWhileTheAppRunsKeepsWhatIsInMemory) {
    const QString database = PLVFileManager::sharedInstance().getDatabaseFilePath();
    launches({[&] {
                  shelve("100");
                  content.addOrUpdateBookReadingInfo(std::make_shared<PLVBookReadingInfo>(
                      PLVBookReadingInfo{.bookID = "100", .currentChapterOffset = 70}));
                  // Pages that this process has read are held in memory; these are not, in the next run.
                  for (int row = 0; row < 200; ++row)
                      store().putString(QString(100, 'n'), QString::number(row), "notes");
              },
              [&] {
                  ASSERT_EQ(offsetOf("100"), 70);
                  ASSERT_TRUE(shelf.isBookIDExist("100"));
                  // In place, under the open connection, and its log with it.
                  for (const QString& path : {database, database + "-wal"}) {
                      QFile file(path);
                      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                      file.write(QByteArray(file.size(), '\0'));
                  }
                  bool isTold = false;
                  kShelfStartedAfresh.observe(processOwner(), [&] { isTold = true; });

                  EXPECT_TRUE(store().getAllItemsFromTable("notes").isEmpty());
                  EXPECT_EVENTUALLY(isTold);
                  EXPECT_TRUE(QFile::exists(database + ".damaged"));
              },
              [&] {
                  EXPECT_TRUE(shelf.isBookIDExist("100"));
                  EXPECT_EQ(offsetOf("100"), 70);
                  EXPECT_FALSE(QFile::exists(database + ".damaged2"));
              }});
}

// Places are read back from the bytes of a damaged file: the latest copy of each of the reader's shelf books, and only
// where the fresh file holds none or an older one.
TEST_F(Records, PlacesComeBackFromTheBytesOfADamagedFile) {
    const auto row = [](const QString& bookID, qint64 readTime, qint64 offset, const QString& userId = "1007") {
        const PLVBookReadingInfo record{
            .bookID = bookID, .userID = userId, .readTime = readTime, .currentChapterOffset = offset};
        return QJsonDocument(QJsonArray{record.getJsonString()}).toJson(QJsonDocument::Compact);
    };
    for (const char* id : {"100", "101", "102", "103"})
        shelve(id);
    content.addOrUpdateBookReadingInfo(std::make_shared<PLVBookReadingInfo>(
        PLVBookReadingInfo{.bookID = "101", .readTime = 300, .currentChapterOffset = 5}));

    const QString damaged = scratchFile(
        "library.db.damaged", QByteArray(100, '\0') + row("100", 10, 1) + "\x03garbage" + row("100", 20, 2) +
                                  row("100", 15, 3) + row("101", 200, 9) + row("102", 50, 7, "2001") +
                                  row("104", 50, 8) + row("103", 60, 4).chopped(5) + R"(["{\"readTime\":1}"])");
    scratchFile("library.db.damaged-wal", row("103", 70, 6));
    content.takeBackPlaces(damaged);
    EXPECT_EQ(offsetOf("100"), 2) << "the latest copy";
    EXPECT_EQ(offsetOf("101"), 5) << "the fresh file's is newer";
    EXPECT_EQ(offsetOf("102"), -1) << "another reader's";
    EXPECT_EQ(offsetOf("104"), -1) << "not on the shelf";
    EXPECT_EQ(offsetOf("103"), 6) << "from the log; the cut row is passed over";

    content.loadBookReadingInfos();
    EXPECT_EQ(offsetOf("100"), 2) << "and written into the fresh file";
}

TEST_F(Records, OldRowsMigrateOnceAndNeverOverwriteNewerOnes) {
    storeRow("1007_123", 300);
    storeRow("124", 20);
    storeRow("1007_124", 10);
    storeRow("125", 1);
    storeRow("125", 2, PLVBookReadingInfo::kLocalTable);
    store().putString("not a record", "126", PLVBookReadingInfo::kOnlineTable);

    content.loadBookReadingInfos();
    EXPECT_EQ(content.currentUserReadingInfo().size(), 3);
    EXPECT_EQ(offsetOf("123"), 300);
    EXPECT_EQ(content.getBookReadingInfoByBookID("123")->currentOffsetType, 1);
    EXPECT_EQ(offsetOf("124"), 20);
    EXPECT_EQ(offsetOf("125"), 2);

    content.deleteBookReadingInfoByBookID("124");
    content.loadBookReadingInfos();
    EXPECT_EQ(offsetOf("123"), 300);
    EXPECT_EQ(offsetOf("124"), -1);

    // A row in the older form written after the tables were read is still found, under the bare id.
    storeRow("1007_127", 50);
    EXPECT_EQ(offsetOf("127"), 50);
    EXPECT_EQ(content.getBookReadingInfoByBookID("127")->bookID, "127");
    EXPECT_EQ(content.getBookReadingInfoByBookID("127")->currentOffsetType, 1);
    EXPECT_FALSE(content.getBookReadingInfoByBookID(""));

    // Records that still have an older row are forgotten table by table; the rest stay.
    content.clearAllLocalReadingInfos(ReadingTable::Local, false);
    EXPECT_TRUE(content.currentUserReadingInfo().contains("127"));
    content.clearAllLocalReadingInfos(ReadingTable::Online, false);
    EXPECT_FALSE(content.currentUserReadingInfo().contains("127"));
    EXPECT_EQ(offsetOf("123"), 300);
}

TEST_F(Records, TheOpenBooksPlaceSurvivesAReloadAndStaysWithItsUser) {
    open(shelve("100"));
    ASSERT_TRUE(hub.saveReadingRecord(1004, "第四章", 0.35f, 420, 1));
    content.loadBookReadingInfos();
    EXPECT_EQ(offsetOf("100"), 420);

    const auto becomeUser = [](const QString& userId) {
        PLVUserManager::sharedInstance().saveUserInfoWithDict({{"userId", userId}});
    };
    becomeUser("1008");
    EXPECT_EQ(offsetOf("100"), -1);
    step(1s);
    EXPECT_FALSE(content.currentBookModel());

    becomeUser("1007");
    EXPECT_EQ(offsetOf("100"), 420);
}

TEST_F(Records, ABookGetsItsRecordOnFirstUseAndLosesItWithTheShelf) {
    auto book = std::make_shared<PLVBookModel>();
    book->bookID = "100";
    book->bookName = "书";
    open(book);
    EXPECT_EQ(hub.updateAutoBuyCount(AutoBuyChange::CountOne), 19);
    EXPECT_EQ(hub.updateAutoBuyCount(AutoBuyChange::Refill), 20);
    EXPECT_TRUE(hub.getReadingInfoCatalogOrder());

    hub.saveReadingInfoCatologOrder(false);
    EXPECT_TRUE(shelf.isBookExist(book));
    EXPECT_FALSE(hub.getReadingInfoCatalogOrder());
    EXPECT_TRUE(store().getStringById("100", PLVBookReadingInfo::kOnlineTable).contains("\"isAscending\":false"));

    shelf.deleteBook(book);
    content.loadBookReadingInfos();
    EXPECT_FALSE(content.getBookReadingInfoByBookID("100"));
}

} // namespace
} // namespace pelio::test
