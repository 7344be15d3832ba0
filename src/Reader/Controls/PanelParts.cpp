/*
 * Builds panel pieces as children of one parent view, sets them up and mostly hands back the
 * pointer, so that callers can adjust them further. The themed pieces are created with night-mode
 * observation and given colour or picture names, which they resolve again themselves. Image and
 * pill buttons start from the plain button, and row titles from the plain label, so a change to
 * those reaches them too.
 */
#include "Reader/Controls/PanelParts.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"

namespace pelio {
namespace {

constexpr double kSheetTop = 2;
constexpr double kSmallFontSize = 12;

} // namespace

EKOPureColorView* PanelParts::addSurface(const QRectF& frame, const QString& colorName) const {
    auto* surface = m_parent.add<EKOPureColorView>(m_theme, ObserveMode::Night, frame);
    surface->setViewColorName(colorName);
    return surface;
}

ImageView* PanelParts::addShadow(double top, ShadowSide side) const {
    // A plain image view that gets its picture once: unlike the themed pieces, it does not look it
    // up again when the theme changes.
    auto* shadow = m_parent.add<ImageView>(QRectF(0, top, m_parent.width(), kShadowHeight),
                                           m_theme.imageWithName("rd_tabbar_shadow", ObserveMode::None));
    // Mirrored top to bottom, so one picture serves both sides of an edge.
    if (side == ShadowSide::Below)
        shadow->setScale(1, -1);
    return shadow;
}

// The surface starts 2 below the parent's top and the shadow ends there, so it begins at 2 - 10 =
// -8. A parent that clips to its bounds would cut off those upper 8.
void PanelParts::addSheetBackground() const {
    addSurface({0, kSheetTop, m_parent.width(), m_parent.height() - kSheetTop});
    addShadow(kSheetTop - kShadowHeight, ShadowSide::Above);
}

EKOLabel* PanelParts::addLabel(const QRectF& frame, const QString& colorName, double fontSize,
                               const QString& text) const {
    auto* label = m_parent.add<EKOLabel>(m_theme, ObserveMode::Night, frame);
    label->setTextColorName(colorName);
    label->setFont(appFont(fontSize));
    label->setText(text);
    return label;
}

EKOLabel* PanelParts::addRowTitle(const QRectF& frame, const QString& textKey) const {
    return addLabel(frame, "SettingPanelLabel", kSmallFontSize, localized(textKey));
}

EKOButton* PanelParts::addButton(const QRectF& frame, const QString& name, std::function<void()> action) const {
    auto* button = m_parent.add<EKOButton>(m_theme, ObserveMode::Night, frame);
    button->setName(name);
    button->onClick(std::move(action));
    return button;
}

EKOButton* PanelParts::addImageButton(const QRectF& frame, const QString& name, const QString& imageName,
                                      std::function<void()> action) const {
    EKOButton* button = addButton(frame, name, std::move(action));
    button->setImageName(imageName);
    return button;
}

EKOButton* PanelParts::addPillButton(const QRectF& frame, const QString& name, const QString& textKey,
                                     std::function<void()> action) const {
    EKOButton* button = addButton(frame, name, std::move(action));
    // The colour is drawn as a picture of the button's current size, which is why the frame is
    // given at creation.
    button->setBackgroundImageWithColorName("SettingPanelBackground");
    button->setCornerRadius(kCornerRadius);
    button->setClipsToBounds(true);
    // The dimmed look comes from setUsable, which sets the alphas itself.
    button->setDimsWhenDisabled(false);
    button->setTouchMargins({5, 9, 5, 9});
    if (!textKey.isEmpty()) {
        button->setTitle(localized(textKey));
        button->setTitleColorName("SettingPanelTitle");
        button->setFont(appFont(kSmallFontSize));
    }
    return button;
}

EKOSlider* PanelParts::addSlider(const QRectF& frame, const QString& name, const QString& minimumColorName,
                                 const QString& maximumColorName) const {
    auto* slider = m_parent.add<EKOSlider>(m_theme, ObserveMode::Night, frame);
    slider->setName(name);
    slider->setThumbImageName("rd_bottom_progress_thumb");
    slider->setTrackColorNames(minimumColorName, maximumColorName);
    return slider;
}

// Sets both alphas in either direction, so it can be called repeatedly as the state changes.
void PanelParts::setUsable(Button& button, bool usable) {
    button.setEnabled(usable);
    button.setAlpha(usable ? 1 : 0.5);
    button.titleLabel()->setAlpha(usable ? 1 : 0.6);
}

} // namespace pelio
