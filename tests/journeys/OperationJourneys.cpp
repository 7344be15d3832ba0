/*
 * Runs the app against a test server and checks what the server's launch replies leave on the
 * screen, on disk and in the requests that follow: shelf notices, the opening picture, and two
 * reports about the device. A test that spans several starts hands its functions to launches(),
 * where each start finds the files, user defaults and secrets of the one before, so the order of
 * the functions is part of the test. Replies and failures are arranged before app.launch(),
 * because the launch itself sends the requests. Pairs of step() and settle() then let delayed
 * tasks and their answers finish before anything is counted.
 */
#include "App/Launch/PLVLaunchAnimationViewController.h"
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Json.h"
#include "CommonLibs/Utilities/Text.h"
#include "Handlers/OperationManager/OperationPorts.h"
#include "Handlers/OperationManager/PLVAdManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOpeningDisplayManager.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Handlers/OperationManager/PLVPromoteManager.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "Platform/System/SecretStore.h"
#include "Platform/System/UserDefaults.h"
#include "support/AppHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace pelio::test {
namespace {

// Reads the JSON text in the "params" field of the last request to this path, or gives an empty
// object if it does not parse, so a check on a value fails instead of crashing. The const return
// makes callers use the reading operator[], which yields undefined for a missing key; the
// non-const one would insert the key.
const QJsonObject sentParams(TestServer& server, const QString& path) {
    return parseJsonObject(server.last(path).param("params").toUtf8()).value_or(QJsonObject());
}

QString cacheFile() {
    return PLVFileManager::sharedInstance().getAppOperationsListFile();
}

// A picture that may show all day long, from yesterday for a month.
QJsonObject openingEntry(TestServer& server, const QString& id, const QString& picture, quint64 state,
                         const QString& version) {
    // Both ends of the period come from this one reading, in seconds. With 86400 to a day it
    // opened a day ago and closes 30 days ahead, far beyond the few seconds a test steps through.
    const qint64 now = Clock::secondsSinceEpoch();
    return {{"id", id},
            {"imageUrl", server.url("/operations/" + picture)},
            {"startTime", QString::number(now - 86400)},
            {"endTime", QString::number(now + 30 * 86400)},
            {"startHour", QJsonObject{{"hour", 0}, {"minute", 0}}},
            {"endHour", QJsonObject{{"hour", 24}, {"minute", 0}}},
            {"updatetime", version},
            {"switch", "1"},
            {"state", static_cast<qint64>(state)}};
}

// Stores the list under its own version, apart from the "updatetime" of each entry. After a list
// "5" with entries "5" and "4", the next launch is expected to send "5" back.
void publishOpeningDisplay(TestServer& server, const QString& version, const QJsonArray& entries) {
    server.site()->store().put("openingDisplay", "selfad", {{"updatetime", version}, {"infos", entries}});
}

// The file name is the MD5 of the entry's id joined to the picture's full address, so the address
// has to be built just as openingEntry builds it. With any difference, the checks that a file is
// absent would pass without proving anything.
QString openingPicture(TestServer& server, const QString& id, const QString& picture) {
    return QDir(PLVFileManager::sharedInstance().openingDisplayDir())
        .filePath(md5(id + server.url("/operations/" + picture)));
}

// Stands in for the notice pop-up: confirms at once, and counts the hand-overs to the rest of the chain.
class ConfirmingPopUp : public OperationNoticePopUp {
public:
    // The notice and its texts are ignored and the second callback is dropped, so a test with this
    // pop-up only ever follows the confirming path.
    bool showNotice(const PLVNoticeModel&, const QString&, const QString&, std::function<void()> onSure,
                    std::function<void()>) override {
        onMain(processOwner(), std::move(onSure));
        return true;
    }
    void continueChain() override { ++handedOver; }

    // A count and not a flag, so that handing over twice shows as 2.
    int handedOver = 0;
};

} // namespace

