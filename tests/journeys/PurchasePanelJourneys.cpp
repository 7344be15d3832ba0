/*
 * Drives the purchase panel and its batch and coupon choosers by taps in a launched app, then
 * compares what the screen shows, what the delegate was told and what the local server recorded.
 * The usual course is to launch an App, price the chapters and set the balance, push a Shop, and
 * let its manager fetch an offer and open a view. A purchase then travels from the panel to the
 * server and comes back through the Shop's callback, which records the result and closes or
 * changes the views. Tests that need an answer the server would not give by itself script it
 * beforehand, and those that choose a screen size or language do so before the App is constructed.
 */
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/Purchase/PurchaseMoney.h"
#include "Modules/Purchase/PurchaseRequests.h"
#include "Modules/Purchase/View/Cells/PLVBatchBuyBalanceInfoCell.h"
#include "Modules/Purchase/View/Cells/PLVBatchSelectCell.h"
#include "Modules/Purchase/View/PLVBatchSelectViewController.h"
#include "Modules/Purchase/View/PLVBuyViewController.h"
#include "Platform//System/Device.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Reachability.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"
#include "Platform/Ui/TextField.h"
#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"
#include "server/Billing.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppHostile.h"
#include "support/AppPages.h"
#include "support/AppPayments.h"

#include <QRegularExpression>

// The purchase panel and the batch chooser in the running app, over a screen that reacts to the panel's reports as
// the reading screen does, against the local server's sales of the serial book 300.
namespace pelio::test {
namespace {

// The same path serves to count, hold, script and read the purchase request, so these calls must
// go on naming one endpoint.
constexpr auto kBuy = "/iosapi/buy/index";
const QString kBook = "300";
// The account that setBalance and giveCoupon write to and whose purchases are checked. The test
// that logs in by hand adds an account of its own and therefore sets that balance in another way.
const QString kUser = "9001";

// A screen that buys, and does what the panel asks of it.
class Shop : public PLVUIViewController, public PLVBuyViewControllerDelegate {
public:
    // The manager is a member, so it is already constructed when this body runs. It gets the
    // screen twice: in its own initialiser below, and here as the controller it works over.
    Shop() { manager.setTargetController(this); }

    // The report is stored before the manager is called, so it is already in the list if that call
    // leads to a further report. The string argument is not used here.
    void buyChaptersWithResult(PLVBuyResult result, const QString&, const QStringList& chapterIds) override {
        results.append({result, chapterIds});
        switch (result) {
        case PLVBuyResult::Bought:
        case PLVBuyResult::PanelClosed:
        case PLVBuyResult::LimitedFree:
        case PLVBuyResult::NotCharged:
        case PLVBuyResult::OffShelf:
            // These five results end the purchase, so the chooser and the panel both go. Tests
            // that wait for "purchase.panel" to disappear after a purchase depend on Bought being
            // in this group.
            return manager.hideAllViews();
        case PLVBuyResult::NeedRecharge:
            return manager.showRechargeView();
        case PLVBuyResult::ChooseBatch:
            return manager.showBatchSelectView();
        case PLVBuyResult::ChooseCoupon:
            return manager.showCouponSelectView();
        case PLVBuyResult::RefreshBatchInfo:
        case PLVBuyResult::RefreshBookAndBatchInfo:
            // Both refresh results lead to a new look at the offer. The price-rise test depends on
            // it: the total can turn from 12.0 to 15.0 because this call brings in the new offer.
            return manager.tryUpdateBatchInfo();
        default:
            // Failed ends up here and closes nothing. The refusal tests go on buying through the
            // same open panel, so giving Failed a closing action would break them.
            return;
        }
    }

    // Fetches the chapter's offer and opens the chooser or the panel, as a tap on the page's buy button does.
    void buy(const QString& chapterId, bool night = false) {
        manager.setIsNight(night);
        // The id travels as a number here, and Qt's toLongLong gives 0 for text that is not one.
        // The empty id that sell returns for a book without paid chapters would therefore arrive
        // as chapter 0.
        manager.configureForChapter(chapterId.toLongLong(), kBook, "chapter", 0);
        PLVPurchaseManager::staticGetBatchBuyInfoForBook(
            kBook, chapterId.toLongLong(), this, [this](const BatchBuyPtr& offer, OfferResult) {
                // With kNoneChosen the choice stays open and the chooser can come up first;
                // openPanel hands over a definite index instead and waits for the purchase panel.
                // The model must be in place before autoShowBatchSelectOrBuyView is called, since
                // that call decides between the two views.
                manager.updateBatchModelForCurrentChapter(offer, BatchIndex::kNoneChosen);
                manager.autoShowBatchSelectOrBuyView();
            });
    }

    // Null while the manager has no buy view, or one of another class. Callers use the result
    // unchecked, so they wait for "purchase.panel" first; the chooser's accessor below needs the
    // same care with "batch.panel".
    PLVBuyViewController* panel() const { return dynamic_cast<PLVBuyViewController*>(manager.buyViewController()); }
    PLVBatchSelectViewController* chooser() const {
        return dynamic_cast<PLVBatchSelectViewController*>(manager.batchSelectViewController());
    }

    PLVPurchaseManager manager{this};
    // One entry for each report, in order of arrival. Tests look at the last entry or at the size,
    // so a test that makes a second purchase clears the list first or waits on something else.
    QList<std::pair<PLVBuyResult, QStringList>> results;
};

// Book 300 with `paid` paid chapters after its free ones, at this price each; gives the first paid chapter's id.
QString sell(App& app, int paid, double price) {
    auto site = app.server.site();
    server::Book* book = site->library().find(kBook);
    for (server::Chapter& chapter : book->chapters) {
        // Chapters that are paid already get the new price too, so the whole paid part of the book
        // costs the same and batch prices can be worked out as count times price.
        if (chapter.isPaid)
            chapter.price = price;
    }
    int existing = 0;
    for (const server::Chapter& chapter : book->chapters)
        existing += chapter.isPaid ? 1 : 0;
    // Adds just the shortfall. With 3 paid chapters present and 15 wanted, k runs from 3 to 14 and
    // appends 12 chapters, numbered 13 to 24 in their titles. When the book already has as many as
    // asked or more, nothing is added and nothing is removed.
    for (int k = existing; k < paid; ++k) {
        server::Chapter& chapter =
            book->appendChapter(QString("第%1章").arg(k + 10), "雨落在梧桐巷。\n钟表铺的门开着。");
        chapter.isPaid = true;
        chapter.price = price;
    }
    // The first paid chapter in book order is the one the tests buy. Several of them take the
    // following chapter as this id plus 1, so they need the ids of neighbouring paid chapters to
    // be consecutive.
    for (const server::Chapter& chapter : book->chapters) {
        if (chapter.isPaid)
            return chapter.id;
    }
    return {};
}

void setBalance(App& app, double beans) {
    // The server counts in hundredths of a bean, so 12.3 becomes 1230. Rounding matters because a
    // product such as 1.15 * 100 comes out just under 115 in binary, and a plain cast would cut it
    // to 114. The call is given the server alone, which is why tests with an open panel usually
    // tap its refresh afterwards.
    payments::setBalance(app.server, kUser, std::llround(beans * 100));
}

// Needs a launched app, as the main navigation controller comes from its Navigator. The tests keep
// the bare pointer and do not delete it. A second call pushes another Shop, with a manager and a
// result list of its own, above the first.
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
    // Null both when nothing has this name and when the named view is not a Label. The empty
    // string then makes an expectation on the text fail with a message, where using the pointer
    // directly would crash the run.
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
    // The height goes with the rows: four rows make 336 here, the three rows of a whole book make
    // 288, and a fifth row with a recommended batch makes 368.
    EXPECT_EQ(panel->contentView()->height(), 336);
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 4);
    EXPECT_TRUE(text("purchase.total").contains("12.0"));
    ui::screenshot("purchase-chapter-day-375");

    // Night is switched on while the panel is open. The same panel pointer is read afterwards, so
    // this checks that the existing views are recoloured, whereas other tests set night before
    // anything is shown.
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
    // Prices travel as text with a decimal even when they are whole, so 12 is sent as "12.0".
    // Comparing the text catches a change of format that a numeric comparison would let through.
    EXPECT_EQ(sent(app, "price"), "12.0");
    EXPECT_EQ(sent(app, "buyType"), "chapter");
    // The automatic purchase switch was not touched, and buying with it as it stands records On
    // for the book. Two other tests hold the remaining outcomes: Off after a tap on the switch,
    // and NotSet after buying a whole book.
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(kBook), BookAutoBuyStatus::On);
    ASSERT_EVENTUALLY(!ui::isShown("purchase.panel"));
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(kUser, kBook, chapter));
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

