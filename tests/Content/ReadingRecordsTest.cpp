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
