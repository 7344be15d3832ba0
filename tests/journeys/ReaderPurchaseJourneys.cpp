#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Content/Chapters/ChapterLoader.h"
#include "Content/PLVBookReaderDataManager.h"
#include "Content/ReaderData/EKODataManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Platform//System/Reachability.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Device.h"
#include "Reader/Controls/EKOPureColorView.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/NVKPurchaseView.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Reader/Root/ReaderPurchases.h"
#include "Reader/Root/ReaderTypography.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Navigator.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"
#include "support/AppReader.h"

namespace pelio::test::reading {
namespace {

constexpr auto kBuy = "/iosapi/buy/index";
constexpr auto kBoughtChapterFile = "/content/chapter_300_3004_*";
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

// From the book's page: opens the chapter and buys it through the purchase panel of its page in the reader.
void buyInTheReaderFromItsPage(App& app, const QString& chapter) {
    ASSERT_TRUE(page::tap("#chapter-" + chapter));
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    waitForPage();
    step(200ms);
    if (ui::isShown("reader.guide"))
        ui::tap("reader.guide");
    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    step(1s);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
}

} // namespace

TEST(ReaderPurchaseJourney, APaidChapterShowsItsPreviewAboveThePurchaseViewAndAutoBuyBuysItOnceInFull) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    // The preview is fetched ahead of the page; only what comes after it counts.
    ASSERT_EVENTUALLY(!ChapterLoader::getProbationContentByBookID("300", "3004").isEmpty());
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
    EXPECT_EQ(app.server.count(kBoughtChapterFile), 0);
    EXPECT_EQ(autoBuysLeft(), 19);
    EXPECT_FALSE(purchaseView() && ui::isShown(purchaseView()));
    ui::screenshot("reader-autobought");
}

TEST(ReaderPurchaseJourney, ThePagesBuyButtonOpensThePanelWhichBuysTheChapterAndTurnsAutoBuyOn) {
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123");
    app.server.logIn("13800138000", "abc123");
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    app.server.clearReceived();

    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    step(1s);
    ui::screenshot("reader-purchase-panel");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode && hub().readingChapter->words > 150);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "chapter");
    EXPECT_EQ(app.server.last(kBuy).param("price"), "5.0");
    EXPECT_EQ(app.server.count(kBoughtChapterFile), 0);
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("300"), BookAutoBuyStatus::On);

    // The next paid chapter is bought as the page turns, once the panel has slid out.
    ui::settle();
    turnForward();
    ASSERT_EVENTUALLY(place().first == kFirstPaidChapter + 1 && !hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.count(kBuy), 2);

    // The auto-buy settings list the book with what the server recorded.
    reader().goBack();
    settle();
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.settings"));
    settle();
    ASSERT_TRUE(ui::tap(localized("StringMoreTabAutomaticBuySet")));
    ASSERT_EVENTUALLY(ui::isShown(localized("StringAutoBuySetChapterNumber").replace('?', "2")));
    EXPECT_TRUE(ui::isShown(localized("StringAutoBuySetPriceNumber").replace('?', "10.0").replace('!', "0.0")));
}

