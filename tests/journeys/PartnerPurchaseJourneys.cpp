#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Partner/PartnerRequests.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Account/AccountNotifications.h"
#include "Modules/Partner/PLVMiguDataManager.h"
#include "Modules/Partner/View/PLVMiguBuyViewController.h"
#include "Modules/Partner/View/PLVVerifyCodeView.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/Device.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Pages/EKOReadPageNormalViewController.h"
#include "Reader/Pages/PagePurchase.h"
#include "Reader/Root/ReaderPurchases.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "server/Partner.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"
#include "support/AppReader.h"

namespace pelio::test::reading {
namespace {

// The partner button's own words, the same in every language.
const QString kPartnerBuyTitle = QStringLiteral("购买");
const QString kPartnerRechargeTitle = QStringLiteral("充值");

constexpr auto kOrder = "/r/u/purchase";

// The partner stand-in's user of the app's first activation.
QString partnerUser(App& app) {
    return app.server.site()->partner().partnerUserOf("9001");
}

void launchWithPartner(App& app) {
    app.server.deliverSwitch("enableMiguBook", true);
    app.server.deliverSwitch("miguServerLink", true);
    app.launch();
}

// A partner book as a store page adds it, opened once the partner has said how it sells it.
BookPtr openPartnerBook(App& app, const QString& bookId, const QString& partnerId) {
    const BookPtr added = MiguBook::fromWebPage(
        {{"bookId", bookId}, {"type", "migu"}, {"externalbid", partnerId}, {"status", "1"}, {"bookName", partnerId}});
    EXPECT_EQ(PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(added), AddBookResult::Added);
    const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID(bookId);
    open(app, book);
    EXPECT_EVENTUALLY(book->payMode != PayMode::Free);
    return book;
}

void jumpTo(const QString& cid) {
    for (qint64 index = 0; const ChapterItemPtr chapter = hub().chapterByIndex(index); ++index) {
        if (chapter->chapterID == cid.toLongLong()) {
            ASSERT_TRUE(reader().gotoChapter(chapter));
            ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->chapterID == cid.toLongLong());
            waitForPage();
            settle();
            return;
        }
    }
    FAIL() << "no chapter " << cid.toStdString();
}

PLVMiguBuyViewController* panel() {
    return dynamic_cast<PLVMiguBuyViewController*>(reader().purchases().purchaseManager().buyViewController());
}

QString textOf(const QString& name) {
    const auto* label = dynamic_cast<Label*>(ui::find(name));
    return label ? label->text() : QString();
}

// Opens the panel from the page's buy button.
void openPanel() {
    ASSERT_TRUE(ui::waitForView("page.buy"));
    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
}

bool showsWholeChapter(const QString& words = "推开了那扇门") {
    return hub().readingChapter && !hub().readingChapter->previewMode && pageText().contains(words);
}

void setPartnerBalance(App& app, qint64 hundredths) {
    auto site = app.server.site();
    site->partner().setBalance(site->partner().partnerUserOf("9001"), hundredths);
}

// What reaches the statistics server once the app has gone to the background.
} // namespace

// Buys the partner's book m200 whole through its picture question, with the second answer, from its first chapter.
BookPtr buyTheWholeBookThroughItsQuestion(App& app) {
    BookPtr book = openPartnerBook(app, "5002", "m200");
    EXPECT_EVENTUALLY(hub().readingChapter && hub().readingChapter->previewMode);
    waitForPage();
    openPanel();
    EXPECT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(ui::waitForView("partner.question"));
    EXPECT_EVENTUALLY(panel()->verifyCodeView()->loadStatus() == PLVPicLoadStatus::Success);
    EXPECT_TRUE(ui::tap("partner.question.answer2"));
    EXPECT_TRUE(ui::tap("购买"));
    EXPECT_EVENTUALLY(showsWholeChapter("渡口的灯亮了一夜"));
    return book;
}

