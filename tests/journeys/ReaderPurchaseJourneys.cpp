#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/NVKPurchaseView.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppReader.h"

namespace pelio::test::reading {
namespace {

constexpr auto kBuy = "/iosapi/buy/index";
constexpr auto kAnyChapterFile = "/content/*";
constexpr qint64 kFirstPaidChapter = 3;

void jumpToChapter(qint64 index) {
    ASSERT_TRUE(reader().gotoChapter(hub().chapterByIndex(index)));
    ASSERT_EVENTUALLY(place().first == index);
    waitForPage();
}

EKOReadPageNormalViewController* currentPage() {
    return reader().currentReadPageViewController();
}

NVKPurchaseView* purchaseView() {
    EKOReadPageNormalViewController* page = currentPage();
    return page ? page->purchase().purchaseView() : nullptr;
}

qint64 autoBuysLeft() {
    return PLVBookReaderDataManager::sharedInstance().getBookReadingInfoByBookID("300")->autoBuyCount;
}

} // namespace

TEST(ReaderPurchaseJourney, APaidChapterShowsItsPreviewAboveThePurchaseViewAndAutoBuyBuysItOnceInFull) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    app.server.clearReceived();

    jumpToChapter(kFirstPaidChapter);
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode && hub().readingChapter->words > 150);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("buyType"), "chapter");
    EXPECT_EQ(buy.param("reqEncryptParam"), "user_id:price");
    EXPECT_EQ(buy.param("price"), "5.0");
    // The preview came before; the bought text comes with the purchase, not as a second download.
    EXPECT_EQ(app.server.count(kAnyChapterFile), 0);
    EXPECT_EQ(autoBuysLeft(), 19);
    EXPECT_FALSE(purchaseView() && ui::isShown(purchaseView()));
    ui::screenshot("reader-autobought");
}

TEST(ReaderPurchaseJourney, WithTooFewBeansNothingIsSentAndTheButtonsStillWork) {
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", -1990);
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    app.server.clearReceived();

    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_TRUE(purchaseView());
    EXPECT_TRUE(ui::isShown(purchaseView()));
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.count(kBuy), 0);
    EXPECT_FALSE(currentPage()->purchase().isAutoBuying());
    EXPECT_FALSE(purchaseView()->buyButton()->showsIndicator());
    ui::screenshot("reader-preview-purchase");
}

} // namespace pelio::test::reading
