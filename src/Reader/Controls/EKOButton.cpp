#include "Reader/Controls/EKOButton.h"

namespace pelio {

EKOButton::EKOButton(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame)
    : Themed(theme, mode, frame) {}

void EKOButton::setTitleColorName(const QString& name, ControlState state) {
    setThemedName({Aspect::TitleColor, state}, name);
}

void EKOButton::setImageName(const QString& name, ControlState state) {
    setThemedName({Aspect::Image, state}, name);
}

void EKOButton::setBackgroundImageName(const QString& name, ControlState state) {
    setThemedName({Aspect::BackgroundImage, state}, name);
}

void EKOButton::setBackgroundImageWithColorName(const QString& name, ControlState state) {
    setThemedName({Aspect::BackgroundColor, state}, name);
}

void EKOButton::setBorderColorName(const QString& name) {
    setThemedName({Aspect::BorderColor, ControlState::Normal}, name);
}

void EKOButton::setThemedName(Key key, const QString& name) {
    if (name.isEmpty()) {
        m_names.erase(key);
        return;
    }
    m_names[key] = name;
    apply(key, name);
}

void EKOButton::updateStyle() {
    for (const auto& [key, name] : m_names)
        apply(key, name);
}

void EKOButton::apply(Key key, const QString& name) {
    const auto [aspect, state] = key;
    switch (aspect) {
    case Aspect::TitleColor:
        setTitleColor(themeColor(name), state);
        break;
    case Aspect::Image:
        setImage(themeImage(name), state);
        break;
    case Aspect::BackgroundImage:
        setBackgroundImage(themeImage(name), state);
        break;
    case Aspect::BackgroundColor:
        // Drawn at the size the button has now; the background view stretches it if the button grows later.
        setBackgroundImage(imageWithColor(themeColor(name), size().isEmpty() ? QSizeF(1, 1) : size()), state);
        break;
    case Aspect::BorderColor:
        setBorderColor(themeColor(name));
        break;
    }
}

} // namespace pelio