BatchItemPtr unitOfCount(const Shop& shop, qint64 count) {
    for (const BatchItemPtr& unit : shop.chooser()->dataArray()) {
        // Entries with a negative index are passed over, because the index found here is later
        // compared with the one in the uploaded statistics. Null means that the offer has no such
        // batch. The chooser must be up, since its pointer is used unchecked.
        if (unit->chapterCount == count && unit->index >= 0)
            return unit;
    }
    return nullptr;
}

TEST(PurchasePanelJourney, TheChooserListsTheOfferAndATenChapterBatchIsBoughtWhole) {
    App app;
    app.launch();
    // Fifteen chapters at 4.5 give the figures used below: ten cost 45, and at 90 percent 40.5.
    // The 20 beans set next are too few for that, which leads to the recharge state further down.
    const QString first = sell(app, 15, 4.5);
    setBalance(app, 20);
    Shop* shop = openShop();

    // A tap outside the chooser closes everything and buys nothing.
    shop->buy(first, true);
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();
    EXPECT_EQ(shop->chooser()->contentView()->backgroundColor(), QColor("#2b2b2b"));
    // By night the marks are outlined rather than filled.
    auto* allRow = ui::find<PLVBatchSelectCell>("batch.row4");
    ASSERT_TRUE(allRow);
    EXPECT_GT(allRow->discountButton()->borderWidth(), 0);
    EXPECT_EQ(allRow->discountButton()->backgroundColor().alpha(), 0);
    ui::screenshot("purchase-chooser-night-375");
    ui::tapAt({screenWidth() / 2, 100});
    ASSERT_EVENTUALLY(!ui::isShown("batch.panel"));
    EXPECT_EQ(app.server.count(kBuy), 0);
    step(1s);

    shop->buy(first);
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();
    // The recommended batch, the chapter alone, and batches of 5, 10 and all 15.
    ASSERT_EQ(shop->chooser()->dataArray().size(), 5);
    EXPECT_TRUE(shop->chooser()->hasMatchedList());
    EXPECT_EQ(shop->chooser()->contentView()->height(), 392);
    // Rows are named by position. With the recommended batch as row 0 and the single chapter as
    // row 1, the batches of 5, 10 and 15 are rows 2, 3 and 4. An offer without a recommendation
    // would move them up by one.
    auto* tenRow = ui::find<PLVBatchSelectCell>("batch.row3");
    ASSERT_TRUE(tenRow);
    EXPECT_EQ(tenRow->item->chapterCount, 10);
    // The same discount appears on two scales: 9.0 tenths for the mark on the row, and 90 percent
    // in the request checked below. Both state the share that is paid, not the share taken off.
    EXPECT_EQ(tenRow->discountButton()->currentTitle(), PurchaseMoney::discountMark(9.0));
    ui::screenshot("purchase-chooser-batches-375");

    // Taken while the chooser is still up, because the tap on the row leads on to the purchase
    // panel, and the index in this unit is needed at the very end to check the statistics.
    const BatchItemPtr ten = unitOfCount(*shop, 10);
    ASSERT_TRUE(ten);
    ASSERT_TRUE(ui::tap(tenRow));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    EXPECT_TRUE(text("purchase.chapterCount").contains("10"));
    EXPECT_TRUE(text("purchase.chapterPrice").startsWith("40.5 "));
    EXPECT_TRUE(text("purchase.total").contains("40.5"));
    ui::screenshot("purchase-batch-day-375");

    // Short of beans for the batch: the button asks for a recharge first.
    EXPECT_EQ(shop->panel()->bottomView()->buyButton()->btnState(), ButtonState::Recharge);
    setBalance(app, 50);
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    // The state follows the balance against the total: 20 beans do not cover 40.5, while 50 do.
    // The change comes with the answer to the refresh, hence the wait.
    ASSERT_EVENTUALLY(shop->panel()->bottomView()->buyButton()->btnState() == ButtonState::Buy);
    ui::settle();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(sent(app, "buyType"), "batch");
    EXPECT_EQ(sent(app, "chapterCount"), "10");
    EXPECT_EQ(sent(app, "discount"), "90");
    EXPECT_EQ(sent(app, "price"), "40.5");
    // Without a coupon the parameter is left out altogether, not sent as 0 or as empty text, so
    // the check looks for the key and not for a value.
    EXPECT_FALSE(app.server.last(kBuy).params.contains("beanId"));
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(shop->results.last().second.size(), 10);
    for (const QString& id : shop->results.last().second)
        EXPECT_TRUE(app.server.site()->purchases().hasChapter(kUser, kBook, id)) << id.toStdString();

    // The chosen batch is recorded with its size and its place in the server's list.
    const QString statistics = app.uploadedStatistics();
    // The pattern matches one innermost JSON object that contains the event name, since neither
    // side may cross a brace. The checks on count and index then apply to this event, and a match
    // elsewhere in the upload cannot satisfy them.
    const QRegularExpressionMatch choice =
        QRegularExpression(R"(\{[^{}]*"ios_click_buy_selectbatch"[^{}]*\})").match(statistics);
    ASSERT_TRUE(choice.hasMatch()) << statistics.toStdString();
    // %5E is the percent-encoded "^", so the upload carries "count^10" in escaped form. The index
    // is checked in the same form against the unit kept from the chooser.
    EXPECT_TRUE(choice.captured().contains("count%5E10")) << choice.captured().toStdString();
    EXPECT_TRUE(choice.captured().contains("index%5E" + QString::number(ten->index)))
        << choice.captured().toStdString();
}

TEST(PurchasePanelJourney, WhileTheBuyIsHeldNothingElseIsSentAndOfflineTheButtonComesBack) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 10);
    setBalance(app, 50);
    Shop* shop = openShop();
    // This choice does not last: buy() hands the offer over with kNoneChosen once it has arrived.
    // The steps below therefore accept either view and leave the chooser by its back button when
    // it is the one that opened.
    shop->manager.updateBatchSelectedIndex(BatchIndex::kSingleChapter);
    shop->buy(chapter);
    // The second wait begins only if the first one ends without success, because || stops at the
    // first true operand.
    ASSERT_TRUE(ui::waitForView(localized("StringPurchaseBuyCurrentChapter")) || ui::waitForView("batch.panel"));
    if (ui::isShown("batch.panel"))
        ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();

    // The reader does not want the next chapters bought by themselves; a new configuration keeps that.
    ASSERT_TRUE(ui::tap("purchase.autoBuy"));
    shop->manager.configureCurrentViewController();
    ui::settle();
    EXPECT_FALSE(shop->panel()->purChapterAutoRenewSwitch);

    // The request still reaches the server and is counted, but its answer is kept back until
    // release. That opens a stretch in which the purchase is under way and the panel's behaviour
    // can be examined at leisure.
    app.server.hold(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 1);
    PLVBuyViewController* panel = shop->panel();
    EXPECT_TRUE(panel->isBuying());
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    step(2s);
    // Two taps that would normally act: one on the buy button, which could send a second request,
    // and one above the panel, which could close it. The count of 1, the panel still shown and the
    // empty results below show that neither did.
    ui::tapAt(panel->bottomView()->buyButton()->screenFrame().center());
    ui::tapAt({screenWidth() / 2, 100});
    // The balance fetch of a new configuration does not give the button back meanwhile.
    shop->manager.configureCurrentViewController();
    // Gives the balance fetch time to be answered before the button is looked at. Checked at once,
    // the button would still be waiting whatever the fetch did to it later.
    step(1s);
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    ui::screenshot("purchase-buying-375");
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(ui::isShown("purchase.panel"));
    // No report of any kind has gone out, so the tap outside did not even produce PanelClosed. The
    // first entry may appear only after the release.
    EXPECT_TRUE(shop->results.isEmpty());
    app.server.release(kBuy);
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid(kBook), BookAutoBuyStatus::Off);

    // Offline the purchase ends with the notice, and the button works again.
    const QString next = QString::number(chapter.toLongLong() + 1);
    step(1s);
    // Clearing the list makes the later size of 1 stand for the offline attempt alone; the Bought
    // entry of the first purchase would otherwise be counted with it.
    shop->results.clear();
    shop->buy(next);
    ASSERT_TRUE(ui::waitForView("batch.panel") || ui::waitForView("purchase.panel"));
    if (ui::isShown("batch.panel"))
        ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    // The network goes away only now, after the offer has loaded and the panel is open, so that
    // the purchase itself is the step that meets the missing connection.
    Reachability::simulate(NetworkKind::None);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastNotReachableError"));
    ASSERT_EVENTUALLY(shop->results.size() == 1);
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Failed);
    ASSERT_EVENTUALLY(shop->panel()->bottomView()->buyButton()->btnState() == ButtonState::Buy);
    EXPECT_FALSE(shop->panel()->isBuying());
    // Still 1 from the first purchase: the offline attempt ended in the app without reaching the
    // server.
    EXPECT_EQ(app.server.count(kBuy), 1);
    // The simulated network is set by a static call and not on this test's App, so it is put back
    // before the test ends.
    Reachability::simulate(NetworkKind::WiFi);
}