// The book's page, left for the reader where a chapter was bought, marks that chapter bought on the way back.
TEST(ReaderPurchaseJourney, BackOnTheBooksPageAChapterBoughtInTheReaderIsMarkedBought) {
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123");
    app.server.logIn("13800138000", "abc123");
    port<Navigator>().GotoBookCoverWithBid("300", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    ASSERT_TRUE(page::waitFor("#chapter-3004"));
    const auto mark = [](const QString& chapter) {
        return page::evaluate("document.querySelector('#chapter-" + chapter + " .tag')?.textContent ?? ''").toString();
    };
    EXPECT_EQ(mark("3004"), "付费");

    ASSERT_NO_FATAL_FAILURE(buyInTheReaderFromItsPage(app, "3004"));
    ASSERT_TRUE(app.server.site()->purchases().hasChapter(PLVUserManager::sharedInstance().userId(), "300", "3004"));

    reader().goBack();
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_TRUE(page::waitUntil("document.querySelector('#chapter-3004 .tag')?.textContent === '已购买'"))
        << mark("3004").toStdString();
    EXPECT_EQ(mark("3005"), "付费") << "only what was bought";
    page::evaluate("document.querySelector('#chapter-3004').scrollIntoView({block: 'center'})");
    page::screenshot("cover-after-reader-purchase");
}

// A book sold whole and bought in the reader: back on its page, the page and the bar below it say it is bought.
TEST(ReaderPurchaseJourney, BackOnTheBooksPageABookBoughtWholeInTheReaderIsForSaleNoMore) {
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", 5000);
    port<Navigator>().GotoBookCoverWithBid("400", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    ASSERT_TRUE(page::waitFor("#chapter-4002"));
    ASSERT_TRUE(ui::waitForView("cover.buy"));

    ASSERT_NO_FATAL_FAILURE(buyInTheReaderFromItsPage(app, "4002"));
    ASSERT_TRUE(app.server.site()->purchases().hasBook("9001", "400"));

    reader().goBack();
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_TRUE(page::waitUntil("document.querySelector('header .price').textContent === '已购买' && "
                                "![...document.querySelectorAll('.chapter .tag')].some(tag => tag.textContent === "
                                "'付费')"));
    EXPECT_EVENTUALLY(!ui::isShown("cover.buy")) << "the bar offers the whole download instead";
    EXPECT_TRUE(ui::isShown("cover.download"));
    page::screenshot("cover-whole-after-reader-purchase");
}

TEST(ReaderPurchaseJourney, ShortOfBeansTheReaderRechargesAndTheChapterIsBoughtWithoutAnotherTap) {
    App app;
    app.launch();
    // The store alone, as before the outside channels are released.
    app.server.deliverSwitch("isRelease", false);
    for (server::Chapter& chapter : app.server.site()->library().find("300")->chapters) {
        if (chapter.isPaid)
            chapter.price = 20;
    }
    app.server.site()->payments().credit("9001", 1230 - app.server.site()->payments().balanceOf("9001"));
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    app.server.clearReceived();

    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("recharge.panel"));
    settle();
    EXPECT_EQ(app.server.count(kBuy), 0);
    ASSERT_TRUE(ui::tap("recharge.tile.0"));
    ASSERT_TRUE(ui::waitForView("store.sheet"));
    app.server.hold(kBuy);
    ui::tap(localized("StringStoreSheetBuy"));
    // The purchase goes out by itself, under its own indicator.
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 1);
    EXPECT_TRUE(app.shows("StringThirdPartyPay_AutoBuying"));
    app.server.release(kBuy);

    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    EXPECT_FALSE(ui::isShown("recharge.panel"));
    EXPECT_EQ(app.server.count(kBoughtChapterFile), 0);
}

// Through the channel chooser and WeChat, the beans that arrive while the reader is away buy the chapter; a payment
// whose beans are late brings the purchase back with its notice.
TEST(ReaderPurchaseJourney, AnOutsideRechargeFromThePageBuysTheChapterOrReopensThePurchaseWhenTheBeansAreLate) {
    using Credit = server::Payments::OutsideCredit;
    App app;
    app.launch();
    app.server.deliverSwitch("isRelease", true);
    for (server::Chapter& chapter : app.server.site()->library().find("300")->chapters) {
        if (chapter.isPaid)
            chapter.price = 20;
    }
    // Six yuan bring six beans: enough for one chapter, not for two.
    app.server.site()->payments().setOutsideCredit({.hundredthsPerYuan = 100});
    app.server.site()->payments().credit("9001", 1500 - app.server.site()->payments().balanceOf("9001"));
    open(app, app.addServerBook("300"));

    const auto rechargeThroughWeChat = [] {
        ASSERT_TRUE(ui::tap("page.buy"));
        ASSERT_TRUE(ui::waitForView("purchase.panel"));
        settle();
        ASSERT_TRUE(ui::tap("purchase.buy"));
        ASSERT_TRUE(ui::waitForView("recharge.method.1"));
        settle();
        ASSERT_TRUE(ui::tap("recharge.method.1"));
        ASSERT_TRUE(ui::waitForView("recharge.panel"));
        settle();
        ASSERT_TRUE(ui::tap("recharge.tile.0"));
        ASSERT_TRUE(ui::waitForView("wechat.pay.sheet"));
        ui::tap(localized("StringSocialPayConfirm"));
    };

    jumpToChapter(kFirstPaidChapter);
    settle();
    rechargeThroughWeChat();
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_FALSE(ui::isShown("purchase.panel"));
    EXPECT_FALSE(ui::isShown("recharge.panel"));
    step(3s); // the payment's notices go

    // Paid, but the server has not credited it yet. The panel turned automatic buying on, which would open the panel
    // by itself at the next chapter.
    PLVReaderSetManager::sharedInstance().setAutoBuy("300", false);
    app.server.site()->payments().setOutsideCredit({.when = Credit::When::Never});
    jumpToChapter(kFirstPaidChapter + 1);
    settle();
    rechargeThroughWeChat();
    ASSERT_TRUE(ui::waitForView("purchase.notice")) << "the purchase says the beans may take a moment";
    EXPECT_FALSE(
        app.server.site()->purchases().hasChapter("9001", "300", QString::number(hub().readingChapter->chapterID)));
    EXPECT_TRUE(hub().readingChapter->previewMode);
}