TEST(PartnerPurchaseJourney, AChapterIsBoughtOnceThroughItsOrderLinkAndThenTenFromTheNext) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    jumpTo("1002");
    ASSERT_TRUE(hub().readingChapter->previewMode);
    app.server.clearReceived();

    openPanel();
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->contentHeight(), PLVMiguBuyViewController::kChapterHeight);
    EXPECT_EQ(textOf("purchase.chapterPrice"), "0.12 书券");
    EXPECT_EQ(textOf("purchase.balance"), "5.00书券");
    EXPECT_TRUE(textOf("purchase.total").endsWith("0.12 书券"));
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle));
    ui::screenshot("partner-panel-chapter");

    // Without buying by itself, so that the next chapter waits for a tap.
    ASSERT_TRUE(ui::tap("purchase.autoBuy"));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    settle();
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("cid"), "1002");
    EXPECT_EQ(app.server.last(kOrder).param("n"), "1");
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1002"));
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 500 - 12);
    EXPECT_FALSE(ui::isShown("partner.panel"));
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("5001"), BookAutoBuyStatus::Off);
    const QList<QJsonObject> spent = app.analyticsEvents(100001);
    ASSERT_EQ(spent.size(), 1);
    EXPECT_EQ(spent[0]["counter"], "12");
    EXPECT_EQ(spent[0]["attributes"].toObject()["bookID"], "5001");

    // The next chapter: the row leads to the sizes, and ten are bought from it.
    jumpTo("1003");
    app.server.clearReceived();
    openPanel();
    EXPECT_TRUE(ui::isShown("purchase.chapterArrow"));
    EXPECT_FALSE(reader().purchases().purchaseManager().getBookCoverImageView()->image().isNull())
        << "the next panel shows the cover too";
    ASSERT_TRUE(ui::tap("partner.chapterRow"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    step(1s);
    ui::screenshot("partner-batch-sizes");
    ASSERT_TRUE(ui::tap("batch.row1"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    EXPECT_EQ(textOf("purchase.chapterPrice"), "1.20 书券");
    ui::screenshot("partner-panel-ten");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("n"), "10");
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1012"));
    // The book's cover page tells the chapters bought from the one still for sale.
    port<Navigator>().GotoBookCoverWithBid("5001", false);
    ASSERT_TRUE(page::waitFor("#chapter-1005"));
    EXPECT_EQ(page::evaluate("[...document.querySelectorAll('.chapter')].map(row => row.querySelector('.tag')"
                             "?.textContent ?? '').join(',')")
                  .toString(),
              ",已购买,已购买,已购买,已购买");
    port<Navigator>().mainNavViewController()->popViewController(false);
    const QString statistics = app.uploadedStatistics();
    EXPECT_EQ(statistics.count("\"ios_clk_mreader_dobuy10\""), 1);
    EXPECT_EQ(statistics.count("\"ios_clk_mreader_changeautobuy\""), 1) << "stored once, with the first purchase";
}

TEST(PartnerPurchaseJourney, AWholeBookAsksItsPictureQuestionAndSendsTheChosenAnswerOnce) {
    App app;
    launchWithPartner(app);
    app.server.site()->partner().missingPictures = {"/r/v/m200/a3.png"};
    openPartnerBook(app, "5002", "m200");
    ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->previewMode);
    waitForPage();

    openPanel();
    EXPECT_EQ(panel()->contentHeight(), PLVMiguBuyViewController::kWholeBookHeight);
    EXPECT_EQ(textOf("purchase.chapterCount"), localized("StringPurchaseTheWholeBook"));
    EXPECT_EQ(textOf("purchase.chapterPrice"), "3.00 书券");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("partner.question"));
    PLVVerifyCodeView* question = panel()->verifyCodeView();
    ASSERT_TRUE(question);
    ASSERT_EQ(question->answerButtons().size(), 4);
    EXPECT_EQ(question->width(), 335);
    EXPECT_EQ(question->answerButtons()[0]->x(), 90) << "four answers centred";
    EXPECT_EQ(question->answerButtons()[3]->x(), 210);

    // One answer picture is missing: the sheet offers to load them all again, which then succeeds.
    ASSERT_EVENTUALLY(question->loadStatus() == PLVPicLoadStatus::Error);
    EXPECT_TRUE(ui::isShown("加载失败，点此刷新"));
    ui::screenshot("partner-question-failed");
    app.server.site()->partner().missingPictures.clear();
    const int questionsAsked = app.server.count("/r/v/m200/q.png");
    ASSERT_TRUE(ui::tap("partner.question.sheet"));
    ASSERT_EVENTUALLY(question->loadStatus() == PLVPicLoadStatus::Success);
    EXPECT_EQ(question->successCount(), 5);
    EXPECT_EQ(app.server.count("/r/v/m200/q.png"), questionsAsked + 1) << "the question is fetched anew";
    // The partner's session goes with the question, which it decides, and not with the answers, kept for everyone.
    EXPECT_FALSE(app.server.last("/r/v/m200/q.png").headers.value("cookie").isEmpty());
    EXPECT_TRUE(app.server.last("/r/v/m200/a1.png").headers.value("cookie").isEmpty());
    EXPECT_FALSE(ui::isShown("partner.question.sheet"));
    for (PLVAnswerButton* answer : question->answerButtons())
        EXPECT_TRUE(ui::isShown(answer->coverView())) << "every answer is veiled";
    ui::screenshot("partner-question");

    // Buying without a choice only asks for one.
    ASSERT_TRUE(ui::tap("购买"));
    EXPECT_TRUE(ui::waitForView("请选择答案"));
    EXPECT_TRUE(ui::isShown("partner.question"));
    EXPECT_EQ(app.server.count("/r/u/answer"), 0);

    ASSERT_TRUE(ui::tap("partner.question.answer2"));
    EXPECT_FALSE(ui::isShown(question->answerButtons()[1]->coverView()));
    EXPECT_TRUE(ui::isShown(question->answerButtons()[0]->coverView()));
    ASSERT_TRUE(ui::tap("购买"));
    ASSERT_EVENTUALLY(showsWholeChapter("渡口的灯亮了一夜"));
    EXPECT_EQ(app.server.count("/r/u/answer"), 1);
    EXPECT_EQ(app.server.last("/r/u/answer").param("a"), "2");
    EXPECT_EQ(app.server.count(kOrder), 0) << "the question takes the place of the order";
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m200", "2003"));
    EXPECT_EVENTUALLY(!ui::isShown("partner.question"));
    EXPECT_FALSE(ui::isShown("partner.panel"));

    // The whole book is bought: the chapters after it open in full at once, with no further order or question.
    step(1s);
    settle();
    for (const QString words : {"长河第2章", "长河第3章"}) {
        turnForward();
        ASSERT_EVENTUALLY(showsWholeChapter(words)) << words.toStdString();
        EXPECT_FALSE(ui::isShown("page.buy"));
    }
    EXPECT_EQ(app.server.count(kOrder), 0);
    EXPECT_EQ(app.server.count("/r/u/answer"), 1);
}