// A balance that could not be read is not shown as zero beans: the row says it is not loaded, and its refresh reads
// it.
TEST(PurchasePanelJourney, AnUnreadBalanceShowsAsNotLoadedUntilTheRefreshReadsIt) {
    App app;
    // Scripted before launch, so that the app's first reading of the account already fails and the
    // wallet starts without a balance. The fault lasts until clearScripts removes it further down.
    app.server.fail("/iosapi/userinfo/info", 500, TestServer::kAlways);
    app.launch();
    ASSERT_FALSE(PLVUserManager::sharedInstance().wallet().isBalanceKnown());
    const QString chapter = sell(app, 3, 20);
    setBalance(app, 12.3);
    Shop* shop = openShop();
    shop->buy(chapter);
    ASSERT_TRUE(ui::waitForView("batch.panel") || ui::waitForView("purchase.panel"));
    if (ui::isShown("batch.panel"))
        ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    auto* balance = ui::find<Label>("purchase.balance");
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->text(), localized("StringPurchaseBalanceNotLoaded"));
    // The notice takes the place of a short number in the row, so its wording must not run into
    // the refresh icon beside it.
    EXPECT_FALSE(balance->screenFrame().intersects(ui::find("purchase.refreshIcon")->screenFrame()));
    ui::screenshot("purchase-balance-not-loaded");

    // With the fault removed, the next refresh can succeed. The row must then go from the notice
    // to 12.3, the amount that was on the server all along.
    app.server.clearScripts();
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    EXPECT_EVENTUALLY(ui::find<Label>("purchase.balance")->text().startsWith("12.3"));
}

TEST(PurchasePanelJourney, AShortBalanceShowsInRedUntilTheRefreshFindsTheBeans) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 20);
    setBalance(app, 12.3);
    Shop* shop = openShop();
    shop->buy(chapter);
    ASSERT_TRUE(ui::waitForView("batch.panel") || ui::waitForView("purchase.panel"));
    if (ui::isShown("batch.panel"))
        ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    PLVBuyViewController* panel = shop->panel();
    auto* balance = ui::find<Label>("purchase.balance");
    ASSERT_TRUE(balance);
    EXPECT_TRUE(balance->text().startsWith("12.3"));
    // Red marks a balance below the total, here 12.3 against 20. Once the beans are there the same
    // label turns to the grey checked at the end.
    EXPECT_EQ(balance->textColor(), QColor("#f30034"));
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Recharge);

    // Paid in another app: the notice shows and nothing can be bought until the beans are there.
    panel->autoShowRefreshBalanceNotice(true);
    ui::settle();
    // The notice adds 32 to the 336 of the four rows, and the height must return to 336 when the
    // notice goes.
    EXPECT_EQ(panel->contentView()->height(), 336 + 32);
    ASSERT_TRUE(panel->noticeView());
    EXPECT_EQ(panel->noticeView()->backgroundColor(), QColor("#70a7e3"));
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::CanNotBuy);
    EXPECT_TRUE(panel->bottomView()->isDisabled);
    ui::screenshot("purchase-notice-375");

    // Credit adds to the balance and is given in hundredths: 3000 is 30 beans, so 12.3 becomes
    // 42.3, which covers the price of 20.
    app.server.site()->payments().credit(kUser, 3000);
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    auto* icon = ui::find<ImageView>("purchase.refreshIcon");
    // Looked at straight after the tap, while the refresh is still running. A second later the
    // rotation must have stopped and the button must take taps again, or a further refresh would
    // be impossible.
    EXPECT_TRUE(icon->hasAnimation("rotationIcon"));
    EXPECT_TRUE(app.shows("StringToastUpdateBalanceSuccess"));
    step(1s);
    EXPECT_FALSE(icon->hasAnimation("rotationIcon"));
    EXPECT_TRUE(panel->balanceCell()->refreshButton()->isUserInteractionEnabled());
    ui::settle();
    EXPECT_TRUE(balance->text().startsWith("42.3"));
    EXPECT_EQ(balance->textColor(), QColor("#b2b2b2"));
    EXPECT_FALSE(panel->noticeView());
    EXPECT_EQ(panel->contentView()->height(), 336);
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Buy);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

constexpr auto kOffer = "/iosapi/chapterbatchbuy/index";

// The price goes into both price fields, and nothing here ties it to the discount. unit(10, 10.5,
// 95) is ten chapters for 10.5 that also carry a discount of 95; the product is not worked out, so
// a test must pass the final price itself.
QJsonObject unit(int count, double price, int discount, int type = 2) {
    return {{"type", type},      {"chapterCount", count}, {"discount", discount},
            {"curPrice", price}, {"orgPrice", price},     {"beanId", 0}};
}

// An offer as the server would make it, with coupons.
void offer(App& app, const QString& chapter, double chapterPrice, const QJsonArray& batches, const QJsonArray& coupons,
           const QJsonObject& recommended = {}) {
    QJsonObject info{{"chapterId", chapter},  {"chapterName", "第一章"}, {"chapterPrice", chapterPrice},
                     {"isMonthlyDis", false}, {"orgCidState", 0},        {"info", batches}};
    // The key is left out when nothing is recommended, so the app sees an offer without matchInfo
    // and not one with an empty batch in it.
    if (!recommended.isEmpty())
        info["matchInfo"] = recommended;
    // The balance of 0 in userInfo is not what the panel pays from: tests that use this offer
    // still find the buy state and the amount set by setBalance.
    app.server.replyScrambled(kOffer, {{"state", 200},
                                       {"data", QJsonObject{{"bookId", kBook},
                                                            {"bookName", "梧桐巷钟表铺"},
                                                            {"batchInfo", info},
                                                            {"userInfo", QJsonObject{{"balance", 0}}},
                                                            {"beanInfo", coupons}}}});
}

QJsonObject coupon(int id, double beans) {
    return {{"beanId", id}, {"beanPrice", beans}, {"beanExpiredTime", 1900000000}};
}

void replyToBuy(App& app, int state, const QJsonObject& data = {}) {
    // A scripted answer stands in for the server's own handling of the purchase, so after one the
    // tests check the request, the screen and the report, and not the chapters owned or the beans
    // taken. A state without data, such as 304, is sent with no data key.
    QJsonObject body{{"state", state}, {"message", "scripted"}};
    if (!data.isEmpty())
        body["data"] = data;
    app.server.replyScrambled(kBuy, body);
}

// Goes past the chooser by giving the batch beforehand. The batch index is the place in the
// offer's own list: with batches of 5 and 10 chapters, index 1 is the ten. kSingleChapter stands
// for the chapter alone.
PLVBuyViewController* openPanel(Shop* shop, const QString& chapter, qint64 batchIndex, qint64 couponId) {
    shop->manager.configureForChapter(chapter.toLongLong(), kBook, "chapter", 0);
    PLVPurchaseManager::staticGetBatchBuyInfoForBook(
        kBook, chapter.toLongLong(), shop, [shop, batchIndex, couponId](const BatchBuyPtr& offer, OfferResult) {
            shop->manager.updateBatchModelForCurrentChapter(offer, batchIndex);
            // Set after the offer and before the view opens. A batch may bring a coupon of its
            // own, so an id given before the model could be replaced, and one given after the view
            // would miss its first layout.
            shop->manager.updateCouponID(couponId);
            shop->manager.autoShowBatchSelectOrBuyView();
        });
    // Callers assert on the pointer and stop there, since the steps that follow use the panel
    // unchecked.
    if (!ui::waitForView("purchase.panel"))
        return nullptr;
    ui::settle();
    return shop->panel();
}

// A balance the app could not read is no reason to send the reader to recharge: the server decides.
class UnreadBalance : public testing::TestWithParam<std::tuple<int, Language>> {};

