/*
 * Paints the page background as a pattern and, on a style change, fades in a temporary child
 * carrying the new pattern before taking it over itself.
 */
#include "Reader/Controls/ZBTilingPatternView.h"

#include "Platform/System/Queues.h"
#include "Platform/Ui/Animation.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {
namespace {

constexpr Duration kFadeDuration = 250ms;

} // namespace

ZBTilingPatternView::ZBTilingPatternView(const EKOThemeManager& theme, const QRectF& frame)
    : View(frame), m_theme(theme) {
    setUserInteractionEnabled(false);
    setBackgroundPattern(pattern());
    // The change is heard wherever the style was set; the fade belongs to the main loop.
    theme.observe(ObserveMode::Style, this, [this] { onMain(this, [this] { fadeToNewStyle(); }); });
}

QImage ZBTilingPatternView::pattern() const {
    return m_theme.imageWithName("read_page_bg", ObserveMode::Style);
}

void ZBTilingPatternView::fadeToNewStyle() {
    const QImage newPattern = pattern();
    auto* fading = new View(bounds());
    fading->setBackgroundPattern(newPattern);
    // At index 0 it lies beneath the other subviews, so they stay visible during the fade.
    insertSubview(fading, 0);
    fading->setAlpha(0);
    animate(
        kFadeDuration, [fading] { fading->setAlpha(1); }, this,
        [this, fading, newPattern](bool) {
            // The view takes the new pattern before the child goes; the other way round, the old
            // one could show through again.
            setBackgroundPattern(newPattern);
            fading->discard();
        });
}

} // namespace pelio
