/*
 * Drives the reader's theme manager and the controls that take their colours and pictures from it.
 * A test changes the style, the manager stores the choice and tells its observers, and the test
 * compares what a control then shows with what the manager answers for the same name, mode and
 * group. Style 4 is the night style; a day style is remembered beside it, so that leaving night
 * can return to it. The stored defaults, the main window, the language and the settings singleton
 * are shared beyond one test, so cases write or remove the keys they depend on before they look.
 * Where a change is animated or saved in the background, the test has to step, settle or wait
 * before it reads the result.
 */
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Platform/System/Device.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Catalog/EKOCatalogTableViewCell.h"
#include "Reader/Controls/EKOActivityIndicatorView.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/EKOLabel.h"
#include "Reader/Controls/EKOLineView.h"
#include "Reader/Controls/EKOProgressBar.h"
#include "Reader/Controls/EKOSlider.h"
#include "Reader/Controls/EKOSwitch.h"
#include "Reader/Controls/EKOTableView.h"
#include "Reader/Controls/ZBDayNightSwitchButtonView.h"
#include "Reader/Controls/ZBTilingPatternView.h"
#include "Reader/Panels/NVKGoToStoreViewController.h"
#include "Reader/Settings/NVKFilterButtonView.h"
#include "Reader/Settings/NVKSettingPanelViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

// Gives each test a manager of its own, loaded from the stored defaults, so the style a test
// begins with is whatever those hold unless it sets one. The manager is a member and outlives
// controls declared in a test body, which refer to it until they are destroyed.
class ReaderTheme : public testing::Test {
protected:
    void SetUp() override { theme.loadThemeStyleConfig(); }

    EKOThemeManager theme{resourcePath("readerSkin")};
};

// A stored style out of range takes the day style down with it: 12 with 3 loads as 0 and 0,
// although 3 exists. Night is no day style, so 4 with 4 keeps night but falls back to day style 0,
// while 4 with 9 keeps both.
TEST_F(ReaderTheme, LoadsOnlyStylesThatExist) {
    const struct {
        int stored;
        int storedDay;
        int style;
        int dayStyle;
    } cases[] = {{12, 3, 0, 0}, {-3, 3, 0, 0}, {4, 4, 4, 0}, {4, 9, 4, 9}};
    for (const auto& [stored, storedDay, style, dayStyle] : cases) {
        UserDefaults::setValue("readertheme", stored);
        UserDefaults::setValue("oldReadTheme", storedDay);
        // SetUp has already loaded once, before these values were written, so the manager must
        // load again to see them.
        theme.loadThemeStyleConfig();
        EXPECT_EQ(theme.getThemeStyle(), style);
        EXPECT_EQ(theme.getLastDayThemeStyle(), dayStyle);
    }
}

TEST_F(ReaderTheme, TellsEachObserverOnlyWhatItFollows) {
    QString heard;
    // The letters are appended in the order the observers are called, so the expected strings fix
    // that order as well: style first, then darkness, then night.
    theme.observe(ObserveMode::Style, &theme, [&] { heard += 's'; });
    theme.observe(ObserveMode::Darken, &theme, [&] { heard += 'd'; });
    theme.observe(ObserveMode::Night, &theme, [&] { heard += 'n'; });

    // A style that does not exist is the first one, and asking for it while that one is shown only saves it again.
    const struct {
        // The steps run on one manager and each depends on the style before it. From 2 to 4
        // everything changes, giving "sdn". From 4 to 9 night ends but the darkness does not
        // change, giving "sn". From 9 to 11, which counts as 0, only the darkness changes beside
        // the style, giving "sd". Reordering the rows changes the expected letters.
        int style;
        QString heard;
        int dayStyle;
        bool saved;
    } steps[] = {{2, "s", 2, true},  {2, "", 2, false},   {4, "sdn", 2, true},
                 {9, "sn", 9, true}, {11, "sd", 0, true}, {12, "", 0, true}};
    for (const auto& step : steps) {
        heard.clear();
        // With the key removed first, its presence afterwards shows that this very step saved the
        // style, and not an earlier one.
        UserDefaults::remove("readertheme");
        theme.setThemeStyle(step.style);
        // The save may still be queued when setThemeStyle returns; without the wait, a missing key
        // could mean a late save instead of none.
        Queue::background().waitUntilDone();
        EXPECT_EQ(heard, step.heard) << step.style;
        EXPECT_EQ(UserDefaults::contains("readertheme"), step.saved) << step.style;
        // Going to night in the third step leaves the day style at 2, which is what a later return
        // to day needs.
        EXPECT_EQ(UserDefaults::value("oldReadTheme").toInt(), step.dayStyle) << step.style;
    }
}

