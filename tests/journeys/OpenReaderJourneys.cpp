#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/PropertyList.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/AlertView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/NavigationController.h"
#include "Reader/Root/NVKRootViewController.h"
#include "Shared/OpenBook/PLVOpenBookAnimationView.h"
#include "server/Coupons.h"
#include "support/AppHarness.h"
#include "support/AppReader.h"
#include "support/CoreBooks.h"

#include <QJsonArray>

namespace pelio::test {

TEST(OpenReader, ABookFromTheCommandLineOpensAndABadOneSaysWhy) {
    App app;
    app.launch();
    auto& delegate = VadavIzudidAppDelegate::sharedInstance();
    delegate.open(scratchFile("empty.txt", {}));
    EXPECT_TRUE(app.shows("StringBookshelfBookContentEmpty"));
    delegate.open(scratchFile("broken.epub", "no archive"));
    EXPECT_TRUE(app.shows("StringBookshelfCannotOpen"));
    EXPECT_TRUE(PLVBookMarkDataManager::sharedInstance().localBooksArray().isEmpty());

    const QString path = scratchFile("渡口.txt", sampleNovel());
    delegate.open(path);
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    ui::settle();
    EXPECT_FALSE(port<Navigator>().mainNavViewController()->backSwipeGesture()->isEnabled());
    EXPECT_TRUE(QFile::exists(path));
}

// `pelio BOOK`: the book's page is the first screen, with no shelf or slide before it; the shelf has the book behind
// it, and the next start with the same file opens where the reader left off.
TEST(OpenReader, StartedWithABookItsPageIsTheFirstScreen) {
    const auto startWithTheBook = [](const std::function<void(App&)>& then) {
        return [then] {
            App app;
            app.launch({.options = {.argument = scratchFile("渡口.txt", sampleNovel(3, 60))}});
            NavigationController& navigation = *port<Navigator>().mainNavViewController();
            ASSERT_TRUE(app.topScreen<NVKRootViewController>());
            EXPECT_FALSE(navigation.isTransitioning());
            EXPECT_FALSE(ui::find<PLVOpenBookAnimationView>());
            EXPECT_EQ(navigation.viewControllers().size(), 2);
            reading::waitForPage();
            then(app);
        };
    };
    launches({startWithTheBook([](App& app) {
                  // What the launch asks of the server waits for the page, and is asked all the same.
                  EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
                  ui::screenshot("started-with-a-book");
                  step(200ms);
                  ui::tap("reader.guide");
                  ui::settle();
                  reading::turnForward(3);
                  EXPECT_EQ(reading::place(), reading::Place(0, 3));
                  LifeCycle::terminate();
              }),
              startWithTheBook([](App& app) {
                  EXPECT_EQ(reading::place(), reading::Place(0, 3));
                  reading::reader().goBack();
                  ui::settle();
                  step(2s);
                  EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
                  EXPECT_EQ(app.topScreen(), port<Navigator>().mainViewController());
                  EXPECT_EQ(PLVBookMarkDataManager::sharedInstance().localBooksArray().size(), 1);
                  ui::screenshot("shelf-after-a-started-book");
              })});
}

// The launch's pop-ups come in front of a book given at start, not behind it, and once only.
TEST(OpenReader, StartedWithABookTheLaunchCardComesInFrontOfIt) {
    App app;
    const QJsonObject shelfBatch{{"batchId", 101}, {"price", 30}};
    server::Coupons(app.server.site()->store())
        .setDelivery(
            "all",
            {QJsonObject{{"type", 1}, {"bookShelfInfo", QJsonArray{shelfBatch}}, {"bookStoreInfo", QJsonArray{}}}});
    app.launch({.options = {.argument = scratchFile("渡口.txt", sampleNovel(3, 60))}});
    ASSERT_TRUE(app.topScreen<NVKRootViewController>());
    reading::waitForPage();
    ASSERT_EVENTUALLY(app.server.count("/iosapi/ticket/remind") == 1);
    EXPECT_EVENTUALLY(ui::isShown("popup.card"));
    EXPECT_TRUE(ui::isShown("恭喜您，获赠1张代金券"));
    ui::settle();
    ui::screenshot("coupon-card-over-a-started-book");
    ASSERT_TRUE(ui::tap("popup.cancel"));
    ui::settle();

    reading::reader().goBack();
    ui::settle();
    step(3s);
    EXPECT_FALSE(ui::isShown("popup.card")) << "offered once";
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
}

// The shelf, held back while a book was to be the first screen, is there at once when the book cannot open.
TEST(OpenReader, StartedWithABookThatCannotOpenTheShelfSaysWhy) {
    App app;
    app.launch({.options = {.argument = scratchFile("empty.txt", {})}});
    EXPECT_TRUE(app.shows("StringBookshelfBookContentEmpty"));
    EXPECT_EQ(app.topScreen(), port<Navigator>().mainViewController());
    EXPECT_TRUE(ui::isShown(ui::find<ShelfView>()));
    EXPECT_EVENTUALLY(app.server.count("/api/appinfo") == 1);
}

TEST(OpenReader, AFullDiskIsToldAndCostsNoBookOrSetting) {
    App app;
    app.launch();
    auto& shelf = PLVBookMarkDataManager::sharedInstance();
    const BookPtr book = app.importBook("渡口.txt", sampleNovel());
    UserDefaults::setValue("fullDiskProbe", "kept");

    const QString another = scratchFile("三国.txt", sampleNovel());
    Device::simulateFreeDiskSpace(16);
    VadavIzudidAppDelegate::sharedInstance().open(another);
    EXPECT_TRUE(app.shows("StringBookShelfOfflineStorageNotAvaliable"));
    step(300ms);
    ui::screenshot("full-disk-notice");
    EXPECT_EQ(shelf.localBooksArray(), BookList{book});

    // Any write that finds no room tells the user too, once for a burst, and keeps what was stored. Other writes
    // of the opening may still fail and tell the user meanwhile, so the settings are written once those are over.
    step(15s);
    settle();
    step(11s);
    for (int count = 0; count < 3; ++count)
        UserDefaults::setValue("fullDiskProbe", QString(100, 'x'));
    EXPECT_TRUE(app.shows("StringBookShelfOfflineStorageNotAvaliable"));
    EXPECT_EQ(PropertyList::read(AppPaths::preferences() + "/UserDefaults.plist").toMap().value("fullDiskProbe"),
              "kept");

    Device::simulateFreeDiskSpace({});
    app.openBook(book);
    EXPECT_TRUE(app.topScreen<NVKRootViewController>());
}

TEST(OpenReader, ABookDamagedOnTheShelfLeavesTheShelfUsable) {
    App app;
    app.launch();
    const BookPtr book = app.importBook("a.txt", sampleNovel());
    removePath(PLVBookMarkDataManager::sharedInstance().findModelPathWithBookModel(*book));
    EXPECT_FALSE(port<Navigator>().showReaderWithBook(book, ReaderOrigin::BookShelf, {}));
    EXPECT_TRUE(app.shows("StringBookshelfCannotOpen"));
    app.tapTab(RootTab::Mine);
    EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::Mine);
}

