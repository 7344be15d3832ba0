/*
 * Follows a book's offline package from the press of the download button to chapters that can be
 * read without a network. A press asks the server for the package's address, queues the package
 * with the download manager, and once it has arrived unpacks it into the book's chapter directory.
 * The fixture stands as the view of that download, so tests wait on the status it was last shown.
 * Others damage the package, interrupt it or make a step of the unpacking fail, and then check
 * that the stored chapters, the cache directory and the book's offline status agree.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/ContentFixture.h"
#include "Content/Download/PLVDownloadManager.h"
#include "Content/Download/PLVNovelOfflineManager.h"
#include "Content/Download/PLVNovelOfflineRequest.h"
#include "Content/Download/ZipPackage.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "server/ZipWriter.h"
#include "support/UiDriver.h"

#include <QDirIterator>

namespace pelio::test {
namespace {

using enum PLVDownloadStatus;

constexpr const char* kAddressPath = "/iosapi/chapter/downurl";
constexpr const char* kPackagePaths = "/content/package/*";

// Also stands in for the download button.
struct PackageFixture : ContentFixture, PLVDownloadItemDelegate {
    // The toasts that the tests look for need a window to appear in.
    PackageFixture() { ui::mainWindow(); }

    void setStatus(PLVDownloadStatus status) override { shownStatus = status; }
    void updateProgress(double progress, qint64, qint64) override { shownProgress = progress; }

    // Takes no book, as the hub downloads the one it has open; a test therefore opens a book
    // first. The shown status is cleared before the press, or a "finished" or "failed" from the
    // press before would satisfy the next wait at once.
    bool pressDownload() {
        shownStatus.reset();
        std::optional<bool> answer;
        hub.downloadBook(this, processOwner(), {.completion = [&](bool isUnderWay) { answer = isUnderWay; }});
        EXPECT_EVENTUALLY(answer.has_value());
        return answer.value_or(false);
    }

    // Hidden entries and folders count too, so that leftovers of an unpacking would show.
    QStringList chapterFiles(const QString& bookID) {
        return QDir(files.getChaptersDirByBookID(bookID))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    PLVDownloadManager& downloads = PLVDownloadManager::sharedInstance();
    std::optional<PLVDownloadStatus> shownStatus;
    double shownProgress = 0;
};

// The fixture itself is no gtest class, which lets the restart test build one inside each of its
// launches.
struct Packages : PackageFixture, testing::Test {};

using Contents = QMap<QString, QByteArray>;

// What a directory holds, file by file.
Contents contentsOf(const QString& directory) {
    Contents contents;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // A file that cannot be read stays in the map with a mark of its own, so a comparison
        // fails instead of overlooking it.
        contents[QDir(directory).relativeFilePath(path)] = readFile(path).value_or("?");
    }
    return contents;
}

// Removes the directory first, so that it holds exactly the given files and nothing from the round
// before.
void lay(const QString& directory, const Contents& contents) {
    removePath(directory);
    for (const auto& [path, content] : contents.asKeyValueRange()) {
        QDir().mkpath(QFileInfo(directory + '/' + path).path());
        ASSERT_TRUE(writeFileAtomically(directory + '/' + path, content));
    }
}

TEST_F(Packages, AFreeBookIsDownloadedWholeAndReadsOffline) {
    ASSERT_TRUE(open("100"));
    ASSERT_TRUE(pressDownload());
    EXPECT_EQ(server.last(kAddressPath).param("type"), "2");

    ASSERT_EVENTUALLY(shownStatus == Finished);
    // Progress stops at 0.9 and never reaches 1 here. A view has to take the end from the status
    // and not from the progress.
    EXPECT_DOUBLE_EQ(shownProgress, 0.9);
    EXPECT_EQ(shelve("100")->getOfflineStatus(), OfflineStatus::WholeStored);
    EXPECT_EQ(chapterFiles("100").filter(".plc").size(), 10);
    // As many entries as chapters: nothing but the .plc files may be left in the directory.
    EXPECT_EQ(chapterFiles("100").size(), 10);
    EXPECT_TRUE(QDir(files.getDownloadCacheDir()).isEmpty());
    EXPECT_TRUE(ui::waitForView(localized("StringDownloadFinished")));

    const QString text = serverText("100", "1010");
    // Chapters are stored masked, each first byte combined by XOR with 0x37: a text that begins
    // with "A" (0x41) is stored with 0x76. A file in plain text would fail here.
    EXPECT_EQ(readFile(files.getOfflineChapterContentFilePathByBookID("100", "1010"))->at(0) ^ 0x37,
              text.toUtf8().at(0));
    // With the network gone, the text can only come from the stored file.
    Reachability::simulate(NetworkKind::None);
    EXPECT_EQ(read(1010).text, text);
}

TEST_F(Packages, APaidBookGetsItsPreviewChapters) {
    ASSERT_TRUE(open("300"));
    // The hold keeps the book in its downloading state long enough to be seen.
    server.hold(kPackagePaths);
    ASSERT_TRUE(pressDownload());
    EXPECT_EQ(server.last(kAddressPath).param("type"), "1");
    EXPECT_EQ(shelve("300")->getOfflineStatus(), OfflineStatus::PreviewDownloading);

    server.release(kPackagePaths);
    ASSERT_EVENTUALLY(shownStatus == Finished);
    EXPECT_EQ(shelve("300")->getOfflineStatus(), OfflineStatus::PreviewStored);
    EXPECT_EQ(chapterFiles("300"), (QStringList{"3001.plc", "3002.plc", "3003.plc"}));
    // The flag is set although only the three preview chapters are stored, so for a paid book it
    // does not mean that the whole book is there.
    EXPECT_TRUE(hub.getBookOptions().testFlag(EKOBookOption::AllOffline));
}

// The same book may be shown downloading on its cover page and on the shelf behind it: a view that joins later must
// not leave the first one waiting forever, and one that has left hears nothing more.
TEST_F(Packages, EveryViewOfTheDownloadHearsItFinish) {
    struct View : PLVDownloadItemDelegate {
        void setStatus(PLVDownloadStatus status) override { finishes += status == Finished; }
        int finishes = 0;
    };
    ASSERT_TRUE(open("100"));
    server.hold(kPackagePaths);
    ASSERT_TRUE(pressDownload());
    const DownloadItemPtr item = downloads.downloadItemByID("100");
    ASSERT_TRUE(item);
    View shelf, closed;
    item->addView(&shelf);
    item->addView(&closed);
    // Added a second time on purpose: a view joined twice must still hear the finish once. The
    // fixture, joined by the press, is the view that came first.
    item->addView(&shelf);
    item->removeView(&closed);

    server.release(kPackagePaths);
    ASSERT_EVENTUALLY(shownStatus == Finished);
    // Lets further notices arrive before counting, as a second one for the same view might come
    // after the first.
    settle();
    EXPECT_EQ(shelf.finishes, 1);
    EXPECT_EQ(closed.finishes, 0);
}

TEST(PackageRestart, AnInterruptedPackageComesBackPausedAndContinues) {
    // Each function is a launch of its own with a new fixture, so the second knows of the download
    // only what the first left in storage.
    launches({
        [] {
            PackageFixture app;
            ASSERT_TRUE(app.open("100"));
            app.server.cut(kPackagePaths, 3000);
            ASSERT_TRUE(app.pressDownload());
            ASSERT_EVENTUALLY(app.shownStatus == Failed);
        },
        [] {
            PackageFixture app;
            const DownloadItemPtr item = app.downloads.downloadItemByID("100");
            ASSERT_TRUE(item);
            // The item had failed when the first launch ended and comes back paused, so it waits
            // for a press.
            EXPECT_EQ(item->status(), Stopped);
            EXPECT_GT(item->progress(), 0.001);

            ASSERT_TRUE(app.open("100"));
            ASSERT_TRUE(app.pressDownload());
            ASSERT_EVENTUALLY(app.shownStatus == Finished);
            // The item kept its package address, so no new one is asked for. The range starts at
            // 2999 after a cut at 3000: the last byte held is fetched again.
            EXPECT_EQ(app.server.count(kAddressPath), 0);
            EXPECT_EQ(app.server.last(kPackagePaths).headers.value("range"), "bytes=2999-");
            EXPECT_EQ(app.read(1010).text, app.serverText("100", "1010"));
        },
    });
}

TEST_F(Packages, ABadPackageWritesNothingAndLeavesTheBookNotDownloaded) {
    const server::ZipEntry good{"1001.plc", QByteArray("0123456789").repeated(50)};
    QByteArray damaged = server::zipArchive({good});
    // A zip entry's header has 30 bytes and the name "1001.plc" 8, so without an extra field the
    // data begins at 38 and byte 45 lies within it. Inverting the byte makes sure that it changes.
    damaged[45] = static_cast<char>(~damaged[45]);
    // Most of these begin with a good entry, so unpacking entry by entry would already have
    // written a chapter before meeting the bad one. In "a/../../../x" the first step up only
    // cancels "a", and the other two lead out of the directory. The mode 0120777 marks a symbolic
    // link, whose target is the entry's content.
    const std::pair<const char*, QByteArray> packages[] = {
        {"no archive", "<html>Sorry</html>"},
        {"empty", server::zipArchive({})},
        {"damaged", damaged},
        {"parent", server::zipArchive({good, {"../x", "x"}})},
        {"hidden parent", server::zipArchive({good, {"a/../../../x", "x"}})},
        {"absolute", server::zipArchive({good, {scratchPath("x"), "x"}})},
        {"link", server::zipArchive({good, {"x", "/etc/passwd", 0120777}})},
    };
    ASSERT_TRUE(open("100"));
    int announcements = 0;
    kBookModelOfflineStatus.observe(processOwner(), [&] { ++announcements; });

    for (const auto& [name, package] : packages) {
        SCOPED_TRACE(name);
        announcements = 0;
        server.reply(kPackagePaths, server::Response::bytes(package));
        ASSERT_TRUE(pressDownload());
        ASSERT_EVENTUALLY(shownStatus == Failed);

        EXPECT_EQ(shelve("100")->getOfflineStatus(), OfflineStatus::None);
        EXPECT_EQ(announcements, 1);
        // The item goes, since fetching the same package again would not help. After a failed
        // transfer it stays, to be continued by the next press.
        EXPECT_EQ(downloads.totalCount(), 0);
        EXPECT_THAT(chapterFiles("100"), testing::IsEmpty());
        EXPECT_TRUE(QDir(files.getDownloadCacheDir()).isEmpty());
    }
    // The bad entries that name a file all call it "x", so one search finds it wherever below the
    // user's directory it might have landed.
    EXPECT_FALSE(QDirIterator(files.vadavIzudidDir(), {"x"}, QDir::Files, QDirIterator::Subdirectories).hasNext());
    EXPECT_FALSE(QFile::exists(scratchPath("x")));
    step(1500ms);
    EXPECT_TRUE(ui::isShown(localized("StringToastCanNotDownloadPleaseRetryLater")));
}

// A directory changes whole or not at all. A step that fails part way, while the files that stay are linked in or while
// the new directory trades places with the old, leaves every old file as it was, and nothing beside the directory.
TEST(ZipPackages, ReplaceTheDirectoryWholeOrNotAtAll) {
    const QString directory = scratchPath("books/100");
    const QString archive = scratchPath("100.zip");
    ASSERT_TRUE(writeFileAtomically(archive, server::zipArchive({{"1001.plc", "new one"}, {"1002.plc", "new two"}})));
    const Contents before{{"1001.plc", "old one"}, {"1003.plc", "bought three"}, {"notes/1004.xml", "four"}};
    // The package wins for 1001.plc and adds 1002.plc; what it does not contain, down to the
    // subfolder, is carried over.
    const Contents after{
        {"1001.plc", "new one"}, {"1002.plc", "new two"}, {"1003.plc", "bought three"}, {"notes/1004.xml", "four"}};
    const auto beside = [] {
        return QDir(scratchPath("books")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    // Two files stay, and then the two directories trade places.
    for (const int step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        // Laid anew in each round, so that one step's failure cannot hide behind what the step
        // before left.
        lay(directory, before);
        simulateUnpackingFault(step);
        EXPECT_FALSE(unpackZipPackage(archive, directory));
        EXPECT_EQ(contentsOf(directory), before);
        EXPECT_EQ(beside(), QStringList{"100"});
    }
    simulateUnpackingFault(std::nullopt);
    lay(directory, before);
    ASSERT_TRUE(unpackZipPackage(archive, directory));
    EXPECT_EQ(contentsOf(directory), after);
    EXPECT_EQ(beside(), QStringList{"100"});

    // Where the file system cannot trade places, the old directory is first set aside; one cut short there is found
    // again by the next unpacking.
    ASSERT_TRUE(QDir().rename(directory, scratchPath("books/.100.unpacking-Ab12Cd-old")));
    ASSERT_TRUE(unpackZipPackage(archive, directory));
    EXPECT_EQ(contentsOf(directory), after);
    EXPECT_EQ(beside(), QStringList{"100"});
}

// The book's own chapters, read before the download, stay as they were when its package cannot be put in place.
TEST_F(Packages, APackageThatCannotBePutInPlaceLeavesTheStoredChaptersAsTheyWere) {
    ASSERT_TRUE(open("100"));
    const QString directory = files.getChaptersDirByBookID("100");
    // The package brings its own 1001.plc, so only 1011.xml has to be linked in. That is step 1,
    // and the exchange of directories is step 2, the one made to fail.
    const Contents stored{{"1001.plc", "an older copy"}, {"1011.xml", "read online"}};
    lay(directory, stored);
    // The one file that stays, then the trade of places.
    simulateUnpackingFault(2);
    ASSERT_TRUE(pressDownload());
    ASSERT_EVENTUALLY(shownStatus == Failed);
    // Disarmed before the checks, so that no later unpacking meets the fault.
    simulateUnpackingFault(std::nullopt);

    EXPECT_EQ(shelve("100")->getOfflineStatus(), OfflineStatus::None);
    EXPECT_EQ(contentsOf(directory), stored);
    EXPECT_EQ(QDir(directory + "/..").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"100"});
}

TEST_F(Packages, AFailedOrLostDownloadIsTakenUpByTheNextPress) {
    ASSERT_TRUE(open("100"));
    // Two failures for two presses, so a third request would get the package.
    server.fail(kPackagePaths, 404, 2);
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(pressDownload());
        ASSERT_EVENTUALLY(shownStatus == Failed);
    }
    // The second press goes on with the failed item and its address. Once the list is cleared that
    // item is lost, and the next press has to queue the book afresh.
    EXPECT_EQ(server.count(kAddressPath), 1);

    downloads.clearAllTasks();
    ASSERT_TRUE(pressDownload());
    EXPECT_EVENTUALLY(shelve("100")->isAllOffline());
}

TEST_F(Packages, NothingIsQueuedWithoutAnAddressRoomOrABookId) {
    ASSERT_TRUE(open("100"));
    // The state reports success, but the data is a plain string where an address is expected.
    server.replyScrambled(kAddressPath, {{"state", 200}, {"data", "soon"}});
    EXPECT_FALSE(pressDownload());

    // 99 times 2 to the 20th, or 103,809,024 bytes. The useless address reply still stands, so it
    // is the toast that tells this refusal from the one before.
    Device::simulateFreeDiskSpace(99 << 20);
    EXPECT_FALSE(pressDownload());
    EXPECT_TRUE(ui::waitForView(localized("StringBookShelfOfflineStorageNotAvaliable")));

    std::optional<bool> answer;
    PLVNovelOfflineManager::sharedInstance().addOfflineTaskWithBookID("", false, processOwner(),
                                                                      [&](bool isQueued) { answer = isQueued; });
    // Answered before the call returns; an answer that never came would leave the optional empty
    // and fail here too.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(downloads.totalCount(), 0);
    EXPECT_EQ(shelve("100")->getOfflineStatus(), OfflineStatus::None);
}

TEST_F(Packages, AChapterRangeRidesAlongOutsideTheSignature) {
    using Type = PLVNovelOfflineRequest::Type;
    const PLVNovelOfflineRequest plain;
    EXPECT_EQ(plain.type(), Type::Preview);
    EXPECT_TRUE(plain.bookID().isEmpty());

    PLVNovelOfflineRequest request("100", Type::WholeBook);
    // Without a range the keys are absent altogether, not sent empty.
    EXPECT_FALSE(request.requestArgument().contains("startCid"));
    request.setBatchDownloadChaptersFrom(1001, 1005);
    const RequestParams params = request.requestArgument();
    EXPECT_EQ(params.value("type"), "4");
    EXPECT_EQ(params.value("startCid"), "1001");
    EXPECT_EQ(params.value("endCid"), "1005");
    // The hash is taken over the values joined in this order without separators, so the order must
    // not change. Setting startCid and endCid leaves it as it was.
    EXPECT_EQ(params.value("sign"), md5HexString(params.value("bookId") + params.value("timestamp") + "4" +
                                                 params.value("user_id") + appConfig("signOfflinePackage")));
}

TEST_F(Packages, OtherDownloadsAreNotUnpacked) {
    server.reply("/prize", server::Response::bytes(server::zipArchive({{"1001.plc", "x"}})));
    // A proper archive under the id of a real book: only the business type tells it from a
    // package, so that alone must decide whether it is unpacked.
    ASSERT_TRUE(downloads.addTaskWithURL(server.url("/prize"), "100", PLVDownloadBusinessType::Image));
    ASSERT_EVENTUALLY(downloads.unfinishedCount() == 0);

    // Gives an unpacking the time to happen before its absence is checked.
    step(1500ms);
    EXPECT_THAT(chapterFiles("100"), testing::IsEmpty());
    // The finished toast belongs to the manager, whatever it carried.
    EXPECT_TRUE(ui::isShown(localized("StringDownloadFinished")));
}

} // namespace
} // namespace pelio::test
