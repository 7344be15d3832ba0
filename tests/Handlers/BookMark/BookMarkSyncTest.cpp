#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/PLVCommonUtility.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/UserDefaults.h"
#include "support/CoreBooks.h"
#include "support/TestServer.h"

namespace pelio::test {
namespace {

const QString kExchange = "/api/pelioios/act/";

PLVBookMarkSyncManager& bookmarks() {
    return PLVBookMarkSyncManager::sharedInstance();
}

ReadingInfoPtr positionIn(const QString& bookID) {
    return PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID(bookID);
}

// What closing the reader does.
void read(const BookPtr& book, float progress, qint64 offset) {
    PLVBookReaderDataManager& records = PLVBookReaderDataManager::sharedInstance();
    const ReadingInfoPtr position = records.newReadingInfoByBookID(book->bookID);
    position->readingProgress = progress;
    position->currentChapterOffset = offset;
    position->readTime = book->actionTime = Clock::secondsSinceEpoch();
    records.addOrUpdateBookReadingInfo(position);
    book->actionFlag.setFlag(BookAction::PositionSaved);
    book->asyncSave();
}

bool synchronise() {
    step(1s);
    std::optional<bool> success;
    bookmarks().syncBookMarksWithCompletion(processOwner(), [&](const auto&, bool answer) { success = answer; });
    EXPECT_EVENTUALLY(success);
    return success.value_or(false);
}

QJsonObject lastSent(TestServer& server) {
    const QString scrambled = server.last(kExchange).param("data");
    return parseJsonObject(server.site()->protocol().unscramble(scrambled).value_or("").toUtf8())
        .value_or(QJsonObject());
}

// "id:action" for each record.
QStringList lastActions(TestServer& server) {
    QStringList actions;
    for (const QJsonValue record : lastSent(server).value("bookmark").toArray())
        actions.append(record["bid"].toString() + ':' + jsonText(record["action"]));
    return actions;
}

void replyWith(TestServer& server, const QJsonArray& records) {
    const QJsonObject reply{{"state", 200}, {"data", QJsonObject{{"t_succ", 77}, {"detail", records}}}};
    server.reply(kExchange, server.site()->protocol().withScrambledData(reply));
}

TEST(BookMarkSync, AShelfComesBackFromTheServerWithItsPositions) {
    TestServer server;
    server.activateAs();
    const BookPtr halfRead = shelvedBook("100");
    const BookPtr unread = shelvedBook("200");
    read(halfRead, 0.5F, 321);
    shelfData().deleteBook(shelvedBook("300"));

    ASSERT_TRUE(synchronise());
    EXPECT_EQ(lastActions(server), QStringList({"100:1", "200:1", "300:3"}));
    const QJsonObject sent = lastSent(server);
    EXPECT_EQ(sent["client_bid_set"], QJsonArray({"100", "200"}));
    EXPECT_EQ(sent["bookmark"][0]["percent"], 5000);
    EXPECT_EQ(sent["bookmark"][1]["percent"], -1);
    EXPECT_FALSE(QFile::exists(PLVFileManager::sharedInstance().getDeletedBooksFile("9001")));

    // As on a phone that has never seen these books.
    for (const BookPtr& book : {halfRead, unread}) {
        PLVBookReaderDataManager::sharedInstance().deleteBookReadingInfoByBookID(book->bookID);
        shelfData().deleteBookRemovedElsewhere(book);
    }
    ASSERT_TRUE(synchronise());
    EXPECT_TRUE(lastActions(server).isEmpty());
    ASSERT_EQ(shelfData().onlineBookIDArray(), QStringList({"100", "200"}));
    EXPECT_EQ(positionIn("100")->readingProgress, 0.5F);
    EXPECT_EQ(positionIn("100")->currentChapterOffset, 321);
    EXPECT_EQ(positionIn("100")->readTime, halfRead->actionTime);
    EXPECT_EQ(positionIn("200")->readTime, 0);
    EXPECT_EQ(shelfData().bookModelByID("200")->actionTime, unread->actionTime);
    EXPECT_EQ(shelfData().bookModelByID("200")->updateStatus, UpdateStatus::FetchWhole);

    // What came from the server is no change to upload; a new position is.
    const qint64 mark = UserDefaults::value("t_succ").toLongLong();
    step(1s);
    bookmarks().uploadBookMarks();
    read(shelfData().bookModelByID("100"), 0.75F, 5);
    bookmarks().uploadBookMarks();
    ASSERT_EVENTUALLY(!shelfData().bookModelByID("100")->actionFlag);
    EXPECT_EQ(server.count(kExchange), 3);
    EXPECT_EQ(lastActions(server), QStringList{"100:2"});
    EXPECT_EQ(lastSent(server).value("get_data"), "0");
    EXPECT_EQ(UserDefaults::value("t_succ").toLongLong(), mark);
}

TEST(BookMarkSync, BetweenTwoDevicesTheLaterPositionWins) {
    TestServer server;
    const QString userId = server.addAccount("13800138000", "secret1");
    server.logIn("13800138000", "secret1");
    server.site()->accounts().logIn("tablet", userId, "tablet-serial");
    const auto uploadFromTablet = [&](const QJsonObject& record) {
        const QJsonObject data{{"userid", userId}, {"get_data", "0"}, {"bookmark", QJsonArray{record}}};
        const server::Fields params{{"user_id", userId},
                                    {"imei", "tablet"},
                                    {"sn", "tablet-serial"},
                                    {"data", *PLVCommonUtility::strM9Encrypt(toJsonText(data))}};
        server.site()->handle({.path = kExchange, .params = params});
    };
    const qint64 later = Clock::secondsSinceEpoch() + 60;

    read(shelvedBook("1"), 0.25F, 1);
    read(shelvedBook("2"), 0.25F, 1);
    shelvedBook("3");
    uploadFromTablet({{"bid", "1"}, {"action", 2}, {"percent", 7500}, {"last_update", later}});
    ASSERT_TRUE(synchronise());
    EXPECT_EQ(positionIn("1")->readingProgress, 0.75F);

    uploadFromTablet({{"bid", "2"}, {"action", 1}, {"percent", -1}, {"last_update", later}});
    uploadFromTablet({{"bid", "3"}, {"action", 3}, {"last_update", later}});
    ASSERT_TRUE(synchronise());
    EXPECT_EQ(positionIn("2")->readingProgress, 0.25F);
    EXPECT_FALSE(shelfData().isBookIDExist("3"));
}

TEST(BookMarkSync, AMergeIsStoredAndLeavesImportedBooksAlone) {
    const auto merge = [] {
        TestServer server;
        server.activateAs();
        shelvedBook("1")->actionFlag = {};
        read(shelvedBook("2"), 0.1F, 1);
        const BookPtr imported = onlineBook("a.txt");
        imported->bookSource = BookSource::Local;
        shelfData().addBookDirectlyWithModel(imported);

        replyWith(server, {QJsonObject{{"bid", "1"}, {"title", "Renamed"}, {"percent", 20000}, {"last_update", 9}},
                           QJsonObject{{"bid", "2"}, {"action", 3}}, QJsonObject{{"bid", "a.txt"}, {"action", 3}},
                           QJsonObject{{"bid", "../x"}, {"title", "Hostile"}}, QJsonObject{{"title", "No id"}}, 5,
                           QJsonObject{{"bid", "3"}, {"title", "P"}, {"source", 5}, {"mgBookId", "m3"}}});
        ASSERT_TRUE(synchronise());
        EXPECT_EQ(positionIn("1")->readingProgress, 1);
        EXPECT_EQ(positionIn("1")->readTime, 0);
        EXPECT_FALSE(positionIn("2"));
    };
    const auto check = [] {
        ASSERT_EQ(idsOf(shelfData().userBooks()), QStringList({"1", "3", "a.txt"}));
        EXPECT_EQ(shelfData().bookModelByID("1")->bookName, "Renamed");
        EXPECT_EQ(shelfData().miguBooksArray().value(0)->externalBid, "m3");
        EXPECT_TRUE(shelfData().deletedBooks().isEmpty());
        EXPECT_EQ(UserDefaults::value("t_succ"), 77);
    };
    launches({merge, check});
}

TEST(BookMarkSync, ChangesMadeDuringAnExchangeAreKeptAndSentWithTheNext) {
    TestServer server;
    server.activateAs();
    const BookPtr readMeanwhile = shelvedBook("1");
    const BookPtr deletedMeanwhile = shelvedBook("2");
    shelvedBook("3");

    replyWith(server, {QJsonObject{{"bid", "1"}, {"percent", 100}}, QJsonObject{{"bid", "2"}, {"title", "Back"}}});
    bookmarks().syncBookMarks();
    read(readMeanwhile, 0.5F, 9);
    shelfData().deleteBook(deletedMeanwhile);
    shelvedBook("4");
    settle();
    EXPECT_EQ(positionIn("1")->readingProgress, 0.5F);

    ASSERT_TRUE(synchronise());
    EXPECT_EQ(lastActions(server), QStringList({"1:1", "4:1", "2:3"}));
}

TEST(BookMarkSync, OnlyAnAnswerWithRecordsEndsTheFlagsButEveryMarkIsKept) {
    TestServer server;
    server.activateAs();
    const BookPtr book = shelvedBook("1");
    QStringList posted;
    kSyncBookMarkStart.observe(processOwner(), [&] { posted << "start"; });
    kSyncBookMarkSuccess.observe(processOwner(), [&] { posted << "success"; });
    kSyncBookMarkFail.observe(processOwner(), [&] { posted << "fail"; });

    UserDefaults::setValue("t_succ", 5);
    server.fail(kExchange);
    EXPECT_FALSE(synchronise());
    server.replyJson(kExchange, {{"state", 200}});
    EXPECT_FALSE(synchronise());
    server.replyJson(kExchange, {{"state", 401}});
    EXPECT_TRUE(synchronise());
    EXPECT_EQ(UserDefaults::value("t_succ"), 5) << "no reply so far carried a mark";

    // A mark is kept from any reply that carries one, with or without records.
    const struct {
        int state;
        bool success;
    } marked[] = {{200, false}, {401, true}};
    for (const auto& [state, success] : marked) {
        const QJsonObject reply{{"state", state}, {"data", QJsonObject{{"t_succ", 40 + state}}}};
        server.reply(kExchange, server.site()->protocol().withScrambledData(reply));
        EXPECT_EQ(synchronise(), success);
        EXPECT_EQ(UserDefaults::value("t_succ"), 40 + state);
    }

    EXPECT_EQ(posted.join(' '), "start fail start fail start success start fail start success");
    EXPECT_TRUE(book->actionFlag.testFlag(BookAction::Added));
}

TEST(BookMarkSync, GuardsAndTheReturnToTheForeground) {
    TestServer server;
    EXPECT_FALSE(synchronise()) << "before the activation";
    server.activateAs();
    PLVUserSettings::sharedInstance().setSyncBookMarksWWANSwitch(false);
    for (const NetworkKind network : {NetworkKind::None, NetworkKind::Mobile4G}) {
        Reachability::simulate(network);
        EXPECT_FALSE(synchronise());
    }
    PLVUserSettings::sharedInstance().setSyncBookMarksWWANSwitch(true);

    for (const Duration pause : {0ms, 500ms, 1ms}) {
        step(pause);
        bookmarks().syncBookMarks();
        settle();
    }
    EXPECT_EQ(server.count(kExchange), 2);

    bookmarks().setShouldIgnoreAppGroundChanged(true);
    for (const int expected : {2, 3}) {
        LifeCycle::enterBackground();
        LifeCycle::enterForeground();
        step(1500ms);
        settle();
        EXPECT_EQ(server.count(kExchange), expected);
    }
}

TEST(BookMarkSync, AReplyForThePreviousUserIsDroppedAndTheNewUserGetsATurn) {
    TestServer server;
    server.activateAs();
    replyWith(server, {QJsonObject{{"bid", "1"}, {"title", "Not yours"}}});

    std::optional<bool> success;
    bookmarks().syncBookMarksWithCompletion(processOwner(), [&](const auto&, bool answer) { success = answer; });
    PLVUserManager::sharedInstance().saveUserInfoWithDict({{"userId", "12"}});
    bookmarks().syncBookMarks();
    settle();

    EXPECT_EQ(success, false);
    EXPECT_TRUE(shelfData().userBooks().isEmpty());
    EXPECT_NE(UserDefaults::value("t_succ"), 77);
    EXPECT_EQ(lastSent(server).value("userid"), "12");
}

} // namespace
} // namespace pelio::test
