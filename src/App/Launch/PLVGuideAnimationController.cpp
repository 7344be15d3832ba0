#include "App/Launch/PLVGuideAnimationController.h"

#include "Platform/System/Resources.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Label.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/ScrollView.h"
#include "Shared/Pop/PLVPopSpringButton.h"

namespace pelio {
namespace {

constexpr int kPageCount = 3;
constexpr QSizeF kButtonSize{160, 40};
constexpr Duration kFadeOut = 1s;
constexpr double kShortScreen = 480;

// Each page's picture comes in the sizes of the common phone screens; any other screen takes the 568-point one.
struct PictureSize {
    double screenHeight;
    const char* suffix;
};
constexpr PictureSize kPictureSizes[] = {{480, "640_960"}, {667, "750_1334"}, {736, "1242_2208"}};
const char* const kDefaultSuffix = "640_1136";

// The words of a page stand over its picture as texts in the app's language; the artwork has none of its own. Where
// they stand and how large, in the artwork's own measures, which are the 667-point screen's.
constexpr double kArtworkHeight = 667;
struct Line {
    const char* key;
    const char* name;
    double centreY;
    double fontSize;
    QColor color;
};
const Line kLines[] = {
    {"StringGuideTitle%1", "guide.title%1", 437.5, 24, QColor(0x33, 0x33, 0x33)},
    {"StringGuideSubtitle%1", "guide.subtitle%1", 472.5, 15, QColor(0x8c, 0x8c, 0x8c)},
};
constexpr double kLineSideMargin = 16;
constexpr double kLineHeightShare = 1.5; // of the font's size

} // namespace

PLVGuideAnimationController::PLVGuideAnimationController(QObject* parent) {
    setParent(parent);
}

QString PLVGuideAnimationController::pictureName(int page, double screenHeight) {
    QString suffix = kDefaultSuffix;
    for (const PictureSize& size : kPictureSizes) {
        if (size.screenHeight == screenHeight)
            suffix = size.suffix;
    }
    return QString("guide%1_%2").arg(page).arg(suffix);
}

void PLVGuideAnimationController::viewDidLoad() {
    const double w = screenWidth();
    const double h = screenHeight();
    view()->setFrame(screenBounds());
    view()->setBackgroundColor(Qt::white);
    // The screen below may want light text in the status strip; on these white pages it would not be seen.
    m_statusBarStyleBelow = Screen::sharedInstance().statusBarStyle();
    Screen::sharedInstance().setStatusBarStyle(StatusBarStyle::Dark);

    m_scrollnode = view()->add<ScrollView>(QRectF(0, 0, w, h));
    m_scrollnode->setName("guide.pages");
    m_scrollnode->setContentSize({kPageCount * w, h});
    m_scrollnode->setPagingEnabled(true);
    m_scrollnode->setShowsScrollIndicator(false);
    for (int page = 1; page <= kPageCount; ++page)
        addPage(page);
}

void PLVGuideAnimationController::addPage(int page) {
    const double w = screenWidth();
    const double h = screenHeight();
    auto* node = m_scrollnode->add<View>(QRectF((page - 1) * w, 0, w, h));
    node->setBackgroundColor(Qt::white);
    node->setName(QString("guide.page%1").arg(page));

    // At its own size, in the middle of the page.
    auto* image = node->add<ImageView>(picture(pictureName(page, h)));
    image->setName(QString("guide.picture%1").arg(page));
    image->setOrigin({(w - image->width()) / 2, (h - image->height()) / 2});

    const double scale = image->height() / kArtworkHeight;
    for (const Line& line : kLines) {
        const double height = line.fontSize * scale * kLineHeightShare;
        auto* label = node->add<Label>(
            QRectF(kLineSideMargin, image->y() + line.centreY * scale - height / 2, w - 2 * kLineSideMargin, height),
            localized(QString(line.key).arg(page)), appFont(line.fontSize * scale), line.color, Qt::AlignHCenter);
        label->setName(QString(line.name).arg(page));
    }

    if (page != kPageCount)
        return;
    const double top = h * (h == kShortScreen ? 0.86 : 0.84) - 35;
    m_node3_btn = node->add<PLVPopSpringButton>(QRectF(QPointF((w - kButtonSize.width()) / 2, top), kButtonSize));
    m_node3_btn->setName("guide.useNow");
    m_node3_btn->setTitle(localized("StringGuideUseNow"));
    m_node3_btn->setTitleColor(Qt::white);
    m_node3_btn->setFont(appFont(16));
    m_node3_btn->setBackgroundColor(RGBColorFromHexString(u"#4e9ed7"));
    m_node3_btn->setCornerRadius(3);
    m_node3_btn->onClick([this] { pressSure(); });
}

void PLVGuideAnimationController::pressSure() {
    // The fade takes no taps, but a call from elsewhere could still come twice.
    if (std::exchange(m_hasReported, true))
        return;
    if (m_completedfunc)
        m_completedfunc(true);
    animate(
        kFadeOut, [this] { view()->setAlpha(0); }, this,
        [this](bool) {
            view()->removeFromSuperview();
            Screen::sharedInstance().setStatusBarStyle(m_statusBarStyleBelow);
            deleteLater();
        });
}

} // namespace pelio
