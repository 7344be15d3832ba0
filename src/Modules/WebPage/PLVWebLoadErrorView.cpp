#include "Modules/WebPage/PLVWebLoadErrorView.h"

#include "Platform/System/Resources.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {

PLVWebLoadErrorView::PLVWebLoadErrorView(std::function<void()> retry) : View(screenBounds()) {
    constexpr double kContentHeight = 420;
    const double top = std::trunc((height() - kContentHeight) / 2);
    const double middle = width() / 2;

    setName("web.error");
    setBackgroundColor(Qt::white);
    add<ImageView>(QRectF(middle - 80, top, 160, 160), picture("bookstore_icon_network_error"));
    // Kept off the screen's edges: where one line is too wide the message takes two, above the button.
    constexpr double kMargin = 16;
    auto* message =
        add<Label>(QRectF(kMargin, top + 168, width() - 2 * kMargin, 54), localized("StringToastNotReachableError"),
                   appFont(20), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);
    message->setNumberOfLines(2);

    auto* button = add<PLVPopSpringButton>(QRectF(middle - 100, top + 228, 200, 44));
    button->setTitle(localized("StringRetry"));
    button->setFont(appFont(20));
    button->setBackgroundColor(themeColor("AppCommonThemeColor"));
    button->setCornerRadius(3);
    button->onClick(std::move(retry));
}

} // namespace pelio
