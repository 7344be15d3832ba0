#pragma once

#include "Platform/Ui/ImageView.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A picture that follows the theme. One that stretches has its caps in its picture table.
class EKOImageView : public Themed<ImageView> {
public:
    EKOImageView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, "EKOImageView", frame) {}

    void updateImageName(const QString& name) {
        m_imageName = name;
        updateStyle();
    }

    void updateStyle() override { setImage(themeImage(m_imageName)); }

private:
    QString m_imageName;
};

} // namespace pelio