TEST_P(UnreadBalance, StillBuysAndTheServerSaysWhenItIsShort) {
    const auto [width, language] = GetParam();
    // The screen size and the language have to be in place before the App is constructed, as its
    // views are laid out and worded from them. The height goes with the width: 568 for 320,
    // otherwise 667.
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    app.server.fail("/iosapi/userinfo/info", 500, TestServer::kAlways);
    app.launch();
    ASSERT_FALSE(PLVUserManager::sharedInstance().wallet().isBalanceKnown());
    const QString chapter = sell(app, 3, 5);
    setBalance(app, 7);
    Shop* shop = openShop();
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);
    EXPECT_EQ(text("purchase.balance"), localized("StringPurchaseBalanceNotLoaded"));
    // An unknown balance is not treated as 0. At 0 beans against a price of 5 the button would ask
    // for a recharge, and the reader could not spend the 7 beans that are really there.
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Buy);
    ui::screenshot(QString("purchase-unread-buys-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh"));
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(kUser, kBook, chapter));
    ASSERT_EVENTUALLY(!ui::isShown("purchase.panel"));
    step(2s);

    // The 2 beans left do not pay the next chapter: the server says so, its balance shows, and the button recharges.
    const QString next = QString::number(chapter.toLongLong() + 1);
    panel = openPanel(shop, next, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Buy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastBalanceShortage"));
    ASSERT_EVENTUALLY(panel->bottomView()->buyButton()->btnState() == ButtonState::Recharge);
    // The account request still fails, so this figure cannot come from there: it arrives with the
    // refusal of the purchase. It is what remains of 7 beans after a chapter of 5.
    EXPECT_TRUE(text("purchase.balance").startsWith("2.0"));
    EXPECT_FALSE(app.server.site()->purchases().hasChapter(kUser, kBook, next));
    // The same button now acts differently. In the recharge state a tap reports NeedRecharge, and
    // the Shop answers by opening the recharge view.
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(shop->results.last().first == PLVBuyResult::NeedRecharge);
}

INSTANTIATE_TEST_SUITE_P(PurchasePanelJourney, UnreadBalance,
                         testing::Combine(testing::Values(320, 375),
                                          testing::Values(Language::Chinese, Language::English)));

TEST(PurchasePanelJourney, CouponsComeOffTheTotalAndOnlyTheirIdTravels) {
    App app;
    app.launch();
    const QString chapter = sell(app, 12, 1.05);
    setBalance(app, 20);
    Shop* shop = openShop();

    // A coupon worth more than the chapter pays all of it.
    offer(app, chapter, 3.2, {}, {coupon(71, 5)});
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, 71);
    ASSERT_TRUE(panel);
    // A coupon takes off no more than the price: of its 5.0 beans 3.2 are used, and the total is
    // 0.0 and not minus 1.8.
    EXPECT_EQ(text("purchase.couponInfo"), "使用5.0书豆代金券抵扣3.2书豆");
    EXPECT_TRUE(text("purchase.total").contains("0.0"));
    ui::screenshot("purchase-coupon-375");
    shop->manager.hideAllViews();
    step(1s);

    // A batch of 10 at 10.5 with a coupon of 3.0.
    offer(app, chapter, 1.05, {unit(5, 5, 95), unit(10, 10.5, 95)}, {coupon(72, 3)});
    // Index 1 picks the second batch of the scripted list, ten chapters for 10.5. With 3 beans
    // from coupon 72 the total becomes 7.5.
    panel = openPanel(shop, chapter, 1, 72);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(text("purchase.total").contains("7.5"));
    // Chosen to differ from whatever the panel could work out by itself: two ids where the batch
    // has ten, with one left out between them. Equality below then shows that the report takes its
    // chapters from the reply.
    const QStringList bought{QString::number(chapter.toLongLong() + 1), QString::number(chapter.toLongLong() + 3)};
    replyToBuy(app, 200,
               {{"info", QJsonObject{{"chapterIds", QJsonArray{chapter.toLongLong() + 1, chapter.toLongLong() + 3}},
                                     {"price", "10.5"}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    // The price is sent before the coupon, 10.5 and not the 7.5 on the screen. The coupon goes
    // along as its id alone, and sending the reduced price would mix the two.
    EXPECT_EQ(sent(app, "price"), "10.5");
    EXPECT_EQ(sent(app, "chapterCount"), "10");
    EXPECT_EQ(sent(app, "discount"), "95");
    EXPECT_EQ(sent(app, "beanId"), "72");
    EXPECT_EQ(shop->results.last().second, bought) << "exactly the chapters of the reply";
    step(1s);

    // Declined coupons stay declined when another batch is chosen, and no coupon is sent.
    offer(app, chapter, 1.05, {unit(5, 5, 95), unit(10, 10.5, 95)}, {coupon(72, 3)});
    // kDeclined is a decision of the reader, unlike kNone, which leaves room for a coupon to be
    // proposed. It has to outlast the change from the first batch to the second just below.
    panel = openPanel(shop, chapter, 0, CouponId::kDeclined);
    ASSERT_TRUE(panel);
    EXPECT_EQ(text("purchase.couponInfo"), localized("StringPurchaseNotUsingCoupon"));
    shop->manager.updateBatchSelectedIndex(1);
    shop->manager.showBuyView();
    ui::settle();
    EXPECT_EQ(text("purchase.couponInfo"), localized("StringPurchaseNotUsingCoupon"));
    EXPECT_TRUE(text("purchase.total").contains("10.5"));
    replyToBuy(app, 200, {{"info", QJsonObject{{"chapterIds", QJsonArray{}}, {"price", "10.5"}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    // The wait is on the server's count because the result list still holds the entry of the first
    // purchase, so a non-empty list would say nothing about this one.
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 2);
    EXPECT_FALSE(app.server.last(kBuy).params.contains("beanId"));
}

TEST(PurchasePanelJourney, AnExactlySufficientBalanceBuysAndTheTipRowOffersTheRecommendedBatch) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    app.launch();
    const QString chapter = sell(app, 12, 1.5);
    setBalance(app, 7.3);
    Shop* shop = openShop();

    // 10.3 less a coupon of 3.0 is 7.3 to the hundredth, which the balance pays.
    offer(app, chapter, 10.3, {}, {coupon(73, 3)});
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, 73);
    ASSERT_TRUE(panel);
    // In binary floating point 10.3 - 3 comes out slightly above 7.3, so a direct comparison would
    // find the balance too small. The state is Buy only if the amounts are compared after rounding
    // to hundredths, where both are 730.
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Buy);
    shop->manager.hideAllViews();
    step(1s);

    // Short of the chapter, but the next three chapters are within reach.
    setBalance(app, 5);
    // The chapter costs 12 and the balance is 5, so the button asks for a recharge. The last
    // argument recommends three chapters for 4.5, and that is what adds a fifth row and brings the
    // height to 368.
    offer(app, chapter, 12, {unit(5, 7.5, 100)}, {}, unit(3, 4.5, 100));
    panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->contentView()->height(), 368);
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 5);
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Recharge);
    EXPECT_TRUE(text("purchase.fastBuyTip").contains("3"));
    EXPECT_EQ(text("purchase.chapterCount"), "This chapter");
    EXPECT_EQ(text("purchase.balance"), "5.0 beans");
    ui::screenshot("purchase-tip-320-en");

    // Gone from the offer by the time the tip is tapped: nothing is sent, and the panel can buy again.
    const BatchItemPtr recommended = panel->buyModel->batchInfo->matchInfo;
    // The recommendation is taken out of the model while its row is still on the screen. The copy
    // kept above allows it to be put back for the next part.
    panel->buyModel->batchInfo->matchInfo.reset();
    const int sentBefore = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.fastBuy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Failed);
    EXPECT_EQ(app.server.count(kBuy), sentBefore);
    EXPECT_FALSE(panel->isBuying());
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Recharge);
    panel->buyModel->batchInfo->matchInfo = recommended;
    shop->results.clear();

    // A second tap while the purchase is under way sends nothing more.
    app.server.hold(kBuy);
    ASSERT_TRUE(ui::tap("purchase.fastBuy"));
    ASSERT_EVENTUALLY(app.server.count(kBuy) == sentBefore + 1);
    EXPECT_EQ(text("purchase.fastBuy"), localized("StringPurchaseIsBuying"));
    // The view still takes the tap, so the result is true. What has to hold is that the running
    // purchase stays the one purchase, which the count and the single result below confirm.
    EXPECT_TRUE(ui::tap("purchase.fastBuy"));
    app.server.release(kBuy);
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    // Leaves time for a request caused by the second tap to arrive. Without the pause the count
    // could be read before a surplus request had been sent.
    step(1s);
    EXPECT_EQ(app.server.count(kBuy), sentBefore + 1);
    EXPECT_EQ(shop->results.size(), 1);
    EXPECT_EQ(sent(app, "buyType"), "batch");
    EXPECT_EQ(sent(app, "chapterCount"), "3");
    EXPECT_EQ(sent(app, "price"), "4.5");
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(shop->results.last().second.size(), 3) << "all the chapters of the batch, not the one alone";
    step(1s);

    // A refresh that finds the beans frees the button, but the rows stay as loaded until the panel is configured again.
    setBalance(app, 0.5);
    offer(app, chapter, 12, {unit(5, 7.5, 100)}, {}, unit(3, 4.5, 100));
    panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);
    // The row is there at 0.5 beans as well, although these would not pay the 4.5 of the
    // recommended batch. It takes a recommendation and a balance short of the chapter's 12, not a
    // balance that covers the batch.
    ASSERT_EQ(panel->tableView()->numberOfRows(0), 5);
    setBalance(app, 20);
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    EXPECT_TRUE(app.shows("StringToastUpdateBalanceSuccess"));
    step(1s);
    ui::settle();
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Buy);
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 5);
    EXPECT_EQ(panel->contentView()->height(), 368);
    ui::screenshot("purchase-tip-refreshed-320-en");
    // Showing the view anew configures the rows again. With 20 beans against 12 nothing is short
    // any more, so the recommendation row goes and the height falls from 368 to 336.
    shop->manager.showBuyView();
    ui::settle();
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 4);
    EXPECT_EQ(panel->contentView()->height(), 336);
}

