#include "Reader/Controls/ZBTilingPatternView.h"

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
    theme.observe(ObserveMode::Style, this, [this] { fadeToNewStyle(); });
}

QImage ZBTilingPatternView::pattern() const {
    return m_theme.imageWithName("read_page_bg", ObserveMode::Style);
}

void ZBTilingPatternView::fadeToNewStyle() {
    const QImage newPattern = pattern();
    auto* fading = add<View>(bounds());
    fading->setBackgroundPattern(newPattern);
    fading->setAlpha(0);
    animate(
        kFadeDuration, [fading] { fading->setAlpha(1); }, this,
        [this, fading, newPattern](bool) {
            setBackgroundPattern(newPattern);
            fading->discard();
        });
}

} // namespace pelio
