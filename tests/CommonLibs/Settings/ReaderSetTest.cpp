#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Models/PLVBookModel.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "support/CoreBooks.h"

namespace pelio::test {
namespace {

PLVReaderSetManager& store() {
    return PLVReaderSetManager::sharedInstance();
}

void becomeUser(const QString& userId) {
    ASSERT_TRUE(PLVUserManager::sharedInstance().saveUserInfoWithDict({{"userId", userId}}));
}

QString readSetDir() {
    return PLVFileManager::sharedInstance().getLocalReaderSetDir();
}

TEST(ReaderSet, TheSwitchIsKeptPerUserAndBookWithTheTimeOfEachChange) {
    becomeUser("11");
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::NotSet);
    EXPECT_EQ(store().getSetAutoBuyTime("100"), 0);

    ASSERT_TRUE(store().setAutoBuy("100", false));
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::Off);
    const qint64 first = store().getSetAutoBuyTime("100");
    EXPECT_EQ(first, Clock::secondsSinceEpoch());
    Clock::advance(90s);
    ASSERT_TRUE(store().setAutoBuy("100", true));
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::On);
    EXPECT_EQ(store().getSetAutoBuyTime("100"), first + 90);
    EXPECT_EQ(PropertyList::read(readSetDir() + "/11/100.plist").toMap(),
              (QVariantMap{{"autoBuySwitch", true}, {"setTime", first + 90}}));

    becomeUser("12");
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::NotSet);
    // A switch of another type than a Boolean is no setting.
    PropertyList::write(store().getCurrentUserReadSetDir() + "/100.plist", QVariantMap{{"autoBuySwitch", 1}});
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::NotSet);
    becomeUser("11");
    EXPECT_EQ(store().getAutoBuyStatusByBookid("100"), BookAutoBuyStatus::On);
}

TEST(ReaderSet, AnIdThatIsNoPlainFileNameNeitherReadsNorWritesAFile) {
    becomeUser("11");
    // Another user's file and one beside the users' directories, both with the switch on.
    const QVariantMap on{{"autoBuySwitch", true}, {"setTime", 5}};
    ASSERT_TRUE(PropertyList::write(readSetDir() + "/12/100.plist", on));
    ASSERT_TRUE(PropertyList::write(readSetDir() + "/victim.plist", on));

    for (const QString id : {"../12/100", "../victim", "a/b", "..", ".", "", "x\\y"}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(store().getAutoBuyStatusByBookid(id), BookAutoBuyStatus::NotSet);
        EXPECT_EQ(store().getSetAutoBuyTime(id), 0);
        EXPECT_FALSE(store().setAutoBuy(id, false));
    }
    EXPECT_EQ(PropertyList::read(readSetDir() + "/12/100.plist").toMap(), on);
    EXPECT_EQ(PropertyList::read(readSetDir() + "/victim.plist").toMap(), on);
}

TEST(ReaderSet, TheListHoldsShelvedOnlineBooksWithTheSwitchOnLatestFirstAndTakesTheirFigures) {
    becomeUser("11");
    for (const QString id : {"1", "2", "3", "4", "5"})
        shelvedBook(id);
    ASSERT_TRUE(store().setAutoBuy("3", true));
    ASSERT_TRUE(store().setAutoBuy("1", true));
    ASSERT_TRUE(store().setAutoBuy("5", false));
    Clock::advance(10s);
    ASSERT_TRUE(store().setAutoBuy("4", true));
    // Switched on but no longer on the shelf.
    ASSERT_TRUE(store().setAutoBuy("9", true));

    const BookList list = store().getAutoBuySetArray();
    EXPECT_EQ(idsOf(list), (QStringList{"4", "1", "3"}));

    store().analyzeBuyrecordListData(QJsonObject{
        {"1", QJsonObject{{"sdou", 96}, {"sTicketDou", 0.5}, {"chapterBuyNum", 12}, {"type", 3}}},
        {"4", QJsonObject{{"sdou", 7.5}}},
        {"3", "not figures"},
    });
    const BookPtr one = shelfData().bookModelByID("1");
    EXPECT_EQ(one, list[1]);
    EXPECT_FLOAT_EQ(one->sdou, 96);
    EXPECT_FLOAT_EQ(one->sTicketDou, 0.5F);
    EXPECT_EQ(one->chapterBuyNum, 12);
    EXPECT_EQ(one->purchaseType, 3);
    EXPECT_FLOAT_EQ(list[0]->sdou, 7.5F);
    EXPECT_EQ(list[0]->chapterBuyNum, 0);
    EXPECT_FLOAT_EQ(list[2]->sdou, 0);
}

TEST(ReaderSet, ListeningSettingsAreSharedAndMergedKeyByKey) {
    EXPECT_EQ(store().getAudioBookPlaySpeed(), PLVReaderSetManager::kDefaultPlaySpeed);
    EXPECT_EQ(store().getAudioBookLanguange(), "");
    EXPECT_FALSE(store().getAudioBookSet());

    becomeUser("11");
    store().saveAudioBookPlaySpeed(70);
    EXPECT_EQ(*store().getAudioBookSet(), (QVariantMap{{"audioBookPlaySpeed", 70}}));
    becomeUser("12");
    store().saveAudioBookLanguange("zh");
    EXPECT_EQ(store().getAudioBookPlaySpeed(), 70);
    EXPECT_EQ(store().getAudioBookLanguange(), "zh");
}

} // namespace
} // namespace pelio::test
