/*
 * Draws the bar that shows how far a view has scrolled vertically. follow() places it from the
 * scroll view's offsets and insets, and flash() shows it and lets it fade; neither calls the
 * other.
 */
#include "Platform/Ui/Internal/ScrollIndicator.h"

#include "Platform/Ui/ScrollView.h"

namespace pelio {
namespace {

constexpr double kThickness = 2.5;
constexpr double kMargin = 3;
constexpr double kShortest = 36;
constexpr double kAboveAllContent = 1e6;

} // namespace

ScrollIndicator::ScrollIndicator() {
    setUserInteractionEnabled(false);
    setBackgroundColor(QColor(128, 128, 128, 150));
    setCornerRadius(kThickness / 2);
    setZPosition(kAboveAllContent);
    setAlpha(0);
}

void ScrollIndicator::follow(const ScrollView& scrollView) {
    const double range = scrollView.maximumOffset().y() - scrollView.minimumOffset().y();
    const QMarginsF inset = scrollView.contentInset();
    const QRectF track = scrollView.bounds().adjusted(0, inset.top() + kMargin, -kMargin, -inset.bottom() - kMargin);

    QRectF bar;
    if (range > 0 && track.height() > kShortest) {
        // A track of 400 with a range of 400 gives a bar of 200; a range of 10000 would give about
        // 15, so the minimum of 36 applies.
        const double length = std::max(kShortest, track.height() * track.height() / (track.height() + range));
        const double share = (scrollView.contentOffset().y() - scrollView.minimumOffset().y()) / range;
        // Content pulled beyond an edge leaves the bar at the end of its track.
        const double top = track.top() + (track.height() - length) * std::clamp(share, 0.0, 1.0);
        bar = QRectF(track.right() - kThickness, top, kThickness, length);
    }
    withoutAnimation([&] { setFrame(bar); });
}

void ScrollIndicator::flash() {
    setAlpha(1);
    m_fade = after(400ms, this, [this] { animate({.allowsTouches = true}, [this] { setAlpha(0); }); });
}

} // namespace pelio
