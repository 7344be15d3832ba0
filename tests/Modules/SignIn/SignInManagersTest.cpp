/*
 * Tests the sign-in month against a local test server, from the date and prize rules to the
 * fetching and unpacking of picture bundles. The rule tests put a page or single fields into the
 * shared plant model and ask the manager or controller what follows; the reply tests go through
 * real requests and then look at the same model. The bundle tests run one resource check at a time
 * through check() and compare the tallies, the folder's entries and the stored version. Within a
 * test the steps build on each other, since model, folder and version carry over from one step to
 * the next.
 */
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Modules/SignIn/Controller/PLVSignInViewController.h"
#include "Modules/SignIn/Manager/PLVSignInPlantManager.h"
#include "Modules/SignIn/Manager/PLVSignInResourceManager.h"
#include "Modules/SignIn/Manager/PLVSignInResourceRequest.h"
#include "Modules/SignIn/Manager/PLVSignInTipStatusManager.h"
#include "Modules/SignIn/Manager/SignInPaths.h"
#include "Modules/SignIn/Models/SignInDates.h"
#include "Platform/System/Reachability.h"

#include "CommonLibs/Utilities/Text.h"
#include "Modules/SignIn/SignInFixtures.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Log.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/UserDefaults.h"
#include "server/SignIn.h"
#include "server/SignInPictures.h"
#include "server/ZipWriter.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFileInfo>

namespace pelio::test {
namespace {

// Fixture for the tests that need a server, a fixed clock and the shared plant model. googletest
// builds a new one for each test, so replies set on one server do not reach the next test.
class SignInManagers : public testing::Test {
protected:
    void SetUp() override {
        fixSignInTimeZone();
        Clock::setNow(QDateTime::fromSecsSinceEpoch(serverTimeOf(2018, 1, 15)));
        server.activateAs();
    }
    // Hands out the model itself, not a copy: what a test writes here is what the manager and
    // controller rules read.
    PLVSignInPlantModel& plant() {
        return PLVSignInViewController::sharedInstance().signInPlantManager().getSignInPlantModel();
    }
    // Gives the model a page dated noon on that day of February 2018, while the device's clock
    // stands at 15 January. A rule that read the device's clock would see a month of 31 days and
    // answer differently on the 28th.
    void setPlant(int day, const QJsonObject& userInfo, const QList<int>& days = {}) {
        QJsonObject page{{"userInfo", userInfo}, {"curTime", QString::number(serverTimeOf(2018, 2, day))}};
        // The calendar part is left out altogether when no days are given, so such a page says
        // nothing about single days.
        if (!days.isEmpty())
            page["calendarInfo"] = QJsonObject{{"everydayStatus", statusesOf(days)}};
        plant().updateData(page, nullptr);
    }

