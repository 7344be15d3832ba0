#include "Modules/WebPage/PLVWebLoadErrorView.h"

#include "Platform/System/Resources.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

// On a whole screen the content sits a little above the middle, as if it were this tall.
constexpr double kScreenContentHeight = 420;
constexpr double kPictureSide = 160;
constexpr double kMessageTop = 168;
constexpr double kMessageHeight = 54;
constexpr double kButtonTop = 228;
constexpr QSizeF kButtonSize{200, 44};
constexpr double kContentHeight = kButtonTop + 44;
// Kept off the screen's edges: where one line is too wide the message takes two, above the button.
constexpr double kMargin = 16;

} // namespace

PLVWebLoadErrorView::PLVWebLoadErrorView(std::function<void()> retry) : View(screenBounds()) {
    setName("web.error");
    setBackgroundColor(Qt::white);
    setAutoresizing(Flexible::Size);
    m_picture = add<ImageView>(QRectF(), picture("bookstore_icon_network_error"));
    m_message = add<Label>(QRectF(), localized("StringToastNotReachableError"), appFont(20),
                           themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    m_message->setNumberOfLines(2);

    m_button = add<PLVPopSpringButton>(QRectF());
    m_button->setTitle(localized("StringRetry"));
    m_button->setFont(appFont(20));
    m_button->setBackgroundColor(themeColor("AppCommonThemeColor"));
    m_button->setCornerRadius(3);
    m_button->onClick(std::move(retry));
    layoutSubviews();
}

void PLVWebLoadErrorView::layoutSubviews() {
    const double middle = width() / 2;
    // Where the page is shorter than a screen's content, the content is centred in what there is, and the picture
    // gives up what does not fit so that the button always shows.
    const double spare = height() - kContentHeight;
    const double top = height() >= kScreenContentHeight ? std::trunc((height() - kScreenContentHeight) / 2)
                                                        : std::max(0.0, std::trunc(spare / 2));
    const double shrink = std::min(kPictureSide, std::max(0.0, -spare));
    const double side = kPictureSide - shrink;
    m_picture->setFrame(QRectF(middle - side / 2, top, side, side));
    m_message->setFrame(QRectF(kMargin, top + kMessageTop - shrink, width() - 2 * kMargin, kMessageHeight));
    m_button->setFrame(QRectF(QPointF(middle - kButtonSize.width() / 2, top + kButtonTop - shrink), kButtonSize));
}

} // namespace pelio
