#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Shared/Badges/PLVSimpleBadgeView.h"
#include "support/AppHarness.h"

// The shelf's partner books against the partner's stand-in site.
namespace pelio::test {
namespace {

const QString kStatus = "/r/p/statusdata.jsp";

ShelfView& shelf() {
    return *ui::find<ShelfView>();
}

// From an empty spot of the strip, far enough to refresh.
void pullToRefresh() {
    QPointF finger(screenWidth() / 2, 150);
    ui::press(finger);
    while (shelf().pullDistance() < 65 && finger.y() < screenHeight()) {
        finger.ry() += 4;
        ui::moveTo(finger, 16ms);
    }
    step(200ms);
    ui::release();
    // Until the refresh and its messages in the title are over.
    for (int round = 0; round < 12; ++round) {
        step(400ms);
        ui::settle();
    }
}

QString badgeOf(const BookPtr& book) {
    auto* cell = shelf().grid()->cellOf(book);
    auto* badge = cell ? ui::find<PLVSimpleBadgeView>(cell) : nullptr;
    return badge && ui::isShown(badge) ? badge->badgeText() : QString();
}

TEST(PartnerShelfJourney, ARefreshAsksThePartnerForNewChaptersOnceInTwoHours) {
    App app;
    app.launch();
    app.server.deliverSwitch("enableMiguBook", true);
    for (int round = 0; round < 12; ++round) {
        step(400ms);
        ui::settle();
    }
    const BookPtr book = MiguBook::fromWebPage(
        {{"bookId", "5001"}, {"type", "migu"}, {"externalbid", "m100"}, {"bookName", "云间书"}, {"status", "1"}});
    book->lastChapterCid = "1005";
    PLVBookMarkDataManager::sharedInstance().addBookFromBookStoreWithModel(book);
    kShelfBooksRefresh.post();
    ui::settle();
    // Whether the launch's own refresh came before or after the book, the next refresh is due.
    PLVAppSettings::sharedInstance().deleteAppSettingWithKey("UpdateCheckMiguStatusDataDate");
    app.server.clearReceived();

    // The first refresh asks, and one right after it asks nothing.
    pullToRefresh();
    ASSERT_EVENTUALLY(app.server.count(kStatus) == 1);
    EXPECT_EQ(app.server.last(kStatus).param("bid"), "m100");
    EXPECT_EQ(app.server.last(kStatus).param("cid"), "1005");
    EXPECT_EVENTUALLY(badgeOf(book) == "25");
    ui::screenshot("shelf-partner-badge");
    pullToRefresh();
    EXPECT_EQ(app.server.count(kStatus), 1);

    step(2h);
    app.server.replyJson(kStatus, {{"remainChapterNum", "1,200"}});
    pullToRefresh();
    EXPECT_EVENTUALLY(app.server.count(kStatus) == 2);
    EXPECT_EVENTUALLY(badgeOf(book) == "99");

    // A page that is no status, or a count that is no text, changes nothing, and the shelf refreshes on.
    const server::Response unusable[] = {server::Response::html("<html>忙</html>"),
                                         server::Response::json({{"remainChapterNum", 5}})};
    for (const server::Response& reply : unusable) {
        step(2h);
        app.server.reply(kStatus, reply);
        const int asked = app.server.count(kStatus);
        pullToRefresh();
        EXPECT_EVENTUALLY(app.server.count(kStatus) == asked + 1);
        EXPECT_EQ(badgeOf(book), "99");
    }
    EXPECT_EQ(PLVBookMarkDataManager::sharedInstance().bookModelByID("5001")->badgeNumber, 99);
}

} // namespace
} // namespace pelio::test
