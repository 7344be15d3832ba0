/*
 * Makes changed copies of pictures: flattened over white, tinted, cropped or blurred. The blur
 * shrinks the picture if the radius is large, averages it in repeated passes that also swap rows
 * and columns, and scales the result back to the first size.
 */
#include "Platform/Ui/ImageEffects.h"

#include "Platform/Ui/Pictures.h"

#include <QPainter>

#include <cmath>

namespace pelio {
namespace {

constexpr int kBoxPasses = 3;
// A wider blur is made on a reduced picture, where it looks the same and costs far less.
constexpr double kWidestDirectBlur = 4;

// Averages each pixel of a row with `reach` neighbours on both sides and writes the row as a column, so that two calls
// blur both ways.
QImage boxBlurTransposed(const QImage& source, int reach) {
    const int width = source.width();
    QImage result(source.height(), width, QImage::Format_ARGB32_Premultiplied);
    uchar* const columns = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int count = 2 * reach + 1;

    for (int y = 0; y < source.height(); ++y) {
        const uchar* row = source.constScanLine(y);
        for (int channel = 0; channel < 4; ++channel) {
            int sum = 0;
            // The first window reaches past the left edge, where the edge pixel stands in for the
            // missing ones.
            for (int x = -reach; x <= reach; ++x)
                sum += row[4 * std::clamp(x, 0, width - 1) + channel];

            // Pixel x of row y lands in row x, column y, so the output moves down one line per
            // pixel.
            uchar* out = columns + 4 * y + channel;
            for (int x = 0; x < width; ++x, out += stride) {
                *out = static_cast<uchar>((sum + reach) / count);
                // The window slides instead of being summed anew: with a reach of 2 at x = 5 it
                // covers 3 to 7, then pixel 8 enters and 3 leaves. Both ends are held inside the
                // row.
                const int entering = x + reach + 1 < width ? x + reach + 1 : width - 1;
                const int leaving = x > reach ? x - reach : 0;
                sum += row[4 * entering + channel] - row[4 * leaving + channel];
            }
        }
    }
    return result;
}

} // namespace

QImage makeOpaqueImage(const QImage& image, QSizeF size) {
    QImage result = image.isNull() ? QImage() : imageWithColor(Qt::white, size);
    if (result.isNull())
        return result;
    QPainter painter(&result);
    drawPicture(painter, {QPointF(), pointSize(result)}, image);
    painter.end();
    return result;
}

QImage tintedImage(const QImage& image, const QColor& color) {
    if (image.isNull())
        return {};
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the alpha already in the picture and replaces its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(), pointSize(result)).toAlignedRect(), color);
    painter.end();
    return result;
}

QImage croppedImage(const QImage& image, const QRectF& rect) {
    const double ratio = image.devicePixelRatio();
    // Turns points into pixels: at a ratio of 2, 10 by 10 points cut out 20 by 20 pixels. A
    // rectangle wholly outside gives a null picture.
    const QRect pixels = QRectF(rect.topLeft() * ratio, rect.size() * ratio).toRect() & image.rect();
    return pixels.isEmpty() ? QImage() : image.copy(pixels);
}

QImage blurredImage(const QImage& image, double radius) {
    const double deviation = radius * image.devicePixelRatio();
    if (image.isNull() || deviation < 0.5)
        return image;

    // A deviation of 12 pixels gives a reduction of 3, leaving 4 to blur on the small picture.
    const double reduction = std::max(1.0, deviation / kWidestDirectBlur);
    const QSize workingSize = (QSizeF(image.size()) / reduction).toSize().expandedTo({1, 1});
    QImage working = image.scaled(workingSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Three boxes of width 2 * reach + 1 have a variance of reach * (reach + 1).
    const int reach = std::max(1, qRound(std::hypot(deviation / reduction, 0.5) - 0.5));
    // An even number of calls puts rows and columns back in place; here six calls make three
    // passes each way.
    for (int pass = 0; pass < 2 * kBoxPasses; ++pass)
        working = boxBlurTransposed(working, reach);

    QImage result = working.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The transposed copies have a ratio of 1, so the picture's own is put back to keep its size
    // in points.
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

} // namespace pelio
