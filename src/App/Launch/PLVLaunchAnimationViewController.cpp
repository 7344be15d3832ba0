#include "App/Launch/PLVLaunchAnimationViewController.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Handlers/OperationManager/PLVOpeningDisplayManager.h"
#include "Platform/System/Device.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr int kShownEvent = 210003;

} // namespace

QString PLVLaunchAnimationViewController::loadTwinkleImage(double screenHeight, bool phone) {
    struct Row {
        double height;
        const char* name;
    };
    static constexpr Row kRows[] = {
        {667, "plv_launchtwinkle_750x1334"},
        {736, "plv_launchtwinkle_1242x2208"},
        {568, "plv_launchtwinkle_640x1136"},
        {480, "plv_launchtwinkle_640x960"},
    };
    for (const Row& row : kRows)
        if (phone && qFuzzyCompare(row.height, screenHeight))
            return row.name;
    return "plv_launchwinkle_1536*2048";
}

QRectF PLVLaunchAnimationViewController::pictureFrame(QSizeF picture, QSizeF view) {
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    QSizeF size(view.width(), picture.height() * view.width() / picture.width());
    if (size.height() > view.height())
        size = QSizeF(picture.width() * view.height() / picture.height(), view.height());
    return {(view.width() - size.width()) / 2, 0, size.width(), size.height()};
}

// The artwork fills the screen whatever its own size, so no edge of the screen shows through and the opening display is
// never cut off beyond it. The display is asked for again: what is due may have changed since the launch asked.
void PLVLaunchAnimationViewController::loadView() {
    const bool phone = Device::profile().model != u"iPad";
    auto* artwork = new ImageView(screenBounds(), picture(loadTwinkleImage(screenHeight(), phone)));
    artwork->setContentMode(ContentMode::AspectFill);
    artwork->setBackgroundColor(Qt::white);
    artwork->setName("launch.animation");
    setView(artwork);

    const QImage shown = PLVOpeningDisplayManager::sharedInstance().getCanDisplayAdImage();
    const QRectF frame = pictureFrame(pointSize(shown), artwork->bounds().size());
    if (frame.isEmpty())
        return;
    auto* display = new ImageView(frame, shown);
    display->setContentMode(ContentMode::ScaleToFill);
    display->setName("launch.display");
    artwork->addSubview(display);

    beginPageView(Stat::PageView_OpeningDisplay);
    reportClick(Stat::Click_OpeningDisplay_ShowImageSuccess, Stat::PageView_OpeningDisplay);
    endPageView(Stat::PageView_OpeningDisplay);
    reportEvent(kShownEvent);
}

void PLVLaunchAnimationViewController::viewDidLoad() {
    PLVUIViewController::viewDidLoad();
    view()->setUserInteractionEnabled(true);
}

// The hold is a wait of its own, so that the overlay is what it looks like until the fade begins.
void PLVLaunchAnimationViewController::startTwinkle() {
    m_hold = after(kHoldTime, this, [this] {
        View* overlay = view();
        animate(
            {.duration = kFadeTime, .curve = Curve::Linear},
            [overlay] {
                overlay->setAlpha(0);
                overlay->setTransform(Transform::scaled(kFadeScale));
            },
            this,
            [this](bool) {
                view()->removeFromSuperview();
                removeFromParent();
                kLauchAnimationCompleted.post();
                deleteLater();
            });
    });
}

} // namespace pelio
