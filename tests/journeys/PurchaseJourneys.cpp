#include "CommonLibs/Files/PLVFileManager.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Files.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/TextField.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/NVKPurchaseView.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/NVKRootViewController.h"
#include "support/AppPages.h"
#include "support/AppReader.h"
#include "support/AppReaderMenu.h"
#include "support/UiDriver.h"

namespace pelio::test {
namespace {

constexpr auto kBoughtChapterFile = "/content/chapter_300_3004_*";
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
    return result.value_or(PLVBuyResult::PanelClosed);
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

            // The page has its offer, so that no answer of its own crosses the purchase; the neighbours may still be
            // fetched ahead meanwhile.
            ASSERT_EVENTUALLY(!reading::reader()
                                   .currentReadPageViewController()
                                   ->purchase()
                                   .purchaseView()
                                   ->batchBuyButton()
                                   ->showsIndicator());
            const int downloads = app.server.count(kBoughtChapterFile);
            EXPECT_EQ(autoBuy("3004", 5), PLVBuyResult::Bought);
            EXPECT_EQ(app.server.count(kBuy), 1);
            EXPECT_EQ(ChapterLoader::getContentByBookID("300", "3004"), serverText(app, "3004"));
            EXPECT_TRUE(ChapterLoader::getContentByBookID("300", "3005").isEmpty()) << "only what was bought";
            EXPECT_EQ(app.server.count(kBoughtChapterFile), downloads) << "the chapter came with the purchase";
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

namespace pelio::test {
namespace {

constexpr auto kSerial = "700";

QString serialText(App& app, const QString& chapterId) {
    return app.server.site()->library().find(kSerial)->chapter(chapterId)->text;
}

void openSerialChapter(App& app, qint64 index) {
    reading::open(app, app.addServerBook(kSerial));
    openChapter(index);
}

// The serial sells its paid chapters by length, alone and in batches; the reader buys them from the page.
TEST(PurchaseJourney, TheReaderBuysAChapterFromItsPageAndReadsOnInFull) {
    App app;
    app.launch();
    openSerialChapter(app, 3);
    ASSERT_TRUE(reading::hub().readingChapter->previewMode);
    ASSERT_TRUE(app.shows("StringPurchaseBuyCurrentChapter"));
    ui::screenshot("purchase-reader-preview");

    app.server.clearReceived();
    ASSERT_TRUE(ui::tap(localized("StringPurchaseBuyCurrentChapter")));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    ui::screenshot("purchase-reader-panel");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!reading::hub().readingChapter->previewMode);
    ui::settle();

