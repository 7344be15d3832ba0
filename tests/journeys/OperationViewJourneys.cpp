#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Handlers/BookMark/PLVBookMarkSyncManager.h"
#include "Handlers/OperationManager/PLVGiftView.h"
#include "Handlers/OperationManager/PLVHighOpinionManager.h"
#include "Handlers/OperationManager/PLVNoticeView.h"
#include "Handlers/OperationManager/PLVOperationManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfTitleEventView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppReader.h"
#include "support/CoreBooks.h"

#include <QJsonArray>

namespace pelio::test {
namespace {

constexpr auto kLongNotice = "新书上架：本周畅销榜前十的好书全部限时免费，快来书城挑一本，开始今天的阅读吧";

QJsonObject window(QJsonObject entry) {
    const qint64 now = Clock::secondsSinceEpoch();
    entry["startTime"] = QString::number(now - 60);
    entry["endTime"] = QString::number(now + 7 * 24 * 3600);
    return entry;
}

QJsonObject banner(const QString& id, const QString& position, const QString& type, const QString& jumpUrl,
                   const QString& picture) {
    return window({{"id", id}, {"position", position}, {"type", type}, {"jumpUrl", jumpUrl}, {"imgUrl", picture}});
}

QJsonObject barNotice(const QString& content, const QString& jumpUrl = {}) {
    return window({{"id", "n1"}, {"type", "1"}, {"position", "2"}, {"content", content}, {"jumpUrl", jumpUrl}});
}

QJsonObject popNotice(const QString& jumpUrl, const QString& popNum = "2") {
    return window({{"id", "p1"},
                   {"type", "2"},
                   {"position", "2"},
                   {"title", "开学季福利"},
                   {"content", "新用户首月畅读全站好书，每天签到还能领书豆。"},
                   {"popNum", popNum},
                   {"jumpUrl", jumpUrl}});
}

void answerOperations(App& app, const QJsonArray& banners, const QJsonArray& notices) {
    app.server.replyJson("/api/appinit",
                         {{"state", 200}, {"data", QJsonObject{{"banner", banners}, {"notice", notices}}}},
                         TestServer::kAlways);
}

// Lets the launch tasks, the operations update and the shelf's take-over run.
void letOperationsArrive() {
    for (int round = 0; round < 8; ++round) {
        step(500ms);
        settle();
    }
    ui::settle();
}

QString popCounts() {
    return PLVAppSettings::sharedInstance()
        .readAppSettingsValueWithKey(PLVOperationManager::kOperationPopNotice)
        .toMap()
        .value("p1")
        .toString();
}

bool ratingAlertShows() {
    return ui::find<AlertView>() && ui::findContaining(localized("StringHighOpinionContent"));
}

bool noticeCardShows() {
    return ui::isShown("popup.card");
}

View* footerBanner() {
    const QList<View*> banners = ui::findAll([](View* view) { return view->objectName() == "shelf.banner"; });
    return banners.size() == 2 ? banners.last() : nullptr;
}

View* footerBannerClose() {
    const QList<View*> closes = ui::findAll([](View* view) { return view->objectName() == "shelf.banner.close"; });
    return closes.size() == 2 ? closes.last() : nullptr;
}

// The badge keeps to the right edge and covers no part of the footer banner.
void expectGiftClearOfFooter(View* gift, const QRectF& corner) {
    View* footer = footerBanner();
    ASSERT_TRUE(footer);
    ASSERT_TRUE(footer->screenFrame().intersects(corner)) << "the shelf is meant to bring the footer under the corner";
    EXPECT_FALSE(gift->screenFrame().intersects(footer->screenFrame()));
    EXPECT_EQ(gift->screenFrame().right(), corner.right());
    EXPECT_EQ(gift->screenFrame().size(), corner.size());
}

class OperationViews : public testing::Test {
protected:
    // A shelf with one book, so that the bar sits under the strip and the banners have a grid to head and close.
    void launchWithBook() {
        app.server.hold("/api/appinit");
        app.launch();
        app.addServerBook("100");
        app.server.release("/api/appinit");
        letOperationsArrive();
    }

    ShelfView* shelf() { return ui::find<ShelfView>(); }

