#include "CommonLibs/Partner/PartnerModels.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Settings/PLVReaderSetManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Modules/Partner/View/PLVMiguBuyViewController.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/Ui/Label.h"
#include "Reader/Root/ReaderPurchases.h"
#include "support/AppReader.h"

namespace pelio::test::reading {
namespace {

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
    ASSERT_TRUE(ui::tap("page.buy"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
}

bool showsWholeChapter() {
    return hub().readingChapter && !hub().readingChapter->previewMode && pageText().contains("推开了那扇门");
}

// What reaches the statistics server once the app has gone to the background.
QString uploadedStatistics(App& app) {
    LifeCycle::enterBackground();
    step(5s);
    settle();
    QString logs;
    for (const auto& request : app.server.received(QUrl(PLVAppSettings::sharedInstance().innerKQServer()).path() + '*'))
        logs += request.param("log");
    LifeCycle::enterForeground();
    return logs;
}

} // namespace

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
    EXPECT_EQ(textOf("purchase.chapterPrice"), "0.12 阅点");
    EXPECT_EQ(textOf("purchase.balance"), "5.00阅点");
    EXPECT_TRUE(textOf("purchase.total").endsWith("0.12 阅点"));
    EXPECT_TRUE(ui::isShown(localized("StringPurchaseConfirmToBuy")));
    ui::screenshot("partner-panel-chapter");

    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    settle();
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("cid"), "1002");
    EXPECT_EQ(app.server.last(kOrder).param("n"), "1");
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1002"));
    EXPECT_EQ(app.server.site()->partner().balance(partnerUser(app)), 500 - 12);
    EXPECT_FALSE(ui::isShown("partner.panel"));
    EXPECT_EQ(PLVReaderSetManager::sharedInstance().getAutoBuyStatusByBookid("5001"), BookAutoBuyStatus::On);
    const QList<QJsonObject> spent = app.analyticsEvents(100001);
    ASSERT_EQ(spent.size(), 1);
    EXPECT_EQ(spent[0]["counter"], "12");
    EXPECT_EQ(spent[0]["attributes"].toObject()["bookID"], "5001");

    // The next chapter: the row leads to the sizes, and ten are bought from it.
    jumpTo("1003");
    app.server.clearReceived();
    openPanel();
    EXPECT_TRUE(ui::isShown("purchase.chapterArrow"));
    ASSERT_TRUE(ui::tap("partner.chapterRow"));
    ASSERT_TRUE(ui::waitForView("batch.panel"));
    step(1s);
    ui::screenshot("partner-batch-sizes");
    ASSERT_TRUE(ui::tap("batch.row1"));
    ASSERT_TRUE(ui::waitForView("partner.panel"));
    step(1s);
    settle();
    EXPECT_EQ(textOf("purchase.chapterPrice"), "1.20 阅点");
    ui::screenshot("partner-panel-ten");
    ASSERT_TRUE(ui::tap("purchase.buy"));
    ASSERT_EVENTUALLY(showsWholeChapter());
    EXPECT_EQ(app.server.count(kOrder), 1);
    EXPECT_EQ(app.server.last(kOrder).param("n"), "10");
    EXPECT_TRUE(app.server.site()->partner().hasBought(partnerUser(app), "m100", "1012"));
    EXPECT_EQ(uploadedStatistics(app).count("\"ios_clk_mreader_dobuy10\""), 1);
}

} // namespace pelio::test::reading