    ASSERT_EQ(app.server.count(kBuy), 1);
    const server::Request buy = app.server.last(kBuy);
    const double price = app.server.site()->library().find(kSerial)->chapter("7004")->price;
    EXPECT_EQ(buy.param("buyType"), "chapter");
    EXPECT_EQ(buy.param("price"), QString::number(price, 'f', 1));
    EXPECT_NE(buy.form.value("price"), buy.param("price")) << "the price travels scrambled";
    EXPECT_EQ(buy.param("reqEncryptParam"), "user_id:price");
    EXPECT_EQ(app.server.count("/content/chapter_700_7004_*"), 0) << "the chapter came with the purchase";
    EXPECT_EQ(ChapterLoader::getContentByBookID(kSerial, "7004"), serialText(app, "7004"));
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    EXPECT_TRUE(reading::pageText().contains(serialText(app, "7004").left(20)));
    step(3s);
    settle();
    reading::waitForPage();
    ui::settle();
    ui::screenshot("purchase-reader-bought");
}

TEST(PurchaseJourney, ABatchFromThePageMakesExactlyItsChaptersReadable) {
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", 10000);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    openSerialChapter(app, 3);
    settle();
    step(1s);
    settle();
    ASSERT_TRUE(ui::waitForView("page.batch"));
    ASSERT_TRUE(ui::tap("page.batch"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();
    ui::screenshot("purchase-reader-batches");

    // Rows: the current chapter, then the batches of 5 and 10 and all the rest.
    ASSERT_TRUE(ui::tap("batch.row1"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 1 && !reading::hub().readingChapter->previewMode);
    settle();

    const server::Request buy = app.server.last(kBuy);
    EXPECT_EQ(buy.param("buyType"), "batch");
    EXPECT_EQ(buy.param("chapterCount"), "5");
    EXPECT_EQ(buy.param("discount"), "95");
    for (int id = 7004; id <= 7009; ++id) {
        const QString chapterId = QString::number(id);
        EXPECT_EQ(ChapterLoader::getContentByBookID(kSerial, chapterId).isEmpty(), id == 7009) << id;
    }
    EXPECT_EQ(app.server.count("/content/chapter_700_7004_*"), 0);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

void logInOnTheScreen(const QString& phone, const QString& password) {
    for (const auto& [field, value] : {std::pair{"login.userName", phone}, std::pair{"login.password", password}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
}

// The server no longer takes the reader's identity while a chapter is bought as the page turns: after a wrong
// password and then the same reader's login, the purchase goes out exactly once more, and the chapter opens in full.
TEST(PurchaseJourney, AnAutomaticPurchaseRefusedForTheIdentityIsSentOnceMoreAfterTheSameLogin) {
    App app;
    const QString phone = "13800000021";
    const QString userId = app.server.addAccount(phone, "abc123");
    app.launch();
    app.server.logIn(phone, "abc123");
    reading::open(app, app.addServerBook(kSerial));
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy(kSerial, true));
    app.server.clearReceived();
    app.server.replyScrambled(kBuy, {{"state", 304}});

    ASSERT_TRUE(reading::reader().gotoChapter(reading::hub().chapterByIndex(3)));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    EXPECT_EQ(app.server.count(kBuy), 1);

    logInOnTheScreen(phone, "wrong1");
    settle();
    ui::settle();
    EXPECT_TRUE(ui::isShown("login.userName")) << "a wrong password keeps the login screen";
    EXPECT_EQ(app.server.count(kBuy), 1);

    logInOnTheScreen(phone, "abc123");
    ASSERT_EVENTUALLY(!reading::hub().readingChapter->previewMode);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 2);
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(userId, kSerial, "7004"));
    EXPECT_EQ(ChapterLoader::getContentByBookID(kSerial, "7004"), serialText(app, "7004"));
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// The cover page of a book sold whole buys it through a coordinator of its own: one purchase of the whole book, after
// which the page, the shelf and the catalogue know it is bought.
TEST(PurchaseJourney, TheCoverPageBuysABookSoldWhole) {
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", 1000);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    auto* cover = new PLVBookCoverViewController("400");
    port<Navigator>().mainNavViewController()->pushViewController(cover, false);
    ASSERT_TRUE(page::waitFor("header"));
    ASSERT_TRUE(ui::waitForView("cover.buy"));

    ASSERT_TRUE(ui::tap("cover.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    ui::screenshot("purchase-cover-panel");
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(page::waitUntil("document.body.dataset.buyResult === '1'"));
    // The page says so too, without being opened again.
    EXPECT_TRUE(
        page::waitUntil("document.querySelector('header .price').textContent === '已购买' && "
                        "![...document.querySelectorAll('.chapter .tag')].some(tag => tag.textContent === '付费')"));
    ui::settle();

    ASSERT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "full");
    EXPECT_EQ(app.server.last(kBuy).param("price"), "30.0");
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    EXPECT_TRUE(app.server.site()->purchases().hasBook("9001", "400"));
    EXPECT_EQ(app.server.site()->payments().balanceOf("9001"), 3000 - 3000);
    EXPECT_EVENTUALLY(PLVBookMarkDataManager::sharedInstance().isBookIDExist("400"));

    // What was bought downloads whole, for reading offline; before buying, the server keeps the package to itself.
    ui::tap("cover.download");
    ASSERT_TRUE(app.shows("StringBookCoverDownloaded")) << reading::buttonTitle("cover.download").toStdString();
    EXPECT_EQ(PLVBookMarkDataManager::sharedInstance().bookModelByID("400")->getOfflineStatus(),
              OfflineStatus::WholeStored);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// Short of beans, the reader taps to recharge, but the payment server cannot list its channels: a toast says so, and
// the purchase panel stays as it was, ready for another try.
TEST(PurchaseJourney, AChannelListThatFailsLeavesThePanelAsItWas) {
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    step(3s);
    app.server.site()->payments().credit("9001", 100 - app.server.site()->payments().balanceOf("9001"));
    PLVUserManager::sharedInstance().wallet().updateBalance();
    openSerialChapter(app, 3);
    ASSERT_TRUE(ui::tap(localized("StringPurchaseBuyCurrentChapter")));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();

    app.server.fail("/api/ios/info", 500);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
    ui::settle();
    EXPECT_TRUE(ui::isShown("purchase.panel"));
    EXPECT_EQ(app.server.count(kBuy), 0);
    ui::screenshot("purchase-channels-failed");

    // The same tap tries again, and the list that comes now leads on.
    step(3s);
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count("/api/ios/info") == 1);
    settle();
    EXPECT_FALSE(ui::isShown(localized("StringPruchaseGetRechargeMethodSelectErr")));
}

} // namespace
} // namespace pelio::test