    App app;
};

} // namespace

TEST_F(OperationViews, TheShelfShowsBannersBarAndGiftUntilTheUserClosesThem) {
    answerOperations(
        app,
        {banner("b1", "1_1", "1", app.server.url("/nowhere"), app.server.url("/operations/banner_top.png")),
         banner("g1", "1_2", "2", PLVOperationManager::bookCoverLink("300"), app.server.url("/operations/gift.png")),
         banner("b3", "1_3", "2", " 123 ", app.server.url("/operations/banner_top.png"))},
        {barNotice(kLongNotice, PLVOperationManager::bookCoverLink("200"))});
    launchWithBook();

    // The bar: 32 points under the strip, and the grid's first row pushed down by as much.
    auto* bar = ui::find<PLVNoticeView>("notice.bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->screenFrame(),
              QRectF(0, kNavigationBarHeight + PLVBookShelfTitleEventView::stripHeight(), screenWidth(), 32));
    EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight() + 32);
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "shelf.banner"; }).size(), 2);
    EXPECT_EQ(ui::find<PLVBookShelfHeaderView>()->height(), PLVBookShelfHeaderView::rowHeight());

    // On a shelf this short the footer banner runs under the badge's corner, so the badge stands clear above it.
    auto* gift = ui::find<PLVGiftView>("gift.badge");
    ASSERT_TRUE(gift);
    const QRectF corner(screenWidth() - 15 - 40, screenHeight() - 79 - 40, 40, 40);
    expectGiftClearOfFooter(gift, corner);
    ui::screenshot("operations-shelf");

    // The text runs at 50 points a second.
    ASSERT_TRUE(bar->isScrolling());
    const auto textX = [bar] { return bar->noticeLabel->shownFrame().x(); };
    ASSERT_EVENTUALLY(textX() < -5);
    const double before = textX();
    step(1s);
    EXPECT_NEAR(before - textX(), PLVNoticeView::kScrollSpeed, 2);

    // A book-cover banner opens that book's cover.
    ASSERT_TRUE(ui::tap(ui::findAll([](View* view) { return view->objectName() == "shelf.banner"; }).last()));
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_EQ(app.topScreen<PLVBookCoverViewController>()->bussinessBookID(), "123");
    ui::swipeBack();
    ui::settle();

    // The bar opens its link, and the tap is counted.
    ASSERT_TRUE(ui::tap("notice.bar"));
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_EQ(app.topScreen<PLVBookCoverViewController>()->bussinessBookID(), "200");
    EXPECT_EVENTUALLY(app.analyticsEvents(10008).size() == 1);
    ui::swipeBack();
    ui::settle();

    // The gift opens its link as a link, whatever its kind.
    ASSERT_TRUE(ui::tap("gift.button"));
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    EXPECT_EQ(app.topScreen<PLVBookCoverViewController>()->bussinessBookID(), "300");
    ui::swipeBack();
    ui::settle();

    // Edit mode hides the bar with its room, both banner rows and the badge.
    ASSERT_TRUE(ui::longPress(ui::find<PLVBookItemView>()));
    ui::settle();
    EXPECT_FALSE(ui::isShown("notice.bar"));
    EXPECT_FALSE(ui::isShown("shelf.banner"));
    EXPECT_FALSE(ui::isShown("gift.badge"));
    EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight());
    ui::pressKey(Qt::Key_Escape);
    ui::settle();
    EXPECT_TRUE(ui::isShown("notice.bar"));
    EXPECT_TRUE(ui::isShown("gift.badge"));

    // With the footer banner closed, the badge goes back to its corner.
    ASSERT_TRUE(ui::tap(footerBannerClose()));
    ui::settle();
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "shelf.banner"; }).size(), 1);
    EXPECT_EQ(gift->screenFrame(), corner);

    // Closed, the bar and the badge stay away, also after the next update.
    ASSERT_TRUE(ui::tap("notice.close"));
    ASSERT_TRUE(ui::tap("gift.close"));
    ui::settle();
    EXPECT_FALSE(ui::isShown("notice.bar"));
    EXPECT_FALSE(ui::isShown("gift.badge"));
    EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight());
    PLVOperationManager::sharedInstance().updateOperation();
    letOperationsArrive();
    EXPECT_FALSE(ui::isShown("notice.bar"));
    EXPECT_FALSE(ui::isShown("gift.badge"));
}

