#pragma once

#include <QColor>
#include <QImage>

// Each returns a new picture, or a null one for a null one. Measures are points.

namespace pelio {

// Stretched to the size over white, at the screen's scale.
QImage makeOpaqueImage(const QImage& image, QSizeF size);
// The picture's shape in one colour.
QImage tintedImage(const QImage& image, const QColor& color);
// Cut at the picture's edges.
QImage croppedImage(const QImage& image, const QRectF& rect);
// Close to a Gaussian blur whose standard deviation is the radius. Safe on any thread.
QImage blurredImage(const QImage& image, double radius);

} // namespace pelio
