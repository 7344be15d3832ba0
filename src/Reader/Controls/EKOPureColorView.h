/*
 * Fills its background with a named theme colour and keeps the name, so a theme change can look it
 * up again.
 */
#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A surface whose colour follows the theme.
class EKOPureColorView : public Themed<View> {
public:
    EKOPureColorView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, frame) {
        setClipsToBounds(true);
    }

    void setViewColorName(const QString& name) {
        m_colorName = name;
        updateStyle();
    }

    void updateStyle() override {
        // Without a name the background stays as it is.
        if (!m_colorName.isEmpty())
            setBackgroundColor(themeColor(m_colorName));
    }

private:
    QString m_colorName;
};

} // namespace pelio
