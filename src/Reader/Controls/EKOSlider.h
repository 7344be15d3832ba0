#pragma once

#include "Platform/Ui/Slider.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A slider whose thumb and track follow the theme.
class EKOSlider : public Themed<Slider> {
public:
    EKOSlider(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, "EKOSlider", frame) {}

    void setThumbImageName(const QString& name) {
        m_thumbImageName = name;
        updateStyle();
    }

    void setTrackColorNames(const QString& minimumSide, const QString& maximumSide) {
        m_minimumColorName = minimumSide;
        m_maximumColorName = maximumSide;
        updateStyle();
    }

    void updateStyle() override {
        setThumbImage(themeImage(m_thumbImageName));
        if (!m_minimumColorName.isEmpty())
            setMinimumTrackColor(themeColor(m_minimumColorName));
        if (!m_maximumColorName.isEmpty())
            setMaximumTrackColor(themeColor(m_maximumColorName));
    }

private:
    QString m_thumbImageName;
    QString m_minimumColorName;
    QString m_maximumColorName;
};

} // namespace pelio