TEST(ReaderPurchaseJourney, TheBatchButtonBuysFiveChaptersThatThenOpenInFullAndDownloadOnWiFi) {
    App app;
    app.launch();
    Reachability::simulate(NetworkKind::WiFi);
    server::Book* served = app.server.site()->library().find("300");
    for (int added = 0; added < 10; ++added)
        served->appendChapter(QString("第%1章").arg(added + 20), "雨落在梧桐巷。\n钟表铺的门开着。").isPaid = true;
    app.server.site()->payments().credit("9001", 10000);
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_TRUE(purchaseView());
    ASSERT_TRUE(ui::isShown(purchaseView()->batchBuyButton()));
    app.server.clearReceived();

    ASSERT_TRUE(ui::tap("page.batch"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    settle();
    PLVBatchSelectCell* five = nullptr;
    for (auto* row : ui::findAll<PLVBatchSelectCell>())
        if (row->item && row->item->chapterCount == 5)
            five = row;
    ASSERT_TRUE(five);
    ASSERT_TRUE(ui::tap(five));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "batch");
    EXPECT_EQ(app.server.last(kBuy).param("chapterCount"), "5");
    EXPECT_TRUE(app.shows("StringPurchaseWifiAutoDownload"));

    for (qint64 index = kFirstPaidChapter + 1; index < kFirstPaidChapter + 5; ++index) {
        jumpToChapter(index);
        EXPECT_FALSE(hub().readingChapter->previewMode) << index;
    }
    // The batch ends before this chapter, which the panel's auto-buy choice then buys by itself.
    jumpToChapter(kFirstPaidChapter + 5);
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 2 && !hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "chapter");
    EXPECT_EQ(app.server.last(kBuy).param("chapter"), served->chapters[kFirstPaidChapter + 5].id);
}

TEST(ReaderPurchaseJourney, ABookSoldWholeIsBoughtWholeFromItsFirstPaidChapter) {
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", 5000);
    open(app, app.addServerBook("400"));
    jumpToChapter(1);
    settle();
    ASSERT_TRUE(purchaseView());
    EXPECT_EQ(purchaseView()->buyButton()->currentTitle(), localized("StringPurchaseBuyTheWholeBook"));
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseCurrentBookNeedToBuy"))) << "the heading names the book";
    EXPECT_FALSE(ui::isShown(localized("StringPurchaseCurrentChapterNeedToBuy")));
    ui::screenshot("reader-whole-book");
    EXPECT_FALSE(ui::isShown(purchaseView()->batchBuyButton()));

    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "full");
    EXPECT_EQ(app.server.last(kBuy).param("price"), "30.0");
    // Buying whole leaves the choice of buying as the pages turn alone.
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("400"), BookAutoBuyStatus::NotSet);
    jumpToChapter(2);
    EXPECT_FALSE(hub().readingChapter->previewMode);
}

