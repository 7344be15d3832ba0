#pragma once

namespace pelio {

// Hears the controls of the menu overlay, which decides nothing itself.
class NVKAuxiliaryViewControllerDelegate {
public:
    virtual ~NVKAuxiliaryViewControllerDelegate() = default;

    virtual void performActionForGobackButton() = 0;
    virtual void performActionForRightTopButton() = 0;
    virtual void performActionForCatalogButton() = 0;
    virtual void performActionForSettingButton() = 0;
    virtual void performActionForBrightnessButton() = 0;
    virtual void performActionForMoreButton() = 0;

    virtual void performActionForLastChapterButton() = 0;
    virtual void performActionForNextChapterButton() = 0;
    virtual void performActionForprogressChapterReturnButton() = 0;
    virtual void performActionForReadingProgressSliderTouchDown() = 0;
    virtual void performActionForReadingProgressSliderChanged(double value) = 0;
    // Inside the slider or outside it.
    virtual void performActionForReadingProgressSliderTouchUp() = 0;

    virtual bool shouldShowSettingNewIcon() { return false; }
};

} // namespace pelio
