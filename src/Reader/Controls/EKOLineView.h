#pragma once

#include "Reader/Controls/EKOPureColorView.h"

namespace pelio {

// A separator whose colour follows the theme, looked up among the separators' colours.
class EKOLineView : public EKOPureColorView {
public:
    EKOLineView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : EKOPureColorView(theme, mode, frame) {
        setThemeClassKey("EKOLineView");
    }

    void setLineColorName(const QString& name) { setViewColorName(name); }
};

} // namespace pelio