// The same preview made again for a new font size buys nothing by itself: only the page that first showed it did.
TEST(ReaderPurchaseJourney, APreviewShownAgainForANewFontSizeIsNotBoughtAgain) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    ASSERT_EVENTUALLY(!ChapterLoader::getProbationContentByBookID("300", "3004").isEmpty());
    app.server.fail(kBuy, 500, 5);
    app.server.clearReceived();

    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_EQ(app.server.count(kBuy), 1);
    ASSERT_TRUE(hub().readingChapter->previewMode);
    if (ui::isShown("purchase.panel"))
        ui::pressKey(Qt::Key_Escape);
    settle();

    ReaderTypography::setFontSize(24);
    reader().refreshView(true);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    ASSERT_TRUE(purchaseView());
    EXPECT_TRUE(ui::isShown(purchaseView()));
    EXPECT_TRUE(hub().readingChapter->previewMode);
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

// A member's buttons carry the member's discount in their corner, on the narrowest and a usual screen, in both
// languages.
class MemberPage : public testing::TestWithParam<std::tuple<int, Language>> {};

TEST_P(MemberPage, ButtonsCarryTheExtraDiscount) {
    const auto [width, language] = GetParam();
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    app.launch();
    PLVUserModel& user = PLVUserManager::sharedInstance().user();
    user.monthlyType = MonthlyType::Member;
    user.extraDiscount = 8.5;
    // The account replies say so too.
    app.server.site()->membership().setExpiry("9001", Clock::secondsSinceEpoch() + 30 * 86400);
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_TRUE(purchaseView());
    const QString mark = QString::fromUtf8(language == Language::English ? "15% off" : "8.5折");
    for (EKOPurchaseIndicatorButton* button : {purchaseView()->buyButton(), purchaseView()->batchBuyButton()}) {
        EXPECT_TRUE(button->showsDiscount());
        EXPECT_EQ(button->discountText(), mark);
    }
    // The view lies over the page's picture and under its title.
    const QList<View*>& layers = currentPage()->view()->subviews();
    EXPECT_EQ(layers.indexOf(purchaseView()) + 1, layers.indexOf(currentPage()->titleLayer()));
    const QString suffix = QString("-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh");
    const QImage shot = ui::screenshot("reader-member-discount" + suffix);
    // The hairlines beside the heading show, however thin.
    const double pixels = shot.width() / screenWidth();
    for (const View* line : {static_cast<const View*>(purchaseView()->leftSepLine()),
                             static_cast<const View*>(purchaseView()->rightSepLine())}) {
        const QRectF frame = line->screenFrame();
        const QPoint inLine(static_cast<int>(frame.center().x() * pixels), static_cast<int>(frame.top() * pixels));
        EXPECT_LT(qGray(shot.pixel(inLine)) + 20, qGray(shot.pixel(inLine - QPoint(0, 4 * pixels)))) << frame.x();
    }
    if (width == 375 && language == Language::Chinese) {
        reader().getThemeManager().setThemeStyle(EKOThemeManager::kNightStyle);
        step(1s);
        ui::screenshot("reader-member-discount-night");
    }
}

INSTANTIATE_TEST_SUITE_P(ReaderPurchaseJourney, MemberPage,
                         testing::Combine(testing::Values(320, 375),
                                          testing::Values(Language::Chinese, Language::English)));

TEST(ReaderPurchaseJourney, OnceTheAllowanceIsUsedUpTheReaderIsAskedAboutBatchesAndMayGoOnSingly) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    for (int bought = 0; bought < PagePurchase::kAutoBuyAllowance; ++bought)
        hub().updateAutoBuyCount(AutoBuyChange::CountOne);
    ASSERT_EQ(autoBuysLeft(), 0);
    app.server.clearReceived();

    jumpToChapter(kFirstPaidChapter);
    ASSERT_TRUE(ui::waitForView(localized("StringPurchaseBatchBuyAlert")));
    EXPECT_EQ(app.server.count(kBuy), 0);
    EXPECT_EQ(autoBuysLeft(), PagePurchase::kAutoBuyAllowance);
    step(1s);
    ui::screenshot("reader-batch-suggestion");

    ASSERT_TRUE(ui::tap(localized("StringPurchaseBatchBuyAlertCancel")));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(autoBuysLeft(), PagePurchase::kAutoBuyAllowance - 1);
}

