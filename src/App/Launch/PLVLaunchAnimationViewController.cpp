#include "App/Launch/PLVLaunchAnimationViewController.h"

#include "CommonLibs/Statistics/Statistics.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"

namespace pelio {
namespace {

constexpr int kShownEvent = 210003;

} // namespace

PLVLaunchAnimationViewController::PLVLaunchAnimationViewController(const QImage& picture) : m_picture(picture) {}

QString PLVLaunchAnimationViewController::loadTwinkleImage(double screenHeight) {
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
        if (qFuzzyCompare(row.height, screenHeight))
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

// The artwork fills the screen whatever its own size, so no edge of the screen shows through.
void PLVLaunchAnimationViewController::loadView() {
    auto* artwork = new ImageView(screenBounds(), picture(loadTwinkleImage(screenHeight())));
    artwork->setContentMode(ContentMode::AspectFill);
    artwork->setBackgroundColor(Qt::white);
    artwork->setName("launch.animation");
    setView(artwork);

    const QRectF frame = pictureFrame(pointSize(m_picture), artwork->bounds().size());
    if (frame.isEmpty())
        return;
    auto* display = new ImageView(frame, m_picture);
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
                removeFromParent();
                view()->removeFromSuperview();
                kLauchAnimationCompleted.post();
                deleteLater();
            });
    });
}

} // namespace pelio
