#include "Reader/Controls/EKOButton.h"

#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"

#include <algorithm>

namespace pelio {
namespace {

// The icon is lifted out of the caption's way, and the caption pulled under the icon.
constexpr QMarginsF kCaptionedImageInsets(11, -15, 11, 1);
constexpr QMarginsF kCaptionedTitleInsets(-11, 30, 11, 1);
constexpr double kCaptionFontSize = 9;
// Under the icon there is room for a caption of two Chinese characters only; every caption, as most English ones are
// longer, has the button's whole width and this much more on either side.
constexpr double kCaptionOverhang = 6;

} // namespace

EKOButton::EKOButton(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame)
    : Themed(theme, mode, frame) {}

EKOButton::EKOButton(const EKOThemeManager& theme, const QString& title, const QString& imageName, const QRectF& frame)
    : EKOButton(theme, ObserveMode::Night, frame) {
    setImageName(imageName + "_normal");
    setImageName(imageName + "_pressed", ControlState::Highlighted);
    setTitleColorName("AuxillaryTitle");
    setImageInsets(kCaptionedImageInsets);
    setTitle(title);
    setTitleInsets(kCaptionedTitleInsets);
    setFont(appFont(kCaptionFontSize));
    titleLabel()->setAlignment(Qt::AlignHCenter);
    m_isCaptioned = true;
}

// The icon and the caption each stand in the room that their own insets leave of the button, as if beside each other:
// beside the icon that room holds no caption, and the caption comes after an icon's width of its room.
QRectF EKOButton::imageRect() const {
    if (!m_isCaptioned)
        return Themed::imageRect();
    const QRectF room = QRectF(QPointF(), size()) - kCaptionedImageInsets;
    const QSizeF icon = pointSize(image(controlState()));
    const QSizeF caption = titleLabel()->sizeThatFits({kUnbounded, kUnbounded});
    const double besideIcon = std::clamp(room.width() - icon.width(), 0.0, caption.width());
    return {QPointF(room.x() + (room.width() - icon.width() - besideIcon) / 2,
                    room.y() + (room.height() - icon.height()) / 2),
            icon};
}

QRectF EKOButton::titleRect() const {
    if (!m_isCaptioned)
        return Themed::titleRect();
    const QRectF room = QRectF(QPointF(), size()) - kCaptionedTitleInsets;
    const double iconWidth = pointSize(image(controlState())).width();
    const double height = titleLabel()->sizeThatFits({kUnbounded, kUnbounded}).height();
    const double middle = room.x() + (room.width() + iconWidth) / 2;
    const double half = width() / 2 + kCaptionOverhang;
    return {middle - half, room.y() + (room.height() - height) / 2, 2 * half, height};
}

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
