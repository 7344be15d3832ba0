/*
 * Runs the font manager against a local test server and the real font folder, checking which fonts
 * it lists, downloads and lets the reader choose. A refresh replaces the list only with a usable
 * answer, and the result is kept on disk, so some tests run in several launches that share the
 * folder. Whether a font is offline is asked of the disk at that moment, which is why an item
 * fetched earlier can be waited on until its file arrives.
 */
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Reader/Fonts/EKOReaderReourcesManager.h"
#include "support/TestServer.h"

#include <QFileInfo>
#include <QJsonArray>

namespace pelio {
namespace {

EKOReaderReourcesManager& fonts() {
    return EKOReaderReourcesManager::sharedInstance();
}

// Waits for the completion block and returns its result, true when the list was replaced. If no
// answer comes in time, the expectation fails and the result is false.
bool refreshList() {
    std::optional<bool> replaced;
    fonts().updateFontListWithCompletionBlock(processOwner(), [&](bool result) { replaced = result; });
    EXPECT_EVENTUALLY(replaced.has_value());
    return replaced.value_or(false);
}

QStringList listedFileNames() {
    QStringList names;
    for (const EKOFontItem& font : fonts().fontList())
        names << font.fontFileName;
    return names;
}

// Builds an entry that the parser accepts, then sets one key to try a variation. By default that
// key is the update time, set to null, which still leaves the entry usable.
QJsonObject entry(const QString& fileName, const QString& changedKey = "updateTime", const QJsonValue& value = {}) {
    QJsonObject object{{"fontId", "1"},     {"fontName", "字体"},  {"fontFileName", fileName}, {"fontUrl", "http://x"},
                       {"fontImgDay", "d"}, {"fontImgNight", "n"}, {"fileSize", "10"}};
    object[changedKey] = value;
    return object;
}

TEST(ReaderFonts, KeepsTheUsableEntriesOfTheLastListAcrossARestart) {
    const QStringList expected{"fzlth", "song", "kai"};
    test::launches({
        [&] {
            test::TestServer server;
            EXPECT_EQ(listedFileNames(), (QStringList{"fzlth", "wenkai", "notoserif"}));
            EXPECT_TRUE(fonts().defaultFont().isOffline());

            // Only "song" and "kai" survive. The others have an empty picture address, a size
            // given as a number instead of a string, a file name that leads out of the folder, or
            // are no object at all. The built-in "fzlth" stays first though the server does not
            // send it.
            const QJsonArray list{entry("song"),  entry("a", "fontImgNight", ""), entry("b", "fileSize", 10),
                                  entry("../up"), entry("kai", "updateTime", 7),  "text"};
            server.replyJson("/api/tool/font", {{"state", 200}, {"data", list}});
            EXPECT_TRUE(refreshList());

            // Neither an empty list nor a server error may wipe out the list received before.
            server.replyJson("/api/tool/font", {{"state", 200}, {"data", QJsonArray()}});
            EXPECT_FALSE(refreshList());
            server.fail("/api/tool/font", 500, test::TestServer::kAlways);
            EXPECT_FALSE(refreshList());
            EXPECT_EQ(listedFileNames(), expected);
        },
        [&] { EXPECT_EQ(listedFileNames(), expected); },
    });
}

TEST(ReaderFonts, ReadsListedSizesAndTimesAsTheNumbersTheyBeginWith) {
    const struct {
        QJsonValue fileSize, updateTime;
        qint64 size, time;
    } cases[] = {
        {"12abc", "15x", 12, 15}, {" 4096 ", 9, 4096, 9}, {"+7", 7, 7, 7}, {"abc", "-3", 0, -3}, {"-5", {}, 0, 0},
    };
    for (const auto& c : cases) {
        QJsonObject object = entry("song", "fileSize", c.fileSize);
        // For the last case the key is left out altogether, and the time must then be 0.
        if (!c.updateTime.isNull())
            object["updateTime"] = c.updateTime;
        const std::optional<EKOFontItem> font = EKOFontItem::parseFontsList(object.toVariantMap());
        ASSERT_TRUE(font) << c.fileSize.toString().toStdString();
        EXPECT_EQ(font->fileSize, c.size) << c.fileSize.toString().toStdString();
        EXPECT_EQ(font->updateTime, c.time) << c.fileSize.toString().toStdString();
    }
}

TEST(ReaderFonts, TheFirstStartPutsTheShippedFolderInPlaceAndMendsItLater) {
    const QString folder = EKOFontItem::fontDirectory();
    const QString list = folder + "/localFontList.plist";
    test::launches({
        [&] {
            test::TestServer server;
            server.fail("/api/tool/font", 500, test::TestServer::kAlways);
            EXPECT_EQ(listedFileNames(), (QStringList{"fzlth", "wenkai", "notoserif"}));
            EXPECT_EQ(fonts().fontList()[1].fontName, "霞鹜文楷");
            // The font is linked, not copied; the list is copied, so that the server's answer can replace it.
            EXPECT_EQ(QFileInfo(folder + "/fzlth.ttf").canonicalFilePath(),
                      QFileInfo(resourcePath("font/fzlth.ttf")).canonicalFilePath());
            EXPECT_TRUE(fonts().defaultFont().isOffline());
            EXPECT_FALSE(QFileInfo(list).isSymLink());
            EXPECT_EQ(readFile(list), readFile(resourcePath("font/localFontList.plist")));

            // A shipped font is fetched from the fonts server, whose address the shipped list cannot know.
            const EKOFontItem wenkai = fonts().fontList()[1];
            // The failed refresh leaves the shipped entry in place, and the download must work
            // from that.
            EXPECT_FALSE(refreshList());
            ASSERT_TRUE(fonts().startDownloadFont(wenkai));
            ASSERT_EVENTUALLY(wenkai.isOffline());
            EXPECT_EQ(server.count("/fonts/wenkai.ttf"), 1);

            // Removes the list and the linked font but leaves the downloaded one. The next launch
            // has to restore the first two without replacing the folder, or the download would be
            // lost.
            QFile::remove(list);
            QFile::remove(folder + "/fzlth.ttf");
        },
        [&] {
            EXPECT_EQ(listedFileNames(), (QStringList{"fzlth", "wenkai", "notoserif"}));
            EXPECT_TRUE(fonts().defaultFont().isOffline());
            EXPECT_TRUE(EKOFontItem{.fontFileName = "wenkai"}.isOffline()) << "a folder that is there stays";
        },
    });
}

TEST(ReaderFonts, InstallsADownloadOnlyWhenItIsAFont) {
    test::TestServer server;
    ASSERT_TRUE(refreshList());
    const EKOFontItem font = fonts().fontList().value(1);

    // This page answers one request; the second download below gets the real font.
    server.reply("/fonts/wenkai.ttf", server::Response::html("<p>Please sign in to the network</p>"));
    ASSERT_TRUE(fonts().startDownloadFont(font));
    // The download item goes away when the attempt is over, whether or not a font was installed.
    ASSERT_EVENTUALLY(!fonts().fontDownloadItem(font.fontFileName));
    EXPECT_FALSE(font.isOffline());
    // Choosing a font whose file is missing is ignored, so no choice is stored.
    fonts().changeCurrentFont(font);
    EXPECT_FALSE(UserDefaults::contains("ReaderUserFontName"));

    ASSERT_TRUE(fonts().startDownloadFont(font));
    ASSERT_EVENTUALLY(font.isOffline());
    EXPECT_TRUE(font.fontFilePath().endsWith("/BookReaderRes/font/wenkai.ttf"));
    fonts().changeCurrentFont(font);
    EXPECT_EQ(fonts().currentFont().fontFileName, "wenkai");

    QFile::remove(font.fontFilePath());
    // With its file gone the chosen font gives way to the default, but the stored choice is not
    // erased.
    EXPECT_TRUE(fonts().currentFont().isDefault());
    EXPECT_EQ(UserDefaults::value("ReaderUserFontName").toString(), "wenkai");
}

} // namespace
} // namespace pelio
