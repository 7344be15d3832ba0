#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/Statistics/StatLogFiles.h"
#include "CommonLibs/User/PLVUserModel.h"
#include "CommonLibs/Utilities/Json.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "support/CoreBooks.h"
#include "support/TestServer.h"

#include <thread>

namespace pelio::test {
namespace {

const QString kUpload = "/stat/log";

PLVUserStatisticManager& statistics() {
    return PLVUserStatisticManager::sharedInstance();
}

QString logPath() {
    return PLVFileManager::sharedInstance().getUserStatLogFile();
}

QJsonArray recordsOf(const QByteArray& log) {
    return parseJsonObject(log).value_or(QJsonObject()).value("app").toArray();
}

QJsonArray recordsOnDisk(const QString& path = logPath()) {
    settle();
    return recordsOf(readFile(path).value_or("").mid(2));
}

QStringList uploadedClicks(TestServer& server) {
    QStringList clicks;
    for (const server::Request& upload : server.received(kUpload)) {
        for (const QJsonValue record : recordsOf(upload.param("log").toUtf8()))
            clicks.append(record["ck_rg"].toString());
    }
    return clicks;
}

QStringList click(int first, int count) {
    QStringList names;
    for (int number = first; number < first + count; ++number) {
        names.append(QString::number(number));
        reportClick(names.last(), Stat::PageView_MainTab);
    }
    return names;
}

bool upload() {
    std::optional<bool> accepted;
    statistics().sendUserStatLogWithCompletion([&](bool answer) { accepted = answer; });
    EXPECT_EVENTUALLY(accepted);
    return accepted.value_or(false);
}

TEST(Statistics, EventNamesAreDistinct) {
    const QSet<QString> names{
#define PELIO_STAT_EVENT(constant, name) Stat::constant,
#include "CommonLibs/Statistics/StatEvents.def"
#undef PELIO_STAT_EVENT
    };
    EXPECT_EQ(names.size(), 431);
    EXPECT_EQ(QString(Stat::Click_Settings_ClearCache), "ios_click_recharge_clearcache");
    EXPECT_EQ(QString(Stat::Click_Buy_Fail_BecauseIAPClose), "ios_fail_becauseiapclose");
}

TEST(Statistics, WritesRecordsFiveAtATime) {
    const qint64 start = Clock::secondsSinceEpoch();
    shelvedBook("7");
    reportClick("", Stat::PageView_Reader);
    endPageView(Stat::PageView_Reader);
    statistics().clickReadingBook("not on the shelf", {"1"});

    reportClick(Stat::Click_Mine, Stat::PageView_MainTab, {{"a", "1"}, {"b", "x y"}});
    beginPageView(Stat::PageView_Reader);
    step(2s);
    beginPageView(Stat::PageView_Reader);
    step(3s);
    endPageView(Stat::PageView_Reader);
    endPageView(Stat::PageView_Reader);
    statistics().clickReadingBook("7", {"11", "12"});
    click(0, 1);
    EXPECT_TRUE(recordsOnDisk().isEmpty());

    click(1, 1);
    const QJsonArray records = recordsOnDisk();
    ASSERT_EQ(records.size(), 5);
    EXPECT_TRUE(readFile(logPath())->startsWith("u{{"));
    EXPECT_EQ(records[0].toObject(), QJsonObject({{"type", "click"},
                                                  {"ck_rg", "ios_click_mine"},
                                                  {"pg", "ios_pv_maintab"},
                                                  {"ui", "8000000"},
                                                  {"utype", "8000000"},
                                                  {"tm", start},
                                                  {"time", start},
                                                  {"net", "4"},
                                                  {"ses", ""},
                                                  {"enc", ""},
                                                  {"ext", "a%5E1%26b%5Ex%2520y"}}));
    EXPECT_EQ(records[1]["st_tm"], start + 2);
    EXPECT_EQ(records[1]["en_tm"], start + 5);
    EXPECT_EQ(records[2]["chapters"], R"("11","12")");
    EXPECT_EQ(records[2]["readtype"], "online");
    EXPECT_EQ(records[2]["ext"], "book_monthly%5E0%26usr_monthly%5E0");
}

TEST(Statistics, ReportsFromEveryThreadAreEachKeptOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 12;
    QStringList expected = click(0, 4);
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int report = 0; report < kEach; ++report)
            expected.append(QString("%1-%2").arg(thread).arg(report));
    }

    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread] {
            const QString page = "page" + QString::number(thread);
            for (int report = 0; report < kEach; ++report) {
                beginPageView(page);
                reportClick(QString("%1-%2").arg(thread).arg(report), page);
                statistics().cacheBookBinding("7", QString::number(report), kDefaultUserId);
                endPageView(page);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    QStringList clicks;
    int pageViews = 0;
    const QString backup = PLVFileManager::sharedInstance().getUserStatLogBakFile();
    for (const QJsonArray& records : {recordsOnDisk(backup), recordsOnDisk()}) {
        for (const QJsonValue record : records) {
            if (record["type"] == "pv")
                ++pageViews;
            else
                clicks.append(record["ck_rg"].toString());
        }
    }
    std::sort(expected.begin(), expected.end());
    std::sort(clicks.begin(), clicks.end());
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(pageViews, kThreads * kEach);
}

TEST(Statistics, RotatesALogOnlyOnceItIsOverTenKilobytes) {
    const QString log = scratchPath("log");
    const QString backup = scratchPath("backup");
    for (const int size : {10240, 10241}) {
        writeFileAtomically(log, QByteArray(size, '?'));
        StatLogFiles(log, backup).append({"new"});
        EXPECT_EQ(QFile::exists(backup), size > 10240);
        EXPECT_EQ(recordsOnDisk(log), QJsonArray{"new"});
    }

    // A full backup gives way to the next full log; what an upload left of one does not.
    const QByteArray full(10241, '!');
    const QByteArray leftOver = R"(u{{"app":["unsent"]})";
    const QByteArray fullLog(10241, '?');
    for (const QByteArray& earlier : {full, leftOver}) {
        writeFileAtomically(backup, earlier);
        writeFileAtomically(log, fullLog);
        StatLogFiles(log, backup).append({"new"});
        EXPECT_EQ(readFile(backup), earlier == full ? fullLog : leftOver);
    }
}

TEST(Statistics, LeavingTheAppUploadsAndAMissedUploadWaitsForTheNetwork) {
    TestServer server;
    PLVNetWorkManager::startMonitoringReachabilityStatus();
    const QStringList clicks = click(0, 2);
    Reachability::simulate(NetworkKind::None);
    LifeCycle::enterBackground();
    step(3900ms);
    EXPECT_TRUE(recordsOnDisk().isEmpty());
    step(100ms);
    EXPECT_EQ(recordsOnDisk().size(), 2);

    Reachability::simulate(NetworkKind::WiFi);
    ASSERT_EVENTUALLY(!QFile::exists(logPath()));
    EXPECT_EQ(uploadedClicks(server), clicks);
    const server::Request sent = server.last(kUpload);
    EXPECT_TRUE(sent.query.isEmpty());
    EXPECT_EQ(sent.form.size(), 17 + 1 + 3);
    EXPECT_EQ(sent.param("wh"), "750x1334");

    click(2, 5);
    Reachability::simulate(NetworkKind::Mobile4G);
    settle();
    EXPECT_EQ(server.count(kUpload), 1);

    // The device and app fields are those of the first upload for the whole run.
    PLVAppSettings::sharedInstance().setConfigValue("innerVersion", "a later version");
    EXPECT_TRUE(upload());
    EXPECT_EQ(server.last(kUpload).param("apv"), sent.param("apv"));
    EXPECT_FALSE(sent.param("apv").isEmpty());
}

TEST(Statistics, EveryRecordIsDeliveredOnceThoughUploadsFailOverlapOrMeetARotation) {
    TestServer server;
    QStringList clicks = click(0, 5);
    server.fail(kUpload);
    EXPECT_FALSE(upload());
    server.clearReceived();

    server.hold(kUpload);
    statistics().sendUserStatLogWithCompletion();
    ASSERT_TRUE(waitWithoutTime([&] { return server.count(kUpload) == 1; }));
    statistics().sendUserStatLogWithCompletion();

    // Enough to fill the file that is being uploaded and begin the next.
    clicks += click(5, 95);
    const QString backup = PLVFileManager::sharedInstance().getUserStatLogBakFile();
    ASSERT_TRUE(waitWithoutTime([&] { return QFile::exists(backup); }));
    EXPECT_EQ(server.count(kUpload), 1);

    server.release(kUpload);
    EXPECT_TRUE(upload());
    EXPECT_EQ(uploadedClicks(server), clicks);
    EXPECT_FALSE(QFile::exists(backup) || QFile::exists(logPath()));
}

TEST(Statistics, QuittingKeepsBufferedRecordsAndBookSources) {
    const auto use = [] {
        shelvedBook("7");
        click(0, 1);
        statistics().createBookBinding("7", kDefaultUserId);
        EXPECT_TRUE(bookBindingExtras("7").isEmpty());

        for (const char* rid : {"A", "B"}) {
            statistics().cacheBookBinding("7", rid, kDefaultUserId);
            statistics().createBookBinding("7", kDefaultUserId);
        }
        LifeCycle::terminate();
    };
    const auto check = [] {
        EXPECT_EQ(recordsOnDisk().size(), 1);
        EXPECT_EQ(bookBindingExtras("7")["rid"], "A");
        EXPECT_EQ(bookBindingExtras("7")["latestRid"], "B");
        EXPECT_FALSE(statistics().generatePubBindingExtInfo("7", "another user"));

        shelfData().deleteBook(shelfData().bookModelByID("7"));
        shelvedBook("7");
        EXPECT_TRUE(bookBindingExtras("7").isEmpty());
    };
    launches({use, check});
}

} // namespace
} // namespace pelio::test