TEST_F(ReaderTheme, EveryStyleHasPaperOfItsColour) {
    for (int style = 0; style < EKOThemeManager::kStyleCount; ++style) {
        theme.setThemeStyle(style);
        // The picture and the colour come from separate lookups and must match exactly. The corner
        // pixel stands for the whole paper, so a new style needs both entries to agree there.
        EXPECT_EQ(theme.imageWithName("read_page_bg", ObserveMode::Style).pixelColor(0, 0),
                  theme.readPageBackgroundColor());
    }
}

TEST_F(ReaderTheme, TheSwitchGoesToNightHalfWayAndBackToTheLastDayStyle) {
    // Day style 9, and not the default 0, so that the way back shows whether the style was really
    // remembered.
    theme.setThemeStyle(9);
    ui::mainWindow()->add<ZBDayNightSwitchButtonView>(QRectF(300, 400, 40, 40), theme);
    EKOLabel label(theme, ObserveMode::Night);
    label.setTextColorName("GoStoreBookName");
    // Taken before the first tap, since the same label is compared with it once by night and once
    // after the return.
    const QColor byDay = label.textColor();

    ui::tap("reader.dayNight");
    // The two steps bracket the moment of change: at 500 ms the theme is still a day one, by 650
    // ms the night style has been set. A different animation length has to keep the change inside
    // that gap or move both numbers.
    test::step(500ms);
    EXPECT_FALSE(theme.isNightMode());
    test::step(150ms);
    // The style is stored a little after it is shown, so the stored value is polled and not read
    // once.
    EXPECT_EVENTUALLY(UserDefaults::value("readertheme").toInt() == 4);
    EXPECT_NE(label.textColor(), byDay);

    ui::tap("reader.dayNight");
    ui::settle();
    EXPECT_EQ(theme.getThemeStyle(), 9);
    EXPECT_EQ(label.textColor(), byDay);
}

TEST_F(ReaderTheme, TheGoToStorePanelReportsEachChoiceAndLetsOtherTouchesThrough) {
    // The choices are collected in the order of the taps, so the final comparison checks the order
    // and that no tap reported twice.
    QList<GotoStoreChoice> choices;
    NVKGoToStoreViewController controller(theme, [&](GotoStoreChoice choice) { choices << choice; });
    NVKGotoStoreView* panel = controller.gotoStoreView();
    ui::mainWindow()->addSubview(controller.view());
    // Lines the panel's lower edge up with the screen's, so that it is in view for the pictures
    // and within reach of the taps.
    panel->setBottom(screenHeight());
    panel->bookCover()->setImage(picture("bookshelf_default_cover_1"));
    panel->updateBookName("一本名字很长很长很长很长很长很长的书", "林远", false);
    ui::screenshot("reader-go-to-store");
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    ui::settle();
    ui::screenshot("reader-go-to-store-night");

    // Tapping by position goes through hit testing, so it also proves that nothing lying over the
    // arrow takes the touch. The arrow reports the book store.
    ui::tapAt(ui::find("gotoStore.arrow")->screenFrame().center());
    ui::tap(localized("StringGoToStoreTipGoShelf"));
    ui::tap(localized("StringCommonCancel"));
    EXPECT_EQ(choices, QList({GotoStoreChoice::BookStore, GotoStoreChoice::BookShelf, GotoStoreChoice::Cancel}));
    // The point lies above the panel. The controller's view is on the window too, yet the window
    // itself must be hit, or the page above the panel could no longer be touched.
    EXPECT_EQ(Screen::sharedInstance().hitTest({100, 100}), ui::mainWindow());

    // With the last argument true the arrow must go, even on a panel that showed it a moment ago.
    panel->updateBookName("本地", {}, true);
    EXPECT_FALSE(ui::isShown("gotoStore.arrow"));
}

