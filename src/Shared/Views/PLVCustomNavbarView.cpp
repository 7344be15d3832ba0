/*
 * Builds a top bar from one toolbar that holds a bottom line, a title and up to two buttons. Both
 * constructors end in the one that takes a frame. It makes the toolbar first, because the line,
 * the title and addButton all put their views into it. Of the two buttons only the right one is
 * kept, since setRightItemEnabled changes it later.
 */
#include "Shared/Views/PLVCustomNavbarView.h"

#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"

namespace pelio {
namespace {

constexpr double kRowHeight = kNavigationBarHeight - kStatusBarHeight;
constexpr double kButtonWidth = 100;
constexpr double kRightMargin = 15;
constexpr double kLineThickness = 0.5;
constexpr double kDisabledAlpha = 0.3;

} // namespace

PLVCustomNavbarItem PLVCustomNavbarItem::back(std::function<void()> action) {
    return {.itemImageName = "titlebar_icon_back", .itemAction = std::move(action)};
}

PLVCustomNavbarView::PLVCustomNavbarView(const QString& title, const OptionalItem& leftItem,
                                         const OptionalItem& rightItem)
    : PLVCustomNavbarView({0, 0, screenWidth(), kNavigationBarHeight}, title, leftItem, rightItem) {}

PLVCustomNavbarView::PLVCustomNavbarView(const QRectF& frame, const QString& title, const OptionalItem& leftItem,
                                         const OptionalItem& rightItem)
    : PLVUIView(frame) {
    m_titleView = add<Toolbar>(bounds());
    m_titleView->setBarTintColor(Qt::white);
    m_bottomLine = m_titleView->add<View>(QRectF(0, kNavigationBarHeight - kLineThickness, width(), kLineThickness));
    m_bottomLine->setBackgroundColor(themeColor("NaviBottomLineBGColor"));
    m_titleView->add<Label>(QRectF(0, kStatusBarHeight, width(), kRowHeight), title, appFont(16),
                            themeColor("CommonTitleTextColor1"), Qt::AlignHCenter);

    if (leftItem) {
        Button* button = addButton(0, *leftItem, "navbar.left");
        // With a button 100 wide, these insets leave the picture 100 - 11 - 67 = 22 points at the
        // left end, while the button itself keeps its full width.
        if (!leftItem->itemImageName.isEmpty())
            button->setImageInsets({11, 11, 67, 11});
    }
    if (rightItem) {
        m_rightButton = addButton(width() - kButtonWidth, *rightItem, "navbar.right");
        // The title keeps to the right edge, centred in the row.
        const QSizeF titleSize = textSize(rightItem->itemTitleName, m_rightButton->titleLabel()->font());
        const double rowMargin = (kRowHeight - titleSize.height()) / 2;
        // A title 30 wide gets a left inset of 100 - 15 - 30 = 55, so it runs from 55 to 85 and
        // ends 15 short of the edge.
        m_rightButton->setTitleInsets(
            {kButtonWidth - kRightMargin - titleSize.width(), rowMargin, kRightMargin, rowMargin});
        // setRightItemEnabled fades the title itself, so the button's own dimming would come on
        // top of it.
        m_rightButton->setDimsWhenDisabled(false);
    }
}

Button* PLVCustomNavbarView::addButton(double x, const PLVCustomNavbarItem& item, const QString& name) {
    auto* button = m_titleView->add<Button>(QRectF(x, kStatusBarHeight, kButtonWidth, kRowHeight));
    button->setName(name);
    button->setImage(picture(item.itemImageName));
    button->setFont(appFont(15));
    button->setTitle(item.itemTitleName);
    button->setTitleColor(item.itemTitleColor.value_or(themeColor("CommonTitleTextColor1")));
    // Without an action no handler is set, because calling an empty std::function throws.
    if (item.itemAction)
        button->onClick(item.itemAction);
    return button;
}

void PLVCustomNavbarView::setRightItemEnabled(bool enabled) {
    if (!m_rightButton)
        return;
    // The colour is read back from the button, so an item's own title colour outlasts the change
    // of state.
    m_rightButton->setTitleColor(withAlpha(m_rightButton->titleColor(), enabled ? 1 : kDisabledAlpha));
    m_rightButton->setEnabled(enabled);
}

} // namespace pelio
