#include "Modules/WebPage/PLVWebLoadErrorView.h"

#include "App/Shared/Pop/PLVPopSpringButton.h"
#include "App/Shared/Theme/PLVAppThemeManager.h"
#include "App/Shared/Theme/PLVGlobalParameterDefine.h"
#include "Platform/System/Resources.h"

namespace pelio {

PLVWebLoadErrorView::PLVWebLoadErrorView(std::function<void()> retry) : View(screenBounds()) {
    constexpr double kContentHeight = 420;
    const double top = std::trunc((height() - kContentHeight) / 2);
    const double middle = width() / 2;

    setName("web.error");
    setBackgroundColor(Qt::white);
    add<ImageView>(QRectF(middle - 80, top, 160, 160), picture("bookstore_icon_network_error"));
    // Kept off the screen's edges, so that a long text shrinks or elides before it touches them.
    constexpr double kSideMargin = 15;
    add<Label>(QRectF(kSideMargin, top + 180, width() - 2 * kSideMargin, 20), localized("StringToastNotReachableError"),
               appFont(20), themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);

    auto* button = add<PLVPopSpringButton>(QRectF(middle - 100, top + 228, 200, 44));
    button->setTitle(localized("StringRetry"));
    button->setFont(appFont(20));
    button->setBackgroundColor(themeColor("AppCommonThemeColor"));
    button->setCornerRadius(3);
    button->onClick(std::move(retry));
}

} // namespace pelio
