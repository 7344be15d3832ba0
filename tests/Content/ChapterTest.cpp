/*
 * Follows a chapter's text from the server's file through decoding and storage to the reader,
 * including previews, failed transfers and preloading. The first test checks the decoding alone;
 * the others open a book first, because chapters are found through its catalogue. Reads, downloads
 * and preloads work on the same stored files, so many checks count the requests that reached the
 * server. Where a test holds the server's answers, the hold is set before the request, so that the
 * request stays open while something else happens.
 */
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/PLVEncryptAndUncryptManager.h"
#include "Content/ContentFixture.h"

namespace pelio::test {
namespace {

TEST(ChapterCoding, OnlySoundFilesGiveText) {
    // Whitespace around the coded text is dropped, but a line break inside it makes the file
    // unsound, as do a missing end tag and an entity declared in the file. Files that are refused
    // give an empty text, not an error.
    const std::pair<const char*, const char*> cases[] = {
        {"<chapter><content>FTIfoT8=</content></chapter>", "Hello"},
        {"<c a='1'><id>7</id><t>\n FTIfoT8= </t><empty/></c>", "Hello"},
        {"<c><t>FTIf\noT8=</t></c>", ""},
        {"<c><t>FTIfoT8=é</t></c>", ""},
        {"<c><t>5Yt=</t></c>", ""}, // a character cut short
        {"<c><t>FTIfoT8=</t>", ""},
        {"<!DOCTYPE c [<!ENTITY e 'FTIfoT8='>]><c><t>&e;</t></c>", ""},
        {"<html><body>Bad gateway!</body></html>", ""},
        {"", ""},
    };
    for (const auto& [file, text] : cases)
        EXPECT_EQ(PLVEncryptAndUncryptManager::onlineChapterText(file), text) << file;

    // The preview mark counts on the root element and with the value 1; on an inner element or
    // with 0 it means nothing.
    EXPECT_TRUE(PLVEncryptAndUncryptManager::isPartialDocument("<chapter preview=\"1\"><c>FTIfoT8=</c></chapter>"));
    EXPECT_FALSE(PLVEncryptAndUncryptManager::isPartialDocument("<chapter><c preview=\"1\">FTIfoT8=</c></chapter>"));
    EXPECT_FALSE(PLVEncryptAndUncryptManager::isPartialDocument("<chapter preview=\"0\"/>"));

    // Only letters move, so a Base64 text keeps its length and its padding.
    EXPECT_EQ(wcRot13("SGVsbG8gd29ybGQ+/09="), "FTIfoT8tq29loTD+/09=");
    EXPECT_EQ(wcRot13(*wcRot13("Zebra-azAZ")), "Zebra-azAZ");
    EXPECT_EQ(wcRot13("章"), std::nullopt);
    EXPECT_EQ(wcDecryptString("FTIfoT8="), "Hello");
    EXPECT_EQ(wcDecryptString("FTIf\noT8="), std::nullopt);
    EXPECT_EQ(PLVEncryptAndUncryptManager::plvBase64Unencrypt(""), "");
    EXPECT_EQ(PLVEncryptAndUncryptManager::plvDecryptOfflineData("Hi", 0), "");
    // Each byte is combined with the key by XOR: 0x48 becomes 0x49 and 0x69 becomes 0x68, which
    // looks as if the letters had changed places. Key 0 would change nothing, and it gives an
    // empty text.
    EXPECT_EQ(PLVEncryptAndUncryptManager::plvDecryptOfflineData("Hi", 1), "Ih");

    // Both bytes differ from "Hi" by 0x37, the key that belongs to user 1007. With it 0xc8 becomes
    // 0xff, which UTF-8 never contains, so the last case gives no text.
    EXPECT_EQ(PLVEncryptAndUncryptManager::offlineChapterText("\x7f\x5e", "1007"), "Hi");
    EXPECT_EQ(PLVEncryptAndUncryptManager::offlineChapterText("Hi", ""), "");
    EXPECT_EQ(PLVEncryptAndUncryptManager::offlineChapterText("\xc8", "1007"), "");
}

struct Chapters : ContentFixture, testing::Test {
    // Waits for the callback and returns its answer. False covers a failed transfer and also a
    // chapter that is already stored, since nothing was fetched then.
    bool download(const QString& bookID, qint64 chapterID) {
        std::optional<bool> answer;
        const BookPtr book = shelve(bookID);
        content.downloadChapter(*book->getChapterModelByID(chapterID), book, processOwner(),
                                [&](bool isFetched) { answer = isFetched; });
        EXPECT_EVENTUALLY(answer.has_value());
        return answer.value_or(false);
    }
};

TEST_F(Chapters, RequestsForOneChapterShareOneTransferAndAreAnsweredInOrder) {
    ASSERT_TRUE(open("100"));
    const BookPtr book = shelve("100");
    QList<int> answered;
    const auto ask = [&](int number) {
        // number is captured by value because the parameter is gone by the time the answer comes.
        // A 0 in the list marks a failure or a text that came from storage.
        hub.asynLoadChapterContent(1003, processOwner(), [&, number](const ChapterContent& chapter) {
            answered.append(chapter.succeeded() && !chapter.isStored ? number : 0);
        });
    };

    server.hold(kChapterPaths);
    ask(1);
    // The first request has to be at the server before the others are made, so that they join a
    // transfer that is already running.
    ASSERT_TRUE(waitWithoutTime([&] { return server.count(kChapterPaths) == 1; }));
    content.downloadChapter(*book->getChapterModelByID(1003), book, processOwner(),
                            [&](bool isFetched) { answered.append(isFetched ? 2 : 0); });
    ask(3);
    server.release(kChapterPaths);

    ASSERT_EVENTUALLY(answered.size() == 3);
    EXPECT_EQ(answered, (QList{1, 2, 3}));
    // The file is there now, so the download answers false and the request count stays at 1.
    EXPECT_FALSE(download("100", 1003));
    EXPECT_EQ(server.count(kChapterPaths), 1);
}

TEST_F(Chapters, APaidChapterStaysAPreviewUntilItIsBought) {
    hub.readingChapter = open("300", 3004);
    hub.downloadChapterAll();
    settle();
    // Downloading everything stores 3003 but does not fetch even the preview of 3004, which must
    // be paid for; the preview comes with the direct read below.
    EXPECT_TRUE(hub.isOfflineChapter(3003));
    EXPECT_FALSE(hub.isOfflineChapterIncludeProbation(3004));

    EXPECT_TRUE(read(3004).succeeded());
    EXPECT_FALSE(hub.readingChapter->isDownloaded());
    EXPECT_TRUE(hub.isOfflineChapterIncludeProbation(3004));
    const EKOChapterPurchaseInfo info = hub.getChapterPurchaseInfo(3004);
    EXPECT_TRUE(info.valid && info.mustPay && info.payStatus == 3 && info.price > 0);

    // Marked as bought here only: the server still gives the beginning, which never passes for the chapter.
    server.clearReceived();
    hub.setPurchaseResultForChaptersSuccess({3004});
    EXPECT_FALSE(hub.readingChapter->shouldUserPay);
    // A preview was good enough while the chapter was unpaid. Now the whole text is expected, so
    // the same answer is a failure, and the preview stored earlier stays.
    EXPECT_FALSE(read(3004).succeeded());
    EXPECT_FALSE(hub.readingChapter->isDownloaded());
    EXPECT_FALSE(content.getProbationContentByBookID("300", "3004").isEmpty());

    // Bought at the server, it comes whole to its buyer, once.
    server.site()->purchases().addChapters(PLVUserManager::sharedInstance().userId(), "300", {"3004"});
    server.clearReceived();
    // The first read fetches the whole chapter and the next two are served from storage, which
    // gives the single request counted below.
    EXPECT_FALSE(read(3004).isStored);
    EXPECT_TRUE(read(3004).isStored);
    EXPECT_EQ(read(3004).text, server.site()->library().find("300")->chapter("3004")->text);
    EXPECT_EQ(server.count(kChapterPaths), 1);
}

TEST_F(Chapters, ABadAnswerLeavesNoFileAndCanBeFetchedAgain) {
    ASSERT_TRUE(open("100"));

    // The page is sent twice, once for the read and once for the download.
    server.reply(kChapterPaths, server::Response::html("<p>Please sign in to the hotel's network</p>"), 2);
    EXPECT_FALSE(read(1001).succeeded());
    EXPECT_FALSE(download("100", 1001));
    server.fail(kChapterPaths, 404);
    EXPECT_FALSE(read(1001).succeeded());
    server.cut(kChapterPaths, 100);
    EXPECT_FALSE(read(1001).succeeded());
    EXPECT_FALSE(hub.isOfflineChapter(1001));

    EXPECT_EQ(read(1001).text, serverText("100", "1001"));
    // The cut transfer left 100 bytes, numbered 0 to 99. The next request resumes at 99, so the
    // last byte received is sent again.
    EXPECT_EQ(server.last(kChapterPaths).headers.value("range"), "bytes=99-");
}

TEST_F(Chapters, ASilentServerOrADeletedBookEndsTheWait) {
    ASSERT_TRUE(open("100"));
    server.hold(kChapterPaths);
    int failures = 0;
    const auto askAndWait = [&](qint64 chapterID) {
        const int before = server.count(kChapterPaths);
        hub.asynLoadChapterContent(chapterID, processOwner(),
                                   [&](const ChapterContent& chapter) { failures += !chapter.succeeded(); });
        // The count is compared with the one taken before the call, because earlier requests stay
        // counted. A failed ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(waitWithoutTime([&] { return server.count(kChapterPaths) > before; }));
    };

    askAndWait(1001);
    // The request is still held, so after 31 seconds the wait must have ended with a failure by
    // itself.
    step(31s);
    EXPECT_EQ(failures, 1);

    askAndWait(1002);
    // The book goes while its chapter is on the way. The late answer must not bring back the
    // directory or the table, but the caller still gets its failure.
    shelf.deleteBook(shelve("100"));
    server.release(kChapterPaths);
    settle();
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(QFile::exists(files.getChaptersDirByBookID("100")));
    EXPECT_FALSE(store().isTableExists("book_100_for_1007"));
}

TEST_F(Chapters, HostileIdsAndAddressesFetchNothing) {
    ASSERT_TRUE(open("100"));
    const BookPtr book = shelve("100");
    PLVChapterModel escaping = *book->getChapterModelByID(1001);
    // The chapter ID becomes a file name such as 1002.xml, so this one would point outside the
    // book's directory.
    escaping.chapterId = "../../x";
    bool hasFailed = false;
    content.getChapterContentByChapterModel(escaping, book, processOwner(),
                                            [&](const ChapterContent& chapter) { hasFailed = !chapter.succeeded(); });
    // There is no wait here: the ID is refused before the call returns.
    EXPECT_TRUE(hasFailed);

    // The file holds a sound chapter, so the read can fail only because of the file address, not
    // because of the contents.
    scratchFile("c" + book->getChapterModelByID(1001)->contentURL(), "<c><t>FTIfoT8=</t></c>");
    book->contentUrlBase = "file://" + scratchPath("c");
    EXPECT_FALSE(read(1001).succeeded());
    EXPECT_EQ(server.count(kChapterPaths), 0);
}

TEST_F(Chapters, AWithdrawnBookKeepsOnlyItsStoredChapters) {
    ASSERT_TRUE(open("300"));
    // This stores 3001 whole and 3004 as a preview. Once the book is hidden the whole one still
    // serves, but the preview does not, and 3002 was never stored.
    ASSERT_TRUE(read(3001).succeeded() && read(3004).succeeded());

    shelve("300")->bookOpts.setFlag(BookOption::Hidden);
    EXPECT_TRUE(read(3001).isStored);
    EXPECT_FALSE(read(3002).succeeded());
    EXPECT_FALSE(read(3004).succeeded());
}

TEST_F(Chapters, PreloadingIsBoundedByTheBookAndTheNetwork) {
    ASSERT_TRUE(open("100"));
    const auto preload = [this](NetworkKind network, qint64 index) {
        Reachability::simulate(network);
        hub.preLoadChapterContentByChapterIndex(index);
        step(250ms);
        settle();
    };
    preload(NetworkKind::WiFi, 9);
    preload(NetworkKind::Mobile4G, 2);
    preload(NetworkKind::None, 5);

    // Index 9 is the last chapter, and WiFi brings the two before it, 1008 and 1009. Index 2 on 4G
    // brings one on either side, 1002 and 1004. Without a network nothing is added, and the
    // chapter at the given index is not fetched itself.
    EXPECT_EQ(QDir(files.getChaptersDirByBookID("100")).entryList(QDir::Files),
              (QStringList{"1002.xml", "1004.xml", "1008.xml", "1009.xml"}));
}

} // namespace
} // namespace pelio::test
