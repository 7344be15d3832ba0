#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookShelfClasses/Notifications/PLVLocalNotifcationManager.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SystemEvents.h"
#include "support/AppHarness.h"
#include "support/CoreBooks.h"

namespace pelio::test {
namespace {

using SystemEvents::FetchResult;

// Days count on from 1 June 2031 and may run past the month: dayAt(31, 9, 30) is 2 July, 09:30.
QDateTime dayAt(int day, int hour, int minute = 0) {
    return {QDate(2031, 6, 1).addDays(day), QTime(hour, minute)};
}

class ShelfNotifications : public testing::Test {
protected:
    // Alerts are observed only after start-up has settled, so anything delivered earlier stays out
    // of posted. The app ends in the background.
    void launch() {
        app.launch();
        step(5s);
        settle();
        LocalNotifications::kDelivered.observe(
            processOwner(), [this](const LocalNotification& notification) { posted << notification.alertBody; });
        LifeCycle::enterBackground();
    }

    // The book must already be in the server's library, since the found entry is used unchecked.
    // It is marked unfinished and renamed before it goes on the shelf. The record's progress of
    // 0.96 makes it count as read nearly to the end.
    void addNearlyFinishedSerial(const QString& bookID, const QString& name) {
        app.server.site()->library().find(bookID)->isFinished = false;
        app.server.site()->library().find(bookID)->name = name;
        app.addServerBook(bookID);
        auto& records = PLVBookReaderDataManager::sharedInstance();
        const ReadingInfoPtr record = records.newReadingInfoByBookID(bookID);
        record->readingProgress = 0.96F;
        records.addOrUpdateBookReadingInfo(record);
    }

    void publishChapter(const QString& bookID) {
        app.server.site()->library().find(bookID)->appendChapter("新章", "正文");
    }

    // Clears posted first, so afterwards it holds this fetch's alerts alone. The 30 seconds let a
    // fetch with an unanswered source reach its deadline. Exactly one result is expected; if none
    // came, Failed is returned.
    FetchResult fetchAt(const QDateTime& date) {
        Clock::setNow(date);
        posted.clear();
        // Held jointly with the callback, so a result that arrives after this function returns
        // still has a list to go into.
        auto results = std::make_shared<QList<FetchResult>>();
        SystemEvents::kBackgroundFetch.post([results](FetchResult result) { results->append(result); });
        settle();
        step(30s);
        EXPECT_EQ(results->size(), 1);
        return results->value(0, FetchResult::Failed);
    }

    App app;
    // Filled by the observer set in launch and emptied at the start of each fetchAt.
    QStringList posted;
};

} // namespace

TEST_F(ShelfNotifications, AFetchAnnouncesNewChaptersWithinItsLimits) {
    launch();
    addNearlyFinishedSerial("200", "B");
    publishChapter("200");
    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NewData);
    EXPECT_EQ(posted, QStringList{"《B》有更新啦~点击查看"});
    EXPECT_EQ(LocalNotifications::iconBadgeNumber(), 1);

    // Rows build on each other and on the 12:00 fetch above. 13:59 is one minute short of two
    // hours, while 14:00 passes. With 12:00, 14:00 and 16:00 told, 18:00 would be the fourth that
    // day. On the next day 7:59 is too early, 8:00 passes and 22:00 is too late.
    const struct {
        QDateTime date;
        bool announces;
    } fetches[] = {
        {dayAt(0, 13, 59), false},                                              // too soon
        {dayAt(0, 14), true},      {dayAt(0, 16), true}, {dayAt(0, 18), false}, // three a day
        {dayAt(1, 7, 59), false},  {dayAt(1, 8), true},  {dayAt(1, 22), false},
    };
    for (const auto& [date, announces] : fetches) {
        // There is fresh news before every fetch, so a refusal can only come from the limits.
        publishChapter("200");
        EXPECT_EQ(fetchAt(date) == FetchResult::NewData, announces) << date.toString().toStdString();
        EXPECT_EQ(posted.size(), announces ? 1 : 0);
    }
    // One from the first fetch and one from each of the three announcing rows.
    EXPECT_EQ(LocalNotifications::iconBadgeNumber(), 4);
}

TEST_F(ShelfNotifications, NamesThreeBooksAtMostAndNoneTwice) {
    launch();
    const QStringList ids{"100", "200", "500", "600"};
    for (const QString& id : ids) {
        addNearlyFinishedSerial(id, id);
        publishChapter(id);
    }
    EXPECT_EQ(fetchAt(dayAt(0, 9)), FetchResult::NewData);
    EXPECT_EQ(posted, QStringList{"《100》《200》《500》等书有更新啦~点击查看"});
    // Three hours have passed, so spacing is not what stops this fetch. The fourth book, left
    // unnamed in the alert, counts as told as well.
    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NoData);
}

TEST_F(ShelfNotifications, InEnglishTheNoticeIsEnglish) {
    setLanguage(Language::English);
    launch();
    for (const QString& id : {QString("100"), QString("200")}) {
        addNearlyFinishedSerial(id, id);
        publishChapter(id);
    }
    EXPECT_EQ(fetchAt(dayAt(0, 9)), FetchResult::NewData);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted[0].startsWith(u'“')) << posted[0].toStdString();
    EXPECT_TRUE(posted[0].contains("”, “")) << posted[0].toStdString();
    // Two books are enough for the "and more" ending.
    EXPECT_TRUE(posted[0].endsWith("” and more have new chapters. Tap to read")) << posted[0].toStdString();
}

