#pragma once

#include "Platform/Ui/View.h"

namespace pelio {

class EKOThemeManager;

// The paper of the current page style. It fades over to a new style and takes no touches.
class ZBTilingPatternView : public View {
public:
    explicit ZBTilingPatternView(const EKOThemeManager& theme, const QRectF& frame = {});

private:
    QImage pattern() const;
    void fadeToNewStyle();

    const EKOThemeManager& m_theme;
};

} // namespace pelio