TEST(PurchasePanelJourney, InEnglishTheRowsNameTheChapterAndSetTheBeansApart) {
    setLanguage(Language::English);
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 12);
    setBalance(app, 20);
    Shop* shop = openShop();
    shop->buy(chapter);
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();
    EXPECT_TRUE(ui::isShown("This chapter"));
    EXPECT_TRUE(ui::isShown("12.0 beans"));
    ui::screenshot("purchase-chooser-375-en");

    ui::tap(shop->chooser()->backButton());
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    EXPECT_EQ(text("purchase.chapterCount"), "This chapter");
    EXPECT_EQ(text("purchase.balance"), "20.0 beans");
    ui::screenshot("purchase-chapter-375-en");
}

// The discount marks give the share paid, and fit beside the row's name on the narrowest screen.
TEST(PurchasePanelJourney, InEnglishTheDiscountMarksFitBesideTheName) {
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    App app;
    app.launch();
    const QString first = sell(app, 15, 4.5);
    setBalance(app, 20);
    Shop* shop = openShop();
    shop->buy(first);
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();
    auto* tenRow = ui::find<PLVBatchSelectCell>("batch.row3");
    ASSERT_TRUE(tenRow);
    // English states what is taken off and Chinese the share that is paid, so the same 90 percent
    // reads "10% off" here and would be nine tenths in the Chinese mark.
    EXPECT_EQ(tenRow->discountButton()->currentTitle(), "10% off");
    // Both frames are in screen coordinates. The mark must end at least 60 before the right edge
    // of the price label, which leaves that much room for the price.
    EXPECT_LE(tenRow->discountButton()->screenFrame().right(), tenRow->priceLabel()->screenFrame().right() - 60);
    ui::screenshot("purchase-chooser-batches-320-en");
}

TEST(PurchasePanelJourney, TheWholeBookHasThreeRowsAndLeavesTheAutoBuyChoiceAlone) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    app.launch();
    setBalance(app, 50);
    Shop* shop = openShop();
    shop->manager.setIsNight(true);
    // A whole book needs no chapter offer: its price of 30 is given directly, and
    // autoShowBatchSelectOrBuyView can be called at once. The next view is the panel, as there is
    // no batch to choose.
    shop->manager.configureForBook("400", 30, 0);
    shop->manager.autoShowBatchSelectOrBuyView();
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    PLVBuyViewController* panel = shop->panel();
    EXPECT_EQ(panel->contentView()->height(), 288);
    EXPECT_EQ(panel->tableView()->numberOfRows(0), 3);
    // Once the coupons have come, the row says that none can be used.
    ASSERT_EVENTUALLY(ui::isShown("purchase.couponTag"));
    EXPECT_EQ(text("purchase.couponTag"), localized("StringPurchaseNoCouponToBeUsed"));
    EXPECT_EQ(panel->bottomView()->backgroundColor(), QColor("#2b2b2b"));
    EXPECT_EQ(panel->bottomView()->buyButtonView()->backgroundColor(), QColor("#197e60"));
    ui::screenshot("purchase-book-night-320");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(sent(app, "buyType"), "full");
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    // NotSet and not Off: buying the whole book must not write any choice about automatic
    // purchases, since no chapter of it is left to buy.
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("400"), BookAutoBuyStatus::NotSet);
    EXPECT_TRUE(app.server.site()->purchases().hasBook(kUser, "400"));
}

