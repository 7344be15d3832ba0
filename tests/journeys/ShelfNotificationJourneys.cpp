#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Models/PLVBookReadingInfo.h"
#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookShelfClasses/Notifications/PartnerUpdateCheck.h"
#include "Platform/System/LocalNotifications.h"
#include "Platform/System/SystemEvents.h"
#include "support/AppHarness.h"
#include "support/CoreBooks.h"

namespace pelio::test {
namespace {

using SystemEvents::FetchResult;

QDateTime dayAt(int day, int hour, int minute = 0) {
    return {QDate(2031, 6, 1).addDays(day), QTime(hour, minute)};
}

class ShelfNotifications : public testing::Test {
protected:
    void launch() {
        app.launch();
        step(5s);
        settle();
        LocalNotifications::kDelivered.observe(
            processOwner(), [this](const LocalNotification& notification) { posted << notification.alertBody; });
        LifeCycle::enterBackground();
    }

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

    FetchResult fetchAt(const QDateTime& date) {
        Clock::setNow(date);
        posted.clear();
        auto results = std::make_shared<QList<FetchResult>>();
        SystemEvents::kBackgroundFetch.post([results](FetchResult result) { results->append(result); });
        settle();
        step(30s);
        EXPECT_EQ(results->size(), 1);
        return results->value(0, FetchResult::Failed);
    }

    App app;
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

    const struct {
        QDateTime date;
        bool announces;
    } fetches[] = {
        {dayAt(0, 13, 59), false},                                              // too soon
        {dayAt(0, 14), true},      {dayAt(0, 16), true}, {dayAt(0, 18), false}, // three a day
        {dayAt(1, 7, 59), false},  {dayAt(1, 8), true},  {dayAt(1, 22), false},
    };
    for (const auto& [date, announces] : fetches) {
        publishChapter("200");
        EXPECT_EQ(fetchAt(date) == FetchResult::NewData, announces) << date.toString().toStdString();
        EXPECT_EQ(posted.size(), announces ? 1 : 0);
    }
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
    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NoData);
}

TEST_F(ShelfNotifications, ASilentSourceIsCutOffAtTheDeadline) {
    PartnerUpdateCheck silentPartner;
    connectPort<PartnerUpdateCheck>(&silentPartner);
    launch();
    app.server.site()->setAppInfo("pushConf", "backgroundFetchMigu", true);
    app.server.deliverSwitch("enableMiguBook", true);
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

    EXPECT_EQ(fetchAt(dayAt(0, 12)), FetchResult::NewData);
    EXPECT_EQ(posted, QStringList{"《云间书》有更新啦~点击查看"});
    EXPECT_EQ(app.server.last("/r/p/statusdata.jsp").param("bid"), "m100");
    EXPECT_EQ(fetchAt(dayAt(0, 14)), FetchResult::NoData) << "the same news is not told twice";
}

TEST_F(ShelfNotifications, LeavingAtNightSchedulesThreeMorningReminders) {
    app.server.site()->setAppInfo("pushConf", "wakeUpInterval", "0");
    launch();
    LifeCycle::enterForeground();
    Clock::setNow(dayAt(0, 23, 30));
    LifeCycle::enterBackground();

    QList<QDateTime> dates;
    for (const LocalNotification& reminder : LocalNotifications::scheduled()) {
        dates << reminder.fireDate;
        EXPECT_EQ(reminder.userInfo.value("localNotificationWeakUpKey"), "WeakUp");
    }
    EXPECT_EQ(dates, (QList{dayAt(6, 9, 30), dayAt(16, 9, 30), dayAt(31, 9, 30)}));
}

} // namespace pelio::test
