#pragma once

#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Reader/Controls/Themed.h"

namespace pelio {

// A picture that follows the theme. One that stretches has its caps in its picture table, or is given them here.
class EKOImageView : public Themed<ImageView> {
public:
    EKOImageView(const EKOThemeManager& theme, ObserveMode mode, const QRectF& frame = {})
        : Themed(theme, mode, frame) {}

    void updateImageName(const QString& name) {
        m_imageName = name;
        updateStyle();
    }

    // The borders keep their size, whatever the theme's picture, when the view is larger than the picture; what lies
    // between them repeats, or is drawn larger.
    void setResizeEdgeInset(const QMarginsF& caps, ResizingMode mode = ResizingMode::Tile) {
        m_shouldResizeImage = true;
        m_resizeEdgeInset = caps;
        m_resizeMode = mode;
        updateStyle();
    }

    void updateStyle() override {
        const QImage image = themeImage(m_imageName);
        setImage(m_shouldResizeImage && !image.isNull() ? stretchable(image, m_resizeEdgeInset, m_resizeMode) : image);
    }

private:
    QString m_imageName;
    bool m_shouldResizeImage = false;
    QMarginsF m_resizeEdgeInset;
    ResizingMode m_resizeMode = ResizingMode::Tile;
};

} // namespace pelio
