#pragma once

#include "Reader/Controls/EKOPureColorView.h"

namespace pelio {

// A separator whose colour follows the theme.
class EKOLineView : public EKOPureColorView {
public:
    EKOLineView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : EKOPureColorView(theme, mode, frame) {}

    void setLineColorName(const QString& name) { setViewColorName(name); }
};

} // namespace pelio
