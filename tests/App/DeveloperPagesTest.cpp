#include "App/Developer/PLVCustomViewController.h"
#include "App/Developer/PLVOpenBookViewController.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Modules/BookStore/Prefer/PLVPreferSelectViewController.h"
#include "Modules/Purchase/PLVBatchBuyModel.h"
#include "Modules/Purchase/PLVPurchaseManager.h"
#include "Modules/WebPage/PLVPublicWebViewController.h"
#include "Platform/System/Device.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "support/AppHarness.h"

// The pages for trying components by hand, opened from the developer's log viewer.
namespace pelio::test {
namespace {

void openFromTheLog(App& app, const QString& button) {
    app.launch({.options = {.developer = true}});
    ASSERT_TRUE(ui::waitForView("log.text"));
    ASSERT_TRUE(ui::tap(button));
    step(1s);
    ui::settle();
}

} // namespace

TEST(DeveloperPages, TheTestPageSpringsItsViewAndOpensOnlyWhatItHasAnAddressFor) {
    Device::setProfile({.screenSize = QSize(320, 568)});
    App app;
    openFromTheLog(app, "log.tests");
    auto* page = app.topScreen<PLVCustomViewController>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(ui::isShown("log.text"));
    ui::screenshot("developer-tests");

    // The red view grows from a tenth of its size from its top left corner, overshoots and rests at its own size.
    ASSERT_TRUE(ui::tap("developer.button.5"));
    View* spring = page->popView();
    ASSERT_TRUE(spring);
    step(20ms);
    EXPECT_LT(spring->shownTransform().scaleX, 0.5);
    double largest = 0;
    for (int sample = 0; sample < 100; ++sample) {
        step(20ms);
        largest = std::max(largest, spring->shownTransform().scaleX);
        EXPECT_EQ(spring->shownTransform().scaleX, spring->shownTransform().scaleY);
    }
    EXPECT_GT(largest, 1.1) << "a spring overshoots";
    step(5s);
    EXPECT_NEAR(spring->shownTransform().scaleX, 1, 0.001);
    EXPECT_EQ(spring->shownFrame().topLeft(), QPointF(0, 0)) << "it grows from its top left corner";
    // A second tap replaces it.
    ASSERT_TRUE(ui::tap("developer.button.5"));
    ui::settle();
    EXPECT_NE(page->popView(), spring);
    EXPECT_EQ(ui::findAll([](View* view) { return view->objectName() == "developer.spring"; }).size(), 1);

    // The purchase test starts from an offer of four batches and five coupons.
    const BatchBuyPtr offer = PLVCustomViewController::loadJson();
    ASSERT_TRUE(offer && offer->batchInfo);
    QList<qint64> counts;
    for (const BatchItemPtr& item : offer->batchInfo->info)
        counts << item->chapterCount;
    EXPECT_EQ(counts, (QList<qint64>{10, 30, 50, 100}));
    EXPECT_EQ(offer->beanInfo.size(), 5);
    EXPECT_EQ(page->purchaseManager().getCurrentBokId(), offer->bookId);

    // Without a customer-service test server nothing opens; with one, its page does.
    ASSERT_TRUE(ui::tap("developer.button.6"));
    EXPECT_TRUE(app.shows("StringFeatureNotAvailable"));
    EXPECT_EQ(app.topScreen(), page);
    PLVAppSettings::sharedInstance().setConfigValue("customerServiceTestHost", app.server.url());
    step(3s);
    ASSERT_TRUE(ui::tap("developer.button.6"));
    step(1s);
    EXPECT_TRUE(app.topScreen<PLVPublicWebViewController>());
    app.topScreen()->navigationController()->popViewController(false);
    ui::settle();

    ASSERT_TRUE(ui::tap("developer.button.9"));
    step(1s);
    EXPECT_NE(app.topScreen(), page);
}

TEST(DeveloperPages, TheCoverOpensIntoItsPageAndClosesAgainFourSecondsLater) {
    App app;
    openFromTheLog(app, "log.openbook");
    auto* page = app.topScreen<PLVOpenBookViewController>();
    ASSERT_TRUE(page);
    ui::screenshot("developer-openbook");
    // The green stand-in says what it is for.
    const View* title = ui::find("developer.cover.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->visibleText(), localized("StringDeveloperTapToOpen"));
    EXPECT_EQ(title->screenFrame(), ui::find("developer.cover")->screenFrame());

    ASSERT_TRUE(ui::tap("developer.cover"));
    step(PLVOpenBookAnimationView::kDuration + 200ms);
    ui::settle();
    EXPECT_EQ(app.topScreen(), page->bookContentVC()) << "the content page is made with the page";
    ui::screenshot("developer-openbook-content");
    EXPECT_TRUE(ui::isReachable(ui::find("developer.content.button")));
    EXPECT_GE(ui::find("developer.content.text")->screenFrame().top(), kStatusBarHeight) << "clear of the clock";

    step(PLVOpenBookViewController::kShownFor);
    step(PLVOpenBookAnimationView::kDuration + 200ms);
    ui::settle();
    EXPECT_EQ(app.topScreen(), page);
    EXPECT_FALSE(ui::find<PLVOpenBookAnimationView>()) << "the book is put away";
    // And it opens again.
    ASSERT_TRUE(ui::tap("developer.cover"));
    step(PLVOpenBookAnimationView::kDuration + 200ms);
    EXPECT_EQ(app.topScreen(), page->bookContentVC());
}

// A first start shows the guide first; the viewer comes once it is through, and both pages open from there.
TEST(DeveloperPages, OnAFirstStartTheViewerWaitsForTheGuideAndEachPageOpens) {
    App app;
    app.launch({.showsGuide = true, .options = {.developer = true}});
    auto* pages = ui::find<ScrollView>("guide.pages");
    ASSERT_TRUE(pages);
    EXPECT_FALSE(ui::isShown("log.text"));
    ui::swipe(pages, Direction::Left);
    ui::swipe(pages, Direction::Left);
    step(1s);
    ASSERT_TRUE(ui::isReachable(ui::find("guide.useNow")));
    ui::tap("guide.useNow");
    step(3s);
    // Then the reading preferences, which the viewer waits for too.
    ASSERT_TRUE(ui::waitForView("prefer.later"));
    EXPECT_FALSE(ui::isShown("log.text"));
    ui::tap("prefer.later");
    step(PLVPreferSelectViewController::kFadeOut);
    ui::settle();
    ASSERT_TRUE(ui::waitForView("log.text"));
    ASSERT_TRUE(ui::tap("log.tests"));
    step(1s);
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVCustomViewController>());

    // Its first button opens the book-opening page, and back leads to the test page again.
    ASSERT_TRUE(ui::tap("developer.button.1"));
    step(1s);
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVOpenBookViewController>());
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    ui::settle();
    EXPECT_TRUE(app.topScreen<PLVCustomViewController>());
}

