/*
 * Tests the two download managers against a local server that can hold, cut or replace its
 * answers. The first half drives the shared manager, whose items are saved in a list file; the
 * second drives an instance of the core manager made anew for each test, whose tasks report
 * through signals. Most tests follow one pattern: arrange the server's behaviour, add a download,
 * wait for a status, then compare the file, the counts and the requests received. Holding the
 * server keeps transfers in progress while the test looks at them, and settling afterwards gives
 * late events their chance to do harm.
 */
#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Network/PLVNetWorkManager.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/ContentFixture.h"
#include "Content/Download/PLVDownloadCoreManager.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "support/UiDriver.h"

#include <QTcpServer>

namespace pelio::test {
namespace {

using enum PLVDownloadStatus;

struct Downloads : ContentFixture, testing::Test {
    Downloads() {
        server.site()->route("/file/*", [this](server::Site&, const server::Request& request) {
            // Only a request for a range gets the prepared answer. The first request of a download
            // carries no range, so it is still served the file, as is a retry that starts over.
            if (answerToRange && request.headers.contains("range"))
                return *answerToRange;
            // The "type" in the query becomes the content type, which lets a test choose it
            // through the address alone. The default names no known kind of file.
            return server::Response::download(request, body, request.query.value("type", "application/x").toUtf8());
        });
    }

    bool add(const QString& taskID, const QString& path = "/file/a") {
        return downloads.addTaskWithURL(server.url(path), taskID, PLVDownloadBusinessType::Image);
    }

    // The item must exist for as long as this waits, because each poll looks it up again and
    // dereferences it. Callers therefore check first that adding succeeded.
    bool reaches(const QString& taskID, PLVDownloadStatus status) {
        return waitWithoutTime([&] { return downloads.downloadItemByID(taskID)->status() == status; });
    }

    // Hidden files and subdirectories are not listed, so an empty result speaks of ordinary files
    // only.
    QStringList cachedFiles() { return QDir(files.getDownloadCacheDir()).entryList(QDir::Files); }

    // Keeps the order in which the requests came and leaves out those without a range, so a
    // download that was never resumed gives an empty list.
    QStringList rangesAskedFor(const QString& path) {
        QStringList ranges;
        for (const server::Request& request : server.received(path)) {
            if (request.headers.contains("range"))
                ranges << request.headers.value("range");
        }
        return ranges;
    }

