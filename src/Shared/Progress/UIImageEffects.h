#pragma once

#include <QColor>
#include <QImage>

#include <optional>

// Blurred and tinted copies of pictures, for backgrounds. A picture wider than 500 points comes back at a fifth of its
// size; one smaller than a point gives a null image. Safe on any thread.
namespace pelio::UIImageEffects {

QImage imageByApplyingLightEffectToImage(const QImage& image);
QImage imageByApplyingExtraLightEffectToImage(const QImage& image);
QImage imageByApplyingDarkEffectToImage(const QImage& image);
QImage imageByApplyingHeadEffectToImage(const QImage& image);
QImage imageByApplyingTintEffectWithColor(const QColor& color, const QImage& image);

// The radius is in points. A saturation factor of 1 changes nothing and 0 gives grey. With a mask, blur and saturation
// show only where the mask is opaque; the tint covers everything.
QImage imageByApplyingBlurToImage(const QImage& image, double radius, std::optional<QColor> tintColor,
                                  double saturationDeltaFactor, const QImage& maskImage = {});

} // namespace pelio::UIImageEffects
