/*
 * Blurs, saturates, masks and tints a copy of a picture, in that order. The named effects are
 * presets that pass a radius, a tint and a saturation factor to imageByApplyingBlurToImage, which
 * works on 32-bit premultiplied pixels. Wide pictures are shrunk before the blur and are not
 * enlarged again.
 */
#include "Shared/Progress/UIImageEffects.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/ImageEffects.h"
#include "Platform/Ui/Pictures.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace pelio::UIImageEffects {

namespace {

constexpr double kEpsilon = std::numeric_limits<float>::epsilon();
constexpr double kWidestAtFullSize = 500;
constexpr double kReduction = 5;

// A radius names three passes of a box blur; this is the standard deviation that they come to, in points.
double deviationOf(double radius, double scale) {
    const double pixels = std::max(radius * scale, 2.0);
    // The box is made odd so that it has a centre pixel, and the floor of 2 pixels above keeps it
    // at 3 or more. A radius of 10 at scale 2 is 20 pixels, which gives a box of 19 and sqrt(360)
    // / 2 / 2, about 4.74 points.
    const int box = static_cast<int>((pixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5) / 2) | 1;
    return std::sqrt(double(box) * box - 1) / 2 / scale;
}

// Moves each colour away from its grey by the factor. The image is premultiplied.
void saturate(QImage& image, double factor) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const double grey = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
            const auto moved = [&](int value) {
                // A premultiplied channel may not exceed its alpha, hence the upper limit. For an
                // opaque (200, 100, 50) the grey is 117.65, and a factor of 1.8 gives (255, 86, 0)
                // after clamping.
                return std::clamp(qRound(grey + (value - grey) * factor), 0, qAlpha(pixel));
            };
            row[x] = qRgba(moved(qRed(pixel)), moved(qGreen(pixel)), moved(qBlue(pixel)), qAlpha(pixel));
        }
    }
}

void paintOver(QImage& image, const QImage& layer, QPainter::CompositionMode mode) {
    QPainter painter(&image);
    painter.setCompositionMode(mode);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), pointSize(image)), layer);
}

} // namespace

QImage imageByApplyingLightEffectToImage(const QImage& image) {
    return imageByApplyingBlurToImage(image, 10, withAlpha(Qt::white, 0.3), 1.8);
}

QImage imageByApplyingExtraLightEffectToImage(const QImage& image) {
    return imageByApplyingBlurToImage(image, 40, QColor::fromRgbF(0.97F, 0.97F, 0.97F, 0.82F), 1.8);
}

QImage imageByApplyingDarkEffectToImage(const QImage& image) {
    return imageByApplyingBlurToImage(image, 40, withAlpha(Qt::black, 0.4), 1.7);
}

QImage imageByApplyingHeadEffectToImage(const QImage& image) {
    return imageByApplyingBlurToImage(image, 40, std::nullopt, 1.6);
}

QImage imageByApplyingTintEffectWithColor(const QColor& color, const QImage& image) {
    // The factor of -1 mirrors each colour about its grey, so hues turn to their opposites beneath
    // the tint.
    return imageByApplyingBlurToImage(image, 20, withAlpha(color, 0.6), -1);
}

QImage imageByApplyingBlurToImage(const QImage& image, double radius, std::optional<QColor> tintColor,
                                  double saturationDeltaFactor, const QImage& maskImage) {
    const QSizeF size = pointSize(image);
    if (size.width() < 1 || size.height() < 1)
        return {};

    // Reducing first gives the same picture for a fraction of the work.
    const double reduction = size.width() > kWidestAtFullSize ? kReduction : 1;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (reduction > 1) {
        // The floor of one pixel matters for flat pictures: 600 by 2 pixels at scale 1 would
        // otherwise round to 120 by 0.
        const QSize pixels = (image.size() / reduction).expandedTo({1, 1});
        source = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QImage result = source;
    // After a reduction each pixel covers five times the distance, so the deviation has to shrink
    // by the same factor.
    if (radius > kEpsilon)
        result = blurredImage(source, deviationOf(radius, image.devicePixelRatio()) / reduction);
    result.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (std::abs(saturationDeltaFactor - 1) > kEpsilon)
        saturate(result, saturationDeltaFactor);

    if (!maskImage.isNull()) {
        // The mask first cuts the blurred picture down to its opaque part, then the unblurred
        // source is laid beneath to fill the rest. The tint comes later so that it covers both.
        paintOver(result, maskImage, QPainter::CompositionMode_DestinationIn);
        paintOver(result, source, QPainter::CompositionMode_DestinationOver);
    }
    if (tintColor)
        QPainter(&result).fillRect(QRectF(QPointF(), pointSize(result)), *tintColor);
    return result;
}

} // namespace pelio::UIImageEffects