// In English on the smallest phone: the footer banner's close button takes its tap, and the badge still takes its own.
TEST(OperationViewsSmallPhone, TheGiftBadgeLeavesTheFooterBannerInReach) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    answerOperations(
        app,
        {banner("b1", "1_1", "1", app.server.url("/nowhere"), app.server.url("/operations/banner_top.png")),
         banner("g1", "1_2", "2", PLVOperationManager::bookCoverLink("300"), app.server.url("/operations/gift.png")),
         banner("b3", "1_3", "2", "123", app.server.url("/operations/banner_top.png"))},
        {barNotice(kLongNotice)});
    app.server.hold("/api/appinit");
    app.launch();
    app.addServerBook("100");
    app.server.release("/api/appinit");
    letOperationsArrive();

    // Here the footer row starts under the tab bar; scrolled up, it passes the badge's corner.
    auto* gift = ui::find<PLVGiftView>("gift.badge");
    ASSERT_TRUE(gift);
    const QRectF corner(320 - 15 - 40, 568 - 79 - 40, 40, 40);
    ASSERT_TRUE(footerBanner());
    auto* grid = ui::find<ShelfView>()->grid();
    grid->setContentOffset(grid->contentOffset() + QPointF(0, footerBanner()->screenFrame().top() - corner.top() + 10));
    ui::settle();
    ui::screenshot("operations-shelf-320-en");
    expectGiftClearOfFooter(gift, corner);

    ASSERT_TRUE(ui::tap(footerBannerClose()));
    ui::settle();
    EXPECT_FALSE(footerBanner());
    EXPECT_TRUE(ui::isShown("gift.badge"));
    ASSERT_TRUE(ui::tap("gift.button"));
    EXPECT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
}

// The local server's own banner has its words in its picture: an English reader gets the English picture.
TEST(OperationViewsSmallPhone, TheServersOwnBannerIsPicturedInTheAppsLanguage) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    app.server.hold("/api/appinit");
    app.launch();
    app.addServerBook("100");
    app.server.release("/api/appinit");
    letOperationsArrive();

    const std::optional<PLVBannerModel>& top = PLVOperationManager::sharedInstance().topBanner();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->imgUrl.endsWith("/operations/banner_top_en.png")) << top->imgUrl.toStdString();
    View* banner = ui::find("shelf.banner");
    ASSERT_TRUE(banner);
    auto* shown = ui::find<ImageView>(banner);
    ASSERT_TRUE(shown);
    ASSERT_EVENTUALLY(!shown->image().isNull());
    ui::screenshot("operations-shelf-own-banner-320-en");
}

TEST_F(OperationViews, NothingStandsBeforeTheReplyAndAllStandsTwoSecondsAfter) {
    launches({[&] {
                  answerOperations(app, {}, {barNotice(kLongNotice)});
                  launchWithBook();
                  ASSERT_TRUE(ui::isShown("notice.bar"));
              },
              [&] {
                  // This time the reply is slow, and it brings a banner over the books. What the last launch showed
                  // waits for it.
                  answerOperations(app,
                                   {banner("b1", "1_1", "1", app.server.url("/nowhere"),
                                           app.server.url("/operations/banner_top.png"))},
                                   {barNotice(kLongNotice)});
                  bool synchronised = false;
                  kSyncBookMarkSuccess.observe(processOwner(), [&] { synchronised = true; });
                  app.server.hold("/api/appinit");
                  app.launch();
                  ui::settle();
                  EXPECT_FALSE(ui::isShown("notice.bar"));
                  EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight());
                  auto* cover = ui::find<PLVBookItemView>();
                  ASSERT_TRUE(cover);
                  const QRectF before = cover->screenFrame();

                  // A reply that comes during edit mode leaves the bar and its room hidden until edit mode ends.
                  ASSERT_EVENTUALLY(synchronised); // edit mode waits for the launch's synchronisation
                  ui::settle();
                  ASSERT_TRUE(ui::longPress(cover));
                  ui::settle();
                  ASSERT_TRUE(ui::isShown(ui::find<ShelfView>()->deletingToolBar()));
                  app.server.release("/api/appinit");
                  letOperationsArrive();
                  EXPECT_FALSE(ui::isShown("notice.bar"));
                  EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight());

                  // Then the bar and the banner stand, and the books make room for both.
                  ui::pressKey(Qt::Key_Escape);
                  ui::settle();
                  ASSERT_TRUE(ui::find<PLVBookShelfHeaderView>());
                  EXPECT_TRUE(ui::isShown("notice.bar"));
                  EXPECT_EQ(shelf()->recentBookViewHeight(), PLVBookShelfTitleEventView::stripHeight() + 32);
                  EXPECT_EQ(cover->screenFrame(), before.translated(0, PLVBookShelfHeaderView::rowHeight() + 32));
                  ui::screenshot("operations-after-the-reply");
              }});
}

