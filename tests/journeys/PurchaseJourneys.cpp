#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "support/AppReader.h"

namespace pelio::test {
namespace {

constexpr auto kChapterFiles = "/content/chapter_*";
constexpr auto kBuy = "/iosapi/buy/index";

QString serverText(App& app, const QString& chapterId) {
    return app.server.site()->library().find("300")->chapter(chapterId)->text;
}

void openChapter(qint64 index) {
    ASSERT_TRUE(reading::reader().gotoChapter(reading::hub().chapterByIndex(index)));
    ASSERT_EVENTUALLY(reading::place().first == index);
    reading::waitForPage();
}

PLVBuyResult autoBuy(const QString& chapterId, double price) {
    std::optional<PLVBuyResult> result;
    PLVPurchaseManager::staticAutoPurchaseForBook("300", chapterId.toLongLong(), PLVPurchaseManager::kChapter, price,
                                                  nullptr, [&](PLVBuyResult answer) { result = answer; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result.value_or(PLVBuyResult::Closed);
}

// The server gives a paid chapter whole only to its buyer: with the purchase itself, and later to a signed request
// of the same user. Anyone else, this user before buying included, gets its beginning.
TEST(PurchaseJourney, OnlyTheBuyerGetsAPaidChapterWhole) {
    launches({
        [] {
            App app;
            app.launch({.userId = "1007"});
            reading::open(app, app.addServerBook("300"));
            openChapter(3);
            ASSERT_TRUE(reading::hub().readingChapter->previewMode);
            const QString preview = ChapterLoader::getProbationContentByBookID("300", "3004");
            EXPECT_FALSE(preview.isEmpty());
            EXPECT_LT(preview.size(), serverText(app, "3004").size()) << "the preview cache holds only the beginning";

            const int downloads = app.server.count(kChapterFiles);
            EXPECT_EQ(autoBuy("3004", 5), PLVBuyResult::Bought);
            EXPECT_EQ(app.server.count(kBuy), 1);
            EXPECT_EQ(ChapterLoader::getContentByBookID("300", "3004"), serverText(app, "3004"));
            EXPECT_TRUE(ChapterLoader::getContentByBookID("300", "3005").isEmpty()) << "only what was bought";
            EXPECT_EQ(app.server.count(kChapterFiles), downloads) << "the chapter came with the purchase";
            EXPECT_EQ(app.server.site()->payments().balanceOf("1007"), 2000 - 500);

            // The chapter is gone from this device; the buyer's own request brings it back whole.
            removePath(PLVFileManager::sharedInstance().getOnlineChapterContentFilePathByBookID("300", "3004"));
            LifeCycle::terminate();
        },
        [] {
            App app;
            app.launch();
            reading::open(app, PLVBookMarkDataManager::sharedInstance().bookModelByID("300"));
            openChapter(3);
            EXPECT_FALSE(reading::hub().readingChapter->previewMode);
            EXPECT_EVENTUALLY(ChapterLoader::getContentByBookID("300", "3004") == serverText(app, "3004"));
            EXPECT_EQ(app.server.count(kBuy), 0);
        },
    });
}

} // namespace
} // namespace pelio::test