// A choice row selects the stored choice, or none when the stored value has no button; a press changes neither
// button's look before the choice is made, by day or by night.
TEST_F(ReaderTheme, AChoiceRowSelectsOnlyAButtonThatExistsAndAPressDoesNotDim) {
    const QStringList keys{"StringReadPageSettingTurningSimulation", "StringReadPageSettingTurningSlideOverlap"};
    // An empty list of choices stands for the two usual keys, so a caller names choices only when
    // it wants others.
    const auto row = [&](int selected, const QStringList& choices = {}) {
        return ui::mainWindow()->add<NVKFilterButtonView>(QRectF(0, 100, screenWidth(), 60), theme,
                                                          "StringReadPageSettingTurningMode",
                                                          choices.isEmpty() ? keys : choices, selected, [](int) {});
    };
    // Reports the buttons in the order findChildren returns them; comparing with {false, true}
    // relies on that being the order of the choices.
    const auto selection = [](const NVKFilterButtonView* view) {
        QList<bool> selected;
        for (const Button* button : view->findChildren<Button*>())
            selected << button->isSelected();
        return selected;
    };
    // With two buttons the valid indexes are 0 and 1, so these are one below the range, the first
    // above it and one far above.
    for (const int stored : {-1, 2, 7}) {
        NVKFilterButtonView* view = row(stored);
        EXPECT_EQ(selection(view), QList({false, false})) << stored;
        // Each row is discarded before the next is built, so that later lookups by key find only
        // the buttons of the row under test.
        view->discard();
    }
    // A row with a single choice has no expectation of its own; it only has to be built and
    // dropped without failing.
    row(0, {"StringCommonCancel"})->discard();

    NVKFilterButtonView* view = row(1);
    EXPECT_EQ(selection(view), QList({false, true}));
    // Day comes first and the switch to night happens on the same row, so the second pass also
    // covers buttons that were recoloured while on screen.
    for (const bool night : {false, true}) {
        if (night)
            theme.setThemeStyle(EKOThemeManager::kNightStyle);
        ui::settle();
        for (const QString& key : keys) {
            SCOPED_TRACE((key + (night ? " by night" : "")).toStdString());
            const QRectF frame = ui::find(key)->screenFrame();
            // Beside the title, clear of the round corners and of the spring's shrinking.
            const QPointF ground(frame.x() + 7, frame.center().y());
            const QColor before = ui::colorAt(ground);
            ui::press(frame.center());
            // The finger stays down long enough for a dimming to show; sampling right after the
            // press could miss one that fades in.
            test::step(300ms);
            EXPECT_EQ(ui::colorAt(ground), before);
            // The finger leaves the button before it is lifted, so the press makes no choice and
            // the selection stays as it was for the next key.
            ui::moveTo(frame.center() + QPointF(0, 200));
            ui::release();
            ui::settle();
        }
    }
    EXPECT_EQ(selection(view), QList({false, true})) << "the presses ended away from the buttons";
    view->discard();
}

// The name and the author run beside the edge of the pages and end clear of the arrow, in either language.
class GoToStorePanel : public ReaderTheme, public testing::WithParamInterface<std::pair<int, Language>> {};