// Choosing batches waits for the offer with a word on the page, which goes once the offer is there.
TEST(ReaderPurchaseJourney, ChoosingBatchesAfterTheAllowanceSaysTheOfferIsOnItsWay) {
    const QString offer = "/iosapi/chapterbatchbuy/index";
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    for (int bought = 0; bought < PagePurchase::kAutoBuyAllowance; ++bought)
        hub().updateAutoBuyCount(AutoBuyChange::CountOne);
    app.server.hold(offer);

    jumpToChapter(kFirstPaidChapter);
    ASSERT_TRUE(ui::tap(localized("StringPurchaseBatchBuyAlertOk")));
    ASSERT_TRUE(ui::waitForView(localized("StringToastLoadingBatchInfo")));
    EXPECT_EQ(app.server.count(kBuy), 0);

    app.server.release(offer);
    ASSERT_EVENTUALLY(!ui::isShown(localized("StringToastLoadingBatchInfo")));
    EXPECT_TRUE(ui::waitForView("batch.panel")) << ui::describeScreen().toStdString();
}

// The automatic purchase hears that the book has become free for a while: the chapter opens in full, and the reader
// is told why.
TEST(ReaderPurchaseJourney, AnAutomaticPurchaseOfABookNowFreeForAWhileSaysSo) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    settle();
    app.server.site()->library().find("300")->payMode = server::PayMode::LimitedFree;
    app.server.replyScrambled(kBuy, {{"state", 406}}); // the book is free for a while

    jumpToChapter(kFirstPaidChapter);
    EXPECT_TRUE(app.shows("StringToastChargeBecomeLimitFree"));
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EVENTUALLY(!hub().readingChapter->previewMode);
}

// A refreshed catalogue that no longer charges for the previewed chapter opens it in full; a book that buys by itself
// has settled its chapter with its own purchase and is left as it is.
class RefreshedCatalogue : public testing::TestWithParam<bool> {};

TEST_P(RefreshedCatalogue, OpensAFreedPreviewInFullUnlessTheBookBuysByItself) {
    const bool autoBuy = GetParam();
    App app;
    app.launch();
    app.server.site()->payments().credit("9001", -1990);
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", autoBuy));
    open(app, book);
    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_TRUE(hub().readingChapter->previewMode);

    // The catalogue fetched again says the chapter is the reader's now.
    hub().setChaptersReadable({hub().readingChapter->chapterID});
    currentPage()->checkChargedStatusAfterUpdate();
    step(1s);
    settle();
    EXPECT_EQ(hub().readingChapter->previewMode, autoBuy);
}

INSTANTIATE_TEST_SUITE_P(AutoBuy, RefreshedCatalogue, testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST(ReaderPurchaseJourney, ALoginCancelledDuringAnAutomaticPurchaseLeavesTheButtonsWorking) {
    App app;
    app.launch();
    const BookPtr book = app.addServerBook("300");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("300", true));
    open(app, book);
    app.server.replyScrambled(kBuy, {{"state", 304}});

    jumpToChapter(kFirstPaidChapter);
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    settle();
    ASSERT_TRUE(purchaseView());
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_FALSE(currentPage()->purchase().isAutoBuying());
    EXPECT_FALSE(purchaseView()->buyButton()->showsIndicator());

    // The buy button hands the chapter to the reader's purchase flow again.
    PLVPurchaseManager& flow = reader().purchases().purchaseManager();
    flow.hideAllViews();
    step(1s);
    flow.configureForBook("100", 1, 0);
    ASSERT_TRUE(ui::tap("page.buy"));
    settle();
    EXPECT_EQ(flow.getCurrentBokId(), "300");
    EXPECT_EQ(flow.chapterID(), 3004);
}