TEST(PurchasePanelJourney, TheServersRefusalsShowAndLeaveThePanelUsable) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 12);
    setBalance(app, 20);
    Shop* shop = openShop();
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);

    // Short after all: the server's balance shows, and the button asks for a recharge.
    replyToBuy(app, 408, {{"info", QJsonObject{{"balance", "3.2"}}}});
    // The app believes in 20 beans against a price of 12 and sends the purchase. The refusal
    // carries 3.2, which replaces that belief and turns the button to recharge without a separate
    // balance request.
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastBalanceShortage"));
    ASSERT_EVENTUALLY(panel->bottomView()->buyButton()->btnState() == ButtonState::Recharge);
    EXPECT_TRUE(text("purchase.balance").startsWith("3.2"));
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Failed);
    // The failed chapter purchase is counted with the code that the module gave.
    EXPECT_EQ(app.analyticsEvents(80006).size(), 1);
    // The whole attributes object is compared, so a further attribute would fail the check as
    // surely as a wrong code.
    EXPECT_EQ(app.analyticsEvents(80007).value(0)["attributes"].toObject(),
              (QJsonObject{{"resultCode", QString::number(SpendCode::kBalanceShort)}}));
    // The scripted 3.2 existed only in the reply, but the app now holds it. The server's amount is
    // set to 20, and the refresh below brings it in before the next case.
    setBalance(app, 20);
    ASSERT_TRUE(ui::tap("purchase.refresh"));
    ASSERT_EVENTUALLY(panel->bottomView()->buyButton()->btnState() == ButtonState::Buy);
    step(1s);

    // The price went up meanwhile.
    for (server::Chapter& paid : app.server.site()->library().find(kBook)->chapters) {
        // The library's price is raised along with the scripted refusal. The Shop reacts to the
        // refusal by updating the offer, and the server builds that offer from this price, so both
        // have to say 15.
        if (paid.id == chapter)
            paid.price = 15;
    }
    replyToBuy(app, 407, {{"info", QJsonObject{{"price", "15"}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringPurchaseBuyBookPriceUp"));
    ASSERT_EVENTUALLY(text("purchase.total").contains("15.0"));
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::RefreshBookAndBatchInfo);
    step(1s);

    // The identity is refused: the login screen, and closing it leaves the panel to buy with.
    replyToBuy(app, 304);
    const int sentBefore = app.server.count(kBuy);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    ui::settle();
    ASSERT_TRUE(ui::tap("navbar.left"));
    ASSERT_EVENTUALLY(panel->bottomView()->buyButton()->btnState() == ButtonState::Buy);
    EXPECT_TRUE(ui::isShown("purchase.panel"));
    EXPECT_FALSE(panel->isBuying());
    // One request, the refused one. Closing the login screen gives the purchase up and must not
    // send it again.
    EXPECT_EQ(app.server.count(kBuy), sentBefore + 1);
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Failed);
    step(1s);

    // Charged less than the price that was sent: the saving is announced.
    replyToBuy(app, 200, {{"info", QJsonObject{{"chapterIds", QJsonArray{chapter.toLongLong()}}, {"price", "14.5"}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    // The price sent was 15.0 and the reply charges 14.5, so the toast names a saving of 0.5. The
    // member test covers the opposite case, where both amounts agree and the ordinary success
    // toast appears.
    EXPECT_TRUE(
        ui::waitForView(localized("StringToastPriceBecomeLow") + "0.5" + localized("StringPurchaseUnitBookBean")));
    ASSERT_EVENTUALLY(shop->results.last().first == PLVBuyResult::Bought);
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

void logInOnTheScreen(const QString& phone, const QString& password) {
    // The tap gives the field the focus that the typing needs. The login screen must be up
    // already, because the field is looked up and used without a check.
    for (const auto& [field, value] : {std::pair{"login.userName", phone}, std::pair{"login.password", password}}) {
        ui::tap(field);
        // Empties what an earlier attempt has left. Without it the second login would type
        // "abc123" after "wrong1" and fail for the wrong reason.
        ui::find<TextField>(field)->setText({});
        ui::type(value);
    }
    ui::tap("login.button");
}

TEST(PurchasePanelJourney,
     AfterARefusedIdentityAWrongPasswordSendsNothingAndTheSameUsersLoginSendsThePurchaseOnceMore) {
    App app;
    const QString phone = "13800000017";
    const QString userId = app.server.addAccount(phone, "abc123");
    app.launch();
    app.server.logIn(phone, "abc123");
    const QString chapter = sell(app, 3, 12);
    // Credit adds, so the present amount is subtracted to land on exactly 5000 hundredths, or 50
    // beans, whatever a new account starts with. setBalance would not do, as it writes to the
    // fixed user.
    app.server.site()->payments().credit(userId, 5000 - payments::serverBalance(app.server, userId));
    // The wallet is told to read the account again because the credit happened on the server after
    // the launch.
    PLVUserManager::sharedInstance().wallet().updateBalance();
    Shop* shop = openShop();
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);

    // The refusal answers the first request. The purchase sent again after the login meets the
    // server's own handling, and so the chapter is really recorded for the user at the end.
    replyToBuy(app, 304);
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_TRUE(ui::waitForView("login.userName"));
    ui::settle();
    // The purchase is still under way: nothing closes the panel, and the button waits.
    EXPECT_TRUE(panel->isBuying());
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    EXPECT_EQ(app.server.count(kBuy), 1);
    // A wrong password keeps the login screen and sends nothing.
    logInOnTheScreen(phone, "wrong1");
    // Being found is not enough: the field must also be reachable, so that the second attempt's
    // taps land on it and not on something lying over the screen.
    ASSERT_EVENTUALLY(ui::find("login.userName") && ui::isReachable(ui::find("login.userName")));
    ui::settle();
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(shop->results.isEmpty());
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    logInOnTheScreen(phone, "abc123");
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(app.server.count(kBuy), 2) << "exactly one more purchase";
    EXPECT_TRUE(app.shows("StringToastBuySuccess")) << "the purchase sent again says it is done";
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    // The refused first request produced no report of its own; the two requests count as one
    // purchase with one outcome.
    EXPECT_EQ(shop->results.size(), 1);
    EXPECT_TRUE(app.server.site()->purchases().hasChapter(userId, kBook, chapter));
}

TEST(PurchasePanelJourney, APurchaseWithoutATapChecksTheOfferAndTheBalanceFirst) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 10);
    setBalance(app, 9.9);
    Shop* shop = openShop();
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);

    // The optional tells an attempt that is still waiting from one that has been answered, which a
    // bare result value could not do.
    struct Answer {
        std::optional<PLVBuyResult> result;
        QStringList chapters;
    };
    const auto attempt = [&](const BatchBuyPtr& model) {
        // Shared between the caller and the callback, because a held purchase answers long after
        // this lambda has returned. A local variable would be gone by then.
        auto answer = std::make_shared<Answer>();
        panel->tryAutoPurchaseForModel(model, [answer](PLVBuyResult result, const QStringList& chapters) {
            EXPECT_FALSE(answer->result) << "answered twice";
            answer->result = result;
            answer->chapters = chapters;
        });
        return answer;
    };
    // Read straight after the call, so a refusal has to be answered at once, before any purchase
    // is sent. The count of 0 two lines on confirms that neither attempt reached the server.
    EXPECT_EQ(attempt(panel->buyModel)->result, PLVBuyResult::NeedRecharge) << "9.9 beans do not pay 10";
    EXPECT_EQ(attempt(std::make_shared<PLVBatchBuyModel>())->result, PLVBuyResult::Failed) << "another offer";
    EXPECT_EQ(app.server.count(kBuy), 0);

    // The exact amount is enough: 10 beans pay 10, where 9.9 did not.
    setBalance(app, 10);
    app.server.hold(kBuy);
    const auto first = attempt(panel->buyModel);
    // The waiting toast lasts two seconds from the attempt: the clock waits for the purchase to reach the server.
    ASSERT_TRUE(waitWithoutTime([&] { return app.server.count(kBuy) == 1; }));
    EXPECT_EQ(panel->bottomView()->buyButton()->btnState(), ButtonState::Wait);
    step(300ms);
    EXPECT_TRUE(ui::isShown(localized("StringThirdPartyPay_AutoBuying")));
    ui::screenshot("purchase-autobuying-375");
    // The first attempt is still held, so the second is turned down immediately and gets its own
    // answer. It must not disturb the first, which completes after the release.
    EXPECT_EQ(attempt(panel->buyModel)->result, PLVBuyResult::Failed) << "one purchase at a time";
    app.server.release(kBuy);
    ASSERT_EVENTUALLY(first->result.has_value());
    EXPECT_EQ(*first->result, PLVBuyResult::Bought);
    EXPECT_EQ(first->chapters, QStringList{chapter});
    EXPECT_EQ(app.server.count(kBuy), 1);
    // The outcome goes to the callback that was passed in. If the Shop were told as well, it would
    // close its views for a purchase that no tap had started.
    EXPECT_TRUE(shop->results.isEmpty()) << "the screen below is not told";
    // The waiting toast gives way to the outcome, which stays to be read.
    step(500ms);
    EXPECT_TRUE(ui::isShown(localized("StringToastBuySuccess")));
    EXPECT_FALSE(ui::isShown(localized("StringThirdPartyPay_AutoBuying")));
    ui::screenshot("purchase-autobought-375");
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(PurchasePanelJourney, TheCoverPageBuysItsBookWholeThroughThePanel) {
    Device::setProfile({.screenSize = {320, 568}});
    App app;
    app.launch();
    setBalance(app, 50);
    // This journey uses no Shop: the cover page's own screen opens the panel. What remains to be
    // checked is the screen and the server's records, with the panel found by name.
    port<Navigator>().GotoBookCoverWithBid("400", false);
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>() != nullptr);
    ASSERT_TRUE(page::waitFor("header"));
    const QString cover = app.server.site()->coverUrl(*app.server.site()->library().find("400"));

    // What the page's buy button asks of the app.
    page::call("callAppBuyBook", {{"bookId", "400"}, {"price", 30}, {"payMode", 3}, {"imgUrl", cover}});
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    auto* panel = ui::find<View>("purchase.panel");
    EXPECT_EQ(panel->height(), 288);
    EXPECT_EQ(ui::find<TableView>("purchase.table")->numberOfRows(0), 3);
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseTheWholeBookToBuy")));
    ui::screenshot("purchase-cover-book-320");

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(app.server.count(kBuy) == 1);
    ASSERT_EVENTUALLY(!ui::isShown("purchase.panel"));
    EXPECT_EQ(app.server.last(kBuy).param("buyType"), "full");
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_TRUE(app.server.site()->purchases().hasBook(kUser, "400"));
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

TEST(PurchasePanelJourney, AMemberPaysTheMemberPriceAndSaysSo) {
    App app;
    app.launch();
    const QString chapter = sell(app, 3, 10);
    setBalance(app, 50);
    PLVUserModel& user = PLVUserManager::sharedInstance().user();
    user.setMonthlyType(MonthlyType::Member);
    // 8.5 tenths is 85 percent, so a chapter of 10 beans costs 8.5. Discount and price happen to
    // read the same here, and both are checked in the request under their own names.
    user.extraDiscount = 8.5;
    // The account replies say so too.
    app.server.site()->membership().setExpiry("9001", Clock::secondsSinceEpoch() + 30 * 86400);
    Shop* shop = openShop();

    // The offer gives the full price of 10 and marks the chapter as open to the member discount.
    // The reduction to 8.5 is worked out in the app.
    QJsonObject info{{"chapterId", chapter}, {"chapterName", "第四章"}, {"chapterPrice", 10},
                     {"isMonthlyDis", true}, {"orgCidState", 0},        {"info", QJsonArray()}};
    app.server.replyScrambled(kOffer, {{"state", 200},
                                       {"data", QJsonObject{{"bookId", kBook},
                                                            {"batchInfo", info},
                                                            {"userInfo", QJsonObject{{"balance", 50}}},
                                                            {"beanInfo", QJsonArray()}}}});
    PLVBuyViewController* panel = openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(text("purchase.total").contains("8.5"));
    EXPECT_TRUE(text("purchase.chapterPrice").contains("8.5 "));
    ui::screenshot("purchase-member-375");

    replyToBuy(app, 200, {{"info", QJsonObject{{"chapterIds", QJsonArray{chapter.toLongLong()}}, {"price", "8.5"}}}});
    ASSERT_TRUE(ui::tap("purchase.buy"));
    EXPECT_TRUE(app.shows("StringToastBuySuccess")) << "no saving to announce at the price that was sent";
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(sent(app, "price"), "8.5");
    EXPECT_EQ(sent(app, "monthExtraDiscount"), "8.5");
}

} // namespace
} // namespace pelio::test

namespace pelio::test {
namespace {

// A member buys the sample book's three remaining chapters of 5 beans: the batch's 20 % off and then the member's 85 %
// of that. The sheet, the purchase sent, the server's charge, its bill line and the wallet all say 10.2.
class MemberBatch : public testing::TestWithParam<std::tuple<int, Language>> {};

TEST_P(MemberBatch, ShowsSendsAndIsChargedTheSamePrice) {
    const auto [width, language] = GetParam();
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}});
    setLanguage(language);
    App app;
    app.launch();
    // The membership switch is delivered after the launch and before the offer is fetched, so that
    // the batches in the chooser already carry the member's price.
    app.server.deliverSwitch("monthly", true);
    const QString first = sell(app, 3, 5);
    setBalance(app, 80);
    PLVUserModel& user = PLVUserManager::sharedInstance().user();
    user.setMonthlyType(MonthlyType::Member);
    user.extraDiscount = 8.5;
    app.server.site()->membership().setExpiry(kUser, Clock::secondsSinceEpoch() + 30 * 86400);
    PLVUserManager::sharedInstance().wallet().updateBalance();
    Shop* shop = openShop();
    shop->buy(first);
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    ui::settle();

    PLVBatchSelectCell* all = nullptr;
    // The row is looked for by its kind and not by number, as its place depends on the rest of the
    // offer. Cells without an item are passed over before their type is read.
    for (auto* row : ui::findAll<PLVBatchSelectCell>())
        if (row->item && row->item->type == PLVBatchItemModel::kTypeAllRemaining)
            all = row;
    ASSERT_TRUE(all);
    // Three chapters at 5 make 15, at 80 percent 12, and at 85 percent of that 10.2. The two
    // discounts multiply to 0.68, which gives "32% off", 6.8 tenths in Chinese and "68" in the
    // request.
    EXPECT_EQ(all->item->curPrice, 10.2);
    EXPECT_TRUE(all->priceLabel()->text().startsWith("10.2"));
    // The mark says the member's discount, and keeps clear of the price on the narrowest screen.
    EXPECT_EQ(all->discountButton()->currentTitle(),
              QString::fromUtf8(language == Language::English ? "32% off (member)" : "6.8折(包月折上折)"));
    // The price ends at the right edge of its label, so its left edge is that edge less the
    // measured width of the text. The font size has to match the label's, or the computed edge is
    // wrong.
    const double priceLeft =
        all->priceLabel()->screenFrame().right() - textSize(all->priceLabel()->text(), appFont(12)).width();
    EXPECT_LT(all->discountButton()->screenFrame().right(), priceLeft);
    const QString suffix = QString("-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh");
    ui::screenshot("purchase-member-batches" + suffix);

    ASSERT_TRUE(ui::tap(all));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    EXPECT_TRUE(text("purchase.chapterPrice").contains("10.2")) << text("purchase.chapterPrice").toStdString();
    EXPECT_TRUE(text("purchase.total").contains("10.2")) << text("purchase.total").toStdString();
    ui::screenshot("purchase-member-batch" + suffix);

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(sent(app, "price"), "10.2");
    EXPECT_EQ(sent(app, "monthExtraDiscount"), "8.5");
    EXPECT_EQ(sent(app, "discount"), "68");
    // In hundredths: 8000 less 1020 leaves 6980. The bill line below shows the same charge in
    // beans, as a negative amount for three chapters.
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 6980);
    const QJsonObject line = server::billOf(app.server.site()->store(), kUser).first().toObject();
    EXPECT_EQ(line["beans"].toDouble(), -10.2);
    EXPECT_EQ(line["chapters"].toInt(), 3);
    // The account, asked again, has the same figure.
    PLVUserManager::sharedInstance().wallet().updateBalance();
    // Compared as whole hundredths, so a rounding difference in the floating balance cannot fail
    // the check.
    ASSERT_EVENTUALLY(PurchaseMoney::hundredths(PLVUserManager::sharedInstance().wallet().balance()) == 6980);
}

