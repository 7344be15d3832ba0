#pragma once

#include "Platform/Ui/Slider.h"
#include "Reader/Controls/Themed.h"

#include <map>

namespace pelio {

// A slider whose thumb and track follow the theme. The thumb has a picture name for each state that was given one.
class EKOSlider : public Themed<Slider> {
public:
    EKOSlider(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {}) : Themed(theme, mode, frame) {}

    // An empty name takes the state's picture away at once, but keeps the name stored before: that one comes back
    // with the next change of theme.
    void setThumbImageName(const QString& name, ControlState state = ControlState::Normal) {
        if (!name.isEmpty())
            m_thumbImageNames[state] = name;
        setThumbImage(themeImage(name), state);
    }

    void setTrackColorNames(const QString& minimumSide, const QString& maximumSide) {
        m_minimumColorName = minimumSide;
        m_maximumColorName = maximumSide;
        applyTrackColors();
    }

    void updateStyle() override {
        for (const auto& [state, name] : m_thumbImageNames)
            setThumbImage(themeImage(name), state);
        applyTrackColors();
    }

protected:
    // The thumb's picture keeps this much clear room around its knob, which makes it easier to take: the picture goes
    // that far past either end of the track, so that the knob itself runs from end to end, and only the knob counts as
    // the thumb.
    static constexpr double kThumbReach = 10;

    QRectF thumbRect(const QRectF& track, double value, QSizeF thumb) const override {
        const QRectF placed = Slider::thumbRect(track.adjusted(-kThumbReach, 0, kThumbReach, 0), value, thumb);
        return placed.adjusted(kThumbReach, kThumbReach, -kThumbReach, -kThumbReach);
    }

private:
    // A side without a colour name keeps the track it has.
    void applyTrackColors() {
        if (!m_minimumColorName.isEmpty())
            setMinimumTrackColor(themeColor(m_minimumColorName));
        if (!m_maximumColorName.isEmpty())
            setMaximumTrackColor(themeColor(m_maximumColorName));
    }

    std::map<ControlState, QString> m_thumbImageNames;
    QString m_minimumColorName;
    QString m_maximumColorName;
};

} // namespace pelio
