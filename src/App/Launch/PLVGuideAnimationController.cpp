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

#include <cmath>
#include <limits>

namespace pelio {
namespace {

constexpr int kPageCount = 3;
constexpr QSizeF kButtonSize{160, 40};
constexpr Duration kFadeOut = 1s;
constexpr double kLeastTextScale = 0.8;
constexpr double kDotSize = 7;
constexpr double kDotSpacing = 10;
constexpr double kTextTop = 0.62;  // of the screen's height
constexpr double kTextHeight = 62; // the title and the line under it
constexpr double kTitleFontSize = 22;
constexpr double kLineFontSize = 14;
constexpr double kTextMargin = 24;
constexpr quint32 kAccent = 0x00c98d;
constexpr quint32 kDotIdle = 0xd8d8d8;

// Each page's picture comes in the sizes of the common phone screens; any other screen takes the 568-point one.
struct PictureSize {
    double screenHeight;
    const char* suffix;
};
QString titleOf(int page) {
    return localized(QString("StringGuideTitle%1").arg(page));
}

QString lineOf(int page) {
    return localized(QString("StringGuideLine%1").arg(page));
}

// The pages are turned one after another, so their titles share one size and their lines another: the size at which
// the longest of them fits, down to a least scale, below which that one is elided.
double commonFontSize(double size, QString (*textOf)(int), double room) {
    double widest = 0;
    for (int page = 1; page <= kPageCount; ++page)
        widest = std::max(widest, Label(QRectF(), textOf(page), appFont(size), Qt::black)
                                      .sizeThatFits({std::numeric_limits<double>::max(), size * 2})
                                      .width());
    const double scale = widest > room ? std::max(kLeastTextScale, room / widest) : 1.0;
    return std::floor(size * scale * 2) / 2;
}

constexpr PictureSize kPictureSizes[] = {{480, "640_960"}, {667, "750_1334"}, {736, "1242_2208"}};
const char* const kDefaultSuffix = "640_1136";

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

    // One dot a page, the page on screen in the accent colour, midway between the words and the buttons.
    const double dotsWidth = kPageCount * kDotSize + (kPageCount - 1) * kDotSpacing;
    const double dotsTop = (h * kTextTop + kTextHeight + buttonTop(h) - kDotSize) / 2;
    for (int page = 0; page < kPageCount; ++page) {
        auto* dot = view()->add<View>(
            QRectF((w - dotsWidth) / 2 + page * (kDotSize + kDotSpacing), dotsTop, kDotSize, kDotSize));
        dot->setName(QString("guide.dot%1").arg(page + 1));
        dot->setCornerRadius(kDotSize / 2);
        dot->setUserInteractionEnabled(false);
        m_dots.append(dot);
    }
    connect(m_scrollnode, &ScrollView::scrolled, this, [this] { showCurrentDot(); });
    showCurrentDot();
}

double PLVGuideAnimationController::buttonTop(double screenHeight) {
    return screenHeight * (screenHeight == 480 ? 0.86 : 0.84) - 35;
}

int PLVGuideAnimationController::currentPage() const {
    return m_scrollnode->currentPage();
}

void PLVGuideAnimationController::showCurrentDot() {
    const int current = currentPage();
    for (int page = 0; page < m_dots.size(); ++page)
        m_dots[page]->setBackgroundColor(colorWithHex(page == current ? kAccent : kDotIdle));
}

void PLVGuideAnimationController::turnToNextPage() {
    const int next = std::min(currentPage() + 1, kPageCount - 1);
    m_scrollnode->setContentOffset({next * m_scrollnode->width(), 0}, true);
}

void PLVGuideAnimationController::addPage(int page) {
    const double w = screenWidth();
    const double h = screenHeight();
    auto* node = m_scrollnode->add<View>(QRectF((page - 1) * w, 0, w, h));
    node->setBackgroundColor(Qt::white);
    node->setName(QString("guide.page%1").arg(page));

    auto* image = node->add<ImageView>(picture(pictureName(page, h)));
    image->setOrigin({(w - image->width()) / 2, (h - image->height()) / 2});

    // The words of the page sit in its lower third, where the pictures leave room for them.
    const double textTop = h * kTextTop;
    const double room = w - 2 * kTextMargin;
    auto* title = node->add<Label>(QRectF(kTextMargin, textTop, room, 32), titleOf(page),
                                   appFont(commonFontSize(kTitleFontSize, titleOf, room)), colorWithHex(0x333333),
                                   Qt::AlignHCenter);
    title->setName(QString("guide.title%1").arg(page));
    auto* line = node->add<Label>(QRectF(kTextMargin, textTop + 40, room, 22), lineOf(page),
                                  appFont(commonFontSize(kLineFontSize, lineOf, room)), colorWithHex(0x999999),
                                  Qt::AlignHCenter);
    line->setName(QString("guide.line%1").arg(page));
    for (Label* label : {title, line})
        label->setMinimumScale(1);

    // Every page has its button in the same place: the first pages turn to the next one, the last one ends the guide.
    auto* button =
        node->add<PLVPopSpringButton>(QRectF(QPointF((w - kButtonSize.width()) / 2, buttonTop(h)), kButtonSize));
    button->setFont(appFont(16));
    button->setCornerRadius(3);
    if (page != kPageCount) {
        button->setName(QString("guide.next%1").arg(page));
        button->setTitle(localized("StringGuideNext"));
        button->setTitleColor(colorWithHex(kAccent));
        button->setBorder(1, colorWithHex(kAccent));
        button->onClick([this] { turnToNextPage(); });
        return;
    }
    m_node3_btn = button;
    m_node3_btn->setName("guide.useNow");
    m_node3_btn->setTitle(localized("StringGuideUseNow"));
    m_node3_btn->setTitleColor(Qt::white);
    m_node3_btn->setBackgroundColor(colorWithHex(kAccent));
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