// A partner book bought whole reads on with the server stopped: the chapter read is kept on the phone, and so are
// those after it, which it fetches ahead once it no longer needs buying.
TEST(PartnerPurchaseJourney, AWholeBookBoughtReadsOnWithTheServerStopped) {
    App app;
    launchWithPartner(app);
    const BookPtr book = buyTheWholeBookThroughItsQuestion(app);
    ASSERT_FALSE(testing::Test::HasFailure());
    for (const char* cid : {"2002", "2003", "2004", "2005"})
        ASSERT_EVENTUALLY(PLVMiguDataManager::isChapterStored("5002", cid)) << cid;
    EXPECT_EQ(app.server.count("/r/m200/2005/index.htm"), 1) << "each is asked once";

    reader().goToBookShelf();
    ASSERT_EVENTUALLY(!reader().isShowing());
    step(1s);
    settle();
    app.server.stop();
    open(app, book);
    ASSERT_EVENTUALLY(showsWholeChapter("长河第1章"));
    for (const QString words : {"长河第2章", "长河第3章", "长河第4章", "长河第5章"}) {
        turnForward();
        ASSERT_EVENTUALLY(showsWholeChapter(words)) << words.toStdString();
        EXPECT_FALSE(ui::isShown("page.buy"));
    }
    ui::screenshot("partner-whole-offline");
}

// And after the app has been closed: the book, its catalogue and its chapters come from the phone.
TEST(PartnerPurchaseJourney, AWholeBookBoughtReadsOnAfterARestartWithoutTheServer) {
    launches({[] {
                  App app;
                  launchWithPartner(app);
                  buyTheWholeBookThroughItsQuestion(app);
                  ASSERT_FALSE(testing::Test::HasFailure());
                  ASSERT_EVENTUALLY(PLVMiguDataManager::isChapterStored("5002", "2005"));
                  step(2s);
                  settle();
                  LifeCycle::terminate();
              },
              [] {
                  App app;
                  app.server.stop();
                  app.launch({.userId = {}});
                  const BookPtr book = PLVBookMarkDataManager::sharedInstance().bookModelByID("5002");
                  ASSERT_TRUE(book);
                  open(app, book);
                  ASSERT_EVENTUALLY(showsWholeChapter("长河第1章"));
                  for (const QString words : {"长河第2章", "长河第3章", "长河第4章", "长河第5章"}) {
                      turnForward();
                      ASSERT_EVENTUALLY(showsWholeChapter(words)) << words.toStdString();
                  }
              }});
}

