/*
 * Connects the shelf's buttons to the book store, the import and the sign-in through the
 * navigator. Most entries first check clickAsyncBlock in the shared shelf state, which keeps a
 * second tap from starting another jump while a delayed one or an animation is pending. The menu
 * reports its choice to runMenuItem() and its closing to the sign-in tip. The import makes this
 * object the transport's delegate: the shelf sinks away, books arrive through uploadFinish(), and
 * quitAction() brings the shelf back.
 */
#include "Modules/BookShelfClasses/ShelfShortcuts.h"

#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/Statistics.h"
#include "Modules/BookShelfClasses/BookShelfViews/ShelfView.h"
#include "Modules/BookShelfClasses/ShelfSignInTip.h"
#include "Platform/System/Device.h"
#include "Platform/System/Port.h"
#include "Platform/Ui/ViewController.h"
#include "Shared/Navigator.h"
#include "Shared/Pop/PLVAnimationManager.h"
#include "Shared/Pop/PLVPopSpringButton.h"
#include "Shared/Pop/PLVPopUitl.h"
#include "Shared/Ports/SignInGame.h"

namespace pelio {
namespace {

using Item = PLVBookShelfMenuPopView::Item;

// Long enough for the tapped button to finish its bounce.
constexpr Duration kJumpDelay = 600ms;

} // namespace

ShelfShortcuts::ShelfShortcuts(ShelfState& state, ShelfView& view, QObject* parent)
    : QObject(parent), m_state(state), m_view(view) {
    // The tip draws its badge on this button, so it must know the button before a menu can open.
    ShelfSignInTip::sharedInstance().attach(view.naviBar()->addBooksBtn());
    connect(view.naviBar()->addBooksBtn(), &Control::clicked, this, &ShelfShortcuts::showMenu);
    // Block and jump have the same length, so taps count again at about the time the store opens.
    connect(view.grid(), &ShelfGrid::addButtonTapped, this, [this](View* button) {
        if (!blockTapsFor(kJumpDelay))
            return;
        button->addAnimation("bounce", PLVPopUitl::PopAnimationSpringTwoAnimation());
        gotoBookStoreAfter(kJumpDelay);
    });
    // A long press jumps at once, without a bounce to wait for, and sets no block of its own.
    connect(view.grid(), &ShelfGrid::addCellLongPressed, this, [this] {
        if (!m_state.clickAsyncBlock)
            port<Navigator>().GotoBookStore(true);
    });
    // The block outlasts the jump: the store opens after 500 ms, and taps stay ignored for 500 ms
    // more.
    connect(view.GotoBookStoreBtn(), &Control::clicked, this, [this] {
        if (blockTapsFor(1s))
            gotoBookStoreAfter(500ms);
    });
}

// Tests and sets the flag in one step; a caller that gets false must not go on to schedule its
// jump.
bool ShelfShortcuts::blockTapsFor(Duration duration) {
    if (m_state.clickAsyncBlock)
        return false;
    m_state.clickAsyncBlock = true;
    after(duration, this, [this] { m_state.clickAsyncBlock = false; });
    return true;
}

void ShelfShortcuts::gotoBookStoreAfter(Duration delay) {
    after(delay, this, [] { port<Navigator>().GotoBookStore(true); });
}

void ShelfShortcuts::showMenu() {
    if (m_state.clickAsyncBlock || m_state.editStatus)
        return;
    reportClick(10015, Stat::Click_BookShelf_PopMenuButtonClick, Stat::PageView_BookShelf);

    PLVPopSpringButton* button = m_view.naviBar()->addBooksBtn();
    // The sign-in item needs both a connected game and an app that supports it.
    const bool offersSignIn = isPortConnected<SignInGame>() && PLVAppInfoManager::sharedInstance().isSpportSignIn();
    // Over the tab bar too.
    auto* menu = port<Navigator>().mainViewController()->view()->add<PLVBookShelfMenuPopView>(
        QPointF(button->center().x(), button->bottom() - 5), offersSignIn);
    // The menu opens at the button's horizontal centre, 5 above its lower edge: with the bottom at
    // 64 the point's y is 59.
    connect(menu, &PLVBookShelfMenuPopView::MenuPopViewClickedAtIndex, this, &ShelfShortcuts::runMenuItem);
    // The tip comes back once the button has finished its pulse, not under it.
    connect(menu, &PLVBookShelfMenuPopView::hideFinished, button,
            [this, button] { button->bigTwinke([this](bool) { menuClosed(); }); });
    // Either notice closes an open menu. The menu itself is the observer, so these belong to this
    // one menu and not to the shelf.
    kCheckNeedExitViews.observe(menu, [menu] { menu->hidePopView(); });
    kCheckNeedExitViewsForSignIn.observe(menu, [menu] { menu->hidePopView(); });
    menu->showPopView();
    // Comes after the menu is up: it sets the red dot on the menu and shrinks the badge on the
    // button.
    if (offersSignIn)
        ShelfSignInTip::sharedInstance().menuOpened(menu);
    reportEvent(10001);
}

// The common end tells the tip that the menu is done. For the import, showWifiImport() has by then
// set m_importShown, so menuClosed() keeps quiet.
void ShelfShortcuts::runMenuItem(Item item) {
    switch (item) {
    case Item::BookStore:
        // The visit counts when the store comes up, not at the tap.
        blockTapsFor(kJumpDelay);
        after(kJumpDelay, this, [] {
            port<Navigator>().GotoBookStore(true);
            reportClick(10016, Stat::Click_BookShelf_PopMenuHotBooksClick, Stat::PageView_BookShelf);
        });
        break;
    case Item::WifiImport:
        showWifiImport();
        reportClick(10017, Stat::Click_BookShelf_PopMenuWifiUploadClick, Stat::PageView_BookShelf);
        break;
    case Item::SignIn:
        reportClick(10018, Stat::Click_BookShelf_PopMenuSigninClick, Stat::PageView_BookShelf);
        port<Navigator>().GotoSignIn(true);
        break;
    }
    menuClosed();
}

// The closed menu lets the sign-in decide again, which may bring its guide: not over the import sheet just opened.
void ShelfShortcuts::menuClosed() {
    if (!m_importShown)
        ShelfSignInTip::sharedInstance().menuClosed();
}

void ShelfShortcuts::showWifiImport() {
    auto& transport = PLVWifiTransportManage::shareInstance();
    // The delegate is set before the sheet opens, so that its callbacks arrive here.
    transport.setDelegate(this);
    transport.showWifiTransport(PLVWifiTransportManageType::WifiBook, port<Navigator>().rootView());
    m_importShown = true;

    // Set directly and not through blockTapsFor(), because the end of the animation, and not a
    // fixed time, releases it.
    m_state.clickAsyncBlock = true;
    const PLVAnimationManager& animations = PLVAnimationManager::sharedInstance();
    animations.hiddenViewAnimationWithLayer(&m_view, animations.bookShelfRotateValue(), [this](bool finished) {
        // Released even when the animation was cut short, or the shelf would go on ignoring taps.
        m_state.clickAsyncBlock = false;
        // The screen stays on for the import once the shelf has sunk, unless the sheet was left before that.
        if (finished && m_importShown)
            Device::setIdleTimerDisabled(true);
    });
}

// The transport is shared and reports other types as well; those must not move the shelf.
void ShelfShortcuts::quitAction(PLVWifiTransportManageType type) {
    if (type != PLVWifiTransportManageType::WifiBook)
        return;
    const PLVAnimationManager& animations = PLVAnimationManager::sharedInstance();
    // Cleared before the shelf rises: if the sinking animation completes late, its callback sees
    // that the sheet is gone and does not keep the screen on.
    m_importShown = false;
    animations.showViewAnimationWithLayer(&m_view, animations.bookShelfRotateValue());
    Device::setIdleTimerDisabled(false);
}

// Just a book really added is counted and announced. The result goes back to the transport in
// every case, so it can tell the other outcomes apart.
AddBookResult ShelfShortcuts::uploadFinish(const QString& path) {
    const AddBookResult result = PLVBookMarkDataManager::sharedInstance().addBookFromWifiImportWithPath(path);
    if (result != AddBookResult::Added)
        return result;
    reportClick(10019, Stat::Click_BookShelf_WifiUploadBookSuccess, Stat::PageView_BookShelf);
    emit bookImported();
    return result;
}

} // namespace pelio