INSTANTIATE_TEST_SUITE_P(PurchasePanelJourney, MemberBatch,
                         testing::Combine(testing::Values(320, 375),
                                          testing::Values(Language::Chinese, Language::English)));

// The request with which the panel asks for coupons when the offer brought none. Tests hold it,
// make it fail and count it.
constexpr auto kMatchTicket = "/iosapi/consume/matchticket";

// A coupon in the reader's account at the local server, valid for a year from now.
qint64 giveCoupon(App& app, qint64 id, double beans) {
    // Worked out from the current time so that the coupon stays usable whenever the test runs. The
    // moment is returned because the chooser prints its date.
    const qint64 expires = Clock::secondsSinceEpoch() + 365 * 86400;
    server::Coupons(app.server.site()->store()).give(kUser, id, beans, expires);
    return expires;
}

// Taps the panel's coupon row and waits for the chooser.
bool openCouponChooser() {
    // The comma expression lets the screen settle only after the tap and the wait have both
    // succeeded, and still yields true. On a failure the result is false and nothing further is
    // done.
    return ui::tap("purchase.couponInfo") && ui::waitForView("coupon.panel") && (ui::settle(), true);
}

// Opens the chooser unless it is up already, and taps the row.
bool chooseCoupon(const QString& row) {
    // Evaluated from left to right: an open chooser is used as it is, otherwise it is opened, and
    // the row is tapped only when the chooser is there. A failure at any point gives false, and
    // success also requires that the purchase panel comes back.
    if ((!ui::isShown("coupon.panel") && !openCouponChooser()) || !ui::tap(row))
        return false;
    step(1s);
    ui::settle();
    return ui::waitForView("purchase.panel");
}

} // namespace