// In English the pages say everything of their own in English, and their titles fit their buttons.
TEST(DeveloperPages, InEnglishThePagesShowNoChineseOfTheirOwn) {
    Device::setProfile({.screenSize = QSize(320, 568)});
    setLanguage(Language::English);
    const auto isEnglish = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
    };
    App app;
    openFromTheLog(app, "log.tests");
    ASSERT_TRUE(app.topScreen<PLVCustomViewController>());
    if (ui::waitForView("prefer.later")) {
        ui::tap("prefer.later");
        step(PLVPreferSelectViewController::kFadeOut);
        ui::settle();
    }
    ui::screenshot("developer-tests-en");
    for (int number = 1; number <= 9; ++number) {
        auto* button = ui::find<Button>(QString("developer.button.%1").arg(number));
        ASSERT_TRUE(button) << number;
        EXPECT_TRUE(isEnglish(button->title())) << button->title().toStdString();
        // Titles shrink to three quarters of their size before they are cut.
        EXPECT_LE(button->titleLabel()->sizeThatFits({1e6, button->height()}).width() * 0.75, button->width())
            << button->title().toStdString();
    }
    ASSERT_TRUE(ui::tap("developer.button.1"));
    step(1s);
    ui::settle();
    ASSERT_TRUE(app.topScreen<PLVOpenBookViewController>());
    ui::screenshot("developer-openbook-en");
    for (const QString& text : ui::visibleTexts())
        EXPECT_TRUE(isEnglish(text)) << text.toStdString();
    ASSERT_TRUE(ui::tap("developer.cover"));
    step(PLVOpenBookAnimationView::kDuration + 200ms);
    ui::settle();
    ui::screenshot("developer-openbook-content-en");
    for (const QString& text : ui::visibleTexts())
        EXPECT_TRUE(isEnglish(text)) << text.toStdString();
}

} // namespace pelio::test