TEST(PartnerPurchaseJourney, AWholeBookWithoutAQuestionIsOrderedWholeAndKeepsItsSwitch) {
    App app;
    launchWithPartner(app);
    // This time the partner puts up no question: the order link buys the whole book.
    app.server.script("/r/m200/2001/index.htm", {.response = [&] {
                          server::Response page =
                              server::Response::json({{"showName", "长河"},
                                                      {"orderMsg", "订购全本"},
                                                      {"orderUrl", "/r/u/purchase?bid=m200&cid=2001&n=0"},
                                                      {"chargeUrl", "/r/p/choosemoney.jsp"},
                                                      {"marketPrice", "3.00"}});
                          page.headers.insert("Set-Cookie", "psession=" + PLVMiguToken::current() + "; Path=/");
                          return page;
                      }()});
    openPartnerBook(app, "5002", "m200");
    ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->previewMode);
    waitForPage();

    openPanel();
    EXPECT_EQ(panel()->contentHeight(), PLVMiguBuyViewController::kWholeBookHeight);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter("渡口的灯亮了一夜"));
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("n"), "0");
    EXPECT_EQ(app.server.count("/r/u/answer"), 0);
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("5002"), BookAutoBuyStatus::On)
        << "the switch is kept for a book bought whole too";
}

// Our server may give the balance as a number or as a text with the unit after it; either is the balance, and the
// partner is not asked again for it.
TEST(PartnerPurchaseJourney, TheBalanceIsReadAsANumberOrAText) {
    App app;
    launchWithPartner(app);
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    ASSERT_EVENTUALLY(wallet.miGubalance() == 5.0);
    for (const auto& [sent, balance] : {std::pair<QJsonValue, double>{7.5, 7.5}, {"12.50书券", 12.5}}) {
        app.server.clearReceived();
        app.server.replyJson("/iosapi/tivlar/space", {{"ticketBalance", sent}});
        std::optional<bool> fetched;
        wallet.getMIGuBalance(nullptr, [&](bool ok) { fetched = ok; });
        ASSERT_EVENTUALLY(fetched.has_value());
        EXPECT_TRUE(*fetched);
        EXPECT_EQ(wallet.miGubalance(), balance);
        EXPECT_EQ(app.server.count("/r/p/myspacedata.jsp"), 0);
    }
}

// A partner token lasts two hours. Once it has run out, both roads refuse it: a new one is asked for, once, and the
// balance comes with it; when no new one comes, the balance stays as it was and the answer is a failure.
TEST(PartnerPurchaseJourney, ARefusedTokenIsRenewedOnceAndTheBalanceComesWithTheNewOne) {
    App app;
    launchWithPartner(app);
    UserWallet& wallet = PLVUserManager::sharedInstance().wallet();
    ASSERT_EVENTUALLY(wallet.miGubalance() == 5.0);
    const QString firstToken = PLVMiguToken::current();
    ASSERT_FALSE(firstToken.isEmpty());
    step(std::chrono::seconds(server::PartnerPlatform::kTokenSeconds) + 1min);
    settle();
    setPartnerBalance(app, 725);

    struct Case {
        const char* name;
        bool tokenComes;
        bool fetched;
        double balance;
    };
    for (const Case& c : {Case{"no token comes", false, false, 5.0}, Case{"a token comes", true, true, 7.25}}) {
        app.server.clearReceived();
        if (!c.tokenComes) {
            app.server.replyJson("/sso/token4sdk", {{"error", "server_error"}});
            app.server.replyJson("/appapi/ppuser/ios/ppuser_app_bind_migu.php", {{"error", "busy"}});
        }
        std::optional<bool> fetched;
        wallet.getMIGuBalance(nullptr, [&](bool ok) { fetched = ok; });
        ASSERT_EVENTUALLY(fetched.has_value()) << c.name;
        step(5s);
        settle();
        EXPECT_EQ(*fetched, c.fetched) << c.name;
        EXPECT_EQ(wallet.miGubalance(), c.balance) << c.name;
        EXPECT_EQ(app.server.count("/sso/token4sdk"), 1) << c.name << ": renewed once, and not again";
        EXPECT_EQ(app.server.count("/iosapi/tivlar/space"), c.tokenComes ? 2 : 1) << c.name;
        EXPECT_EQ(PLVMiguToken::current() != firstToken, c.tokenComes) << c.name;
    }
    EXPECT_EQ(app.server.last("/iosapi/tivlar/space").param("token"), PLVMiguToken::current());
}

