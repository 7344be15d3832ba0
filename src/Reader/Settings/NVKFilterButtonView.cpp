#include "Reader/Settings/NVKFilterButtonView.h"

#include "Platform/System/Resources.h"
#include "Reader/Controls/PanelParts.h"

namespace pelio {
namespace {

constexpr QSizeF kButtonSize(50, 26);
constexpr double kButtonPitch = 60;

} // namespace

NVKFilterButtonView::NVKFilterButtonView(const QRectF& frame, const EKOThemeManager& theme, const QString& titleKey,
                                         const QStringList& choiceKeys, int selected,
                                         std::function<void(int index)> chosen)
    : View(frame) {
    const PanelParts parts(*this, theme);
    const double buttonsLeft = width() - 5 - kButtonPitch * choiceKeys.size();
    parts.addLabel({15, 0, buttonsLeft - 25, height()}, "MoreSettingsLabel", 16, localized(titleKey));

    for (int index = 0; index < choiceKeys.size(); ++index) {
        const QPointF origin(buttonsLeft + kButtonPitch * index, (height() - kButtonSize.height()) / 2);
        EKOButton* button = parts.addPillButton({origin, kButtonSize}, choiceKeys[index], choiceKeys[index], [=, this] {
            chosen(index);
            select(index);
        });
        button->setTitleColorName("FilterTitleNormal");
        button->setTitleColorName("FilterTitleSelected", ControlState::Selected);
        button->setBackgroundImageWithColorName("FilterBackgroundNormal");
        button->setBackgroundImageWithColorName("FilterBackgroundSelected", ControlState::Selected);
        m_buttons.append(button);
    }
    select(selected);
}

void NVKFilterButtonView::select(int index) {
    for (EKOButton* button : m_buttons)
        button->setSelected(button == m_buttons[index]);
}

} // namespace pelio