TEST(PurchasePanelJourney, TheCouponChooserListsTheReadersCouponsAndTheChoiceSetsTheTotal) {
    App app;
    app.launch();
    const QString chapter = sell(app, 12, 10);
    setBalance(app, 50);
    const qint64 expires = giveCoupon(app, 501, 2.5);
    giveCoupon(app, 502, 20);
    Shop* shop = openShop();
    ASSERT_TRUE(openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone));

    ASSERT_TRUE(openCouponChooser());
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseSelectCouponTitle")));
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseNotUseCoupon")));
    EXPECT_EQ(text("coupon.row1"), QString());
    const QString unit = localized("StringPurchaseUnitBookBean");
    EXPECT_TRUE(ui::isShown("2.5 " + unit));
    EXPECT_TRUE(ui::isShown("20.0 " + unit));
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseCouponCellPeriod") +
                            QDateTime::fromSecsSinceEpoch(expires).toString("yyyy-MM-dd")));
    // The no-coupon row and two coupons fit the smallest panel.
    EXPECT_EQ(ui::find("coupon.panel")->height(), 336);
    ui::screenshot("coupon-chooser");

    // For a price of 10: the coupon of 2.5 leaves 7.5, the coupon of 20 covers everything, and row
    // 0 uses none. Row 0 comes last on purpose, as the check after the loop needs coupons to be
    // declined at that point.
    const struct {
        const char* row;
        const char* total;
    } choices[] = {{"coupon.row1", "7.5"}, {"coupon.row2", "0.0"}, {"coupon.row0", "10.0"}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.row);
        ASSERT_TRUE(chooseCoupon(choice.row));
        EXPECT_TRUE(text("purchase.total").contains(choice.total)) << text("purchase.total").toStdString();
    }
    // Declining survives another batch size, whose own coupon would otherwise replace it.
    shop->manager.updateBatchSelectedIndex(BatchIndex::kSingleChapter);
    shop->manager.showBuyView();
    ui::settle();
    EXPECT_EQ(text("purchase.couponInfo"), localized("StringPurchaseNotUsingCoupon"));

    // Bought with the coupon of 2.5: the server takes 7.5 beans and the coupon. Leaving the chooser by its back button
    // keeps the choice and records it with the coupon's id.
    ASSERT_TRUE(chooseCoupon("coupon.row1"));
    // The row's arrow is a button of its own, and its tap opens the chooser as the row's does.
    View* arrow = ui::find("purchase.couponArrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(Screen::sharedInstance().hitTest(arrow->screenFrame().center()), arrow);
    ASSERT_TRUE(ui::tap(arrow));
    ASSERT_TRUE(ui::waitForView("coupon.panel"));
    ui::settle();
    ASSERT_TRUE(ui::tap("panelBack"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ui::settle();
    EXPECT_TRUE(text("purchase.total").contains("7.5")) << text("purchase.total").toStdString();
    shop->results.clear();
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(!shop->results.isEmpty());
    EXPECT_EQ(shop->results.last().first, PLVBuyResult::Bought);
    EXPECT_EQ(app.server.count(kBuy), 1);
    EXPECT_EQ(sent(app, "beanId"), "501");
    // 50 beans less 7.5 leaves 42.5, or 4250 hundredths. The coupon that was used is gone, and the
    // other one is still usable.
    EXPECT_EQ(payments::serverBalance(app.server, kUser), 4250);
    EXPECT_EQ(server::Coupons(app.server.site()->store()).usable(kUser, Clock::secondsSinceEpoch()).size(), 1);
    const QString statistics = app.uploadedStatistics();
    const QRegularExpressionMatch back =
        QRegularExpression(R"(\{[^{}]*"ios_click_buy_selectcoupon"[^{}]*\})").match(statistics);
    ASSERT_TRUE(back.hasMatch()) << statistics.toStdString();
    EXPECT_TRUE(back.captured().contains("\"ios_pv_buy\"")) << back.captured().toStdString();
    // The escaped form of "id^501", the coupon kept when the chooser was left by its back button.
    EXPECT_TRUE(back.captured().contains("id%5E501")) << back.captured().toStdString();
    EXPECT_FALSE(statistics.contains("ios_click_buy_selectcoupon_none")) << "a row tap records nothing";
}

TEST(PurchasePanelJourney, TheCouponChooserWaitsForTheCouponsAndSaysWhenThereAreNone) {
    App app;
    app.launch();
    const QString chapter = sell(app, 12, 10);
    setBalance(app, 50);
    giveCoupon(app, 501, 2.5);
    Shop* shop = openShop();
    // An offer without coupons: the panel asks for them on its own.
    const auto offerWithoutCoupons = [&] {
        // Unlike offer(), this reply has no beanInfo key at all, so the coupons have to come from
        // the separate request that the test holds.
        app.server.replyScrambled(kOffer, {{"state", 200},
                                           {"data", QJsonObject{{"bookId", kBook},
                                                                {"batchInfo", QJsonObject{{"chapterId", chapter},
                                                                                          {"chapterName", "第一章"},
                                                                                          {"chapterPrice", 10},
                                                                                          {"orgCidState", 0},
                                                                                          {"info", QJsonArray()}}},
                                                                {"userInfo", QJsonObject{{"balance", 50}}}}}});
    };

    offerWithoutCoupons();
    // Held before the panel opens, because the panel asks for coupons as it is configured. Later
    // would be too late to catch the loading state.
    app.server.hold(kMatchTicket);
    ASSERT_TRUE(openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone));
    ASSERT_TRUE(openCouponChooser());
    EXPECT_TRUE(ui::isShown("coupon.loading"));
    ui::screenshot("coupon-chooser-loading");
    app.server.release(kMatchTicket);
    EXPECT_EVENTUALLY(ui::isShown("coupon.row1"));
    EXPECT_FALSE(ui::isShown("coupon.loading"));
    shop->manager.hideAllViews();
    step(1s);

    // A failed request leaves no spinner turning: the chooser says there is no coupon.
    shop = openShop();
    // The second part runs on a Shop of its own, so neither the coupons nor the choices of the
    // first manager carry over.
    offerWithoutCoupons();
    app.server.fail(kMatchTicket, 500, TestServer::kAlways);
    // Failing and holding are combined: the answer is kept back until the loading sign has been
    // seen, and the release then delivers the error.
    app.server.hold(kMatchTicket);
    ASSERT_TRUE(openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone));
    ASSERT_TRUE(openCouponChooser());
    EXPECT_TRUE(ui::isShown("coupon.loading"));
    app.server.release(kMatchTicket);
    EXPECT_EVENTUALLY(ui::isShown(localized("StringPurchaseNoCoupon")));
    EXPECT_FALSE(ui::isShown("coupon.loading"));
    ui::screenshot("coupon-chooser-none");
    // Back still leaves it, with no coupon, and records that none was chosen.
    ASSERT_TRUE(ui::tap("panelBack"));
    EXPECT_EVENTUALLY(ui::isShown("purchase.panel"));
    const QString statistics = app.uploadedStatistics();
    // Both names must stand in the same JSON object and in this order, which ties the empty choice
    // to the page it was made on.
    EXPECT_TRUE(QRegularExpression(R"(\{[^{}]*"ios_click_buy_selectcoupon_none"[^{}]*"ios_pv_buy"[^{}]*\})")
                    .match(statistics)
                    .hasMatch())
        << statistics.toStdString();
}

// A hostile answer to the coupons that the panel asks for: the chooser stops loading and says there is none, and its
// back button returns to the panel, whose question a well server then answers with the coupon for the next opening.
class HostileCoupons : public testing::TestWithParam<hostile::Row> {};

TEST_P(HostileCoupons, TheChooserSaysThereIsNoneAndTheNextOpeningListsIt) {
    App app;
    app.launch();
    const QString chapter = sell(app, 12, 10);
    setBalance(app, 50);
    giveCoupon(app, 501, 2.5);
    Shop* shop = openShop();
    // An offer without coupons, so that the panel asks for them on its own.
    app.server.replyScrambled(kOffer, {{"state", 200},
                                       {"data", QJsonObject{{"bookId", kBook},
                                                            {"batchInfo", QJsonObject{{"chapterId", chapter},
                                                                                      {"chapterName", "第一章"},
                                                                                      {"chapterPrice", 10},
                                                                                      {"orgCidState", 0},
                                                                                      {"info", QJsonArray()}}},
                                                            {"userInfo", QJsonObject{{"balance", 50}}}}}});
    // In place before the panel opens, so that its first request for coupons already meets the
    // fault, and lasting until heal.
    GetParam().fault.inflict(app.server, kMatchTicket, TestServer::kAlways);
    ASSERT_TRUE(openPanel(shop, chapter, BatchIndex::kSingleChapter, CouponId::kNone));
    ASSERT_TRUE(openCouponChooser());
    EXPECT_TRUE(hostile::isTold({GetParam().fault, {"StringPurchaseNoCoupon"}}));
    EXPECT_FALSE(ui::isShown("coupon.loading"));

    hostile::heal(app.server, kMatchTicket);
    // Noted after the healing and before the return, so a higher count shows that coming back to
    // the panel asks again. A count from earlier could be exceeded by a request that had still met
    // the fault.
    const int asked = app.server.count(kMatchTicket);
    ASSERT_TRUE(ui::tap("panelBack"));
    ASSERT_TRUE(ui::waitForView("purchase.panel"));
    ASSERT_EVENTUALLY(app.server.count(kMatchTicket) > asked);
    // The panel takes the answer in, proposing the coupon, before its coupon row is tapped: a tap that meets the rows
    // while they are laid out anew is lost.
    ASSERT_EVENTUALLY(ui::find<Label>("purchase.couponInfo")->text().contains("2.5"));
    ui::settle();
    ASSERT_TRUE(openCouponChooser());
    EXPECT_EVENTUALLY(ui::isShown("coupon.row1"));
    EXPECT_FALSE(ui::isShown("coupon.loading"));
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileCoupons,
                         testing::Values(hostile::Row{hostile::kServerError}, hostile::Row{hostile::kNothing},
                                         hostile::Row{hostile::kGarbage}, hostile::Row{hostile::kCut},
                                         hostile::Row{hostile::kUnknownState}, hostile::Row{hostile::kHeld}),
                         hostile::rowName);

} // namespace pelio::test
