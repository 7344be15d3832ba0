#include "CommonLibs/Partner/PLVMiguUtil.h"
#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Platform/System/Device.h"
#include "support/AppPages.h"
#include "support/AppReader.h"

// Recharging the partner platform from a partner book's purchase panel in the reader.
namespace pelio::test::reading {
namespace {

// The partner button's own words, the same in every language.
const QString kPartnerRechargeTitle = QStringLiteral("充值");

QString partnerUser(App& app) {
    return app.server.site()->partner().partnerUserOf("9001");
}

// Launches with the partner's books, puts a partner book on the shelf and opens the purchase panel on its paid
// chapter 1002, with 11 beans at the partner.
void openPartnerPanel(App& app) {
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
    app.server.site()->partner().setBalance(partnerUser(app), 11);
    const BookPtr added = MiguBook::fromWebPage(
        {{"bookId", "5001"}, {"type", "migu"}, {"externalbid", "m100"}, {"status", "1"}, {"bookName", "云间书"}});
    ASSERT_EQ(PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(added), AddBookResult::Added);
    open(app, PLVBookMarkDataManager::sharedInstance().bookModelByID("5001"));
    for (qint64 index = 0; const ChapterItemPtr chapter = hub().chapterByIndex(index); ++index) {
        if (chapter->chapterID == 1002) {
            ASSERT_TRUE(reader().gotoChapter(chapter));
            break;
        }
    }
    ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->chapterID == 1002);
    waitForPage();
    settle();
    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
}

TEST(PartnerReaderRechargeJourney, AShortBalanceRechargesInTheReaderAndTheChapterOpensAgain) {
    App app;
    openPartnerPanel(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(ui::isShown(kPartnerRechargeTitle));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("migu.recharge.panel"));
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));
    const QString session = PLVMiguUtil::staticUserSessionURL(PLVMiguToken::current()).value_or("none");
    EXPECT_TRUE(page::current()->url().toString(QUrl::FullyEncoded).endsWith("/r/p/choosemoney.jsp?vt=3&" + session));
    step(1s);
    settle();
    ui::screenshot("partner-reader-recharge");

    const auto chapterPages = [&app] {
        return app.server.count("/iosapi/chaptermigu/content") + app.server.count("/r/m100/1002/index.htm");
    };
    const int pagesBefore = chapterPages();
    page::tap("#pay_bj_lt");
    ASSERT_TRUE(page::waitFor("#pay"));
    page::tap("#pay");
    ASSERT_EVENTUALLY(app.server.count("/r/p/paysubmit") == 1);
    step(600ms);
    settle();
    EXPECT_EVENTUALLY(!ui::isShown("migu.recharge.panel"));
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 511);
    EXPECT_EQ(app.server.count("/r/a/tpr"), 0);
    // The chapter is asked for again, and now offers itself for the new balance.
    EXPECT_EVENTUALLY(chapterPages() > pagesBefore);
    EXPECT_EQ(app.server.count("/r/u/purchase"), 0) << "a recharge buys nothing by itself";
}

// The amounts page does not come: the panel offers to try again, and closing it goes back to the purchase. On the
// smallest phone, where the panel is lowest.
TEST(PartnerReaderRechargeJourney, AnAmountsPageThatFailsOffersRetryAndClosingGoesBackToThePurchase) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    openPartnerPanel(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    app.server.script("/r/p/choosemoney.jsp", {.response = server::Response::html("<p>x</p>"), .cutAfter = 0});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("migu.recharge.panel"));
    ASSERT_TRUE(app.shows("StringRetry"));
    step(1s);
    settle();
    ui::screenshot("partner-reader-recharge-failed");
    EXPECT_LE(ui::find(localized("StringRetry"))->screenFrame().bottom(), 568) << "the button fits the panel";
    ASSERT_TRUE(ui::tap(localized("StringRetry")));
    ASSERT_TRUE(page::waitFor("#pay_bj_lt"));

    const int chapterAsked = app.server.count("/r/m100/1002/index.htm");
    ASSERT_TRUE(ui::tap("panelBack"));
    EXPECT_EVENTUALLY(!ui::isShown("migu.recharge.panel"));
    EXPECT_EVENTUALLY(app.server.count("/r/m100/1002/index.htm") > chapterAsked);
    waitForPage();
    settle();
    // The chapter comes back with its purchase panel, which takes the next tap.
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    EXPECT_TRUE(ui::isReachable(ui::find("purchase.buy")));
    EXPECT_EQ(app.server.count("/r/p/paysubmit"), 0);
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 11);
}

// When the app asks the server for the ways to recharge, a partner book's reader is logged in first and recharges at
// the partner only while the server lets this user pay there; otherwise the panel stays and says why.
TEST(PartnerReaderRechargeJourney, TheServersListDecidesWhetherThePartnerPanelOpens) {
    App app;
    app.server.deliverSwitch("isRelease", true);
    openPartnerPanel(app);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString methods = "/api/ios/info";
    const int asked = app.server.count(methods);

    app.server.script(
        methods,
        {.response = app.server.site()->protocol().withScrambledData(
             {{"status", 200}, {"message", ""}, {"data", QJsonObject{{"payModes", QJsonArray{}}, {"miguPay", 0}}}})});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringPruchaseGetRechargeMethodSelectErr"));
    step(3s);
    settle();
    EXPECT_EQ(app.server.count(methods), asked + 1);
    EXPECT_FALSE(ui::isShown("migu.recharge.panel"));
    EXPECT_TRUE(ui::isShown("partner.panel")) << "the purchase stays as it was";
    EXPECT_TRUE(app.analyticsEvents(70018).isEmpty());

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("migu.recharge.panel"));
    EXPECT_EQ(app.server.count(methods), asked + 2);
    EXPECT_EQ(app.analyticsEvents(70018).size(), 1);
}

} // namespace
} // namespace pelio::test::reading