TEST_F(OperationViews, OnAnEmptyShelfTheServersBarHeadsTheEmptyView) {
    app.launch();
    letOperationsArrive();
    auto* bar = ui::find<PLVNoticeView>("notice.bar.emptyShelf");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->screenFrame(), QRectF(0, kNavigationBarHeight, screenWidth(), PLVNoticeView::kHeight));
    EXPECT_EQ(bar->backgroundColor(), QColor("#70a7e3"));
    EXPECT_TRUE(bar->isScrolling());
    ui::screenshot("operations-empty-shelf");
    ASSERT_TRUE(ui::tap("notice.close"));
    EXPECT_FALSE(ui::isShown("notice.bar.emptyShelf"));
}

TEST_F(OperationViews, APopNoticePopsOnceInEachLaunchItsCountAllows) {
    const auto run = [this](bool pops, const QString& countAfter) {
        QJsonObject withPicture = popNotice("");
        withPicture["imgUrl"] = app.server.url("/operations/gift.png");
        answerOperations(app, {}, {withPicture});
        app.launch();
        letOperationsArrive();
        EXPECT_EQ(noticeCardShows(), pops);
        EXPECT_EQ(popCounts(), countAfter);
        if (!pops)
            return;
        EXPECT_TRUE(ui::isShown("开学季福利"));
        EXPECT_TRUE(ui::isShown("确定"));
        ui::screenshot("operations-notice");
        ASSERT_TRUE(ui::tap("取消"));
        ui::settle();
        EXPECT_FALSE(noticeCardShows());

        // Not again in this launch, whatever the tabs do.
        app.tapTab(RootTab::BookStore);
        app.tapTab(RootTab::BookShelf);
        step(1s);
        ui::settle();
        EXPECT_FALSE(noticeCardShows());
    };
    launches({[&] { run(true, "1"); }, [&] { run(true, "0"); }, [&] { run(false, "0"); }});
}

TEST_F(OperationViews, ConfirmingANoticeFollowsItsLink) {
    launches({[&] {
                  app.launch();
                  letOperationsArrive();
                  UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 9);
              },
              [&] {
                  // An app link runs, and the chain ends with it: the rating prompt, though due, does not follow.
                  answerOperations(app, {}, {popNotice(PLVOperationManager::bookCoverLink("123"))});
                  app.launch();
                  letOperationsArrive();
                  ASSERT_TRUE(ui::tap("确定"));
                  ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
                  step(3s);
                  ui::settle();
                  EXPECT_FALSE(ratingAlertShows());
              },
              [&] {
                  // A web page opens, and the chain goes on when the reader leaves it.
                  answerOperations(app, {}, {popNotice(app.server.url("/rule/agreement"))});
                  app.launch();
                  letOperationsArrive();
                  ASSERT_TRUE(ui::tap("确定"));
                  ASSERT_EVENTUALLY(app.topScreen<PLVPublicBookBasedWebViewController>());
                  step(3s);
                  EXPECT_FALSE(ratingAlertShows());
                  ASSERT_TRUE(ui::tap("web.back"));
                  EXPECT_EVENTUALLY(ratingAlertShows());
              }});
}

TEST_F(OperationViews, APassThatStartsUnderANoticeWaitsForNone) {
    struct CouponLinkSpy : CouponChainLink {
        void notifyCheckModelBegin(bool) override { ++turns; }
        int turns = 0;
    } coupons;

    QJsonObject storeAndShelf = popNotice("");
    storeAndShelf["position"] = "1,2";
    answerOperations(app, {}, {storeAndShelf});
    app.launch();
    connectPort<CouponChainLink>(&coupons);
    // The store's pass puts the notice up before the shelf's launch pass begins.
    app.tapTab(RootTab::BookStore);
    step(500ms);
    ui::settle();
    ASSERT_TRUE(noticeCardShows());
    letOperationsArrive();
    EXPECT_EQ(coupons.turns, 0);
    EXPECT_EQ(popCounts(), "1");

    ASSERT_TRUE(ui::tap("取消"));
    ui::settle();
    EXPECT_EQ(coupons.turns, 1);
    connectPort<CouponChainLink>(nullptr);
}

