/*
 * Takes a reader through the pages that show paid purchases: the native auto-buy settings, then
 * the web pages for bought books, billing and coupons. A test first seeds the server's side with
 * an account, purchase records or coupons, then opens a page by tapping from the Mine tab and
 * checks labels or page text, sometimes together with the requests the server received. Amounts
 * are seeded in hundredths and read back as decimals, so 9600 is looked for as 96.0. The
 * parameterised suites break a page's data request, check what the reader is left with, then heal
 * the server and expect the figures to come.
 */
#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/MoreTabClasses/AutoBuy/PLVAutoBuySetViewController.h"
#include "Modules/MoreTabClasses/Records/PLVPurchaseRecordPages.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Base/PLVUIViewController.h"
#include "server/Billing.h"
#include "server/BuyRecords.h"
#include "server/Coupons.h"
#include "server/Membership.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"

namespace pelio::test {
namespace {

// The account that logIn registers; the test that logs in again by hand types these same values
// into the login screen.
constexpr const char* kPhone = "13800138000";
constexpr const char* kPassword = "abc123";
// Used to plant replies, inflict faults and count requests. It must stay the path the page really
// asks, because a check for zero requests would also pass on a wrong path.
const QString kBuyRecords = "/iosapi/buyrecord/list";

// The account has to exist before the login can name it. The returned id is the one the server
// gave out, and records must be stored under it to show up for this reader.
QString logIn(App& app) {
    const QString id = app.server.addAccount(kPhone, kPassword, "读者");
    app.server.logIn(kPhone, kPassword);
    return id;
}

// A book's purchase record, with the wallet that paid for it: the server keeps the two together, and reads a reader
// who has records but no wallet as one whose wallet was lost.
void addBoughtRecord(App& app, const QString& userId, const QString& bookId, const server::BuyRecord& record) {
    // One handle on the site serves both writes. The credit of 0 adds no money; it is there so
    // that the reader has a wallet before the record is stored.
    const server::LockedSite site = app.server.site();
    site->payments().credit(userId, 0);
    server::addBuyRecord(site->store(), userId, bookId, record);
}

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A tap
// that fails therefore does not stop it, and callers that depend on the page assert the returned
// pointer.
PLVAutoBuySetViewController* openAutoBuyPage(App& app) {
    app.tapTab(RootTab::Mine);
    EXPECT_TRUE(ui::tap("mine.settings"));
    ui::settle();
    EXPECT_TRUE(ui::tap(localized("StringMoreTabAutomaticBuySet")));
    ui::settle();
    return app.topScreen<PLVAutoBuySetViewController>();
}

// Hidden labels are skipped, so the size of the list doubles as the number of rows on screen.
// Callers look texts up with contains and do not rely on their order.
QStringList rowTexts(const QString& name) {
    QStringList texts;
    for (auto* label : ui::findAll<Label>())
        if (label->objectName() == name && ui::isShown(label))
            texts << label->text();
    return texts;
}

// Matches a substring over the joined prices of the shown rows, so it tells that a figure has
// arrived but not which book it belongs to.
bool showsPrice(const QString& beans) {
    return rowTexts("autoBuy.price").join("").contains(beans);
}

// Closing takes two taps, the row's button and then the alert's confirmation. A failed ASSERT
// leaves just this helper and the test runs on, so callers check the remaining rows themselves.
void closeFirstRow() {
    ASSERT_TRUE(ui::tap("autoBuy.close"));
    ui::settle();
    ASSERT_TRUE(ui::tap(localized("StringAutoBuySetTurnOff")));
    ui::settle();
}

} // namespace

// The first launch turns both books off through the page; the second opens the page again and
// expects it to be empty still.
TEST(PaidRecordsJourney, TheAutoBuyPageShowsTheBuyRecordsAndStaysEmptyOnceBothBooksAreClosed) {
    launches(
        {[] {
             // The App is local to the step, so the second step starts with a new object instead
             // of the state this one holds.
             App app;
             app.launch();
             const QString userId = logIn(app);
             app.addServerBook("100");
             app.addServerBook("200");
             app.addServerBook("500");
             // Book 500 is on the shelf but left out here. The two rows and the two ids in the
             // request then show that a book without auto-buy is not listed.
             for (const QString id : {"100", "200"})
                 ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy(id, true));
             // Becomes 96.0 beans, 0.5 in coupons and 12 chapters. Book 200 gets no record, which
             // gives the page a row with zero figures as well.
             addBoughtRecord(app, userId, "100", {.beanHundredths = 9600, .couponHundredths = 50, .chapters = 12});
             // Forgets the requests of the launch and the login, so that what is read below comes
             // from opening the page.
             app.server.clearReceived();

             ASSERT_TRUE(openAutoBuyPage(app));
             // The row count alone could be right before the server answers, since the books are
             // listed even when the request fails. The price is what proves that the reply has
             // been used.
             ASSERT_EVENTUALLY(rowTexts("autoBuy.price").size() == 2 &&
                               rowTexts("autoBuy.price").join("").contains("96.0"));
             // Both books are asked for, signed, for the user who is logged in.
             const server::Request asked = app.server.last(kBuyRecords);
             EXPECT_EQ(asked.param("user_id"), userId);
             // The ids arrive as the text of an array: ["100","200"] is stripped to 100,200 and
             // then split at the comma. They are compared as sets, so the order in which the page
             // names the books does not matter.
             const QStringList ids = QString(asked.param("bookIds")).remove('"').remove('[').remove(']').split(',');
             EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{"100", "200"}));
             const QStringList chapters = rowTexts("autoBuy.chapters");
             // The localized text holds a question mark where the number goes; 12 belongs to book
             // 100.
             EXPECT_TRUE(chapters.contains(localized("StringAutoBuySetChapterNumber").replace('?', "12")));
             // Book 200 has no purchase record and still gets its row, with 0 chapters.
             EXPECT_TRUE(chapters.contains(localized("StringAutoBuySetChapterNumber").replace('?', "0")));
             // Two placeholders are filled here: the question mark takes the beans, 9600
             // hundredths as 96.0, and the exclamation mark takes the coupons, 50 hundredths as
             // 0.5.
             EXPECT_TRUE(
                 rowTexts("autoBuy.price")
                     .contains(localized("StringAutoBuySetPriceNumber").replace('?', "96.0").replace('!', "0.5")));
             ui::screenshot("autobuy_settings");

             // Cancelling the alert keeps the book.
             ASSERT_TRUE(ui::tap("autoBuy.close"));
             ui::settle();
             ui::screenshot("autobuy_settings_close");
             ASSERT_TRUE(ui::tap(localized("StringCancle")));
             ui::settle();
             EXPECT_EQ(rowTexts("autoBuy.price").size(), 2);

             closeFirstRow();
             EXPECT_EQ(rowTexts("autoBuy.price").size(), 1);
             closeFirstRow();
             EXPECT_TRUE(ui::isShown(localized("StringMoreTabAutomaticBuySetNullTip")));
             EXPECT_TRUE(ui::isShown("autoBuy.goStore"));
             // Looks at the stored setting as well as the rows: a page that merely dropped its
             // rows would pass the checks above but not this one.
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
             // The screen has settled by now, so a request sent on opening would have been
             // counted.
             EXPECT_EQ(app.server.count(kBuyRecords), 0);
             ui::tap("autoBuy.goStore");
             ui::settle();
             // Either outcome will do, another screen on top or the empty view gone, so the check
             // does not depend on how the store is reached.
             EXPECT_FALSE(app.topScreen<PLVAutoBuySetViewController>() && ui::isShown("autoBuy.empty"));
         }});
}

