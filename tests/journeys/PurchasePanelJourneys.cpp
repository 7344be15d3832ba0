#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/PLVBatchSelectViewController.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform/System/Reachability.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"
#include "support/AppHarness.h"
#include "support/AppPayments.h"

// The purchase panel and the batch chooser in the running app, over a screen that reacts to the panel's reports as
// the reading screen does, against the local server's sales of the serial book 300.
namespace pelio::test {
namespace {

constexpr auto kBuy = "/iosapi/buy/index";
const QString kBook = "300";
const QString kUser = "9001";

// A screen that buys, and does what the panel asks of it.
class Shop : public PLVUIViewController, public PLVBuyViewControllerDelegate {
public:
    Shop() { manager.setTargetController(this); }

    void buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList& chapterIds) override {
        results.append({result, chapterIds});
        switch (result) {
        case PLVBuyResult::Bought:
        case PLVBuyResult::Closed:
        case PLVBuyResult::FreeOrMonthly:
        case PLVBuyResult::NotPaidBook:
        case PLVBuyResult::OffShelf:
            return manager.hideAllViews();
        case PLVBuyResult::GoToRecharge:
            return manager.showRechargeView();
        case PLVBuyResult::BatchChooser:
            return manager.showBatchSelectView();
        case PLVBuyResult::CouponChooser:
            return manager.showCouponSelectView();
        case PLVBuyResult::RefetchBatchInfo:
        case PLVBuyResult::RefreshBook:
            return manager.tryUpdateBatchInfo();
        default:
            return;
        }
    }

    // Fetches the chapter's offer and opens the chooser or the panel, as a tap on the page's buy button does.
    void buy(const QString& chapterId, bool night = false) {
        manager.setIsNight(night);
        manager.configureForChapter(chapterId.toLongLong(), kBook, "chapter", 0);
        PLVPurchaseManager::staticGetBatchBuyInfoForBook(
            kBook, chapterId.toLongLong(), this, [this](const BatchBuyPtr& offer, OfferResult) {
                manager.updateBatchModelForCurrentChapter(offer, BatchIndex::kNoneChosen);
                manager.autoShowBatchSelectOrBuyView();
            });
    }

    PLVBuyViewController* panel() const { return dynamic_cast<PLVBuyViewController*>(manager.buyViewController()); }
    PLVBatchSelectViewController* chooser() const {
        return dynamic_cast<PLVBatchSelectViewController*>(manager.batchSelectViewController());
    }

    PLVPurchaseManager manager{this};
    QList<std::pair<PLVBuyResult, QStringList>> results;
};

// Book 300 with `paid` paid chapters after its free ones, at this price each; gives the first paid chapter's id.
QString sell(App& app, int paid, double price) {
    auto site = app.server.site();
    server::Book* book = site->library().find(kBook);
    for (server::Chapter& chapter : book->chapters) {
        if (chapter.isPaid)
            chapter.price = price;
    }
    int existing = 0;
    for (const server::Chapter& chapter : book->chapters)
        existing += chapter.isPaid ? 1 : 0;
    for (int k = existing; k < paid; ++k) {
        server::Chapter& chapter = book->appendChapter(QString("第%1章").arg(k + 10), "雨落在梧桐巷。\n钟表铺的门开着。");
        chapter.isPaid = true;
        chapter.price = price;
    }
    for (const server::Chapter& chapter : book->chapters) {
        if (chapter.isPaid)
            return chapter.id;
    }
    return {};
}

void setBalance(App& app, double beans) {
    const qint64 hundredths = std::llround(beans * 100);
    app.server.site()->payments().credit(kUser, hundredths - payments::serverBalance(app.server, kUser));
    std::optional<BalanceResult> done;
    PLVUserManager::sharedInstance().wallet().updateBalance(nullptr, [&](BalanceResult r) { done = r; });
    ASSERT_TRUE(waitFor([&] { return done.has_value(); }));
}

Shop* openShop() {
    auto* shop = new Shop;
    port<Navigator>().mainNavViewController()->pushViewController(shop, false);
    ui::settle();
    return shop;
}

// What the last purchase sent, as the server read it (scrambled values unscrambled).
QString sent(App& app, const QString& name) {
    return app.server.last(kBuy).param(name);
}

QString text(const QString& name) {
    auto* label = ui::find<Label>(name);
    return label ? label->text() : QString();
}

TEST(PurchasePanelJourney, TheSingleChapterFromTheChooserByDayAndNight) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 12);
    setBalance(app, 20);
    Shop* shop = openShop();
    shop->buy(chapter);
    ASSERT_TRUE(ui::waitForView("batch.panel")) << ui::describeScreen().toStdString();
    ui::settle();
    ui::screenshot("purchase-chooser-day-375");
    // Back with nothing chosen is the chapter by itself.
    ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    PLVBuyViewController* panel = shop->panel();
    EXPECT_EQ(panel->contentView()->height(), 336);
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 4);
    EXPECT_TRUE(text("purchase.total").contains("12.0"));
    ui::screenshot("purchase-chapter-day-375");

    shop->manager.updateIsNight(true);
    ui::settle();
    EXPECT_EQ(panel->bottomView()->backgroundColor(), QColor("#2b2b2b"));
    EXPECT_EQ(panel->bottomView()->buyButtonView()->backgroundColor(), QColor("#197e60"));
    ui::screenshot("purchase-chapter-night-375");

    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastBuySuccess"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(shop->results.last().second, QStringList{chapter});
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(sent(app, "price"), "12.0");
    EXPECT_EQ(sent(app, "buyType"), "chapter");
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(kBook), BookAutoBuyStatus::On);
    ASSERT_EVENTUALLY(!ui::isShown("purchase.panel"));
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(kUser, kBook, chapter));
}

} // namespace
} // namespace pelio::test