// Confirming this notice opens its jumpUrl as a web page on top of the shelf. The chain has to
// wait while that page is open and go on exactly once after it is left.
TEST(OperationJourneys, LeavingTheNoticesPageLetsTheChainGoOn) {
    App app;
    // The notice has been running for a minute and has an hour left, so it stays current through
    // all the steps below.
    const qint64 now = Clock::secondsSinceEpoch();
    const QJsonObject notice{{"id", "web"},
                             {"type", "2"},
                             {"position", "2"},
                             {"content", "去看看书城的新书"},
                             {"popNum", "2"},
                             {"jumpUrl", app.server.url("/pages/home.html")},
                             {"startTime", QString::number(now - 60)},
                             {"endTime", QString::number(now + 3600)}};
    app.server.replyJson("/api/appinit", {{"state", 200}, {"data", QJsonObject{{"notice", QJsonArray{notice}}}}});
    app.launch();
    ConfirmingPopUp popUp;
    // Connected before the shelf starts the chain, so that the chain meets this pop-up when it
    // comes to the notice.
    connectPort<OperationNoticePopUp>(&popUp);
    ASSERT_EQ(PLVOperationManager::sharedInstance().popNotices().size(), 1);

    // The shelf starts the chain a moment after the operations have arrived.
    ASSERT_EVENTUALLY(app.topScreen<PLVPublicBookBasedWebViewController>());
    EXPECT_TRUE(app.shows("StringBookStoreTitleText"));
    // The notice is already confirmed here, yet nothing is handed over while its page is still
    // open.
    EXPECT_EQ(popUp.handedOver, 0);
    ui::tap("web.back");
    EXPECT_EVENTUALLY(popUp.handedOver == 1);
    EXPECT_FALSE(app.topScreen<PLVPublicBookBasedWebViewController>());
    // Gives a second, unwanted hand-over time to show up.
    step(5s);
    EXPECT_EQ(popUp.handedOver, 1);
    // popUp is declared after app and so destroyed before it. The port is emptied first, or the
    // running app would be left with a dangling pointer.
    connectPort<OperationNoticePopUp>(nullptr);
}

TEST(OperationJourneys, TheShelfOperationsOfTheLastGoodReplySurviveAFailingServer) {
    // Four starts in a row: a failing server with no cache, a good reply that writes the cache, a
    // server that is down, and a server that answers with an error state. The last two live on
    // what the second one stored.
    launches({
        [] {
            App app;
            app.server.fail("/api/appinit");
            app.launch();
            // Nothing at all yet: no cache, and the shelf is as always.
            EXPECT_FALSE(PLVOperationManager::sharedInstance().topBanner());
            // A failed request must not leave even an empty cache file, which the next start could
            // take for a reply.
            EXPECT_FALSE(QFile::exists(cacheFile()));
            EXPECT_TRUE(ui::isShown(localized("StringHomeTabBookShelf")));
        },
        [] {
            App app;
            app.launch();
            const auto& operations = PLVOperationManager::sharedInstance();
            ASSERT_TRUE(operations.topBanner());
            EXPECT_EQ(operations.topBanner()->jumpUrl, "100");
            ASSERT_TRUE(operations.normalNotice());
            EXPECT_TRUE(operations.popNotices().isEmpty()) << "nothing interrupts a first run";
            EXPECT_TRUE(QFile::exists(cacheFile()));
        },
        [] {
            App app;
            app.server.stop();
            // Read before the launch, to compare byte for byte afterwards. A missing file would
            // read as empty both times and compare equal, but the start before has already proved
            // that it exists.
            const QByteArray cached = readFile(cacheFile()).value_or(QByteArray());
            app.launch();
            step(1s);
            ASSERT_TRUE(PLVOperationManager::sharedInstance().topBanner());
            EXPECT_EQ(PLVOperationManager::sharedInstance().topBanner()->ID, "b1");
            EXPECT_EQ(readFile(cacheFile()).value_or(QByteArray()), cached);
        },
        [] {
            App app;
            // Here the server does answer, but with state 302 and no data. That must count as no
            // reply at all: the notice comes from the cache and the file stays as it was.
            app.server.replyJson("/api/appinit", {{"state", 302}});
            const QByteArray cached = readFile(cacheFile()).value_or(QByteArray());
            app.launch();
            ASSERT_TRUE(PLVOperationManager::sharedInstance().normalNotice());
            EXPECT_EQ(readFile(cacheFile()).value_or(QByteArray()), cached);
        },
    });
}

