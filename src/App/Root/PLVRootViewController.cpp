/*
 * Builds the window's tree of screens and moves between them: a main navigation whose first screen
 * holds the tab bar with the tabs' views below it. The tabs' screens are made in loadView(), or,
 * when put off, by buildDeferredTabScreens(), which has to run before anything uses m_tabs or the
 * three tab controllers. Jumps to a tab meet in jumpToTab(), where the bar's selection moves last
 * because it is also the record of which tab is current. Opening books and saving places is left
 * to ReaderPresenter, which loadView() creates.
 */
#include "App/Root/PLVRootViewController.h"

#include "App/Root/ReaderPresenter.h"
#include "App/Root/RechargeRoute.h"
#include "CommonLibs/AppInfo/PLVAppInfoManager.h"
#include "CommonLibs/Settings/PLVAppSettings.h"
#include "CommonLibs/Shelf/PLVBookMarkDataManager.h"
#include "CommonLibs/Statistics/PLVUserStatisticManager.h"
#include "CommonLibs/User/PLVUserManager.h"
#include "Handlers/OperationManager/PopUpChain.h"
#include "Modules/BookShelfClasses/PLVBookShelfRootViewController.h"
#include "Modules/BookStore/Cover/PLVBookCoverViewController.h"
#include "Modules/BookStore/PLVBookStoreRootViewController.h"
#include "Modules/MoreTabClasses/PLVMoreTabRootViewController.h"
#include "Modules/WebPage/PLVPublicBookBasedWebViewController.h"
#include "Platform/System/LifeCycle.h"
#include "Platform/System/Queues.h"
#include "Platform/System/Resources.h"
#include "Platform/Ui/Animation.h"
#include "Platform/Ui/NavigationController.h"
#include "Platform/Ui/Pictures.h"
#include "Platform/Ui/Scene/Director.h"
#include "Platform/Ui/Screen.h"
#include "Shared/Base/PLVNavigationViewController.h"
#include "Shared/Ports/LaterFeatures.h"
#include "Shared/TabBar/PLVTabbarView.h"
#include "Shared/Theme/PLVGlobalParameterDefine.h"
#include "Shared/Toast/PLVToastManager.h"

#include <QQuickWindow>