TEST(PartnerPurchaseJourney, ShortOfPointsThePanelRechargesOnThePartnersPagesAndTheChapterIsAskedAgain) {
    App app;
    launchWithPartner(app);
    setPartnerBalance(app, 11);
    PLVUserManager::sharedInstance().wallet().getMIGuBalance();
    openPartnerBook(app, "5001", "m100");
    jumpTo("1002");

    openPanel();
    EXPECT_EQ(textOf("purchase.chapterPrice"), "0.12 书券");
    EXPECT_EQ(textOf("purchase.balance"), "0.11书券");
    EXPECT_TRUE(ui::isShown(kPartnerRechargeTitle));
    ui::screenshot("partner-panel-short");
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(::pelio::page::waitFor("#pay_bj_lt"));
    EXPECT_TRUE(::pelio::page::current()->url().toString().contains("/r/p/choosemoney.jsp?vt=3&appkey=pelio"));
    EXPECT_EQ(app.server.count(kOrder), 0);

    ::pelio::page::tap("#pay_bj_lt");
    ASSERT_TRUE(::pelio::page::waitFor("#pay"));
    const int chapterAsked = app.server.count("/r/m100/1002/index.htm");
    ::pelio::page::tap("#pay");
    // The result page ends the recharge, and the chapter is asked for again.
    ASSERT_EVENTUALLY(app.server.count("/r/m100/1002/index.htm") > chapterAsked);
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 11 + 500);

    // The purchase goes on where it was left: the panel opens again over the chapter, and now the balance pays with
    // one more tap.
    waitForPage();
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1002"));
}

TEST(PartnerPurchaseJourney, ADroppedOrderLeavesThePanelAndTheTwentyOnlyOfferBuysThroughItsLink) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5003", "m300");
    reader().getThemeManager().setThemeStyle(EKOThemeManager::kNightStyle);
    jumpTo("3002");
    openPanel();
    ui::screenshot("partner-panel-night");

    // The connection is dropped before the partner has the order.
    app.server.script(kOrder, {.response = server::Response::json({}), .cutAfter = 0});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count(kOrder) == 1);
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("partner.panel"));
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle));
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_FALSE(app.server.site()->partner().hasBought(partnerUser(app), "m300", "3002"));
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("5003"), BookAutoBuyStatus::NotSet);

    // Only the twenty are offered besides the chapter: they are the second size and buy through their own link.
    ASSERT_TRUE(ui::tap("partner.chapterRow"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    step(1s);
    EXPECT_FALSE(ui::isShown("batch.row2"));
    EXPECT_TRUE(ui::isShown("1.40书券"));
    ASSERT_TRUE(ui::tap("batch.row1"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    EXPECT_EQ(textOf("purchase.chapterPrice"), "1.40 书券");
    ui::screenshot("partner-panel-twenty");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter("山路一直向北"));
    EXPECT_EQ(app.server.count(kOrder), 2);
    EXPECT_EQ(app.server.last(kOrder).param("n"), "20");
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m300", "3021"));
}

// Whatever comes back, and whatever is tapped while an order is on its way, one tap sends one order and the panel
// stays usable.
TEST(PartnerPurchaseJourney, BadRepliesAndTapsMeanwhileLeaveOneOrderAndAUsablePanel) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    jumpTo("1002");
    ASSERT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() == 5.0);
    // Both roads to the balance answer nonsense: the panel keeps the balance it knew.
    for (const QString path : {"/iosapi/tivlar/space", "/r/p/myspacedata.jsp"})
        app.server.script(path, {.response = server::Response::bytes("\xff<b>no", "text/html"), .times = 4});
    openPanel();
    EXPECT_EQ(textOf("purchase.balance"), "5.00书券");
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle));

    // The order page fails: the chapter stays unbought, the panel open and ready, the switch unstored.
    app.server.clearReceived();
    app.server.script(kOrder, {.response = server::Response::error(500)});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count(kOrder) == 1);
    // The server has the order; its refusal may still be on its way back to the app.
    ASSERT_TRUE(waitWithoutTime([] { return Activity::isIdle(); }));
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("partner.panel"));
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle));
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_FALSE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1002"));
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("5001"), BookAutoBuyStatus::NotSet);

    // While the next order is on its way, more taps on the button and outside the panel send and close nothing.
    app.server.hold(kOrder);
    const QPointF buy = ui::find("purchase.buy")->screenFrame().center();
    ui::tapAt(buy);
    ASSERT_EVENTUALLY(app.server.count(kOrder) == 2);
    ui::tapAt(buy);
    ui::tapAt(QPointF(screenWidth() / 2, 100));
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("partner.panel"));
    app.server.release(kOrder);
    ASSERT_EVENTUALLY(showsWholeChapter());
    ASSERT_TRUE(waitWithoutTime([] { return Activity::isIdle(); }));
    step(1s);
    EXPECT_EQ(app.server.count(kOrder), 2);
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 500 - 12);
    EXPECT_FALSE(ui::isShown("partner.panel"));
}

