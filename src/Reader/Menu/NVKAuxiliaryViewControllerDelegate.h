#pragma once

namespace pelio {

// Hears the controls of the menu overlay, which decides nothing itself. A control whose operation is not overridden
// does nothing.
class NVKAuxiliaryViewControllerDelegate {
public:
    virtual ~NVKAuxiliaryViewControllerDelegate() = default;

    virtual void performActionForGobackButton() {}
    virtual void performActionForRightTopButton() {}
    virtual void performActionForCatalogButton() {}
    virtual void performActionForSettingButton() {}
    virtual void performActionForBrightnessButton() {}
    virtual void performActionForMoreButton() {}

    virtual void performActionForLastChapterButton() {}
    virtual void performActionForNextChapterButton() {}
    virtual void performActionForprogressChapterReturnButton() {}
    virtual void performActionForReadingProgressSliderTouchDown() {}
    virtual void performActionForReadingProgressSliderChanged(double /*value*/) {}
    virtual void performActionForReadingProgressSliderTouchUpInside() {}
    // The finger was lifted away from the slider, or the touch was taken from it.
    virtual void performActionForReadingProgressSliderTouchOutside() {}

    virtual bool shouldShowSettingNewIcon() { return false; }
};

} // namespace pelio
