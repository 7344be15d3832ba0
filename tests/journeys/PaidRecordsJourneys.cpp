#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetViewController.h"
#include "Modules/MoreTabClasses/Records/PLVPurchaseRecordPages.h"
#include "Platform/Ui/Label.h"
#include "server/BuyRecords.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"

namespace pelio::test {
namespace {

constexpr const char* kPhone = "13800138000";
constexpr const char* kPassword = "abc123";
const QString kBuyRecords = "/iosapi/buyrecord/list";

QString logIn(App& app) {
    const QString id = app.server.addAccount(kPhone, kPassword, "读者");
    app.server.logIn(kPhone, kPassword);
    return id;
}

PLVAutoBuySetViewController* openAutoBuyPage(App& app) {
    app.tapTab(RootTab::Mine);
    EXPECT_TRUE(ui::tap("mine.settings"));
    ui::settle();
    EXPECT_TRUE(ui::tap(localized("StringMoreTabAutomaticBuySet")));
    ui::settle();
    return app.topScreen<PLVAutoBuySetViewController>();
}

QStringList rowTexts(const QString& name) {
    QStringList texts;
    for (auto* label : ui::findAll<Label>())
        if (label->objectName() == name && ui::isShown(label))
            texts << label->text();
    return texts;
}

bool showsPrice(const QString& beans) {
    return rowTexts("autoBuy.price").join("").contains(beans);
}

void closeFirstRow() {
    ASSERT_TRUE(ui::tap("autoBuy.close"));
    ui::settle();
    ASSERT_TRUE(ui::tap(localized("StringClose")));
    ui::settle();
}

} // namespace

TEST(PaidRecordsJourney, TheAutoBuyPageShowsTheBuyRecordsAndStaysEmptyOnceBothBooksAreClosed) {
    launches(
        {[] {
             App app;
             app.launch();
             const QString userId = logIn(app);
             app.addServerBook("100");
             app.addServerBook("200");
             app.addServerBook("500");
             for (const QString id : {"100", "200"})
                 ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy(id, true));
             server::addBuyRecord(app.server.site()->store(), userId, "100",
                                  {.beanHundredths = 9600, .couponHundredths = 50, .chapters = 12});
             app.server.clearReceived();

             ASSERT_TRUE(openAutoBuyPage(app));
             ASSERT_EVENTUALLY(rowTexts("autoBuy.price").size() == 2 &&
                               rowTexts("autoBuy.price").join("").contains("96.0"));
             // Both books are asked for, signed, for the user who is logged in.
             const server::Request asked = app.server.last(kBuyRecords);
             EXPECT_EQ(asked.param("user_id"), userId);
             const QStringList ids = QString(asked.param("bookIds")).remove('"').remove('[').remove(']').split(',');
             EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{"100", "200"}));
             const QStringList chapters = rowTexts("autoBuy.chapters");
             EXPECT_TRUE(chapters.contains(localized("StringAutoBuySetChapterNumber").replace('?', "12")));
             EXPECT_TRUE(chapters.contains(localized("StringAutoBuySetChapterNumber").replace('?', "0")));
             EXPECT_TRUE(
                 rowTexts("autoBuy.price")
                     .contains(localized("StringAutoBuySetPriceNumber").replace('?', "96.0").replace('!', "0.5")));
             ui::screenshot("autobuy_settings");

             // Cancelling the alert keeps the book.
             ASSERT_TRUE(ui::tap("autoBuy.close"));
             ui::settle();
             ASSERT_TRUE(ui::tap(localized("StringCancle")));
             ui::settle();
             EXPECT_EQ(rowTexts("autoBuy.price").size(), 2);

             closeFirstRow();
             EXPECT_EQ(rowTexts("autoBuy.price").size(), 1);
             closeFirstRow();
             EXPECT_TRUE(ui::isShown(localized("StringMoreTabAutomaticBuySetNullTip")));
             EXPECT_TRUE(ui::isShown("autoBuy.goStore"));
             for (const QString id : {"100", "200"})
                 EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(id), BookAutoBuyStatus::Off);
             ui::screenshot("autobuy_settings_empty");
         },
         [] {
             App app;
             app.launch();
             app.server.clearReceived();
             ASSERT_TRUE(openAutoBuyPage(app));
             EXPECT_TRUE(ui::isShown(localized("StringMoreTabAutomaticBuySetNullTip")));
             // Nothing to ask the server about.
             ui::settle();
             EXPECT_EQ(app.server.count(kBuyRecords), 0);
             ui::tap("autoBuy.goStore");
             ui::settle();
             EXPECT_FALSE(app.topScreen<PLVAutoBuySetViewController>() && ui::isShown("autoBuy.empty"));
         }});
}