TEST(PaidRecordsJourney, ARefusedLoginAsksForItAndClosingTheLoginLeavesTheAutoBuyPage) {
    App app;
    app.launch();
    logIn(app);
    app.addServerBook("100");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("100", true));
    // State 304 is the answer that the page takes as a refused login.
    app.server.replyJson(kBuyRecords, {{"state", 304}});

    // The returned page is not used; the wait for the login screen below shows that the refusal
    // has come through.
    openAutoBuyPage(app);
    // The login screen comes over the page.
    ASSERT_TRUE(ui::waitForView("login.userName"));
    // This is the login screen's own left button, so the login is given up without an account.
    ui::tap("navbar.left");
    settle();
    EXPECT_FALSE(app.topScreen<PLVAutoBuySetViewController>());
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
}

// Logging in again after a refused login asks for the records again, and the figures come for the new login.
TEST(PaidRecordsJourney, ALoginAfterARefusalBringsTheRecords) {
    App app;
    app.launch();
    const QString userId = logIn(app);
    app.addServerBook("100");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("100", true));
    addBoughtRecord(app, userId, "100", {.beanHundredths = 9600, .couponHundredths = 50, .chapters = 12});
    // Planted without kAlways, the refusal serves a single request. The next one reaches the
    // server's real records, which is why the price can appear after the login.
    app.server.replyJson(kBuyRecords, {{"state", 304}});
    app.server.clearReceived();

    openAutoBuyPage(app);
    ASSERT_TRUE(ui::waitForView("login.button"));
    ui::settle();
    // The tap puts the focus in the field and the empty text clears what it may already hold, so
    // typing leaves exactly the registered phone number and password.
    for (const auto& [field, value] : {std::pair{"login.userName", kPhone}, std::pair{"login.password", kPassword}}) {
        ui::tap(field);
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
    // Both halves are needed: the login screen has to be gone from the top, and the figures have
    // to come from the second request.
    ASSERT_EVENTUALLY(app.topScreen<PLVAutoBuySetViewController>() && showsPrice("96.0"));
    // Leaves time for a surplus request to turn up before the exact count below.
    step(5s);
    settle();
    EXPECT_EQ(app.server.count(kBuyRecords), 2) << "once refused, once for the login";
    EXPECT_TRUE(app.topScreen<PLVAutoBuySetViewController>());
}