TEST_F(ShelfNotifications, TheRecordOfToldBooksDecidesWhatIsNews) {
    launch();
    auto& manager = PLVLocalNotifcationManager::sharedInstace();
    EXPECT_TRUE(manager.readBookUpdateInfoWithBookId("").isEmpty());
    EXPECT_FALSE(manager.shouldShowPelioBookUpdateMessage("100", 0, 0)) << "a missing record reads as 0 and 0";
    EXPECT_TRUE(manager.shouldShowPelioBookUpdateMessage("100", 5, 0));
    EXPECT_TRUE(manager.shouldShowMiguBookUpdateMessage("m", "c1", 0)) << "no last chapter was told";

    manager.savePelioBookUpdateMessage("100", 5, 1);
    manager.saveMiguBookUpdateInfo("m", "c1", 0);
    EXPECT_EQ(manager.readBookUpdateInfoWithBookId("100"), (QVariantMap{{"chpaterNumber", 5}, {"badgeNumber", 1}}));
    // The records hold chapter 5 with badge 1 for "100", and "c1" with badge 0 for "m". A
    // difference in either value is news: chapter 5 with badge 2 counts although the chapter is
    // unchanged, and so does an empty partner chapter.
    const struct {
        bool isPartner;
        QString chapter;
        int badge;
        bool isNews;
    } cases[] = {
        {false, "5", 1, false}, {false, "6", 1, true}, {false, "5", 2, true}, {true, "c1", 0, false},
        {true, "c2", 0, true},  {true, "", 0, true},   {true, "c1", 3, true},
    };
    for (const auto& [isPartner, chapter, badge, isNews] : cases) {
        EXPECT_EQ(isPartner ? manager.shouldShowMiguBookUpdateMessage("m", chapter, badge)
                            : manager.shouldShowPelioBookUpdateMessage("100", chapter.toInt(), badge),
                  isNews)
            << chapter.toStdString() << " " << badge;
    }
}

TEST_F(ShelfNotifications, ASilentSourceIsCutOffAtTheDeadline) {
    // Nothing in this test makes it answer, so the fetch has to end without it and still report
    // the news of book 200.
    PartnerUpdateCheck silentPartner;
    connectPort<PartnerUpdateCheck>(&silentPartner);
    launch();
    app.server.site()->setAppInfo("pushConf", "backgroundFetchMigu", true);
    app.server.deliverSwitch("enableMiguBook", true);
    // Stops the test if the switch did not take effect, since the fetch could then succeed without
    // waiting on the partner at all.
    ASSERT_TRUE(PLVAppInfoManager::sharedInstance().enableMiguBook());
    addNearlyFinishedSerial("200", "B");
    publishChapter("200");
    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NewData);
}

// The partner's stand-in tells of new chapters of a partner book on the shelf, and the fetch names it.
TEST_F(ShelfNotifications, APartnerBookWithNewChaptersIsAnnouncedOnce) {
    launch();
    app.server.site()->setAppInfo("pushConf", "backgroundFetchMigu", true);
    app.server.deliverSwitch("enableMiguBook", true);
    ASSERT_TRUE(PLVAppInfoManager::sharedInstance().enableMiguBook());
    const BookPtr book = MiguBook::fromWebPage(
        {{"bookId", "5001"}, {"type", "migu"}, {"externalbid", "m100"}, {"bookName", "云间书"}, {"status", "1"}});
    book->lastChapterCid = "1005";
    PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(book);
    // Only a partner book read nearly to its end is asked about.
    const BookPtr halfRead = MiguBook::fromWebPage(
        {{"bookId", "5002"}, {"type", "migu"}, {"externalbid", "m200"}, {"bookName", "半山集"}, {"status", "1"}});
    halfRead->lastChapterCid = "2005";
    PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(halfRead);
    auto& records = PLVBookReaderDataManager::sharedInstance();
    for (const auto& [bookID, progress] : {std::pair{"5001", 0.96F}, std::pair{"5002", 0.5F}}) {
        const ReadingInfoPtr record = records.newReadingInfoByBookID(bookID);
        record->readingProgress = progress;
        records.addOrUpdateBookReadingInfo(record);
    }
    // The shelf's own hourly look at its partner books asks about every one of them; it is not due during the fetch.
    Clock::setNow(dayAt(0, 12));
    PLVMiguDataManager::updateCheckMiguStatusDataDate();

    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NewData);
    EXPECT_EQ(posted, QStringList{"《云间书》有更新啦~点击查看"});
    // Together with the count of one, this shows that "m200", at progress 0.5, was never asked
    // about. Both checks come before the second fetch, which could send requests of its own.
    EXPECT_EQ(app.server.last("/r/p/statusdata.jsp").param("bid"), "m100");
    EXPECT_EQ(app.server.count("/r/p/statusdata.jsp"), 1);
    // Two hours is enough spacing, so NoData here comes from the news having been told.
    EXPECT_EQ(fetchAt(dayAt(0, 14)), FetchResult::NoData) << "the same news is not told twice";
}

TEST_F(ShelfNotifications, LeavingAtNightSchedulesThreeMorningReminders) {
    app.server.site()->setAppInfo("pushConf", "wakeUpInterval", "0");
    launch();
    // launch left the app in the background, so it has to come forward before it can leave again
    // at 23:30.
    LifeCycle::enterForeground();
    Clock::setNow(dayAt(0, 23, 30));
    LifeCycle::enterBackground();

    QList<QDateTime> dates;
    for (const LocalNotification& reminder : LocalNotifications::scheduled()) {
        dates << reminder.fireDate;
        EXPECT_EQ(reminder.userInfo.value("localNotificationWeakUpKey"), "WeakUp");
    }
    // Order counts too. This also catches an empty schedule, for which the loop above would check
    // nothing.
    EXPECT_EQ(dates, (QList{dayAt(6, 9, 30), dayAt(16, 9, 30), dayAt(31, 9, 30)}));
}

} // namespace pelio::test
