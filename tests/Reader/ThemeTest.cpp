#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Ui/ImageView.h"
#include "Reader/Controls/EKOLabel.h"
#include "Reader/Controls/EKOSlider.h"
#include "Reader/Controls/ZBDayNightSwitchButtonView.h"
#include "Reader/Panels/NVKGoToStoreViewController.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

namespace pelio {
namespace {

class ReaderTheme : public testing::Test {
protected:
    void SetUp() override { theme.loadThemeStyleConfig(); }

    EKOThemeManager theme{resourcePath("readerSkin")};
};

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
        theme.loadThemeStyleConfig();
        EXPECT_EQ(theme.getThemeStyle(), style);
        EXPECT_EQ(theme.getLastDayThemeStyle(), dayStyle);
    }
}

TEST_F(ReaderTheme, TellsEachObserverOnlyWhatItFollows) {
    QString heard;
    theme.observe(ObserveMode::Style, &theme, [&] { heard += 's'; });
    theme.observe(ObserveMode::Darken, &theme, [&] { heard += 'd'; });
    theme.observe(ObserveMode::Night, &theme, [&] { heard += 'n'; });

    // A style that does not exist is the first one, and asking for it while that one is shown only saves it again.
    const struct {
        int style;
        QString heard;
        int dayStyle;
        bool saved;
    } steps[] = {{2, "s", 2, true},  {2, "", 2, false},   {4, "sdn", 2, true},
                 {9, "sn", 9, true}, {11, "sd", 0, true}, {12, "", 0, true}};
    for (const auto& step : steps) {
        heard.clear();
        UserDefaults::remove("readertheme");
        theme.setThemeStyle(step.style);
        Queue::background().waitUntilDone();
        EXPECT_EQ(heard, step.heard) << step.style;
        EXPECT_EQ(UserDefaults::contains("readertheme"), step.saved) << step.style;
        EXPECT_EQ(UserDefaults::value("oldReadTheme").toInt(), step.dayStyle) << step.style;
    }
}

TEST_F(ReaderTheme, EveryStyleHasPaperOfItsColour) {
    for (int style = 0; style < EKOThemeManager::kStyleCount; ++style) {
        theme.setThemeStyle(style);
        EXPECT_EQ(theme.imageWithName("read_page_bg", ObserveMode::Style).pixelColor(0, 0),
                  theme.readPageBackgroundColor());
    }
}

TEST_F(ReaderTheme, TheSwitchGoesToNightHalfWayAndBackToTheLastDayStyle) {
    theme.setThemeStyle(9);
    ui::mainWindow()->add<ZBDayNightSwitchButtonView>(QRectF(300, 400, 40, 40), theme);
    EKOLabel label(theme, ObserveMode::Night);
    label.setTextColorName("GoStoreBookName");
    const QColor byDay = label.textColor();

    ui::tap("reader.dayNight");
    test::step(500ms);
    EXPECT_FALSE(theme.isNightMode());
    test::step(150ms);
    EXPECT_EVENTUALLY(UserDefaults::value("readertheme").toInt() == 4);
    EXPECT_NE(label.textColor(), byDay);

    ui::tap("reader.dayNight");
    ui::settle();
    EXPECT_EQ(theme.getThemeStyle(), 9);
    EXPECT_EQ(label.textColor(), byDay);
}

TEST_F(ReaderTheme, TheGoToStorePanelReportsEachChoiceAndLetsOtherTouchesThrough) {
    QList<GotoStoreChoice> choices;
    NVKGoToStoreViewController controller(theme, [&](GotoStoreChoice choice) { choices << choice; });
    NVKGotoStoreView* panel = controller.gotoStoreView();
    ui::mainWindow()->addSubview(controller.view());
    panel->setBottom(screenHeight());
    panel->bookCover()->setImage(picture("bookshelf_default_cover_1"));
    panel->updateBookName("一本名字很长很长很长很长很长很长的书", "林远", false);
    ui::screenshot("reader-go-to-store");
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    ui::settle();
    ui::screenshot("reader-go-to-store-night");

    ui::tapAt(ui::find("gotoStore.arrow")->screenFrame().center());
    ui::tap(localized("StringGoToStoreTipGoShelf"));
    ui::tap(localized("StringCommonCancel"));
    EXPECT_EQ(choices, QList({GotoStoreChoice::BookStore, GotoStoreChoice::BookShelf, GotoStoreChoice::Cancel}));
    EXPECT_EQ(Screen::sharedInstance().hitTest({100, 100}), ui::mainWindow());

    panel->updateBookName("本地", {}, true);
    EXPECT_FALSE(ui::isShown("gotoStore.arrow"));
}

// The thumb shows the picture of its state, follows night mode, and gets back a stored picture that an empty name took
// away once the theme changes.
TEST_F(ReaderTheme, TheSliderThumbHasAPicturePerStateThatFollowsTheTheme) {
    ui::mainWindow()->setBackgroundColor(Qt::white);
    auto* slider = ui::mainWindow()->add<EKOSlider>(theme, ObserveMode::Night, QRectF(20, 200, 200, 44));
    slider->setThumbImageName("rd_bottom_progress_thumb");
    slider->setThumbImageName("rd_bottom_setting_pressed", ControlState::Highlighted);
    slider->setValue(0.5);
    const auto thumb = [slider] { return static_cast<ImageView*>(slider->subviews().last())->image(); };
    const auto pictureOf = [this](const QString& name) { return theme.imageWithName(name, ObserveMode::Night); };
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));

    const QPointF middle = slider->screenFrame().center();
    ui::press(middle);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_setting_pressed")) << "held";
    ui::release();
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));

    const QImage day = thumb();
    theme.setThemeStyle(EKOThemeManager::kNightStyle);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb"));
    EXPECT_NE(thumb(), day) << "the night picture";
    ui::screenshot("reader-slider-night");

    slider->setThumbImageName({});
    EXPECT_TRUE(thumb().isNull()) << "taken away at once";
    theme.setThemeStyle(0);
    EXPECT_EQ(thumb(), pictureOf("rd_bottom_progress_thumb")) << "and back with the next change";
}

} // namespace
} // namespace pelio
