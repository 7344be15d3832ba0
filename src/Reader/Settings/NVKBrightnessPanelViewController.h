#pragma once

#include "Reader/Settings/SheetViewController.h"

namespace pelio {

class EKOButton;
class EKOSlider;
class EKOThemeManager;

// The brightness panel: a slider for the screen, and a button that brings back the brightness from before the book
// was opened.
class NVKBrightnessPanelViewController : public SheetViewController {
public:
    explicit NVKBrightnessPanelViewController(const EKOThemeManager& theme);

protected:
    void viewWillAppear(bool animated) override;

private:
    void setBrightness(double brightness);
    void setBrightSliderValue(double brightness);

    EKOSlider* m_slider;
    EKOButton* m_systemButton;
    double m_systemBrightness = 0;
};

} // namespace pelio