TEST(PaidRecordsJourney, ARefusedLoginAsksForItAndClosingTheLoginLeavesTheAutoBuyPage) {
    App app;
    app.launch();
    logIn(app);
    app.addServerBook("100");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("100", true));
    app.server.replyJson(kBuyRecords, {{"state", 304}});

    openAutoBuyPage(app);
    // The login screen comes over the page.
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    settle();
    EXPECT_FALSE(app.topScreen<PLVAutoBuySetViewController>());
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
}

// A hostile answer to the records leaves the loading notice gone, says what the page says, keeps the book listed, and
// the next visit shows the records.
class HostileBuyRecords : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileBuyRecords, IsToldKeepsTheBooksAndTheNextVisitShowsTheRecords) {
    App app;
    app.launch();
    app.addServerBook("100");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("100", true));
    server::addBuyRecord(app.server.site()->store(), "9001", "100",
                         {.beanHundredths = 9600, .couponHundredths = 50, .chapters = 12});

    GetParam().fault.inflict(app.server, kBuyRecords, 1);
    ASSERT_TRUE(openAutoBuyPage(app));
    ASSERT_EVENTUALLY(app.server.count(kBuyRecords) == 1);
    if (GetParam().told.isEmpty())
        ASSERT_EVENTUALLY(!ui::isShown(localized("StringToastLoading")));
    else
        EXPECT_TRUE(hostile::isTold(GetParam())) << GetParam().told.join(", ").toStdString();
    step(3s);
    settle();
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading"))) << "the loading notice does not stay";
    EXPECT_TRUE(ui::isShown("autoBuy.close")) << "the book stays listed";
    EXPECT_FALSE(showsPrice("96.0"));

    hostile::heal(app.server, kBuyRecords);
    ASSERT_TRUE(ui::tap("navbar.left"));
    settle();
    ASSERT_TRUE(ui::tap(localized("StringMoreTabAutomaticBuySet")));
    EXPECT_EVENTUALLY(showsPrice("96.0"));
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileBuyRecords,
                         testing::Values(hostile::Row{hostile::kServerError, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kNothing, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kGarbage, {"StringToastNotReachableError"}},
                                         hostile::Row{hostile::kCut, {"StringToastNotReachableError"}},
                                         // Nothing further is said of a state the page has no meaning for.
                                         hostile::Row{hostile::kUnknownPlainState, {}},
                                         hostile::Row{hostile::kHeld, {"StringToastNotReachableError"}}),
                         hostile::rowName);

TEST(PaidRecordsJourney, TheBoughtBooksPageOpensABooksChaptersAndTheBillingRecordsListThePurchases) {
    App app;
    app.launch();
    const QString userId = logIn(app);
    server::addBuyRecord(app.server.site()->store(), userId, "100",
                         {.beanHundredths = 1000, .chapters = 1, .chapterIds = {"3"}});

    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.bought"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseBooksViewController>());
    auto* books = app.topScreen<PLVPurchaseBooksViewController>();
    EXPECT_TRUE(books->urlString().contains("pelio_disable=0"));
    EXPECT_FALSE(books->urlString().contains("migu_enable"));
    EXPECT_TRUE(books->urlString().contains("user_id=" + userId));
    ASSERT_TRUE(page::waitFor("#bought-100"));
    page::screenshot("bought_books");

    // The page's script names the book and a title; a title or id that is missing opens nothing.
    page::call("openAppPurchasedChapter", {{"bookId", "123"}});
    ui::settle();
    EXPECT_EQ(app.topScreen(), books);
    page::call("openAppPurchasedChapter", {{"bookId", "123"}, {"title", "第三本"}});
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseChaptersViewController>());
    auto* chapters = app.topScreen<PLVPurchaseChaptersViewController>();
    EXPECT_TRUE(chapters->urlString().endsWith("#!/bid/123"));
    EXPECT_TRUE(ui::isShown("第三本"));
    ui::tap("web.back");
    ui::settle();

    ASSERT_TRUE(page::tap("#bought-100"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseChaptersViewController>());
    EXPECT_EQ(app.topScreen<PLVPurchaseChaptersViewController>()->bookid(), "100");
    ASSERT_TRUE(page::waitFor("#chapter-3"));
    page::screenshot("bought_chapters");
    ui::tap("web.back");
    ui::settle();
    ui::tap("web.back");
    ui::settle();

    ASSERT_TRUE(ui::tap("mine.records"));
    ASSERT_EVENTUALLY(app.topScreen<PLVBillingRecordsViewController>());
    EXPECT_TRUE(app.topScreen<PLVBillingRecordsViewController>()->urlString().contains("pelio_disable=0"));
    ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('10.0')"));
    page::screenshot("billing_records");
}