    TestServer server;
};

TEST_F(SignInManagers, RulesReadTheServersMonth) {
    auto& manager = PLVSignInViewController::sharedInstance().signInPlantManager();
    EXPECT_FALSE(manager.isMonthEnd()) << "no server time yet: every date rule says no";
    EXPECT_FALSE(manager.hasMonthEndPrize());

    // February 2018 has 28 days, whatever the device's clock says.
    setPlant(28, {{"waterDays", "28"}, {"loseDays", "0"}});
    // 28 watered days and none lost match February's full length, so the month is both at its end
    // and fully watered.
    EXPECT_TRUE(manager.isMonthEnd());
    EXPECT_TRUE(manager.isAllWater());
    EXPECT_FALSE(manager.hasMonthEndPrize()) << "the last day, and no prize on it";
    EXPECT_FALSE(manager.couldWateringMissForGiftBag()) << "nothing missed";
    setPlant(27, {});
    EXPECT_FALSE(manager.isMonthEnd());
    EXPECT_TRUE(manager.hasMonthEndPrize()) << "any day but the last";
    // Only the day number is taken from the date passed in. The month's length still comes from
    // the plant's own time, 27 February, so 28 March counts as the end: 28 is compared with
    // February's 28, not with March's 31.
    EXPECT_TRUE(manager.isMonthEnd(SignInDates::fromServerTime(serverTimeOf(2018, 3, 28))));

    // The first three rows each add up to the whole month: 20 + 3 + 5, 22 + 0 + 6 and 27 + 0 + 1
    // are all 28. The second still fails, with six days lost where the first passes with five. The
    // fourth has only five lost but adds up to 25, so days are unaccounted for.
    const struct {
        int waterDays, repouring, lose;
        bool giftBag;
    } bags[] = {{20, 3, 5, true}, {22, 0, 6, false}, {27, 0, 1, true}, {20, 0, 5, false}};
    for (const auto& bag : bags) {
        setPlant(27, {{"waterDays", QString::number(bag.waterDays)},
                      {"repouringDays", QString::number(bag.repouring)},
                      {"loseDays", QString::number(bag.lose)}});
        EXPECT_EQ(manager.couldWateringMissForGiftBag(), bag.giftBag) << bag.waterDays << " " << bag.lose;
    }
    // A gift is within reach when days are still needed and not yet covered: 3 needed with 2 made
    // up passes, 3 with 3 does not. Needing nothing gives no, and so does needing 6 with none made
    // up.
    for (const auto& [need, repouring, gift] : {std::tuple{0, 0, false}, {3, 2, true}, {3, 3, false}, {6, 0, false}}) {
        plant().seedRipeNeedDays = need;
        plant().repouringDays = repouring;
        EXPECT_EQ(manager.couldWateringMissForGift(), gift) << need << " " << repouring;
    }

    // The pick tip: a ripe fruit with a prize, shown on its day or on the watered last day of the month.
    plant().seedIsRipe = true;
    plant().seedRipeDay = 10;
    EXPECT_FALSE(manager.isShowPickTip()) << "no prize";
    plant().currentPrize = std::make_shared<PLVWardListEntity>();
    // The server's day now equals seedRipeDay. The page carries no fruit fields, so the ripe flag
    // and the prize set above stay in place.
    setPlant(10, {});
    EXPECT_TRUE(manager.isShowPickTip());
    // The 28th is not the ripe day, 10, so here only the rule for the last day can say yes. The
    // next page changes nothing but the watered state, and the tip goes.
    setPlant(28, {{"seedWaterState", "1"}});
    EXPECT_TRUE(manager.isShowPickTip());
    setPlant(28, {{"seedWaterState", "0"}});
    EXPECT_FALSE(manager.isShowPickTip());
}

// The pick button stands in for the can only on the watered last day of the month: enabled for a ripe fruit, shown
// but disabled when a few made-up days could still reach a prize.
TEST_F(SignInManagers, ThePickButtonComesOnTheWateredLastDay) {
    // Each later row changes little against the first two: made-up days equal to the need, the day
    // before the last, an unwatered last day, and a count of -1 watered days. Each of these four
    // hides the button.
    auto& controller = PLVSignInViewController::sharedInstance();
    const struct {
        int day;
        const char* watered;
        const char* waterDays;
        bool ripe;
        int need, repouring;
        bool showPick, pickEnable;
    } rows[] = {
        {28, "1", "20", true, 0, 0, true, true},    {28, "1", "20", false, 3, 2, true, false},
        {28, "1", "20", false, 3, 3, false, false}, {27, "1", "20", true, 0, 0, false, false},
        {28, "0", "20", true, 0, 0, false, false},  {28, "1", "-1", true, 0, 0, false, false},
    };
    for (const auto& row : rows) {
        setPlant(row.day, {{"seedWaterState", row.watered}, {"waterDays", row.waterDays}});
        // Set after the page, so that what the page brings cannot overwrite the values of the row.
        plant().seedIsRipe = row.ripe;
        plant().seedRipeNeedDays = row.need;
        plant().repouringDays = row.repouring;
        // Both start as true, so a false afterwards must have been written by refreshPickState and
        // is not left over from the row before.
        plant().showPick = plant().pickEnable = true;
        controller.refreshPickState(true);
        EXPECT_EQ(plant().showPick, row.showPick) << row.day << " " << row.need << " " << row.repouring;
        EXPECT_EQ(plant().pickEnable, row.pickEnable) << row.day << " " << row.need << " " << row.repouring;
    }
}

TEST_F(SignInManagers, RepliesUpdateTheMonthAndThePrizeListStaysUntilAGoodOne) {
    auto& manager = PLVSignInViewController::sharedInstance().signInPlantManager();
    // Fourteen watered days come before the clock's 15 January. That is the waterDays of 14 read
    // further down, and it meets the condition of prize p14.
    server::SignInMonths(server.site()->store())
        .setMonth("9001", QDate(2018, 1, 15), QList<int>(14, server::SignInMonths::Watered), 1);

    // Empty until the callback has run, so that a wait can tell no answer yet from an answer of
    // false.
    std::optional<bool> loaded;
    manager.getAwardList(nullptr, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitWithoutTime([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    ASSERT_TRUE(manager.getAwardListModel());
    EXPECT_EQ(PropertyList::read(SignInPaths::prizeInfoPath()).toMap().value("prizedic").toMap().size(), 6);
    // Pictures are kept under the digest of their address, and only web addresses are fetched.
    const QString picture = manager.getAwardListModel()->find("p14")->imgUrl;
    // The callback reports on the list, not on its pictures, so the file is waited for separately.
    EXPECT_EVENTUALLY(QFileInfo::exists(PLVSignInPlantManager::prizeImagePath(picture)));
    EXPECT_TRUE(PLVSignInPlantManager::prizeImagePath(picture).endsWith('/' + md5HexString(picture) + ".png"));
    // Not through the download list, which would tell the reader of each picture and keep it among the books.
    EXPECT_FALSE(PLVDownloadManager::sharedInstance().downloadItemByID(picture));

    const QString local = "file://" + scratchFile("secret.png", "not to be copied");
    // The new list keeps p14, because the checks on the kept list and on the current prize still
    // look it up.
    server::SignInMonths(server.site()->store())
        .setPrizes(
            {prizeEntry("p14", 1, 1, "14"),
             QJsonObject{{"id", "f"}, {"gainType", "1"}, {"prizeType", "1"}, {"condition", "3"}, {"imgUrl", local}}});
    // Without the reset the wait would end at once on the answer of the previous request.
    loaded.reset();
    manager.getAwardList(nullptr, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitWithoutTime([&] { return loaded.has_value(); }));
    // The absence of a file proves something only after a copy has had time to appear.
    settle();
    EXPECT_FALSE(QFileInfo::exists(PLVSignInPlantManager::prizeImagePath(local)));

    // The state is 200, yet the list is empty. Such a reply is reported as a failure and must not
    // replace the list in memory.
    server.replyScrambled("/api/signv2/prizelist",
                          {{"state", 200}, {"data", QJsonObject{{"prizeList", QJsonArray{}}}}});
    loaded.reset();
    manager.getAwardList(nullptr, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitWithoutTime([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    EXPECT_TRUE(manager.getAwardListModel()->find("p14")) << "the earlier list is kept";

    // The outer optional says whether the callback has run, the inner one whether it brought a
    // reply. A failed request therefore ends as a filled outer and an empty inner value.
    std::optional<std::optional<QJsonObject>> page;
    manager.getBeanInfoWithCompletion(nullptr, [&](const std::optional<QJsonObject>& reply) { page = reply; });
    ASSERT_TRUE(waitWithoutTime([&] { return page.has_value(); }));
    EXPECT_EQ(plant().waterDays, 14);
    // This compares pointers: the model shares the list's own entry and does not hold a lookalike.
    EXPECT_EQ(plant().currentPrize, manager.getAwardListModel()->find("p14"));
    EXPECT_FALSE(plant().isShowPickTip) << "it ripened yesterday, and today is not the month's last day";

    // A refusal that still carries a page updates the month; a dead server leaves it.
    server.replyScrambled("/api/signv2/signin",
                          {{"state", 323}, {"data", QJsonObject{{"userInfo", QJsonObject{{"waterDays", "3"}}}}}});
    page.reset();
    manager.signIn(PLVSignInMode::Water, nullptr, [&](const std::optional<QJsonObject>& reply) { page = reply; });
    ASSERT_TRUE(waitWithoutTime([&] { return page.has_value(); }));
    // The refusal's state is still readable from the reply handed to the callback, so a caller can
    // tell it from a success although the model was updated.
    EXPECT_EQ(signInReplyState(**page), 323);
    EXPECT_EQ(plant().waterDays, 3);
    server.fail("/api/signv2/page", 500);
    page.reset();
    manager.getBeanInfoWithCompletion(nullptr, [&](const std::optional<QJsonObject>& reply) { page = reply; });
    ASSERT_TRUE(waitWithoutTime([&] { return page.has_value(); }));
    EXPECT_FALSE(*page);
    // Still the 3 from the refusal, not the 14 that the server's own month holds.
    EXPECT_EQ(plant().waterDays, 3);

    // Picking last month's seed sends its id.
    plant().lastSeedId = 201712;
    page.reset();
    manager.pickFruit(true, nullptr, [&](const std::optional<QJsonObject>& reply) { page = reply; });
    ASSERT_TRUE(waitWithoutTime([&] { return page.has_value(); }));
    EXPECT_EQ(server.last("/api/signv2/pick").param("seedId"), "201712");
}

TEST_F(SignInManagers, TipFlagsAreDoneOnlyByTheText1) {
    PLVSignInTipStatusManager& tips = PLVSignInViewController::sharedInstance().signInTipStatusManager();
    // Compares addresses: both calls must return the same object.
    EXPECT_EQ(&tips, &PLVSignInViewController::sharedInstance().signInTipStatusManager()) << "one, made once";
    EXPECT_TRUE(tips.isFristWaterTip());
    tips.fristWaterTipeFinish();
    EXPECT_FALSE(tips.isFristWaterTip());
    EXPECT_EQ(UserDefaults::value("fristWaterTipStatusKey"), "1");
    // Stores the integer 1, not the text "1" that finishing a tip leaves behind. The tip therefore
    // still counts as not shown.
    UserDefaults::setValue("loseWaterMoreThanFiveTimesKey", 1);
    EXPECT_TRUE(tips.isLoseWaterMoreThanFiveTimesTip()) << "a number is not the text";
    tips.loseWaterMoreThanFiveTimesFinish();
    EXPECT_FALSE(tips.isLoseWaterMoreThanFiveTimesTip());
    // This flag is stored under a key the caller supplies, so finishing it for one key leaves
    // another key's alert pending.
    tips.noSeedLongTimeAlertFinish("noSeed9001");
    EXPECT_FALSE(tips.isNoSeedLongTimeAlert("noSeed9001"));
    EXPECT_TRUE(tips.isNoSeedLongTimeAlert("noSeed9002"));
}

// What one resource check told its listeners. Successes, failures and progress come through the
// delegate, reports through the callback given to the check itself, so the two channels can be
// compared.
struct Outcome {
    int successes = 0;
    int failures = 0;
    QList<double> progress;
    QList<PLVSignInResStatus> reports;
};

// Runs one check to its end and returns its tallies. The handlers stay with the shared manager
// after this returns, so they own the tally through a shared pointer; references to a local would
// dangle if one were called later.
Outcome check(PLVSignInResourceManager& manager, QObject& owner) {
    auto outcome = std::make_shared<Outcome>();
    manager.setDelegate(&owner, {.progress = [outcome](double part) { outcome->progress << part; },
                                 .success = [outcome] { ++outcome->successes; },
                                 .failure = [outcome] { ++outcome->failures; }});
    manager.signInCheckResourceRequest(
        [outcome](bool, PLVSignInResStatus status, double) { outcome->reports << status; });
    // The non-fatal form is required: googletest's ASSERT macros work only in functions that
    // return void.
    EXPECT_TRUE(waitFor([&] { return !manager.isRequesting(); }));
    // Lets callbacks that arrive just after the request ended be counted before the tally is
    // copied out.
    settle();
    return *outcome;
}

// Lists files and folders sorted by name, so a test can compare the result with a literal list. An
// unexpected leftover fails that comparison as surely as a missing entry; hidden files are not
// listed.
QStringList signInEntries() {
    return QDir(SignInPaths::signInDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(SignInManagers, TheMonthsBundleIsFetchedUnpackedAndFound) {
    auto& manager = PLVSignInResourceManager::sharedInstance();
    QObject owner;
    EXPECT_EQ(manager.seedState(3, 2), "") << "no bundle in use";

    // Half of it came on an earlier launch: the progress counts what this transfer still fetches.
    const QByteArray bundle = server::signInBundle("seed_201801_1");
    // The place of the partial data depends on both the address and the archive's path. Both must
    // be the ones the manager will use, or the prepared half is not picked up.
    const QString partial = ResumableDownload::partialDataPath(QUrl(server.url("/signin/bundle/seed_201801_1.zip")),
                                                               SignInPaths::bundleZipPath("seed_201801_1"));
    ASSERT_TRUE(writeFileAtomically(partial, bundle.left(bundle.size() / 2)));
    const Outcome first = check(manager, owner);
    EXPECT_EQ(first.successes, 1);
    EXPECT_FALSE(first.progress.isEmpty());
    EXPECT_EQ(first.progress.last(), 1.0);
    EXPECT_EQ(manager.resourceUrl(), server.url("/signin/bundle/seed_201801_1.zip"));
    EXPECT_FALSE(QFileInfo::exists(manager.resourceSavePath())) << "the archive goes once it is unpacked";
    EXPECT_EQ(manager.resouceState(), PLVSignInResStatus::Ready);
    EXPECT_EQ(UserDefaults::value("versionNoKey"), "seed_201801_1");
    EXPECT_TRUE(manager.isExistBundle());

    // The look-ups, at both scales.
    const QString folder = SignInPaths::bundleDirectory("seed_201801_1") + "/beanImages/";
    // A picture's name lists the levels it serves: level 4 is one of the pieces in seed_3_4_5_6,
    // and level 0 is in seed_0_1_2. A level that no name holds, such as 40, gives an empty path.
    EXPECT_EQ(manager.seedState(4, 2), folder + "seed_3_4_5_6@2x.png");
    EXPECT_EQ(manager.seedState(4, 3), folder + "seed_3_4_5_6@3x.png");
    EXPECT_EQ(manager.seedState(0, 2), folder + "seed_0_1_2@2x.png");
    EXPECT_EQ(manager.seedState(40, 2), "");
    EXPECT_EQ(manager.backgroundImageWithType(5), folder + "background@3x.png");
    // Two levels are the same state when one picture serves both: 3 and 6 share seed_3_4_5_6,
    // while 2 and 3 fall into different files. Level 40 is not even the same as itself, because it
    // has no picture.
    EXPECT_TRUE(manager.isSameState(3, 6, 2));
    EXPECT_FALSE(manager.isSameState(2, 3, 2));
    EXPECT_FALSE(manager.isSameState(40, 40, 2));

    // On Wi-Fi the next month's bundle comes next and waits beside it; the version in use stays.
    const Outcome second = check(manager, owner);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(signInEntries(), (QStringList{"seed_201801_1", "seed_201802_1"}));
    EXPECT_EQ(manager.curVersionNo(), "seed_201801_1");

    // Both there: nothing is fetched.
    server.clearReceived();
    const Outcome third = check(manager, owner);
    // Having nothing to fetch is also told through the failure handler, so a failure here does not
    // mean that something broke.
    EXPECT_EQ(third.failures, 1);
    EXPECT_EQ(server.count("/signin/bundle/*"), 0);

    // A new month takes the waiting bundle's version, fetched again, and clears the old month away.
    Clock::setNow(QDateTime::fromSecsSinceEpoch(serverTimeOf(2018, 2, 2)));
    const Outcome march = check(manager, owner);
    EXPECT_EQ(march.successes, 1);
    EXPECT_EQ(manager.curVersionNo(), "seed_201802_1");
    EXPECT_EQ(signInEntries(), (QStringList{"seed_201802_1"}));
    EXPECT_EQ(manager.seedState(4, 2),
              SignInPaths::bundleDirectory("seed_201802_1") + "/beanImages/seed_3_4_5_6@2x.png");
}

// Builds an archive of many one-byte pictures with distinct names. Its size stays small, so only
// the number of entries can break a limit.
QByteArray manyEntries(int count) {
    QList<server::ZipEntry> entries;
    for (int index = 0; index < count; ++index)
        entries.append({QString("beanImages/seed_%1@2x.png").arg(index), "x"});
    return server::zipArchive(entries);
}

TEST_F(SignInManagers, ABadBundleUnpacksNothingAndKeepsTheOldOne) {
    auto& manager = PLVSignInResourceManager::sharedInstance();
    QObject owner;
    // Starts on mobile data; Wi-Fi is switched on further down, when the next month's bundle is
    // wanted.
    Reachability::simulate(NetworkKind::Mobile4G);
    const QString outside = QFileInfo(SignInPaths::signInDir() + "/..").canonicalFilePath();
    const QString logPath = scratchPath("bundles.log");
    Log::setLevel(Log::Level::Debug);
    Log::addRollingFile(logPath, 1 << 20, 1);
    // Reads the file anew on each call, so later checks see lines written since. A file that
    // cannot be read counts as empty text.
    const auto log = [&] { return QString::fromUtf8(readFile(logPath).value_or(QByteArray())); };

    const struct {
        const char* name;
        QByteArray body;
    } bundles[] = {
        {"not a zip", "this is no archive"},
        {"cut off", server::signInBundle("seed_201801_1").left(4000)},
        {"leaves its folder", server::zipArchive({{"beanImages/seed_1@2x.png", "x"}, {"../x", "escaped"}})},
        {"a link", server::zipArchive({{"beanImages/seed_1@2x.png", "x"}, {"beanImages/l", "/etc", 0120777}})},
        {"an absolute name", server::zipArchive({{"/tmp/pelio-signin-x", "escaped"}})},
        // Small archives that would fill the disk or the folder.
        {"too many bytes inside",
         server::zipArchive(
             {{"beanImages/seed_1@2x.png", "x"},
              {"beanImages/seed_2@2x.png", QByteArray(PLVSignInResourceManager::kLargestUnpackedBytes, '\0')}})},
        {"too many entries", manyEntries(PLVSignInResourceManager::kMostBundleEntries + 1)},
    };
    for (const auto& bundle : bundles) {
        SCOPED_TRACE(bundle.name);
        server.reply("/signin/bundle/*", server::Response::bytes(bundle.body, "application/zip"));
        const Outcome outcome = check(manager, owner);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.reports.last(), PLVSignInResStatus::UnzipFailed);
        EXPECT_FALSE(manager.isBundleExistWithVersion("seed_201801_1"));
        // The archive stays until a download replaces it; no empty directory poses as the bundle.
        EXPECT_EQ(signInEntries(), QStringList{"seed_201801_1.zip"});
        // A file that climbed one level out of the bundle's folder would show in the listing just
        // checked. This looks one level higher, beside the sign-in folder.
        EXPECT_FALSE(QFileInfo::exists(outside + "/x"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/pelio-signin-x"));
    }
    // The version is stored only for a bundle that unpacked, so none of the bad ones may have left
    // a value.
    EXPECT_FALSE(UserDefaults::contains("versionNoKey"));
    EXPECT_EQ(log().count("download UnzipOpenFile Failed:" + SignInPaths::bundleZipPath("seed_201801_1")), 2)
        << "the text that is no archive, and the archive cut off before its directory, do not open";

    // With a good bundle in use, a bad copy of the next one leaves it alone.
    ASSERT_EQ(check(manager, owner).successes, 1);
    Reachability::simulate(NetworkKind::WiFi);
    server.reply("/signin/bundle/*", server::Response::bytes("junk", "application/zip"));
    EXPECT_EQ(check(manager, owner).reports.last(), PLVSignInResStatus::UnzipFailed);
    EXPECT_TRUE(manager.isExistBundle());
    EXPECT_EQ(signInEntries(), (QStringList{"seed_201801_1", "seed_201802_1.zip"}));

    // A download that fails, one too large to be a bundle, and too little room.
    server.fail("/signin/bundle/*", 404);
    EXPECT_EQ(check(manager, owner).reports.last(), PLVSignInResStatus::DownloadFailed);
    EXPECT_TRUE(log().contains("资源包-下载失败:HTTP status 404")) << log().toStdString();
    server.reply(
        "/signin/bundle/*",
        server::Response::bytes(QByteArray(PLVSignInResourceManager::kLargestBundleBytes + 1, 'x'), "application/zip"));
    EXPECT_EQ(check(manager, owner).reports.last(), PLVSignInResStatus::DownloadFailed);
    // The zip is still the one from the junk reply: neither the failed download nor the oversized
    // one added or removed anything.
    EXPECT_EQ(signInEntries(), (QStringList{"seed_201801_1", "seed_201802_1.zip"}));
    Device::simulateFreeDiskSpace(99LL * 1024 * 1024);
    // Forgets the earlier requests, so that the zero below speaks for this check alone.
    server.clearReceived();
    // With too little room the check ends before it asks the server anything, and its callback is
    // not called at all, not even with a failed status.
    EXPECT_EQ(check(manager, owner).reports.size(), 0);
    EXPECT_EQ(server.count("/api/sign/topicinfo"), 0);
    int failures = 0;
    manager.setDelegate(&owner, {.failure = [&] { ++failures; }});
    // This query also acts: when there is too little room it calls the delegate's failure handler
    // itself, which the count below confirms.
    EXPECT_FALSE(manager.isEnoughStorageAvaiable());
    EXPECT_EQ(failures, 1);
}

// Each byte comes well within the download's silence, and the whole bundle would take hours.
TEST_F(SignInManagers, ABundleThatTricklesInIsGivenUpAtItsDeadline) {
    auto& manager = PLVSignInResourceManager::sharedInstance();
    QList<PLVSignInResStatus> reports;
    server.trickle("/signin/bundle/*", 20ms);
    manager.signInCheckResourceRequest([&](bool, PLVSignInResStatus status, double) { reports << status; });
    // The time may move on only once the server has the request; otherwise the deadline could pass
    // before a download has begun.
    ASSERT_TRUE(waitWithoutTime([&] { return server.count("/signin/bundle/*") == 1; }));

    // The limit lies four seconds beyond the deadline, so a download that is not given up in time
    // is still running at the next check.
    stepAlongRealTime(PLVSignInResourceRequest::kLongestDownload + 4s, 4s, 60ms,
                      [&] { return !manager.isRequesting(); });
    EXPECT_FALSE(manager.isRequesting());
    // Fatal on purpose, because last() must not be called on an empty list.
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), PLVSignInResStatus::DownloadFailed);
    EXPECT_FALSE(manager.isExistBundle());
}

TEST_F(SignInManagers, AStoredVersionThatLeavesTheFolderCountsAsNone) {
    // A folder beside the sign-in's own, holding what a bundle would.
    const QString outside = QFileInfo(SignInPaths::signInDir() + "/..").absoluteFilePath() + "/victim";
    ASSERT_TRUE(QDir().mkpath(outside + "/beanImages"));
    ASSERT_TRUE(writeFileAtomically(outside + "/beanImages/seed_0_1_2@2x.png", "mine"));
    // Joined to the sign-in folder, this version leads to the folder made above, which holds a
    // picture for level 0. A look-up that trusted the stored text would find it.
    UserDefaults::setValue("versionNoKey", "../victim");

    auto& manager = PLVSignInResourceManager::sharedInstance();
    EXPECT_EQ(manager.seedState(0, 2), "") << "nothing is read from outside";
    EXPECT_FALSE(manager.isExistBundle());
    QObject owner;
    EXPECT_EQ(check(manager, owner).successes, 1) << "the month's bundle is fetched as if none were stored";
    EXPECT_EQ(manager.curVersionNo(), "seed_201801_1");
    // Taking a new version clears old bundles away. The stored text must not steer that clearing
    // to a folder outside either.
    EXPECT_TRUE(QFileInfo::exists(outside + "/beanImages/seed_0_1_2@2x.png"));
}

// Needs no fixture: these static helpers work only on the names and texts passed in, without
// server, clock or files.
TEST(SignInBundleNames, LevelsAreTheNamesPieces) {
    const QStringList names{"seed_1_2@2x.png", "seed_2_3@2x.png", "seed_1_2.png", "background@2x.png"};
    // Both seed_1_2 and seed_2_3 hold level 2 at this scale, and the first in the list wins.
    EXPECT_EQ(PLVSignInResourceManager::handleImageXs(names, 2), "seed_1_2@2x.png");
    EXPECT_EQ(PLVSignInResourceManager::handleImageXs(names, 3), "seed_2_3@2x.png");
    EXPECT_EQ(PLVSignInResourceManager::handleImageXs(names, 4), "");
    EXPECT_EQ(PLVSignInResourceManager::handleImageXs({"seed_1_2.png"}, 2), "") << "its last piece is 2.png";
    EXPECT_EQ(PLVSignInResourceManager::handleImageXs({"seed_1_2.png"}, 1), "seed_1_2.png");
    EXPECT_EQ(PLVSignInResourceManager::handleBackgroundXs(names), "background@2x.png");
    EXPECT_EQ(PLVSignInResourceManager::timeStampSort({"a_3", "b_1", "c_2"}), "b_1");
    // The piece 1 is the smallest here as well, but with two names in place of three the answer is
    // the text "-1" and no name.
    EXPECT_EQ(PLVSignInResourceManager::timeStampSort({"a_3", "b_1"}), "-1");
    EXPECT_EQ(PLVSignInResourceManager::timeStampSort({"x_5_12", "b_12_y", "c_7"}), "x_5_12")
        << "the first name that holds the smallest piece anywhere";
    EXPECT_EQ(PLVSignInResourceManager::convertStringToDictionary(R"({"a":1})"), (QJsonObject{{"a", 1}}));
    // Only a JSON object converts. A valid array gives nothing, just like broken or empty text.
    for (const char* text : {"[1]", "no json", ""})
        EXPECT_FALSE(PLVSignInResourceManager::convertStringToDictionary(text)) << text;
}

} // namespace
} // namespace pelio::test
