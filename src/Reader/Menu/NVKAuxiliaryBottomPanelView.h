#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOImageView;
class EKOSlider;
class EKOThemeManager;
class NVKAuxiliaryViewControllerDelegate;

// The overlay's bottom bar: the chapter slider between its two buttons, over settings, catalogue, brightness and more.
class NVKAuxiliaryBottomPanelView : public View {
public:
    NVKAuxiliaryBottomPanelView(const QRectF& frame, const EKOThemeManager& theme,
                                NVKAuxiliaryViewControllerDelegate& delegate);

    // From 0 to 1. The delegate is not told.
    void setProgressBarValue(double value);
    void setShowsSettingNewIcon(bool shows);

private:
    void addCaptionedButtons(const EKOThemeManager& theme, NVKAuxiliaryViewControllerDelegate& delegate);
    void addChapterControls(const EKOThemeManager& theme, NVKAuxiliaryViewControllerDelegate& delegate);

    EKOSlider* m_progressSlider = nullptr;
    EKOImageView* m_settingRedIcon;
};

} // namespace pelio