// The partner asks for a recharge although the balance the app last heard of would pay: the panel stays, ready, and
// nothing is ordered.
TEST(PartnerPurchaseJourney, APartnerThatAsksForARechargeLeavesThePanelReady) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    ASSERT_EVENTUALLY(PLVUserManager::sharedInstance().wallet().miGubalance() == 5.0);
    setPartnerBalance(app, 5);
    for (const QString path : {"/iosapi/tivlar/space", "/r/p/myspacedata.jsp"})
        app.server.script(path, {.response = server::Response::error(503), .times = 10});
    jumpTo("1002");
    openPanel();
    EXPECT_EQ(textOf("purchase.balance"), "5.00书券");
    ASSERT_TRUE(ui::isShown(kPartnerBuyTitle));
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("partner.panel"));
    EXPECT_TRUE(ui::isReachable(ui::find("purchase.buy")));
    EXPECT_TRUE(ui::isShown(kPartnerBuyTitle)) << "the button leaves its wait";
    EXPECT_EQ(app.server.count(kOrder), 0);
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_FALSE(ui::isShown("migu.recharge.panel"));
}

// A refused answer closes the question and the panel; the chapter is asked again and can be bought again.
TEST(PartnerPurchaseJourney, ARefusedAnswerLeavesTheBookToBuyAgain) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5002", "m200");
    ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->previewMode);
    waitForPage();
    openPanel();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("partner.question"));
    ASSERT_EVENTUALLY(panel()->verifyCodeView()->loadStatus() == PLVPicLoadStatus::Success);
    ASSERT_TRUE(ui::tap("partner.question.answer1"));

    app.server.hold("/r/u/answer");
    app.server.script("/r/u/answer", {.response = server::Response::error(502)});
    const int chapterAsked = app.server.count("/r/m200/2001/index.htm");
    ASSERT_TRUE(ui::tap("购买"));
    ASSERT_EVENTUALLY(app.server.count("/r/u/answer") == 1);
    ui::tapAt(QPointF(screenWidth() / 2, 100));
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("partner.panel")) << "nothing closes while the answer is on its way";
    app.server.release("/r/u/answer");
    ASSERT_EVENTUALLY(!ui::isShown("partner.panel"));
    EXPECT_FALSE(ui::isShown("partner.question"));
    EXPECT_EVENTUALLY(app.server.count("/r/m200/2001/index.htm") > chapterAsked);
    waitForPage();
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_FALSE(app.server.site()->partner().hasBought(partnerUser(app), "m200", "2001"));

    // The book is offered again, with its question; declining it closes everything and sends nothing.
    openPanel();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("partner.question"));
    ASSERT_TRUE(ui::tap("暂时不买了"));
    EXPECT_EVENTUALLY(!ui::isShown("partner.panel"));
    EXPECT_EVENTUALLY(!ui::isShown("partner.question"));
    step(1s);
    EXPECT_TRUE(ui::isReachable(ui::find("page.buy")));
    EXPECT_EQ(app.server.count("/r/u/answer"), 1);
    EXPECT_EQ(app.server.count(kOrder), 0);
}

TEST(PartnerPurchaseJourney, ABookThatBuysByItselfOrdersEachChapterOnceAsItOpens) {
    App app;
    launchWithPartner(app);
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("5001", true));
    openPartnerBook(app, "5001", "m100");
    app.server.clearReceived();

    jumpTo("1002");
    ASSERT_EVENTUALLY(showsWholeChapter());
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("cid"), "1002");
    EXPECT_FALSE(ui::isShown("partner.panel"));

    // An order that gets lost leaves the chapter to be bought by a tap, and is not sent again by itself.
    app.server.script(kOrder, {.response = server::Response::json({}), .cutAfter = 0});
    jumpTo("1003");
    ASSERT_EVENTUALLY(app.server.count(kOrder) == 2);
    step(5s);
    settle();
    EXPECT_EQ(app.server.count(kOrder), 2);
    EXPECT_TRUE(hub().readingChapter->previewMode);
    EXPECT_TRUE(ui::isShown("page.buy"));
    EXPECT_TRUE(ui::isShown("partner.panel")) << "the chapter still to buy opens its purchase panel";
    EXPECT_FALSE(reader().currentReadPageViewController()->purchase().isAutoBuying());
}