// The page shows what the user at hand may read: another user's login opens the chapter again in place, bought or
// not for them, and a logout closes the book.
TEST(ReaderPurchaseJourney, AnotherUsersLoginReopensTheChapterInPlaceAsThatUserMayReadIt) {
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123");
    const QString buyer = app.server.addAccount("13900139000", "abc123");
    app.server.logIn("13800138000", "abc123");
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    ASSERT_TRUE(purchaseView());
    const qint64 chapterId = hub().readingChapter->chapterID;
    app.server.site()->purchases().addChapters(buyer, "300", {QString::number(chapterId)});

    app.server.logIn("13800138000", "abc123");
    step(2s);
    EXPECT_TRUE(reader().isShowing()) << "the same user's login changes nothing";

    app.server.logIn("13900139000", "abc123");
    step(5s);
    app.server.clearReceived();
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode && hub().readingChapter->words > 150);
    waitForPage();
    EXPECT_TRUE(reader().isShowing());
    EXPECT_EQ(place().first, kFirstPaidChapter);
    EXPECT_FALSE(purchaseView() && ui::isShown(purchaseView()));

    step(6s); // a login must wait a moment after a logout
    app.server.logIn("13800138000", "abc123");
    ASSERT_EVENTUALLY(hub().readingChapter->previewMode);
    waitForPage();
    EXPECT_EQ(hub().readingChapter->chapterID, chapterId);
    EXPECT_TRUE(reader().isShowing());
    ASSERT_EVENTUALLY(purchaseView() && ui::isShown(purchaseView())) << "the preview is offered for sale again";

    step(11s);
    PLVUserManager::sharedInstance().logoutUserWithCompletion();
    EXPECT_EVENTUALLY(!reader().isShowing());
}

// The purchase panel that was open when another user logged in opens again over the chapter, with the new user's
// terms; a page without an open panel comes back without one.
class PanelAtUserChange : public testing::TestWithParam<bool> {};

TEST_P(PanelAtUserChange, OpensAgainForTheNewUserOnlyWhenItWasOpen) {
    const bool panelOpen = GetParam();
    App app;
    app.launch();
    app.server.addAccount("13800138000", "abc123");
    app.server.addAccount("13900139000", "abc123");
    app.server.logIn("13800138000", "abc123");
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    if (panelOpen) {
        ASSERT_TRUE(ui::tap("page.buy"));
        ASSERT_TRUE(ui::waitForView("purchase.panel"));
        step(1s);
    }

    app.server.logIn("13900139000", "abc123");
    step(5s);
    ASSERT_EVENTUALLY(hub().readingChapter->previewMode);
    waitForPage();
    settle();
    EXPECT_TRUE(reader().isShowing());
    EXPECT_EQ(place().first, kFirstPaidChapter);
    EXPECT_EQ(ui::isShown("purchase.panel"), panelOpen);
    if (!panelOpen)
        return;
    // The panel is the new user's: it buys the chapter for them.
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
}

INSTANTIATE_TEST_SUITE_P(ReaderPurchaseJourney, PanelAtUserChange, testing::Bool(),
                         [](const auto& info) { return info.param ? "PanelOpen" : "PanelClosed"; });

// A hostile answer to the purchase: the reader is told, nothing is unlocked, and the next tap buys the chapter once.
struct HostileBuy {
    const char* name;
    std::function<void(TestServer&)> breakIt;
    // The notice, or either of two where the answer is broken off: whether the first bytes arrive as a short answer or
    // the connection's end comes first is up to the network.
    QStringList toasts;
    Duration silence{0}; // how long the app waits for an answer that does not come
};

class HostileBuyReply : public testing::TestWithParam<HostileBuy> {};