// The shelf's bar speaks the language of the run, from the first frame and with the server out of reach alike: each
// language keeps the notices it was given.
TEST(OperationJourneys, TheShelfsNoticeIsInTheLanguageOfTheRun) {
    // Without a bar the text is empty, and an empty text starts with neither expected sentence, so
    // a missing bar fails the check.
    const auto barText = [] {
        const auto* bar = ui::find<PLVNoticeView>();
        return bar ? bar->visibleText() : QString();
    };
    // The language is set before the app exists, so the first request and the first frame already
    // use it.
    const auto run = [&](Language language, bool serverUp, const QString& expected) {
        setLanguage(language);
        App app;
        if (!serverUp)
            app.server.stop();
        app.launch();
        EXPECT_EVENTUALLY(barText().startsWith(expected)) << barText().toStdString();
        // Looks a second time once late replies are in, since one of them could still replace the
        // text with the other language.
        step(1s);
        settle();
        EXPECT_TRUE(barText().startsWith(expected)) << barText().toStdString();
    };
    const QString chinese = "书架上的书";
    const QString english = "Books on your shelf";
    // The last run is the telling one. Chinese was fetched in the first run and two English runs
    // came after it, so offline Chinese text appears only if the languages are stored side by side
    // and not over each other.
    launches({
        [&] { run(Language::Chinese, true, chinese); },
        [&] { run(Language::English, true, english); },
        [&] { run(Language::English, false, english); },
        [&] { run(Language::Chinese, false, chinese); },
    });
}

// A picture fetched in one launch is shown from the next. A withdrawal works the same way: the
// launch that learns of it still shows the picture, and the one after shows none.
TEST(OperationJourneys, TheOpeningDisplayShowsFromTheLaunchAfterItArrives) {
    launches({
        [] {
            App app;
            publishOpeningDisplay(app.server, "5",
                                  {openingEntry(app.server, "od1", "opening.png", 1, "5"),
                                   openingEntry(app.server, "od2", "missing.png", 1, "4")});
            int completed = 0;
            // Observed before the launch, so that a signal sent during it is counted too.
            kLauchAnimationCompleted.observe(processOwner(), [&] { ++completed; });
            app.launch();
            EXPECT_FALSE(ui::find("launch.animation"));
            // With no list received yet, the app reports version "0".
            EXPECT_EQ(sentParams(app.server, "/api/appinit/appupdate")["selfad"]["updatetime"], "0");
            EXPECT_EVENTUALLY(QFile::exists(openingPicture(app.server, "od1", "opening.png")));
            // Of the two pictures one arrives and one is missing, which makes one event of each
            // kind: 210002 for od1 and 210001 for od2. 210003 stays empty until a picture is
            // really shown.
            EXPECT_EQ(app.analyticsEvents(210002).size(), 1);
            EXPECT_EQ(app.analyticsEvents(210001).size(), 1) << "the missing picture";
            EXPECT_FALSE(QFile::exists(openingPicture(app.server, "od2", "missing.png")));
            step(5s);
            EXPECT_EQ(completed, 1) << "without a display the launch still says that the overlay is over";
            EXPECT_TRUE(app.analyticsEvents(210003).isEmpty());
            EXPECT_FALSE(app.uploadedStatistics().contains("ios_clk_openingdisplay_showimagesuccess"));
        },
        [] {
            App app;
            int completed = 0;
            kLauchAnimationCompleted.observe(processOwner(), [&] { ++completed; });
            app.launch();
            // Checked with no waiting: the picture is already on disk and has to be there as soon
            // as the launch returns.
            ASSERT_TRUE(ui::isShown("launch.display"));
            EXPECT_EQ(sentParams(app.server, "/api/appinit/appupdate")["selfad"]["updatetime"], "5");
            ui::screenshot("opening-display");
            // The picture lies at the top, as wide as the screen, over the launch artwork.
            const QRectF frame = ui::find("launch.display")->frame();
            EXPECT_EQ(frame.topLeft(), QPointF(0, 0));
            EXPECT_DOUBLE_EQ(frame.width(), screenWidth());
            // The height follows from the width at 1134 to 750, so a screen 375 wide gives 567.
            EXPECT_NEAR(frame.height(), screenWidth() * 1134 / 750, 0.5);

            // A tap does not reach the shelf below.
            ui::tapAt({screenWidth() / 2, screenHeight() - 30});
            EXPECT_TRUE(ui::isShown("launch.animation"));
            const QPointF sky(20, 20);
            // The colour at full strength, kept to compare with the same point later: equal while
            // the picture holds, lighter once it fades.
            const QColor held = ui::colorAt(sky);
            EXPECT_LT(held.lightness(), 100) << "the picture's night sky";
            // The steps add up from here: at 2.9 s the picture is unchanged, at 3.32 s it is
            // partly faded, and by 3.72 s the overlay is gone.
            step(2900ms);
            EXPECT_TRUE(ui::isShown("launch.display"));
            EXPECT_EQ(ui::colorAt(sky), held);
            step(420ms);
            ui::screenshot("opening-display-fading");
            EXPECT_GT(ui::colorAt(sky).lightness(), held.lightness()) << "fading towards the shelf";
            // The signal belongs to the end of the fade, not to its start.
            EXPECT_EQ(completed, 0);
            step(400ms);
            EXPECT_FALSE(ui::find("launch.animation"));
            EXPECT_EQ(completed, 1);
            step(5s);
            EXPECT_EQ(completed, 1);
            EXPECT_EQ(app.analyticsEvents(210003).size(), 1);
            const QString statistics = app.uploadedStatistics();
            // The click on the page, then the page view, which lasted no time; once.
            EXPECT_EQ(statistics.count("ios_clk_openingdisplay_showimagesuccess"), 1) << qPrintable(statistics);
            // Wants the click record directly followed by the page view. Each [^}]* stays inside
            // one record, and \1 repeats the digits caught from "en_tm", so start and end must be
            // the same number. The pattern also relies on the keys being written in alphabetical
            // order.
            static const QRegularExpression shown(
                R"("ck_rg":"ios_clk_openingdisplay_showimagesuccess"[^}]*"pg":"ios_pv_openingDisplay"[^}]*\},)"
                R"(\{"en_tm":(\d+),[^}]*"pg":"ios_pv_openingDisplay"[^}]*"st_tm":\1,[^}]*"type":"pv")");
            EXPECT_TRUE(shown.match(statistics).hasMatch()) << qPrintable(statistics);

            // The server withdraws it: its picture goes at once, and the next launch shows nothing.
            publishOpeningDisplay(app.server, "6", {openingEntry(app.server, "od1", "opening.png", 3, "6")});
        },
        [] {
            App app;
            app.launch();
            // The picture is still on disk when this launch begins, so it shows once more; the
            // withdrawal only arrives with this launch's reply, which then removes the file.
            EXPECT_TRUE(ui::isShown("launch.animation"));
            EXPECT_EVENTUALLY(!QFile::exists(openingPicture(app.server, "od1", "opening.png")));
        },
        [] {
            App app;
            app.launch();
            EXPECT_FALSE(ui::find("launch.animation"));
            // The version of the withdrawn list is remembered although it left nothing to show.
            EXPECT_EQ(sentParams(app.server, "/api/appinit/appupdate")["selfad"]["updatetime"], "6");
        },
    });
}

