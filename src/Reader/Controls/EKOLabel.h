/*
 * Keeps a colour name and looks it up again on every theme change, so callers name the text colour
 * once.
 */
#pragma once

#include "Platform/Ui/Label.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A label whose text colour follows the theme.
class EKOLabel : public Themed<Label> {
public:
    EKOLabel(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {}) : Themed(theme, mode, frame) {}

    void setTextColorName(const QString& name) {
        m_colorName = name;
        updateStyle();
    }

    void updateStyle() override {
        // An empty name leaves the text in its present colour.
        if (!m_colorName.isEmpty())
            setTextColor(themeColor(m_colorName));
    }

private:
    QString m_colorName;
};

} // namespace pelio