// A book read from outside a full shelf cannot join it: the reader says so, and leaving goes straight to the shelf,
// with no cover there to close into. With one book fewer the book joins the shelf and the reader closes into its cover.
TEST(OpenReader, ABookThatCannotJoinAFullShelfLeavesWithoutClosingIntoIt) {
    const auto readAndLeave = [](bool shelfIsFull) {
        App app;
        app.launch();
        if (!shelfIsFull)
            shelfData().deleteBook(shelfData().bookModelByID("0"));
        const BookPtr book = onlineBook("300");
        reading::open(app, book);
        step(1s);
        EXPECT_EQ(ui::isShown(localized("StringBookshelfAddBookFailedDismissBookReader")), shelfIsFull);
        EXPECT_EQ(shelfData().isBookExist(book), !shelfIsFull);

        reading::reader().goBack();
        EXPECT_EQ(ui::find<PLVOpenBookAnimationView>() != nullptr, !shelfIsFull);
        ui::settle();
        EXPECT_EQ(port<Navigator>().mainNavViewController()->viewControllers().size(), 1);
        EXPECT_EQ(port<Navigator>().currentTabType(), RootTab::BookShelf);
    };
    launches({fillShelfWithCoveredBooks, [&] { readAndLeave(true); }, [&] { readAndLeave(false); }});
}

