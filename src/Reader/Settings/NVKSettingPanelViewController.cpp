/*
 * Builds the settings panel from three parts, the size row, the quick themes and the fonts bar,
 * and manages the font size. The size buttons all go through changeFontSize, which checks, stores,
 * shows and then reports a size. The size shown is kept in m_fontSize, from which the plus and
 * minus buttons work out the next one. The themes are left to their buttons, and the other two
 * actions go straight to the owner.
 */
#include "Reader/Settings/NVKSettingPanelViewController.h"

#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Utilities/Text.h"
#include "Content/ReaderData/EKOReadConfig.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Reader/Controls/PanelParts.h"
#include "Reader/Controls/ZBTilingPatternView.h"
#include "Reader/Settings/NVKThemeButton.h"

namespace pelio {
namespace {

constexpr double kHeight = 181;
constexpr double kFontsBarHeight = 44;
constexpr double kControlsLeft = 59;

constexpr int kSmallestSize = 12;
constexpr int kLargestSize = 30;
constexpr int kSizeStep = 2;
constexpr int kQuickStyleCount = 4;

// The levels are the even sizes from 12 to 30: 14 is one, 15 and 32 are not.
bool isSizeLevel(int size) {
    return size >= kSmallestSize && size <= kLargestSize && (size - kSmallestSize) % kSizeStep == 0;
}

void storeFontSize(int size) {
    // Saved as text, because loadFontSize accepts nothing else as a stored size.
    PLVAppSettings::sharedInstance().saveAppSettingWithKey(EKOReadConfig::kFontSizeSetting, QString::number(size));
}

} // namespace

NVKSettingPanelViewController::NVKSettingPanelViewController(EKOThemeManager& theme, Actions actions)
    : SheetViewController("settings", kHeight), m_actions(std::move(actions)) {
    const PanelParts parts(*sheet(), theme);
    parts.addSheetBackground();
    addFontSizeRow(parts);
    addThemeRow(parts, theme);
    addFontsBar(parts, theme);
    // Comes last, as it fills the label and sets the buttons that addFontSizeRow creates. The rows
    // in turn need m_actions, which is set before the body runs.
    loadFontSize();
}

void NVKSettingPanelViewController::addFontSizeRow(const PanelParts& parts) {
    const double width = sheet()->width();
    parts.addRowTitle({15, 32, 40, 14}, "StringReadPageSettingFontSize");

    // The size is read at the tap, so one handler serves all levels. The button has a picture in
    // place of a title.
    m_minusButton = parts.addPillButton({kControlsLeft, 25, 54, 26}, "settings.smaller", {},
                                        [this] { changeFontSize(m_fontSize - kSizeStep); });
    m_minusButton->setImageName("rd_setting_font_minus_normal");
    m_plusButton = parts.addPillButton({width - 133, 25, 54, 26}, "settings.larger", {},
                                       [this] { changeFontSize(m_fontSize + kSizeStep); });
    m_plusButton->setImageName("rd_setting_font_plus_normal");

    // Keeps the number midway between the two buttons at any width. At 320 they leave 113 to 187
    // free, and the label takes 125 to 175, with 12 on either side.
    m_fontSizeLabel = parts.addLabel({(width - 296) / 2 + 113, 30, 50, 18}, "SettingPanelFontSize", 18);
    m_fontSizeLabel->setName("settings.size");
    m_fontSizeLabel->setFont(namedFont("HelveticaNeue-Light", 18));
    m_fontSizeLabel->setAlignment(Qt::AlignHCenter);

    m_defaultButton = parts.addPillButton({width - 69, 25, 54, 26}, "settings.default", "StringReadPageSettingDefault",
                                          [this] { changeFontSize(EKOReadConfig::kDefaultFontSize); });
}

void NVKSettingPanelViewController::addThemeRow(const PanelParts& parts, EKOThemeManager& theme) {
    const double width = sheet()->width();
    parts.addRowTitle({15, 90, 40, 14}, "StringReadPageSettingBackground");

    // 278 is the 59 on the left, four buttons of 35, and 79 on the right. At a width of 320 the
    // gap is 42 / 3 = 14, and the last button ends at 241, 10 before the one for more colours.
    const double gap = (width - 278) / (kQuickStyleCount - 1);
    // These are the style numbers 0 to 3 themselves, not positions in kDayStyles.
    for (int style = 0; style < kQuickStyleCount; ++style)
        sheet()->add<NVKThemeButton>(theme, style,
                                     QPointF(kControlsLeft + style * (gap + NVKThemeButton::kSize), 78.5));

    parts.addPillButton({width - 69, 83, 54, 26}, "settings.colors", "StringReadPageSettingMore",
                        m_actions.moreThemesButtonClick);
}

void NVKSettingPanelViewController::addFontsBar(const PanelParts& parts, const EKOThemeManager& theme) {
    const QRectF bar(0, kHeight - kFontsBarHeight, sheet()->width(), kFontsBarHeight);
    // A strip 5 high that ends where the bar begins, at 181 - 44 = 137.
    sheet()->add<ZBTilingPatternView>(theme, QRectF(0, bar.top() - 5, bar.width(), 5))->setAlpha(0.6);

    EKOButton* fonts = parts.addButton(bar, "settings.fonts", m_actions.fontsSettingButtonClick);
    fonts->setTitle(localized("StringReadPageSettingFontSetting"));
    fonts->setTitleColorName("SettingPanelTitle");
    fonts->setFont(appFont(14));
}

void NVKSettingPanelViewController::loadFontSize() {
    // Only a text counts; anything else shows the default and is left as it is.
    const QVariant stored =
        PLVAppSettings::sharedInstance().readAppSettingsValueWithKey(EKOReadConfig::kFontSizeSetting);
    const bool isText = stored.typeId() == QMetaType::QString && !stored.toString().isEmpty();
    int size = isText ? static_cast<int>(integerValue(stored.toString())) : EKOReadConfig::kDefaultFontSize;
    // A stored text that is no level becomes the smallest size, not the nearest: both "15" and
    // "40" give 12. The correction is saved, but fontSizeChanged is not called for it.
    if (!isSizeLevel(size)) {
        size = kSmallestSize;
        storeFontSize(size);
    }
    showFontSize(size);
}

void NVKSettingPanelViewController::viewWillAppear(bool animated) {
    SheetViewController::viewWillAppear(animated);
    for (EKOButton* button : {m_minusButton, m_plusButton, m_defaultButton})
        button->setEnabled(true);
}

// Past the smallest or the largest size, or to the size already shown, nothing happens.
void NVKSettingPanelViewController::changeFontSize(int size) {
    // At 12 the minus button asks for 10 and is refused here, so the limits hold even while the
    // buttons take taps.
    if (!isSizeLevel(size) || size == m_fontSize)
        return;
    storeFontSize(size);
    showFontSize(size);
    m_actions.fontSizeChanged(size);
}

void NVKSettingPanelViewController::showFontSize(int size) {
    // Set before the owner is told, so the next tap counts from the new size.
    m_fontSize = size;
    m_fontSizeLabel->setText(QString::number(size));
    PanelParts::setUsable(*m_minusButton, size > kSmallestSize);
    PanelParts::setUsable(*m_plusButton, size < kLargestSize);
    // The default button is dimmed while its size is the one shown.
    PanelParts::setUsable(*m_defaultButton, size != EKOReadConfig::kDefaultFontSize);
}

} // namespace pelio