// Only the launch's own pass may offer the rating prompt: a switch of tabs before it ends that chance for the run,
// while a tap on the tab already selected starts no pass at all.
TEST_F(OperationViews, ASwitchOfTabsBeforeTheLaunchPassKeepsTheRatingPromptAway) {
    struct CouponLinkSpy : CouponChainLink {
        void notifyCheckModelBegin(bool) override { ++turns; }
        int turns = 0;
    } coupons;
    const auto trigger = [] { return PLVPopUpManager::shareInstance().curTrigger(); };
    const auto tapAndWait = [&](RootTab tab) {
        app.tapTab(tab);
        step(500ms);
        ui::settle();
    };

    launches({[&] {
                  app.launch();
                  letOperationsArrive();
                  // The next launch counts the fifth, when the prompt is due.
                  UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 4);
              },
              [&] {
                  answerOperations(app, {}, {});
                  app.server.hold("/api/appinit");
                  app.launch();
                  connectPort<CouponChainLink>(&coupons);

                  tapAndWait(RootTab::BookShelf);
                  EXPECT_EQ(trigger(), PLVPopUpManager::Trigger_Setup_None);
                  EXPECT_EQ(coupons.turns, 0);
                  tapAndWait(RootTab::Mine);
                  EXPECT_EQ(trigger(), PLVPopUpManager::Trigger_Click_More);
                  EXPECT_EQ(coupons.turns, 1);
                  tapAndWait(RootTab::BookShelf);
                  EXPECT_EQ(trigger(), PLVPopUpManager::Trigger_Click_Shelf);
                  EXPECT_EQ(coupons.turns, 2);

                  app.server.release("/api/appinit");
                  letOperationsArrive();
                  ASSERT_GE(UserDefaults::value(PLVHighOpinionManager::kStartNumberKey).toInt(), 5);
                  EXPECT_EQ(coupons.turns, 3) << "the launch pass went on past the rating link";
                  EXPECT_FALSE(ratingAlertShows());
                  connectPort<CouponChainLink>(nullptr);
              }});
}

// The operation manager is the chain's first link: reached through the link base, it runs its own step, which
// finds no notice for the shelf and hands the turn on down the chain.
TEST_F(OperationViews, TheOperationLinkTakesItsTurnThroughTheLinkBase) {
    struct CouponLinkSpy : CouponChainLink {
        void notifyCheckModelBegin(bool) override { ++turns; }
        int turns = 0;
    } coupons;

    answerOperations(app, {}, {});
    app.launch();
    letOperationsArrive();
    connectPort<CouponChainLink>(&coupons);
    PopUpBaseController& link = PLVOperationManager::sharedInstance();
    link.notifyCheckModelBegin(true);
    EXPECT_TRUE(link.isPreconditionsOK());
    step(500ms);
    ui::settle();
    EXPECT_EQ(coupons.turns, 1);
    connectPort<CouponChainLink>(nullptr);
}

// The launch pass does not wait for the tabs: a book opened at once gets the notice over its page, once.
TEST_F(OperationViews, TheLaunchPassShowsItsNoticeOverABookOpenedAtOnce) {
    answerOperations(app, {}, {popNotice("")});
    app.server.hold("/api/appinit");
    app.launch();
    app.openBook(app.addServerBook("100"));
    app.server.release("/api/appinit");
    letOperationsArrive();
    EXPECT_TRUE(noticeCardShows());
    EXPECT_EQ(popCounts(), "1");
    ui::settle();
    ui::screenshot("operations-notice-over-reader");

    ASSERT_TRUE(ui::tap("取消"));
    ui::settle();
    app.topScreen<NVKRootViewController>()->goBack();
    ui::settle();
    EXPECT_FALSE(noticeCardShows()) << "shown once in the pass";
    EXPECT_EQ(popCounts(), "1");
}

// The rating prompt waits while an alert of the app is up and while a book given at start is being read, and comes
// once the user is done with them and with the launch's other pop-ups, which do not wait for it.
void expectThePromptWaitsFor(App& app, const std::function<void()>& launch, const std::function<void()>& putAway) {
    launches({[&] {
                  app.launch();
                  letOperationsArrive();
                  UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 4);
              },
              [&] {
                  const QJsonObject batch{{"batchId", 101}, {"price", 30}};
                  server::Coupons(app.server.site()->store())
                      .setDelivery("all", {QJsonObject{{"type", 1},
                                                       {"bookShelfInfo", QJsonArray{batch}},
                                                       {"bookStoreInfo", QJsonArray{}}}});
                  launch();
                  letOperationsArrive();
                  ASSERT_EQ(UserDefaults::value(PLVHighOpinionManager::kStartNumberKey).toInt(), 5);
                  EXPECT_FALSE(ratingAlertShows());
                  EXPECT_TRUE(noticeCardShows()) << "the coupon card, after the prompt in the chain, does not wait";
                  putAway();
                  step(2s);
                  ui::settle();
                  EXPECT_FALSE(ratingAlertShows()) << "nor does the prompt come over the card";
                  ASSERT_TRUE(ui::tap("popup.cancel"));
                  EXPECT_EVENTUALLY(ratingAlertShows());
                  ui::settle();
                  ASSERT_TRUE(ui::tap(localized("StringHighOpinionCancle")));
                  ui::settle();
                  EXPECT_TRUE(UserDefaults::value(PLVHighOpinionManager::kOffKey).toBool());
              }});
}