TEST(OpenReader, LeavingItOffersANewVersionOnThreeLaunchesOnWiFi) {
    // The button tapped, or none: then the offer is left open.
    const auto launchAndExpect = [](bool offers, int offersLeft, QString button = {},
                                    NetworkKind network = NetworkKind::WiFi, QString version = "4.10.0") {
        return [=] {
            App app;
            Reachability::simulate(network);
            PLVAppSettings::sharedInstance().setConfigValue("CFBundleVersion", "4.9.1");
            const QJsonObject newest{{"version", version},
                                     {"releaseNotes", "更快"},
                                     {"trackViewUrl", "https://example.invalid/"},
                                     {"currentVersionReleaseDate", "2026-01-01T00:00:00Z"}};
            app.server.replyJson("/sandbox/store/lookup", {{"results", QJsonArray{newest}}});
            app.launch();
            app.openBook(app.importBook("a.txt", sampleNovel()));
            port<Navigator>().GotoBookShelfAnimated(false);
            step(1s);
            EXPECT_EQ(ui::isShown(localized("AppVersionUpdateTitleTip")), offers);
            if (!button.isEmpty()) {
                ui::screenshot("update-offer-" + version);
                ui::tap(localized(button));
                const int event = button == "AppVersionUpdateGotoStore" ? 10010 : 10011;
                EXPECT_EVENTUALLY(app.analyticsEvents(event).size() == 1);
            }
            const QVariant counts =
                PLVAppSettings::sharedInstance().readAppSettingsValueWithKey("kVersionUpdateShowTimes");
            EXPECT_EQ(counts.toMap()[version], offersLeft);
        };
    };
    launches({launchAndExpect(true, 2, "AppVersionUpdateCancel"), launchAndExpect(true, 1),
              launchAndExpect(false, 1, {}, NetworkKind::Mobile4G), launchAndExpect(true, 0), launchAndExpect(false, 0),
              // A newer version starts again at three, and choosing the update ends its offers even with some left.
              launchAndExpect(true, 0, "AppVersionUpdateGotoStore", NetworkKind::WiFi, "4.11"),
              launchAndExpect(false, 0, {}, NetworkKind::WiFi, "4.11")});
}

} // namespace pelio::test

namespace pelio::test {
namespace {

// The first-use guide's three captions, on this screen and in this language: each whole, apart from the others and
// inside the screen.
class ReaderGuideScreens : public testing::TestWithParam<std::pair<QSize, Language>> {};

TEST_P(ReaderGuideScreens, CaptionsStandApart) {
    const auto [size, language] = GetParam();
    Device::setProfile({.screenSize = size});
    setLanguage(language);
    App app;
    app.launch({.options = {.argument = scratchFile("渡口.txt", sampleNovel())}});
    reading::waitForPage();
    ASSERT_TRUE(ui::waitForView("reader.guide"));
    ui::settle();
    QList<QRectF> drawn;
    for (const QString key :
         {"StringReadPageGuidePreviousPage", "StringReadPageGuideMenu", "StringReadPageGuideNextPage"}) {
        auto* label = ui::find<Label>(localized(key), ui::find("reader.guide"));
        ASSERT_TRUE(label) << key.toStdString();
        // A word a little too long for its strip shrinks, by 15% at most, rather than being cut.
        QSizeF text = label->sizeThatFits({label->width(), 1000});
        EXPECT_LE(text.width() * 0.85, label->width() + 0.5) << key.toStdString();
        EXPECT_LE(text.height(), label->height() + 0.5) << key.toStdString();
        text.setWidth(std::min(text.width(), label->width()));
        const QRectF frame = label->screenFrame();
        drawn.append(QRectF(frame.center().x() - text.width() / 2, frame.top(), text.width(), text.height()));
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(size)).contains(drawn.last())) << key.toStdString();
    }
    constexpr double kGap = 8;
    EXPECT_LE(drawn[0].right() + kGap, drawn[1].left());
    EXPECT_LE(drawn[1].right() + kGap, drawn[2].left());
    ui::screenshot(QString("reader-guide-%1-%2").arg(size.width()).arg(language == Language::English ? "en" : "zh"));
}

INSTANTIATE_TEST_SUITE_P(SmallAndUsualPhones, ReaderGuideScreens,
                         testing::Values(std::pair{QSize(320, 568), Language::Chinese},
                                         std::pair{QSize(320, 568), Language::English},
                                         std::pair{QSize(375, 667), Language::Chinese},
                                         std::pair{QSize(375, 667), Language::English}));

} // namespace
} // namespace pelio::test