TEST_P(GoToStorePanel, PutsTheTextsBesideTheEdgeOfThePages) {
    const auto [width, language] = GetParam();
    // The profile and the language are set before the panel is built, so that its first layout
    // already uses them. The 320 point width goes with a height of 568, the other with 667.
    Device::setProfile({.screenSize = {width, width == 320 ? 568 : 667}, .scale = 2});
    setLanguage(language);
    NVKGoToStoreViewController controller(theme, [](GotoStoreChoice) {});
    NVKGotoStoreView* panel = controller.gotoStoreView();
    ui::mainWindow()->addSubview(controller.view());
    panel->setBottom(screenHeight());
    panel->bookCover()->setImage(picture("bookshelf_default_cover_1"));
    // The name must be too long for the room it has; a short one would stay clear of the arrow
    // whatever the layout did.
    const QString name = language == Language::English ? "The Very Long Name of a Book About the Sea"
                                                       : "一本名字很长很长很长很长很长很长的书";
    panel->updateBookName(name, language == Language::English ? "Lin Yuan" : "林远", false);
    ui::settle();
    ui::screenshot(QString("reader-go-to-store-%1-%2").arg(width).arg(language == Language::English ? "en" : "zh"));

    const QSizeF border = pointSize(picture("buyView_book_border"));
    const EKOImageView* pages = nullptr;
    // Only image views directly on the panel count, so one nested in another view is passed over.
    // If several qualify, the last one found is used.
    for (const EKOImageView* image : ui::findAll<EKOImageView>(panel))
        if (image->superview() == panel)
            pages = image;
    ASSERT_TRUE(pages);
    // The picture keeps its own size and is centred in a height of 120: one that is 90 points high
    // would start at (120 - 90) / 2 = 15.
    EXPECT_EQ(pages->frame(), QRectF(QPointF(55, (120 - border.height()) / 2), border));
    const View* nameLabel = ui::find(name);
    ASSERT_TRUE(nameLabel);
    EXPECT_EQ(nameLabel->x(), pages->frame().right() + 20);
    // The text may end sooner than 8 points before the arrow but no later, while its start, 20
    // points from the picture, is exact.
    EXPECT_LE(nameLabel->frame().right(), ui::find("gotoStore.arrow")->x() - 8);
    // The language is not part of the fixture and would otherwise carry over into the tests that
    // run next.
    setLanguage(Language::Chinese);
}

INSTANTIATE_TEST_SUITE_P(SmallAndUsualScreens, GoToStorePanel,
                         testing::Values(std::pair(320, Language::Chinese), std::pair(320, Language::English),
                                         std::pair(375, Language::Chinese), std::pair(375, Language::English)));

// The thumb shows the picture of its state, follows night mode, and gets back a stored picture that an empty name took
// away once the theme changes.
TEST_F(ReaderTheme, TheSliderThumbHasAPicturePerStateThatFollowsTheTheme) {
    ui::mainWindow()->setBackgroundColor(Qt::white);
    auto* slider = ui::mainWindow()->add<EKOSlider>(theme, ObserveMode::Night, QRectF(20, 200, 200, 44));
    slider->setThumbImageName("rd_bottom_progress_thumb");
    slider->setThumbImageName("rd_bottom_setting_pressed", ControlState::Highlighted);
    slider->setValue(0.5);
    // Relies on the thumb being the slider's last subview. The cast is unchecked, so a view added
    // on top of the thumb would break this helper.
    const auto thumb = [slider] { return static_cast<ImageView*>(slider->subviews().last())->image(); };
    // Asks the manager afresh at each call, so after a change of theme it answers with the new
    // theme's picture.
    const auto pictureOf = [this](const QString& name) { return theme.imageWithName(name, ObserveMode::Night); };
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));

    const QPointF middle = slider->screenFrame().center();
    ui::press(middle);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_setting_pressed")) << "held";
    ui::release();
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));

    // Kept as a fixed copy, because pictureOf moves on with the theme and could not show by itself
    // that the picture changed.
    const QImage day = thumb();
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));
    EXPECT_NE(thumb(), day) << "the night picture";
    ui::screenshot("reader-slider-night");

    slider->setThumbImageName({});
    EXPECT_TRUE(thumb().isNull()) << "taken away at once";
    slider->setTrackColorNames("ReadProgressMin", "ReadProgressMax");
    EXPECT_TRUE(thumb().isNull()) << "new track colours leave the thumb alone";
    theme.setThemeStyle(0);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb")) << "and back with the next change";
}

