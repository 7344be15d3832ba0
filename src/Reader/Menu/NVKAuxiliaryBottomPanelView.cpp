/*
 * Builds the menu's bottom bar: four captioned buttons along the bottom edge, and above them the
 * chapter slider between its previous and next buttons. Taps and slider events go straight to the
 * delegate, which does the work; the panel holds no reading state. Values come the other way
 * through two setters, for the slider's position and the mark on the settings button. The delegate
 * is captured by reference, so it must outlive the panel.
 */
#include "Reader/Menu/NVKAuxiliaryBottomPanelView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Reader/Controls/EKOImageView.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Menu/NVKAuxiliaryViewControllerDelegate.h"

namespace pelio {
namespace {

constexpr double kSideMargin = 18;
constexpr double kButtonSize = 44;
constexpr double kButtonRowRise = 46;
constexpr double kIconSize = 22;

} // namespace

NVKAuxiliaryBottomPanelView::NVKAuxiliaryBottomPanelView(const QRectF& frame, const EKOThemeManager& theme,
                                                         NVKAuxiliaryViewControllerDelegate& delegate)
    : View(frame) {
    setAutoresizing(Flexible::Width | Flexible::TopMargin);
    const PanelParts parts(*this, theme);
    parts.addSurface(bounds())->setAutoresizing(Flexible::Width);
    parts.addShadow(-PanelParts::kShadowHeight, PanelParts::ShadowSide::Above);
    addCaptionedButtons(theme, delegate);
    addChapterControls(theme, delegate);

    // Added after the buttons because it lies on the first of them: that one spans x 18 to 62, the
    // mark 47 to 57, both from the same top.
    m_settingRedIcon = add<EKOImageView>(theme, ObserveMode::Night, QRectF(47, height() - kButtonRowRise, 10, 10));
    m_settingRedIcon->updateImageName("rd_icon_new");
}

void NVKAuxiliaryBottomPanelView::addCaptionedButtons(const EKOThemeManager& theme,
                                                      NVKAuxiliaryViewControllerDelegate& delegate) {
    using Delegate = NVKAuxiliaryViewControllerDelegate;
    struct Entry {
        QString name;
        const char* textKey;
        void (Delegate::*action)();
    };
    const QList<Entry> entries{
        {"setting", "StringReadPageSettingSettings", &Delegate::performActionForSettingButton},
        {"catalog", "StringReadPageSettingCatalog", &Delegate::performActionForCatalogButton},
        {"brightness", "StringReadPageSettingBrightness", &Delegate::performActionForBrightnessButton},
        {"more", "StringReadPageSettingMore", &Delegate::performActionForMoreButton},
    };

    // The side margins and the buttons are taken off the width, and the rest is shared by the
    // three gaps. At a width of 375 that is (375 - 36 - 176) / 3 = 54.33, rounded to 54, so the
    // buttons start at 18, 116, 214 and 312.
    const double gap = std::round((width() - 2 * kSideMargin - entries.size() * kButtonSize) / (entries.size() - 1));
    QRectF frame(kSideMargin, height() - kButtonRowRise, kButtonSize, kButtonSize);
    for (const Entry& entry : entries) {
        auto* button = add<EKOButton>(theme, localized(entry.textKey), "rd_bottom_" + entry.name, frame);
        button->setTouchMargins({12, 4, 12, 2});
        button->setName("menu." + entry.name);
        // The member pointer is captured by value, since the entry is gone once this method
        // returns.
        button->onClick([&delegate, action = entry.action] { (delegate.*action)(); });
        frame.translate(kButtonSize + gap, 0);
    }
}

void NVKAuxiliaryBottomPanelView::addChapterControls(const EKOThemeManager& theme,
                                                     NVKAuxiliaryViewControllerDelegate& delegate) {
    // The previous button spans 15 to 37, so these margins take it from 0 to 52, still 5 short of
    // the slider at 57. The next button mirrors this at the right edge.
    constexpr QMarginsF kFingerRoom(15, 15, 15, 11);
    const PanelParts parts(*this, theme);

    EKOButton* previous =
        parts.addImageButton({15, 15, kIconSize, kIconSize}, "menu.previousChapter", "rd_bottom_lastchapter",
                             [&delegate] { delegate.performActionForLastChapterButton(); });
    previous->setTouchMargins(kFingerRoom);
    previous->setAutoresizing(Flexible::LeftMargin);
    EKOButton* next =
        parts.addImageButton({width() - 37, 15, kIconSize, kIconSize}, "menu.nextChapter", "rd_bottom_nextchapter",
                             [&delegate] { delegate.performActionForNextChapterButton(); });
    next->setTouchMargins(kFingerRoom);
    next->setAutoresizing(Flexible::LeftMargin);

    m_progressSlider = parts.addSlider({57, 4, width() - 114, 44}, "menu.slider", "ReadProgressMin", "ReadProgressMax");
    m_progressSlider->setAutoresizing(Flexible::Width);
    connect(m_progressSlider, &Slider::touchDown, this,
            [&delegate] { delegate.performActionForReadingProgressSliderTouchDown(); });
    connect(m_progressSlider, &Slider::valueChanged, this,
            [&delegate](double value) { delegate.performActionForReadingProgressSliderChanged(value); });
    connect(m_progressSlider, &Slider::clicked, this,
            [&delegate] { delegate.performActionForReadingProgressSliderTouchUpInside(); });
    // A finger lifted outside and a cancelled touch are reported alike, so the delegate can tell
    // both from a touch that ended on the slider.
    for (const auto signal : {&Slider::touchUpOutside, &Slider::touchWasCancelled})
        connect(m_progressSlider, signal, this,
                [&delegate] { delegate.performActionForReadingProgressSliderTouchOutside(); });
}

void NVKAuxiliaryBottomPanelView::setProgressBarValue(double value) {
    m_progressSlider->setValue(value);
}

void NVKAuxiliaryBottomPanelView::setShowsSettingNewIcon(bool shows) {
    m_settingRedIcon->setHidden(!shows);
}

} // namespace pelio
