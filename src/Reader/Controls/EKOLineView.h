#pragma once

#include "Platform/Ui/View.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A separator whose colour follows the theme.
class EKOLineView : public Themed<View> {
public:
    EKOLineView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, "EKOLineView", frame) {}

    void setLineColorName(const QString& name) {
        m_colorName = name;
        updateStyle();
    }

    void updateStyle() override {
        if (!m_colorName.isEmpty())
            setBackgroundColor(themeColor(m_colorName));
    }

private:
    QString m_colorName;
};

} // namespace pelio
