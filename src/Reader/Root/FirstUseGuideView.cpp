#include "Reader/Root/FirstUseGuideView.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Screen.h"
#include "Reader/Theme/EKOThemeManager.h"

namespace pelio {
namespace {

constexpr int kGuideTag = 1006;
constexpr Duration kFadeDuration = 280ms;
// The picture's dashed lines stand at a fifth of the width from either edge: each side's caption keeps to its strip,
// the menu's to the band between the lines, where it may take two lines.
constexpr double kSideShare = 0.2;
constexpr double kCaptionMargin = 4;
constexpr double kCaptionLineHeight = 20;
constexpr double kCaptionMinimumScale = 0.85;

} // namespace

FirstUseGuideView::FirstUseGuideView(const EKOThemeManager& theme) : View(screenBounds()) {
    setName("reader.guide");
    setTag(kGuideTag);
    setClipsToBounds(true);

    // Stretched, so that its lines stay on the fifths of any screen.
    add<ImageView>(bounds(), theme.imageWithName("coach_mark", ObserveMode::None));
    const double side = width() * kSideShare;
    addCaption(theme, "coach_previous", "StringReadPageGuidePreviousPage", side / 2, side - 2 * kCaptionMargin, 1);
    addCaption(theme, "coach_menu", "StringReadPageGuideMenu", width() / 2, width() - 2 * side - 4 * kCaptionMargin, 2);
    addCaption(theme, "coach_next", "StringReadPageGuideNextPage", width() - side / 2, side - 2 * kCaptionMargin, 1);

    onTap([this] { fadeAway(); });
}

void FirstUseGuideView::addCaption(const EKOThemeManager& theme, const QString& imageName, const QString& textKey,
                                   double centerX, double room, int lines) {
    auto* icon = add<ImageView>(theme.imageWithName(imageName, ObserveMode::None));
    icon->setCenter({centerX, height() / 2 - 24});

    const QRectF frame(centerX - room / 2, icon->bottom() + 14, room, kCaptionLineHeight * lines);
    auto* caption = add<Label>(frame, localized(textKey), appFont(15), Qt::white, Qt::AlignHCenter | Qt::AlignTop);
    caption->setNumberOfLines(lines);
    caption->setMinimumScale(kCaptionMinimumScale);
}

void FirstUseGuideView::fadeAway() {
    animate(
        kFadeDuration, [this] { setAlpha(0); }, this, [this](bool) { discard(); });
}

bool FirstUseGuideView::keyPressed(Qt::Key) {
    if (!isAnimating())
        fadeAway();
    return true;
}

} // namespace pelio