TEST(PaidRecordsJourney, TheCouponTileOpensTheReadersCouponsWhichFollowTheLogin) {
    App app;
    app.launch();
    const QString userId = logIn(app);
    server::Coupons(app.server.site()->store()).give(userId, 7, 12.5, Clock::secondsSinceEpoch() + 30 * 86400);

    app.tapTab(RootTab::Mine);
    // The tile counts the coupon that the reader holds.
    PLVUserManager::sharedInstance().wallet().updateBalance();
    EXPECT_EVENTUALLY(ui::find<Label>("pocket.coupons.value") &&
                      ui::find<Label>("pocket.coupons.value")->text() == "1");
    ASSERT_TRUE(ui::tap("pocket.coupons"));
    ASSERT_EVENTUALLY(app.topScreen<PLVCouponInfoViewController>());
    auto* coupons = app.topScreen<PLVCouponInfoViewController>();
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseCoupon")));
    EXPECT_TRUE(coupons->urlString().contains("user_id=" + userId));
    EXPECT_TRUE(coupons->urlString().contains("imei="));
    ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('12.5')"));
    page::screenshot("coupon_page");

    // Another reader logs in: the page shows that reader's coupons.
    const QString other = app.server.addAccount("13900139000", kPassword, "另一位");
    app.server.logIn("13900139000", kPassword);
    EXPECT_EVENTUALLY(coupons->urlString().contains("user_id=" + other));
    ASSERT_TRUE(page::waitUntil("!document.body.textContent.includes('12.5')"));

    // A login screen closed over it takes the page away.
    PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present, nullptr);
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    settle();
    EXPECT_EVENTUALLY(!app.topScreen<PLVCouponInfoViewController>());
}

// A hostile answer to the data behind the bought books and the coupons: the page offers to try again with no loading
// notice left over it, and its retry button shows the records once the server is sound.
class HostileRecordsData : public testing::TestWithParam<hostile::Row> {
protected:
    // With the page's data broken from the first request, opens the page, then retries through its own button.
    void openThroughTheFault(const QString& path, const QString& tile, const QString& shows) {
        app.launch();
        const QString userId = logIn(app);
        server::addBuyRecord(app.server.site()->store(), userId, "100", {.beanHundredths = 1000, .chapters = 1});
        server::Coupons(app.server.site()->store()).give(userId, 7, 12.5, Clock::secondsSinceEpoch() + 30 * 86400);
        app.tapTab(RootTab::Mine);
        GetParam().fault.inflict(app.server, path, 1);
        ASSERT_TRUE(ui::tap(tile));
        // The page's own wait runs on the engine's clock, which is the real one.
        ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('加载失败')"));
        EXPECT_FALSE(page::evaluate("document.body.textContent.includes('" + shows + "')").toBool());
        hostile::heal(app.server, path);
        EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
        page::screenshot("records-data-failed");

        ASSERT_TRUE(page::tap("button.pill"));
        EXPECT_TRUE(page::waitUntil("document.body.textContent.includes('" + shows + "')"));
        EXPECT_EQ(app.server.count(path), 2);
    }

    App app;
};

TEST_P(HostileRecordsData, OnTheBoughtBooks) {
    openThroughTheFault("/user/data/purchases", "mine.bought", "10.0");
}

TEST_P(HostileRecordsData, OnTheCoupons) {
    openThroughTheFault("/user/data/coupons", "pocket.coupons", "12.5");
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileRecordsData,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace pelio::test
