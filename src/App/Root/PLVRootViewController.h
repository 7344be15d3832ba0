#pragma once

#include "Shared/Base/PLVUIViewController.h"
#include "Shared/Navigator.h"

#include <QPointer>

#include <array>
#include <functional>

namespace pelio {

class PLVBookShelfRootViewController;
class PLVBookStoreRootViewController;
class PLVMoreTabRootViewController;
class PLVTabbarView;
class ReaderPresenter;

// The window's root for the life of the process: the main navigation, whose first screen holds the three tabs.
class PLVRootViewController : public PLVUIViewController, public Navigator {
public:
    static PLVRootViewController& sharedInstance();

    void GotoBookStore(bool animated) override;
    void GotoMine(bool animated) override;
    void GotoBookShelfAnimated(bool animated) override;
    void GotoFeedBack() override;
    void GotoSignIn(bool animated) override;
    void GotoMonthlyArea() override;
    void GotoBookCoverWithBid(const QString& bookID, bool jump) override;
    void GotoWebviewWithUrl(const QString& url, bool jump) override;
    void GotoRecharge(RechargeKind kind, bool jump) override;

    bool showReaderWithBook(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place,
                            PLVOpenBookAnimationView* animationView = nullptr) override;
    // Without the shelf's cover or a slide: for a book that the app was started with. Leaving goes to the shelf.
    bool showReaderAtOnce(const BookPtr& book, const ReadingPlace& place);
    bool isReading() const override;
    // Before the view loads: the tabs' screens, which the reader covers, are made once its page is up, so that they
    // neither hold it back nor weigh on its memory. Anything that brings them forward or asks for them makes them at
    // once.
    void deferTabScreens() { m_defersTabScreens = true; }
    void buildDeferredTabScreens();
    // Runs `step` once the tabs' screens are made: at once when they are not put off, otherwise on the main loop after
    // the first page of the book that the app was started with, unless `owner` has gone by then.
    void afterTabScreens(const QObject* owner, std::function<void()> step);
    void saveSystemBrightness() override;

    ViewController* rootViewController() override { return this; }
    ViewController* mainViewController() override { return m_mainViewController; }
    NavigationController* mainNavViewController() override { return m_mainNav; }
    PLVBookShelfRootViewController* bookShelfRootViewController();
    PLVBookStoreRootViewController* bookStoreRootViewController();
    PLVTabbarView* rootHomePageTabBar() const { return m_tabBar; }

    RootTab currentTabType() const override;
    // Tells the old tab's screens that they will disappear and the new tab's that they will appear, without animation.
    void notifyViewAppearCurTab(RootTab oldTab, RootTab selectedTab);
    // Kept for callers that count tab switches; the root itself only starts it at 0.
    int switchTabNumbers() const { return m_switchTabNumbers; }
    void setSwitchTabNumbers(int numbers) { m_switchTabNumbers = numbers; }
    void updateTabBarFloatNew() override;
    void hideTabbar() override;
    void resumeTabbar() override;
    void rootVCHideTabbarWithAnimation() override;
    void rootVCShowTabbarWithAnimation() override;
    // The reader is the top screen, at rest, and its page has been drawn.
    bool isShowingReadingPage() const;

    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::Light; }
    ViewController* childForStatusBar() const override;

protected:
    void loadView() override;

private:
    PLVRootViewController();

    void initMainViewController();
    void initTabbarItems();
    void setTabbarView();

    /// Null while the tabs' screens are deferred.
    NavigationController* navigationOf(RootTab tab) const { return m_tabs[static_cast<size_t>(tab)]; }
    void showTabView(RootTab tab);
    void jumpToTab(RootTab tab, bool animated);
    void didSelectTab(RootTab tab);
    void tabChangeMotion(View* tabView);
    void removeCoveredTabs();
    void doPopUpCheck(RootTab tab);

    void responseDidEnterBackground();
    void responseWillEnterForeground();

    NavigationController* m_mainNav = nullptr;
    ViewController* m_mainViewController = nullptr;
    PLVTabbarView* m_tabBar = nullptr;
    std::array<NavigationController*, 3> m_tabs{};
    PLVBookShelfRootViewController* m_bookShelf = nullptr;
    PLVBookStoreRootViewController* m_bookStore = nullptr;
    PLVMoreTabRootViewController* m_moreTab = nullptr;
    ReaderPresenter* m_reader = nullptr;
    Timer m_backgroundSteps;
    int m_switchTabNumbers = 0;
    bool m_defersTabScreens = false;
    Timer m_deferredTabsLimit;
    QMetaObject::Connection m_deferredTabsFrames;
    QList<std::pair<QPointer<const QObject>, std::function<void()>>> m_afterTabScreens;
};

} // namespace pelio