// A chapter that the partner also sells by the ten shows the page's batch button, which opens the panel at the first
// of the partner's sizes.
TEST(PartnerPurchaseJourney, ThePagesBatchButtonOpensThePanelAtThePartnersFirstSize) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    jumpTo("1002");
    ASSERT_TRUE(hub().readingChapter->previewMode);
    settle();
    ASSERT_TRUE(ui::isShown("page.batch"));
    ui::screenshot("partner-page-batch");
    ASSERT_TRUE(ui::tap("page.batch"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    EXPECT_EQ(textOf("purchase.chapterPrice"), "1.20 书券");
    EXPECT_EQ(app.server.count(kOrder), 0);
    EXPECT_EQ(app.uploadedStatistics().count("\"ios_clk_mreader_buybat\""), 1);
}

// A partner that wants a recharge before it sells is not sent the order; the chapter's panel opens instead.
TEST(PartnerPurchaseJourney, ABookThatBuysByItselfOpensThePanelWhenThePartnerWantsARecharge) {
    App app;
    launchWithPartner(app);
    ASSERT_TRUE(PLVReaderSetManager::sharedInstance().setAutoBuy("5001", true));
    openPartnerBook(app, "5001", "m100");
    setPartnerBalance(app, 5);
    app.server.clearReceived();

    jumpTo("1002");
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    settle();
    EXPECT_EQ(app.server.count(kOrder), 0);
    EXPECT_TRUE(hub().readingChapter->previewMode);
    step(1s);
    settle();
    EXPECT_TRUE(ui::isReachable(ui::find("purchase.buy")));
}

TEST(PartnerPurchaseJourney, AnExpiredPartnerSessionSignsInAgainAndTheReaderOffersToRetry) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    PLVMiguToken::set("pt-stale");
    const int tokens = app.server.count("/sso/token4sdk");

    jumpTo("1004");
    EXPECT_TRUE(app.shows("StringReadPageFailedToLoadContent"));
    EXPECT_TRUE(app.server.count("/sso/auth") >= 1);
    ASSERT_EVENTUALLY(PLVMiguToken::current() != "pt-stale");
    EXPECT_EQ(app.server.count("/sso/token4sdk"), tokens + 1);
    ui::screenshot("partner-session-expired");

    // With the new token the chapter comes back, to be bought.
    ASSERT_TRUE(ui::tap(localized("StringRetry")));
    EXPECT_TRUE(ui::waitForView("page.buy"));
    EXPECT_TRUE(hub().readingChapter->previewMode);
}

} // namespace pelio::test::reading

namespace pelio::test::reading {
namespace {

// The partner's purchase screens on the narrowest and the common phone, in both languages.
class PartnerPurchaseScreens : public testing::TestWithParam<std::tuple<Language, int>> {
protected:
    void SetUp() override {
        const auto [language, width] = GetParam();
        Device::setProfile({.screenSize = {width, width == 320 ? 568 : width == 375 ? 667 : 736}});
        setLanguage(language);
        suffix = QString("-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh");
    }
    QString suffix;
};

TEST_P(PartnerPurchaseScreens, ThePanelTheSizesAndTheRechargeFitAndBuyOnce) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    jumpTo("1003");
    settle();
    EXPECT_TRUE(ui::isShown("page.batch"));
    ui::screenshot("partner-page" + suffix);
    openPanel();
    ui::screenshot("partner-panel" + suffix);
    ASSERT_TRUE(ui::tap("partner.chapterRow"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    step(1s);
    settle();
    ui::screenshot("partner-sizes" + suffix);
    ASSERT_TRUE(ui::tap("batch.row2"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    ui::screenshot("partner-panel-twenty" + suffix);

    // Two quick taps are one order.
    app.server.clearReceived();
    ASSERT_TRUE(ui::tap("purchase.autoBuy"));
    const QPointF buy = ui::find("purchase.buy")->screenFrame().center();
    ui::tapAt(buy);
    ui::tapAt(buy);
    ASSERT_EVENTUALLY(showsWholeChapter());
    step(1s);
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("n"), "20");

    // Short of coupons, the button recharges in the reader.
    setPartnerBalance(app, 11);
    PLVUserManager::sharedInstance().wallet().getMIGuBalance();
    jumpTo("1023");
    ASSERT_TRUE(hub().readingChapter->previewMode);
    openPanel();
    EXPECT_TRUE(ui::isShown(localized("StringMoreTabRecharge")));
    ui::screenshot("partner-panel-short" + suffix);
    // Two quick taps open one recharge panel, which asks for its amounts page once.
    const int amountsAsked = app.server.count("/r/p/choosemoney.jsp");
    const QPointF recharge = ui::find("purchase.buy")->screenFrame().center();
    ui::tapAt(recharge);
    ui::tapAt(recharge);
    ASSERT_TRUE(ui::waitForView("migu.recharge.panel"));
    ASSERT_TRUE(::pelio::page::waitFor("#pay_bj_lt"));
    step(1s);
    settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "migu.recharge.panel"; }).size(), 1);
    EXPECT_EQ(app.server.count("/r/p/choosemoney.jsp"), amountsAsked + 1);
    ::pelio::page::screenshot("partner-recharge-panel" + suffix);

