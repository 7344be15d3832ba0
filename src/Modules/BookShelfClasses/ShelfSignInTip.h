#pragma once

#include "Shared/Ports/SignInNotices.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

namespace pelio {

class ImageView;
class PLVBookShelfMenuPopView;
class PLVPopSpringButton;

// The shelf's reminders of the daily game: a small seedling on the more button that pops in and wiggles at most once a
// day, the red mark on the menu's sign-in item, and the guide's seed flying into the more button.
class ShelfSignInTip : public QObject, public SignInShelfTips {
public:
    static ShelfSignInTip& sharedInstance();

    // The shelf's more button, on which the tip stands.
    void attach(PLVPopSpringButton* moreButton);
    // The menu has opened: the tip shrinks away and the item shows its mark.
    void menuOpened(PLVBookShelfMenuPopView* menu);
    // The menu has closed, or one of its items ran: the reminder is decided again.
    void menuClosed();

    void showOptionMenuTipNotice(bool show) override;
    void showMenuPopViewSignInRedNotice(bool show) override;
    void seedAnimationStarting(View* seed) override;

    bool showSignInRedDot() const { return m_showSignInRedDot; }
    ImageView* tip() const { return m_tip; }
    // Where the guide's seed lands: the more button's centre, 4 points left and 8 up, in window points.
    QPointF windowPointForNaviRightButton() const;

private:
    ShelfSignInTip();
    void showSigninTipView();
    void hideSiginTipView();
    void seedAnimaionFinish();

    QPointer<PLVPopSpringButton> m_moreButton;
    QPointer<PLVBookShelfMenuPopView> m_menu;
    QPointer<ImageView> m_tip;
    QPointer<View> m_seed;
    bool m_showSignInRedDot = false;
    bool m_shrunk = false;
};

} // namespace pelio