// A hostile answer to the records leaves the loading notice gone, says what the page says, keeps the book listed, and
// the next visit shows the records.
class HostileBuyRecords : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileBuyRecords, IsToldKeepsTheBooksAndTheNextVisitShowsTheRecords) {
    App app;
    app.launch();
    app.addServerBook("100");
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("100", true));
    // There is no logIn in this test, so the record goes to 9001, the user the app runs as here.
    // Under another id the healed server would have no figures to show.
    addBoughtRecord(app, "9001", "100", {.beanHundredths = 9600, .couponHundredths = 50, .chapters = 12});

    GetParam().fault.inflict(app.server, kBuyRecords, 1);
    ASSERT_TRUE(openAutoBuyPage(app));
    // Without this wait, the check that the loading notice is gone could pass before the request
    // was even made.
    ASSERT_EVENTUALLY(app.server.count(kBuyRecords) == 1);
    // A row with no messages has nothing to be read on screen, so the end of the loading notice is
    // waited for instead.
    if (GetParam().told.isEmpty())
        ASSERT_EVENTUALLY(!ui::isShown(localized("StringToastLoading")));
    else
        EXPECT_TRUE(hostile::isTold(GetParam())) << GetParam().told.join(", ").toStdString();
    step(3s);
    settle();
    EXPECT_FALSE(ui::isShown(localized("StringToastLoading"))) << "the loading notice does not stay";
    EXPECT_TRUE(ui::isShown("autoBuy.close")) << "the book stays listed";
    // Shows that the fault really kept the records back, which gives the figures after the healing
    // their meaning.
    EXPECT_FALSE(showsPrice("96.0"));

    hostile::heal(app.server, kBuyRecords);
    ASSERT_TRUE(ui::tap("navbar.left"));
    settle();
    // The settings screen is still underneath, so its row is tapped directly; openAutoBuyPage
    // would start over from the Mine tab.
    ASSERT_TRUE(ui::tap(localized("StringMoreTabAutomaticBuySet")));
    EXPECT_EVENTUALLY(showsPrice("96.0"));
}