    // A login screen closed elsewhere takes neither the panel nor the reader beneath it.
    kUserCloseLoginView.post();
    step(1s);
    settle();
    EXPECT_TRUE(ui::isShown("migu.recharge.panel"));
    EXPECT_TRUE(hub().readingChapter);
}

TEST_P(PartnerPurchaseScreens, ThePictureQuestionFitsAndSendsOneAnswer) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5002", "m200");
    ASSERT_EVENTUALLY(hub().readingChapter && hub().readingChapter->previewMode);
    waitForPage();
    openPanel();
    ui::screenshot("partner-panel-book" + suffix);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("partner.question"));
    PLVVerifyCodeView* question = panel()->verifyCodeView();
    ASSERT_TRUE(question);
    ASSERT_EVENTUALLY(question->loadStatus() == PLVPicLoadStatus::Success);
    ASSERT_TRUE(ui::tap("partner.question.answer3"));
    settle();
    step(1s);
    ui::screenshot("partner-question" + suffix);
    // The sheet speaks the app's language, the fixed Chinese words included.
    for (const char* key : {"StringMiguQuestionTitle", "StringMiguQuestionRefreshTip", "StringMiguQuestionCancel"})
        EXPECT_TRUE(ui::isShown(ui::find(localized(key), ui::find("partner.question")))) << key;
    if (std::get<0>(GetParam()) == Language::English) {
        for (const Label* label : ui::findAll<Label>(ui::find("partner.question")))
            EXPECT_FALSE(label->text().contains(QRegularExpression("\\p{Han}"))) << label->text().toStdString();
    }

    // Two quick taps on the confirm send one answer.
    View* confirmButton = ui::find(localized("StringMiguBuyButtonBuy"), ui::find("partner.question"));
    ASSERT_TRUE(confirmButton);
    const QPointF confirm = confirmButton->screenFrame().center();
    ui::tapAt(confirm);
    ui::tapAt(confirm);
    ASSERT_EVENTUALLY(showsWholeChapter("渡口的灯亮了一夜") || !ui::isShown("partner.question"));
    step(2s);
    EXPECT_EQ(app.server.count("/r/u/answer"), 1);
    EXPECT_EQ(app.server.count(kOrder), 0);
}

INSTANTIATE_TEST_SUITE_P(SmallToLargePhones, PartnerPurchaseScreens,
                         testing::Combine(testing::Values(Language::Chinese, Language::English),
                                          testing::Values(320, 375, 414)));

// A hostile answer to the partner's order: the partner's word on the chapter decides, so nothing is unlocked that it
// did not sell, the panel comes back ready, and the next tap buys the chapter once.
class HostilePartnerOrder : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostilePartnerOrder, UnlocksNothingAndTheNextTapBuysOnce) {
    App app;
    launchWithPartner(app);
    openPartnerBook(app, "5001", "m100");
    jumpTo("1002");
    openPanel();
    ASSERT_TRUE(ui::waitForView(kPartnerBuyTitle)) << "the panel offers the chapter";
    GetParam().fault.inflict(app.server, kOrder, 1);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    // An answer that reads as taken reloads the chapter; the partner still sells it, so the book, which buys by
    // itself, may order it once more at once. The partner's word afterwards says what was paid.
    ASSERT_TRUE(waitFor([&] { return app.server.count(kOrder) >= 1; })) << "no order after one tap, with the screen\n"
                                                                        << ui::describeScreen().toStdString();
    step(GetParam().fault.silence);
    hostile::heal(app.server, kOrder);
    step(1s);
    settle();
    const bool sold = app.server.site()->partner().hasBought(partnerUser(app), "m100", "1002");
    EXPECT_EQ(hub().readingChapter->previewMode, !sold) << "unlocked exactly when the partner sold it";
    if (sold) {
        // The held order reached the partner once it was let go: paid once, and nothing more to buy.
        EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 500 - 12);
        return;
    }

    if (!ui::isShown("partner.panel"))
        openPanel();
    ASSERT_TRUE(ui::waitForView(kPartnerBuyTitle)) << "the button leaves its wait";
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    EXPECT_EQ(app.server.count(kOrder), 2);
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 500 - 12);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostilePartnerOrder,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{{"UnknownState",
                                                       [](TestServer& s, const QString& p, int n) {
                                                           s.replyJson(p, {{"result", "99999"}}, n);
                                                       }}},
                                         hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace
} // namespace pelio::test::reading
