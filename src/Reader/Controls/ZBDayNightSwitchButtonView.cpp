/*
 * Shows a button that flips the theme between night and a day style. A tap is reported, the target
 * style is chosen, and the view sinks and rises in two animations. The theme changes between them,
 * and the night-mode observer then swaps the picture through updateStyle.
 */
#include "Reader/Controls/ZBDayNightSwitchButtonView.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Button.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {
namespace {

constexpr Timing kHalfWay{.duration = 600ms, .allowsTouches = true};
// From its place above the bottom panel to just below the screen.
constexpr double kSinkDistance = 163;
constexpr int kPlainDayStyle = 5;
constexpr int kSwitchEvent = 30009;

} // namespace

ZBDayNightSwitchButtonView::ZBDayNightSwitchButtonView(const QRectF& frame, EKOThemeManager& theme)
    : View(frame), m_theme(theme), m_switchButton(add<Button>(bounds())) {
    setClipsToBounds(true);
    m_switchButton->setName("reader.dayNight");
    m_switchButton->setDimsWhenHighlighted(false);
    m_switchButton->setDimsWhenDisabled(false);
    m_switchButton->onClick([this] { switchBtnClick(); });

    theme.observe(ObserveMode::Night, this, [this] { updateStyle(); });
    // The observer reports later changes; this call sets the first picture.
    updateStyle();
}

void ZBDayNightSwitchButtonView::updateStyle() {
    const char* name = m_theme.isNightMode() ? "rd_switch_day" : "rd_switch_night";
    m_switchButton->setImage(m_theme.imageWithName(name, ObserveMode::None));
}

void ZBDayNightSwitchButtonView::switchBtnClick() {
    reportClick(kSwitchEvent, Stat::Click_Reader_SwitchNightMode, Stat::PageView_Reader);

    const int lastDayStyle = m_theme.getLastDayThemeStyle();
    // If no day style is remembered, style 5 takes its place.
    const int dayStyle = lastDayStyle == EKOThemeManager::kNoStyle ? kPlainDayStyle : lastDayStyle;
    doAnimation(m_theme.isNightMode() ? dayStyle : EKOThemeManager::kNightStyle);
}

void ZBDayNightSwitchButtonView::doAnimation(int targetStyle) {
    const auto sink = [this] {
        setTransform(Transform::translated(0, kSinkDistance));
        setAlpha(0);
    };
    const auto rise = [this] {
        setTransform({});
        setAlpha(1);
    };

    // Disabled on the way down, so a second tap cannot start another switch before this one has
    // set its style. It works again before the view rises.
    m_switchButton->setEnabled(false);
    animate(kHalfWay, sink, this, [this, targetStyle, rise](bool) {
        m_switchButton->setEnabled(true);
        // Set once the view has faded to alpha 0, so the new picture is not seen replacing the old
        // one.
        m_theme.setThemeStyle(targetStyle);
        animate(kHalfWay, rise);
    });
}

} // namespace pelio
