#pragma once

#include "CommonLibs/Models/BookTypes.h"
#include "Platform/System/Notification.h"
#include "Platform/System/Port.h"

#include <QString>

namespace pelio {

class NavigationController;
class PLVOpenBookAnimationView;
class View;
class ViewController;

enum class RootTab { BookShelf = 0, BookStore = 1, Mine = 2 };

// Another tab is about to become the current one.
inline constexpr Notification<RootTab> kRootTabBarDidChanged{"NotificationPLVRootTabBarDidChanged"};
// The opening overlay is gone, or there was none to show: posted once on every launch.
inline constexpr Notification<> kLauchAnimationCompleted{"NotificationKey_LauchAnimationCompleted"};
// A command from outside is about to navigate: open sub-screens and panels close themselves.
inline constexpr Notification<> kCheckNeedExitViews{"NotificationCheckNeedExitViews"};
// The sign-in guide card is about to show on the shelf: what lies over the shelf closes, and nothing else does.
inline constexpr Notification<> kCheckNeedExitViewsForSignIn{"NotificationCheckNeedExitViewsForSignIn"};

enum class ReaderOrigin { BookShelf = 1, Catalog = 4, WebPage = 5 };

// Where a book is to open.
struct ReadingPlace {
    qint64 chapterID = 0;
    qint64 bookmarkPosition = 0;
    qint64 bookmarkType = 0;
};

enum class RechargeKind { WithPartnerEntry = 0, WithoutPartnerEntry = 1, Partner = 2 };

// Port: where a screen can send the user. The root controller implements it.
class Navigator {
public:
    virtual ~Navigator() = default;

    // These two land in a later turn of the main loop; push a screen only after that turn.
    virtual void GotoBookStore(bool /*animated*/) {}
    virtual void GotoMine(bool /*animated*/) {}
    virtual void GotoBookShelfAnimated(bool /*animated*/) {}
    virtual void GotoFeedBack() {}
    virtual void GotoSignIn(bool /*animated*/) {}
    virtual void GotoMonthlyArea() {}
    // With `jump`, the tab that the page belongs to is selected first.
    virtual void GotoBookCoverWithBid(const QString& /*bookID*/, bool /*jump*/) {}
    virtual void GotoWebviewWithUrl(const QString& /*url*/, bool /*jump*/) {}
    virtual void GotoRecharge(RechargeKind /*kind*/, bool /*jump*/) {}

    // False when the reader will not show; the user has then been told why. Takes over `animationView` either way.
    // Without one, a book opened from the shelf uses the shelf's.
    virtual bool showReaderWithBook(const BookPtr& book, ReaderOrigin from, const ReadingPlace& place,
                                    PLVOpenBookAnimationView* animationView = nullptr);
    virtual void saveSystemBrightness() {}
    // A book is open in the reader, or on its way there.
    virtual bool isReading() const { return false; }

    // The window's root; the container of the tabs and the tab bar; the stack on which every full screen is pushed.
    // Null while the port is unconnected.
    virtual ViewController* rootViewController() { return nullptr; }
    virtual ViewController* mainViewController() { return nullptr; }
    virtual NavigationController* mainNavViewController() { return nullptr; }
    View* rootView();

    virtual RootTab currentTabType() const { return RootTab::BookShelf; }
    virtual void updateTabBarFloatNew() {}
    virtual void hideTabbar() {}
    virtual void resumeTabbar() {}
    virtual void rootVCHideTabbarWithAnimation() {}
    virtual void rootVCShowTabbarWithAnimation() {}
};

} // namespace pelio
