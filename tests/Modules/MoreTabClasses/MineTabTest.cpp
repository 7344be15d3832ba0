/*
 * Tests three parts of the user's own tab: choosing the name in the header, reading the licence
 * list, and measuring and clearing the cache. The name cases are plain calls, while the other two
 * work on real files in the scratch and cache folders, so the cache test also covers a symbolic
 * link leading outside.
 */
#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"
#include "Modules/MoreTabClasses/PLVOpenSourceViewController.h"
#include "Modules/MoreTabClasses/SettingsCache.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Files.h"
#include "Platform/System/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace pelio {
namespace {

using test::scratchFile;

TEST(MineTab, TheHeaderNamesTheUserByTheBestThingItKnows) {
    struct Case {
        QString nickName, mobile, email, shown;
    };
    // A real nickname wins, then the mobile number, then the email. The bare user id, or 书友
    // followed by it, counts as a default name and is used only when nothing better is there. The
    // mask keeps three digits and hides the next four, so 1234567 becomes 123****.
    for (const Case& c : {
             Case{"小明", "13800138000", "", "小明"},
             Case{"书友20001", "13800138000", "", "138****8000"},
             Case{"20001", "", "a@b.cn", "a@b.cn"},
             Case{"", "12345", "", "12345"}, // too short to hide anything
             Case{"", "1234567", "", "123****"},
             Case{"书友20001", "", "", "书友20001"},
         }) {
        EXPECT_EQ(displayName("20001", c.nickName, c.mobile, c.email), c.shown) << c.nickName.toStdString();
    }
    // In English the default name is English too, also in place of the server's Chinese one; a real name stays.
    setLanguage(Language::English);
    EXPECT_EQ(displayName("20001", "书友20001", "", ""), "Reader 20001");
    EXPECT_EQ(displayName("20001", "", "", ""), "Reader 20001");
    EXPECT_EQ(displayName("20001", "书虫", "", ""), "书虫");
}

TEST(MineTab, TheLicencesKeepTheOrderOfTheirFile) {
    const auto read = [](const QByteArray& body) {
        return PLVOpenSourceViewController::readLicences(
            scratchFile("licences.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>"));
    };
    using Licences = QList<PLVOpenSourceViewController::Licence>;

    // Zlib before Alpha shows that the file's order is kept, which a sorted map would lose. A
    // value that is not a string becomes an empty text but keeps its place.
    EXPECT_EQ(read("<dict><key>Zlib</key><string>z</string><key>Alpha</key><string>a</string>"
                   "<key>Odd</key><integer>3</integer><key>Last</key><string>l</string></dict>"),
              Licences({{"Zlib", "z"}, {"Alpha", "a"}, {"Odd", ""}, {"Last", "l"}}));
    // An empty dictionary is a valid empty list, unlike the array, the broken file and the missing
    // one below, which give no list at all.
    EXPECT_EQ(read("<dict/>"), Licences());
    EXPECT_FALSE(read("<array><string>x</string></array>"));
    EXPECT_FALSE(read("<dict><key>broken"));
    EXPECT_FALSE(PLVOpenSourceViewController::readLicences(test::scratchPath("missing.plist")));
}

TEST(MineTab, ClearingTheCacheStaysInsideItAndMeasuresWhatIsLeft) {
    const QString caches = AppPaths::caches();
    const QString outside = test::scratchFile("outside/keep.bin", QByteArray(1024 * 1024, 'k'));
    ASSERT_TRUE(writeFileAtomically(caches + "/a/b/old.bin", QByteArray(512 * 1024, 'o')));
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), caches + "/a/elsewhere"));

    // The link counts as itself: what lies behind it is not ours.
    const double before = SettingsCache::cacheSize();
    // Half a megabyte comes from old.bin; following the link would add the whole megabyte behind
    // it and give more than 1.5.
    EXPECT_GT(before, 0.5);
    EXPECT_LT(before, 0.6);

    QObject screen;
    bool done = false;
    SettingsCache::clearCache(&screen, [&] { done = true; });
    // Clearing reports back through a callback, so nothing on disk may be checked before done is
    // set.
    ASSERT_TRUE(test::waitFor([&] { return done; }));
    EXPECT_TRUE(QDir(caches).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // Would be gone if the clearing had gone through the link and not just removed it.
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(SettingsCache::cacheSize(), 0);
}

} // namespace
} // namespace pelio
