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

} // namespace

FirstUseGuideView::FirstUseGuideView(const EKOThemeManager& theme) : View(screenBounds()) {
    setName("reader.guide");
    setTag(kGuideTag);
    setClipsToBounds(true);

    // Stretched, so that its lines stay on the fifths of any screen.
    add<ImageView>(bounds(), theme.imageWithName("coach_mark", ObserveMode::None));
    addCaption(theme, "coach_previous", "StringReadPageGuidePreviousPage", width() * 0.1);
    addCaption(theme, "coach_menu", "StringReadPageGuideMenu", width() * 0.5);
    addCaption(theme, "coach_next", "StringReadPageGuideNextPage", width() * 0.9);

    onTap([this] { fadeAway(); });
}

void FirstUseGuideView::addCaption(const EKOThemeManager& theme, const QString& imageName, const QString& textKey,
                                   double centerX) {
    auto* icon = add<ImageView>(theme.imageWithName(imageName, ObserveMode::None));
    icon->setCenter({centerX, height() / 2 - 24});

    const double room = 2 * std::min(centerX, width() - centerX) - 8;
    const QRectF frame(centerX - room / 2, icon->bottom() + 14, room, 20);
    add<Label>(frame, localized(textKey), appFont(15), Qt::white, Qt::AlignHCenter);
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
