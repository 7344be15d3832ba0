/*
 * Builds a view over the whole screen, with a black mask and a panel of buttons, and takes it
 * through one showing. There are two ways out: hidePopView fades mask and panel and then emits
 * hideFinished, while choose emits the item at once and fades the panel. Both set m_isClosing
 * before anything else, so only the first of them runs, and showPopView does nothing from then on.
 */
#include "Modules/BookShelfClasses/BookShelfViews/PLVBookShelfMenuPopView.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/Colors.h"
#include "Platform/Ui/Fonts.h"
#include "Platform/Ui/ImageView.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/StyledText.h"
#include "Shared/Badges/PLVFloatNewMarkView.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Theme/PLVAppThemeManager.h"
#include "Shared/Views/PLVPanelView.h"

#include <algorithm>
#include <utility>

namespace pelio {
namespace {

constexpr double kPanelWidth = 150;
constexpr double kItemHeight = 39.75;
constexpr double kArrowOffset = 134;
constexpr double kArrowHeight = 6;
constexpr double kMaskAlpha = 0.3;
constexpr Duration kPopTime = 180ms;
constexpr Duration kMaskHideTime = 160ms;
constexpr QPointF kSignInDotOrigin{95, 4};

} // namespace

PLVBookShelfMenuPopView::PLVBookShelfMenuPopView(QPointF point, bool offersSignIn) : PLVUIView(screenBounds()) {
    setHidden(true);
    m_mask = add<View>(bounds());
    m_mask->setBackgroundColor(Qt::black);
    m_mask->setAlpha(0);
    // Touches on the dimmed screen have to reach the menu itself, whose touchEnded closes it.
    m_mask->setUserInteractionEnabled(false);

    // Room for three rows of 39.75, which take 119.25, or for two, which take 79.5.
    const double panelHeight = offersSignIn ? 120 : 80;
    // For a point at (300, 60) the panel starts at (166, 66) and ends at 316 on the right. The
    // arrow is centred 134 into it and rises 6 above it, which brings its tip back to (300, 60).
    m_panel = add<PLVPanelView>(QRectF(point.x() - kArrowOffset, point.y() + kArrowHeight, kPanelWidth, panelHeight),
                                QMarginsF());
    // The same tip in shares of the panel's size: 134 / 150 across, and -6 / 120 or -6 / 80 down,
    // just above the top edge.
    m_panel->configPointsWithPosition(point, {kArrowOffset / kPanelWidth, -kArrowHeight / panelHeight});
    m_panel->add<ImageView>(m_panel->bounds(), picture("bookshelf_popover-base"));
    auto* arrow = m_panel->add<ImageView>(picture("bookshelf_popover-arrow"));
    arrow->setOrigin({kArrowOffset - arrow->width() / 2, -kArrowHeight});

    addItem(Item::BookStore, "StringBookShelfPopTipBookStore", "bookshelf_popover-icon-bookStore");
    addItem(Item::WifiImport, "StringBookShelfPopTipWifiImport", "bookshelf_popover-icon-WiFI");
    // Below the import item as well, so that without the sign-in item it closes the panel's foot.
    addSeparator(2 * kItemHeight);
    if (offersSignIn) {
        m_signInButton = addItem(Item::SignIn, "StringBookShelfPopTipMySignIn", "signIn_pop_enter");
        // Asked once, while the menu is built.
        m_signInButton->setEnabled(PLVAppInfoManager::sharedInstance().isSignInEnable());
    }
}

Button* PLVBookShelfMenuPopView::addItem(Item item, const QString& titleKey, const QString& imageName) {
    // The value of the item is also its row: 0, 39.75 and 79.5 from the top. Renumbering the enum
    // would move the buttons.
    const double y = static_cast<int>(item) * kItemHeight;
    if (item == Item::WifiImport)
        addSeparator(y);

    auto* button = m_panel->add<PLVPopSpringButton>(QRectF(0, y, kPanelWidth, kItemHeight));
    button->setTitle(localized(titleKey));
    button->setTitleColor(themeColor("CommonTitleTextColor1"));
    button->setFont(appFont(12));
    button->setImage(picture(imageName));
    button->setContentAlignment(Qt::AlignLeft);
    button->setContentInsets({15, 0, 0, 0});
    button->setTitleInsets({10, 0, 0, 0});
    button->onClick([this, item] { choose(item); });
    return button;
}

void PLVBookShelfMenuPopView::addSeparator(double y) {
    m_panel->add<View>(QRectF(0, y, kPanelWidth, hairline()))->setBackgroundColor(withAlpha(Qt::black, 0.1));
}

void PLVBookShelfMenuPopView::showPopView() {
    if (m_isClosing)
        return;
    setHidden(false);
    animate(kPopTime, [&] { m_mask->setAlpha(kMaskAlpha); });
    m_panel->showAnimateWithDuration(kPopTime);
}

void PLVBookShelfMenuPopView::showSignInRedDot(bool show) {
    if (!m_signInButton)
        return;
    if (!show)
        return hideFloatNewMark(m_signInButton);
    // In the item's top corner, above its title: a longer title, as in English, runs below it.
    showFloatNewMark(m_signInButton, FloatNewMark::Dot, kSignInDotOrigin);
}

void PLVBookShelfMenuPopView::hidePopView() {
    // exchange gives the value from before: the first call gets false and goes on, a second one
    // gets true and stops here.
    if (std::exchange(m_isClosing, true))
        return;
    animate(kMaskHideTime, [&] { m_mask->setAlpha(0); });
    // The signal goes out while the menu still exists. deleteLater puts the deletion off until
    // control is back in the event loop, as this callback still runs on behalf of the menu's own
    // panel.
    m_panel->hideAnimateWithDuration(kMaskHideTime, [this](bool) {
        emit hideFinished();
        deleteLater();
    });
}

void PLVBookShelfMenuPopView::touchEnded(const Touch&) {
    // Once the menu is closing, either call returns at once.
    if (m_panel->isShow())
        hidePopView();
    else
        showPopView();
}

void PLVBookShelfMenuPopView::choose(Item item) {
    if (std::exchange(m_isClosing, true))
        return;
    // Sent before the fade, so the receiver can act while the panel goes. If it calls hidePopView
    // in answer, nothing happens, as m_isClosing is already set.
    emit MenuPopViewClickedAtIndex(item);
    animate(
        {.duration = kPopTime, .delay = 10ms}, [&] { m_panel->setAlpha(0); }, this, [this](bool) { discard(); });
}

bool PLVBookShelfMenuPopView::keyPressed(Qt::Key key) {
    if (key == Qt::Key_Escape)
        hidePopView();
    // The same answer for every key, though only Escape closes the menu.
    return true;
}

} // namespace pelio
