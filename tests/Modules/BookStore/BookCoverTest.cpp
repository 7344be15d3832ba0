/*
 * Opens a book's cover page inside the launched app, with a test server behind it, and checks the
 * bar, a purchase and sharing. The fixture itself serves as the purchases port and hands out fake
 * panels, which only note what they were asked to show. Two tests keep the network down while the
 * page opens and then pass in book reports by hand; the purchase test works with the loaded web
 * page, so there the server's state has to agree with what the panels report.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Settings/PLVUserSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/NavigationController.h"
#include "support/AppPages.h"

namespace pelio {
namespace {

using namespace test;

// Draws nothing: shown holds the name of the panel asked for last, and is empty when none is up.
class FakePanels : public BookPurchasePanels {
public:
    bool canDoAutoShow() const override { return true; }
    void configureForBook(const QString& bookId, double) override { m_bookId = bookId; }
    QString getCurrentBokId() const override { return m_bookId; }
    bool isWholeBookPurchase() const override { return true; }
    ImageView* getBookCoverImageView() override { return nullptr; }
    // Reports a purchase before it returns, so whatever follows from it happens within the same
    // call.
    void autoPurchase(std::function<void(PLVBuyResult)> completion) override { completion(PLVBuyResult::Bought); }
    void autoShowBatchSelectOrBuyView() override { shown = "buy"; }
    void showBuyView(bool) override { shown = "buy"; }
    void showRechargeView() override { shown = "recharge"; }
    void showCouponSelectView() override { shown = "coupons"; }
    void tryUpdateBatchInfo() override {}
    void backToUpperView() override { shown = "buy"; }
    void hideAllViews() override { shown.clear(); }

    QString shown;

private:
    QString m_bookId;
};

class BookCover : public testing::Test, protected BookPurchases {
protected:
    // The panels stay a member of the fixture, so whoever receives this pointer must not delete
    // them.
    BookPurchasePanels* makePanels(ViewController&) override { return &panels; }

    void open(const QString& bookID) {
        app.launch();
        cover = new PLVBookCoverViewController(bookID);
        port<Navigator>().mainNavViewController()->pushViewController(cover, false);
    }

    // The bar's last button, or the read button where there are only two.
    static QString lastButton() {
        const QList<Button*> buttons = ui::findAll<Button>(ui::find("cover.bar"));
        // Goes by the right edge on the screen and not by the order in which the buttons were
        // found. The result is dereferenced at once, so the bar must hold at least one button.
        return (*std::ranges::max_element(buttons, {}, &View::right))->currentTitle();
    }

    App app;
    FakePanels panels;
    PLVBookCoverViewController* cover = nullptr;
};

TEST_F(BookCover, TheBarFollowsThePagesReport) {
    Reachability::simulate(NetworkKind::None); // the reports are ours
    open("100");
    // Lets the page's opening run while there is still no network; only then does the connection
    // return.
    pump();
    Reachability::simulate(NetworkKind::WiFi);
    const auto report = [&](const QJsonObject& changes) {
        // Each report starts from this same complete book and replaces only the named fields, so
        // no case inherits a change from the one before.
        QJsonObject book{{"bookId", "100"}, {"bookName", "书"}, {"buyState", "0"}, {"payMode", "1"},
                         {"type", "pelio"}, {"author", "人"},   {"imgUrl", "x"},   {"readTo", "1"},
                         {"cId", "1001"},   {"cName", "一"},    {"status", "2"}};
        for (const QString& key : changes.keys())
            book[key] = changes[key];
        cover->callAppBookCoverFinsh(book);
    };
    const auto expectOffer = [&](const QJsonObject& changes, const char* titleKey) {
        report(changes);
        EXPECT_EQ(lastButton(), localized(titleKey));
    };

    // An empty chapter name, or a pay mode sent as a number instead of a string, makes the report
    // unusable, and the bar stays hidden.
    report({{"cName", ""}});
    report({{"payMode", 1}});
    EXPECT_FALSE(ui::isShown("cover.bar"));

    connectPort<BookPurchases>(nullptr);
    expectOffer({}, "StringBookCoverStartRead"); // there is no way to buy it
    // The report is the same as before; only the connected port turns reading into an offer to
    // buy.
    connectPort<BookPurchases>(this);
    expectOffer({}, "StringBookCoverPayFull");
    expectOffer({{"payMode", "3"}}, "StringBookCoverDownloadTry");
    expectOffer({{"payMode", "3"}, {"buyState", "1"}}, "StringBookCoverDownloadFull"); // bought: no sample
    expectOffer({{"buyState", "1"}}, "StringBookCoverDownloadFull");
    expectOffer({{"payMode", "0"}}, "StringBookCoverStartRead");
    // The pay mode is still 1 and the book is not bought, yet a book of this type is offered for
    // reading.
    expectOffer({{"type", "migu"}, {"externalbid", "7"}}, "StringBookCoverStartRead");

    // Repeats pay mode 0 from above with the switch off: the offer changes from reading to a full
    // download, while pay mode -1 is still offered for reading.
    app.server.deliverSwitch("ischarge", false);
    expectOffer({{"payMode", "0"}}, "StringBookCoverDownloadFull");
    expectOffer({{"payMode", "-1"}}, "StringBookCoverStartRead");
    EXPECT_EQ(cover->webView()->bottom(), 619);
}

TEST_F(BookCover, APurchaseReachesPageBarAndShelf) {
    open("400");
    connectPort<BookPurchases>(this);
    PLVUserSettings::sharedInstance().setWifiAutoDownloadSwitch(false);
    ASSERT_TRUE(page::waitFor("header"));
    // This id closes a quoted string and would remove the document's body if it were pasted into a
    // script as it stands. The later waits read from that body, so they succeed only if the id was
    // handled as plain text.
    page::call("getPelioBookMark", {{"bookId", "');document.body.remove();('"}});

    ui::tap("cover.buy");
    panels.buyChaptersWithResult(PLVBuyResult::NeedRecharge, "400");
    EXPECT_EQ(panels.shown, "recharge");
    // The panels are stand-ins: the purchase they report is made at the server here, before they report it, as a real
    // one would be, for the page asks the server at once and again when it shows again.
    app.server.site()->purchases().addBook(PLVUserManager::sharedInstance().userId(), "400");
    // Among the fake's methods only hideAllViews clears shown, so the empty text on the next line
    // proves that the panels were closed during this call.
    panels.rechargeResult(PLVRechargeResult::Success);
    EXPECT_EQ(panels.shown, "");
    EXPECT_TRUE(page::waitUntil("document.body.dataset.buyResult === '1'"));

    // Counted before the page is covered, so that a higher number later means the page asked again
    // after it came back.
    const int asked = app.server.count("/store/data/book");
    NavigationController* navigation = port<Navigator>().mainNavViewController();
    // Covering the cover page with an empty one and taking that away makes it show again without
    // being rebuilt.
    navigation->pushViewController(new PLVUIViewController, false);
    navigation->popViewController(false);
    // Read straight after the return, before waiting for the page's new request: the bar must not
    // fall back to the offer to buy in between.
    EXPECT_EQ(lastButton(), localized("StringBookCoverDownloadFull"));
    ASSERT_TRUE(waitFor([&] { return app.server.count("/store/data/book") > asked; }));
    EXPECT_TRUE(page::waitUntil("document.querySelector('header .price')?.textContent === '已购买'"));
    EXPECT_EQ(lastButton(), localized("StringBookCoverDownloadFull")) << "after the page's new answer too";

    // The book reaches the shelf although the page is closed first.
    navigation->popViewController(false);
    EXPECT_EVENTUALLY(PLVBookMarkDataManager::sharedInstance().isBookIDExist("400"));
}

TEST_F(BookCover, ShareSendsThePagesWebAddressWhenItIsOne) {
    Reachability::simulate(NetworkKind::None); // the reports are ours
    open("300");
    pump();
    Reachability::simulate(NetworkKind::WiFi);
    // Reports the book with the given address, goes through the share panel to the end and returns
    // the body of the request that reached the server.
    const auto shareToWeChat = [&](const QString& shareUrl) {
        cover->callAppBookCoverFinsh({{"bookId", "300"},
                                      {"bookName", "书"},
                                      {"buyState", "0"},
                                      {"payMode", "3"},
                                      {"type", "pelio"},
                                      {"author", "人"},
                                      {"imgUrl", "x"},
                                      {"readTo", "1"},
                                      {"cId", "3001"},
                                      {"cName", "一"},
                                      {"status", "2"},
                                      {"shareUrl", shareUrl}});
        ui::tap("web.action");
        EXPECT_TRUE(ui::waitForView("share.panel"));
        ui::settle();
        ui::tap("share.wechatfriends");
        EXPECT_TRUE(ui::waitForView(localized("StringSocialShareSend")));
        ui::tap(localized("StringSocialShareSend"));
        EXPECT_TRUE(app.shows("StringShareSuccess"));
        // The panel is closed again so that the helper can run a second time on the same page.
        ui::tap("share.close");
        ui::settle();
        return QString::fromUtf8(app.server.last("/sandbox/wechat/share").body);
    };

    EXPECT_TRUE(shareToWeChat("https://pelio.example/s/300").contains("pelio.example/s/300"));
    EXPECT_EQ(app.analyticsEvents(40018).size(), 1);
    const QString unsafe = shareToWeChat("javascript:alert(1)");
    EXPECT_FALSE(unsafe.contains("javascript")) << "only a web address is taken from the page";
    // The address used instead is put together from the configured web site and the book's id.
    EXPECT_TRUE(unsafe.contains(appConfig("productWebSite") + "book/300"));
    // Each completed share adds one event, whichever address it was sent with.
    EXPECT_EQ(app.analyticsEvents(40018).size(), 2);
}

} // namespace
} // namespace pelio
