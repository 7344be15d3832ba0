#include "Modules/WebPage/PLVWebLoadErrorView.h"

#include "Platform/System/Resources.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

// The content is placed as if it were this tall, centred on the screen.
constexpr double kScreenContentHeight = 420;
constexpr double kPictureSide = 160;
constexpr double kMessageTop = 180;
constexpr double kMessageHeight = 20;
// The message keeps clear of the screen's edges, as the button does.
constexpr double kMessageMargin = 20;
constexpr double kButtonTop = 228;
constexpr QSizeF kButtonSize{200, 44};
constexpr double kContentHeight = kButtonTop + 44;
// A message too wide for the screen shrinks this far before it is cut.
constexpr double kMessageSmallestScale = 0.7;

// The top of the content on a screen of this height.
double screenContentTop(double height) {
    return std::floor((height - kScreenContentHeight) / 2);
}

} // namespace

PLVWebLoadErrorView::PLVWebLoadErrorView(std::function<void()> retry) : View(screenBounds()) {
    setName("web.error");
    setBackgroundColor(Qt::white);
    m_picture = add<ImageView>(QRectF(), picture("bookstore_icon_network_error"));
    m_message = add<Label>(QRectF(), localized("StringToastNotReachableError"), appFont(20),
                           themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    m_message->setMinimumScale(kMessageSmallestScale);

    m_button = add<PLVPopSpringButton>(QRectF());
    m_button->setName("web.error.retry");
    m_button->setTitle(localized("StringRetry"));
    m_button->setFont(appFont(20));
    m_button->setBackgroundColor(themeColor("AppCommonThemeColor"));
    m_button->setCornerRadius(3);
    m_button->onClick(std::move(retry));
    layoutSubviews();
}

void PLVWebLoadErrorView::coverPage(QSizeF page) {
    // The screen's layout holds where the button still ends inside the page.
    m_fitsPage = screenContentTop(screenHeight()) + kContentHeight > page.height();
    setFrame(m_fitsPage ? QRectF(QPointF(), page) : screenBounds());
    layoutSubviews();
}

void PLVWebLoadErrorView::layoutSubviews() {
    const double middle = width() / 2;
    // In a page lower than the content, the picture gives up what does not fit so that the button always shows.
    const double spare = height() - kContentHeight;
    const double top = m_fitsPage ? std::max(0.0, std::trunc(spare / 2)) : screenContentTop(height());
    const double shrink = m_fitsPage ? std::min(kPictureSide, std::max(0.0, -spare)) : 0;
    const double side = kPictureSide - shrink;
    m_picture->setFrame(QRectF(middle - side / 2, top, side, side));
    m_message->setFrame(
        QRectF(kMessageMargin, top + kMessageTop - shrink, width() - 2 * kMessageMargin, kMessageHeight));
    m_button->setFrame(QRectF(QPointF(middle - kButtonSize.width() / 2, top + kButtonTop - shrink), kButtonSize));
}

} // namespace pelio
