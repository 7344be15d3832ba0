/*
 * Lays out the brightness row and keeps the slider, the system button and the screen in step. The
 * slider and the button both go through setBrightness, which changes the screen and then refreshes
 * the controls. The system value is loaded at each appearance, before the controls are first
 * compared with it.
 */
#include "Reader/Settings/NVKBrightnessPanelViewController.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "Reader/Controls/PanelParts.h"

#include <cmath>

namespace pelio {
namespace {

constexpr double kHeight = 80;
// Compared in single precision: a slider a hair off the saved value still counts as on it.
constexpr float kNoticeableDifference = 0.01F;
constexpr double kTitleLeft = 15;
constexpr double kTitleWidth = 32;
constexpr double kTitleGap = 2;

} // namespace

NVKBrightnessPanelViewController::NVKBrightnessPanelViewController(const EKOThemeManager& theme)
    : SheetViewController("brightness", kHeight) {
    const double width = sheet()->width();
    const PanelParts parts(*sheet(), theme);
    parts.addSheetBackground();
    // The title takes what its word needs, and the slider starts after it.
    EKOLabel* title = parts.addRowTitle({kTitleLeft, 37, kTitleWidth, 12}, "StringReadPageSettingBrightness");
    // The width is rounded up so that the word is not cut, and never falls below 32. A word 40.3
    // wide gets 41, and the slider then starts at 15 + 41 + 2 = 58.
    title->setWidth(std::max(kTitleWidth, std::ceil(title->sizeThatFits({width, 12}).width())));
    const double sliderLeft = title->frame().right() + kTitleGap;
    // The slider ends 79 from the right edge, 10 short of the system button, so a longer title
    // shortens it.
    m_slider = parts.addSlider({sliderLeft, 32, width - 79 - sliderLeft, 23}, "brightness.slider", "BrightnessMin",
                               "BrightnessMax");
    m_slider->setTouchMargins({0, 10, 0, 10});
    connect(m_slider, &Slider::valueChanged, this, [this](double value) { setBrightness(value); });

    // The system value is read at the tap, not when the button is built, as it is not loaded until
    // the panel appears.
    m_systemButton = parts.addPillButton({width - 69, 30.5, 54, 26}, "brightness.system", "StringReadPageSettingSystem",
                                         [this] { setBrightness(m_systemBrightness); });
}

void NVKBrightnessPanelViewController::viewWillAppear(bool animated) {
    SheetViewController::viewWillAppear(animated);
    // Has to be set before the slider, whose update compares against it. A setting that is missing
    // reads as 0.
    m_systemBrightness = PLVAppSettings::sharedInstance().readAppSettingsValueWithKey("systembrightness").toDouble();
    setBrightSliderValue(Screen::sharedInstance().brightness());
}

void NVKBrightnessPanelViewController::setBrightness(double brightness) {
    Screen::sharedInstance().setBrightness(brightness);
    setBrightSliderValue(brightness);
}

void NVKBrightnessPanelViewController::setBrightSliderValue(double brightness) {
    m_slider->setValue(brightness);
    // The button is usable when it would make a visible change: with 0.50 saved, 0.505 leaves it
    // unusable and 0.52 makes it usable.
    PanelParts::setUsable(*m_systemButton, std::abs(static_cast<float>(m_systemBrightness) -
                                                    static_cast<float>(brightness)) >= kNoticeableDifference);
}

} // namespace pelio
