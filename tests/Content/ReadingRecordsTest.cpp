#include "CommonLibs/Database/DatabaseRescue.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/ContentFixture.h"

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