// The knob runs from one end of the track to the other; the clear room its picture keeps around it is no part of the
// thumb, so a touch just past the knob moves it there at once.
TEST_F(ReaderTheme, TheSliderKnobRunsTheWholeTrackAndOnlyItIsTheThumb) {
    auto* slider = ui::mainWindow()->add<EKOSlider>(theme, ObserveMode::Night, QRectF(20, 200, 200, 44));
    slider->setThumbImageName("rd_bottom_progress_thumb");
    const auto* thumb = static_cast<ImageView*>(slider->subviews().last());
    // The knob is 18 points wide on a track of 200, so its centre travels from 9 to 191, with 100
    // in the middle.
    constexpr double kKnob = 18;
    for (const auto& [value, middle] : {std::pair{0.0, kKnob / 2}, {0.5, 100.0}, {1.0, 200 - kKnob / 2}}) {
        slider->setValue(value);
        // The thumb takes its new place during layout, so its centre is read only after one has
        // been forced.
        slider->layoutIfNeeded();
        EXPECT_EQ(thumb->center().x(), middle) << value;
    }
    QList<double> heard;
    QObject::connect(slider, &Slider::valueChanged, [&](double value) { heard << value; });
    // Setting the value from code must not be reported: the list is still expected to be empty
    // after this and the tap below.
    slider->setValue(0.5);
    // 104 is 4 points from the knob's centre at 100 and so within its half width of 9.
    ui::tapAt(slider->screenFrame().topLeft() + QPointF(100 + 4, 22));
    EXPECT_TRUE(heard.isEmpty()) << "a touch on the knob takes it where it is";
    // The tap is at 100 + 9 + 12 = 121, which is 12 points past the knob's edge. The knob's centre
    // moves there, and the value is its share of the travel: (121 - 9) / (200 - 18) = 112 / 182,
    // about 0.615.
    ui::tapAt(slider->screenFrame().topLeft() + QPointF(100 + kKnob / 2 + 12, 22));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_DOUBLE_EQ(heard[0], (121 - kKnob / 2) / (200 - kKnob));
}

// A control reads the colours of the class it really is, so a subclass has a group of its own; a table may be told
// to read another.
TEST_F(ReaderTheme, EachControlReadsTheColourGroupOfItsOwnClass) {
    EKOPureColorView surface(theme, ObserveMode::Night);
    EKOLineView line(theme, ObserveMode::Night);
    EKOCatalogTableViewCell row(theme);
    EKOTableView table(theme, ObserveMode::Night, QRectF(0, 0, 100, 100));
    // Set before any colour name is given, so the background is looked up in the borrowed group
    // from the start.
    table.setThemeClassKey("EKOFontsTableView");
    EXPECT_EQ(surface.themeClassName(), "EKOPureColorView");
    EXPECT_EQ(line.themeClassName(), "EKOLineView");
    EXPECT_EQ(row.themeClassName(), "EKOCatalogTableViewCell");
    EXPECT_EQ(table.themeClassName(), "EKOFontsTableView");

    line.setLineColorName("background");
    table.setBackgroundColorName("Background");
    // Both a day and the night style are tried, so a control that read its colour once and then
    // stopped following is caught.
    for (const int style : {0, EKOThemeManager::kNightStyle}) {
        theme.setThemeStyle(style);
        const auto colour = [&](const QString& group, const QString& name) {
            return theme.colorWithName(name, ObserveMode::Night, group);
        };
        EXPECT_EQ(line.backgroundColor(), colour("EKOLineView", "background")) << style;
        EXPECT_EQ(table.backgroundColor(), colour("EKOFontsTableView", "Background")) << style;
    }
}