// A row pairs a fault with the localization keys of the messages expected for it. An empty list
// sends the test down its other branch, where no message is demanded.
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
    // The 1000 hundredths are the 10.0 looked for on the bill later, and chapter id 1003 gives the
    // chapters page its element #chapter-1003.
    addBoughtRecord(app, userId, "100", {.beanHundredths = 1000, .chapters = 1, .chapterIds = {"1003"}});

    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.bought"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseBooksViewController>());
    auto* books = app.topScreen<PLVPurchaseBooksViewController>();
    // With the sale on and no partner books, the address says pelio_disable=0 and leaves
    // migu_enable out. The test of the free version below checks the opposite case.
    EXPECT_TRUE(books->urlString().contains("pelio_disable=0"));
    EXPECT_FALSE(books->urlString().contains("migu_enable"));
    EXPECT_TRUE(books->urlString().contains("user_id=" + userId));
    ASSERT_TRUE(page::waitFor("#bought-100"));
    page::screenshot("bought_books");

    // The page's script names the book and a title; a title or id that is missing opens nothing.
    page::call("openAppPurchasedChapter", {{"bookId", "123"}});
    ui::settle();
    // Comparing the pointer shows that the same page is still on top, not merely a page of the
    // same type.
    EXPECT_EQ(app.topScreen(), books);
    page::call("openAppPurchasedChapter", {{"bookId", "123"}, {"title", "第三本"}});
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseChaptersViewController>());
    auto* chapters = app.topScreen<PLVPurchaseChaptersViewController>();
    // Book 123 was never bought in this test, so the address can only follow from the id the
    // script passed.
    EXPECT_TRUE(chapters->urlString().endsWith("#!/bid/123"));
    EXPECT_TRUE(ui::isShown("第三本"));
    ui::tap("web.back");
    ui::settle();

    ASSERT_TRUE(page::tap("#bought-100"));
    ASSERT_EVENTUALLY(app.topScreen<PLVPurchaseChaptersViewController>());
    EXPECT_EQ(app.topScreen<PLVPurchaseChaptersViewController>()->bookid(), "100");
    // The chapter goes by its title, and the count by its number.
    ASSERT_TRUE(page::waitFor("#chapter-1003"));
    // The expected title is read from the server's library, so the test keeps no copy that could
    // drift from it.
    const QString chapterTitle = app.server.site()->library().find("100")->chapter("1003")->name;
    EXPECT_EQ(page::evaluate("document.querySelector('#chapter-1003').textContent").toString(), chapterTitle);
    page::screenshot("bought_chapters");
    // Coming back onto the chapters from a screen above loads them again.
    auto* shownChapters = app.topScreen<PLVPurchaseChaptersViewController>();
    // Taken before the other screen goes on top, so that the return has to add exactly one load to
    // it.
    const int chapterLoads = app.server.count("/user/boughtchapters");
    shownChapters->navigationController()->pushViewController(new PLVUIViewController, false);
    ui::settle();
    shownChapters->navigationController()->popViewController(false);
    ASSERT_EVENTUALLY(app.server.count("/user/boughtchapters") == chapterLoads + 1);
    // Waits until the reloaded page has its content before leaving it.
    ASSERT_TRUE(page::waitFor("#chapter-1003"));
    ui::tap("web.back");
    ui::settle();
    ui::tap("web.back");
    ui::settle();

    ASSERT_TRUE(ui::tap("mine.records"));
    ASSERT_EVENTUALLY(app.topScreen<PLVBillingRecordsViewController>());
    EXPECT_TRUE(app.topScreen<PLVBillingRecordsViewController>()->urlString().contains("pelio_disable=0"));
    ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('10.0')"));
    page::screenshot("billing_records");

    // With a screen over it, a login screen closed without a login takes the bill away and leaves that screen.
    auto* bill = app.topScreen<PLVBillingRecordsViewController>();
    // Fetched while the bill is still on the stack. Once the login screen closes, the bill may be
    // gone, so from there on its pointer is compared and never dereferenced.
    NavigationController* navigation = bill->navigationController();
    auto* above = new PLVUIViewController;
    navigation->pushViewController(above, false);
    ui::settle();
    PLVUserManager::sharedInstance().showLoginView(PLVUserLoginVCShowType::Present, nullptr);
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::tap("navbar.left");
    ui::settle();
    EXPECT_EQ(app.topScreen(), above);
    EXPECT_FALSE(navigation->viewControllers().contains(bill));
}

// A version that sells nothing asks the pages to hide the sale, and partner books bring the reader's partner sign-in.
TEST(PaidRecordsJourney, TheBoughtBooksAddressTellsAFreeVersionAndCarriesThePartnerSignIn) {
    App app;
    app.server.deliverSwitch("ischarge", false);
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
    // The partner token comes some time after the launch, and the expected address below is built
    // from it.
    ASSERT_EVENTUALLY(!PLVMiguToken::current().isEmpty());
    // The page is never shown; building the object is enough to ask for its address.
    const PLVPurchaseBooksViewController books;
    const QString url = books.getUrlString();
    // endsWith pins the order as well as the values: first the sale flag, then the partner flag,
    // then the reader's partner session.
    EXPECT_TRUE(
        url.endsWith("&pelio_disable=1&migu_enable=1&" + *PLVMiguUtil::staticUserSessionURL(PLVMiguToken::current())))
        << url.toStdString();
    // endsWith would not notice an earlier copy of the flag in the address; the count does.
    EXPECT_EQ(url.count("pelio_disable="), 1);
}

