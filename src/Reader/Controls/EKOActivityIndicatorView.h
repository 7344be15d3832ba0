#pragma once

#include "Platform/Ui/Spinner.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A turning wheel in the theme's colour, from the moment it is made.
class EKOActivityIndicatorView : public Themed<Spinner> {
public:
    static constexpr auto kColorName = "Indicator";

    EKOActivityIndicatorView(const EKOThemeManager& theme, ObserveMode mode, Style style = Style::Gray)
        : Themed(theme, mode, style) {
        updateStyle();
    }

    QColor color() const { return m_color; }

    void updateStyle() override {
        m_color = themeColor(kColorName);
        setColor(m_color);
    }

private:
    QColor m_color;
};

} // namespace pelio