namespace pelio {
namespace {

constexpr int kTabViewTag = 9000001;
// A tab coming in starts this far to the right and slides to 0 in tabChangeMotion().
constexpr double kTabEntryOffset = 35;
constexpr Duration kCoverPushDelay = 100ms; // lets a tab switch land first
constexpr Duration kBackgroundStepsDelay = 500ms;
// However long a book's first page takes, the screens behind it are not put off longer.
constexpr Duration kDeferredTabsLimit = 1s;

// Tells the user when a feature's port is unconnected.
template <class Feature>
bool requireFeature() {
    // The toast is raised here, so a caller that gets false only has to return.
    if (!isPortConnected<Feature>())
        PLVToastManager::showNoticeToastWithName("StringFeatureNotAvailable", PLVToastMark::Error);
    return isPortConnected<Feature>();
}

} // namespace

PLVRootViewController& PLVRootViewController::sharedInstance() {
    // Made on first use and never deleted, so the observers and timers tied to it stay valid until
    // the process ends.
    static auto* root = new PLVRootViewController;
    return *root;
}

PLVRootViewController::PLVRootViewController() {
    LifeCycle::kDidEnterBackground.observe(this, [this] {
        // The steps wait half a second, and m_backgroundSteps tells the handler for termination
        // whether they are still due.
        m_backgroundSteps = after(kBackgroundStepsDelay, this, [this] { responseDidEnterBackground(); });
    });
    LifeCycle::kWillTerminate.observe(this, [this] {
        // If the process ends within the delay, the steps run now, since the timer would come too
        // late. An inactive timer means that they have run already or were never due, and they are
        // not repeated.
        if (m_backgroundSteps.isActive()) {
            m_backgroundSteps.cancel();
            responseDidEnterBackground();
        }
    });
    LifeCycle::kWillEnterForeground.observe(this, [this] { responseWillEnterForeground(); });
}

void PLVRootViewController::loadView() {
    PLVUIViewController::loadView();
    initMainViewController();
    initTabbarItems();
    // Comes after initMainViewController(), because the presenter's constructor connects to the
    // main navigation. childForStatusBar() also takes a set m_reader as the sign that the
    // navigation and the bar exist.
    m_reader = new ReaderPresenter(*this);
    // When the screens are put off, m_tabs stays filled with nulls and only the bar stands on the
    // main screen.
    if (!m_defersTabScreens) {
        setTabbarView();
        showTabView(RootTab::BookShelf);
    }
    updateTabBarFloatNew();
    // Coming back to the main screen uncovers the tabs, so screens still put off are made then.
    // Once they exist the call returns at once.
    connect(m_mainNav, &NavigationController::didShowViewController, this, [this](ViewController* shown) {
        if (shown == m_mainViewController)
            buildDeferredTabScreens();
        // The sign-in scenes take drags of their own, which must not take the screen away.
        if (shown && shown == scene::Director::existing())
            m_mainNav->backSwipeGesture()->setEnabled(false);
    });
}

void PLVRootViewController::initMainViewController() {
    m_mainViewController = new PLVUIViewController;
    m_mainViewController->view()->setBackgroundColor(Qt::black);
    m_mainNav = new PLVNavigationViewController(m_mainViewController);
    addChild(m_mainNav);
    view()->addSubview(m_mainNav->view());
    port<CouponDelivery>().clickRootViewTab(RootTab::BookShelf);
}

void PLVRootViewController::initTabbarItems() {
    m_tabBar = m_mainViewController->view()->add<PLVTabbarView>(
        QRectF(0, screenHeight() - kTabBarHeight, screenWidth(), kTabBarHeight));
    m_tabBar->setAutoresizing(Flexible::Width | Flexible::TopMargin);
    const auto item = [](RootTab tab, const char* titleKey, const char* image, const char* selectedImage) {
        // The tag carries the RootTab value; currentTabType() and the tap handler cast it back.
        return PLVTabbarItem{localized(titleKey), picture(image), picture(selectedImage), static_cast<int>(tab)};
    };
    m_tabBar->setTabItems({
        item(RootTab::BookShelf, "StringHomeTabBookShelf", "tabbar_icon_shelf_default", "tabbar_icon_shelf_active"),
        item(RootTab::BookStore, "StringHomeTabBookStore", "tabbar_icon_store_default", "tabbar_icon_store_active"),
        item(RootTab::Mine, "StringHomeTabMore", "tabbar_icon_more_default", "tabbar_icon_more_active"),
    });
    connect(m_tabBar, &PLVTabbarView::didSelectItem, this, [this](const PLVTabbarItem& tapped) {
        const auto tab = static_cast<RootTab>(tapped.tag);
        // This relies on the bar reporting a tap before it moves its own selection. Were the
        // selection moved first, currentTabType() would already equal the tapped tab and no tap
        // would switch anything.
        if (tab == currentTabType())
            return;
        didSelectTab(tab);
        doPopUpCheck(tab);
    });
}

void PLVRootViewController::setTabbarView() {
    m_bookShelf = new PLVBookShelfRootViewController;
    m_bookStore = new PLVBookStoreRootViewController;
    m_moreTab = new PLVMoreTabRootViewController;
    // The order has to match the values of RootTab, because navigationOf() uses the enum's value
    // as an index into m_tabs.
    const std::array<PLVUIViewController*, 3> roots{m_bookShelf, m_bookStore, m_moreTab};
    for (size_t index = 0; index < roots.size(); ++index) {
        roots[index]->setViewIndex(static_cast<int>(index));
        m_tabs[index] = new PLVNavigationViewController(roots[index]);
        // Only the controller is attached here. Its view enters the main screen in showTabView(),
        // when the tab is first shown.
        m_mainViewController->addChild(m_tabs[index]);
    }
}

// --- Tabs ---

RootTab PLVRootViewController::currentTabType() const {
    // Without a bar or a selected item the shelf counts as current, which matches the tab that is
    // shown first.
    const PLVTabbarItem* item = m_tabBar ? m_tabBar->selectedItem() : nullptr;
    return item ? static_cast<RootTab>(item->tag) : RootTab::BookShelf;
}

void PLVRootViewController::showTabView(RootTab tab) {
    View* tabView = navigationOf(tab)->view();
    tabView->setTag(kTabViewTag);
    // Placed right below the bar, the view covers the tabs shown earlier while the bar stays on
    // top and can be tapped.
    m_mainViewController->view()->insertSubviewBelow(tabView, m_tabBar);
}

void PLVRootViewController::didSelectTab(RootTab tab) {
    // Expects the bar still to have the old tab selected, as the steps below use that selection to
    // find the tab being left.
    if (tab == currentTabType())
        return;
    navigationOf(currentTabType())->view()->endEditing();
    // Runs before the view is inserted, so that the tab enters transparent and shifted instead of
    // flashing up at its final place.
    tabChangeMotion(navigationOf(tab)->view());
    showTabView(tab);
    if (tab == RootTab::Mine)
        m_moreTab->didSelectedMoreTab();
    kRootTabBarDidChanged.post(tab);
    // Left to the main loop because childForStatusBar() goes by the bar's selection, which
    // jumpToTab() moves only after this method has returned.
    onMain(this, [] { Screen::sharedInstance().updateStatusBar(); });
}

void PLVRootViewController::notifyViewAppearCurTab(RootTab oldTab, RootTab selectedTab) {
    if (oldTab == selectedTab)
        return;
    // navigationOf() gives null while the screens are put off, so each side is tested on its own.
    if (NavigationController* leaving = navigationOf(oldTab))
        leaving->beginAppearanceTransition(false, false);
    if (NavigationController* coming = navigationOf(selectedTab))
        coming->beginAppearanceTransition(true, false);
}

void PLVRootViewController::tabChangeMotion(View* tabView) {
    const auto enableTabBar = [this] { m_tabBar->enableTabBarButtonClick(true); };
    // Taps are held off for the first 100 ms only, while the slide takes 360 ms. A second switch
    // can therefore begin before this one has ended, which is why the tabs underneath are removed
    // with such care.
    m_tabBar->enableTabBarButtonClick(false);
    tabView->setAlpha(0);
    tabView->setX(kTabEntryOffset);

    // The tabs underneath leave only once this one covers them fully. When another switch began meanwhile, its own
    // entry decides, since this tab is not opaque yet.
    struct Entry {
        // One for the slide and one for the fade. The fade ends first, after 300 ms, and takes the
        // count from 2 to 1; the slide takes it to 0 after 360 ms, and only then may the covered
        // tabs go.
        int running = 2;
        // Turns false for good as soon as either animation is cut short, since the tab may then
        // not cover what lies under it.
        bool finished = true;
    };
    // Shared, because both completion handlers outlive this call and have to count on the same
    // object.
    const auto entry = std::make_shared<Entry>();
    const auto entryStepDone = [this, entry, tabView = QPointer(tabView)](bool finished) {
        entry->finished = entry->finished && finished;
        // The current tab is looked up when the animation ends, not when it starts. Going from the
        // shelf to the store and quickly on to Mine, the store's entry finds Mine current and
        // removes nothing; Mine's own entry clears up.
        if (--entry->running == 0 && entry->finished && tabView && tabView == navigationOf(currentTabType())->view())
            removeCoveredTabs();
    };
    animate(
        {.duration = 360ms, .springDamping = 1, .springVelocity = 5}, [&] { tabView->setX(0); }, this,
        [enableTabBar, entryStepDone](bool finished) {
            enableTabBar();
            entryStepDone(finished);
        });
    animate(
        300ms, [&] { tabView->setAlpha(1); }, this, entryStepDone);
    after(100ms, this, enableTabBar);
}

// Nobody sees them any more, so they leave the window, where they would go on drawing and animating.
void PLVRootViewController::removeCoveredTabs() {
    for (NavigationController* tab : m_tabs) {
        // The loaded test comes first, so that view() is not asked of a tab whose view has not
        // been loaded.
        if (tab != navigationOf(currentTabType()) && tab->isViewLoaded())
            tab->view()->removeFromSuperview();
    }
}

// Called for taps on the bar only. A jump through jumpToTab() switches the tab without these
// notices and click reports.
void PLVRootViewController::doPopUpCheck(RootTab tab) {
    switch (tab) {
    case RootTab::BookShelf:
        port<SignInNotices>().checkNoticeSignIn(false);
        reportClick(Stat::Click_BookShelf, Stat::PageView_MainTab);
        break;
    case RootTab::BookStore:
        reportClickThenEvent(20000, Stat::Click_BookStore, Stat::PageView_MainTab);
        break;
    case RootTab::Mine:
        reportClickThenEvent(60000, Stat::Click_Mine, Stat::PageView_MainTab);
        break;
    }
    PLVPopUpManager::shareInstance().startTabPass(tab);
    port<CouponDelivery>().clickRootViewTab(tab);
}

void PLVRootViewController::updateTabBarFloatNew() {
    // The membership guide is only worth a mark while there is a membership to show.
    const bool hasNews = PLVUserManager::sharedInstance().notices().shouldNoticeCustomResponse() ||
                         (isPortConnected<MonthlyScreens>() && PLVAppInfoManager::sharedInstance().isUseMonthlyGuide());
    m_tabBar->setTabWithType(static_cast<int>(RootTab::Mine), hasNews ? FloatNewMark::Dot : FloatNewMark::None);
}

void PLVRootViewController::hideTabbar() {
    m_tabBar->setHidden(true);
}

void PLVRootViewController::resumeTabbar() {
    // rootVCHideTabbarWithAnimation() leaves the bar just below the screen without marking it
    // hidden, so clearing the hidden flag alone would not bring it back.
    m_tabBar->setBottom(screenHeight());
    m_tabBar->setHidden(false);
}

void PLVRootViewController::rootVCHideTabbarWithAnimation() {
    animate(333ms, [&] { m_tabBar->setY(screenHeight()); });
}

void PLVRootViewController::rootVCShowTabbarWithAnimation() {
    // Has to come before the slide, or a bar put away by hideTabbar() would move up unseen.
    m_tabBar->setHidden(false);
    animate(400ms, [&] { m_tabBar->setBottom(screenHeight()); });
}

bool PLVRootViewController::isShowingReadingPage() const {
    return m_reader && m_reader->showsLoadedPage();
}

ViewController* PLVRootViewController::childForStatusBar() const {
    if (!m_reader)
        return nullptr;
    // More than one screen means that something lies over the tabs, and the topmost decides.
    // Otherwise it is the first screen of the current tab, or null while the tabs are put off.
    if (m_mainNav->viewControllers().size() > 1)
        return m_mainNav->topViewController();
    NavigationController* tab = navigationOf(currentTabType());
    return tab ? tab->viewControllers().first() : nullptr;
}

// --- Jumps ---

void PLVRootViewController::jumpToTab(RootTab tab, bool animated) {
    // didSelectTab() uses navigationOf() without testing it for null, so the screens have to exist
    // first.
    buildDeferredTabScreens();
    m_mainNav->popToRootViewController(animated);
    didSelectTab(tab);
    // Last on purpose: with the selection moved earlier, didSelectTab() would take the tab for the
    // current one and return without showing it.
    m_tabBar->setItemHilightedAndSelectedByTag(static_cast<int>(tab));
}

void PLVRootViewController::GotoBookStore(bool animated) {
    onMain(this, [this, animated] {
        jumpToTab(RootTab::BookStore, animated);
        resumeTabbar();
    });
}

void PLVRootViewController::GotoMine(bool animated) {
    onMain(this, [this, animated] {
        endPageView(Stat::PageView_MineTab);
        beginPageView(Stat::PageView_MineTab);
        jumpToTab(RootTab::Mine, animated);
        resumeTabbar();
    });
}

void PLVRootViewController::GotoBookShelfAnimated(bool animated) {
    // m_bookShelf is null while the screens are put off, and jumpToTab() would make them only
    // after the two calls below.
    buildDeferredTabScreens();
    m_bookShelf->refreshBookShelf();
    m_bookShelf->autoExitEditMode();
    jumpToTab(RootTab::BookShelf, animated);
}

void PLVRootViewController::GotoFeedBack() {
    jumpToTab(RootTab::Mine, false);
    // Empties the tab's own stack down to its first screen, so that the feedback screen does not
    // land on top of something opened there earlier.
    navigationOf(RootTab::Mine)->popToRootViewController(false);
    m_moreTab->gotoFeedBackViewController(false);
}

void PLVRootViewController::GotoSignIn(bool animated) {
    // The order decides what the user sees: where sign-in is not supported nothing happens, while
    // an unconnected port brings up the toast.
    if (!PLVAppInfoManager::sharedInstance().isSpportSignIn() || !requireFeature<SignInGame>())
        return;
    GotoBookShelfAnimated(false);
    port<SignInGame>().showSignInView(animated);
}

void PLVRootViewController::GotoMonthlyArea() {
    if (!requireFeature<MonthlyScreens>())
        return;
    GotoBookStore(false);
    // Posted like the switch in GotoBookStore(), and after it, so that the store is in front by
    // the time the area is shown.
    onMain(this, [] { port<MonthlyScreens>().showMonthlyArea(); });
}

void PLVRootViewController::GotoBookCoverWithBid(const QString& bookID, bool jump) {
    if (bookID.isEmpty())
        return;
    if (jump)
        GotoBookStore(false);
    auto* cover = new PLVBookCoverViewController(bookID);
    // The jump pops the main navigation to its first screen, so a cover pushed before it would be
    // taken away again.
    after(kCoverPushDelay, this, [this, cover] { m_mainNav->pushViewController(cover); });
    Screen::sharedInstance().updateStatusBar();
}

void PLVRootViewController::GotoWebviewWithUrl(const QString& url, bool jump) {
    const QString address = url.trimmed();
    if (!address.startsWith("http://") && !address.startsWith("https://"))
        return;
    if (jump)
        GotoBookStore(false);
    onMain(this, [this, address] {
        m_mainNav->pushViewController(new PLVPublicBookBasedWebViewController(localized("StringBookStoreTitleText"),
                                                                              address, {}, WebViewOption::History));
    });
}

void PLVRootViewController::GotoRecharge(RechargeKind kind, bool jump) {
    if (!requireFeature<RechargeScreens>())
        return;
    if (jump)
        GotoMine(false);
    // Queued behind the switch that GotoMine() posts, for the same reason as in GotoMonthlyArea().
    onMain(this, [kind, jump] { routeToRecharge(kind, jump); });
}

// --- Reader and life cycle ---

bool PLVRootViewController::showReaderWithBook(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place,
                                               PLVOpenBookAnimationView* animationView) {
    return m_reader->show(book, from, place, animationView);
}

bool PLVRootViewController::isReading() const {
    // Needs the view to have loaded, since m_reader is made in loadView() and is not tested here.
    return m_reader->isReading();
}

bool PLVRootViewController::showReaderAtOnce(const BookPtr& book, const ReadingPlace& place) {
    // With AtOnce the presenter does not ask the shelf for its opening animation. Asking would
    // make the very screens that are being put off.
    if (!m_reader->show(book, ReaderOrigin::BookShelf, place, nullptr, ReaderPresenter::Entrance::AtOnce)) {
        // No reader will cover the main screen now, so the shelf has to be there.
        buildDeferredTabScreens();
        return false;
    }
    if (!m_defersTabScreens)
        return true;
    // Looks after each frame whether the page is up. Several frames may post the build before the
    // connection is cut, but only the first build finds m_defersTabScreens still set.
    m_deferredTabsFrames = connect(&Screen::sharedInstance().quickWindow(), &QQuickWindow::frameSwapped, this, [this] {
        if (isShowingReadingPage())
            onMain(this, [this] { buildDeferredTabScreens(); });
    });
    m_deferredTabsLimit = after(kDeferredTabsLimit, this, [this] { buildDeferredTabScreens(); });
    return true;
}

void PLVRootViewController::buildDeferredTabScreens() {
    // The loaded test stands first so that a call before loadView() leaves the flag alone, which
    // loadView() still has to read. Clearing the flag before the work starts makes a call from
    // within the building return at once.
    if (!isViewLoaded() || !std::exchange(m_defersTabScreens, false))
        return;
    m_deferredTabsLimit.cancel();
    disconnect(m_deferredTabsFrames);
    setTabbarView();
    showTabView(RootTab::BookShelf);
    // The list is emptied as it is taken, so each step is handed on at most once. A step whose
    // owner has been destroyed is dropped.
    for (auto& [owner, step] : std::exchange(m_afterTabScreens, {})) {
        if (owner)
            onMain(owner, std::move(step));
    }
}

void PLVRootViewController::afterTabScreens(const QObject* owner, std::function<void()> step) {
    // With the screens in place the step runs inside this call, so callers must be ready for it to
    // finish before they go on.
    if (!m_defersTabScreens)
        return step();
    m_afterTabScreens.append({owner, std::move(step)});
    // Should the book never be shown, the screens are made all the same.
    if (!m_deferredTabsLimit.isActive())
        m_deferredTabsLimit = after(kDeferredTabsLimit, this, [this] { buildDeferredTabScreens(); });
}

PLVBookShelfRootViewController* PLVRootViewController::bookShelfRootViewController() {
    // Makes sure that the pointer is set for any caller that comes after loadView(); before that
    // it is still null.
    buildDeferredTabScreens();
    return m_bookShelf;
}

PLVBookStoreRootViewController* PLVRootViewController::bookStoreRootViewController() {
    buildDeferredTabScreens();
    return m_bookStore;
}

void PLVRootViewController::saveSystemBrightness() {
    // Stored as text with six decimals, so a brightness of 0.5 becomes "0.500000".
    PLVAppSettings::sharedInstance().saveAppSettingWithKey("systembrightness",
                                                           QString::number(Screen::sharedInstance().brightness(), 'f'));
}

void PLVRootViewController::responseDidEnterBackground() {
    // Comes before the counting below, because saving the place can add the open book to the
    // shelf.
    m_reader->appDidEnterBackground();
    port<ShelfSynchronizer>().uploadBookMarks();
    if (PLVUserStatisticManager::sharedInstance().bookShelfJumpClick())
        reportClick(Stat::Click_JumpBookShelf, Stat::PageView_BookShelf);
    const auto& shelf = PLVBookMarkDataManager::sharedInstance();
    reportClick(Stat::Click_BookShelf_Count, Stat::PageView_BookShelf,
                {{"books", QString::number(shelf.userBooks().size())},
                 {"migu", QString::number(shelf.miguBooksArray().size())},
                 {"local", QString::number(shelf.localBooksArray().size())}});
    endPageView(Stat::PageView_Server_Migu);
}

void PLVRootViewController::responseWillEnterForeground() {
    PLVUserStatisticManager::sharedInstance().setBookShelfJumpClick(true);
    m_reader->appWillEnterForeground();
    // Opens again the page view that responseDidEnterBackground() ended.
    beginPageView(Stat::PageView_Server_Migu);
    if (currentTabType() == RootTab::BookShelf)
        port<SignInNotices>().checkNoticeSignIn(false);
}

} // namespace pelio