// Each start prepares what the next one finds: no confirmation, the server's confirmation, another
// device's id, a number under the old key, and at last a valid id under the old key. Whether
// "/api/appinit/init" is asked again shows how the app judged it.
TEST(OperationJourneys, AFreshInstallReportsItsIdentifierUntilTheServerConfirmsIt) {
    const auto confirmed = [] { return SecretStore::value(PLVAdManager::kConfirmedDeviceSecret); };
    launches({
        [&] {
            App app;
            // A reply that does not confirm the identifier.
            app.server.replyScrambled("/api/appinit/init", {{"state", "200"}, {"data", QJsonObject{}}});
            app.launch();
            step(1s);
            // The report goes among the delayed launch tasks; its answer is awaited, not guessed at.
            settle();
            const QString idfa = sentParams(app.server, "/api/appinit/init")["ad"]["idfa"].toString();
            // The length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
            EXPECT_EQ(idfa.size(), 36);
            EXPECT_EQ(idfa, idfa.toUpper());
            EXPECT_TRUE(confirmed().isEmpty());
        },
        [&] {
            App app;
            app.launch();
            step(1s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/init"), 1);
            EXPECT_EQ(confirmed(), PLVAppSettings::sharedInstance().DeviceID());
            // The first check looks for the id within the key names, the second searches the whole
            // stored file and so covers the values as well.
            EXPECT_TRUE(UserDefaults::keys().filter(PLVAppSettings::sharedInstance().DeviceID()).isEmpty());
            EXPECT_FALSE(readFile(AppPaths::preferences() + "/UserDefaults.plist")
                             ->contains(PLVAppSettings::sharedInstance().DeviceID().toUtf8()))
                << "the id opens the device's login, so it stays out of the user defaults";
        },
        [&] {
            App app;
            app.launch();
            step(1s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/init"), 0);
            // Another device's id counts as no confirmation.
            SecretStore::setValue(PLVAdManager::kConfirmedDeviceSecret, QString(40, u'0'));
        },
        [&] {
            App app;
            app.launch();
            step(1s);
            settle();
            // The stored id is compared with this device's own; that something is stored is not
            // enough.
            EXPECT_EQ(app.server.count("/api/appinit/init"), 1);
            // An earlier version's confirmation that is not a text.
            SecretStore::remove(PLVAdManager::kConfirmedDeviceSecret);
            // The launch above has just been confirmed again, so that secret is removed first.
            // Otherwise it would settle the matter and the old key would never be put to the test.
            UserDefaults::setValue(PLVAdManager::kOldConfirmedDeviceKey, 12345);
        },
        [&] {
            App app;
            app.launch();
            step(1s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/init"), 1) << "a number confirms nothing";
            // The old key is cleared away even when its value was of no use.
            EXPECT_FALSE(UserDefaults::contains(PLVAdManager::kOldConfirmedDeviceKey));
            // As an earlier version left it, on a device whose secret store and cached id have gone.
            const QString id = PLVAppSettings::sharedInstance().DeviceID();
            // Written down before everything below is removed, because the next start needs it to
            // tell whether the id is still the same.
            scratchFile("device", id.toUtf8());
            SecretStore::remove(PLVAdManager::kConfirmedDeviceSecret);
            SecretStore::remove("deviceId");
            removePath(PLVFileManager::sharedInstance().getDeviceIDFilePath());
            // With both secrets and the cached file gone, this old entry carries the id into the
            // next start, which has to keep it, store it as the confirmation and drop the old key.
            UserDefaults::setValue(PLVAdManager::kOldConfirmedDeviceKey, id);
        },
        [&] {
            App app;
            app.launch();
            step(1s);
            settle();
            EXPECT_EQ(PLVAppSettings::sharedInstance().DeviceID(), readFile(scratchPath("device")))
                << "the device keeps its id";
            EXPECT_EQ(app.server.count("/api/appinit/init"), 0) << "and its confirmation";
            EXPECT_EQ(confirmed(), PLVAppSettings::sharedInstance().DeviceID());
            EXPECT_FALSE(UserDefaults::contains(PLVAdManager::kOldConfirmedDeviceKey));
        },
    });
}

TEST(OperationJourneys, AnInstallIsReportedAfterThreeUnbrokenMinutesInTheForeground) {
    launches({
        [] {
            App app;
            app.server.fail("/api/appinit/replace", 500);
            app.launch();
            // Ten seconds short of the three minutes. If the count went on after the return, or
            // ran in the background, the report would be sent within the next 170 seconds.
            step(170s);
            LifeCycle::enterBackground();
            step(60s);
            LifeCycle::enterForeground();
            step(170s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/replace"), 0) << "the count starts again on return";
            // 170 and 11 make 181 seconds since the return, just past the limit.
            step(11s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/replace"), 1);
            settle();
            // The flag stays true after a failure, which is what lets the next start report again.
            EXPECT_TRUE(UserDefaults::value(PLVPromoteManager::kMissionStatusKey).toBool()) << "it failed";
            // Longer than another full three minutes, so a second attempt in this process would
            // have been seen.
            step(200s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/replace"), 1) << "once per process";
        },
        [] {
            App app;
            app.launch();
            step(181s);
            settle();
            ASSERT_EQ(app.server.count("/api/appinit/replace"), 1);
            const QJsonObject ad = sentParams(app.server, "/api/appinit/replace")["ad"].toObject();
            EXPECT_EQ(ad["isActivation"], "1");
            EXPECT_EQ(ad["idfa"].toString().size(), 36);
            // The server keeps only a report whose signature it could check.
            const QString device = app.server.last("/api/appinit/replace").param("imei");
            // The server files the report under the device sent as "imei"; finding the same idfa
            // there shows that it was accepted and not merely received.
            EXPECT_EQ(app.server.site()->store().get("promotion", device).value("idfa").toString(),
                      ad["idfa"].toString());
            settle();
            EXPECT_FALSE(UserDefaults::value(PLVPromoteManager::kMissionStatusKey).toBool());
        },
        [] {
            App app;
            app.launch();
            // Well past the 181 seconds that were enough before, so a count of 0 means that the
            // finished report is not repeated.
            step(200s);
            settle();
            EXPECT_EQ(app.server.count("/api/appinit/replace"), 0);
        },
    });
}

} // namespace pelio::test