TEST_F(OperationViews, TheRatingPromptWaitsForAnAlertOfTheApp) {
    QPointer<AlertView> alert;
    expectThePromptWaitsFor(
        app,
        [&] {
            app.launch();
            alert = new AlertView({}, "书架文件已损坏", localized("StringConfirm"), {});
            alert->show();
        },
        [&] {
            EXPECT_TRUE(alert && alert->isShowing());
            ui::tap(ui::find(localized("StringConfirm"), alert));
        });
}

TEST_F(OperationViews, TheRatingPromptWaitsForABookGivenAtStart) {
    expectThePromptWaitsFor(
        app,
        [&] {
            app.launch({.options = {.argument = scratchFile("渡口.txt", sampleNovel(3, 60))}});
            reading::waitForPage();
        },
        [] {
            ASSERT_TRUE(port<Navigator>().isReading());
            reading::reader().goBack();
            ui::settle();
            EXPECT_FALSE(port<Navigator>().isReading());
        });
}

TEST_F(OperationViews, TheNoticeAndTheRatingPromptComeStrictlyInTurn) {
    launches({[&] {
                  app.launch();
                  letOperationsArrive();
                  EXPECT_FALSE(ratingAlertShows());
                  // The next launch counts the fifth.
                  UserDefaults::setValue(PLVHighOpinionManager::kStartNumberKey, 4);
              },
              [&] {
                  answerOperations(app, {}, {popNotice("")});
                  app.launch();
                  letOperationsArrive();
                  ASSERT_EQ(UserDefaults::value(PLVHighOpinionManager::kStartNumberKey).toInt(), 5);
                  EXPECT_TRUE(noticeCardShows());
                  EXPECT_FALSE(ratingAlertShows());

                  ASSERT_TRUE(ui::tap("取消"));
                  ASSERT_EVENTUALLY(ratingAlertShows());
                  ui::settle();
                  EXPECT_FALSE(noticeCardShows());
                  ui::screenshot("operations-rating");
                  ASSERT_TRUE(ui::tap(localized("StringHighOpinionCancle")));
                  ui::settle();
                  EXPECT_TRUE(UserDefaults::value(PLVHighOpinionManager::kOffKey).toBool());
                  step(5s);
                  ui::settle();
                  ui::screenshot("operations-after-rating");
              },
              [&] {
                  app.launch();
                  letOperationsArrive();
                  EXPECT_FALSE(ratingAlertShows());
              }});
}

// The coupons handed out at launch wait for the notice ahead of them in the chain, and are grabbed from their card.
TEST_F(OperationViews, TheCouponCardComesLastAndItsCouponsReachTheAccount) {
    server::Coupons(app.server.site()->store())
        .setDelivery("all", {QJsonObject{{"type", 1},
                                         {"bookShelfInfo", QJsonArray{QJsonObject{{"batchId", 101}, {"price", 30}}}},
                                         {"bookStoreInfo", QJsonArray()}}});
    answerOperations(app, {}, {popNotice("")});
    app.launch();
    letOperationsArrive();
    ASSERT_TRUE(ui::isShown("开学季福利"));
    EXPECT_FALSE(ui::isShown("恭喜您，获赠1张代金券"));
    step(3s);
    ui::settle();
    EXPECT_FALSE(ui::isShown("恭喜您，获赠1张代金券")) << "one card at a time";

    ASSERT_TRUE(ui::tap("取消"));
    ASSERT_EVENTUALLY(ui::isShown("恭喜您，获赠1张代金券"));
    EXPECT_FALSE(ui::isShown("开学季福利"));
    step(1s);
    ui::settle();
    ui::screenshot("operations-then-coupons");
    ASSERT_TRUE(ui::tap("popup.grab"));
    ASSERT_EVENTUALLY(ui::isShown("领取成功!"));
    EXPECT_EQ(server::Coupons(app.server.site()->store()).usable("9001", Clock::secondsSinceEpoch()).size(), 1);
}

} // namespace pelio::test
