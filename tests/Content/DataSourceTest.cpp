/*
 * Checks where a book's catalogue, chapter text and cover come from: a partner's port, the server
 * or a default picture. Books are opened through the fixture's hub, and the requests counted at
 * the server or the partner show which source was asked, which the text alone would not tell. The
 * last test needs no server and reads the font size through the settings singleton.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Content/ContentFixture.h"
#include "Content/PartnerContent.h"
#include "Content/ReaderData/EKOReadConfig.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/ImageView.h"

namespace pelio::test {
namespace {

struct DataSource : ContentFixture, testing::Test {};

// Has the catalogue only when asked directly, and sells its one chapter.
struct ShyPartner : PartnerContent {
    void requestCatalog(const QString&, bool forceLink,
                        std::function<void(const std::optional<QJsonArray>&)> completion) override {
        completion(forceLink ? QJsonArray{"7001"} : QJsonArray());
    }

    // Must be given the one-entry array from the forced request, since it takes the first entry
    // without looking at the size.
    void updateMiguChapterListWithDataArray(PLVBookModel& book, const QJsonArray& chapters) override {
        book.addChapterModel({.chapterId = chapters[0].toString()});
    }

    void handleMiguChapter(const PLVChapterModel&, const BookPtr&, ContentCompletion completion) override {
        ++asked;
        // A single blank is still content: the test expects it back untrimmed and as a success.
        completion({" "});
    }

    int asked = 0;
};

TEST_F(DataSource, APartnerBookGoesThroughItsPortAndFailsWithoutOne) {
    const BookPtr book = shelve("700");
    book->bookSource = BookSource::Partner;
    book->externalBid = "p700";
    // No partner is connected yet, so the book cannot be opened, and the server does not step in
    // for it.
    EXPECT_FALSE(open("700"));

    ShyPartner partner;
    connectPort<PartnerContent>(&partner);
    book->updateStatus = UpdateStatus::FetchWhole;
    ASSERT_TRUE(open("700", 7001));
    EXPECT_EQ(read(7001).text, " ");
    EXPECT_EQ(server.count(kCatalogPath), 0);
    EXPECT_EQ(partner.asked, 1);

    // A chapter that is not one of the book's own, by its id or by its book, is not the partner's to answer.
    const BookPtr partnerBook = content.currentBookModel();
    ASSERT_TRUE(partnerBook && partnerBook->bookID == "700");
    const PLVChapterModel strangers[] = {{.bookID = "700", .chapterId = "7002"},
                                         {.bookID = "100", .chapterId = "7001"}};
    for (const PLVChapterModel& stranger : strangers) {
        std::optional<bool> succeeded;
        content.getChapterContentByChapterModel(
            stranger, partnerBook, processOwner(),
            [&](const ChapterContent& chapter) { succeeded = chapter.succeeded(); });
        // There is no wait before this check, so the refusal has to arrive before the call
        // returns. A callback that never ran leaves the optional empty, which also differs from
        // false.
        EXPECT_EQ(succeeded, false) << stranger.bookID.toStdString() << "/" << stranger.chapterId.toStdString();
    }
    EXPECT_EQ(partner.asked, 1);
}

TEST_F(DataSource, AfterALoginTheOpenBookIsShelvedAndFetchedWhole) {
    ASSERT_TRUE(open("300"));
    // Held across the deletion, since the hub is handed this item again once the shelf has lost
    // the book.
    const BookItemPtr item = hub.readingBook;
    shelf.deleteBook(shelve("300"));

    ASSERT_TRUE(hub.setNewBookModel(item));
    EXPECT_EQ(content.currentBookModel(), shelf.bookModelByID("300"));
    EXPECT_FALSE(hub.hasOfflineCatalog());
    EXPECT_TRUE(open("300", 3004));
    // One request belongs to the first open and one to the fetch after the book was shelved again.
    EXPECT_EQ(server.count(kCatalogPath), 2);
}

TEST_F(DataSource, TheDefaultCoverStandsInUntilTheBooksOwnHasLoaded) {
    ASSERT_TRUE(open("100"));
    ImageView view(QRectF(0, 0, 45, 60));
    ASSERT_TRUE(hub.setCoverImageForImageView(&view));
    const QImage placeholder = view.image();
    EXPECT_EQ(pointSize(placeholder), view.size());
    EXPECT_EVENTUALLY(view.image() != placeholder);

    const BookPtr book = shelve("100");
    book->bookSource = BookSource::Local;
    // A local book whose cover file is missing gets the picture numbered by its index, here 3, at
    // once and without a wait.
    book->coverUrl = "missing.png";
    book->defaultCoverIndex = 3;
    hub.setCoverImageForImageView(&view);
    EXPECT_EQ(pictureName(view.image()), "bookshelf_default_cover_3");
}

TEST(ReadConfig, AMissingFontSizeBecomesTheDefaultSetting) {
    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    EXPECT_EQ(EKOReadConfig().fontSize, 18);
    // Building the config above is enough for the setting itself to read "18" afterwards, as a
    // string.
    EXPECT_EQ(settings.readAppSettingsValueWithKey("readerfontsize"), "18");

    settings.saveAppSettingWithKey("readerfontsize", "22");
    EXPECT_EQ(EKOReadConfig().fontSize, 22);
}

} // namespace
} // namespace pelio::test
