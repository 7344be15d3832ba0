/*
 * Builds a titled row of choice buttons and keeps the selection among them. A tap first tells the
 * owner the index and then moves the selection. The view stores no index of its own; the buttons'
 * selected states are the record.
 */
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
    // A button takes 50 and a gap of 10, so the row ends 15 from the right edge. With a width of
    // 320 and two choices the buttons start at 195 and 255, and the title gets 170, ending 10
    // before them.
    const double buttonsLeft = width() - 5 - kButtonPitch * choiceKeys.size();
    parts.addLabel({15, 0, buttonsLeft - 25, height()}, "MoreSettingsLabel", 16, localized(titleKey));

    for (int index = 0; index < choiceKeys.size(); ++index) {
        const QPointF origin(buttonsLeft + kButtonPitch * index, (height() - kButtonSize.height()) / 2);
        // The index and the callback are copied into the handler, as both are gone by the time of
        // a tap.
        EKOButton* button = parts.addPillButton({origin, kButtonSize}, choiceKeys[index], choiceKeys[index], [=, this] {
            // The view is used again after the callback, so the callback must not delete it.
            chosen(index);
            select(index);
        });
        button->setTitleColorName("FilterTitleNormal");
        button->setTitleColorName("FilterTitleSelected", ControlState::Selected);
        // A press keeps the look of the state it starts from: the choice shows once it is made.
        button->setBackgroundImageWithColorName("FilterBackgroundNormal");
        button->setBackgroundImageWithColorName("FilterBackgroundNormal", ControlState::Highlighted);
        button->setBackgroundImageWithColorName("FilterBackgroundSelected", ControlState::Selected);
        button->setDimsWhenHighlighted(false);
        m_buttons.append(button);
    }
    // Has to follow the loop, as it walks the finished list of buttons.
    select(selected);
}

// An index without a button leaves none selected.
void NVKFilterButtonView::select(int index) {
    for (qsizetype tag = 0; tag < m_buttons.size(); ++tag)
        m_buttons[tag]->setSelected(tag == index);
}

} // namespace pelio
