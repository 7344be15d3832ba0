/*
 * Drives the running app with simulated taps, drags, keys and time steps, and checks what the
 * reader's menu and its panels do to the page, the stored settings and the screen. A journey
 * typically opens a book, brings up a panel through the menu, acts in it and then compares the
 * page with what was noted before. Animations and downloads move on while time is stepped, so a
 * check on a result follows a step or polls with an EVENTUALLY macro. Settings live outside the
 * views, in PLVAppSettings and UserDefaults, and several checks compare the shown value with the
 * stored one. Closing a panel usually ends in isOnlyThePageShown(), the common proof that no view
 * or animation is left.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "Content/Download/ResumableDownload.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookItemView.h"
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfTitleEventView.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Platform/System/AppPaths.h"
#include "Platform/System/Device.h"
#include "Platform/System/Files.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Slider.h"
#include "Reader/Menu/MenuPorts.h"
#include "Reader/Menu/NVKAuxiliaryViewController.h"
#include "Reader/Menu/ZBImageBrowserView.h"
#include "Reader/Pages/EKOReadViewController.h"
#include "Reader/Root/ReaderMenu.h"
#include "Reader/Settings/NVKMoreSettingsViewController.h"
#include "Reader/Theme/EKOThemeManager.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "server/ZipWriter.h"
#include "support/AppReaderMenu.h"

#include <QBuffer>

namespace pelio::test::reading {
namespace {

// The same path serves to script the server's answers and to count the requests, so both speak of
// one file.
constexpr auto kFontFile = "/fonts/wenkai.ttf";

// The book is imported from text and not added from the server, so it has no page of its own in
// the store; the book panel journey depends on that.
void openNovel(App& app) {
    app.launch();
    open(app, app.importBook("渡口.txt", sampleNovel()));
}

// The setting is compared as text, so the expected values are written "20" and not 20.
QString storedFontSize() {
    return PLVAppSettings::sharedInstance().readAppSettingsValueWithKey("readerfontsize").toString();
}

// The settings panel has to be open: the label is looked up anew at each call and used without a
// null check.
QString shownFontSize() {
    return ui::find("settings.size")->visibleText();
}

// Counts views rather than looking at what is visible: an overlay that has slid out of sight but
// is still a subview makes this false, and so does a panel still animating or a visible status
// bar.
bool isOnlyThePageShown() {
    return reader().view()->subviews().size() == 1 && reader().menu().panelAnimating() == PanelAnimation::None &&
           Screen::sharedInstance().isStatusBarHidden();
}

// Takes rows 100 to 599 of the screen image, so a change in the font list further down does not
// count as a change in the text.
QImage textAboveThePanels() {
    return Screen::sharedInstance().grab().copy(0, 100, 750, 500);
}

// Gives an empty title while the row does not exist yet, which lets the EVENTUALLY checks poll it
// before the list has arrived. The button is looked up inside the row because its name alone does
// not tell which font it belongs to.
QString fontButtonTitle() {
    View* row = ui::find("fonts.wenkai");
    return row ? buttonTitle("fonts.download", row) : QString();
}

// The rows can arrive after the panel, hence the wait. A failed assertion here returns from this
// helper only, not from the test that called it.
void tapFontButton() {
    ASSERT_TRUE(ui::waitForView("fonts.wenkai"));
    ui::tap(ui::find("fonts.download", ui::find("fonts.wenkai")));
}

TEST(ReaderMenuJourney, TheFontSizeChangesKeepsThePlaceAndSurvivesARestart) {
    // The two launches share no variables; the book's ID and the page's text pass from the first
    // to the second through scratch files.
    launches({
        [] {
            App app;
            openNovel(app);
            turnForward();
            // This offset is the reader's place: the page shown after a change of size has to
            // contain it.
            const qint64 firstCharacter = pageOffset();

            openPanel("menu.setting");
            // At the default size its button is dimmed; it takes the tap, and the tap changes nothing.
            EXPECT_EQ(ui::find("settings.default")->alpha(), 0.5);
            ui::tap("settings.default");
            EXPECT_EQ(shownFontSize(), "18");
            EXPECT_EQ(pageOffset(), firstCharacter);
            ui::tap("settings.larger");
            step(200ms);
            EXPECT_EQ(shownFontSize(), "20");
            EXPECT_EQ(storedFontSize(), "20");
            const QString page = pageText();
            // Larger type breaks the pages anew, so the page holding the old first character may
            // begin before it. Together with the check after the next turn this pins the place:
            // this page starts at or before the character, and the following one starts after it.
            EXPECT_LE(pageOffset(), firstCharacter);

            tapPage();
            EXPECT_TRUE(isOnlyThePageShown());
            turnForward();
            EXPECT_GT(pageOffset(), firstCharacter);
            // The text in page was taken before the turn forward, so the turn back has to come
            // before the launch ends, or the second launch would reopen at another page.
            turnBack();
            scratchFile("page", page.toUtf8());
            scratchFile("book", hub().readingBook->bookID.toUtf8());
            LifeCycle::terminate();
        },
        [] {
            App app;
            app.launch();
            open(app, PLVBookMarkDataManager::sharedInstance().bookModelByID(
                          QString::fromUtf8(*readFile(scratchPath("book")))));
            EXPECT_EQ(pageText().toUtf8(), readFile(scratchPath("page")));

            openPanel("menu.setting");
            EXPECT_EQ(shownFontSize(), "20");
            // Ten presses overshoot both limits: in steps of 2, as from 18 to 20, it takes five
            // presses from 20 to 30 and nine from 30 to 12. The surplus taps land on a button that
            // is already disabled and must not move the stored size.
            for (const auto& [button, limit] : {std::pair("settings.larger", "30"), {"settings.smaller", "12"}}) {
                for (int press = 0; press < 10; ++press)
                    ui::tapAt(ui::find(button)->screenFrame().center());
                EXPECT_EQ(storedFontSize(), limit);
                EXPECT_EQ(ui::find(button)->alpha(), 0.5) << button;
                EXPECT_FALSE(ui::find(button)->isEnabled()) << button;
            }
            // Shown again, the dimmed button takes taps but goes no further.
            tapPage();
            openPanel("menu.setting");
            EXPECT_TRUE(ui::find("settings.smaller")->isEnabled());
            EXPECT_EQ(ui::find("settings.smaller")->alpha(), 0.5);
            ui::tap("settings.smaller");
            EXPECT_EQ(shownFontSize(), "12");
            EXPECT_EQ(storedFontSize(), "12");
            ui::tap("settings.default");
            EXPECT_EQ(shownFontSize(), "18");
        },
    });
}

TEST(ReaderMenuJourney, NightAndTheColoursChangeThePageButNotItsBreaks) {
    App app;
    openNovel(app);
    const QString words = pageText();
    // Covers y 80 to 380 across the full width, where the text's colour is looked for. The single
    // point at x 4 lies in the margin beside the text and gives the background colour.
    const QRectF text(0, 80, screenWidth(), 300);

    openPanel("reader.dayNight");
    step(600ms);
    // The same button leads to theme 4 and, tapped again, to theme 0, so the journey goes both
    // ways and compares the words after each change.
    EXPECT_EVENTUALLY(UserDefaults::value("readertheme") == 4);
    EXPECT_TRUE(screenHasColor(QColor(0x9ea1a3), text));
    EXPECT_EQ(ui::colorAt({4, 300}), Qt::black);
    EXPECT_EQ(Screen::sharedInstance().statusBarStyle(), StatusBarStyle::Light);
    EXPECT_EQ(pageText(), words);

    ui::tap("reader.dayNight");
    step(1500ms);
    EXPECT_EVENTUALLY(UserDefaults::value("readertheme") == 0);
    EXPECT_EQ(ui::colorAt({4, 300}), QColor(0xe6e6e6));
    EXPECT_TRUE(screenHasColor(Qt::black, text));
    EXPECT_EQ(pageText(), words);

    ui::tap("menu.setting");
    step(600ms);
    ui::tap("theme.2");
    ui::tap("settings.colors");
    step(300ms);
    // The colours panel takes the place of the settings panel, and the choice of theme.2 made in
    // the first must already show as selected in the second.
    EXPECT_FALSE(ui::find("settings"));
    EXPECT_TRUE(ui::find<Button>("theme.2")->isSelected());
    ui::tap("theme.9");
    step(1s);
    EXPECT_FALSE(ui::find<Button>("theme.2")->isSelected());
    EXPECT_EQ(ui::colorAt({4, 300}), QColor(0x091620));
    tapPage();
    EXPECT_TRUE(isOnlyThePageShown());
}

TEST(ReaderMenuJourney, TheSliderJumpsAndTheLastPageHasOnlyTheTopBar) {
    App app;
    {
        // The handle on the server's site lives only in this block and is given back before the
        // app launches.
        const auto site = app.server.site();
        server::Book& book = *site->library().find("100");
        // Tops the book up to exactly 120 chapters, numbering on from those it has, so that slider
        // positions become plain fractions: index 60 is 60 / 120, or 50.0%.
        while (book.chapters.size() < 120)
            book.appendChapter(QString("第%1章 远行").arg(book.chapters.size() + 1), "路还很长。");
    }
    app.launch();
    open(app, app.addServerBook("100"));

    openPanel("menu.nextChapter");
    // Chapter places count from 0, so one step forward from the first chapter gives 1.
    EXPECT_EQ(place().first, 1);
    auto* slider = ui::find<Slider>("menu.slider");
    const QRectF track = slider->screenFrame();
    ui::press(track.center() - QPointF(60, 0));
    // Ends one point right of the middle, a little over one half, so that the jump falls on index
    // 60 and not on the chapter before it.
    ui::moveTo(track.center() + QPointF(1, 0), 200ms);
    EXPECT_EQ(place().first, 1) << "nothing opens before the finger is lifted";
    ui::release();
    EXPECT_EVENTUALLY(place().first == 60);
    EXPECT_TRUE(ui::isShown("50.0%"));

    ui::tap("menu.return");
    // The return button goes back to where the reader was before the jump, chapter index 1, and is
    // then disabled. The slider follows to 1 / 120, about 0.0083.
    EXPECT_EVENTUALLY(place().first == 1);
    EXPECT_FALSE(ui::find("menu.return")->isEnabled());
    EXPECT_NEAR(slider->value(), 1.0 / 120, 1e-4);

    // The finger ends near the right edge and away from the track's height, yet the slider keeps
    // following it. The far end means the last chapter, index 119, and not 120.
    ui::drag(track.center(), {screenWidth() - 2, 100});
    ASSERT_EVENTUALLY(place().first == 119);
    // The last chapter's page has to be there before the key is pressed. Its text is one short
    // sentence, so a single turn leads past it to the recommendation page.
    waitForPage();
    ui::pressKey(Qt::Key_Right);
    ASSERT_EVENTUALLY(reader().isLastChapterRecommendPage());
    step(1s);
    EXPECT_TRUE(ui::isShown("menu.back"));
    EXPECT_FALSE(ui::isShown("menu.slider") || ui::isShown("menu.progress") || ui::isShown("reader.dayNight"));

    ui::tap("menu.book");
    step(600ms);
    ui::tap(localized("StringCommonCancel"));
    step(600ms);
    // Closing the book panel brings the menu back, and on this page that must again be the top bar
    // without the slider.
    EXPECT_FALSE(ui::isShown("menu.slider"));
    ui::tap("menu.back");
    EXPECT_FALSE(reader().isShowing());
    EXPECT_EVENTUALLY(app.analyticsEvents(30008).size() == 1);
}

TEST(ReaderMenuJourney, TheBookPanelLeadsToTheBooksPageOrToTheShelf) {
    App app;
    openNovel(app);
    openPanel("menu.book");
    // The local book and the server book are tapped at the same point, 160 above the bottom edge.
    // The first stays in the reader with a tip that offers the shelf, the second goes to the
    // book's page.
    ui::tapAt({screenWidth() / 2, screenHeight() - 160});
    step(1s);
    EXPECT_TRUE(app.topScreen<NVKRootViewController>()) << "a local book has no page";
    ui::tap(localized("StringGoToStoreTipGoShelf"));
    ASSERT_EVENTUALLY(!reader().isOnScreen());
    step(2s);

    open(app, app.addServerBook("100"));
    EXPECT_TRUE(isOnlyThePageShown());
    openPanel("menu.book");
    ui::tapAt({screenWidth() / 2, screenHeight() - 160});
    EXPECT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
}

// A reader opened from the book's page goes back to that page; the shelf behind it names the place read last all the
// same.
TEST(ReaderMenuJourney, TheShelfShowsThePlaceOfAReaderLeftThroughTheBooksPage) {
    App app;
    app.launch();
    open(app, app.addServerBook("100"));
    openPanel("menu.book");
    ui::tapAt({screenWidth() / 2, screenHeight() - 160});
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    ASSERT_TRUE(ui::waitForView("cover.read"));
    step(1s);
    ui::tap("cover.read");
    ASSERT_EVENTUALLY(app.topScreen<NVKRootViewController>());
    waitForPage();
    step(1s);
    // The prompt does not have to appear; if it does, it is dismissed first so that it does not
    // cover the menu.
    if (ui::isShown(localized("StringCommonCancel")))
        ui::tap(localized("StringCommonCancel"));
    step(1s);
    ui::settle();
    openPanel("menu.nextChapter");
    ASSERT_EVENTUALLY(place().first == 1);
    ui::tap("menu.nextChapter");
    ASSERT_EVENTUALLY(place().first == 2);
    tapPage();
    turnForward(1);
    // The chapter's name and the progress are read while the reader is still open, as the values
    // the shelf has to show later.
    const QString chapterName = hub().readingChapter->chapterName;
    // One decimal is kept unless it is zero: 0.123 gives "12.3%", and 0.5 gives "50.0" and then
    // "50%".
    const QString percent = QString::number(hub().readingProgress->curProgress * 100, 'f', 1).remove(".0") + u'%';

    openPanel("menu.back");
    ASSERT_EVENTUALLY(app.topScreen<PLVBookCoverViewController>());
    ui::pressKey(Qt::Key_Escape);
    step(2s);
    ui::settle();
    ASSERT_TRUE(ui::find<ShelfView>());
    // The texts are searched for inside the recent book's view only, so the same words elsewhere
    // on the shelf cannot satisfy the check.
    auto* recent = ui::find<ShelfView>()->topArea()->recentBookCoverView();
    EXPECT_TRUE(ui::isShown(ui::find(chapterName, recent))) << chapterName.toStdString();
    EXPECT_TRUE(ui::isShown(ui::find(percent, recent))) << percent.toStdString();
    ui::screenshot("shelf-after-books-page");
}

TEST(ReaderMenuJourney, APageTurnAtAnyMomentOfASlideLeavesNothingBehind) {
    App app;
    app.launch();
    // Set before the book is opened, so the reader starts with sliding pages instead of the curl.
    usePageCurl(false);
    open(app, app.importBook("渡口.txt", sampleNovel(12)));

    for (const char* button : {"menu.catalog", "menu.setting"}) {
        // The turn ends while the overlay leaves, while the panel comes in, and after it has arrived.
        for (const Duration headStart : {200ms, 0ms, -400ms}) {
            SCOPED_TRACE(testing::Message() << button << ' ' << headStart.count());
            tapPage();
            // The point is noted before the turn starts, because by the time of the tap the button
            // may be moving or gone.
            const QPointF point = ui::find(button)->screenFrame().center();
            // Calls the page controller directly, since a tap or swipe would go to the menu that
            // lies over the page.
            const auto turn = [] {
                reader().readViewController().pageViewController()->turnPage(TurnDirection::Forward);
            };
            // A positive head start turns the page first and taps that much later; a negative one
            // taps first. With -400ms the turn starts 400 ms after the tap, and with 0ms both fall
            // in the same moment, the turn first.
            if (headStart >= 0ms) {
                turn();
                step(headStart);
                ui::tapAt(point);
            } else {
                ui::tapAt(point);
                step(-headStart);
                turn();
            }
            step(2s);
            ASSERT_TRUE(isOnlyThePageShown()) << ui::describeScreen().toStdString();
        }
    }
}

// A panel takes the overlay's place: the overlay's view goes once the panel has come in, not as soon as the overlay
// has slid away. A panel sent back before it was in takes the overlay's view along, and leaves from where it rests.
TEST(ReaderMenuJourney, TheOverlaysViewGoesOnceThePanelIsIn) {
    App app;
    openNovel(app);
    // Asks whether the overlay's view is still among the reader's subviews, even when it is out of
    // sight; isShown() on its buttons answers the other question.
    const auto overlayInView = [] {
        return std::ranges::any_of(reader().view()->subviews(), [](const View* view) {
            return dynamic_cast<NVKAuxiliaryViewController*>(view->viewController()) != nullptr;
        });
    };
    tapPage();
    ui::tapAt(ui::find("menu.catalog")->screenFrame().center());
    // At 250 ms the two movements can be told apart: the overlay is out of sight while the
    // catalogue, which comes from the left, still has a negative x.
    step(250ms);
    const View* card = ui::find("catalog");
    ASSERT_TRUE(card);
    EXPECT_FALSE(ui::isShown("menu.back")) << "the overlay has slid away";
    EXPECT_LT(card->shownFrame().x(), 0);
    EXPECT_TRUE(overlayInView());
    step(300ms);
    EXPECT_EQ(card->shownFrame().x(), 0);
    EXPECT_FALSE(overlayInView());
    EXPECT_EQ(reader().menu().panelAnimating(), PanelAnimation::None);
    ui::pressKey(Qt::Key_Escape);
    step(1s);

    tapPage();
    ui::tapAt(ui::find("menu.setting")->screenFrame().center());
    step(250ms);
    EXPECT_TRUE(overlayInView());
    const View* sheet = ui::find("settings");
    ASSERT_TRUE(sheet);
    // The sheet rests on the bottom edge: 300 high on a screen of 800, it would rest at y 500.
    const double resting = screenHeight() - sheet->height();
    // The distance of 20 makes the next check meaningful: the sheet is clearly short of its place,
    // so being there right after the call shows that it was put there before leaving.
    EXPECT_GT(sheet->shownFrame().y(), resting + 20) << "on its way in";
    EXPECT_TRUE(reader().menu().hideAuxiliaryVCAndAllSubViews());
    EXPECT_NEAR(sheet->shownFrame().y(), resting, 0.5);
    step(1s);
    EXPECT_TRUE(isOnlyThePageShown()) << ui::describeScreen().toStdString();
}

TEST(ReaderMenuJourney, BrightnessAndTheMoreSettingsTakeEffectAtOnce) {
    App app;
    // Set before the reader opens, so 0.8 is the system brightness that the button has to bring
    // back. The button is disabled as long as there is nothing to bring back.
    Screen::sharedInstance().setBrightness(0.8);
    openNovel(app);
    const QString words = pageText();

    openPanel("menu.brightness");
    EXPECT_FALSE(ui::find("brightness.system")->isEnabled());
    ui::tap("brightness.slider");
    // The tap on the slider lands at its middle, hence one half.
    EXPECT_NEAR(Screen::sharedInstance().brightness(), 0.5, 0.01);
    ui::tap("brightness.system");
    EXPECT_NEAR(Screen::sharedInstance().brightness(), 0.8, 1e-6);
    EXPECT_FALSE(ui::find("brightness.system")->isEnabled());
    tapPage();
    // A hundredth apart counts as the same, in the precision the setting is kept in.
    PLVAppSettings::sharedInstance().saveAppSettingWithKey("systembrightness", "0.500000");
    Screen::sharedInstance().setBrightness(0.49);
    openPanel("menu.brightness");
    EXPECT_FALSE(ui::find("brightness.system")->isEnabled());
    tapPage();

    // The value 5 matches no choice on the screen. Opening the screen selects the system entry and
    // writes 1 over the stored value.
    UserDefaults::setValue("reader_current_screen_on_type", 5);
    // A QPointer becomes null when its object is destroyed, so the later comparison also holds if
    // a new page controller happens to be created at the old address.
    const QPointer turner = reader().readViewController().pageViewController();
    openPanel("menu.more");
    EXPECT_TRUE(ui::find<Button>("StringReadPageSettingSystem")->isSelected());
    EXPECT_EQ(UserDefaults::value("reader_current_screen_on_type"), 1);
    ui::tap("StringReadPageSettingScreenSaverTimeForEver");
    EXPECT_TRUE(Device::isIdleTimerDisabled());

    ui::tap("StringReadPageSettingTurningSimulation");
    step(200ms);
    EXPECT_EQ(turner, reader().readViewController().pageViewController());
    ui::tap("StringReadPageSettingTurningSlideOverlap");
    // Held in a QPointer as well: had going back destroyed the screen, this would be null and
    // could not match the one found on the next visit.
    const QPointer moreSettings = app.topScreen<NVKMoreSettingsViewController>();
    ASSERT_TRUE(moreSettings);
    ui::tap("moreSettings.back");
    step(1s);
    EXPECT_EQ(UserDefaults::value("reader_scroll_type"), false);
    EXPECT_NE(turner, reader().readViewController().pageViewController());
    EXPECT_EQ(pageText(), words);
    EXPECT_TRUE(isOnlyThePageShown());

    // The screen is made once: the next visit finds it as it was left.
    openPanel("menu.more");
    EXPECT_EQ(app.topScreen<NVKMoreSettingsViewController>(), moreSettings.data());
    EXPECT_TRUE(ui::find<Button>("StringReadPageSettingTurningSlideOverlap")->isSelected());
    EXPECT_TRUE(ui::find<Button>("StringReadPageSettingScreenSaverTimeForEver")->isSelected());
    ui::tap("moreSettings.back");
    step(1s);
    EXPECT_TRUE(isOnlyThePageShown());
}

TEST(ReaderMenuJourney, AFontIsDownloadedAfterFailuresAndThenChosen) {
    App app;
    openNovel(app);
    openPanel("menu.setting");
    ui::tap("settings.fonts");
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringReadPageDownload"));
    ui::settle();
    // The reference picture of the text in the original font; it is taken once everything has
    // settled, since it is later compared pixel by pixel.
    const QImage before = textAboveThePanels();
    ui::tap("fonts.wenkai");
    // Tapping the row of a font that is not downloaded must not choose it.
    EXPECT_FALSE(UserDefaults::contains("ReaderUserFontName"));

    // On a mobile network the app asks before it downloads. Cancelling has to leave the server
    // without a single request for the file.
    Reachability::simulate(NetworkKind::Mobile4G);
    tapFontButton();
    ui::tap(localized("StringCancelDownload"));
    EXPECT_EQ(app.server.count(kFontFile), 0);

    // The failure holds for every request, so a repeated attempt by the app cannot succeed before
    // the retry button appears.
    app.server.fail(kFontFile, 404, TestServer::kAlways);
    tapFontButton();
    ui::tap(localized("StringContinueDownload"));
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringRetry"));
    EXPECT_TRUE(app.shows("StringReadPageFontDownloadBroken")) << "the retry says why";
    step(1s);
    ui::settle();
    ui::screenshot("menu-font-failed");

    // Lifts the standing 404 first. The next answer then arrives in full but is no font, which has
    // to count as a failure too. The question about the network was answered with the first
    // attempt and does not come again.
    app.server.clearScripts();
    app.server.reply(kFontFile, server::Response::bytes("<html>Sorry</html>"));
    tapFontButton();
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringRetry"));

    // A server that does not answer is told as such once the download has waited long enough, and the wait is over.
    app.server.hold(kFontFile);
    tapFontButton();
    step(500ms);
    // Compares the beginning only, so the title may carry more after these words.
    EXPECT_TRUE(fontButtonTitle().startsWith(localized("StringReadPageIsDownloading")));
    // Said in the accent colour at full strength, framed, on the row's own background.
    auto* loading = ui::find<Button>("fonts.download", ui::find("fonts.wenkai"));
    EXPECT_EQ(loading->alpha(), 1);
    EXPECT_EQ(loading->backgroundColor().alpha(), 0);
    EXPECT_EQ(loading->titleColor(), colorWithHex(0x00c98d));
    EXPECT_GT(loading->borderWidth(), 0);
    ui::screenshot("menu-font-downloading");
    // Steps through the whole silence limit, so the time-out itself is exercised.
    step(ResumableDownload::kSilenceLimit);
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringRetry"));
    EXPECT_TRUE(app.shows("StringReadPageFontDownloadNoAnswer"));
    // Silence and a broken file are told apart: the message from the earlier failures must not
    // appear here.
    EXPECT_FALSE(ui::isShown(localized("StringReadPageFontDownloadBroken")));
    step(500ms);
    ui::screenshot("menu-font-no-answer");
    // The held request is let go and given time to run out before the path is held again for the
    // next attempt.
    app.server.release(kFontFile);
    step(5s);

    app.server.hold(kFontFile);
    tapFontButton();
    step(500ms);
    // Released after half a second, so a slow start alone does not make the download fail.
    app.server.release(kFontFile);
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringReadPageDownloaded"));
    EXPECT_TRUE(QFile::exists(AppPaths::documents() + "/BookReaderRes/font/wenkai.ttf"));
    // Said in the accent colour at full strength, on the row's own background.
    auto* done = ui::find<Button>("fonts.download", ui::find("fonts.wenkai"));
    EXPECT_EQ(done->alpha(), 1);
    EXPECT_EQ(done->backgroundColor().alpha(), 0);
    EXPECT_NE(done->titleColor(), QColor(Qt::white));
    step(3s);
    ui::settle();
    ui::screenshot("menu-font-downloaded");

    ui::tap("fonts.wenkai");
    step(500ms);
    EXPECT_EQ(UserDefaults::value("ReaderUserFontName"), "wenkai");
    EXPECT_TRUE(ui::find("fonts.current", ui::find("fonts.wenkai")));
    EXPECT_EVENTUALLY(textAboveThePanels() != before);
    ui::screenshot("menu-font-chosen");

    ui::tap("fonts.fzlth");
    // Going back to the first font must restore the very same picture, which shows that the
    // difference seen before came from the font and nothing else.
    EXPECT_EVENTUALLY(textAboveThePanels() == before);
}

// The fonts that ship with the app are offered before the fonts server has ever answered, and come from it.
TEST(ReaderMenuJourney, AFreshInstallOffersTheShippedFontsBeforeTheListIsRead) {
    App app;
    // The font list fails for the whole journey, so the rows that appear cannot come from the
    // server's answer.
    app.server.fail("/api/tool/font", 500, TestServer::kAlways);
    openNovel(app);
    openPanel("menu.setting");
    ui::tap("settings.fonts");
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringReadPageDownload"));
    EXPECT_TRUE(ui::isShown("fonts.notoserif"));
    EXPECT_TRUE(isStretchable(ui::find<ImageView>("fonts.cover")->image()));
    // The names are pictures from the fonts server too.
    EXPECT_EVENTUALLY(app.server.count("/fonts/names/*") == 2);
    settle();
    step(1s);
    ui::screenshot("menu-font-shipped");

    tapFontButton();
    ASSERT_EVENTUALLY(fontButtonTitle() == localized("StringReadPageDownloaded"));
    // A single request is enough for the download to complete.
    EXPECT_EQ(app.server.count(kFontFile), 1);
    ui::tap("fonts.wenkai");
    step(500ms);
    EXPECT_EQ(UserDefaults::value("ReaderUserFontName"), "wenkai");
}

TEST(ReaderMenuJourney, APictureOpensZoomsAndCloses) {
    App app;
    app.launch();
    open(app, app.importBook("trip.epub", sampleEpub()));
    // The picture has no text to search for, so it is reached from the line above it, 120 points
    // further down.
    const QPointF onPicture(screenWidth() / 2, pointOfText("天色还早").y() + 120);
    const auto shownFrame = [] { return ui::find("reader.picture")->screenFrame(); };

    ui::tapAt(onPicture);
    step(700ms);
    ASSERT_TRUE(ui::find<ZBImageBrowserView>());
    EXPECT_EQ(shownFrame().width(), screenWidth());
    EXPECT_EQ(shownFrame().center(), screenBounds().center());
    ui::screenshot("menu-picture");

    ui::doubleTapAt(onPicture);
    ui::tapAt(onPicture); // too soon to count
    step(1s);
    ASSERT_TRUE(ui::find<ZBImageBrowserView>());
    EXPECT_DOUBLE_EQ(shownFrame().width(), 3 * screenWidth());
    ui::screenshot("menu-picture-zoomed");

    // While the picture is open the key must not turn the page beneath it; the place checked at
    // the end is still the first page.
    ui::pressKey(Qt::Key_Right);
    ui::tapAt(onPicture);
    step(1500ms);
    EXPECT_TRUE(isOnlyThePageShown());
    EXPECT_EQ(place(), Place(0, 0));
}

// A book that opens on a cover picture, which the page shows as large as it can.
QByteArray coverEpub() {
    QImage cover(600, 900, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled to give the same picture in every
    // run.
    cover.fill(QColor(0x8a5a44));
    QBuffer png;
    // The writer opens the buffer itself if it is not open yet, and the bytes are then taken with
    // data().
    cover.save(&png, "PNG");
    const auto page = [](const QString& body) {
        return ("<html xmlns='http://www.w3.org/1999/xhtml'><body>" + body + "</body></html>").toUtf8();
    };
    // The container points to book.opf, whose spine lists the cover before the text. That order
    // makes the cover the page at place (0, 0).
    return server::zipArchive({
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", "<container xmlns='urn:oasis:names:tc:opendocument:xmlns:container'><rootfiles>"
                                   "<rootfile full-path='book.opf' media-type='application/oebps-package+xml'/>"
                                   "</rootfiles></container>"},
        {"book.opf", "<package xmlns='http://www.idpf.org/2007/opf' version='2.0'>"
                     "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>封面</dc:title></metadata>"
                     "<manifest><item id='cover' href='cover.xhtml' media-type='application/xhtml+xml'/>"
                     "<item id='text' href='text.xhtml' media-type='application/xhtml+xml'/>"
                     "<item id='png' href='cover.png' media-type='image/png'/></manifest>"
                     "<spine><itemref idref='cover'/><itemref idref='text'/></spine></package>"},
        {"cover.xhtml", page("<div><img src='cover.png'/></div>")},
        {"text.xhtml", page("<p>正文从这里开始。</p>")},
        {"cover.png", png.data()},
    });
}

TEST(ReaderMenuJourney, OnACoverTheMiddleOpensTheMenuAndHoldingOpensThePicture) {
    App app;
    app.launch();
    open(app, app.importBook("cover.epub", coverEpub()));
    ASSERT_EQ(place(), Place(0, 0));
    const QPointF middle = screenBounds().center();

    // In the journey above, a tap on a picture opens it. Here the picture fills the middle of the
    // page, and a tap there has to open the menu, or the menu could not be reached.
    ui::tapAt(middle);
    step(1s);
    EXPECT_FALSE(ui::find<ZBImageBrowserView>());
    EXPECT_TRUE(ui::isShown("menu.setting"));
    ui::screenshot("menu-over-cover");
    tapPage();
    ASSERT_TRUE(isOnlyThePageShown());

    ui::longPressAt(middle);
    step(700ms);
    ASSERT_TRUE(ui::find<ZBImageBrowserView>());
    EXPECT_FALSE(ui::isShown("menu.setting")) << "letting go is not a tap";
    EXPECT_EQ(ui::find("reader.picture")->screenFrame().width(), screenWidth());
    ui::tapAt(middle);
    step(1s);
    EXPECT_TRUE(isOnlyThePageShown());

    // At y 40 the finger is above the picture, so holding there works like a tap on the page and
    // brings up the menu, which the last step needs open.
    ui::longPressAt({screenWidth() / 2, 40});
    step(1s);
    EXPECT_FALSE(ui::find<ZBImageBrowserView>()) << "held beside the picture";
    EXPECT_TRUE(ui::isShown("menu.setting"));
    ui::longPressAt(middle);
    step(1s);
    EXPECT_TRUE(isOnlyThePageShown()) << "with the menu open, holding the picture closes the menu";
}

TEST(ReaderMenuJourney, TheListeningButtonIsPointedAtUntilItHasBeenUsed) {
    // Stands in for the audio book side of the menu and counts the calls. The tip reports itself
    // finished at once, so the menu goes on without waiting.
    struct AudioBook : MenuAudioBook {
        void performActionForPlayAudioBookButton() override { ++plays; }
        void showTipView(View&, QPointF, std::function<void()> finished) override {
            ++tips;
            finished();
        }

        int plays = 0;
        int tips = 0;
    } audioBook;

    // Declared after audioBook and therefore destroyed before it, so the object behind the
    // connected port outlives the app.
    App app;
    app.launch({.showsListeningTip = true});
    open(app, app.importBook("渡口.txt", sampleNovel()));
    // Connected before the menu is first opened, so the tip shown at that moment is counted.
    connectPort<MenuAudioBook>(&audioBook);
    tapPage();
    const auto mark = [] { return ui::find<ImageView>("menu.listen.new"); };
    EXPECT_TRUE(waitFor([&] { return mark() && mark()->isPlayingFrames(); })) << "the mark comes in with its frames";
    step(1s);
    EXPECT_TRUE(ui::isShown("menu.listen.new"));
    EXPECT_FALSE(mark()->isPlayingFrames());

    ui::tap("menu.listen");
    // Two taps on the page take the menu through closing and opening once more; the tip must still
    // have been shown only once, and the mark must stay away.
    tapPage();
    tapPage();
    EXPECT_EQ(audioBook.plays, 1);
    EXPECT_EQ(audioBook.tips, 1);
    EXPECT_FALSE(ui::isShown("menu.listen.new"));
}

// A text, colour or picture that is missing fails the test that asks for it.
void visitEveryPanel(App& app, const QString& prefix) {
    const auto look = [&](const char* name) {
        settle();
        step(1s);
        ui::screenshot(prefix + '-' + name);
    };
    // Going to the next chapter leaves the menu's overlay up, so the settings button can be tapped
    // directly afterwards.
    openPanel("menu.nextChapter");
    look("1-overlay");
    ui::tap("menu.setting");
    look("2-settings");
    ui::tap("settings.colors");
    look("3-colors");
    tapPage();
    openPanel("menu.setting");
    ui::tap("settings.fonts");
    look("4-fonts");
    EXPECT_TRUE(ui::isShown(localized("StringReadPageFontFZLTHName")));
    tapPage();
    openPanel("menu.brightness");
    look("5-brightness");
    // The panel's title and the menu's caption say the whole word, and the slider starts after it.
    for (Label* label : ui::findAll<Label>())
        if (label->text() == localized("StringReadPageSettingBrightness"))
            EXPECT_LE(label->sizeThatFits({1000, label->height()}).width(), label->width() + 0.5);
    EXPECT_GE(ui::find("brightness.slider")->frame().left(), 47);
    tapPage();
    openPanel("menu.book");
    look("6-book");
    tapPage();
    openCatalog();
    look("7-catalog");
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    openPanel("menu.more");
    look("8-more");
    // The expected colour is asked of the theme at that moment, so the check holds by day and by
    // night.
    EXPECT_EQ(ui::find("moreSettings.line")->backgroundColor(), themeColor("NaviBottomLineBGColor"));
    ui::pressKey(Qt::Key_Escape);
    step(1s);
    EXPECT_TRUE(app.topScreen<NVKRootViewController>());
    EXPECT_TRUE(isOnlyThePageShown());
}

TEST(ReaderMenuJourney, EveryPanelOpensByDayAndByNight) {
    App app;
    app.launch();
    open(app, app.addServerBook("300"));
    visitEveryPanel(app, "menu-day");
    // Changes the theme directly and not through the menu, so the second round starts on the same
    // page without any panel open.
    reader().getThemeManager().setThemeStyle(EKOThemeManager::kNightStyle);
    visitEveryPanel(app, "menu-night");
}

TEST(ReaderMenuJourney, EveryPanelOpensOnASmallScreenInEnglish) {
    // Screen size, language and theme are set before the app exists, so it starts with them rather
    // than changing over while running.
    Device::setProfile({.screenSize = {320, 568}});
    setLanguage(Language::English);
    UserDefaults::setValue("readertheme", 6);
    App app;
    app.launch();
    open(app, app.addServerBook("600"));
    visitEveryPanel(app, "menu-small");
}

} // namespace
} // namespace pelio::test::reading