// The bar, the wheel and the two switches: each shows the colours of its group and takes the next ones at a change
// of theme. The wheel has its colour from the start, the switches once they have a type.
TEST_F(ReaderTheme, TheBarTheWheelAndTheSwitchesFollowTheTheme) {
    auto* bar = ui::mainWindow()->add<EKOProgressBar>(theme, ObserveMode::Night, QRectF(20, 100, 200, 4));
    bar->setColorNamesForBackground("ProgressBackground", "ProgressTrack");
    bar->setProgress(0.25);
    // A quarter of the 200 point bar is 50. A progress of 3 is held at the full 200 instead of
    // running out to 600.
    EXPECT_EQ(bar->track()->frame(), QRectF(0, 0, 50, 4));
    bar->setProgress(3);
    EXPECT_EQ(bar->track()->frame().width(), 200) << "no further than full";
    auto* wheel = ui::mainWindow()->add<EKOActivityIndicatorView>(theme, ObserveMode::Night);
    auto* toggle = ui::mainWindow()->add<EKOSwitch>(theme, ObserveMode::Night, QPointF(20, 200));
    auto* button = ui::mainWindow()->add<EKOSwitchButton>(theme, ObserveMode::Night, QRectF(20, 260, 80, 30));
    // The colour before any type is given, kept to show that a change of theme alone does not
    // touch it.
    const QColor platformOn = toggle->onColor();
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    EXPECT_EQ(toggle->onColor(), platformOn) << "no type, no theme colours";

    // The type becomes the ending of the colour names: type 1 reads On1 and Off1, type 0 reads
    // Title0 and SelectedTitle0.
    toggle->updateViewType(1);
    button->updateViewType(0);
    // Night comes first because it is already shown. Setting it again tells no observer, so the
    // first pass checks the colours the switches took when they got their type, and the second
    // checks that they follow a change.
    for (const int style : {EKOThemeManager::kNightStyle, 0}) {
        theme.setThemeStyle(style);
        const auto colour = [&](const QString& group, const QString& name) {
            const QColor found = theme.colorWithName(name, ObserveMode::Night, group);
            // A name missing from the group could otherwise match a control that found no colour
            // either, and the comparison would prove nothing.
            EXPECT_TRUE(found.isValid()) << group.toStdString() << " " << name.toStdString();
            return found;
        };
        EXPECT_EQ(bar->backgroundColor(), colour("EKOProgressBar", "ProgressBackground")) << style;
        EXPECT_EQ(bar->track()->backgroundColor(), colour("EKOProgressBar", "ProgressTrack")) << style;
        EXPECT_EQ(wheel->color(), colour("EKOActivityIndicatorView", "Indicator")) << style;
        EXPECT_EQ(toggle->onColor(), colour("EKOSwitch", "On1")) << style;
        EXPECT_EQ(toggle->offColor(), colour("EKOSwitch", "Off1")) << style;
        EXPECT_EQ(button->titleColor(), colour("EKOSwitchButton", "Title0")) << style;
        EXPECT_EQ(button->titleColor(ControlState::Selected), colour("EKOSwitchButton", "SelectedTitle0")) << style;
    }
    // If both types had the same colour, the checks on On1 could not tell whether the type was
    // used at all.
    EXPECT_NE(theme.colorWithName("On1", ObserveMode::Night, "EKOSwitch"),
              theme.colorWithName("On0", ObserveMode::Night, "EKOSwitch"));
}

// Caps given to the view stay with every picture the theme gives it.
TEST_F(ReaderTheme, AStretchedPictureKeepsItsCapsThroughAChangeOfTheme) {
    EKOImageView view(theme, ObserveMode::Night, QRectF(0, 0, 200, 40));
    view.updateImageName("rd_bottom_progress_thumb");
    // The picture must start without caps, or finding them later would say nothing about the
    // inset.
    ASSERT_FALSE(isStretchable(view.image()));
    view.setResizeEdgeInset({5, 5, 5, 5});
    EXPECT_TRUE(isStretchable(view.image()));
    const QImage day = view.image();
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    // Makes sure the night picture is a different one, so that its caps were applied anew and not
    // left on the old picture.
    EXPECT_NE(view.image(), day);
    EXPECT_TRUE(isStretchable(view.image()));
}

