#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppPages.h"
#include "support/AppReader.h"

#include <QFile>

// A partner platform's book found in the store, put on the shelf from its cover page and read, also offline.
namespace pelio::test::reading {
namespace {

// The catalogue's rows that carry a volume's name.
QStringList volumeHeadings() {
    QStringList names;
    for (qint64 row = 0; row < hub().getCatalogItemCount(); ++row)
        if (const auto item = hub().getCatalogItemByIndex(row); item && item->displayName.contains("卷"))
            names << item->displayName;
    return names;
}

// On the smallest and a middle phone, in both languages.
class PartnerStoreJourney : public testing::TestWithParam<std::pair<QSize, Language>> {
protected:
    QString suffix() const {
        return QString("-%1-%2")
            .arg(GetParam().first.width())
            .arg(GetParam().second == Language::English ? "en" : "zh");
    }
};

TEST_P(PartnerStoreJourney, AStoreBookOfThePartnerIsShelvedReadAndKeptEncrypted) {
    Device::setProfile({.screenSize = GetParam().first});
    setLanguage(GetParam().second);
    App app;
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-5001"));
    page::tap("#all-5001");
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() != nullptr);
    ASSERT_TRUE(page::waitFor("header"));
    ASSERT_TRUE(ui::waitForView("cover.bar"));
    // The partner's own picture of the book, not a box with its name.
    EXPECT_TRUE(page::waitUntil("document.querySelector('header .jacket img')?.naturalWidth > 0"));
    page::screenshot("partner-store-cover" + suffix());

    ui::tap("cover.add");
    ASSERT_TRUE(page::waitUntil("document.body.dataset.shelfStatus === '1'"));
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    const BookPtr book = shelf.bookModelByID("5001");
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->isMiguBook());
    EXPECT_EQ(book->externalBid, "m100");
    EXPECT_TRUE(book->coverUrl.endsWith("/r/v/m100/cover.jpg")) << book->coverUrl.toStdString();

    open(app, book);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    EXPECT_EQ(hub().readingChapter->chapterID, 1001);
    // Twelve chapters of the first volume and eighteen of the second: two headings.
    EXPECT_EQ(volumeHeadings(), (QStringList{"上卷 初入", "下卷 归途"}));
    // Our server's information about the book came first, and is kept: the catalogue need not be asked at each opening.
    EXPECT_TRUE(book->infoVerify);
    EXPECT_TRUE(PLVBookModel::fromDBJson(book->toDBJson())->infoVerify);
    EXPECT_FALSE(book->shouldUpdateCatalog());
    ui::screenshot("partner-store-reading" + suffix());

    QFile stored(PLVFileManager::sharedInstance().getMiguChapterPathByBookID("5001", "1001"));
    ASSERT_EVENTUALLY(stored.exists());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(QString("推开了那扇门").toUtf8()));

    // Offline the stored chapter opens again.
    reader().goToBookShelf();
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>() == nullptr);
    step(1s);
    settle();
    Reachability::simulate(NetworkKind::None);
    app.server.clearReceived();
    open(app, book);
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    EXPECT_EQ(app.server.count("/iosapi/chaptermigu/content"), 0);
}

// Its cover page reads it at once, from what the page says of it, without putting it on the shelf.
TEST(PartnerStoreCover, ReadsAPartnerBookThatIsNotOnTheShelf) {
    App app;
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
    app.tapTab(RootTab::BookStore);
    ASSERT_TRUE(page::waitFor("#all-5001"));
    page::tap("#all-5001");
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() != nullptr);
    ASSERT_TRUE(page::waitFor("header"));
    ASSERT_TRUE(ui::waitForView("cover.bar"));

    ui::tap("cover.read");
    ASSERT_EVENTUALLY(reader().isShowing());
    ASSERT_EVENTUALLY(pageText().contains("推开了那扇门"));
    EXPECT_EQ(hub().readingChapter->chapterID, 1001);
    EXPECT_FALSE(PLVBookMarkDataManager::sharedInstance().isBookIDExist("5001"));
}

INSTANTIATE_TEST_SUITE_P(SmallToLargePhones, PartnerStoreJourney,
                         testing::Values(std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(375, 667), Language::English},
                                         std::pair{QSize(375, 667), Language::Chinese},
                                         std::pair{QSize(414, 736), Language::English}));

} // namespace
} // namespace pelio::test::reading
