#pragma once

#include "Reader/Settings/SheetViewController.h"

namespace pelio {

class EKOButton;
class EKOLabel;
class EKOThemeManager;
class PanelParts;

// The settings panel: the font size, four quick themes, and the ways to all colours and to the fonts.
class NVKSettingPanelViewController : public SheetViewController {
public:
    struct Actions {
        std::function<void(int size)> fontSizeChanged; // it has been stored already
        std::function<void()> moreThemesButtonClick;
        std::function<void()> fontsSettingButtonClick;
    };

    NVKSettingPanelViewController(EKOThemeManager& theme, Actions actions);

protected:
    // Each appearance lets the size buttons take taps again, dimmed or not; one at its limit still changes nothing.
    void viewWillAppear(bool animated) override;

private:
    void addFontSizeRow(const PanelParts& parts);
    void addThemeRow(const PanelParts& parts, EKOThemeManager& theme);
    void addFontsBar(const PanelParts& parts, const EKOThemeManager& theme);

    void loadFontSize();
    void changeFontSize(int size);
    void showFontSize(int size);

    Actions m_actions;
    int m_fontSize = 0;
    EKOLabel* m_fontSizeLabel = nullptr;
    EKOButton* m_minusButton = nullptr;
    EKOButton* m_plusButton = nullptr;
    EKOButton* m_defaultButton = nullptr;
};

} // namespace pelio