// Each change of style fades the new paper in beneath what lies on it; the last change wins, and nothing is left over.
TEST_F(ReaderTheme, ThePaperFadesInUnderThePageAndEndsOnTheLatestStyle) {
    auto* paper = ui::mainWindow()->add<ZBTilingPatternView>(theme, screenBounds());
    auto* page = paper->add<View>(QRectF(0, 0, 10, 10));
    // Samples the middle of the width at three quarters of the height, far from the small page in
    // the top left corner, so the colour is the paper's.
    const auto paperColor = [] {
        const QImage screen = Screen::sharedInstance().grab();
        return screen.pixelColor(screen.width() / 2, screen.height() * 3 / 4);
    };

    theme.setThemeStyle(2);
    test::step(100ms);
    // One is the page, the other the paper still fading in. The second change arrives before the
    // first fade has ended, which makes three.
    ASSERT_EQ(paper->subviews().size(), 2);
    EXPECT_EQ(paper->subviews().last(), page) << "the page stays on top while its paper fades";
    theme.setThemeStyle(3);
    test::step(100ms);
    EXPECT_EQ(paper->subviews().size(), 3);

    // Once the fades have ended, only the page remains; the fading layers must remove themselves,
    // or they would pile up with every change.
    ui::settle();
    EXPECT_EQ(paper->subviews(), QList<View*>({page}));
    const QColor shown = paperColor();
    const QColor wanted = theme.readPageBackgroundColor();
    // The differences of the three channels are added and may reach 6, so being off by 2 in each
    // still passes. An exact match is not asked of a colour that went through drawing.
    EXPECT_LE(std::abs(shown.red() - wanted.red()) + std::abs(shown.green() - wanted.green()) +
                  std::abs(shown.blue() - wanted.blue()),
              6)
        << shown.name().toStdString() << " " << wanted.name().toStdString();
    EXPECT_EQ(Screen::sharedInstance().hitTest({100, 300}), ui::mainWindow()) << "taps fall through the paper";
}

// Only a stored text that names a level is shown; another one becomes the smallest size, anything else the default.
TEST_F(ReaderTheme, TheSettingsPanelShowsTheStoredSizeOrPutsItRight) {
    struct Case {
        // An invalid value means that nothing is stored, both before and after the panel is built.
        QVariant stored;
        QString shown;
        QVariant storedAfter;
    };
    // Only "17", a number in text that names no level, is rewritten, to "12". "20pt" shows 20 but
    // stays as stored. The number 20 is not text, so it shows the default 18 and is left alone, as
    // is the empty text.
    const QList<Case> cases{
        {{}, "18", {}}, {"17", "12", "12"}, {"30", "30", "30"}, {"20pt", "20", "20pt"}, {20, "18", 20}, {"", "18", ""},
    };
    PLVAppSettings& settings = PLVAppSettings::sharedInstance();
    for (const Case& c : cases) {
        // The settings are a singleton, so the key is removed first; otherwise the first case
        // would find what an earlier test stored, and skipping the save would not mean empty.
        settings.deleteAppSettingWithKey("readerfontsize");
        if (c.stored.isValid())
            settings.saveAppSettingWithKey("readerfontsize", c.stored);
        // Building the panel is enough to read and correct the stored value; it is never put on
        // the window, so the label is looked up in its sheet.
        NVKSettingPanelViewController panel(theme, {});
        const auto* size = static_cast<const Label*>(ui::find("settings.size", panel.sheet()));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->text(), c.shown) << c.stored.toString().toStdString();
        EXPECT_EQ(settings.readAppSettingsValueWithKey("readerfontsize"), c.storedAfter)
            << c.stored.toString().toStdString();
    }
}

} // namespace
} // namespace pelio
