#include "Shared/Progress/PLVLoadingAnimateImageView.h"

#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Pictures.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pelio {

namespace {

using Style = PLVLoadingAnimateImageView::Style;

constexpr int kFrameCount = 50;
constexpr int kFirstFrameNumber = 66;
constexpr int kTurnsPerPass = 2;
constexpr Duration kPassDuration{2000};

// The book is drawn on a square of 30 units, with x counted from the spine.
constexpr double kCanvas = 30;
constexpr double kPageWidth = 13;
constexpr double kPageHeight = 17;
constexpr double kSpineTop = 9;

double sideOf(Style style) {
    return style == Style::Toast ? 30 : 20;
}

// A leaf that is turned by `angle`: 0 lies on the right, pi on the left. Its outer edge rises on the way over.
QPainterPath leaf(double angle) {
    const double reach = kPageWidth * std::cos(angle);
    const double lift = 4.5 * std::sin(angle);
    const QPointF spine(0, kSpineTop);
    const QPointF bow(reach * 0.4, kSpineTop - 3.6 - lift * 0.4);
    const QPointF corner(reach, kSpineTop - 2.2 - lift);
    const QPointF down(0, kPageHeight);

    QPainterPath path(spine);
    path.quadTo(bow, corner);
    path.lineTo(corner + down);
    path.quadTo(bow + down, spine + down);
    path.closeSubpath();
    return path;
}

QImage drawFrame(Style style, double turn) {
    const double side = sideOf(style);
    const QColor ink = style == Style::Toast ? QColor(Qt::white) : colorWithHex(0x999999);
    const double strokeWidth = (style == Style::Toast ? 1.4 : 1.1) * kCanvas / side;
    const QPen pen(ink, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QImage frame = blankPicture({side, side});
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / kCanvas, side / kCanvas);
    painter.translate(kCanvas / 2, 0);
    painter.strokePath(leaf(0), pen);
    painter.strokePath(leaf(std::numbers::pi), pen);

    // The turning leaf hides what lies behind it, and catches a little light while it is up.
    const double angle = eased(Curve::EaseInOut, turn) * std::numbers::pi;
    const QPainterPath turning = leaf(angle);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(turning, withAlpha(ink, 0.35 * std::sin(angle)));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.strokePath(turning, pen);
    painter.end();
    return frame;
}

} // namespace

PLVLoadingAnimateImageView::PLVLoadingAnimateImageView(Style style)
    : ImageView(QRectF(0, 0, sideOf(style), sideOf(style))) {
    setAnimationImages(frames(style), kPassDuration);
}

QList<QImage> PLVLoadingAnimateImageView::imageArrayByName(const QString& prefix) {
    QList<QImage> images;
    for (int i = kFirstFrameNumber; i < kFirstFrameNumber + kFrameCount; ++i) {
        const QString name = prefix + QString::number(i);
        if (hasPicture(name))
            images.append(picture(name));
    }
    return images;
}

const QList<QImage>& PLVLoadingAnimateImageView::frames(Style style) {
    static std::map<Style, QList<QImage>> cache;
    const auto [entry, isNew] = cache.try_emplace(style);
    QList<QImage>& pass = entry->second;
    if (!isNew)
        return pass;

    // Frames among the app's pictures win; without them the book is drawn here.
    pass = imageArrayByName(style == Style::Toast ? "toastIcon" : "loadingIcon");
    if (!pass.isEmpty())
        return pass;
    constexpr int framesPerTurn = kFrameCount / kTurnsPerPass;
    for (qsizetype i = 0; i < kFrameCount; ++i)
        pass.append(i < framesPerTurn ? drawFrame(style, double(i) / framesPerTurn) : QImage(pass[i - framesPerTurn]));
    return pass;
}

} // namespace pelio