    // Given in place of the file to a request for a part of it.
    std::optional<server::Response> answerToRange;
    // Ten bytes 300,000 times make 3,000,000, the total that the Content-Range further down has to
    // agree with.
    const QByteArray body = QByteArray("0123456789").repeated(300'000);
    PLVDownloadManager& downloads = PLVDownloadManager::sharedInstance();
};

TEST_F(Downloads, ThreeRunAtOnceAndAPausedOneMakesRoom) {
    server.hold("/file/*");
    for (const char* id : {"a", "b", "c", "d", "e"})
        ASSERT_TRUE(add(id));
    // An id whose item is still unfinished is refused a second time.
    EXPECT_FALSE(add("a"));
    // With "c" running the three places are taken, so "d" must be waiting by now and not merely
    // slow to start.
    ASSERT_TRUE(reaches("c", Downloading));
    EXPECT_EQ(downloads.downloadItemByID("d")->status(), Waiting);

    // Pausing gives up the place, and it goes to the longest waiting item: "d" starts while "e"
    // still waits.
    downloads.stopDownloadItem("a");
    EXPECT_TRUE(reaches("d", Downloading));
    EXPECT_EQ(downloads.downloadItemByID("e")->status(), Waiting);

    server.release("/file/*");
    // The one left over is the paused "a"; freed places do not wake a paused item.
    ASSERT_TRUE(waitWithoutTime([&] { return downloads.unfinishedCount() == 1; }));
    EXPECT_EQ(downloads.downloadList().first()->status(), Stopped);
    downloads.startAll();
    ASSERT_TRUE(reaches("a", Finished));
    // Finishing moves an item to the end of the list: "a" stood first while it was stopped and is
    // now behind the four that finished earlier.
    EXPECT_EQ(downloads.downloadList().last()->taskID, "a");
    // Comparing to a bool keeps a mismatch from printing three megabytes. A file that cannot be
    // read gives an empty optional, which is unequal as well.
    EXPECT_TRUE(readFile(downloads.downloadItemByID("a")->playurl) == body);
}

TEST_F(Downloads, FilesAreNamedSafelyByIdAndTypeAndGoWithTheirItems) {
    // A leftover under the name the first case will use. The later comparison with the body shows
    // that it was replaced and not taken for the finished file.
    writeFileAtomically(files.getDownloadCacheDir() + "/text.txt", "stale");
    // The extension comes from the content type or from the ending of the path: "Text/Plain" with
    // a charset gives .txt and ".MP3" gives .mp3, while ".PNG" in capitals gives none. An id that
    // looks like a path is replaced by its MD5 hash, which keeps its "../" out of the file's path.
    const struct {
        QString taskID, path, file;
    } cases[] = {
        {"text", "/file/a?type=Text/Plain;charset=utf-8", "text.txt"},
        {"sound", "/file/a.MP3", "sound.mp3"},
        {"shout", "/file/a.PNG", "shout"},
        {"../http://host/a.png", "/file/a.png", md5HexString("../http://host/a.png") + ".png"},
    };
    for (const auto& [taskID, path, file] : cases) {
        ASSERT_TRUE(add(taskID, path));
        ASSERT_TRUE(reaches(taskID, Finished));
        EXPECT_EQ(downloads.downloadItemByID(taskID)->playurl, files.getDownloadCacheDir() + '/' + file);
        EXPECT_TRUE(readFile(downloads.downloadItemByID(taskID)->playurl) == body);

        // Removing a finished item takes its file along, so each case starts with an empty
        // directory.
        downloads.removeDownloadItem(taskID);
        EXPECT_THAT(cachedFiles(), testing::IsEmpty());
    }
}

TEST_F(Downloads, OnlyAddressesThatCanBeFetchedGetAnItem) {
    // In turn: empty, blank, not parseable, without a scheme, and with a scheme that is not
    // fetched over the network. Each is refused before an item is made.
    for (const char* url : {"", "  ", "http://[", "not an address", "file:///etc/passwd"})
        EXPECT_FALSE(downloads.addTaskWithURL(url, "a", PLVDownloadBusinessType::Image)) << url;
    EXPECT_EQ(downloads.totalCount(), 0);

    // Blanks and line ends around an otherwise good address are dropped and do not make it
    // invalid.
    ASSERT_TRUE(downloads.addTaskWithURL(" " + server.url("/file/a") + "\n", "a", PLVDownloadBusinessType::Image));
    EXPECT_TRUE(reaches("a", Finished));
}

TEST_F(Downloads, ARedirectIsFollowedAndItsOwnBodyIgnored) {
    server::Response redirect = server::Response::html("Moved");
    redirect.status = 302;
    redirect.headers["Location"] = server.url("/file/a");
    server.reply("/old", redirect);

    // The && matters: the wait dereferences the item, which is there only if adding succeeded. The
    // path lies outside the file route, so the body can only have come through the redirect.
    ASSERT_TRUE(add("a", "/old") && reaches("a", Finished));
    EXPECT_TRUE(readFile(downloads.downloadItemByID("a")->playurl) == body);
}

// When a connection breaks off, the HTTP client may send the same request again on its own and drop the answer. So
// each case has a path of its own, and what the server makes of the range is given only to a request that has one.
TEST_F(Downloads, ARetryContinuesWhateverTheServerMakesOfTheRange) {
    server::Response beyondThePartialData = server::Response::bytes("xx");
    beyondThePartialData.status = 206;
    // Two bytes from the very end of the file, offsets 2999998 and 2999999, though the request
    // begins at 4999. They do not join on to the partial data, so they must not be appended to it.
    beyondThePartialData.headers["Content-Range"] = "bytes 2999998-2999999/3000000";

    // Without a reply the route serves its own file for the range. The whole file in place of a
    // part must also end well, by replacing what was held and not by adding to it. A refused range
    // or a part from elsewhere fails the item.
    const struct {
        std::optional<server::Response> reply;
        PLVDownloadStatus outcome;
    } cases[] = {
        {std::nullopt, Finished},
        {server::Response::bytes(body), Finished},
        {server::Response::error(416), Failed},
        {beyondThePartialData, Failed},
    };
    int index = 0;
    for (const auto& [reply, outcome] : cases) {
        const QString path = "/file/" + QString::number(++index);
        SCOPED_TRACE(path.toStdString());
        answerToRange = reply;
        server.cut(path, 5000);
        // The same id can be added in every round because the item of the round before has
        // finished by then.
        ASSERT_TRUE(add("a", path));
        ASSERT_TRUE(reaches("a", Failed));
        // The partial data is kept, or the retry could not ask for a range, but it does not show
        // up as an ordinary file in the cache directory.
        EXPECT_THAT(cachedFiles(), testing::IsEmpty());

        downloads.retryDownloadItem("a");
        ASSERT_TRUE(reaches("a", outcome));
        // The cut comes at 5000, so the bytes held have offsets 0 to 4999, and the retry begins at
        // the last of them: one byte is fetched twice. Exactly one range may be asked for, as a
        // second would mean a hidden retry.
        EXPECT_THAT(rangesAskedFor(path), testing::ElementsAre("bytes=4999-"));

        // A failed continuation also gives up the partial data. The next retry therefore asks
        // without a range and gets the whole file, where keeping the data would repeat the same
        // failure on every press.
        if (outcome == Failed) {
            downloads.retryDownloadItem("a");
            ASSERT_TRUE(reaches("a", Finished));
            EXPECT_FALSE(server.last(path).headers.contains("range"));
        }
        EXPECT_TRUE(readFile(downloads.downloadItemByID("a")->playurl) == body);
    }
}

// A failed item says whether the server answered at all, so that the reader can be told to try again later rather
// than that the file was of no use.
TEST_F(Downloads, AFailureTellsASilentOrUnreachableServerFromABadAnswer) {
    server.reply("/missing", server::Response::error(404));
    ASSERT_TRUE(add("bad", "/missing") && reaches("bad", Failed));
    // A 404 is an answer, so it does not count as silence.
    EXPECT_EQ(downloads.downloadItemByID("bad")->failure, PLVDownloadFailure::Other);

    server.hold("/file/silent");
    ASSERT_TRUE(add("silent", "/file/silent"));
    // Steps by the full limit while the server holds the request, so that nothing has arrived when
    // the limit is reached.
    test::step(ResumableDownload::kSilenceLimit);
    ASSERT_TRUE(reaches("silent", Failed));
    EXPECT_EQ(downloads.downloadItemByID("silent")->failure, PLVDownloadFailure::NoAnswer);
    server.release("/file/silent");

    // Listening and then closing yields a port number where nobody answers, so the connection is
    // refused and does not run into the silence limit.
    QTcpServer nobody;
    ASSERT_TRUE(nobody.listen(QHostAddress::LocalHost));
    const QString unreachable = QString("http://127.0.0.1:%1/file").arg(nobody.serverPort());
    nobody.close();
    ASSERT_TRUE(downloads.addTaskWithURL(unreachable, "unreachable", PLVDownloadBusinessType::Image));
    ASSERT_TRUE(reaches("unreachable", Failed));
    EXPECT_EQ(downloads.downloadItemByID("unreachable")->failure, PLVDownloadFailure::NoAnswer);
}

TEST_F(Downloads, ClearingTheShelfEndsTransfersAndLeavesNothingForTheNextUser) {
    // One item in each state that leaves something behind: a finished file, partial data and a
    // transfer in progress. The order matters, since the cut and then the hold apply to whatever
    // is requested after them.
    ASSERT_TRUE(add("finished") && reaches("finished", Finished));
    server.cut("/file/*", 5000);
    ASSERT_TRUE(add("partial") && reaches("partial", Failed));
    server.hold("/file/*");
    ASSERT_TRUE(add("running") && reaches("running", Downloading));

    shelf.clearBookTableWithType();
    // Released only after the clearing, so that a late answer gets its chance to write a file or
    // save the list again. Settling lets that happen before the checks.
    server.release("/file/*");
    settle();
    EXPECT_THAT(cachedFiles(), testing::IsEmpty());
    EXPECT_FALSE(QFile::exists(files.getUserDownloadListFile()));

    // Partial data kept under the old id would show here as a range in the request.
    ASSERT_TRUE(add("partial") && reaches("partial", Finished));
    EXPECT_FALSE(server.last("/file/*").headers.contains("range"));
}

// A list from an earlier run: unfinished entries come back paused, an old entry's "type" gives its business type, and
// one without a task id is skipped. Saving writes the same order back, with progress as a single-precision real.
TEST_F(Downloads, AListFileComesBackInItsOrderAndIsWrittenBackTheSame) {
    const QString path = files.vadavIzudidDir() + "/listed";
    // The key for the type is a parameter because older lists use "type" and newer ones
    // "businesstype".
    const auto entry = [&](const char* id, PLVDownloadStatus status, const char* typeKey, int type) {
        return QVariantMap{{"taskid", id},       {"sourceurl", server.url("/file/a")},
                           {"progress", 0.3},    {"status", static_cast<int>(status)},
                           {"totalbytes", 3000}, {"receivedbytes", 900},
                           {typeKey, type}};
    };
    ASSERT_TRUE(PropertyList::write(
        path, QVariantList{entry("waiting", Waiting, "type", 3), QVariantMap{{"title", "no id"}},
                           entry("failed", Failed, "businesstype", 2), entry("done", Finished, "businesstype", 4)}));
    // A manager of its own, beside the shared one, which takes up the list file named "listed"
    // written above.
    PLVDownloadManager listed("listed", true);

    QStringList ids;
    for (const DownloadItemPtr& item : listed.downloadList())
        ids << item->taskID;
    EXPECT_THAT(ids, testing::ElementsAre("waiting", "failed", "done"));
    // Both the waiting and the failed entry come back stopped, so nothing starts by itself; a
    // finished one stays finished. The numbers 3, 2 and 4 stand for Mp3, Text and Image in the
    // file.
    const struct {
        const char* id;
        PLVDownloadStatus status;
        PLVDownloadBusinessType type;
    } expected[] = {{"waiting", Stopped, PLVDownloadBusinessType::Mp3},
                    {"failed", Stopped, PLVDownloadBusinessType::Text},
                    {"done", Finished, PLVDownloadBusinessType::Image}};
    for (const auto& [id, status, type] : expected) {
        const DownloadItemPtr item = listed.downloadItemByID(id);
        EXPECT_EQ(item->status(), status) << id;
        EXPECT_EQ(item->businessType(), type) << id;
        EXPECT_EQ(item->receivedBytes, 900) << id;
    }

    // The item is stopped already, so its state does not change; the saved list is read once
    // things have settled.
    listed.stopDownloadItem("waiting");
    settle();
    const QVariantList saved = PropertyList::read(path).toList();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].toMap().value("taskid"), "waiting");
    // The value came in under the old key "type" and goes out under "businesstype".
    EXPECT_EQ(saved[0].toMap().value("businesstype").toInt(), 3);
    // 0.3 held in single precision and widened again is about 0.300000012, so a comparison with
    // the plain double 0.3 would fail.
    EXPECT_EQ(saved[0].toMap().value("progress").toDouble(), static_cast<double>(0.3F));
    // An item without a title is saved without the key, not with an empty value.
    EXPECT_FALSE(saved[0].toMap().contains("title"));
    // The list stores the bare number of the status, so renumbering the enum would change the
    // meaning of lists already on disk.
    EXPECT_EQ(saved[2].toMap().value("status").toInt(), 4);
}

TEST_F(Downloads, AnObserverMayRemoveTheItemWhoseFinishItHears) {
    // The removal runs inside the announcement of the finish, so the manager must not rely on the
    // item still being there once its observers have returned.
    kDownloadTasksFinished.observe(processOwner(),
                                   [this](const QString& taskID) { downloads.removeDownloadItem(taskID); });
    ASSERT_TRUE(add("a"));
    ASSERT_EVENTUALLY(downloads.totalCount() == 0);
    // Anything still queued for the removed item runs now, and must not bring its file back.
    settle();
    EXPECT_THAT(cachedFiles(), testing::IsEmpty());
}

TEST_F(Downloads, ChangingToMobileDataTellsTheUserAndGoesOn) {
    ui::mainWindow();
    PLVNetWorkManager::startMonitoringReachabilityStatus();
    server.hold("/file/*");
    // The transfer has to be running before the network changes, as the tip concerns downloads in
    // progress.
    ASSERT_TRUE(add("a") && reaches("a", Downloading));

    Reachability::simulate(NetworkKind::Mobile4G);
    step(1s);
    EXPECT_TRUE(ui::isShown(localized("StringDownloadManagerChange3GTip")));
    server.release("/file/*");
    // The same transfer finishes with no retry or press, so the change of network must not have
    // paused it.
    EXPECT_TRUE(reaches("a", Finished));
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// Takes over the routes and the body of the fixture above but watches its own core manager. The
// reports are collected from construction on, so a test also sees one that came too early.
struct DownloadCore : Downloads {
    DownloadCore() {
        QObject::connect(&core, &PLVDownloadCoreManager::allTasksFinished, processOwner(),
                         [this] { reportsOfAllFinished << core.finishedTaskCount(); });
    }

    // Hides the base version, which would ask the shared manager. This one also bears a task that
    // is not there, and simply goes on waiting.
    bool reaches(const QString& taskID, PLVDownloadStatus status) {
        return waitWithoutTime([&] { return core.taskByID(taskID) && core.taskByID(taskID)->status() == status; });
    }

    PLVDownloadCoreManager core;
    // The finished count at each report that all was done.
    QList<int> reportsOfAllFinished;
};

TEST_F(DownloadCore, ATaskWritesIntoAFolderOfItsOwnWhereItsCallerNamesADirectory) {
    const QString books = scratchPath("books");
    QDir().mkpath(books);
    // With a directory given, the file lies in a folder named after the task and bears the id
    // again: books/a/a. Without one it goes straight into the cache directory, and the task folder
    // is empty.
    const struct {
        QString taskID, destDir, destination, taskDir;
    } cases[] = {
        {"a", books, books + "/a/a", books + "/a"},
        {"b", "", files.getDownloadCacheDir() + "/b", ""},
    };
    for (const auto& [taskID, destDir, destination, taskDir] : cases) {
        ASSERT_TRUE(core.addTask(server.url("/file/a"), taskID, destDir, true));
        ASSERT_TRUE(reaches(taskID, Finished));
        EXPECT_EQ(core.taskByID(taskID)->taskDir(), taskDir);
        EXPECT_EQ(core.taskByID(taskID)->playUrl(), destination);
        EXPECT_TRUE(readFile(destination) == body);
    }

    // A directory that is not there is not made: the task is dropped.
    EXPECT_FALSE(core.addTask(server.url("/file/a"), "c", books + "/missing", true));
    EXPECT_FALSE(core.taskByID("c"));
    EXPECT_FALSE(QFileInfo::exists(books + "/missing"));
    // The dropped task is not counted, neither in the total nor among the finished.
    EXPECT_EQ(core.totalTaskCount(), 2);
    EXPECT_EQ(core.finishedTaskCount(), 2);
}

TEST_F(DownloadCore, StoppingAllHoldsEveryTaskUntilOneIsResumedAndTheLastFinishIsReported) {
    server.hold("/file/*");
    for (const char* id : {"a", "b", "c", "d"})
        ASSERT_TRUE(core.addTask(server.url("/file/a"), id, {}, true));
    ASSERT_TRUE(reaches("c", Downloading));
    EXPECT_EQ(core.wokingTaskCount(), 3);

    core.stopAllTask();
    EXPECT_FALSE(core.allowRunning());
    EXPECT_EQ(core.wokingTaskCount(), 0);
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(core.taskByID(id)->status(), Stopped) << id;
    // A task that never ran keeps waiting and does not become stopped. With three places free,
    // only the ban on running holds it back.
    EXPECT_EQ(core.taskByID("d")->status(), Waiting) << "it had not started";
    server.release("/file/*");
    settle();
    EXPECT_EQ(core.finishedTaskCount(), 0);
    EXPECT_TRUE(reportsOfAllFinished.isEmpty());

    // Resuming a single task lifts the ban for the manager as a whole, yet the three stopped ones
    // stay stopped until all are started.
    core.resumeTask("d");
    EXPECT_TRUE(core.allowRunning());
    ASSERT_TRUE(reaches("d", Finished));
    EXPECT_TRUE(reportsOfAllFinished.isEmpty()) << "three are still stopped";
    core.startAllTask();
    ASSERT_EVENTUALLY(core.finishedTaskCount() == 4);
    EXPECT_EQ(core.totalTaskCount(), 4);
    // The report may come more than once, but each must count all four. Each() also passes on an
    // empty list, hence the check that follows.
    EXPECT_THAT(reportsOfAllFinished, testing::Each(4));
    EXPECT_FALSE(reportsOfAllFinished.isEmpty());
}

TEST_F(DownloadCore, AFileAlreadyThereFinishesWithoutARequestAndAnErrorPageFails) {
    // The file must lie exactly where the manager would put this task's download, so the path is
    // asked of the manager itself.
    writeFileAtomically(PLVDownloadCoreManager::destinationForTaskID("there"), "kept");
    ASSERT_TRUE(core.addTask(server.url("/file/a"), "there", {}, true));
    ASSERT_TRUE(reaches("there", Finished));
    const PLVCommonDownloadTask& there = *core.taskByID("there");
    EXPECT_EQ(there.playUrl(), PLVDownloadCoreManager::destinationForTaskID("there"));
    // The sizes are those of the file on disk, the four bytes of "kept", since no answer was there
    // to supply them.
    EXPECT_EQ(there.totalBytes(), 4);
    EXPECT_EQ(there.receivedBytes(), 4);
    EXPECT_EQ(server.count("/file/*"), 0);

    for (const int status : {404, 500}) {
        const QString path = "/missing/" + QString::number(status);
        server.reply(path, server::Response::error(status));
        ASSERT_TRUE(core.addTask(server.url(path), path, {}, true));
        ASSERT_TRUE(reaches(path, Failed)) << status;
    }
    EXPECT_EQ(core.wokingTaskCount(), 0);
    EXPECT_EQ(core.finishedTaskCount(), 1);
    // Failed tasks stay in the total: the one already there and the two error pages make three.
    EXPECT_EQ(core.totalTaskCount(), 3);
}

TEST_F(DownloadCore, ATaskAddedWithoutRunningWaitsUntilAllAreStarted) {
    // The last argument keeps the task from starting, even though no other task takes up a place.
    ASSERT_TRUE(core.addTask(server.url("/file/a"), "a", {}, false));
    settle();
    EXPECT_EQ(core.taskByID("a")->status(), Waiting);
    EXPECT_EQ(core.wokingTaskCount(), 0);
    EXPECT_EQ(server.count("/file/a"), 0);
    EXPECT_TRUE(reportsOfAllFinished.isEmpty());

    core.startAllTask();
    ASSERT_TRUE(reaches("a", Finished));
    EXPECT_EQ(server.count("/file/a"), 1);
}

TEST_F(DownloadCore, ARedirectedDownloadKeepsWhereItCameFrom) {
    server::Response redirect = server::Response::html("Moved");
    redirect.status = 302;
    redirect.headers["Location"] = server.url("/file/a?type=text/plain");
    server.reply("/old", redirect);

    ASSERT_TRUE(core.addTask(server.url("/old"), "a", {}, true));
    ASSERT_TRUE(reaches("a", Finished));
    const PLVCommonDownloadTask& task = *core.taskByID("a");
    EXPECT_EQ(task.redirectURL(), QUrl(server.url("/file/a?type=text/plain")));
    // The type is that of the final answer and not of the redirect, which was an HTML page.
    EXPECT_EQ(task.contentType(), "text/plain");
    EXPECT_EQ(task.sourceURL(), QUrl(server.url("/old")));
}

TEST_F(DownloadCore, ARestartFetchesTheFileAgainAndACopyGoesOnFromThePartialData) {
    ASSERT_TRUE(core.addTask(server.url("/file/a"), "a", {}, true));
    ASSERT_TRUE(reaches("a", Finished));
    PLVCommonDownloadTask& task = *core.taskByID("a");
    // A file in place would finish a newly added task without a request. Restarting must not take
    // that way out, and the changed content would give it away.
    writeFileAtomically(task.playUrl(), "stale");
    task.restart();
    EXPECT_EQ(task.status(), Downloading);
    ASSERT_TRUE(reaches("a", Finished));
    EXPECT_EQ(server.count("/file/a"), 2);
    EXPECT_TRUE(readFile(task.playUrl()) == body);
    // The task counts once although it finished twice, as a restart takes it out of the finished
    // ones first.
    EXPECT_EQ(core.finishedTaskCount(), 1);
    EXPECT_EQ(core.totalTaskCount(), 1);

    server.cut("/file/b", 5000);
    ASSERT_TRUE(core.addTask(server.url("/file/b"), "b", {}, true));
    ASSERT_TRUE(reaches("b", Failed));
    const std::unique_ptr<PLVCommonDownloadTask> copy = core.taskByID("b")->copy(processOwner());
    EXPECT_EQ(copy->taskID(), "b");
    EXPECT_EQ(copy->downloadDestinationPath(), core.taskByID("b")->downloadDestinationPath());
    // The copy takes over the failed state as well, which is why it is set back to waiting before
    // it starts below.
    EXPECT_EQ(copy->status(), Failed);

    // The copy reports to the same manager, which keeps only its own task in its queues.
    EXPECT_EQ(copy->delegate(), &core);
    QList<const PLVCommonDownloadTask*> heardFinished;
    QObject::connect(&core, &PLVDownloadCoreManager::taskFinished, processOwner(),
                     [&](const PLVCommonDownloadTask& task) { heardFinished << &task; });
    copy->setStatus(Waiting);
    copy->start();
    ASSERT_EVENTUALLY(!heardFinished.isEmpty());
    // Compared by address, since the copy and the original share the id "b". The list also shows
    // that the finish was reported once.
    EXPECT_EQ(heardFinished, QList<const PLVCommonDownloadTask*>{copy.get()});
    // The copy shares the destination path and finds the original's partial data, so it goes on at
    // 4999 and does not begin anew.
    EXPECT_THAT(rangesAskedFor("/file/b"), testing::ElementsAre("bytes=4999-"));
    EXPECT_TRUE(readFile(copy->playUrl()) == body);
    EXPECT_EQ(core.finishedTaskCount(), 1);
    EXPECT_EQ(core.taskByID("b")->status(), Failed);
}

TEST_F(DownloadCore, ARemovedTaskReportsItsStopLast) {
    server.hold("/file/*");
    ASSERT_TRUE(core.addTask(server.url("/file/a"), "a", {}, true));
    ASSERT_TRUE(reaches("a", Downloading));
    QList<PLVDownloadStatus> heard;
    // Connected once the task is running, so the list holds only what the removal brings about.
    QObject::connect(&core, &PLVDownloadCoreManager::taskStatusChanged, processOwner(),
                     [&](const PLVCommonDownloadTask& task) { heard << task.status(); });

    core.removeTask("a");
    // There is no wait in between: the stop is reported before the removal returns. After the
    // release the same comparison shows that the transfer's end adds nothing.
    EXPECT_EQ(heard, QList{Stopped});
    EXPECT_EQ(core.totalTaskCount(), 0);
    EXPECT_EQ(core.wokingTaskCount(), 0);
    server.release("/file/*");
    settle();
    EXPECT_EQ(heard, QList{Stopped});
}

} // namespace
} // namespace pelio::test