TEST(PaidRecordsJourney, InEnglishTheBoughtPagesCountOneChapterInTheSingular) {
    setLanguage(Language::English);
    App app;
    app.launch();
    const QString userId = logIn(app);
    // A single chapter, so the page must say "1 chapter"; the 1000 hundredths give the 10.0 beans
    // in the same sentence.
    addBoughtRecord(app, userId, "100", {.beanHundredths = 1000, .chapters = 1, .chapterIds = {"1003"}});
    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.bought"));
    ASSERT_TRUE(page::waitFor("#bought-100"));
    EXPECT_TRUE(page::evaluate("document.querySelector('#bought-100').textContent")
                    .toString()
                    .contains("1 chapter bought for 10.0 beans"));
    page::screenshot("bought_books-en");
    ASSERT_TRUE(page::tap("#bought-100"));
    ASSERT_TRUE(page::waitFor("#chapter-1003"));
    EXPECT_TRUE(page::evaluate("document.body.textContent").toString().contains("1 chapter bought"));
    page::screenshot("bought_chapters-en");
}

// Every way of paying and spending leaves its line on the bill, latest first, worded in the app's language.
class BillingRecords : public testing::TestWithParam<Language> {};

// Entries are seeded oldest first and expected in reverse, so the recharge made first is the last
// row and the sign-in prize is the first.
TEST_P(BillingRecords, ListTheRechargesAndTheSpendingLatestFirst) {
    const bool english = GetParam() == Language::English;
    setLanguage(GetParam());
    App app;
    app.launch();
    const QString userId = logIn(app);
    server::Site& site = *app.server.site();
    // The order gives 120000 hundredths, shown as +1200.0 beans for ¥12.00, but it has to be
    // reported as paid before it counts.
    const QString order = site.payments().createOutsideOrder(userId, "12", 120000, "tolvex");
    ASSERT_TRUE(site.payments().reportOutsidePayment(order));
    // One month costs 1200.0 beans, the same amount the recharge brought, so the purchase has to
    // follow the recharge.
    ASSERT_EQ(server::buyPackageWithBeans(site, userId, 1, false, Clock::secondsSinceEpoch()).first, 200);
    server::addBuyRecord(site.store(), userId, "300",
                         {.beanHundredths = 2000, .chapters = 2, .chapterIds = {"3004", "3005"}});
    // The partner's side knows the reader by an id of its own. The credit of 500 is shown as 5.00
    // vouchers.
    const QString partnerUser = site.partner().partnerUserOf(userId);
    ASSERT_TRUE(site.partner().credit("P1", partnerUser, 500));
    ASSERT_TRUE(site.partner().buy(partnerUser, "m100", "1002", 1));
    // Beans given with a package, and a prize of the sign-in game.
    server::addBillingEntry(site.store(), userId,
                            {.kind = server::BillingEntry::Kind::Gift, .beanHundredths = 5000, .months = 3});
    // Without months the gift is worded as a sign-in prize; the entry above, with 3 months, is
    // worded as a membership gift.
    server::addBillingEntry(site.store(), userId, {.kind = server::BillingEntry::Kind::Gift, .beanHundredths = 3000});
    // Another reader's spending is not on this bill.
    server::addBuyRecord(site.store(), "someone-else", "300", {.beanHundredths = 700, .chapters = 1});

    app.tapTab(RootTab::Mine);
    ASSERT_TRUE(ui::tap("mine.records"));
    ASSERT_EVENTUALLY(app.topScreen<PLVBillingRecordsViewController>());
    ASSERT_TRUE(page::waitFor(".row"));
    // The rows are joined by line breaks so that they cross from the page as one string, and are
    // split again here.
    const QStringList rows =
        page::evaluate("[...document.querySelectorAll('.row')].map(row => row.textContent).join('\\n')")
            .toString()
            .split('\n');
    // Recharge, month, chapters, partner recharge, partner purchase and two gifts make seven; the
    // other reader's purchase would be an eighth.
    ASSERT_EQ(rows.size(), 7) << rows.join('\n').toStdString();
    const QString book = site.library().find("300")->forReader(english).name;
    // Two texts belong to a row, the title and then the amount, beginning with the latest entry.
    const QStringList expected = english ? QStringList{"Sign-in prize",
                                                       "+30.0 beans",
                                                       "Membership, 3 months · Gift",
                                                       "+50.0 beans",
                                                       "Partner · 1 chapter of 云间书",
                                                       "−0.12 partner vouchers",
                                                       "Partner · Recharge",
                                                       "+5.00 partner vouchers · ¥5.00",
                                                       "2 chapters of " + book,
                                                       "−20.0 beans",
                                                       "Membership, 1 month",
                                                       "−1200.0 beans",
                                                       "Tolvex recharge",
                                                       "+1200.0 beans · ¥12.00"}
                                         : QStringList{"签到奖励",
                                                       "+30.0书豆",
                                                       "包月 3 个月 · 赠送",
                                                       "+50.0书豆",
                                                       "合作平台 · 购买《云间书》1 章",
                                                       "−0.12书券",
                                                       "合作平台 · 充值",
                                                       "+5.00书券 · 5.00 元",
                                                       "购买《" + book + "》2 章",
                                                       "−20.0书豆",
                                                       "包月 1 个月",
                                                       "−1200.0书豆",
                                                       "Tolvex 充值",
                                                       "+1200.0书豆 · 12.00 元"};
    // Assigns each expected text to its row: texts 0 and 1 belong to row 0, texts 4 and 5 to row
    // 2. A text found in the wrong row fails, so the order is checked too.
    const QList<int> rowOf{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(rows[rowOf[i]].contains(expected[i]))
            << rows[rowOf[i]].toStdString() << " / " << expected[i].toStdString();
    page::screenshot(english ? "billing_records-en" : "billing_records-zh");
}

INSTANTIATE_TEST_SUITE_P(Languages, BillingRecords, testing::Values(Language::Chinese, Language::English));

TEST(PaidRecordsJourney, TheCouponTileOpensTheReadersCouponsWhichFollowTheLogin) {
    App app;
    app.launch();
    const QString userId = logIn(app);
    // The coupon is worth 12.5, which is the text looked for on the page, and it expires 30 days
    // of 86400 seconds from now.
    server::Coupons(app.server.site()->store()).give(userId, 7, 12.5, Clock::secondsSinceEpoch() + 30 * 86400);

    app.tapTab(RootTab::Mine);
    // The tile counts the coupon that the reader holds.
    PLVUserManager::sharedInstance().wallet().updateBalance();
    // The label is looked up first because it may not be there yet while the condition is being
    // polled.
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
    // The coupon page stays open during this login. The same object has to take the new user's id
    // into its address, and the first reader's 12.5 has to vanish.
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
        // Seeded together with the coupon, so that one helper serves all three pages: 10.0 beans
        // for the bought books and the bill, 12.5 for the coupons.
        addBoughtRecord(app, userId, "100", {.beanHundredths = 1000, .chapters = 1});
        server::Coupons(app.server.site()->store()).give(userId, 7, 12.5, Clock::secondsSinceEpoch() + 30 * 86400);
        app.tapTab(RootTab::Mine);
        // Set before the tile is tapped, so that the page's first request already meets the fault.
        GetParam().fault.inflict(app.server, path, 1);
        ASSERT_TRUE(ui::tap(tile));
        // The page's own wait runs on the engine's clock, which is the real one.
        ASSERT_TRUE(page::waitUntil("document.body.textContent.includes('加载失败')"));
        EXPECT_FALSE(page::evaluate("document.body.textContent.includes('" + shows + "')").toBool());
        // The server has to be sound before the retry button is tapped, because the retry is
        // expected to succeed at once.
        hostile::heal(app.server, path);
        EXPECT_FALSE(ui::isShown(localized("StringToastLoading")));
        page::screenshot("records-data-failed");

        ASSERT_TRUE(page::tap("button.pill"));
        EXPECT_TRUE(page::waitUntil("document.body.textContent.includes('" + shows + "')"));
        // One request failed and one was the retry, so the page neither repeated the request by
        // itself nor sent the retry twice.
        EXPECT_EQ(app.server.count(path), 2);
    }

    // gtest builds a new fixture for each test and parameter, so no fault or count carries over
    // from one run to the next.
    App app;
};

TEST_P(HostileRecordsData, OnTheBoughtBooks) {
    openThroughTheFault("/user/data/purchases", "mine.bought", "10.0");
}

TEST_P(HostileRecordsData, OnTheBilling) {
    openThroughTheFault("/user/data/billing", "mine.records", "10.0");
}

TEST_P(HostileRecordsData, OnTheCoupons) {
    openThroughTheFault("/user/data/coupons", "pocket.coupons", "12.5");
}

// These rows name no messages, since the failure is read from the page's own text and not from a
// notice of the app.
INSTANTIATE_TEST_SUITE_P(Faults, HostileRecordsData,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace pelio::test