TEST_P(HostileBuyReply, IsToldAndTheNextTapStillBuys) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    jumpToChapter(kFirstPaidChapter);
    settle();
    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    settle();
    app.server.clearReceived();

    GetParam().breakIt(app.server);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    // The app's wait for an answer begins once the request is out.
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 1);
    step(GetParam().silence);
    // The notice comes once the reply is read or the connection has failed, and stays a while. A broken-off answer
    // fails in real time, which a loaded machine stretches: the clock crawls until it is read.
    const bool told = waitFor(
        [] {
            return std::ranges::any_of(GetParam().toasts,
                                       [](const QString& key) { return ui::isShown(localized(key)); });
        },
        40s);
    EXPECT_TRUE(told) << GetParam().toasts.join(", ").toStdString();
    step(2s);
    settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(hub().readingChapter->previewMode) << "nothing is unlocked";
    const qint64 chapter = hub().readingChapter->chapterID;
    app.server.release(kBuy);
    app.server.clearScripts();

    if (!ui::isShown("purchase.buy")) {
        ASSERT_TRUE(ui::tap("page.buy"));
        ASSERT_TRUE(ui::waitForView("purchase.panel"));
        settle();
    }
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!hub().readingChapter->previewMode);
    EXPECT_TRUE(app.server.site()->purchases().hasChapter("9001", "300", QString::number(chapter)));
    EXPECT_EQ(app.server.count(kBuy), 2);
    // A late answer to the first tap may have bought it already; it is paid for once either way.
    EXPECT_EQ(payments::serverBalance(app.server, "9001"), payments::kStartingHundredths - 500);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileBuyReply,
                         testing::Values(HostileBuy{"ServerError",
                                                    [](TestServer& server) { server.fail(kBuy, 500); },
                                                    {"StringPurchaseBuyFailure"}},
                                         HostileBuy{"Nothing",
                                                    [](TestServer& server) { server.reply(kBuy, server::Response{}); },
                                                    {"StringPurchaseBuyFailure"}},
                                         HostileBuy{"Garbage",
                                                    [](TestServer& server) {
                                                        server.reply(kBuy, server::Response::bytes("\xff\xfe<{\"",
                                                                                                   "application/json"));
                                                    },
                                                    {"StringPurchaseBuyFailure"}},
                                         HostileBuy{"CutConnection",
                                                    [](TestServer& server) { server.cut(kBuy, 5); },
                                                    {"StringToastNotReachableError", "StringPurchaseBuyFailure"}},
                                         HostileBuy{"UnknownState",
                                                    [](TestServer& server) {
                                                        server.replyJson(kBuy, {{"state", 99999}, {"message", "?"}});
                                                    },
                                                    {"StringPurchaseBuyFailure"}},
                                         HostileBuy{"HeldUntilTheWaitEnds",
                                                    [](TestServer& server) { server.hold(kBuy); },
                                                    {"StringToastNotReachableError"},
                                                    31s}),
                         [](const testing::TestParamInfo<HostileBuy>& info) { return std::string(info.param.name); });

// A well-formed offer for the chapter on the page, priced as no sound server would price it.
const hostile::Fault kImpossiblePrices{
    "ImpossiblePrices", [](TestServer& server, const QString& path, int times) {
        const QJsonObject batch{{"chapterCount", 10}, {"curPrice", -45}, {"orgPrice", 50}, {"discount", 90}};
        const QJsonObject info{{"chapterId", "3004"},
                               {"chapterName", "第四章"},
                               {"chapterPrice", -5},
                               {"orgCidState", 0},
                               {"info", QJsonArray{batch}}};
        server.replyScrambled(
            path,
            {{"state", 200},
             {"data", QJsonObject{{"bookId", "300"}, {"batchInfo", info}, {"userInfo", QJsonObject{{"balance", 50}}}}}},
            times);
    }};

// The batch button asks for the batch offer first; a hostile answer to it is told, opens no chooser and charges
// nothing, and the next tap opens the chooser.
class HostileBatchOffer : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileBatchOffer, IsToldAndTheNextTapOpensTheChooser) {
    const QString offer = "/iosapi/chapterbatchbuy/index";
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    // The page asks for the offer by itself once it shows the purchase view; that answer is broken too.
    GetParam().fault.inflict(app.server, offer, TestServer::kAlways);
    jumpToChapter(kFirstPaidChapter);
    ASSERT_TRUE(ui::waitForView("page.batch"));
    ASSERT_EVENTUALLY(app.server.count(offer) >= 1);
    settle();

    ASSERT_TRUE(ui::tap("page.batch"));
    EXPECT_TRUE(hostile::isTold(GetParam())) << GetParam().told.join(", ").toStdString();
    step(2s);
    settle();
    EXPECT_FALSE(ui::isShown("batch.panel"));
    EXPECT_TRUE(hub().readingChapter->previewMode);

    hostile::heal(app.server, offer);
    ASSERT_TRUE(ui::tap("page.batch"));
    EXPECT_TRUE(ui::waitForView("batch.panel")) << ui::describeScreen().toStdString();
    EXPECT_EQ(payments::serverBalance(app.server, "9001"), payments::kStartingHundredths);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileBatchOffer,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kNothing, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kGarbage, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kCut, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kUnknownState, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}},
                                         hostile::Row{kImpossiblePrices, {"StringToastNotReachableError"}}),
                         hostile::rowName);

} // namespace pelio::test::reading
